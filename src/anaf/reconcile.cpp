// Settling uploads whose outcome is unknown against the company's SPV list of
// sent invoices (see reconcile.h).
#include "anaf/reconcile.h"

#include <algorithm>
#include <map>
#include <set>

#include "invoices/uploads.h"
#include "anaf/client.h"
#include "anaf/replies.h"
#include "anaf/sent_messages_store.h"
#include "anaf/spv_api.h"
#include "anaf/submit.h"
#include "anaf/tokens.h"
#include "support/log.h"
#include "support/text.h"
#include "support/zip_reader.h"
#include "companies/companies.h"
#include "db/audit.h"
#include "error/app_error.h"
#include "state/app.h"
#include "support/clock.h"
#include "system/notifications.h"
#include "ubl/reader.h"

namespace tavorin::anaf {

namespace {

constexpr std::string_view kLog = "rovendra_desktop_lib::anaf::reconcile";
// The list is asked from a little before the mark: the authority's clock and
// ours need not agree to the minute.
constexpr std::int64_t kWindowSlackSecs = 3600;
// The list is refused for a start more than 60 days back; the window stays
// this far inside the limit, whatever the latency.
constexpr std::int64_t kListReachSecs = kMaxListSpanMs / 1000;
constexpr std::size_t kMaxEntryBytes = 50u * 1024u * 1024u;

std::string digits_of(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

// The invoice XML of an SPV archive: its first .xml entry that is not the
// signature, read through the size limit. Empty when there is none.
std::string invoice_xml_of_zip(const std::string& bytes) {
  support::ZipLimits limits;
  limits.max_entry_bytes = kMaxEntryBytes;
  std::optional<support::ZipReader> z;
  try {
    z.emplace(bytes, limits);
  } catch (const support::ZipError&) {
    return {};
  }
  for (std::size_t i = 0; i < z->size(); ++i) {
    try {
      const std::string lower = text::ascii_lower(z->name(i));
      if (lower.size() < 4 || lower.substr(lower.size() - 4) != ".xml") continue;
      const auto slash = lower.find_last_of('/');
      const std::string base = slash == std::string::npos ? lower : lower.substr(slash + 1);
      if (base.rfind("semnatura", 0) == 0) continue;
      std::string data = z->read(i);
      if (!data.empty()) return data;
    } catch (const support::ZipError&) {
      continue;
    }
  }
  return {};
}

// What a sent message's invoice says about itself.
struct SentInvoice {
  std::string upload_id;
  std::string number;
  std::string issue_date;
  std::string seller_digits;
};

ReconcileResult result_of(const std::string& id, const std::string& number, ReconcileOutcome outcome) {
  ReconcileResult r;
  r.invoice_id = id;
  r.full_number = number;
  r.outcome = outcome;
  return r;
}

ReconcileResult pending(const db::UnconfirmedUpload& u, std::int64_t now, std::optional<std::string> error) {
  ReconcileResult r;
  r.invoice_id = u.id;
  r.full_number = u.full_number;
  r.outcome = ReconcileOutcome::Pending;
  r.error = std::move(error);
  r.overdue = now - u.upload_started_at >= kUnconfirmedReleaseSecs;
  return r;
}

void announce_match(App& app, db::Pool& pool, const db::UnconfirmedUpload& u, const std::string& upload_id,
                    std::int64_t now) {
  try {
    db::add_invoice_event(pool, u.id, "SUBMITTED_TO_ANAF", "Trimitere confirmată în SPV. Index încărcare: " + upload_id, now);
  } catch (const std::exception& e) {
    log::warn(kLog, "Failed to insert invoice event for SUBMITTED_TO_ANAF", {{"error", e.what()}, {"invoice_id", u.id}});
  }
  db::insert_audit_log(pool, "invoice_submitted_anaf", "invoice", u.id, u.company_id, upload_id);
  try {
    app.emit("invoice_status_changed", Json{{"invoiceId", u.id}, {"newStatus", "SUBMITTED"}, {"reason", "reconciled"}});
  } catch (...) {
  }
}

void announce_release(App& app, db::Pool& pool, const db::UnconfirmedUpload& u) {
  db::insert_audit_log(pool, "invoice_upload_released", "invoice", u.id, u.company_id, u.full_number);
  try {
    notifications::insert_notification(
        pool, "upload_released", "Factură readusă la ciornă: " + u.full_number,
        "Factura " + u.full_number +
            " nu apare în SPV la 72 de ore după trimitere; a fost readusă la ciornă și poate fi trimisă din nou.",
        "upload_released_" + u.id + "_" + std::to_string(u.upload_started_at));
  } catch (const std::exception& e) {
    log::warn(kLog, "Failed to write the release notification", {{"error", e.what()}, {"invoice_id", u.id}});
  }
  try {
    app.emit("invoice_status_changed", Json{{"invoiceId", u.id}, {"newStatus", "DRAFT"}, {"reason", "reconciled"}});
  } catch (...) {
  }
}

// The uploads of one environment, against that environment's list.
std::vector<ReconcileResult> reconcile_in(App& app, db::Pool& pool, std::mutex& token_lock,
                                          const std::string& company_id, std::vector<db::UnconfirmedUpload> uploads,
                                          bool test_mode) {
  std::vector<ReconcileResult> results;
  if (uploads.empty()) return results;
  const std::int64_t now = now_unix();
  auto all_pending = [&](const std::string& why) {
    for (const auto& u : uploads) results.push_back(pending(u, now, why));
    return results;
  };

  std::string cui;
  std::string token;
  try {
    cui = db::load_company(pool, company_id).cui;
    token = valid_access_token(pool, token_lock, company_id);
  } catch (const AppError& e) {
    return all_pending(e.text().empty() ? e.display() : e.text());
  } catch (const std::exception& e) {
    return all_pending(e.what());
  }
  const AnafClient client = new_anaf_client(test_mode);

  std::int64_t oldest = now;
  for (const auto& u : uploads) oldest = std::min(oldest, u.upload_started_at);
  // The window ends at the request's own time (the service refuses an end in
  // the future) to the millisecond: an end cut to the whole second left out a
  // filing made in that second, so the pass at start-up after a crash right
  // after the upload found nothing and the invoice stayed unconfirmed until
  // the next pass. It starts no further back than the service accepts; a mark
  // older than that cannot be found any more and is released below once the
  // listing is complete.
  const std::int64_t end_ms = std::max(now_unix_millis(), now * 1000);
  const std::int64_t start_ms = std::max((oldest - kWindowSlackSecs) * 1000, end_ms - kListReachSecs * 1000);
  const std::string environment = environment_name(test_mode);

  // A refused token is refreshed once for the whole pass.
  bool refreshed = false;
  auto retry_unauthorized = [&]() -> bool {
    if (refreshed) return false;
    refreshed = true;
    const auto fresh = token_after_refusal(pool, token_lock, company_id, token, kLog);
    if (fresh) token = *fresh;
    return fresh.has_value();
  };

  auto listing = list_messages_between(client, token, cui, start_ms, end_ms, MessageFilter::Sent);
  if (listing.unauthorized() && retry_unauthorized())
    listing = list_messages_between(client, token, cui, start_ms, end_ms, MessageFilter::Sent);
  // Only a listing of every page without an error may prove an absence.
  bool complete = listing.ok();
  std::string error = listing.ok() ? std::string() : listing.error();

  // Every message whose index no invoice holds yet is read once.
  std::vector<SentInvoice> sent;
  if (listing.ok()) {
    std::set<std::string> known;
    for (auto& k : db::known_upload_ids(pool, company_id)) known.insert(std::move(k));
    for (const auto& m : listing.value()) {
      if (!m.id_solicitare || m.id_solicitare->empty() || known.count(*m.id_solicitare)) continue;
      // An entry outside the service's forms is neither adopted nor read;
      // it could stand for the invoice, so it proves no absence either.
      if (!upload_index_in_form(*m.id_solicitare) || !message_id_in_form(m.id)) {
        complete = false;
        error = "Răspuns ANAF invalid: lista SPV conține un mesaj cu un identificator nevalid";
        continue;
      }
      // A message read on an earlier pass is not downloaded again: the
      // service limits the downloads of one message a day.
      std::optional<db::SentMessageRead> read = db::find_sent_message_read(pool, environment, m.id);
      if (!read) {
        auto d = download_message(client, token, m.id);
        if (d.unauthorized() && retry_unauthorized()) d = download_message(client, token, m.id);
        if (!d.ok()) {
          // An unread candidate could be the invoice: no release on this pass.
          complete = false;
          error = d.error();
          continue;
        }
        db::SentMessageRead r;
        r.upload_id = *m.id_solicitare;
        // An error archive or a foreign one is not a sent invoice: kept as read, without a number.
        if (const std::string xml = invoice_xml_of_zip(d.value()); !xml.empty()) {
          const auto summary = ubl::parse_received_invoice_xml(xml, "");
          if (summary.invoice_id) {
            r.invoice_number = *summary.invoice_id;
            r.issue_date = summary.issue_date;
            r.seller_code = digits_of(summary.issuer_cui);
          }
        }
        try {
          db::record_sent_message_read(pool, environment, m.id, company_id, r, now);
        } catch (const std::exception& e) {
          log::warn(kLog, "Failed to keep a read sent message", {{"message_id", m.id}, {"error", e.what()}});
        }
        read = std::move(r);
      }
      if (!read->invoice_number) continue;
      sent.push_back({*m.id_solicitare, *read->invoice_number, read->issue_date.value_or(""), read->seller_code.value_or("")});
    }
  }

  const std::string own_digits = digits_of(cui);
  std::set<std::string> taken;
  for (const auto& u : uploads) {
    const SentInvoice* hit = nullptr;
    for (const auto& s : sent)
      if (!taken.count(s.upload_id) && s.number == u.full_number && s.issue_date == u.issue_date &&
          !own_digits.empty() && s.seller_digits == own_digits) {
        hit = &s;
        break;
      }
    if (hit) {
      if (db::mark_submitted(pool, u.id, u.company_id, hit->upload_id, now) == 1) {
        taken.insert(hit->upload_id);
        announce_match(app, pool, u, hit->upload_id, now);
        ReconcileResult r = result_of(u.id, u.full_number, ReconcileOutcome::Matched);
        r.upload_id = hit->upload_id;
        results.push_back(std::move(r));
      } else {
        results.push_back(result_of(u.id, u.full_number, ReconcileOutcome::Skipped));
      }
      continue;
    }
    if (complete && now - u.upload_started_at >= kUnconfirmedReleaseSecs) {
      const std::string message = "Factura nu apare în SPV la 72 de ore după trimitere; readusă la ciornă.";
      if (db::release_unconfirmed_upload(pool, u.id, message, now) == 1) {
        log::warn(kLog, "Unconfirmed upload released to DRAFT", {{"invoice_id", u.id}});
        announce_release(app, pool, u);
        results.push_back(result_of(u.id, u.full_number, ReconcileOutcome::Released));
      } else {
        results.push_back(result_of(u.id, u.full_number, ReconcileOutcome::Skipped));
      }
      continue;
    }
    results.push_back(pending(u, now, complete ? std::nullopt : std::optional<std::string>(error)));
  }
  return results;
}

// Each upload is settled against the environment it went to; one sent before
// the environment was kept, against the caller's.
std::vector<ReconcileResult> reconcile(App& app, db::Pool& pool, std::mutex& token_lock, const std::string& company_id,
                                       std::vector<db::UnconfirmedUpload> uploads, bool test_mode) {
  std::vector<db::UnconfirmedUpload> test, prod;
  for (auto& u : uploads) {
    const bool in_test = u.environment ? *u.environment == "test" : test_mode;
    (in_test ? test : prod).push_back(std::move(u));
  }
  std::vector<ReconcileResult> out;
  for (auto [group, env] : {std::pair{&test, true}, std::pair{&prod, false}}) {
    if (group->empty()) continue;
    for (auto& r : reconcile_in(app, pool, token_lock, company_id, std::move(*group), env)) out.push_back(std::move(r));
  }
  return out;
}

}  // namespace

bool archive_holds_invoice(const std::string& zip_bytes, std::string_view number, std::string_view issue_date,
                           std::string_view seller_cui) {
  const std::string xml = invoice_xml_of_zip(zip_bytes);
  if (xml.empty()) return false;
  const auto summary = ubl::parse_received_invoice_xml(xml, "");
  const std::string own = digits_of(seller_cui);
  return summary.invoice_id && *summary.invoice_id == number && summary.issue_date == issue_date && !own.empty() &&
         digits_of(summary.issuer_cui) == own;
}

std::vector<ReconcileResult> reconcile_company(App& app, db::Pool& pool, std::mutex& token_lock,
                                               const std::string& company_id, bool test_mode) {
  try {
    return reconcile(app, pool, token_lock, company_id, db::list_unconfirmed_uploads(pool, company_id), test_mode);
  } catch (const std::exception& e) {
    log::error(kLog, "Reconciliation of unconfirmed uploads failed", {{"company_id", company_id}, {"error", e.what()}});
    return {};
  }
}

ReconcileResult reconcile_unconfirmed_upload(App& app, db::Pool& pool, std::mutex& token_lock,
                                             const std::string& invoice_id, bool test_mode) {
  auto u = db::find_unconfirmed_upload(pool, invoice_id);
  if (!u) return result_of(invoice_id, {}, ReconcileOutcome::Skipped);
  auto r = reconcile(app, pool, token_lock, u->company_id, {*u}, test_mode);
  if (r.empty()) return result_of(invoice_id, u->full_number, ReconcileOutcome::Skipped);
  return r.front();
}

}  // namespace tavorin::anaf
