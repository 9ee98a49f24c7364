/*
 * Turns a stored notification row into a record, the record into JSON for the page, and decides
 * whether a desktop notice appears. Reading goes by column position, so it depends on the column
 * list the queries select. The desktop path reads its settings on each call and writes nothing to
 * the notifications table.
 */
#include "system/notifications.h"


#include "db/settings.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"

namespace tavorin::notifications {

Json Notification::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["notificationType"] = notification_type;
  j["title"] = title;
  j["body"] = body;
  // An absent value is sent as null, so the page finds the same keys in each notification.
  j["data"] = data ? Json(*data) : Json(nullptr);
  j["isRead"] = is_read;
  j["readAt"] = read_at ? Json(*read_at) : Json(nullptr);
  j["osNotificationShown"] = os_notification_shown;
  j["createdAt"] = created_at;
  j["companyId"] = company_id ? Json(*company_id) : Json(nullptr);
  return j;
}

Notification Notification::read(const db::Statement& st) {
  Notification n;
  n.id = st.get_text(0);
  n.notification_type = st.get_text(1);
  n.title = st.get_text(2);
  n.body = st.get_text(3);
  n.data = st.opt_text(4);
  n.is_read = st.get_int(5) != 0;
  n.read_at = st.opt_int(6);
  n.os_notification_shown = st.get_int(7) != 0;
  n.created_at = st.get_int(8);
  n.company_id = st.opt_text(9);
  return n;
}

namespace {

// A value that cannot be read counts as no value: the notice is still shown.
std::optional<std::string> readable_setting(db::Pool& pool, const std::string& key) {
  try {
    return db::read_setting(pool, key);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

void show_os_notification(App& app, const std::string& kind, const std::string& title, const std::string& body) {
  auto state = app.state();
  if (!state) return;
  // At 06:59 the hour is 6 and nothing shows; at 07:00 it shows. A missing or unreadable setting
  // counts as quiet hours off.
  if (readable_setting(*state->pool, "quiet_hours") == std::optional<std::string>("1")) {
    const int h = dates::local_now().hour;
    if (h >= 22 || h <= 6) return;
  }
  // Only a stored value other than "os" silences a kind; with none stored the notice goes out.
  if (auto ch = readable_setting(*state->pool, "notif_pref_" + kind); ch && *ch != "os") return;
  if (auto n = app.notifier()) {
    try {
      n->show(title, body);
    } catch (...) {
    }
  }
}

}  // namespace tavorin::notifications
