#pragma once
// What the background passes need of the ANAF connection: the company's access
// token (and its forced refresh after a refused one), the SPV list and
// download, and the status of an upload. One process-wide set, wired to the
// ANAF client; tests put their own in place.
//
// Failures are thrown as std::exception whose what() is the Romanian text;
// exactly "ANAF_UNAUTHORIZED" is a refused token (HTTP 401).
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anaf/reconcile.h"
#include "db/pool.h"
#include "state/app.h"

namespace tavorin::background {

inline constexpr const char* kUnauthorized = "ANAF_UNAUTHORIZED";

struct SpvMessage {
  std::string id, tip, data_creare, cif;
  std::optional<std::string> id_solicitare, detalii;
};

struct UploadStatus {
  std::string stare;
  std::optional<std::string> descriere, index_incarcare, erori;
  // A rejection's reasons read from its error archive, already explained.
  std::optional<std::string> explained_reason;
  // A rejection that names an earlier filing of the same invoice ("… a mai
  // fost transmisa anterior cu index=N"): that N.
  std::optional<std::string> earlier_index;
};

struct AnafAccess {
  // Whether the company has stored tokens at all (no refresh, no network).
  std::function<bool(const std::string& company_id)> has_tokens;
  // The company's valid access token (refreshed under the lock when it
  // expires within 60 s); none when the company has no stored tokens.
  std::function<std::optional<std::string>(db::Pool&, std::mutex& lock, const std::string& company_id)> access_token;
  // After a refused token: a fresh one, or a throw.
  std::function<std::string(db::Pool&, std::mutex& lock, const std::string& company_id, const std::string& rejected)>
      force_refresh;
  // The received invoices (filter P) of the last `days` days, every page.
  std::function<std::vector<SpvMessage>(const std::string& token, const std::string& cif, int days, bool test)>
      list_received;
  // The message's ZIP.
  std::function<std::string(const std::string& token, const std::string& message_id, bool test)> download;
  // Keeps the connections of the lists and downloads open for the next ones
  // while the answer lives (a pass's thousands of downloads); none: each
  // request has a connection of its own.
  std::function<std::shared_ptr<void>(bool test)> keep_connections;
  std::function<UploadStatus(const std::string& token, const std::string& upload_id, bool test)> status;
  // The Romanian explanation of ANAF's error text.
  std::function<std::string(std::string_view)> explain;
  // Settles the company's uploads whose outcome is unknown (marked QUEUED
  // invoices without an index); never uploads.
  std::function<std::vector<anaf::ReconcileResult>(App&, db::Pool&, std::mutex& lock, const std::string& company_id,
                                                   bool test)>
      reconcile;
};

// Whether the company takes part in a synchronisation: it has stored tokens.
bool company_has_tokens(const std::string& company_id);

// The process-wide set; its members are empty until the ANAF client is wired.
AnafAccess anaf_access();
void set_anaf_access(AnafAccess a);

// Calls `f(token)`; after ANAF_UNAUTHORIZED, one forced refresh and one more
// call with the new token, which then replaces `token` for the caller.
template <class F>
auto with_token_retry(const AnafAccess& a, db::Pool& pool, std::mutex& lock, const std::string& company_id,
                      std::string& token, F&& f) {
  try {
    return f(token);
  } catch (const std::exception& e) {
    if (std::string_view(e.what()) != kUnauthorized) throw;
  }
  if (!a.force_refresh) throw std::runtime_error(kUnauthorized);
  token = a.force_refresh(pool, lock, company_id, token);
  return f(token);
}

}  // namespace tavorin::background
