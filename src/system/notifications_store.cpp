/*
 * Holds the SQL for the notifications table: inserting, listing, counting, marking, rewriting and
 * deleting rows. Writes that take a connection first call the transaction check, so a caller can
 * group several of them into one commit. The pool overloads open a transaction and hand its
 * connection to the matching connection overload, which keeps each statement in one place. Reads
 * borrow a connection from the pool themselves. A row with a null company belongs to the
 * installation and is included whenever a company filter is applied.
 */
#include "system/notifications.h"

#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::notifications {

namespace {
// Notification::read takes these by index, 0 for id up to 9 for company_id. Reordering or
// inserting a column here means changing the indexes there too.
constexpr const char* kColumns =
    "id, notification_type, title, body, data, is_read, read_at, os_notification_shown, created_at, company_id";
}  // namespace

Notification insert_notification(db::Pool& pool, const std::string& type, const std::string& title,
                                 const std::string& body, const std::optional<std::string>& data,
                                 const std::optional<std::string>& company_id) {
  return db::with_transaction(
      pool, [&](db::Connection& c) { return insert_notification(c, type, title, body, data, company_id); });
}

// The INSERT names neither is_read, read_at nor os_notification_shown, so the table's defaults
// fill them. Reading the row back returns those values as stored rather than as guessed here.
Notification insert_notification(db::Connection& c, const std::string& type, const std::string& title,
                                 const std::string& body, const std::optional<std::string>& data,
                                 const std::optional<std::string>& company_id) {
  db::require_transaction(c, "insert_notification");
  const auto id = new_id();
  const auto now = now_unix();
  c.prepare(
       "INSERT INTO notifications (id, notification_type, title, body, data, created_at, company_id) "
       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
      .bind(1, id)
      .bind(2, type)
      .bind(3, title)
      .bind(4, body)
      .bind(5, data)
      .bind(6, now)
      .bind(7, company_id)
      .run();
  // Runs on the same connection as the INSERT, which sees its own row before the commit.
  auto st = c.prepare(std::string("SELECT ") + kColumns + " FROM notifications WHERE id = ?1");
  st.bind(1, id);
  if (!st.step()) throw db::Error("inserted notification not found");
  return Notification::read(st);
}

std::int64_t count_notifications_with_data(db::Pool& pool, std::string_view type, std::string_view data) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT COUNT(*) FROM notifications WHERE notification_type = ?1 AND data = ?2");
  st.bind(1, type).bind(2, data);
  st.step();
  return st.get_int(0);
}

