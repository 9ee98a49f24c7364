/*
 * Holds the statements that read and change accounts, and those that write their audit rows. Each
 * function that writes the users table first demands an open transaction, which the caller starts
 * and commits, so several steps can succeed or fail together. Conditions that another writer could
 * upset are tested inside the writing statement or in the same transaction. Audit rows follow the
 * opposite rule: they need no transaction, and an exception while writing one ends as a logged
 * warning.
 */
#include "users/users_store.h"
#include "db/row.h"

#include <exception>

#include "support/log.h"
#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::users {

namespace {

// Looking columns up by name lets the select list be reordered without mixing up fields, and a
// column missing from the query throws instead of yielding a wrong value.
int column(const db::Statement& st, const char* name) {
  for (int i = 0; i < st.column_count(); ++i)
    if (st.column_name(i) == name) return i;
  throw db::Error(std::string("no column named ") + name);
}

using db::text_or_empty;

// Lets database errors out; both insert_user_audit_log overloads catch them and pass the text to
// warn_audit.
void write_user_audit_log(db::Connection& c, std::string_view action, std::string_view entity_type,
                          std::string_view entity_id, const std::optional<std::string>& company_id,
                          const std::optional<std::string>& metadata, const std::optional<std::string>& user_id,
                          const std::optional<std::string>& user_label) {
  // The time comes from the program's clock, like every other audit entry.
  c.prepare(
       "INSERT INTO audit_log (id, action, entity_type, entity_id, company_id, metadata, user_id, user_label, "
       "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
      .bind(1, new_id())
      .bind(2, action)
      .bind(3, entity_type)
      .bind(4, entity_id)
      .bind(5, company_id)
      .bind(6, metadata)
      .bind(7, user_id)
      .bind(8, user_label)
      .bind(9, now_unix())
      .run();
}

// Names the entry that was lost and why, but leaves its metadata and acting user out of the log
// line.
void warn_audit(std::string_view action, std::string_view entity_type, std::string_view entity_id,
                const std::string& error) {
  log::warn("rovendra_desktop_lib::db::audit", "Failed to write attributed audit_log entry (non-fatal)",
            {{"action", std::string(action)},
             {"entity_type", std::string(entity_type)},
             {"entity_id", std::string(entity_id)},
             {"error", error}});
}

}  // namespace

// An unset lock or last sign-in is written as an explicit null, so both keys are present in every
// answer.
Json User::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["username"] = username;
  j["role"] = role;
  j["isActive"] = is_active;
  j["failedAttempts"] = failed_attempts;
  j["lockedUntil"] = locked_until ? Json(*locked_until) : Json(nullptr);
  j["createdAt"] = created_at;
  j["lastLogin"] = last_login ? Json(*last_login) : Json(nullptr);
  return j;
}

// The statement must already stand on a row, so callers step it first. Any nonzero is_active reads
// as active.
User User::read(const db::Statement& st) {
  User u;
  u.id = st.get_text(column(st, "id"));
  u.username = st.get_text(column(st, "username"));
  u.role = st.get_text(column(st, "role"));
  u.is_active = st.get_int(column(st, "is_active")) != 0;
  u.failed_attempts = st.get_int(column(st, "failed_attempts"));
  u.locked_until = st.opt_int(column(st, "locked_until"));
  u.created_at = st.get_int(column(st, "created_at"));
  u.last_login = st.opt_int(column(st, "last_login"));
  return u;
}

std::optional<User> find_user(db::Connection& c, std::string_view id) {
  // kSelect ends in a space, so the FROM clause can be joined straight on.
  auto st = c.prepare(std::string(User::kSelect) + "FROM users WHERE id = ?1");
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return User::read(st);
}

std::vector<User> list_users(db::Connection& c) {
  // Accounts with equal created_at values come in no fixed order among themselves.
  auto st = c.prepare(std::string(User::kSelect) + "FROM users ORDER BY created_at ASC");
  std::vector<User> out;
  while (st.step()) out.push_back(User::read(st));
  return out;
}

std::optional<std::string> find_username(db::Connection& c, std::string_view id) {
  auto st = c.prepare("SELECT username FROM users WHERE id = ?1");
  st.bind(1, id);
  if (st.step() && !st.is_null(0)) return st.get_text(0);
  return std::nullopt;
}

