// The administrator's account commands through the guard and the dispatcher:
// stored rows, answers and attributed audit rows.
#include <gtest/gtest.h>

#include "support/log.h"
#include "support/app_fixture.h"
#include "users/password.h"

using namespace tavorin;
using fixture::kStartUnix;
using fixture::TestApp;
using fixture::validation;
using fixture::kNotFound;

namespace {


// Message expected whenever a change would leave no active administrator, whether by demotion or
// by deactivation. It is compared whole, so a change in its wording has to be made here too.
constexpr const char* kLastAdmin = "Nu puteți dezactiva/retrograda ultimul administrator activ.";

// Nests the three fields under "input", the shape create_user reads. Nothing is trimmed or checked
// here, so blank names, short passwords and unknown roles reach the command as written.
Json input(const std::string& u, const std::string& p, const std::string& r) {
  return {{"input", {{"username", u}, {"password", p}, {"role", r}}}};
}

// A backend with its first administrator "root" signed in.
struct Admin {
  TestApp t;
  std::string root;
  // Failures throw because gtest's fatal assertions cannot be used in a constructor. The later
  // calls on `t` run in the session this leaves signed in, which is why audit rows carry root's id
  // and label.
  Admin() {
    auto r = t.call("auth_setup_admin", {{"username", "root"}, {"password", "parola-root"}});
    if (!r.ok) throw std::runtime_error(compact(r.value));
    root = r.value["id"];
  }
  // Returns the new account's id. The password is derived from the name, so "ana" gets
  // "parola-ana"; the prefix alone has seven characters, so any non-empty name reaches the minimum
  // of eight.
  std::string create(const std::string& name, const std::string& role) {
    auto r = t.call("create_user", input(name, "parola-" + name, role));
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value["id"];
  }
  // Five wrong passwords for `name`: the account is locked for a quarter of an hour.
  void lock(const std::string& name) {
    for (int i = 0; i < 5; ++i) (void)t.call("auth_login", {{"username", name}, {"password", "gresit"}});
    // The login answers are discarded, so the stored row is what proves the lock. Without this
    // check a different lock threshold would leave a plain active account, and the "locked" case
    // of the last-administrator test would pass without testing anything.
    if (q_int(t, "SELECT COUNT(*) FROM users WHERE username = '" + name + "' AND locked_until IS NOT NULL") != 1)
      throw std::runtime_error(name + " was not locked");
  }
  // Sends only isActive, leaving the role alone. Each success adds a USER_UPDATE audit row, so
  // take any baseline from updates() after calling this.
  void set_active(const std::string& id, bool active) {
    auto r = t.call("update_user", {{"userId", id}, {"input", {{"isActive", active}}}});
    if (!r.ok) throw std::runtime_error(compact(r.value));
  }
  std::int64_t updates() { return q_int(t, "SELECT COUNT(*) FROM audit_log WHERE action = 'USER_UPDATE'"); }
  // Role and active flag joined as one text, "admin|1" for an active administrator.
  std::string user_row(const std::string& id) {
    return q_text(t, "SELECT role || '|' || is_active FROM users WHERE id = '" + id + "'");
  }
};

}  // namespace

TEST(Users, CreateStoresNormalisedNameHashAndAudit) {
  Admin a;
  // Moves the clock off its start, so the createdAt of kStartUnix + 5 below can only come from the
  // time of the create call.
  a.t.advance(std::chrono::seconds(5));
  auto r = a.t.call("create_user", input("  Ana.Pop ", "parola-ana", "contabil"));
  ASSERT_TRUE(r.ok) << r.value;
  const std::string id = r.value["id"];
  // The whole text is compared, which fixes the field order and also fails if an extra field, such
  // as the hash, appears. The id is generated, so it is spliced in from the answer.
  EXPECT_EQ(compact(r.value), R"({"id":")" + id +
                                  R"(","username":"ana.pop","role":"contabil","isActive":true,"failedAttempts":0,)"
                                  R"("lockedUntil":null,"createdAt":)" +
                                  std::to_string(kStartUnix + 5) + R"(,"lastLogin":null})");
  const auto hash = q_text(a.t, "SELECT password_hash FROM users WHERE id = '" + id + "'");
  // The prefix checked next takes 31 of these characters, leaving 66 for the salt, the separator
  // and the digest.
  EXPECT_EQ(hash.size(), 97u);
  EXPECT_TRUE(hash.starts_with("$argon2id$v=19$m=19456,t=2,p=1$"));
  EXPECT_TRUE(password::verify_password("parola-ana", hash));
  // entity_id is the account created and user_id the one who created it. The metadata holds the
  // normalised name, not the typed one.
  EXPECT_EQ(q_text(a.t, "SELECT entity_id || '|' || metadata || '|' || user_id || '|' || user_label FROM audit_log "
                        "WHERE action = 'USER_CREATE'"),
            id + "|Created user: ana.pop|" + a.root + "|root");

  // The same name in other letters is the same name: the table refuses it, and
  // the user is told so rather than shown a masked database error.
  for (const char* again : {"ANA.POP", "  ana.pop "})
    EXPECT_EQ(a.t.call_text("create_user", input(again, "parola-ana", "viewer")),
              validation("Există deja un utilizator cu acest nume."))
        << again;
  // Root and ana.pop only: neither refused duplicate left a row, nor, by the next check, an audit
  // entry.
  EXPECT_EQ(q_int(a.t, "SELECT COUNT(*) FROM users"), 2);
  EXPECT_EQ(q_int(a.t, "SELECT COUNT(*) FROM audit_log WHERE action = 'USER_CREATE'"), 1);
}

