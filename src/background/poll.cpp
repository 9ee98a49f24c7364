/*
 * Asks ANAF for the state of a company's submitted invoices and stores the answer as validated,
 * rejected or still pending. The timed task goes through the active companies and the
 * synchronisation hook takes one; both end in the same per-company pass. That pass gets a token,
 * reconciles unconfirmed uploads, then queries the uploads whose waiting time has run out. One
 * token string is handed through all the calls of a pass, under the caller's token lock. A
 * rejection that names an earlier filing is first tried as an adoption of that filing.
 */
#include "background/poll.h"

#include "support/log.h"
#include "anaf/reconcile.h"
#include "background/anaf_access.h"
#include "background/background_store.h"
#include "invoices/uploads.h"
#include "background/supervisor.h"
#include "companies/companies.h"
#include "db/audit.h"
#include "db/settings.h"
#include "error/app_error.h"
#include "invoices/invoices.h"
#include "support/clock.h"
#include "support/text.h"
#include "system/notifications.h"

namespace tavorin::background {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::background::poll";

// Anything thrown while building or emitting the event is dropped, so a failed announcement cannot
// interrupt the polling loop.
void announce(App& app, const std::string& invoice_id, const char* status) {
  try {
    platform::Json payload = platform::Json::object();
    payload["invoiceId"] = invoice_id;
    payload["newStatus"] = status;
    app.emit("invoice_status_changed", payload);
  } catch (...) {
  }
}

// Cuts at a character offset, not at byte n, so a multi-byte letter such as "ă" is not split.
std::string first_chars(const std::string& s, std::size_t n) { return s.substr(0, text::char_offset(s, n)); }

bool test_env(db::Pool& pool) {
  try {
    return db::get_bool_setting(pool, "use_anaf_test_env", false);
  } catch (...) {
    // An unreadable setting counts as the production environment, the same as the setting's
    // default.
    return false;
  }
}

// The environment recorded with the upload wins over the current setting: an invoice filed with
// "test" is still asked about there after the setting is switched off. The fallback serves only
// uploads with no recorded environment.
bool env_is_test(const std::optional<std::string>& environment, bool fallback) {
  return environment ? *environment == "test" : fallback;
}

// The earlier filing a duplicate notice names is this invoice's when no other
// invoice holds its index and, once ANAF has it, its archive is this invoice
// (number, date, the company's code). Its state is then the invoice's: "ok"
// validates it, a filing still in processing keeps it SUBMITTED under the
// earlier index. False when the notice cannot be followed: the invoice is
// rejected as any other.
bool adopt_earlier_filing(App& app, const AnafAccess& access, db::Pool& pool, std::mutex& lock,
                          const std::string& company_id, std::string& token, const db::SubmittedUpload& inv,
                          const std::string& earlier, bool test, bool notify) {
  try {
    // An index the company already has on record is refused before any network call, so one filing
    // cannot settle two invoices.
    for (const auto& k : db::known_upload_ids(pool, company_id))
      if (k == earlier) return false;
    const UploadStatus e = with_token_retry(access, pool, lock, company_id, token, [&](const std::string& tk) {
      return access.status(tk, earlier, test);
    });
    if (e.stare == "ok") {
      // An "ok" filing has to be proven by its archive. Without the archive's index or a download
      // hook there is nothing to compare, and the notice is not followed.
      if (!e.index_incarcare || !access.download) return false;
      const std::string zip = with_token_retry(access, pool, lock, company_id, token, [&](const std::string& tk) {
        return access.download(tk, *e.index_incarcare, test);
      });
      if (!anaf::archive_holds_invoice(zip, inv.full_number, inv.issue_date, db::load_company(pool, company_id).cui))
        return false;
    } else if (e.stare != "in prelucrare") {
      // Any state other than "ok" or "in prelucrare" gives the invoice nothing to adopt.
      return false;
    }
    const std::int64_t now = now_unix();
    // The update must change exactly one row; any other count means the adoption did not take
    // place. The caller must have checked that inv.upload_id is set, as it is dereferenced here.
    if (db::adopt_earlier_upload(pool, inv.id, company_id, earlier, *inv.upload_id, now) != 1) return false;
    log::warn(kTarget, "ANAF names an earlier filing of the invoice — its index is adopted",
              {{"invoice_id", inv.id}, {"upload_id", earlier}, {"copy", *inv.upload_id}});
    // The adopted filing has just been queried, so the check time is set now and the next query
    // waits its full gap.
    db::record_status_check(pool, inv.id, now);
    if (e.stare == "ok") {
      db::mark_validated(pool, inv.id, e.index_incarcare, company_id);
      if (notify) {
        notifications::show_os_notification(app, "validated", "✓ Factură validată",
                                            "Factura " + inv.full_number + " a fost validată de ANAF.");
        announce(app, inv.id, "VALIDATED");
      }
    }
    return true;
  } catch (const std::exception& e) {
    log::warn(kTarget, "The earlier filing named by ANAF could not be followed",
              {{"invoice_id", inv.id}, {"upload_id", earlier}, {"error", e.what()}});
    return false;
  }
}

}  // namespace

