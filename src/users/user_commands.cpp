// The administrator's account commands. No command deletes an account; the
// last active administrator can be neither demoted nor deactivated.
#include "commands/families.h"
#include "users/users.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/text.h"
#include "users/password.h"

namespace tavorin::cmd {

namespace {

// Decoding only shapes the input; the rules on name, password and role are applied in create_user.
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

// An empty option leaves its column alone: with only isActive given as false, the role stays as
// stored. With both empty, update_user writes no account field but still adds an audit row.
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

// Shared by create_user and reset_password so both keep one minimum: 7 characters are refused, 8
// pass. Both call it before the costly hash.
void check_password(const std::string& p) {
  if (text::char_count(p) < 8) throw AppError::validation("Parola trebuie să aibă minim 8 caractere.");
}

// With nobody on record as signed in, this and label_of both answer nothing, and the audit row is
// written without an acting user.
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
  // Accounts are stored and looked up in this form, so " Ana " and "ana" name the same account.
  // The empty check comes after it so that a name of spaces alone is refused too.
  const std::string name = users::normalize_username(input.username);
  if (name.empty()) throw AppError::validation("Numele de utilizator este obligatoriu.");
  check_password(input.password);
  if (!users::is_valid_role(input.role))
    throw AppError::validation("Rol invalid: '" + input.role +
                               "'. Roluri acceptate: admin, contabil, operator, viewer.");
  const std::string id = new_id();
  // Hashed before a connection is taken, so the slow Argon2 run does not keep a write connection
  // busy.
  const std::string hash = password::hash_password(input.password);
  users::User created;
  {
    auto c = state.pool->acquire_for_write();
    try {
      db::with_transaction(*c, [&](db::Connection& conn) {
        users::insert_user(conn, id, name, hash, input.role, now_unix());
      });
    } catch (const db::Error& e) {
      // The name is unique among accounts; anything else stays a database fault.
      if (e.code() == SQLITE_CONSTRAINT_UNIQUE) throw AppError::validation("Există deja un utilizator cu acest nume.");
      throw;
    }
    // Read back so that the answer shows the row as the database holds it.
    auto u = users::find_user(*c, id);
    if (!u) throw db::Error("created user not found");
    created = std::move(*u);
  }
  // Written once the account's own transaction is over and its connection is out of scope. A
  // failure here is only logged, so the account stands even without its audit row.
  users::insert_user_audit_log(*state.pool, "USER_CREATE", "user", created.id, std::nullopt,
                               "Created user: " + created.username, id_of(actor), label_of(actor));
  return created.to_json();
}

Json update_user(Ctx&, AppState& state, std::string user_id, UpdateUserInput input) {
  // Read before this command takes a connection, because current_session_user may acquire one from
  // the pool itself.
  const auto actor = users::current_session_user(state);
  if (input.role && !users::is_valid_role(*input.role))
    throw AppError::validation("Rol invalid: '" + *input.role + "'.");
  std::optional<users::User> after;
  {
    auto c = state.pool->acquire_for_write();
    // update_user_row requires an open transaction: its count of other administrators and its
    // updates have to act on the same state of the accounts.
    db::Transaction tx(*c);
    switch (users::update_user_row(*c, user_id, input.role, input.is_active)) {
      case users::UserUpdate::NotFound: throw AppError::not_found();
      case users::UserUpdate::LastAdmin:
        // A rollback that fails is reported as the database fault it is.
        tx.rollback();
        throw AppError::validation("Nu puteți dezactiva/retrograda ultimul administrator activ.");
      case users::UserUpdate::Updated: break;
    }
    tx.commit();
    // Read only after the commit, so the answer reflects the final row; an empty result is handled
    // below as not found.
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
  bool changed;
  {
    auto c = state.pool->acquire();
    changed = db::with_transaction(
        *c, [&](db::Connection& conn) { return users::reset_user_password(conn, user_id, hash); });
  }
  // An unknown id shows only here, when the update matched no row, so it has already cost a hash.
  // The throw comes before the audit call, which keeps a reset that never happened out of the log.
  if (!changed) throw AppError::not_found();
  users::insert_user_audit_log(*state.pool, "PASSWORD_RESET", "user", user_id, std::nullopt, std::nullopt,
                               id_of(actor), label_of(actor));
  return nullptr;
}

}  // namespace

// The argument names follow each handler's parameters after Ctx, in order: state, userId and
// newPassword for reset_password. Keep the two in step when a signature changes.
static void register_user_commands(CommandTable& t) {
  t.add("list_users", Mode::Async, list_users, {"state"});
  t.add("create_user", Mode::Async, create_user, {"state", "input"});
  t.add("update_user", Mode::Async, update_user, {"state", "userId", "input"});
  t.add("reset_password", Mode::Async, reset_password, {"state", "userId", "newPassword"});
}

// A namespace-scope object, so its constructor receives the function above during static
// initialisation.
const FamilyRegistrar kFamily("users", register_user_commands);

}  // namespace tavorin::cmd
