#include "background/contract_expiry.h"

#include <chrono>
#include <set>

#include "support/log.h"
#include "background/supervisor.h"
#include "db/contracts.h"
#include "support/dates.h"
#include "system/notifications.h"

namespace tavorin::background {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::db::contracts";
constexpr const char* kType = "contract_expiry";

}  // namespace

std::int64_t notify_expiring_contracts(App& app) {
  auto state = app.state();
  if (!state) return 0;
  db::Pool& pool = *state->pool;
  const std::string today_text = dates::local_today_text();
  std::vector<db::Contract> contracts;
  try {
    contracts = db::list_active_contracts_with_end_date(pool);
  } catch (const std::exception& e) {
    log::warn(kTarget, std::string("notify_expiring_contracts: DB error: ") + e.what());
    return 0;
  }
  std::set<std::string> unread;
  try {
    for (auto& d : notifications::unread_notification_data(pool, kType)) unread.insert(std::move(d));
  } catch (...) {
    // Without the list every contract in its window is announced again.
  }
  std::int64_t written = 0;
  for (const auto& k : contracts) {
    const auto end = dates::parse_date(k.end_date.value_or(""));
    const auto today = dates::parse_date(today_text);
    if (!end || !today) continue;
    const auto days = (std::chrono::sys_days(*end) - std::chrono::sys_days(*today)).count();
    if (days < 0 || days > k.renewal_notice_days) continue;
    if (unread.count(k.id)) continue;
    const std::string n = std::to_string(days);
    const std::string title = "Contract " + k.number.value_or(k.title) + " expiră în " + n + " zile";
    const std::string body = "Contractul „" + k.title + "” expiră pe " + *k.end_date + " (în " + n +
                             " zile). Verificați dacă este necesară reînnoirea.";
    try {
      // The data of a notification is unique: the reminder the user has read
      // gives its place to the new one, in the same commit.
      auto c = pool.acquire_for_write();
      db::Transaction tx(*c);
      notifications::delete_read_notifications_with_data(*c, kType, k.id);
      notifications::insert_notification(*c, kType, title, body, k.id);
      tx.commit();
      ++written;
    } catch (...) {
      // This contract gets no reminder this pass; the next pass tries again.
    }
  }
  return written;
}

namespace {
const hooks::TaskRegistrar kTask({.name = "check_contract_expiry",
                                  .order = kOrderContractExpiry,
                                  .pass = notify_expiring_contracts,
                                  .run = daily("check_contract_expiry", 9, 10, notify_expiring_contracts)});
}  // namespace

}  // namespace tavorin::background