// An upload that was never checked is due at once. After that the gap depends on the upload's age,
// not on the number of checks made.
bool status_query_due(std::int64_t submitted_at, std::optional<std::int64_t> checked_at, std::int64_t now) {
  if (!checked_at) return true;
  const std::int64_t age = now - submitted_at;
  // The gap is 15 minutes in the first hour, one hour up to a day, then six hours. For an upload
  // sent at 0 and checked at 7200, now = 10000 gives a gap of 3600 with 2800 elapsed, so it is not
  // due until 10800.
  const std::int64_t gap = age < 3600 ? 15 * 60 : age < 86400 ? 3600 : 6 * 3600;
  return now - *checked_at >= gap;
}

// An upload that stays unknown past 72 hours is told to the user once; it is
// never sent again from here.
std::int64_t reconcile_unconfirmed_uploads(App& app, db::Pool& pool, std::mutex& lock, const std::string& company_id,
                                           bool test) {
  const auto access = anaf_access();
  if (!access.reconcile) return 0;
  std::int64_t settled = 0;
  for (const auto& r : access.reconcile(app, pool, lock, company_id, test)) {
    // Only matched and released uploads count as settled. The overdue notice below is decided
    // separately, from the entry's own flag.
    if (r.outcome == anaf::ReconcileOutcome::Matched || r.outcome == anaf::ReconcileOutcome::Released) ++settled;
    if (!r.overdue) continue;
    try {
      // The key built from the invoice id is what ties the notice to one invoice, so repeated
      // passes do not tell the user again.
      notifications::insert_notification_once(pool, "upload_unconfirmed", "Trimitere neconfirmată: " + r.full_number,
                                   "Factura " + r.full_number +
                                       " nu apare în SPV. Verificați în SPV înainte de orice retrimitere.",
                                   "upload_unconfirmed_" + r.invoice_id, now_unix());
    } catch (const std::exception& e) {
      // A notice that cannot be written is logged, and the remaining entries are still handled.
      log::warn(kTarget, "Failed to write the unconfirmed-upload notice", {{"invoice_id", r.invoice_id}, {"error", e.what()}});
    }
  }
  return settled;
}

