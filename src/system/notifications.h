#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "db/pool.h"
#include "error/app_error.h"
#include "state/app.h"

namespace tavorin::notifications {

struct Notification {
  std::string id;
  std::string notification_type;
  std::string title;
  std::string body;
  std::optional<std::string> data;
  bool is_read = false;
  std::optional<std::int64_t> read_at;
  bool os_notification_shown = false;
  std::int64_t created_at = 0;

  Json to_json() const;
  // id, notification_type, title, body, data, is_read, read_at,
  // os_notification_shown, created_at: the columns of the store's reads.
  static Notification read(const db::Statement& st);
};

// Inserts an in-app notification and answers the stored row. A second row with
// the same non-empty `data` is refused by the unique index (Database error).
Notification insert_notification(db::Pool& pool, const std::string& type, const std::string& title,
                                 const std::string& body, const std::optional<std::string>& data);

// Shows an OS notification unless quiet hours (22:00–06:59 local) are on or the
// kind's channel is not "os". Never fails towards its caller.
void show_os_notification(App& app, const std::string& kind, const std::string& title, const std::string& body);

}  // namespace tavorin::notifications
