// SmartBill: the company's credentials (the user name in the settings, the API
// token only in the OS credential store) and the push of one invoice, which
// SmartBill then issues as its own. An invoice is pushed at most once: its
// mark is committed before the request leaves, and an answer that cannot be
// read leaves it unconfirmed. An unconfirmed push is settled by asking
// SmartBill (the series' next number, read before the push left, tells
// whether SmartBill issued anything since, and the invoice at that number
// whether it is this one), or by the user who looked in SmartBill; never by
// sending the invoice again while SmartBill may hold it.
#include <chrono>

#include "commands/families.h"
#include "db/audit.h"
#include "db/settings.h"
#include "error/app_error.h"
#include "integrations/smartbill.h"
#include "integrations/smartbill_store.h"
#include "invoices/invoices.h"
#include "platform/credentials.h"
#include "state/app_state.h"
#include "support/clock.h"
#include "support/decimal.h"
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

struct Account {
  std::string user, token;
};

// The company's user and token, checked in the order the push checks them.
Account smartbill_account(db::Pool& pool, const std::string& company_id) {
  const auto user = db::read_setting(pool, user_key(company_id));
  if (!user) throw AppError::validation(kNotConfigured);
  const auto token = read_smartbill_token(company_id);
  if (!token) throw AppError::validation(kNoToken);
  if (user->empty() || token->empty()) throw AppError::validation(kNotConfigured);
  return {*user, *token};
}

std::string smartbill_base() {
  return net::env_text(integrations::kSmartbillBaseEnv, integrations::kSmartbillDefaultBase);
}

net::HttpOptions smartbill_options(const Account& a) {
  net::HttpOptions opt;
  opt.time_limit = push_time_limit();
  opt.headers.emplace_back("Authorization", integrations::basic_authorization(a.user, a.token));
  opt.headers.emplace_back("Accept", "application/json");
  return opt;
}

// One of SmartBill's look-ups, answered as JSON; Other with a Romanian text
// when SmartBill cannot be asked or answers an error (a 4xx other than a
// refused login is answered for the caller to read: `client_error`).
Json smartbill_lookup(const Account& a, const std::string& path, int* client_error = nullptr) {
  net::HttpReply reply;
  try {
    reply = net::get(smartbill_base(), path, smartbill_options(a));
  } catch (const net::HttpError& e) {
    throw AppError::other(std::string("SmartBill nu a putut fi întrebat: ") + e.what() +
                          ". Trimiterea rămâne neconfirmată.");
  }
  if (reply.status == 401 || reply.status == 403)
    throw AppError::validation("SmartBill a refuzat autentificarea. Verificați utilizatorul și tokenul în Setări → Integrări.");
  if (client_error && reply.status >= 400 && reply.status <= 499) {
    *client_error = reply.status;
    return nullptr;
  }
  if (reply.status < 200 || reply.status > 299)
    throw AppError::other("SmartBill a răspuns cu eroarea " + reply.status_text() +
                          ". Trimiterea rămâne neconfirmată; încercați din nou mai târziu.");
  try {
    return Json::parse(reply.body);
  } catch (const std::exception&) {
    throw AppError::other("Răspunsul SmartBill nu este JSON. Trimiterea rămâne neconfirmată; încercați din nou mai târziu.");
  }
}

// SmartBill's next number of the series just before the push: what the
// invoice will be numbered if SmartBill takes it. Not knowing it only means
// that an unclear answer later has to be settled by the user.
std::optional<std::string> series_next_before_push(const Account& a, const db::InvoiceDocument& doc) {
  try {
    return integrations::smartbill_series_next(smartbill_lookup(a, integrations::smartbill_series_path(doc.company.cui)),
                                               doc.invoice.series);
  } catch (const std::exception& e) {
    log::warn(kTarget, "SmartBill push: the series' next number could not be read",
              {{"invoice_id", doc.invoice.id}, {"error", e.what()}});
    return std::nullopt;
  }
}

