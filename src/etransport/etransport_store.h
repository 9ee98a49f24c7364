#pragma once
// The table of e-Transport declarations: one row per declaration from the
// moment its upload is marked (UPLOAD_STARTED) until the authority's verdict
// (VALID or REJECTED). Every write runs on the caller's transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"

namespace tavorin::etransport::store {

inline constexpr const char* kUploadStarted = "UPLOAD_STARTED";
inline constexpr const char* kUnconfirmed = "UNCONFIRMED";
inline constexpr const char* kSubmitted = "SUBMITTED";
inline constexpr const char* kValid = "VALID";
inline constexpr const char* kRejected = "REJECTED";

struct DeclarationRow {
  std::string id;
  std::string company_id;
  std::optional<std::string> uit;
  std::string index_incarcare;
  std::string cod_tip_operatiune;
  std::string partner_name;
  std::string vehicle;
  bool test_mode = false;
  std::optional<std::int64_t> submitted_at;
  std::optional<std::int64_t> expires_at;
  std::int64_t created_at = 0;  // the upload's mark
  std::string state;
  std::string ref_declarant;  // as sent
  std::string xml_sha256;     // of the declaration's document without the generated reference
  std::string data_transport;
  std::optional<std::string> anaf_errors;
  std::optional<std::int64_t> status_checked_at;
};

// The newest `limit` rows of the company, by submission (a row in flight by its mark).
std::vector<DeclarationRow> list_recent(db::Connection& c, std::string_view company_id, int limit);
// The company's rows in one state, oldest mark first.
std::vector<DeclarationRow> list_in_state(db::Connection& c, std::string_view company_id, std::string_view state);
std::optional<DeclarationRow> find(db::Connection& c, std::string_view id);
// A row of the same document and environment that still stands in the way of
// a new upload: one in flight (UPLOAD_STARTED, UNCONFIRMED), or one accepted
// (SUBMITTED, VALID) whose code is still valid at `now`. The one in flight first.
std::optional<DeclarationRow> find_twin(db::Connection& c, std::string_view company_id, std::string_view xml_sha256,
                                        bool test_mode, std::int64_t now);
// Whether a row of the company already holds this upload index.
bool index_known(db::Connection& c, std::string_view company_id, std::string_view index);

void insert_started(db::Connection& c, const DeclarationRow& r);
// UPLOAD_STARTED or UNCONFIRMED -> SUBMITTED with the authority's answer.
int mark_submitted(db::Connection& c, std::string_view id, const std::optional<std::string>& uit,
                   std::string_view index, std::int64_t submitted_at, std::int64_t expires_at);
// UPLOAD_STARTED -> UNCONFIRMED.
int mark_unconfirmed(db::Connection& c, std::string_view id);
// Removes a row in flight whose upload proved to have filed nothing.
int remove_unfiled(db::Connection& c, std::string_view id);
// SUBMITTED -> VALID or REJECTED (with the authority's errors).
int set_verdict(db::Connection& c, std::string_view id, std::string_view state,
                const std::optional<std::string>& errors, std::int64_t checked_at);
// A SUBMITTED row asked about without a verdict.
int touch_checked(db::Connection& c, std::string_view id, std::int64_t checked_at);

}  // namespace tavorin::etransport::store
