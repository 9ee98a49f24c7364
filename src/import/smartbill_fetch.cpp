// The SmartBill stock list as the stage step fetches it: the company's user
// and token, a bounded GET, and Romanian texts for every way it can fail.
#include "import/smartbill_rest.h"

#include <nlohmann/json.hpp>

#include "db/settings.h"
#include "error/app_error.h"
#include "integrations/smartbill.h"
#include "platform/credentials.h"
#include "support/dates.h"
#include "support/http_client.h"
#include "support/text.h"

namespace tavorin::imports {

namespace {

using J = nlohmann::json;
using integrations::kSmartbillBaseEnv;
using integrations::kSmartbillDefaultBase;
using integrations::kSmartbillService;
using integrations::kSmartbillUserPrefix;
// 32 × 1024 × 1024 = 33,554,432 bytes. The text for a too-large reply names the same 32 MiB, so
// the two change together.
constexpr std::size_t kMaxStocksBytes = 32u * 1024u * 1024u;

}  // namespace

// The user comes from the settings and the token from the credential store, both looked up by
// company id. The body is returned unchanged, for parse_smartbill_products to read.
std::string fetch_smartbill(db::Pool& pool, std::string_view company_id, std::string_view company_cui) {
  const auto user = db::read_setting(pool, std::string(kSmartbillUserPrefix) + std::string(company_id));
  std::optional<std::string> token;
  try {
    token = platform::credential_store()->read(kSmartbillService, std::string(company_id));
  } catch (const std::exception& e) {
    // Rethrown as Other, so a store that fails to answer is not mistaken for missing credentials,
    // which are a Validation error below.
    throw AppError::other(e.what());
  }
  // An empty user or token counts as missing, and the function stops here before any request goes
  // out.
  if (!user || user->empty() || !token || token->empty())
    throw AppError::validation(
        "Credențialele SmartBill nu sunt configurate. Mergeți la Setări → Integrări SmartBill.");
  net::HttpOptions opt;
  opt.time_limit = net::env_millis("TAVORIN_SMARTBILL_TIMEOUT_MS", std::chrono::milliseconds(30000));
  opt.max_body = kMaxStocksBytes;
  opt.headers.emplace_back("Authorization", integrations::basic_authorization(*user, *token));
  opt.headers.emplace_back("Accept", "application/json");
  const std::string base = net::env_text(kSmartbillBaseEnv, kSmartbillDefaultBase);
  // The code is percent-encoded so that a character such as & in it cannot start another query
  // parameter.
  const std::string path = "/stocks?cif=" + text::percent_encode(company_cui) + "&date=" + dates::local_today_text();
  net::HttpReply reply;
  try {
    reply = net::get(base, path, opt);
  } catch (const net::HttpError& e) {
    using F = net::HttpError::Failure;
    if (e.failure() == F::TimeLimit)
      throw AppError::other("SmartBill nu a răspuns în timp util (30 s). Încercați din nou mai târziu.");
    if (e.failure() == F::TooLarge)
      throw AppError::other("Răspunsul SmartBill depășește 32 MiB și nu a fost citit.");
    throw AppError::other(std::string("Nu s-a putut contacta SmartBill: ") + e.what());
  }
  // Tested before the general range check, which would otherwise report 401 and 403 as Other and
  // lose the hint about the settings.
  if (reply.status == 401 || reply.status == 403)
    throw AppError::validation("SmartBill a refuzat autentificarea. Verificați utilizatorul și tokenul în Setări → Integrări.");
  // Redirect statuses fail here too: a 302 is an error, not a body to read.
  if (reply.status < 200 || reply.status > 299)
    throw AppError::other("SmartBill a răspuns cu eroarea " + reply.status_text() + ". Încercați din nou mai târziu.");
  // accept only checks the syntax and builds nothing. An empty body fails it, while {} passes and
  // later yields a warning and no products.
  if (!J::accept(reply.body))
    throw AppError::other("Răspunsul SmartBill nu este JSON (posibil o pagină de eroare) — lista de produse nu a fost citită.");
  return reply.body;
}

}  // namespace tavorin::imports