std::int64_t count_users(db::Connection& c) {
  auto st = c.prepare("SELECT COUNT(*) FROM users");
  // COUNT without GROUP BY yields exactly one row, even for an empty table, so the result of the
  // step is not tested.
  st.step();
  return st.get_int(0);
}

bool insert_first_admin(db::Connection& c, std::string_view id, std::string_view username,
                        std::string_view password_hash, std::int64_t now) {
  db::require_transaction(c, "insert_first_admin");
  // The SELECT has no FROM, so it yields one row while the table is empty and none otherwise; the
  // count of inserted rows is therefore the answer.
  return c.prepare(
              "INSERT INTO users (id, username, password_hash, role, is_active, failed_attempts, "
              "created_at)\n"
              "SELECT ?1, ?2, ?3, 'admin', 1, 0, ?4 WHERE NOT EXISTS (SELECT 1 FROM users)")
             .bind(1, id)
             .bind(2, username)
             .bind(3, password_hash)
             .bind(4, now)
             .run() != 0;
}

// Applies no account rules itself: the caller passes a normalised name, a valid role and a
// finished hash. A name already taken surfaces as a unique-constraint db::Error, which create_user
// turns into a message for the user.
void insert_user(db::Connection& c, std::string_view id, std::string_view username, std::string_view password_hash,
                 std::string_view role, std::int64_t now) {
  db::require_transaction(c, "insert_user");
  c.prepare(
       "INSERT INTO users (id, username, password_hash, role, is_active, failed_attempts, created_at) "
       "VALUES (?1, ?2, ?3, ?4, 1, 0, ?5)")
      .bind(1, id)
      .bind(2, username)
      .bind(3, password_hash)
      .bind(4, role)
      .bind(5, now)
      .run();
}

// Expects the name as normalize_username gives it, since that is the form create_user stores.
std::optional<SignInRow> find_sign_in_row(db::Connection& c, std::string_view username) {
  auto st = c.prepare(
      "SELECT id, password_hash, role, is_active, failed_attempts, locked_until\n"
      "FROM users WHERE username = ?1");
  st.bind(1, username);
  if (!st.step()) return std::nullopt;
  SignInRow r;
  r.id = text_or_empty(st, 0);
  r.password_hash = text_or_empty(st, 1);
  r.role = text_or_empty(st, 2);
  // SQLite can keep a value of another type in an integer column, so the type is tested before the
  // value is used. A NULL is refused here as well.
  if (st.column_type(3) != SQLITE_INTEGER) throw db::Error("users.is_active is not an integer");
  r.is_active = st.get_int(3);
  if (!st.is_null(5)) {
    // On an integer read SQLite turns text such as "abc" into 0, which would make an unreadable
    // lock look long expired.
    if (st.column_type(5) != SQLITE_INTEGER) throw db::Error("users.locked_until is not an integer");
    r.locked_until = st.get_int(5);
  }
  return r;
}

// The right-hand sides of an UPDATE see the old row, so the new count is worked out twice. With
// max_attempts 5, a stored 3 becomes 4 and locked_until is NULL; a stored 4 becomes 5 and the lock
// is set to lock_until. A count that is not an integer starts from 0. The count outlives an
// expired lock until a sign-in or a password reset clears it, so after a stored 5 the next wrong
// password gives 6 and locks again at once.
bool record_failed_sign_in(db::Connection& c, std::string_view id, std::int64_t max_attempts, std::int64_t now,
                           std::int64_t lock_until) {
  db::require_transaction(c, "record_failed_sign_in");
  // The WHERE clause re-checks the lock (an unreadable lock counts as one).
  return c.prepare(
              "UPDATE users SET failed_attempts = (CASE WHEN typeof(failed_attempts) = 'integer' "
              "THEN failed_attempts ELSE 0 END) + 1, "
              "locked_until = CASE WHEN (CASE WHEN typeof(failed_attempts) = 'integer' THEN failed_attempts "
              "ELSE 0 END) + 1 >= ?1 THEN ?2 ELSE NULL END "
              "WHERE id = ?3 AND (locked_until IS NULL OR (typeof(locked_until) = 'integer' AND locked_until <= ?4))")
             .bind(1, max_attempts)
             .bind(2, lock_until)
             .bind(3, id)
             .bind(4, now)
             .run() != 0;
}

