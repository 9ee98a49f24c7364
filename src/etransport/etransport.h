#pragma once
// Sending an e-Transport declaration to the authority at most once, and
// following it to the authority's verdict.
//
// Before the request may leave, one transaction refuses a twin (the same
// document for the same environment) that is still in flight or accepted and
// valid, and otherwise commits the row UPLOAD_STARTED with the reference sent
// (the user's, else the row id). Then:
//   accepted                       -> SUBMITTED with its UIT and index
//   refused, never sent, other 4xx -> the row is removed, the refusal answered
//   401                            -> one refresh, one more upload
//   time-out, 5xx, unreadable 2xx  -> UNCONFIRMED: settled against the
//                                     authority's list, never sent again on a guess
// A row a dead process left UPLOAD_STARTED becomes UNCONFIRMED at start-up.
// The status pass adopts an UNCONFIRMED row found in the authority's list
// (by its reference, else by operation, vehicle and transport date) and
// releases one that a complete list still lacks five minutes after its mark;
// it asks about SUBMITTED rows at most every 15 minutes: "ok" -> VALID,
// "nok" -> REJECTED with the errors.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "db/pool.h"
#include "etransport/declaration.h"

namespace tavorin {
class App;
}

namespace tavorin::etransport {

inline constexpr const char* kUnconfirmedText =
    "Trimiterea nu a putut fi confirmată de ANAF — starea se verifică automat; nu retrimiteți declarația.";
// How long an unconfirmed upload is given to appear in the authority's list.
inline constexpr std::int64_t kReleaseAfterSecs = 5 * 60;
// The spacing of the status questions about one upload.
inline constexpr std::int64_t kStatusSpacingSecs = 15 * 60;

struct UploadReply {
  std::string index;
  std::optional<std::string> uit;
};

UploadReply submit_declaration(App& app, db::Pool& pool, std::mutex& token_lock, const std::string& company_id,
                               const EtransportDeclaration& d, bool test_mode);

// The moment a code for a transport on `data_transport` stops being valid:
// the local midnight after its last valid day (see fiscal::uit_validity_days).
std::int64_t uit_expires_at(const std::string& data_transport, const std::string& operation);

// The status pass over one company; answers how many rows it settled or asked
// about. `quota` is raised when the authority's daily quota stopped it.
std::int64_t status_pass_for_company(App& app, db::Pool& pool, std::mutex& token_lock, const std::string& company_id,
                                     bool& quota);

// Start-up: the company's UPLOAD_STARTED rows become UNCONFIRMED.
std::int64_t recover_started_uploads(App& app, db::Pool& pool, const std::string& company_id);

}  // namespace tavorin::etransport
