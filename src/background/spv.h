#pragma once
// The SPV synchronisation: a company's received invoices of the last 60 days
// listed, each new message claimed by its notification, downloaded and taken
// in; and the daily task around it.
#include <cstdint>
#include <filesystem>
#include <string>

#include "db/pool.h"
#include "state/app.h"

namespace tavorin::background {

inline constexpr int kSpvWindowDays = 60;
inline constexpr std::int64_t kStaleSyncSecs = 45 * 86400;

// One pass for one company. Lists the received invoices only (filter P: the
// unfiltered list holds the company's own sent invoices), claims each new
// message by its SPV_MESSAGE notification "spv_msg_<id>" (a message claimed
// by an earlier or an overlapping pass is skipped), downloads it and takes it
// in. A message whose download or intake fails gives its claim back, so the
// next pass tries it again. Answers the messages claimed and kept. Throws
// AppError: Other "No token", the refresh's or the listing's text, the
// company's NotFound.
std::int64_t sync_spv_for_company(App& app, db::Pool& pool, const std::string& company_id, bool test_mode);

// What the daily task did.
struct SpvDailyResult {
  bool listed = false;          // the companies could be listed
  int synchronised = 0;         // companies whose pass succeeded
  std::int64_t new_messages = 0;
};

// The daily pass: every active company with tokens; a company with new
// messages gets the event spv://new-messages and the OS notice. Then the
// stale check (last_sync_at 45 days or more ago: one unread spv_sync_stale
// notice "acum N zile"). Only when a company synchronised: the audit row,
// last_sync_at and the tray tooltip "Tavorin — N în așteptare".
SpvDailyResult spv_daily_pass(App& app);

}  // namespace tavorin::background
