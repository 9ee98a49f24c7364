#include "import/smartbill_rest.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "db/settings.h"
#include "error/app_error.h"
#include "import/helpers.h"
#include "integrations/smartbill.h"
#include "platform/credentials.h"
#include "support/dates.h"
#include "support/http_client.h"
#include "support/ids.h"
#include "support/text.h"

namespace tavorin::imports {

namespace {

using J = nlohmann::json;

std::string compact_sorted(const J& j) {
  try {
    return j.dump(-1, ' ', false, J::error_handler_t::replace);
  } catch (const std::exception&) {
    return "{}";
  }
}

const J* member_array(const J& root, const char* name) {
  auto it = root.find(name);
  return it != root.end() && it->is_array() ? &*it : nullptr;
}

using integrations::kSmartbillBaseEnv;
using integrations::kSmartbillDefaultBase;
using integrations::kSmartbillService;
using integrations::kSmartbillUserPrefix;
constexpr std::size_t kMaxStocksBytes = 32u * 1024u * 1024u;

}  // namespace

StagedImport parse_smartbill_products(std::string_view bytes) {
  StagedImport out;
  J root;
  try {
    root = J::parse(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    throw AppError::validation(std::string("SmartBill JSON invalid: ") + e.what());
  }
  std::vector<const J*> elements;
  const J* arr = nullptr;
  if (root.is_array()) {
    arr = &root;
  } else if (root.is_object()) {
    if (!(arr = member_array(root, "list")))
      if (!(arr = member_array(root, "products"))) arr = member_array(root, "data");
  }
  if (!arr) {
    out.warnings.push_back(
        "SmartBill REST: răspunsul JSON nu conține un array de produse (așteptat la rădăcină sau în câmpul "
        "\"list\"/\"products\").");
    return out;
  }
  // The stock list answers one entry per warehouse, each with its products.
  const bool warehouses = !arr->empty() && std::all_of(arr->begin(), arr->end(), [](const J& e) {
    return e.is_object() && e.contains("products") && e["products"].is_array() && !e.contains("productName");
  });
  if (warehouses) {
    for (const auto& w : *arr)
      for (const auto& p : w["products"]) elements.push_back(&p);
  } else {
    for (const auto& p : *arr) elements.push_back(&p);
  }
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const J& e = *elements[i];
    const std::string idx = std::to_string(i);
    if (!e.is_object()) {
      out.warnings.push_back(fill("SmartBill REST stocks[{}]: elementul nu este un obiect JSON, ignorat.", {idx}));
      continue;
    }
    auto str = [&](const char* k) -> Opt {
      auto it = e.find(k);
      if (it == e.end() || !it->is_string()) return std::nullopt;
      std::string s = it->get<std::string>();
      return s.empty() ? Opt() : Opt(s);
    };
    StagedProduct p;
    p.id = new_id();
    p.source = "SMARTBILL_REST";
    p.raw_json = compact_sorted(e);
    p.name = str("productName");
    if (!p.name)
      out.warnings.push_back(fill("SmartBill REST stocks[{}]: câmpul \"productName\" lipsește sau este gol.", {idx}));
    p.code = p.source_code = p.dedup_key = str("productCode");
    p.unit = str("measuringUnit");
    if (auto it = e.find("quantity"); it != e.end()) p.stock_qty = it->dump(-1, ' ', false, J::error_handler_t::replace);
    if (auto it = e.find("isService"); it != e.end() && it->is_boolean()) p.is_service = it->get<bool>();
    out.products.push_back(std::move(p));
  }
  return out;
}

std::string fetch_smartbill(db::Pool& pool, std::string_view company_id, std::string_view company_cui) {
  const auto user = db::read_setting(pool, std::string(kSmartbillUserPrefix) + std::string(company_id));
  std::optional<std::string> token;
  try {
    token = platform::credential_store()->read(kSmartbillService, std::string(company_id));
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }
  if (!user || user->empty() || !token || token->empty())
    throw AppError::validation(
        "Credențialele SmartBill nu sunt configurate. Mergeți la Setări → Integrări SmartBill.");
  net::HttpOptions opt;
  opt.time_limit = net::env_millis("TAVORIN_SMARTBILL_TIMEOUT_MS", std::chrono::milliseconds(30000));
  opt.max_body = kMaxStocksBytes;
  opt.headers.emplace_back("Authorization", integrations::basic_authorization(*user, *token));
  opt.headers.emplace_back("Accept", "application/json");
  const std::string base = net::env_text(kSmartbillBaseEnv, kSmartbillDefaultBase);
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
  if (reply.status == 401 || reply.status == 403)
    throw AppError::validation("SmartBill a refuzat autentificarea. Verificați utilizatorul și tokenul în Setări → Integrări.");
  if (reply.status < 200 || reply.status > 299)
    throw AppError::other("SmartBill a răspuns cu eroarea " + reply.status_text() + ". Încercați din nou mai târziu.");
  if (!J::accept(reply.body))
    throw AppError::other("Răspunsul SmartBill nu este JSON (posibil o pagină de eroare) — lista de produse nu a fost citită.");
  return reply.body;
}

}  // namespace tavorin::imports
