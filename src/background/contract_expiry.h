#pragma once
// The daily reminder of contracts that are about to end.
#include <cstdint>

#include "state/app.h"

namespace tavorin::background {

// One pass: every active contract whose end date lies within its own notice
// period (0 to renewal_notice_days days from today, both included) and has no
// unread reminder gets one. A reminder the user has read is replaced by the
// new one. Answers the reminders written; nothing when the state is missing.
std::int64_t notify_expiring_contracts(App& app);

}  // namespace tavorin::background