// Returns how many status queries were attempted, including those that failed, not how many
// invoices changed state. Returns 0 when the access hooks or the token are absent.
std::int64_t poll_submitted_for_company(App& app, db::Pool& pool, const std::string& company_id,
                                        std::mutex& token_lock, bool notify) {
  const auto access = anaf_access();
  if (!access.access_token || !access.status) return 0;
  std::optional<std::string> token;
  try {
    token = access.access_token(pool, token_lock, company_id);
  } catch (const AppError&) {
    // An AppError passes through unchanged; other exceptions are wrapped, so callers see one error
    // type for a failed token.
    throw;
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }
  if (!token) return 0;
  const bool test = test_env(pool);

  try {
    // Runs before the submitted uploads are listed, so the list reflects whatever reconciliation
    // has written. Its failure is only logged, and the status queries go ahead.
    reconcile_unconfirmed_uploads(app, pool, token_lock, company_id, test);
  } catch (const std::exception& e) {
    log::warn(kTarget, "Reconciliation of unconfirmed uploads failed", {{"company_id", company_id}, {"error", e.what()}});
  }

  std::vector<db::SubmittedUpload> invoices;
  try {
    invoices = db::list_submitted_uploads(pool, company_id);
  } catch (const std::exception& e) {
    log::error(kTarget, "Failed to list submitted invoices", {{"company_id", company_id}, {"error", e.what()}});
    throw AppError::database(e.what());
  }

  std::int64_t queried = 0;
  // A modifiable copy shared by all iterations: with_token_retry and the adoption receive this
  // same string, so a token replaced for one invoice would serve the next ones too.
  std::string current = *token;
  for (const auto& inv : invoices) {
    // Without an index there is nothing to ask about. The dereferences of inv.upload_id further
    // down rely on this check.
    if (!inv.upload_id || inv.upload_id->empty()) continue;
    // The service counts the status queries of an upload per day: they are
    // spaced out as the upload ages.
    const std::int64_t now = now_unix();
    if (!status_query_due(inv.submitted_at, inv.status_checked_at, now)) continue;
    const bool env = env_is_test(inv.environment, test);
    ++queried;
    UploadStatus reply;
    try {
      reply = with_token_retry(access, pool, token_lock, company_id, current, [&](const std::string& tk) {
        return access.status(tk, *inv.upload_id, env);
      });
      // Recorded only once a reply has arrived. A failed query leaves the old check time, so the
      // upload stays due on the next pass.
      db::record_status_check(pool, inv.id, now);
    } catch (const std::exception& e) {
      if (std::string_view(e.what()) == kUnauthorized)
        log::info(kTarget, "ANAF 401 — reîmprospătăm token și reîncercăm", {{"company_id", company_id}});
      continue;
    }
    // A state that is neither "ok" nor "nok" and does not contain "erori", such as "in
    // prelucrare", matches no branch: the invoice is left as it is and asked about again later.
    const std::string& stare = reply.stare;
    if (stare == "ok") {
      try {
        db::mark_validated(pool, inv.id, reply.index_incarcare, company_id);
      } catch (const std::exception& e) {
        log::error(kTarget, "Failed to persist VALIDATED status after ANAF confirmation",
                   {{"invoice_id", inv.id}, {"error", e.what()}});
      }
      if (notify) {
        notifications::show_os_notification(app, "validated", "✓ Factură validată",
                                            "Factura " + inv.full_number + " a fost validată de ANAF.");
        announce(app, inv.id, "VALIDATED");
      }
    } else if (stare == "nok" || stare.find("erori") != std::string::npos) {
      // Tried before the rejection is stored, because a successful adoption replaces it and moves
      // on to the next invoice. A reply that names the upload's own index is no earlier filing and
      // goes on to rejection.
      if (reply.earlier_index && *reply.earlier_index != *inv.upload_id &&
          adopt_earlier_filing(app, access, pool, token_lock, company_id, current, inv, *reply.earlier_index, env,
                               notify))
        continue;
      // The reason is taken in order: the ready explanation, then descriere, then erori, the last
      // two passed through the explain hook when there is one. A bare "nok" leaves it empty, and
      // the notification shows "Verificați detaliile" instead.
      std::optional<std::string> explanation = reply.explained_reason;
      const auto& raw = reply.descriere ? reply.descriere : reply.erori;
      if (!explanation && raw) explanation = access.explain ? access.explain(*raw) : *raw;
      // "XML cu erori nepreluat de sistem" has no archive: the state is the reason.
      if (!explanation && stare != "nok") explanation = stare;
      // Stored first, then told: a page that refreshes on the event reads the
      // rejection, not the state before it.
      try {
        db::mark_rejected(pool, inv.id, explanation, std::nullopt, company_id);
      } catch (const std::exception& e) {
        log::error(kTarget, "Failed to persist REJECTED status after ANAF rejection",
                   {{"invoice_id", inv.id}, {"error", e.what()}});
      }
      if (notify) {
        // Only the notification text is cut to 80 characters; the stored reason keeps its full
        // length.
        notifications::show_os_notification(
            app, "rejected", "✗ Factură respinsă",
            "Factura " + inv.full_number + " a fost respinsă: " + first_chars(explanation.value_or("Verificați detaliile"), 80));
        announce(app, inv.id, "REJECTED");
      }
    }
  }
  return queried;
}

std::int64_t poll_all_companies(App& app) {
  auto state = app.state();
  if (!state) throw AppError::other("AppState not available");
  auto& pool = *state->pool;
  std::int64_t total = 0;
  // Each company has its own try block, so an expired token or a database error in one does not
  // keep the others from being polled.
  for (const auto& id : db::list_active_company_ids(pool)) {
    try {
      total += poll_submitted_for_company(app, pool, id, *state->token_refresh_lock, true);
    } catch (const AppError& e) {
      log::warn(kTarget, "poll_submitted_for_company error for " + id + ": " + e.debug());
    } catch (const std::exception& e) {
      log::warn(kTarget, "poll_submitted_for_company error for " + id + ": " + e.what());
    }
  }
  db::insert_audit_log(pool, "background_task_run", "background", "poll_status", std::nullopt, R"({"result":"ok"})");
  return total;
}

namespace {

std::int64_t poll_pass(App& app) { return poll_all_companies(app); }

// The registered pass and the repeating run share poll_pass, so both go through the same companies
// in the same way; run is given a pause of kPollPauseSecs.
const hooks::TaskRegistrar kPollTask({.name = "poll_submitted_invoices",
                                      .order = kOrderPoll,
                                      .pass = poll_pass,
                                      .run = paused("poll_submitted_invoices", std::chrono::seconds(kPollPauseSecs), poll_pass)});

// Unlike the timed task, which always notifies, the synchronisation decides through its context
// whether the user is told.
std::int64_t poll_contribution(const hooks::SyncContext& cx) {
  return poll_submitted_for_company(cx.app, cx.pool, cx.company_id, cx.token_lock, cx.notify);
}

// Applies only to companies that company_has_tokens accepts; the returned number of queries is
// counted under StatusPolls.
const hooks::SyncRegistrar kPollSync({.name = "anaf_status_poll",
                                      .order = 10,
                                      .counts = hooks::SyncCount::StatusPolls,
                                      .applies = company_has_tokens,
                                      .run = poll_contribution});

}  // namespace

}  // namespace tavorin::background
