// The in-app notifications as the page lists, counts, marks and deletes them.
// Other subsystems create them; nothing here shows an OS notification.
#include "commands/families.h"
#include "system/notifications.h"
#include "support/clock.h"

namespace tavorin::cmd {

namespace {

using notifications::Notification;

Json list_notifications(Ctx&, AppState& state, std::optional<bool> only_unread) {
  auto c = state.pool->acquire();
  auto st = c->prepare(std::string("SELECT ") + Notification::kColumns +
                       " FROM notifications WHERE (NOT ?1 OR is_read = 0) ORDER BY created_at DESC LIMIT 200");
  st.bind(1, only_unread.value_or(false) ? 1 : 0);
  Json out = Json::array();
  while (st.step()) out.push_back(Notification::read(st).to_json());
  return out;
}

Json unread_notification_count(Ctx&, AppState& state) {
  auto c = state.pool->acquire();
  auto st = c->prepare("SELECT COUNT(*) FROM notifications WHERE is_read = 0");
  st.step();
  return st.get_int(0);
}

Json mark_notification_read(Ctx&, AppState& state, std::string id) {
  auto c = state.pool->acquire();
  c->prepare("UPDATE notifications SET is_read = 1, read_at = ?2 WHERE id = ?1").bind(1, id).bind(2, now_unix()).run();
  return nullptr;
}

Json mark_all_notifications_read(Ctx&, AppState& state) {
  auto c = state.pool->acquire();
  c->prepare("UPDATE notifications SET is_read = 1, read_at = ?1 WHERE is_read = 0").bind(1, now_unix()).run();
  return nullptr;
}

Json delete_notification(Ctx&, AppState& state, std::string id) {
  auto c = state.pool->acquire();
  if (c->prepare("DELETE FROM notifications WHERE id = ?1").bind(1, id).run() == 0) throw AppError::not_found();
  return nullptr;
}

Json delete_all_read_notifications(Ctx&, AppState& state) {
  auto c = state.pool->acquire();
  return c->prepare("DELETE FROM notifications WHERE is_read = 1").run();
}

}  // namespace

static void register_notification_commands(CommandTable& t) {
  t.add("list_notifications", Mode::Async, list_notifications, {"state", "onlyUnread"});
  t.add("unread_notification_count", Mode::Async, unread_notification_count, {"state"});
  t.add("mark_notification_read", Mode::Async, mark_notification_read, {"state", "id"});
  t.add("mark_all_notifications_read", Mode::Async, mark_all_notifications_read, {"state"});
  t.add("delete_notification", Mode::Async, delete_notification, {"state", "id"});
  t.add("delete_all_read_notifications", Mode::Async, delete_all_read_notifications, {"state"});
}

const FamilyRegistrar kFamily("notifications", register_notification_commands);

}  // namespace tavorin::cmd
