/*
 * Moves audit entries past the retention period into the archive through one store call, and
 * registers that pass to repeat every seven days. Each pass computes its cutoff afresh from the
 * clock.
 */
#include "background/audit_cleanup.h"

#include "support/log.h"
#include "background/supervisor.h"
#include "background/maintenance_store.h"
#include "support/clock.h"

namespace tavorin::background {

namespace {
constexpr const char* kTarget = "rovendra_desktop_lib::background::recovery";
}  // namespace

std::int64_t purge_audit_log(App& app) {
  auto state = app.state();
  if (!state) return 0;
  // With now at 1,800,000,000 the cutoff is 1,800,000,000 - 63,072,000 = 1,736,928,000.
  const std::int64_t cutoff = now_unix() - kAuditRetentionSecs;
  try {
    const auto moved = db::archive_audit_log_before(*state->pool, cutoff);
    log::info(kTarget, "Audit log cleanup done (rows archived before purge)",
              {{"archived", std::to_string(moved.archived)}, {"purged", std::to_string(moved.purged)}});
    // The caller learns the archived count only; the purged count goes to the log.
    return moved.archived;
  } catch (const std::exception& e) {
    log::warn(kTarget, "Audit archive failed — skipping purge to avoid data loss", {{"error", e.what()}});
    return 0;
  }
}

namespace {
const hooks::TaskRegistrar kTask({.name = "cleanup_audit_log",
                                  .order = kOrderAuditCleanup,
                                  .pass = purge_audit_log,
                                  .run = every("cleanup_audit_log", std::chrono::days(7), purge_audit_log)});
}  // namespace

}  // namespace tavorin::background
