// Sign-in, sign-out, the session state and the first administrator. These four
// commands are public: the guard lets them through without a session.
#include "commands/families.h"
#include "users/users.h"
#include "support/clock.h"
#include "support/ids.h"
#include "users/password.h"

namespace tavorin::cmd {

namespace {

constexpr std::int64_t kMaxFailedAttempts = 5;
constexpr std::int64_t kLockSeconds = 900;
// Verified against the dummy hash when the name matches no account.
constexpr const char* kProbeText = "probe-unknown-username";

constexpr const char* kBadCredentials = "Nume de utilizator sau parolă incorectă.";

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::int64_t count_users(AppState& state) {
  auto c = state.pool->acquire();
  auto st = c->prepare("SELECT COUNT(*) FROM users");
  st.step();
  return st.get_int(0);
}

std::string text_or_empty(const db::Statement& st, int col) {
  return st.column_type(col) == SQLITE_TEXT ? st.get_text(col) : std::string();
}

Json auth_setup_admin(Ctx&, AppState& state, std::string username, std::string password) {
  constexpr const char* kExists = "Un utilizator admin există deja. Folosiți pagina de administrare utilizatori.";
  if (count_users(state) != 0) throw AppError::conflict(kExists);
  const std::string name = users::normalize_username(username);
  if (name.empty()) throw AppError::validation("Numele de utilizator este obligatoriu.");
  if (char_count(password) < 8) throw AppError::validation("Parola trebuie să aibă minim 8 caractere.");
  const std::string id = new_id();
  const std::string hash = password::hash_password(password);
  {
    auto c = state.pool->acquire();
    // The insert itself checks that the table is still empty, so two setups
    // racing past the count above cannot both create an administrator.
    const int added = c->prepare(
                           "INSERT INTO users (id, username, password_hash, role, is_active, failed_attempts, "
                           "created_at)\n"
                           "SELECT ?1, ?2, ?3, 'admin', 1, 0, ?4 WHERE NOT EXISTS (SELECT 1 FROM users)")
                          .bind(1, id)
                          .bind(2, name)
                          .bind(3, hash)
                          .bind(4, now_unix())
                          .run();
    if (added == 0) throw AppError::conflict(kExists);
  }
  const users::SessionUser user{id, name, "admin"};
  users::start_session(state, user);
  users::insert_user_audit_log(*state.pool, "SETUP_ADMIN", "user", id, std::nullopt,
                               "First admin created: " + name, id, name);
  return user.to_json();
}

struct LoginRow {
  std::string id, password_hash, role;
  std::int64_t is_active = 1;
  std::optional<std::int64_t> locked_until;
};

Json auth_login(Ctx&, AppState& state, std::string username, std::string password) {
  const std::string name = users::normalize_username(username);
  const std::int64_t now = now_unix();

  std::optional<LoginRow> row;
  {
    auto c = state.pool->acquire();
    auto st = c->prepare(
        "SELECT id, password_hash, role, is_active, failed_attempts, locked_until\n"
        "FROM users WHERE username = ?1");
    st.bind(1, name);
    if (st.step()) {
      LoginRow r;
      r.id = text_or_empty(st, 0);
      r.password_hash = text_or_empty(st, 1);
      r.role = text_or_empty(st, 2);
      // The two columns that refuse a sign-in fail closed: a value that cannot
      // be read is a database fault, never an open door.
      if (st.column_type(3) != SQLITE_INTEGER) throw db::Error("users.is_active is not an integer");
      r.is_active = st.get_int(3);
      if (!st.is_null(5)) {
        if (st.column_type(5) != SQLITE_INTEGER) throw db::Error("users.locked_until is not an integer");
        r.locked_until = st.get_int(5);
      }
      row = std::move(r);
    }
  }

  if (!row) {
    (void)password::verify_password(kProbeText, password::dummy_password_hash());
    throw AppError::validation(kBadCredentials);
  }
  if (row->is_active == 0) throw AppError::validation("Contul este dezactivat. Contactați administratorul.");
  if (row->locked_until && *row->locked_until > now) {
    const std::int64_t minutes = (*row->locked_until - now + 59) / 60;
    throw AppError::validation("Contul este blocat temporar. Încercați din nou în " + std::to_string(minutes) +
                               " minut(e).");
  }

  if (!password::verify_password(password, row->password_hash)) {
    // Counted in the statement itself: wrong passwords arriving together each
    // add one, and the lock follows the count they reach.
    auto c = state.pool->acquire();
    c->prepare(
         "UPDATE users SET failed_attempts = (CASE WHEN typeof(failed_attempts) = 'integer' "
         "THEN failed_attempts ELSE 0 END) + 1, "
         "locked_until = CASE WHEN (CASE WHEN typeof(failed_attempts) = 'integer' THEN failed_attempts ELSE 0 END) "
         "+ 1 >= ?1 THEN ?2 ELSE NULL END WHERE id = ?3")
        .bind(1, kMaxFailedAttempts)
        .bind(2, now + kLockSeconds)
        .bind(3, row->id)
        .run();
    throw AppError::validation(kBadCredentials);
  }

  {
    auto c = state.pool->acquire();
    c->prepare("UPDATE users SET failed_attempts = 0, locked_until = NULL, last_login = ?1 WHERE id = ?2")
        .bind(1, now)
        .bind(2, row->id)
        .run();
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
