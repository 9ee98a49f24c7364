// SmartBill: the company's credentials (the user name in the settings, the API
// token only in the OS credential store) and the push of one invoice, which
// SmartBill then issues as its own. An invoice is pushed at most once: its
// mark is committed before the request leaves, and an answer that cannot be
// read leaves it unconfirmed for the user to check in SmartBill.
#include <chrono>

#include "commands/families.h"
#include "db/settings.h"
#include "error/app_error.h"
#include "integrations/smartbill.h"
#include "integrations/smartbill_store.h"
#include "invoices/invoices.h"
#include "platform/credentials.h"
#include "state/app_state.h"
#include "support/clock.h"
#include "support/http_client.h"
#include "support/log.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

using integrations::kSmartbillService;

constexpr std::string_view kTarget = "rovendra_desktop_lib::commands::integrations";
constexpr const char* kNotConfigured = "Credențialele SmartBill nu sunt configurate.";
constexpr const char* kNoToken = "SmartBill nu este configurat pentru această companie.";

std::string user_key(const std::string& company_id) { return integrations::kSmartbillUserPrefix + company_id; }

// The company's token; none without an entry; Other with the store's text.
std::optional<std::string> read_smartbill_token(const std::string& company_id) {
  try {
    return platform::credential_store()->read(kSmartbillService, company_id);
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }
}

Json set_smartbill_credentials(Ctx&, AppState& state, std::string company_id, std::string user,
                               std::optional<std::string> token) {
  if (text::trim(company_id).empty()) throw AppError::validation("ID-ul companiei este obligatoriu.");
  db::put_setting(*state.pool, user_key(company_id), text::trim(user));
  if (token) {
    const std::string t = text::trim(*token);
    if (!t.empty()) {
      try {
        platform::credential_store()->write(kSmartbillService, company_id, t);
      } catch (const std::exception& e) {
        throw AppError::other(e.what());
      }
    }
  }
  return nullptr;
}

Json get_smartbill_credentials(Ctx&, AppState& state, std::string company_id) {
  const auto user = db::read_setting(*state.pool, user_key(company_id));
  bool configured = false;
  if (user && !user->empty()) configured = read_smartbill_token(company_id).has_value();
  Json out = Json::object();
  out["user"] = user ? Json(*user) : Json(nullptr);
  out["configured"] = configured;
  return out;
}

// An invoice that went to ANAF from this program is not issued a second time
// through SmartBill (which would report it to ANAF again).
bool sent_to_anaf(const db::Invoice& inv) {
  return inv.status == "QUEUED" || inv.status == "SUBMITTED" || inv.status == "VALIDATED" ||
         inv.status == "STORNED" || inv.anaf_upload_id.has_value() || inv.anaf_index.has_value();
}

std::string anaf_refusal(const db::Invoice& inv) {
  return "Factura " + inv.full_number +
         " este deja transmisă la ANAF din acest program — nu poate fi trimisă și în SmartBill.";
}

std::string already_pushed(const db::SmartbillPush& p) {
  std::string ref;
  if (p.state == "PUSHED") {
    ref = p.url ? *p.url : p.number.value_or("trimisă");
  } else {
    ref = "răspuns neconfirmat — verificați în contul SmartBill";
  }
  return "Factura a fost deja trimisă în SmartBill (" + ref + ").";
}

std::string unconfirmed(const std::string& detail) {
  return "Răspunsul SmartBill nu a putut fi confirmat (" + detail +
         ") — verificați în contul SmartBill dacă factura a fost creată. Factura nu va fi trimisă din nou.";
}

std::chrono::milliseconds push_time_limit() {
  return net::env_millis("TAVORIN_SMARTBILL_TIMEOUT_MS", std::chrono::milliseconds(30000));
}

