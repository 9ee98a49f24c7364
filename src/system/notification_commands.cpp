// The in-app notifications as the page lists, counts, marks and deletes them.
// Other subsystems create them; nothing here shows an OS notification.
#include "commands/families.h"
#include "system/notifications.h"
#include "support/clock.h"

namespace tavorin::cmd {

namespace {

// With a company: those about it and the installation's, as its dashboard and
// its notifications page show them; none about another company.
Json list_notifications(Ctx&, AppState& state, std::optional<bool> only_unread, std::optional<std::string> company_id) {
  Json out = Json::array();
  for (const auto& n : notifications::list_notifications(*state.pool, only_unread.value_or(false), company_id))
    out.push_back(n.to_json());
  return out;
}

// With a company, the unread ones its badge counts: its own and the installation's.
Json unread_notification_count(Ctx&, AppState& state, std::optional<std::string> company_id) {
  return notifications::count_unread_notifications_for(*state.pool, company_id);
}

Json mark_notification_read(Ctx&, AppState& state, std::string id) {
  notifications::mark_notification_read(*state.pool, id, now_unix());
  return nullptr;
}

// With a company, those its page lists; another company's stay unread.
Json mark_all_notifications_read(Ctx&, AppState& state, std::optional<std::string> company_id) {
  notifications::mark_all_notifications_read(*state.pool, now_unix(), company_id);
  return nullptr;
}

Json delete_notification(Ctx&, AppState& state, std::string id) {
  if (notifications::delete_notification(*state.pool, id) == 0) throw AppError::not_found();
  return nullptr;
}

Json delete_all_read_notifications(Ctx&, AppState& state) {
  return notifications::delete_read_notifications(*state.pool);
}

}  // namespace

static void register_notification_commands(CommandTable& t) {
  t.add("list_notifications", Mode::Async, list_notifications, {"state", "onlyUnread", "companyId"});
  t.add("unread_notification_count", Mode::Async, unread_notification_count, {"state", "companyId"});
  t.add("mark_notification_read", Mode::Async, mark_notification_read, {"state", "id"});
  t.add("mark_all_notifications_read", Mode::Async, mark_all_notifications_read, {"state", "companyId"});
  t.add("delete_notification", Mode::Async, delete_notification, {"state", "id"});
  t.add("delete_all_read_notifications", Mode::Async, delete_all_read_notifications, {"state"});
}

const FamilyRegistrar kFamily("notifications", register_notification_commands);

}  // namespace tavorin::cmd