Json smartbill_push_invoice(Ctx&, AppState& state, std::string company_id, std::string invoice_id) {
  db::Pool& pool = *state.pool;
  const Account account = smartbill_account(pool, company_id);
  const auto* user = &account.user;
  const auto* token = &account.token;

  const db::InvoiceDocument doc = db::load_invoice_document(pool, invoice_id, company_id);
  if (sent_to_anaf(doc.invoice)) throw AppError::validation(anaf_refusal(doc.invoice));
  const std::string body = integrations::build_smartbill_invoice(doc).dump();
  // A push refused below asks nothing of SmartBill: the look-up comes after
  // the checks that need no network.
  {
    auto c = pool.acquire();
    if (auto p = db::find_smartbill_push(*c, invoice_id)) throw AppError::conflict(already_pushed(*p));
  }
  const auto series_next = series_next_before_push(account, doc);

  {
    auto c = pool.acquire_for_write();
    db::Transaction tx(*c);
    // Read again inside the write transaction: a submission or another push
    // that started meanwhile is seen here.
    const db::Invoice now_inv = db::load_invoice(*c, invoice_id, company_id);
    if (sent_to_anaf(now_inv)) throw AppError::validation(anaf_refusal(now_inv));
    if (auto p = db::find_smartbill_push(*c, invoice_id)) throw AppError::conflict(already_pushed(*p));
    if (!db::mark_smartbill_sending(*c, company_id, invoice_id, series_next, now_unix())) {
      auto p = db::find_smartbill_push(*c, invoice_id);
      throw AppError::conflict(already_pushed(p.value_or(db::SmartbillPush{"SENDING", {}, {}})));
    }
    tx.commit();
  }
  test_hooks::pause_point("smartbill.push.after_mark");

  auto settle = [&](auto&& write) {
    try {
      auto c = pool.acquire_for_write();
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
  const std::string base = smartbill_base();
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

// A push still out in this or another window of the program: its request may
// be waiting for SmartBill's answer. Past the time limit (and a margin) it is
// over, and a SENDING mark is a push whose program stopped during it.
bool in_progress(const db::SmartbillPush& p) {
  if (p.state != "SENDING") return false;
  const auto limit_s = std::chrono::duration_cast<std::chrono::seconds>(push_time_limit()).count();
  return now_unix() - p.started_at < limit_s + 60;
}

Json push_json(const std::optional<db::SmartbillPush>& p) {
  if (!p) return nullptr;
  Json out = Json::object();
  const bool busy = in_progress(*p);
  out["state"] = p->state == "PUSHED" ? "PUSHED" : busy ? "SENDING" : "UNCONFIRMED";
  out["number"] = p->number ? Json(*p->number) : Json(nullptr);
  out["url"] = p->url ? Json(*p->url) : Json(nullptr);
  out["startedAt"] = p->started_at;
  out["finishedAt"] = p->finished_at ? Json(*p->finished_at) : Json(nullptr);
  // Whether SmartBill can be asked about it (the series' next number was read).
  out["checkable"] = p->state != "PUSHED" && p->series_next.has_value();
  return out;
}

Json get_smartbill_push(Ctx&, AppState& state, std::string company_id, std::string invoice_id) {
  auto c = state.pool->acquire();
  (void)db::load_invoice(*c, invoice_id, company_id);
  return push_json(db::find_smartbill_push(*c, invoice_id));
}

// The invoice's push when it is one to settle: not settled, not under way.
db::SmartbillPush unsettled_push(db::Connection& c, const std::string& invoice_id) {
  const auto p = db::find_smartbill_push(c, invoice_id);
  if (!p) throw AppError::validation("Factura nu are o trimitere în SmartBill de confirmat.");
  if (p->state == "PUSHED") throw AppError::conflict(already_pushed(*p));
  if (in_progress(*p))
    throw AppError::conflict("Trimiterea în SmartBill este încă în curs. Încercați din nou peste un minut.");
  return *p;
}

Json settled(const char* outcome, const std::string& message, db::Pool& pool, const std::string& invoice_id) {
  Json out = Json::object();
  out["outcome"] = outcome;
  out["message"] = message;
  auto c = pool.acquire();
  out["push"] = push_json(db::find_smartbill_push(*c, invoice_id));
  return out;
}

// Asks SmartBill whether it holds the invoice of an unconfirmed push:
//   the series still at the number read before the push: SmartBill issued
//     nothing since, so not this invoice either; the mark goes and the invoice
//     may be pushed again (ABSENT);
//   that number holds an invoice of this invoice's total: it is this one, and
//     the push is confirmed with SmartBill's number (FOUND);
//   anything else (another invoice there, none, or nothing read before the
//     push): SmartBill cannot say, and the user settles it (UNKNOWN).
Json smartbill_reconcile_push(Ctx&, AppState& state, std::string company_id, std::string invoice_id) {
  db::Pool& pool = *state.pool;
  const Account account = smartbill_account(pool, company_id);
  const db::InvoiceDocument doc = db::load_invoice_document(pool, invoice_id, company_id);
  db::SmartbillPush push;
  {
    auto c = pool.acquire();
    push = unsettled_push(*c, invoice_id);
  }
  const std::string& series = doc.invoice.series;
  const std::string ask_user =
      " Verificați în contul SmartBill și confirmați aici dacă factura există acolo.";
  if (!push.series_next)
    return settled("UNKNOWN",
                   "Numărul pe care SmartBill l-ar fi dat facturii nu este cunoscut, așa că SmartBill nu poate fi "
                   "întrebat despre ea." + ask_user,
                   pool, invoice_id);
  const std::string& candidate = *push.series_next;
  const auto next =
      integrations::smartbill_series_next(smartbill_lookup(account, integrations::smartbill_series_path(doc.company.cui)), series);
  if (!next)
    return settled("UNKNOWN", "SmartBill nu mai arată seria " + series + "." + ask_user, pool, invoice_id);

  // Whatever the answer, the push is settled on a fresh read inside one
  // transaction: a user who settled it meanwhile is not overridden.
  auto settle = [&](auto&& write) {
    auto c = pool.acquire_for_write();
    db::Transaction tx(*c);
    (void)unsettled_push(*c, invoice_id);
    write(*c);
    tx.commit();
  };
  if (integrations::same_smartbill_number(*next, candidate)) {
    settle([&](db::Connection& c) { db::forget_unsettled_smartbill_push(c, invoice_id); });
    db::insert_audit_log(pool, "smartbill_push_absent", "invoice", invoice_id, company_id,
                         "seria " + series + ", următorul număr " + *next);
    return settled("ABSENT",
                   "SmartBill nu are factura: seria " + series + " este tot la numărul " + *next +
                       ". O puteți trimite din nou.",
                   pool, invoice_id);
  }
  int client_error = 0;
  const Json status = smartbill_lookup(
      account, integrations::smartbill_invoice_status_path(doc.company.cui, series, candidate), &client_error);
  const auto total = client_error ? std::nullopt : integrations::smartbill_invoice_total(status);
  const auto ours = support::Decimal::parse(doc.invoice.total_amount);
  if (total && ours && support::Decimal::parse(*total) == *ours) {
    settle([&](db::Connection& c) { db::mark_smartbill_pushed(c, invoice_id, candidate, std::nullopt, now_unix()); });
    db::insert_audit_log(pool, "smartbill_push_found", "invoice", invoice_id, company_id,
                         "seria " + series + ", numărul " + candidate);
    return settled("FOUND",
                   "SmartBill are factura: seria " + series + ", numărul " + candidate +
                       ". Trimiterea este confirmată.",
                   pool, invoice_id);
  }
  const std::string there = total ? "numărul " + candidate + " este o altă factură (total " +
                                        support::Decimal::parse(*total)->to_fixed(2) + ")"
                                  : "numărul " + candidate + " nu este o factură a acestui total";
  return settled("UNKNOWN",
                 "SmartBill a emis alte facturi în seria " + series + " după trimitere, iar " + there + "." + ask_user,
                 pool, invoice_id);
}

// The user looked in SmartBill: the invoice is there under `number` (the push
// is confirmed with it), or it is not (the mark goes, and it may be pushed
// again). Recorded in the activity log with who said it.
Json smartbill_confirm_push(Ctx&, AppState& state, std::string company_id, std::string invoice_id, bool in_smartbill,
                            std::optional<std::string> number) {
  db::Pool& pool = *state.pool;
  const std::string n = number ? text::trim(*number) : std::string();
  if (in_smartbill && n.empty()) throw AppError::validation("Scrieți numărul facturii din SmartBill.");
  {
    auto c = pool.acquire_for_write();
    db::Transaction tx(*c);
    (void)db::load_invoice(*c, invoice_id, company_id);
    (void)unsettled_push(*c, invoice_id);
    if (in_smartbill) {
      db::mark_smartbill_pushed(*c, invoice_id, n, std::nullopt, now_unix());
    } else {
      db::forget_unsettled_smartbill_push(*c, invoice_id);
    }
    tx.commit();
  }
  db::insert_audit_log(pool, in_smartbill ? "smartbill_push_confirmed" : "smartbill_push_cleared", "invoice",
                       invoice_id, company_id,
                       in_smartbill ? std::optional<std::string>("numărul " + n) : std::nullopt);
  auto c = pool.acquire();
  return push_json(db::find_smartbill_push(*c, invoice_id));
}

}  // namespace

static void register_integration_commands(CommandTable& t) {
  t.add("set_smartbill_credentials", Mode::Async, set_smartbill_credentials, {"state", "companyId", "user", "token"});
  t.add("get_smartbill_credentials", Mode::Async, get_smartbill_credentials, {"state", "companyId"});
  t.add("smartbill_push_invoice", Mode::Async, smartbill_push_invoice, {"state", "companyId", "invoiceId"});
  t.add("get_smartbill_push", Mode::Async, get_smartbill_push, {"state", "companyId", "invoiceId"});
  t.add("smartbill_reconcile_push", Mode::Async, smartbill_reconcile_push, {"state", "companyId", "invoiceId"});
  t.add("smartbill_confirm_push", Mode::Async, smartbill_confirm_push,
        {"state", "companyId", "invoiceId", "inSmartbill", "number"});
}

const FamilyRegistrar kFamily("integrations", register_integration_commands);

}  // namespace tavorin::cmd