Json smartbill_push_invoice(Ctx&, AppState& state, std::string company_id, std::string invoice_id) {
  db::Pool& pool = *state.pool;
  const auto user = db::read_setting(pool, user_key(company_id));
  if (!user) throw AppError::validation(kNotConfigured);
  const auto token = read_smartbill_token(company_id);
  if (!token) throw AppError::validation(kNoToken);
  if (user->empty() || token->empty()) throw AppError::validation(kNotConfigured);

  const db::InvoiceDocument doc = db::load_invoice_document(pool, invoice_id, company_id);
  if (sent_to_anaf(doc.invoice)) throw AppError::validation(anaf_refusal(doc.invoice));
  const std::string body = integrations::build_smartbill_invoice(doc).dump();

  {
    auto c = pool.acquire();
    db::Transaction tx(*c);
    // Read again inside the write transaction: a submission or another push
    // that started meanwhile is seen here.
    const db::Invoice now_inv = db::load_invoice(*c, invoice_id, company_id);
    if (sent_to_anaf(now_inv)) throw AppError::validation(anaf_refusal(now_inv));
    if (auto p = db::find_smartbill_push(*c, invoice_id)) throw AppError::conflict(already_pushed(*p));
    if (!db::mark_smartbill_sending(*c, company_id, invoice_id, now_unix())) {
      auto p = db::find_smartbill_push(*c, invoice_id);
      throw AppError::conflict(already_pushed(p.value_or(db::SmartbillPush{"SENDING", {}, {}})));
    }
    tx.commit();
  }
  test_hooks::pause_point("smartbill.push.after_mark");

  auto settle = [&](auto&& write) {
    try {
      auto c = pool.acquire();
      db::Transaction tx(*c);
      write(*c);
      tx.commit();
    } catch (const std::exception& e) {
      // The mark stays SENDING, which refuses another push: safe, if stale.
      log::error(kTarget, "SmartBill push: the outcome could not be recorded",
                 {{"invoice_id", invoice_id}, {"error", e.what()}});
    }
  };

  net::HttpOptions opt;
  opt.time_limit = push_time_limit();
  opt.headers.emplace_back("Authorization", integrations::basic_authorization(*user, *token));
  const std::string base = net::env_text(integrations::kSmartbillBaseEnv, integrations::kSmartbillDefaultBase);
  net::HttpReply reply;
  try {
    reply = net::post_json(base, integrations::kSmartbillInvoicePath, body, opt);
  } catch (const net::HttpError& e) {
    using F = net::HttpError::Failure;
    // Refused before anything was sent: nothing exists in SmartBill.
    if (e.failure() == F::Build || e.failure() == F::Connect || e.failure() == F::Tls) {
      settle([&](db::Connection& c) { db::clear_smartbill_sending(c, invoice_id); });
      throw AppError::other(e.what());
    }
    settle([&](db::Connection& c) { db::mark_smartbill_unconfirmed(c, invoice_id, now_unix()); });
    log::warn(kTarget, "SmartBill push: no usable answer", {{"invoice_id", invoice_id}, {"error", e.what()}});
    throw AppError::conflict(unconfirmed(e.what()));
  }

  if (reply.status < 200 || reply.status > 299) {
    // SmartBill refused the invoice (or is down before taking it): a client
    // error created nothing; a server error may have, so it stays unconfirmed.
    if (reply.status >= 500) {
      settle([&](db::Connection& c) { db::mark_smartbill_unconfirmed(c, invoice_id, now_unix()); });
    } else {
      settle([&](db::Connection& c) { db::clear_smartbill_sending(c, invoice_id); });
    }
    const std::string text = reply.body.empty() ? std::string("Eroare necunoscută SmartBill") : reply.body;
    throw AppError::other("SmartBill API error: " + text);
  }

  Json answer;
  try {
    answer = Json::parse(reply.body);
  } catch (const std::exception& e) {
    settle([&](db::Connection& c) { db::mark_smartbill_unconfirmed(c, invoice_id, now_unix()); });
    throw AppError::conflict(unconfirmed(std::string("răspuns care nu este JSON: ") + e.what()));
  }
  const std::string reference = integrations::smartbill_reference(answer);
  std::optional<std::string> number, url;
  if (answer.is_object()) {
    if (auto it = answer.find("number"); it != answer.end() && it->is_string()) number = it->get<std::string>();
    if (auto it = answer.find("url"); it != answer.end() && it->is_string()) url = it->get<std::string>();
  }
  if (!number && !url) number = reference;
  settle([&](db::Connection& c) { db::mark_smartbill_pushed(c, invoice_id, number, url, now_unix()); });
  return reference;
}

}  // namespace

static void register_integration_commands(CommandTable& t) {
  t.add("set_smartbill_credentials", Mode::Async, set_smartbill_credentials, {"state", "companyId", "user", "token"});
  t.add("get_smartbill_credentials", Mode::Async, get_smartbill_credentials, {"state", "companyId"});
  t.add("smartbill_push_invoice", Mode::Async, smartbill_push_invoice, {"state", "companyId", "invoiceId"});
}

const FamilyRegistrar kFamily("integrations", register_integration_commands);

}  // namespace tavorin::cmd
