// The settling of unconfirmed uploads, the status pass over accepted ones and
// the start-up step (see etransport.h).
#include "etransport/reconcile.h"

#include <algorithm>
#include <set>

#include "anaf/client.h"
#include "anaf/tokens.h"
#include "background/supervisor.h"
#include "companies/companies.h"
#include "db/audit.h"
#include "error/app_error.h"
#include "etransport/etransport.h"
#include "state/app.h"
#include "state/hooks.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/text.h"
#include "system/notifications.h"

namespace tavorin::etransport {

namespace {

constexpr std::string_view kLog = "rovendra_desktop_lib::etransport::reconcile";

// Keeps the ASCII digits of `s` in order and stops taking them at `at_most`, so dates written
// differently compare as text: "2025-03-04" and "20250304101500" cut to 8 both give "20250304".
// The parts must stand in the same order; "04.03.2025" gives "04032025" and matches neither.
std::string digits_of(std::string_view s, std::size_t at_most = std::string::npos) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9' && out.size() < at_most) out.push_back(c);
  return out;
}

// Swallows whatever the event throws: callers announce a change that is already committed, and a
// lost event must not stop the rows after it.
void announce(App& app, const store::DeclarationRow& r, const std::string& state) {
  try {
    app.emit("etransport_declaration_changed", Json{{"id", r.id}, {"companyId", r.company_id}, {"state", state}});
  } catch (...) {
  }
}

// A notification that cannot be written is logged and dropped, for the same reason as in
// `announce`: the row's new state already stands.
void notify(db::Pool& pool, const std::string& title, const std::string& body, const std::string& key) {
  try {
    notifications::insert_notification(pool, "etransport", title, body, key);
  } catch (const std::exception& e) {
    log::warn(kLog, "Failed to write an e-Transport notification", {{"error", e.what()}});
  }
}

// An AppError gives its text, or its display form when the text is empty, so a pending row does
// not carry a blank reason.
std::string what_failed(const std::exception& e) {
  if (const auto* a = dynamic_cast<const AppError*>(&e)) return a->text().empty() ? a->display() : a->text();
  return e.what();
}

// One entry per row, in the rows' order, with `kind` left at its default Pending. Used when there
// is no usable list, so nothing can be decided about any of the rows.
std::vector<Settled> all_pending(const std::vector<store::DeclarationRow>& rows, const std::string& why, bool quota) {
  std::vector<Settled> out;
  for (const auto& r : rows) {
    Settled s;
    s.id = r.id;
    s.error = why;
    s.quota = quota;
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

// The result points into `listed` and is good only as long as that vector lives unchanged.
// References are tried over the whole list first, so an entry with the row's reference wins over
// an earlier one that merely looks alike.
const ListedDeclaration* match_listed(const store::DeclarationRow& row, const std::vector<ListedDeclaration>& listed) {
  const std::string ref = text::trim(row.ref_declarant);
  if (!ref.empty())
    for (const auto& l : listed)
      if (text::trim(l.ref_decl) == ref) return &l;
  // Eight digits are the day alone; the time that may follow in the listed value is cut off.
  const std::string day = digits_of(row.data_transport, 8);
  // Only entries without a reference are compared here: one that carries a different reference
  // belongs to another upload, even for the same vehicle and day. An empty `day` matches nothing,
  // otherwise two missing dates would count as equal.
  for (const auto& l : listed)
    if (text::trim(l.ref_decl).empty() && text::trim(l.tip_op) == text::trim(row.cod_tip_operatiune) &&
        l.nr_veh == row.vehicle && !day.empty() && digits_of(l.data_transp, 8) == day)
      return &l;
  return nullptr;
}

// Gives one result per row in the order of `rows`; `submit_declaration` passes a single row and
// reads the front one. A missing company, token or list comes back as Pending rows with a reason
// instead of an exception.
std::vector<Settled> reconcile_rows(App& app, db::Pool& pool, std::mutex& token_lock, const std::string& company_id,
                                    std::vector<store::DeclarationRow> rows, bool test_mode) {
  if (rows.empty()) return {};
  std::string cui, token;
  try {
    cui = db::load_company(pool, company_id).cui;
    token = anaf::valid_access_token(pool, token_lock, company_id);
  } catch (const std::exception& e) {
    return all_pending(rows, what_failed(e), false);
  }
  const anaf::AnafClient client = anaf::new_anaf_client(test_mode);
  const std::int64_t now = now_unix();
  std::int64_t oldest = now;
  // Starting from `now`, a mark dated ahead of the clock cannot make the age negative. With the
  // oldest mark 5 and a half days back the division gives 5 and the list covers 7 days; a mark 70
  // days old gives 72, cut to 60.
  for (const auto& r : rows) oldest = std::min(oldest, r.created_at);
  // From a day before the mark (the authority's clock and ours need not agree).
  const int days = static_cast<int>(std::clamp<std::int64_t>((now - oldest) / 86400 + 2, 1, 60));

  ListOutcome listing = list_declarations(client, token, cui, days);
  // One retry with a renewed token. When none is to be had, the first answer stands and is judged
  // below like any other.
  if (listing.unauthorized)
    if (const auto fresh = anaf::token_after_refusal(pool, token_lock, company_id, token, kLog))
      listing = list_declarations(client, *fresh, cui, days);
  // A failed list says nothing about what was filed, so no row may be adopted or released on it.
  if (!listing.ok) return all_pending(rows, listing.error, listing.quota);

  std::vector<Settled> out;
  // Indexes already given out in this call. Two rows of the same operation, vehicle and day can
  // both match one entry without a reference; the first takes it and the second must not.
  std::set<std::string> taken;
  for (const auto& r : rows) {
    Settled s;
    s.id = r.id;
    const ListedDeclaration* hit = match_listed(r, listing.declarations);
    if (hit && !hit->in_form) {
      // The authority lists it, but not in the forms it documents: nothing of
      // it is taken, and the row is not released either (it is filed).
      s.error = "Declarația apare în lista ANAF cu un cod UIT sau un index de încărcare nevalid.";
      log::warn(kLog, "Unconfirmed e-Transport upload listed outside the service's forms — kept", {{"id", r.id}});
      out.push_back(std::move(s));
      continue;
    }
    // An entry without an index cannot be adopted, since the index is what later status requests
    // are made with.
    if (hit && !hit->id_incarcare.empty() && !taken.count(hit->id_incarcare)) {
      bool adopted = false;
      try {
        // The look-up of the index and the update share one transaction, so the check and the mark
        // belong together. A false result means another row holds the index or the update did not
        // change exactly one row.
        adopted = db::with_transaction(pool, [&](db::Connection& c) {
          if (store::index_known(c, company_id, hit->id_incarcare)) return false;
          // A UIT that is not listed is stored as absent, not as an empty text.
          const std::optional<std::string> uit = hit->uit.empty() ? std::nullopt : std::optional<std::string>(hit->uit);
          return store::mark_submitted(c, r.id, uit, hit->id_incarcare, now,
                                       uit_expires_at(r.data_transport, r.cod_tip_operatiune)) == 1;
        });
      } catch (const std::exception& e) {
        s.error = what_failed(e);
      }
      // The log, the audit row and the event come only after the transaction has succeeded, so
      // they never report an adoption that was rolled back.
      if (adopted) {
        taken.insert(hit->id_incarcare);
        s.kind = Settled::Kind::Adopted;
        s.index = hit->id_incarcare;
        if (!hit->uit.empty()) s.uit = hit->uit;
        log::info(kLog, "Unconfirmed e-Transport upload found in the authority's list",
                  {{"id", r.id}, {"index", hit->id_incarcare}});
        db::insert_audit_log(pool, "etransport_submitted", "etransport_declaration", r.id, company_id, hit->id_incarcare);
        announce(app, r, store::kSubmitted);
        out.push_back(std::move(s));
        continue;
      }
    }
    // Absence from the list counts only once the mark is `kReleaseAfterSecs` old; a younger row
    // stays Pending with an empty `error` and is looked up again in a later pass.
    if (now - r.created_at >= kReleaseAfterSecs) {
      int removed = 0;
      try {
        removed = db::with_transaction(pool, [&](db::Connection& c) { return store::remove_unfiled(c, r.id); });
      } catch (const std::exception& e) {
        s.error = what_failed(e);
      }
      // Only the call that really removed the row tells the user it may be sent again; with any
      // other count the row stays Pending here.
      if (removed == 1) {
        log::warn(kLog, "Unconfirmed e-Transport upload not in the authority's list — released", {{"id", r.id}});
        notify(pool, "Declarație e-Transport neînregistrată: " + r.vehicle,
               "Declarația e-Transport pentru vehiculul " + r.vehicle + " (transport din " + r.data_transport +
                   ") nu apare la ANAF; nu a fost înregistrată și poate fi trimisă din nou.",
               "etransport_released_" + r.id);
        db::insert_audit_log(pool, "etransport_upload_released", "etransport_declaration", r.id, company_id, r.vehicle);
        // The row is gone, so the event carries this literal instead of a stored state;
        // `submit_declaration` sends the same word when it removes a mark.
        announce(app, r, "REMOVED");
        s.kind = Settled::Kind::Released;
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Must run before this run starts uploads of its own: it takes every row in `kUploadStarted` for a
// leftover, and would also move the mark of an upload still under way.
std::int64_t recover_started_uploads(App& app, db::Pool& pool, const std::string& company_id) {
  std::int64_t moved = 0;
  try {
    auto c = pool.acquire_for_write();
    for (const auto& r : store::list_in_state(*c, company_id, store::kUploadStarted)) {
      // Each row has its own transaction, so a failure ends the loop but keeps the rows already
      // moved, and `moved` still counts them.
      if (db::with_transaction(*c, [&](db::Connection& tx) { return store::mark_unconfirmed(tx, r.id); }) == 1) {
        ++moved;
        log::warn(kLog, "e-Transport upload left in flight by an earlier run — kept for reconciliation", {{"id", r.id}});
        announce(app, r, store::kUnconfirmed);
      }
    }
  } catch (const std::exception& e) {
    log::error(kLog, "Recovery of e-Transport uploads failed", {{"company_id", company_id}, {"error", e.what()}});
  }
  return moved;
}

// Settles unconfirmed rows first, then asks for the status of submitted ones. `quota` is only ever
// set to true here, so the caller passes it in as false. The result counts rows adopted or
// released plus status answers recorded, "still processing" included.
std::int64_t status_pass_for_company(App& app, db::Pool& pool, std::mutex& token_lock, const std::string& company_id,
                                     bool& quota) {
  std::int64_t handled = 0;
  std::vector<store::DeclarationRow> unconfirmed, submitted;
  {
    // The block gives the connection back before the requests to the authority begin. Both lists
    // are read up front, so a row adopted below gets its first status request in a later pass.
    auto c = pool.acquire();
    unconfirmed = store::list_in_state(*c, company_id, store::kUnconfirmed);
    submitted = store::list_in_state(*c, company_id, store::kSubmitted);
  }
  // Each row against the environment it went to.
  for (bool env : {false, true}) {
    std::vector<store::DeclarationRow> group;
    for (const auto& r : unconfirmed)
      if (r.test_mode == env) group.push_back(r);
    for (const auto& s : reconcile_rows(app, pool, token_lock, company_id, std::move(group), env)) {
      if (s.quota) quota = true;
      if (s.kind != Settled::Kind::Pending) ++handled;
    }
    // With the quota used up, neither the other environment nor the status requests are tried.
    if (quota) return handled;
  }

  const std::int64_t now = now_unix();
  std::vector<store::DeclarationRow> due;
  // A row never asked about is due at once; the others wait `kStatusSpacingSecs` from their last
  // recorded check.
  for (auto& r : submitted)
    if (!r.status_checked_at || now - *r.status_checked_at >= kStatusSpacingSecs) due.push_back(std::move(r));
  if (due.empty()) return handled;
  std::string token;
  try {
    token = anaf::valid_access_token(pool, token_lock, company_id);
  } catch (const std::exception& e) {
    log::warn(kLog, "e-Transport status pass without a token", {{"company_id", company_id}, {"error", what_failed(e)}});
    return handled;
  }
  // The token is renewed at most once per company and pass; the renewed one serves the remaining
  // rows too.
  bool refreshed = false;
  const anaf::AnafClient prod = anaf::new_anaf_client(false), test = anaf::new_anaf_client(true);
  for (const auto& r : due) {
    const anaf::AnafClient& client = r.test_mode ? test : prod;
    StatusOutcome st = upload_status(client, token, r.index_incarcare);
    if (st.kind == StatusOutcome::Kind::Unauthorized && !refreshed) {
      refreshed = true;
      if (const auto fresh = anaf::token_after_refusal(pool, token_lock, company_id, token, kLog)) {
        token = *fresh;
        st = upload_status(client, token, r.index_incarcare);
      }
    }
    // The row's check time is left alone, so it is still due in the next pass.
    if (st.kind == StatusOutcome::Kind::Quota) {
      quota = true;
      log::warn(kLog, "ANAF e-Transport status quota reached — the pass stops", {{"company_id", company_id}});
      return handled;
    }
    if (st.kind == StatusOutcome::Kind::Unauthorized) return handled;
    // Taken after the answer, since the requests for earlier rows may have moved the clock well
    // past `now`.
    const std::int64_t at = now_unix();
    try {
      if (st.kind == StatusOutcome::Kind::Ok || st.kind == StatusOutcome::Kind::Nok) {
        const bool ok = st.kind == StatusOutcome::Kind::Ok;
        const int moved = db::with_transaction(pool, [&](db::Connection& c) {
          return store::set_verdict(c, r.id, ok ? store::kValid : store::kRejected,
                                    ok ? std::nullopt : std::optional<std::string>(st.errors), at);
        });
        // The event and the rejection notice follow only a verdict that changed the row.
        if (moved == 1) {
          announce(app, r, ok ? store::kValid : store::kRejected);
          if (!ok)
            notify(pool, "Declarație e-Transport respinsă: " + r.vehicle,
                   "ANAF a respins declarația e-Transport " + r.uit.value_or(r.index_incarcare) + ": " + st.errors,
                   "etransport_rejected_" + r.id);
        }
      } else {
        // Still processing, or an answer that could not be read: only the check time moves, which
        // keeps the row's state and spaces out the next request.
        db::with_transaction(pool, [&](db::Connection& c) { store::touch_checked(c, r.id, at); });
      }
      ++handled;
    } catch (const std::exception& e) {
      log::warn(kLog, "Failed to record an e-Transport status", {{"id", r.id}, {"error", e.what()}});
    }
  }
  return handled;
}

namespace {

// A failure in one company is logged and the next one is tried, but a used-up quota ends the pass
// for all companies after it.
std::int64_t status_pass(App& app) {
  auto state = app.state();
  if (!state) throw AppError::other("AppState not available");
  auto& pool = *state->pool;
  std::int64_t total = 0;
  for (const auto& id : db::list_active_company_ids(pool)) {
    bool quota = false;
    try {
      total += status_pass_for_company(app, pool, *state->token_refresh_lock, id, quota);
    } catch (const std::exception& e) {
      log::warn(kLog, "e-Transport status pass failed for a company", {{"company_id", id}, {"error", what_failed(e)}});
    }
    if (quota) break;
  }
  return total;
}

const hooks::TaskRegistrar kTask({.name = "etransport_status",
                                  .order = 26,
                                  .pass = status_pass,
                                  .run = background::paused("etransport_status", std::chrono::seconds(120), status_pass)});

// The blocking phase is what `recover_started_uploads` relies on to see only marks of earlier
// runs.
const hooks::RecoveryRegistrar kRecovery({.name = "etransport_uploads_in_flight",
                                          .order = 15,
                                          .phase = hooks::RecoveryPhase::Blocking,
                                          .run = recover_started_uploads});

}  // namespace

}  // namespace tavorin::etransport
