// The background passes' ANAF access, wired to the ANAF client, the token
// store and the reconciliation of unconfirmed uploads.
#include "anaf/client.h"
#include "anaf/errors.h"
#include "anaf/reconcile.h"
#include "anaf/spv_api.h"
#include "anaf/status.h"
#include "anaf/submit.h"
#include "anaf/token_keychain.h"
#include "anaf/tokens.h"
#include "background/anaf_access.h"
#include "error/app_error.h"

#include <map>
#include <mutex>

namespace tavorin::background {

namespace {

// One client per API base for the process: a pass asks thousands of times,
// and the client is safe to share between threads.
anaf::AnafClient client_for(bool test) {
  static std::mutex mu;
  static std::map<std::string, anaf::AnafClient> clients;
  const std::string base = anaf::api_base(test);
  std::lock_guard lk(mu);
  auto it = clients.find(base);
  if (it == clients.end() || !it->second.http) it = clients.insert_or_assign(base, anaf::new_anaf_client(test)).first;
  return it->second;
}

template <class T>
T value_or_throw(anaf::Result<T> r) {
  if (!r.ok()) throw std::runtime_error(r.error());
  return std::move(r).value();
}

AnafAccess wired() {
  AnafAccess a;
  a.has_tokens = [](const std::string& company_id) { return anaf::has_token_bundle(company_id); };
  a.access_token = [](db::Pool& pool, std::mutex& lock, const std::string& company_id) -> std::optional<std::string> {
    if (!anaf::load_token_bundle(company_id)) return std::nullopt;
    return anaf::valid_access_token(pool, lock, company_id);
  };
  a.force_refresh = [](db::Pool& pool, std::mutex& lock, const std::string& company_id, const std::string& rejected) {
    return anaf::force_token_refresh(pool, lock, company_id, rejected);
  };
  a.list_received = [](const std::string& token, const std::string& cif, int days, bool test) {
    const auto client = client_for(test);
    std::vector<SpvMessage> out;
    for (auto& m : value_or_throw(anaf::list_messages(client, token, cif, days, anaf::MessageFilter::Received)))
      out.push_back({m.id, m.tip, m.data_creare, m.cif, m.id_solicitare, m.detalii});
    return out;
  };
  a.download = [](const std::string& token, const std::string& id, bool test) {
    return value_or_throw(anaf::download_message(client_for(test), token, id));
  };
  a.keep_connections = [](bool test) -> std::shared_ptr<void> {
    const auto client = client_for(test);
    return client.http ? client.http->keep_connections() : nullptr;
  };
  a.status = [](const std::string& token, const std::string& upload_id, bool test) {
    const auto client = client_for(test);
    auto r = value_or_throw(anaf::check_status(client, token, upload_id));
    UploadStatus s{r.stare, r.descriere, r.id_descarcare ? r.id_descarcare : r.index_incarcare, r.erori, std::nullopt,
                   std::nullopt};
    std::vector<std::string> texts;
    for (const auto& t : {r.erori, r.descriere})
      if (t) texts.push_back(*t);
    // A rejection's reasons are in its archive; the reply's own texts are
    // the fallback when it cannot be had.
    if (r.stare == "nok" && r.id_descarcare) {
      auto zip = anaf::download_message(client, token, *r.id_descarcare);
      if (zip.ok()) {
        const auto messages = anaf::rejection_messages_from_archive(zip.value());
        if (!messages.empty()) s.explained_reason = anaf::explain_anaf_messages(messages);
        texts.insert(texts.end(), messages.begin(), messages.end());
      }
    }
    for (const auto& t : texts)
      if (!s.earlier_index)
        if (auto earlier = anaf::previously_filed_index(t); !earlier.empty()) s.earlier_index = earlier;
    return s;
  };
  a.explain = [](std::string_view text) { return anaf::parse_anaf_error(text); };
  a.reconcile = [](App& app, db::Pool& pool, std::mutex& lock, const std::string& company_id, bool test) {
    return anaf::reconcile_company(app, pool, lock, company_id, test);
  };
  return a;
}

// In place before any pass can run; tests put their own set over it.
const bool kWired = [] {
  set_anaf_access(wired());
  return true;
}();

}  // namespace

}  // namespace tavorin::background
