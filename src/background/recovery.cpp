#include "background/recovery.h"

#include "anaf/submit.h"
#include "support/log.h"
#include "background/background_store.h"
#include "invoices/issued.h"
#include "invoices/uploads.h"
#include "background/poll.h"
#include "db/settings.h"
#include "state/hooks.h"
#include "support/clock.h"

namespace tavorin::background {

namespace {
constexpr const char* kTarget = "rovendra_desktop_lib::background::recovery";
}

std::int64_t recover_stuck_queued_invoices(App* app, db::Pool& pool, const std::string& company_id) {
  std::vector<std::string> ids;
  const std::int64_t now = now_unix();
  try {
    ids = db::list_stuck_queued(pool, company_id, now + 1);
  } catch (const std::exception& e) {
    log::error(kTarget, std::string("Recuperare facturi blocate: query eșuat: ") + e.what());
    return 0;
  }
  std::int64_t moved = 0;
  for (const auto& id : ids) {
    // A submission of this process still holds it: its own failure path
    // returns it, and its mark may be on the way.
    if (anaf::upload_in_flight(id)) continue;
    // Queued by hand in this run, after the program began to answer: not an
    // earlier run's leftover.
    if (invoicing::queued_by_this_run(id)) continue;
    try {
      // The update and its history row commit together; an invoice that left
      // QUEUED meanwhile is not touched and gets neither.
      if (!db::revert_stuck_queued(pool, id, now)) continue;
    } catch (const std::exception& e) {
      log::error(kTarget, "Recuperare factura " + id + ": update eșuat: " + e.what());
      continue;
    }
    ++moved;
    log::warn(kTarget, "Factura " + id + " recuperata: QUEUED → DRAFT (crash recovery)");
    if (app) {
      try {
        platform::Json payload = platform::Json::object();
        payload["invoiceId"] = id;
        payload["newStatus"] = "DRAFT";
        payload["reason"] = "recovery";
        app->emit("invoice_status_changed", payload);
      } catch (...) {
      }
    }
  }
  return moved;
}

namespace {
const hooks::RecoveryRegistrar kStuckQueued({.name = "recover_stuck_queued",
                                             .order = 10,
                                             .phase = hooks::RecoveryPhase::Background,
                                             .run = [](App& app, db::Pool& pool, const std::string& company_id) {
                                               return recover_stuck_queued_invoices(&app, pool, company_id);
                                             }});
// Marked QUEUED invoices (their upload had begun) are asked about, never reverted.
const hooks::RecoveryRegistrar kUnconfirmed({.name = "reconcile_unconfirmed_uploads",
                                             .order = 20,
                                             .phase = hooks::RecoveryPhase::Background,
                                             .run = [](App& app, db::Pool& pool, const std::string& company_id) {
                                               auto state = app.state();
                                               if (!state) return std::int64_t{0};
                                               bool test = false;
                                               try {
                                                 test = db::get_bool_setting(pool, "use_anaf_test_env", false);
                                               } catch (...) {
                                               }
                                               return reconcile_unconfirmed_uploads(app, pool, *state->token_refresh_lock,
                                                                                    company_id, test);
                                             }});

}  // namespace

}  // namespace tavorin::background