// Rows without data are filtered out in the SQL, so the text read below never meets a NULL. The
// order of the result is not defined.
std::vector<std::string> unread_notification_data(db::Pool& pool, std::string_view type) {
  auto c = pool.acquire();
  auto st = c->prepare(
      "SELECT data FROM notifications WHERE notification_type = ?1 AND is_read = 0 AND data IS NOT NULL");
  st.bind(1, type);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

// An unread notification with the same data survives, and the result is then 0.
int delete_read_notifications_with_data(db::Connection& c, std::string_view type, std::string_view data) {
  db::require_transaction(c, "delete_read_notifications_with_data");
  return c.prepare("DELETE FROM notifications WHERE notification_type = ?1 AND data = ?2 AND is_read = 1")
      .bind(1, type)
      .bind(2, data)
      .run();
}

std::vector<Notification> list_notifications(db::Pool& pool, bool only_unread,
                                             const std::optional<std::string>& company_id) {
  // One statement a case, so each reads its 200 rows in order from an index
  // (idx_notifications_newest, idx_notifications_unread_newest) instead of
  // sorting every notification. Those of one second come in the order they
  // were written, as the sort of the whole table gave them.
  auto c = pool.acquire();
  // Builds one of four conditions. With both filters it reads "WHERE is_read = 0 AND (company_id
  // IS NULL OR company_id = ?1)"; with only a company the same bracket follows WHERE directly;
  // with neither it stays empty.
  std::string where;
  if (only_unread) where = " WHERE is_read = 0";
  if (company_id) where += std::string(where.empty() ? " WHERE" : " AND") + " (company_id IS NULL OR company_id = ?1)";
  // The company id is bound, not pasted into the text, so there are just four different statements
  // to cache however many companies exist.
  auto st = c->cached(std::string("SELECT ") + kColumns + " FROM notifications" + where +
                      " ORDER BY created_at DESC, rowid LIMIT 200");
  // The parameter ?1 exists only in the texts with a company, so the bind follows the same test.
  if (company_id) st.bind(1, *company_id);
  std::vector<Notification> out;
  while (st.step()) out.push_back(Notification::read(st));
  // SQLite accepts new bindings only on a reset statement, so the next use of this cached one
  // depends on it.
  st.reset();
  return out;
}

std::int64_t count_unread_notifications_for(db::Pool& pool, const std::optional<std::string>& company_id) {
  auto c = pool.acquire();
  // Both this choice of text and the bind below test company_id; they must stay in step, since the
  // second text has no parameter. COUNT yields a row even when nothing matches, giving 0.
  auto st = c->prepare(company_id ? "SELECT COUNT(*) FROM notifications WHERE is_read = 0 "
                                    "AND (company_id IS NULL OR company_id = ?1)"
                                  : "SELECT COUNT(*) FROM notifications WHERE is_read = 0");
  if (company_id) st.bind(1, *company_id);
  st.step();
  return st.get_int(0);
}

// Does not look at is_read, so marking a read notification again replaces its read_at with the new
// time. An unknown id changes nothing and raises no error.
void mark_notification_read(db::Connection& c, std::string_view id, std::int64_t at) {
  db::require_transaction(c, "mark_notification_read");
  c.prepare("UPDATE notifications SET is_read = 1, read_at = ?2 WHERE id = ?1").bind(1, id).bind(2, at).run();
}

void mark_notification_read(db::Pool& pool, std::string_view id, std::int64_t at) {
  db::with_transaction(pool, [&](db::Connection& c) { mark_notification_read(c, id, at); });
}

// The same message id gives the same key, "42" giving "spv_msg_42", which lets a later call find
// the row by its data.
std::string spv_message_key(std::string_view message_id) { return "spv_msg_" + std::string(message_id); }

// Rows already read are left out, so they keep their first read_at and are not counted; repeating
// the call answers 0.
int mark_notifications_read_with_data(db::Connection& c, std::string_view type, std::string_view data, std::int64_t at) {
  db::require_transaction(c, "mark_notifications_read_with_data");
  return c
      .prepare("UPDATE notifications SET is_read = 1, read_at = ?3 WHERE notification_type = ?1 AND data = ?2 "
               "AND is_read = 0")
      .bind(1, type)
      .bind(2, data)
      .bind(3, at)
      .run();
}

int mark_all_notifications_read(db::Connection& c, std::int64_t at, const std::optional<std::string>& company_id) {
  db::require_transaction(c, "mark_all_notifications_read");
  if (!company_id)
    return c.prepare("UPDATE notifications SET is_read = 1, read_at = ?1 WHERE is_read = 0").bind(1, at).run();
  // The brackets matter because AND binds tighter than OR in SQL: without them, another condition,
  // is_read = 0, would no longer apply to the company's own rows, and read ones would get a new
  // read_at.
  return c
      .prepare("UPDATE notifications SET is_read = 1, read_at = ?1 WHERE is_read = 0 "
               "AND (company_id IS NULL OR company_id = ?2)")
      .bind(1, at)
      .bind(2, *company_id)
      .run();
}

int mark_all_notifications_read(db::Pool& pool, std::int64_t at, const std::optional<std::string>& company_id) {
  return db::with_transaction(pool,
                              [&](db::Connection& c) { return mark_all_notifications_read(c, at, company_id); });
}

// Deletes whether read or unread. Answers 1 or 0, and the page's delete command turns 0 into its
// not-found error.
int delete_notification(db::Connection& c, std::string_view id) {
  db::require_transaction(c, "delete_notification");
  return c.prepare("DELETE FROM notifications WHERE id = ?1").bind(1, id).run();
}

int delete_notification(db::Pool& pool, std::string_view id) {
  return db::with_transaction(pool, [&](db::Connection& c) { return delete_notification(c, id); });
}

int delete_read_notifications(db::Connection& c) {
  db::require_transaction(c, "delete_read_notifications");
  return c.prepare("DELETE FROM notifications WHERE is_read = 1").run();
}

int delete_read_notifications(db::Pool& pool) {
  return db::with_transaction(pool, [&](db::Connection& c) { return delete_read_notifications(c); });
}

// Insert and duplicate check are a single statement, so no separate lookup is needed beforehand.
// The id is generated first but is answered only if the row went in.
std::optional<std::string> insert_notification_once(db::Connection& c, std::string_view type, std::string_view title,
                                                    std::string_view body, std::string_view data, std::int64_t at,
                                                    const std::optional<std::string>& company_id) {
  db::require_transaction(c, "insert_notification_once");
  const auto id = new_id();
  auto st = c.prepare(
      "INSERT OR IGNORE INTO notifications (id, notification_type, title, body, data, created_at, company_id) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  st.bind(1, id).bind(2, type).bind(3, title).bind(4, body).bind(5, data).bind(6, at).bind(7, company_id);
  // OR IGNORE skips a conflicting row without an error, so zero changed rows is the only sign that
  // the notification existed.
  if (st.run() == 0) return std::nullopt;
  return id;
}

// Takes no company, so the row is stored as the installation's and appears in the list of every
// company.
std::optional<std::string> insert_notification_once(db::Pool& pool, std::string_view type, std::string_view title,
                                                    std::string_view body, std::string_view data, std::int64_t at) {
  return db::with_transaction(pool,
                              [&](db::Connection& c) { return insert_notification_once(c, type, title, body, data, at); });
}

// Read state, creation time and data stay as they were: a read notification remains read and keeps
// its place in the list.
void rewrite_notification(db::Connection& c, std::string_view id, std::string_view title, std::string_view body) {
  db::require_transaction(c, "rewrite_notification");
  c.prepare("UPDATE notifications SET title = ?1, body = ?2 WHERE id = ?3").bind(1, title).bind(2, body).bind(3, id).run();
}

void rewrite_notification(db::Pool& pool, std::string_view id, std::string_view title, std::string_view body) {
  db::with_transaction(pool, [&](db::Connection& c) { rewrite_notification(c, id, title, body); });
}

// Both conditions must hold, so an id belonging to another type deletes nothing and answers 0.
int delete_notification_of_type(db::Connection& c, std::string_view id, std::string_view type) {
  db::require_transaction(c, "delete_notification_of_type");
  return c.prepare("DELETE FROM notifications WHERE id = ?1 AND notification_type = ?2").bind(1, id).bind(2, type).run();
}

// Counts across all companies, unlike count_unread_notifications_for, which filters by company
// rather than by type.
std::int64_t count_unread_notifications(db::Pool& pool, std::string_view type) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT COUNT(*) FROM notifications WHERE notification_type = ?1 AND is_read = 0");
  st.bind(1, type);
  return st.step() ? st.get_int(0) : 0;
}

}  // namespace tavorin::notifications
