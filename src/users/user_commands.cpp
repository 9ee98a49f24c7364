// The administrator's account commands. No command deletes an account; the
// last active administrator can be neither demoted nor deactivated.
#include "commands/families.h"
#include "users/users.h"
#include "support/clock.h"
#include "support/ids.h"
#include "users/password.h"

namespace tavorin::cmd {

namespace {

struct CreateUserInput {
  std::string username, password, role;
  static CreateUserInput decode(const Json& v) {
    args::expect_object(v, "CreateUserInput");
    CreateUserInput in;
    in.username = args::field<std::string>(v, "username");
    in.password = args::field<std::string>(v, "password");
    in.role = args::field<std::string>(v, "role");
    return in;
  }
};

struct UpdateUserInput {
  std::optional<std::string> role;
  std::optional<bool> is_active;
  static UpdateUserInput decode(const Json& v) {
    args::expect_object(v, "UpdateUserInput");
    UpdateUserInput in;
    in.role = args::field<std::optional<std::string>>(v, "role");
    in.is_active = args::field<std::optional<bool>>(v, "isActive");
    return in;
  }
};

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

void check_password(const std::string& p) {
  if (char_count(p) < 8) throw AppError::validation("Parola trebuie să aibă minim 8 caractere.");
}

std::optional<std::string> id_of(const std::optional<users::SessionUser>& u) {
  return u ? std::optional<std::string>(u->id) : std::nullopt;
}
std::optional<std::string> label_of(const std::optional<users::SessionUser>& u) {
  return u ? std::optional<std::string>(u->username) : std::nullopt;
}

Json list_users(Ctx&, AppState& state) {
  auto c = state.pool->acquire();
  Json out = Json::array();
  for (auto& u : users::list_users(*c)) out.push_back(u.to_json());
  return out;
}

Json create_user(Ctx&, AppState& state, CreateUserInput input) {
  const auto actor = users::current_session_user(state);
  const std::string name = users::normalize_username(input.username);
  if (name.empty()) throw AppError::validation("Numele de utilizator este obligatoriu.");
  check_password(input.password);
  if (!users::is_valid_role(input.role))
    throw AppError::validation("Rol invalid: '" + input.role +
                               "'. Roluri acceptate: admin, contabil, operator, viewer.");
  const std::string id = new_id();
  const std::string hash = password::hash_password(input.password);
  users::User created;
  {
    auto c = state.pool->acquire();
    c->prepare(
         "INSERT INTO users (id, username, password_hash, role, is_active, failed_attempts, created_at) "
         "VALUES (?1, ?2, ?3, ?4, 1, 0, ?5)")
        .bind(1, id)
        .bind(2, name)
        .bind(3, hash)
        .bind(4, input.role)
        .bind(5, now_unix())
        .run();
    auto u = users::find_user(*c, id);
    if (!u) throw db::Error("created user not found");
    created = std::move(*u);
  }
  users::insert_user_audit_log(*state.pool, "USER_CREATE", "user", created.id, std::nullopt,
                               "Created user: " + created.username, id_of(actor), label_of(actor));
  return created.to_json();
}

Json update_user(Ctx&, AppState& state, std::string user_id, UpdateUserInput input) {
  const auto actor = users::current_session_user(state);
  if (input.role && !users::is_valid_role(*input.role))
    throw AppError::validation("Rol invalid: '" + *input.role + "'.");
  std::optional<users::User> after;
  {
    auto c = state.pool->acquire();
    db::Transaction tx(*c);
    auto st = c->prepare("SELECT role, is_active FROM users WHERE id = ?1");
    st.bind(1, user_id);
    if (!st.step()) throw AppError::not_found();
    const std::string role = st.get_text(0);
    const std::int64_t active = st.get_int(1);
    const bool demotes = input.role && *input.role != "admin";
    const bool deactivates = input.is_active && !*input.is_active;
    if (role == "admin" && active == 1 && (demotes || deactivates)) {
      auto cnt = c->prepare("SELECT COUNT(*) FROM users WHERE role = 'admin' AND is_active = 1 AND id != ?1");
      cnt.bind(1, user_id);
      cnt.step();
      if (cnt.get_int(0) == 0) {
        // A rollback that fails is reported as the database fault it is.
        cnt.reset();
        st.reset();
        c->exec("ROLLBACK");
        throw AppError::validation("Nu puteți dezactiva/retrograda ultimul administrator activ.");
      }
    }
    if (input.role) c->prepare("UPDATE users SET role = ?1 WHERE id = ?2").bind(1, *input.role).bind(2, user_id).run();
    if (input.is_active)
      c->prepare("UPDATE users SET is_active = ?1 WHERE id = ?2")
          .bind(1, *input.is_active ? 1 : 0)
          .bind(2, user_id)
          .run();
    tx.commit();
    after = users::find_user(*c, user_id);
  }
  if (!after) throw AppError::not_found();
  users::insert_user_audit_log(*state.pool, "USER_UPDATE", "user", after->id, std::nullopt, std::nullopt,
                               id_of(actor), label_of(actor));
  return after->to_json();
}

Json reset_password(Ctx&, AppState& state, std::string user_id, std::string new_password) {
  const auto actor = users::current_session_user(state);
  check_password(new_password);
  const std::string hash = password::hash_password(new_password);
  int changed;
  {
    auto c = state.pool->acquire();
    changed = c->prepare("UPDATE users SET password_hash = ?1, failed_attempts = 0, locked_until = NULL WHERE id = ?2")
                  .bind(1, hash)
                  .bind(2, user_id)
                  .run();
  }
  if (changed == 0) throw AppError::not_found();
  users::insert_user_audit_log(*state.pool, "PASSWORD_RESET", "user", user_id, std::nullopt, std::nullopt,
                               id_of(actor), label_of(actor));
  return nullptr;
}

}  // namespace

static void register_user_commands(CommandTable& t) {
  t.add("list_users", Mode::Async, list_users, {"state"});
  t.add("create_user", Mode::Async, create_user, {"state", "input"});
  t.add("update_user", Mode::Async, update_user, {"state", "userId", "input"});
  t.add("reset_password", Mode::Async, reset_password, {"state", "userId", "newPassword"});
}

const FamilyRegistrar kFamily("users", register_user_commands);

}  // namespace tavorin::cmd