bool record_sign_in(db::Connection& c, std::string_view id, std::int64_t now) {
  db::require_transaction(c, "record_sign_in");
  // A lock ending exactly at now counts as over, the same boundary as in record_failed_sign_in.
  // False also covers an id with no row, so in either case no sign-in was recorded.
  return c.prepare(
              "UPDATE users SET failed_attempts = 0, locked_until = NULL, last_login = ?1 "
              "WHERE id = ?2 AND (locked_until IS NULL OR (typeof(locked_until) = 'integer' AND locked_until <= ?1))")
             .bind(1, now)
             .bind(2, id)
             .run() != 0;
}

UserUpdate update_user_row(db::Connection& c, std::string_view id, const std::optional<std::string>& role,
                           std::optional<bool> is_active) {
  db::require_transaction(c, "update_user_row");
  {
    auto st = c.prepare("SELECT role, is_active FROM users WHERE id = ?1");
    st.bind(1, id);
    if (!st.step()) return UserUpdate::NotFound;
    const std::string stored_role = st.get_text(0);
    const std::int64_t active = st.get_int(1);
    const bool demotes = role && *role != "admin";
    const bool deactivates = is_active && !*is_active;
    // Only an active administrator who would lose the role or the activity needs the count; giving
    // "admin" again or changing another kind of account skips it.
    if (stored_role == "admin" && active == 1 && (demotes || deactivates)) {
      // The account itself is left out, so 0 means nobody else could take over. With A and B
      // active, demoting A counts 1 and goes ahead; demoting B afterwards counts 0 and is refused.
      auto cnt = c.prepare("SELECT COUNT(*) FROM users WHERE role = 'admin' AND is_active = 1 AND id != ?1");
      cnt.bind(1, id);
      cnt.step();
      if (cnt.get_int(0) == 0) return UserUpdate::LastAdmin;
    }
  }
  // Role and activity are separate updates that land together only through the caller's
  // transaction. With neither given nothing is written, and the answer is still Updated.
  if (role) c.prepare("UPDATE users SET role = ?1 WHERE id = ?2").bind(1, *role).bind(2, id).run();
  if (is_active)
    c.prepare("UPDATE users SET is_active = ?1 WHERE id = ?2").bind(1, *is_active ? 1 : 0).bind(2, id).run();
  return UserUpdate::Updated;
}

bool reset_user_password(db::Connection& c, std::string_view id, std::string_view password_hash) {
  db::require_transaction(c, "reset_user_password");
  // SQLite counts a matched row as changed even when its values stay the same, so a result of 0
  // means the id is unknown.
  return c.prepare("UPDATE users SET password_hash = ?1, failed_attempts = 0, locked_until = NULL WHERE id = ?2")
             .bind(1, password_hash)
             .bind(2, id)
             .run() != 0;
}

// Writes on the caller's connection, so inside an open transaction the audit row is kept or rolled
// back with the caller's own changes.
void insert_user_audit_log(db::Connection& conn, std::string_view action, std::string_view entity_type,
                           std::string_view entity_id, const std::optional<std::string>& company_id,
                           const std::optional<std::string>& metadata, const std::optional<std::string>& user_id,
                           const std::optional<std::string>& user_label) {
  try {
    write_user_audit_log(conn, action, entity_type, entity_id, company_id, metadata, user_id, user_label);
  } catch (const std::exception& e) {
    warn_audit(action, entity_type, entity_id, e.what());
  }
}

// Takes its own connection, so the row does not depend on a transaction the caller has open
// elsewhere. Acquiring sits inside the try, so a pool that cannot provide a connection also ends
// as a warning.
void insert_user_audit_log(db::Pool& pool, std::string_view action, std::string_view entity_type,
                           std::string_view entity_id, const std::optional<std::string>& company_id,
                           const std::optional<std::string>& metadata, const std::optional<std::string>& user_id,
                           const std::optional<std::string>& user_label) {
  try {
    auto c = pool.acquire();
    write_user_audit_log(*c, action, entity_type, entity_id, company_id, metadata, user_id, user_label);
  } catch (const std::exception& e) {
    warn_audit(action, entity_type, entity_id, e.what());
  }
}

}  // namespace tavorin::users