TEST(Users, CreateRefusals) {
  struct Case {
    const char* name;
    // "șțăîâșț" is seven letters but fourteen bytes in UTF-8, so its row fails if the length is
    // ever counted in bytes.
    const char* password;
    // Matched exactly, including case. The row with an empty name, a short password and a bad role
    // together shows that the name is checked first.
    const char* role;
    std::string answer;
  } cases[] = {
      {"   ", "parola-buna", "viewer", validation("Numele de utilizator este obligatoriu.")},
      {"", "abc", "Admin", validation("Numele de utilizator este obligatoriu.")},
      {"ion", "1234567", "viewer", validation("Parola trebuie să aibă minim 8 caractere.")},
      {"ion", "șțăîâșț", "viewer", validation("Parola trebuie să aibă minim 8 caractere.")},
      {"ion", "parola-buna", "Admin",
       validation("Rol invalid: 'Admin'. Roluri acceptate: admin, contabil, operator, viewer.")},
      {"ion", "parola-buna", "administrator",
       validation("Rol invalid: 'administrator'. Roluri acceptate: admin, contabil, operator, viewer.")},
  };
  // One backend serves all the cases because a refused create stores nothing; the count after the
  // loop confirms it for the whole set.
  Admin a;
  for (auto& c : cases) EXPECT_EQ(a.t.call_text("create_user", input(c.name, c.password, c.role)), c.answer) << c.name;
  EXPECT_EQ(q_int(a.t, "SELECT COUNT(*) FROM users"), 1);
  EXPECT_TRUE(a.t.call("create_user", input("ion", "șțăîâșță", "operator")).ok);  // eight with diacritics
  // A record without one of its three fields is refused by the argument reading.
  auto r = a.t.call("create_user", {{"input", {{"username", "x"}, {"password", "parola-buna"}}}});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.value.is_string()) << r.value;
}

