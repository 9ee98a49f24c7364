#pragma once
// The SQL of the accounts: the `users` rows, the sign-in counters and the
// attributed audit rows of the account commands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"

namespace tavorin::users {

// An account as the commands answer it; never carries the password hash.
struct User {
  std::string id;
  std::string username;
  std::string role;
  bool is_active = true;
  std::int64_t failed_attempts = 0;
  std::optional<std::int64_t> locked_until;
  std::int64_t created_at = 0;
  std::optional<std::int64_t> last_login;

  Json to_json() const;
  static constexpr const char* kSelect =
      "SELECT id, username, role, is_active, failed_attempts, locked_until, created_at, last_login ";
  static User read(const db::Statement& st);  // columns of kSelect, by name
};

std::optional<User> find_user(db::Connection& c, std::string_view id);
std::vector<User> list_users(db::Connection& c);
// The stored name of an account; none when there is no such account or its
// name is NULL.
std::optional<std::string> find_username(db::Connection& c, std::string_view id);

std::int64_t count_users(db::Connection& c);

// Inserts the first administrator, active and with no failed attempts; the
// insert itself checks that the table is still empty, so two setups racing
// past a count cannot both create one. False (nothing written) when an account
// exists.
bool insert_first_admin(db::Connection& c, std::string_view id, std::string_view username,
                        std::string_view password_hash, std::int64_t now);

// A new active account with no failed attempts.
void insert_user(db::Connection& c, std::string_view id, std::string_view username, std::string_view password_hash,
                 std::string_view role, std::int64_t now);

// What the sign-in looks at. The two columns that refuse a sign-in fail
// closed: a value that cannot be read is a db::Error, never an open door.
struct SignInRow {
  std::string id, password_hash, role;
  std::int64_t is_active = 1;
  std::optional<std::int64_t> locked_until;
};
std::optional<SignInRow> find_sign_in_row(db::Connection& c, std::string_view username);

// A wrong password: counted in the statement itself, so wrong passwords
// arriving together each add one, and the lock follows the count they reach.
// The statement re-checks the lock itself: an account locked since it was
// read is left as it is (false), so a lock never moves or grows by a race.
bool record_failed_sign_in(db::Connection& c, std::string_view id, std::int64_t max_attempts, std::int64_t now,
                           std::int64_t lock_until);
// A sign-in: the counter and lock cleared, the time of the sign-in kept —
// only while the account is not locked at `now` (false when it is: a lock
// written since the row was read is never wiped by a right password).
bool record_sign_in(db::Connection& c, std::string_view id, std::int64_t now);

// The role and the activity of an account, on the caller's open write
// transaction. The last active administrator can be neither demoted nor
// deactivated: LastAdmin, with nothing written.
enum class UserUpdate { Updated, NotFound, LastAdmin };
UserUpdate update_user_row(db::Connection& c, std::string_view id, const std::optional<std::string>& role,
                           std::optional<bool> is_active);

// A new password hash; the failed attempts and the lock are cleared. False
// when there is no such account.
bool reset_user_password(db::Connection& c, std::string_view id, std::string_view password_hash);

// The audit row of the sign-in and account commands, with the acting user.
// Never fails its caller: a failed write is logged as a warning.
void insert_user_audit_log(db::Pool& pool, std::string_view action, std::string_view entity_type,
                           std::string_view entity_id, const std::optional<std::string>& company_id,
                           const std::optional<std::string>& metadata, const std::optional<std::string>& user_id,
                           const std::optional<std::string>& user_label);
void insert_user_audit_log(db::Connection& conn, std::string_view action, std::string_view entity_type,
                           std::string_view entity_id, const std::optional<std::string>& company_id,
                           const std::optional<std::string>& metadata, const std::optional<std::string>& user_id,
                           const std::optional<std::string>& user_label);

}  // namespace tavorin::users
