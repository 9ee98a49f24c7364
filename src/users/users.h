#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"
#include "state/app_state.h"

namespace tavorin::users {

// A user name in the one form it is stored and compared in: Unicode white
// space trimmed at both ends, then lower-cased by the full Unicode mapping.
std::string normalize_username(std::string_view typed);

// Exactly "admin", "contabil", "operator" or "viewer".
bool is_valid_role(std::string_view role);
// The role text of a session role byte ("" for none).
std::string role_text(std::uint8_t role_byte);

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

// The signed-in user: id, normalised user name and role text.
struct SessionUser {
  std::string id;
  std::string username;
  std::string role;
  Json to_json() const;
};

// Signs the user in (replacing whoever was signed in) / out.
void start_session(AppState& state, const SessionUser& user);
// Answers the user that was signed in, if any.
std::optional<SessionUser> end_session(AppState& state);
// A copy of the signed-in user, whether or not the session is still active.
std::optional<SessionUser> current_session_user(AppState& state);

// The audit row of the sign-in and account commands, with the acting user.
// Never fails its caller: a failed write is logged as a warning.
void insert_user_audit_log(db::Pool& pool, std::string_view action, std::string_view entity_type,
                           std::string_view entity_id, const std::optional<std::string>& company_id,
                           const std::optional<std::string>& metadata, const std::optional<std::string>& user_id,
                           const std::optional<std::string>& user_label);

}  // namespace tavorin::users
