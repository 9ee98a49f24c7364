#pragma once
// The SQL of the in-app notifications (insert_notification is declared with
// the record in notifications.h). The writes run on the caller's open
// transaction; their pool forms in one of their own.
#include <cstdint>
#include <string_view>
#include <vector>

#include "system/notifications.h"

namespace tavorin::notifications {

// The newest 200, only the unread ones when asked.
std::vector<Notification> list_notifications(db::Pool& pool, bool only_unread);
std::int64_t count_unread_notifications(db::Pool& pool);

void mark_notification_read(db::Connection& c, std::string_view id, std::int64_t at);
void mark_notification_read(db::Pool& pool, std::string_view id, std::int64_t at);
void mark_all_notifications_read(db::Connection& c, std::int64_t at);
void mark_all_notifications_read(db::Pool& pool, std::int64_t at);
// Answers the rows deleted.
int delete_notification(db::Connection& c, std::string_view id);
int delete_notification(db::Pool& pool, std::string_view id);
int delete_read_notifications(db::Connection& c);
int delete_read_notifications(db::Pool& pool);

// insert_notification on the caller's open transaction.
Notification insert_notification(db::Connection& c, const std::string& type, const std::string& title,
                                 const std::string& body, const std::optional<std::string>& data);
// The notifications of a type that carry `data`, read or not.
std::int64_t count_notifications_with_data(db::Pool& pool, std::string_view type, std::string_view data);
// The `data` of the unread notifications of a type that carry one.
std::vector<std::string> unread_notification_data(db::Pool& pool, std::string_view type);
// Removes the read notifications of a type that carry `data`; answers the rows deleted.
int delete_read_notifications_with_data(db::Connection& c, std::string_view type, std::string_view data);

}  // namespace tavorin::notifications
