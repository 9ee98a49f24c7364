#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // The company whose documents it is about; none for the installation's own.
  std::optional<std::string> company_id;

  Json to_json() const;
  // id, notification_type, title, body, data, is_read, read_at,
  // os_notification_shown, created_at, company_id: the columns of the store's reads.
  static Notification read(const db::Statement& st);
};

// Inserts an in-app notification and answers the stored row; `company_id`
// names the company it is about (none: the installation's). A second row with
// the same non-empty `data` is refused by the unique index (Database error).
Notification insert_notification(db::Pool& pool, const std::string& type, const std::string& title,
                                 const std::string& body, const std::optional<std::string>& data,
                                 const std::optional<std::string>& company_id = std::nullopt);

// The writes below run on the caller's open transaction; their pool forms in
// one of their own.
// The newest 200, only the unread ones when asked; with a company, those about
// it and the installation's, none about another company.
std::vector<Notification> list_notifications(db::Pool& pool, bool only_unread,
                                             const std::optional<std::string>& company_id = std::nullopt);
// The unread ones; with a company, those about it and the installation's.
std::int64_t count_unread_notifications_for(db::Pool& pool, const std::optional<std::string>& company_id);

void mark_notification_read(db::Connection& c, std::string_view id, std::int64_t at);
void mark_notification_read(db::Pool& pool, std::string_view id, std::int64_t at);
// Marks the unread ones read; with a company, only those about it and the
// installation's, another company's stay unread. Answers the rows marked.
int mark_all_notifications_read(db::Connection& c, std::int64_t at,
                                const std::optional<std::string>& company_id = std::nullopt);
int mark_all_notifications_read(db::Pool& pool, std::int64_t at,
                                const std::optional<std::string>& company_id = std::nullopt);
// Answers the rows deleted.
int delete_notification(db::Connection& c, std::string_view id);
int delete_notification(db::Pool& pool, std::string_view id);
int delete_read_notifications(db::Connection& c);
int delete_read_notifications(db::Pool& pool);

// insert_notification on the caller's open transaction.
Notification insert_notification(db::Connection& c, const std::string& type, const std::string& title,
                                 const std::string& body, const std::optional<std::string>& data,
                                 const std::optional<std::string>& company_id = std::nullopt);
// The notifications of a type that carry `data`, read or not.
std::int64_t count_notifications_with_data(db::Pool& pool, std::string_view type, std::string_view data);
// The `data` of the unread notifications of a type that carry one.
std::vector<std::string> unread_notification_data(db::Pool& pool, std::string_view type);
// Removes the read notifications of a type that carry `data`; answers the rows deleted.
int delete_read_notifications_with_data(db::Connection& c, std::string_view type, std::string_view data);

// A notification of `type` carrying `data`, created at `at`, unless one with
// that `data` exists already (the unique index); answers its id, none when it
// existed.
std::optional<std::string> insert_notification_once(db::Connection& c, std::string_view type, std::string_view title,
                                                    std::string_view body, std::string_view data, std::int64_t at,
                                                    const std::optional<std::string>& company_id = std::nullopt);
std::optional<std::string> insert_notification_once(db::Pool& pool, std::string_view type, std::string_view title,
                                                    std::string_view body, std::string_view data, std::int64_t at);
// Replaces the notification's title and body.
void rewrite_notification(db::Connection& c, std::string_view id, std::string_view title, std::string_view body);
void rewrite_notification(db::Pool& pool, std::string_view id, std::string_view title, std::string_view body);
// Removes the notification when it is of `type`; answers the rows deleted.
int delete_notification_of_type(db::Connection& c, std::string_view id, std::string_view type);
// The unread notifications of a type.
std::int64_t count_unread_notifications(db::Pool& pool, std::string_view type);

// The `data` of the SPV_MESSAGE notification that announced the SPV message
// `message_id` ("spv_msg_<id>"): the message is claimed under it, and the
// document it brought is processed against it.
inline constexpr std::string_view kSpvMessageType = "SPV_MESSAGE";
std::string spv_message_key(std::string_view message_id);
// On the caller's write transaction: the unread notifications of a type that
// carry `data` marked read at `at`; answers how many were.
int mark_notifications_read_with_data(db::Connection& c, std::string_view type, std::string_view data, std::int64_t at);

// Shows an OS notification unless quiet hours (22:00–06:59 local) are on or the
// kind's channel is not "os". Never fails towards its caller.
void show_os_notification(App& app, const std::string& kind, const std::string& title, const std::string& body);

}  // namespace tavorin::notifications
