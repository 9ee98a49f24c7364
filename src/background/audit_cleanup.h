#pragma once
// The weekly clean-up of the audit log: entries older than two years move
// into the archive.
#include <cstdint>

#include "state/app.h"

namespace tavorin::background {

inline constexpr std::int64_t kAuditRetentionSecs = 730LL * 86400;

// One pass: moves the entries created more than 730 days before now into
// audit_archive (see db::archive_audit_log_before). Answers the rows archived;
// 0 when the state is missing or the move failed (nothing is deleted then).
std::int64_t purge_audit_log(App& app);

}  // namespace tavorin::background
