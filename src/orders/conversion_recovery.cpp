// Start-up recovery of the conversion latch: a conversion killed after its
// claim leaves the document latched for up to 300 seconds. At start-up no
// conversion of this process can be running, so every latch still held
// belongs to a process that is gone and is freed, and the next conversion
// goes through at once.
#include "support/log.h"
#include "db/pool.h"
#include "orders/orders_store.h"
#include "state/hooks.h"

namespace tavorin::orders {

namespace {

std::int64_t clear_latches(App&, db::Pool& pool, const std::string& company_id) {
  try {
    const int n = db::with_transaction(pool, [&](db::Connection& c) {
      return store::clear_conversion_latches(c, DocKind::Order, company_id) +
             store::clear_conversion_latches(c, DocKind::Quote, company_id);
    });
    if (n > 0)
      log::warn("rovendra_desktop_lib", "Freed conversion latches left by an interrupted run",
                {{"company", company_id}, {"freed", std::to_string(n)}});
    return n;
  } catch (const std::exception& e) {
    log::warn("rovendra_desktop_lib", "Conversion-latch recovery failed", {{"err", e.what()}, {"company", company_id}});
    return 0;
  }
}

const hooks::RecoveryRegistrar kRecovery({.name = "order_conversion_latches",
                                          .order = 0,
                                          .phase = hooks::RecoveryPhase::Blocking,
                                          .run = clear_latches});

}  // namespace

}  // namespace tavorin::orders
