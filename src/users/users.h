#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"
#include "state/app_state.h"
#include "users/users_store.h"

namespace tavorin::users {

// A user name in the one form it is stored and compared in: Unicode white
// space trimmed at both ends, then lower-cased by the full Unicode mapping.
std::string normalize_username(std::string_view typed);

// Exactly "admin", "contabil", "operator" or "viewer".
bool is_valid_role(std::string_view role);
// The role text of a session role byte ("" for none).
std::string role_text(std::uint8_t role_byte);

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

}  // namespace tavorin::users