TEST(Users, LastActiveAdministratorIsKept) {
  struct Case {
    const char* what;
    const char* other_admin;  // how a second admin stands ("inactive", "locked", "active"), or nullptr
    // Sent as the "input" of update_user on root. A field left out keeps its stored value.
    Json change;
    bool refused;
  } cases[] = {
      {"demote, alone", nullptr, {{"role", "contabil"}}, true},
      {"deactivate, alone", nullptr, {{"isActive", false}}, true},
      {"both, alone", nullptr, {{"role", "viewer"}, {"isActive", false}}, true},
      {"other admin inactive", "inactive", {{"role", "contabil"}}, true},
      {"other is a locked admin", "locked", {{"isActive", false}}, false},
      {"other admin active", "active", {{"role", "operator"}}, false},
      {"keeps admin, stays active", nullptr, {{"role", "admin"}, {"isActive", true}}, false},
  };
  for (auto& c : cases) {
    // A fresh backend for each case, since an accepted change demotes or deactivates root and
    // would distort the next one.
    Admin a;
    if (c.other_admin) {
      const auto other = a.create("second", "admin");
      if (std::string(c.other_admin) == "inactive") a.set_active(other, false);
      // A lock does not make an administrator inactive: root may still be deactivated while the
      // other one is locked. "active" needs no step, as create already gives an active account.
      if (std::string(c.other_admin) == "locked") a.lock("second");
    }
    // Counted after the setup, because set_active has by then written an update row of its own in
    // the "inactive" case.
    const auto before = a.updates();
    const auto text = a.t.call_text("update_user", {{"userId", a.root}, {"input", c.change}});
    if (c.refused) {
      EXPECT_EQ(text, validation(kLastAdmin)) << c.what;
      EXPECT_EQ(a.user_row(a.root), "admin|1") << c.what;
      EXPECT_EQ(a.updates(), before);
    } else {
      EXPECT_NE(text.find(R"("id":")" + a.root), std::string::npos) << c.what << text;
      EXPECT_EQ(a.updates(), before + 1);
    }
  }
}

TEST(Users, UpdateAnswersAndAudits) {
  Admin a;
  const auto old_admin = a.create("vechi", "admin");
  a.set_active(old_admin, false);
  // An inactive administrator is no longer counted, nor protected.
  EXPECT_TRUE(a.t.call("update_user", {{"userId", old_admin}, {"input", {{"isActive", false}}}}).ok);
  EXPECT_TRUE(a.t.call("update_user", {{"userId", old_admin}, {"input", {{"role", "viewer"}}}}).ok);
  EXPECT_EQ(a.user_row(old_admin), "viewer|0");

  // The short role message, before the account is looked for.
  EXPECT_EQ(a.t.call_text("update_user", {{"userId", "nobody"}, {"input", {{"role", "Admin"}}}}),
            validation("Rol invalid: 'Admin'."));
  const auto updates = q_int(a.t, "SELECT COUNT(*) FROM audit_log WHERE action = 'USER_UPDATE'");
  // With no role to validate, the lookup of the account is what gives this answer.
  EXPECT_EQ(a.t.call_text("update_user", {{"userId", "nobody"}, {"input", Json::object()}}), kNotFound);
  EXPECT_EQ(q_int(a.t, "SELECT COUNT(*) FROM audit_log WHERE action = 'USER_UPDATE'"), updates);

  // An empty input answers the account unchanged and is audited with the actor.
  auto r = a.t.call("update_user", {{"userId", old_admin}, {"input", {{"role", nullptr}}}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["role"], "viewer");
  EXPECT_EQ(r.value["isActive"], false);
  EXPECT_FALSE(r.value.contains("passwordHash"));
  EXPECT_EQ(q_text(a.t, "SELECT user_id || '|' || user_label || '|' || entity_id FROM audit_log "
                        "WHERE action = 'USER_UPDATE' ORDER BY rowid DESC LIMIT 1"),
            a.root + "|root|" + old_admin);

  // Self-demotion with another active administrator: the session keeps its role.
  a.create("doi", "admin");
  // The administrator "doi" is needed here: "vechi" is a viewer by now, so root would otherwise be
  // the last active one and be refused.
  ASSERT_TRUE(a.t.call("update_user", {{"userId", a.root}, {"input", {{"role", "contabil"}}}}).ok);
  EXPECT_EQ(a.user_row(a.root), "contabil|1");
  // list_users is open to administrators only, so its success shows the session still acts as
  // admin although the row says contabil.
  EXPECT_TRUE(a.t.call("list_users").ok);
}

TEST(Users, ResetPasswordUnlocksAndKeepsTheRest) {
  Admin a;
  const auto ana = a.create("ana", "operator");
  // Locked by wrong passwords, then deactivated.
  a.lock("ana");
  a.set_active(ana, false);
  // Fixes the starting state, so the reset can be seen to change failed_attempts from 5 to 0 while
  // is_active stays 0.
  ASSERT_EQ(q_text(a.t, "SELECT is_active || '|' || failed_attempts FROM users WHERE id = '" + ana + "'"), "0|5");
  EXPECT_EQ(a.t.call_text("reset_password", {{"userId", ana}, {"newPassword", "1234567"}}),
            validation("Parola trebuie să aibă minim 8 caractere."));
  EXPECT_EQ(a.t.call_text("reset_password", {{"userId", ana}, {"newPassword", "parola-noua"}}), "null");
  // Joining with NULL gives NULL in SQL, so COALESCE is needed to make a cleared lock visible in
  // the text.
  EXPECT_EQ(q_text(a.t, "SELECT is_active || '|' || failed_attempts || '|' || COALESCE(locked_until, 'NULL') || '|' || "
                        "role FROM users WHERE id = '" + ana + "'"),
            "0|0|NULL|operator");
  EXPECT_TRUE(password::verify_password(
      "parola-noua", q_text(a.t, "SELECT password_hash FROM users WHERE id = '" + ana + "'")));
  EXPECT_EQ(q_text(a.t, "SELECT user_label || '|' || entity_id FROM audit_log WHERE action = 'PASSWORD_RESET'"),
            "root|" + ana);

  EXPECT_EQ(a.t.call_text("reset_password", {{"userId", "nobody"}, {"newPassword", "parola-noua"}}), kNotFound);
  // Only the one successful reset is audited, not the short password or the unknown account.
  EXPECT_EQ(q_int(a.t, "SELECT COUNT(*) FROM audit_log WHERE action = 'PASSWORD_RESET'"), 1);

  // The new password signs in once the account is active again.
  a.set_active(ana, true);
  EXPECT_TRUE(a.t.call("auth_login", {{"username", "ana"}, {"password", "parola-noua"}}).ok);
}

TEST(Users, ListIsOldestFirstWithoutHashes) {
  Admin a;
  // The clock moves before each create so the creation times differ. Creation order, root, zeta,
  // alfa, also differs from alphabetical order, so sorting by name would fail.
  a.t.advance(std::chrono::seconds(10));
  a.create("zeta", "viewer");
  a.t.advance(std::chrono::seconds(10));
  a.create("alfa", "contabil");
  auto r = a.t.call("list_users");
  ASSERT_TRUE(r.ok) << r.value;
  ASSERT_EQ(r.value.size(), 3u);
  EXPECT_EQ(r.value[0]["username"], "root");
  EXPECT_EQ(r.value[1]["username"], "zeta");
  EXPECT_EQ(r.value[2]["username"], "alfa");
  // Searches the whole answer, so a hash is caught under any field name.
  EXPECT_EQ(compact(r.value).find("argon2"), std::string::npos);
}

TEST(Users, AuditFailureDoesNotFailTheWrites) {
  Admin a;
  const auto ana = a.create("ana", "viewer");
  // Dropped only after ana exists; from here on every audit insert fails while the users table
  // still works.
  exec(a.t, "DROP TABLE audit_log");
  std::vector<std::string> actions;
  std::mutex mu;
  // The observer holds references to `actions` and `mu`, so it must be removed before they go out
  // of scope.
  const int obs = log::add_observer([&](log::Level, std::string_view, std::string_view msg, const log::Fields& f) {
    if (msg != "Failed to write attributed audit_log entry (non-fatal)") return;
    std::lock_guard lk(mu);
    for (auto& [k, v] : f)
      if (k == "action") actions.push_back(v);
  });
  EXPECT_TRUE(a.t.call("create_user", input("ion", "parola-ion", "viewer")).ok);
  EXPECT_TRUE(a.t.call("update_user", {{"userId", ana}, {"input", {{"role", "operator"}}}}).ok);
  EXPECT_TRUE(a.t.call("reset_password", {{"userId", ana}, {"newPassword", "parola-noua"}}).ok);
  log::remove_observer(obs);
  EXPECT_EQ(actions, (std::vector<std::string>{"USER_CREATE", "USER_UPDATE", "PASSWORD_RESET"}));
}

// Each role against the commands of this family: FORBIDDEN exactly where the
// role rules say so.
TEST(Users, RoleRefusals) {
  const char* roles[] = {"admin", "contabil", "operator", "viewer"};
  struct Case {
    const char* command;
    // Roles up to this index are allowed. For set_setting it is 1, so admin and contabil pass,
    // while operator (2) and viewer (3) must get FORBIDDEN.
    int last_allowed;  // index into roles
  } cases[] = {
      {"list_users", 0},          {"create_user", 0},          {"update_user", 0},
      {"reset_password", 0},      {"set_setting", 1},          {"delete_notification", 1},
      {"delete_all_read_notifications", 1}, {"mark_notification_read", 2}, {"mark_all_notifications_read", 2},
      {"get_setting", 3},         {"get_all_settings", 3},     {"list_notifications", 3},
      {"unread_notification_count", 3}, {"get_activity_log", 3}, {"export_activity_log_csv", 3},
  };
  TestApp t;
  for (int r = 0; r < 4; ++r) {
    t.sign_in(roles[r]);
    // Commands are called without arguments, so an allowed one may still fail for another reason;
    // only whether the answer is FORBIDDEN counts.
    for (auto& c : cases)
      EXPECT_EQ(t.call_text(c.command) == R"("FORBIDDEN")", r > c.last_allowed) << roles[r] << " " << c.command;
  }
  // Signing in by role creates no account, and none of the calls above stored a user or a setting.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM users"), 0);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM settings"), 0);
}
