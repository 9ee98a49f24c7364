// Sign-in, sign-out, the session state and the first administrator. These four
// commands are public: the guard lets them through without a session.
#include <array>
#include <mutex>

#include "commands/families.h"
#include "users/users.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/text.h"
#include "users/password.h"

namespace tavorin::cmd {

namespace {

constexpr std::int64_t kMaxFailedAttempts = 5;
constexpr std::int64_t kLockSeconds = 900;
// Verified against the dummy hash when the name matches no account.
constexpr const char* kProbeText = "probe-unknown-username";

constexpr const char* kBadCredentials = "Nume de utilizator sau parolă incorectă.";

// Sign-ins of one account run one after another: each reads the lock that the
// one before it wrote, so a burst of wrong passwords costs only as many checks
// as the lockout allows. Names share 64 locks by hash; a collision only makes
// two accounts wait for each other for the length of one check.
std::mutex& sign_in_lock(const std::string& name) {
  static std::array<std::mutex, 64> locks;
  return locks[std::hash<std::string>{}(name) % locks.size()];
}

AppError locked_error(std::int64_t locked_until, std::int64_t now) {
  const std::int64_t minutes = (locked_until - now + 59) / 60;
  return AppError::validation("Contul este blocat temporar. Încercați din nou în " + std::to_string(minutes) +
                              " minut(e).");
}

std::int64_t count_users(AppState& state) {
  auto c = state.pool->acquire();
  return users::count_users(*c);
}

Json auth_setup_admin(Ctx&, AppState& state, std::string username, std::string password) {
  constexpr const char* kExists = "Un utilizator admin există deja. Folosiți pagina de administrare utilizatori.";
  if (count_users(state) != 0) throw AppError::conflict(kExists);
  const std::string name = users::normalize_username(username);
  if (name.empty()) throw AppError::validation("Numele de utilizator este obligatoriu.");
  if (text::char_count(password) < 8) throw AppError::validation("Parola trebuie să aibă minim 8 caractere.");
  const std::string id = new_id();
  const std::string hash = password::hash_password(password);
  {
    auto c = state.pool->acquire();
    const bool created = db::with_transaction(
        *c, [&](db::Connection& conn) { return users::insert_first_admin(conn, id, name, hash, now_unix()); });
    if (!created) throw AppError::conflict(kExists);
  }
  const users::SessionUser user{id, name, "admin"};
  users::start_session(state, user);
  users::insert_user_audit_log(*state.pool, "SETUP_ADMIN", "user", id, std::nullopt,
                               "First admin created: " + name, id, name);
  return user.to_json();
}

Json auth_login(Ctx&, AppState& state, std::string username, std::string password) {
  const std::string name = users::normalize_username(username);
  std::lock_guard one_at_a_time(sign_in_lock(name));
  const std::int64_t now = now_unix();

  std::optional<users::SignInRow> row;
  {
    auto c = state.pool->acquire();
    row = users::find_sign_in_row(*c, name);
  }

  if (!row) {
    (void)password::verify_password(kProbeText, password::dummy_password_hash());
    throw AppError::validation(kBadCredentials);
  }
  if (row->is_active == 0) throw AppError::validation("Contul este dezactivat. Contactați administratorul.");
  if (row->locked_until && *row->locked_until > now) throw locked_error(*row->locked_until, now);

  if (!password::verify_password(password, row->password_hash)) {
    auto c = state.pool->acquire_for_write();
    db::with_transaction(*c, [&](db::Connection& conn) {
      return users::record_failed_sign_in(conn, row->id, kMaxFailedAttempts, now, now + kLockSeconds);
    });
    throw AppError::validation(kBadCredentials);
  }

  {
    auto c = state.pool->acquire_for_write();
    if (!db::with_transaction(*c, [&](db::Connection& conn) { return users::record_sign_in(conn, row->id, now); })) {
      // Locked since it was read (by another process on the same file): the
      // lock holds even against the right password.
      const auto again = users::find_sign_in_row(*c, name);
      throw locked_error(again && again->locked_until ? *again->locked_until : now + kLockSeconds, now);
    }
  }
  const users::SessionUser user{row->id, name, row->role};
  users::start_session(state, user);
  users::insert_user_audit_log(*state.pool, "LOGIN", "user", user.id, std::nullopt, std::nullopt, user.id, name);
  return user.to_json();
}

Json auth_logout(Ctx&, AppState& state) {
  const auto was = users::end_session(state);
  if (was)
    users::insert_user_audit_log(*state.pool, "LOGOUT", "user", was->id, std::nullopt, std::nullopt, was->id,
                                 was->username);
  return nullptr;
}

Json auth_status(Ctx&, AppState& state) {
  const bool needs_setup = count_users(state) == 0;
  const bool active = state.session->snapshot().active;
  Json j = Json::object();
  j["needsSetup"] = needs_setup;
  j["authenticated"] = active;
  j["currentUser"] = nullptr;
  if (active) {
    if (auto u = users::current_session_user(state)) j["currentUser"] = u->to_json();
  }
  return j;
}

}  // namespace

static void register_auth_commands(CommandTable& t) {
  t.add("auth_setup_admin", Mode::Async, auth_setup_admin, {"state", "username", "password"});
  t.add("auth_login", Mode::Async, auth_login, {"state", "username", "password"});
  t.add("auth_logout", Mode::Async, auth_logout, {"state"});
  t.add("auth_status", Mode::Async, auth_status, {"state"});
}

const FamilyRegistrar kFamily("auth", register_auth_commands);

}  // namespace tavorin::cmd
