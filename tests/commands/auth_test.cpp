// Sign-in, sign-out, the session state and the first administrator, through
// the guard and the dispatcher as the page calls them.
#include <argon2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/log.h"
#include "support/app_fixture.h"
#include "users/password.h"
#include "users/users_store.h"

using namespace tavorin;
using fixture::kStartUnix;
using fixture::TestApp;

namespace {

constexpr const char* kBad = R"({"kind":"Validation","message":"Date invalide: Nume de utilizator sau parolă incorectă."})";
constexpr const char* kInactive =
    R"({"kind":"Validation","message":"Date invalide: Contul este dezactivat. Contactați administratorul."})";

std::string locked_text(int minutes) {
  return R"({"kind":"Validation","message":"Date invalide: Contul este blocat temporar. Încercați din nou în )" +
         std::to_string(minutes) + R"( minut(e)."})";
}


Json creds(const std::string& u, const std::string& p) { return {{"username", u}, {"password", p}}; }

// The first administrator "admin" / "parola-buna", signed in.
std::string setup_admin(TestApp& t) {
  auto r = t.call("auth_setup_admin", creds("admin", "parola-buna"));
  if (!r.ok) throw std::runtime_error(compact(r.value));
  return r.value["id"].get<std::string>();
}

// The account's (failed_attempts, locked_until or -1).
std::pair<std::int64_t, std::int64_t> lock_of(TestApp& t, const std::string& name = "admin") {
  return {q_int(t, "SELECT failed_attempts FROM users WHERE username = '" + name + "'"),
          q_int(t, "SELECT COALESCE(locked_until, -1) FROM users WHERE username = '" + name + "'")};
}

}  // namespace

TEST(AuthSetup, FirstAdministratorIsNormalisedStoredSignedInAndAudited) {
  TestApp t;
  EXPECT_EQ(t.call_text("auth_status"), R"({"needsSetup":true,"authenticated":false,"currentUser":null})");

  auto r = t.call("auth_setup_admin", creds("  Admin\t ", "12345678"));
  ASSERT_TRUE(r.ok) << r.value;
  const std::string id = r.value["id"];
  EXPECT_EQ(compact(r.value), R"({"id":")" + id + R"(","username":"admin","role":"admin"})");
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '7');  // a version 7 UUID

  EXPECT_EQ(q_text(t, "SELECT username || '|' || role || '|' || is_active || '|' || failed_attempts || '|' || "
                      "COALESCE(last_login, 'NULL') || '|' || COALESCE(locked_until, 'NULL') || '|' || created_at "
                      "FROM users"),
            "admin|admin|1|0|NULL|NULL|" + std::to_string(kStartUnix));
  const std::string hash = q_text(t, "SELECT password_hash FROM users");
  EXPECT_EQ(hash.size(), 97u);
  EXPECT_TRUE(hash.starts_with("$argon2id$v=19$m=19456,t=2,p=1$")) << hash;
  EXPECT_EQ(hash[31 + 22], '$');

  EXPECT_EQ(q_text(t, "SELECT action || '|' || entity_type || '|' || entity_id || '|' || metadata || '|' || "
                      "user_id || '|' || user_label || '|' || COALESCE(company_id, 'NULL') FROM audit_log"),
            "SETUP_ADMIN|user|" + id + "|First admin created: admin|" + id + "|admin|NULL");
  EXPECT_EQ(t.call_text("auth_status"),
            R"({"needsSetup":false,"authenticated":true,"currentUser":{"id":")" + id +
                R"(","username":"admin","role":"admin"}})");
  // The session opens the guarded commands of an administrator.
  EXPECT_TRUE(t.call("list_users").ok);
}

TEST(AuthSetup, RefusalsInTheirOrder) {
  struct Case {
    const char* name;
    const char* password;
    const char* answer;
  } fresh[] = {
      {"   ", "12345678", R"({"kind":"Validation","message":"Date invalide: Numele de utilizator este obligatoriu."})"},
      {"", "123", R"({"kind":"Validation","message":"Date invalide: Numele de utilizator este obligatoriu."})"},
      // seven letters, fourteen bytes: the rule counts characters
      {"admin", "ăîâșțăî",
       R"({"kind":"Validation","message":"Date invalide: Parola trebuie să aibă minim 8 caractere."})"},
  };
  TestApp t;
  for (auto& c : fresh) EXPECT_EQ(t.call_text("auth_setup_admin", creds(c.name, c.password)), c.answer) << c.name;
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM users"), 0);

  ASSERT_TRUE(t.call("auth_setup_admin", creds("admin", "ăîâșțăîș")).ok);  // eight characters with diacritics
  ASSERT_TRUE(t.call("auth_login", creds("admin", "ăîâșțăîș")).ok);
  const char* conflict =
      R"({"kind":"Conflict","message":"Conflict: Un utilizator admin există deja. Folosiți pagina de administrare utilizatori."})";
  for (auto& c : fresh) EXPECT_EQ(t.call_text("auth_setup_admin", creds(c.name, c.password)), conflict);
  EXPECT_EQ(t.call_text("auth_setup_admin", creds("other", "12345678")), conflict);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM users"), 1);
}

TEST(AuthSetup, ConcurrentSetupsCreateExactlyOneAdministrator) {
  TestApp t;
  constexpr int kCallers = 4;
  std::vector<cmd::Reply> replies(kCallers);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCallers; ++i)
    threads.emplace_back([&, i] {
      replies[i] = t.call("auth_setup_admin", creds("admin" + std::to_string(i), "parola-buna"));
    });
  for (auto& th : threads) th.join();
  int ok = 0;
  for (auto& r : replies) {
    if (r.ok) {
      ++ok;
    } else {
      EXPECT_EQ(r.value["kind"], "Conflict") << r.value;
    }
  }
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM users"), 1);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_log WHERE action = 'SETUP_ADMIN'"), 1);
}

TEST(AuthLogin, NormalisedNamesSignIn) {
  TestApp t;
  const std::string id = setup_admin(t);
  t.call("auth_logout");
  auto r = t.call("auth_login", creds("ADMIN ", "parola-buna"));
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(compact(r.value), R"({"id":")" + id + R"(","username":"admin","role":"admin"})");

  // Beyond A to Z: the full Unicode lower-case mapping, and Unicode spaces trimmed.
  ASSERT_TRUE(t.call("create_user", {{"input", {{"username", "\u00A0ȘTEFAN ÎONESCU\u2003"},
                                                {"password", "parola-doi"},
                                                {"role", "viewer"}}}})
                  .ok);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM users WHERE username = 'ștefan îonescu'"), 1);
  auto s = t.call("auth_login", creds("ștefan Îonescu", "parola-doi"));
  ASSERT_TRUE(s.ok) << s.value;
  EXPECT_EQ(s.value["role"], "viewer");
  // Passwords are never trimmed.
  EXPECT_EQ(t.call_text("auth_login", creds("ștefan îonescu", " parola-doi")), kBad);
}

TEST(AuthLogin, LockoutSequenceAndMinutes) {
  TestApp t;
  setup_admin(t);
  t.call("auth_logout");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(t.call_text("auth_login", creds("admin", "gresit-" + std::to_string(i))), kBad);
  EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{4}, std::int64_t{-1}));

  EXPECT_EQ(t.call_text("auth_login", creds("admin", "gresit-5")), kBad);  // the fifth still says "incorrect"
  const std::int64_t until = kStartUnix + 900;
  EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{5}, until));

  // Within the first minute of the lock even the right password is refused, nothing changes.
  t.advance(std::chrono::seconds(30));
  EXPECT_EQ(t.call_text("auth_login", creds("admin", "parola-buna")), locked_text(15));
  EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{5}, until));

  struct Left {
    std::int64_t seconds_left;
    int minutes;
  } lefts[] = {{899, 15}, {841, 15}, {840, 14}, {121, 3}, {61, 2}, {60, 1}, {1, 1}};
  for (auto& l : lefts) {
    t.clock().set(Clock::time_point(std::chrono::seconds(until - l.seconds_left)));
    EXPECT_EQ(t.call_text("auth_login", creds("admin", "gresit")), locked_text(l.minutes)) << l.seconds_left;
  }
  EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{5}, until));

  // Run out: a wrong password locks again at once, with the count going on.
  t.clock().set(Clock::time_point(std::chrono::seconds(until)));
  EXPECT_EQ(t.call_text("auth_login", creds("admin", "gresit")), kBad);
  EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{6}, until + 900));

  // Run out again: the right password signs in and resets the count.
  t.clock().set(Clock::time_point(std::chrono::seconds(until + 900)));
  ASSERT_TRUE(t.call("auth_login", creds("admin", "parola-buna")).ok);
  EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{0}, std::int64_t{-1}));
  EXPECT_EQ(q_int(t, "SELECT last_login FROM users"), until + 900);
  // Refused sign-ins wrote no audit row; the successful one wrote one.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_log WHERE action = 'LOGIN'"), 1);
}

TEST(AuthLogin, ParallelWrongPasswordsLoseNoIncrement) {
  TestApp t;
  setup_admin(t);
  t.call("auth_logout");
  // Four at once (the command workers of the fixture): all four read the row
  // before any writes, and each must still add its own attempt.
  auto round = [&](int n) {
    std::vector<std::string> answers(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
      threads.emplace_back([&, i] { answers[i] = t.call_text("auth_login", creds("admin", "gresit")); });
    for (auto& th : threads) th.join();
    for (auto& a : answers) EXPECT_EQ(a, kBad);
  };
  round(4);
  EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{4}, std::int64_t{-1}));
  // The right password resets the count; one wrong one makes it 1 again.
  ASSERT_TRUE(t.call("auth_login", creds("admin", "parola-buna")).ok);
  t.call("auth_logout");
  EXPECT_EQ(t.call_text("auth_login", creds("admin", "gresit")), kBad);
  EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{1}, std::int64_t{-1}));
  round(4);
  EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{5}, kStartUnix + 900));
}

// A burst of wrong passwords costs only the checks the lockout allows, and a
// right password arriving in the same burst never wipes the lock the wrong
// ones wrote after it.
TEST(AuthLogin, BurstChecksNoMorePasswordsThanTheLockoutAllows) {
  struct Case {
    const char* name;
    int wrong;
    bool with_right;
    std::uint64_t max_checks;
  } cases[] = {{"fifty wrong", 50, false, 5}, {"fifty wrong and the right one", 50, true, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    setup_admin(t);
    t.call("auth_logout");
    const auto before = password::verification_count();
    std::vector<std::thread> threads;
    std::atomic<int> signed_in{0};
    for (int i = 0; i < c.wrong; ++i)
      threads.emplace_back([&] { (void)t.call_text("auth_login", creds("admin", "gresit")); });
    if (c.with_right)
      threads.emplace_back([&] {
        if (t.call("auth_login", creds("admin", "parola-buna")).ok) ++signed_in;
      });
    for (auto& th : threads) th.join();
    EXPECT_LE(password::verification_count() - before, c.max_checks);
    // However the burst interleaved, at least five wrong ones came after any
    // success: the account ends locked.
    EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{5}, kStartUnix + 900));
    EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_log WHERE action = 'LOGIN'"), signed_in.load());
  }
}

// The store's own statements keep a lock they did not see when the row was
// read: neither a wrong nor a right password changes it.
TEST(AuthLogin, StoreWritesLeaveALockTheyDidNotRead) {
  TestApp t;
  const auto id = setup_admin(t);
  // Five wrong passwords five minutes ago: locked until ten minutes from now.
  t.clock().set(Clock::time_point(std::chrono::seconds(kStartUnix - 300)));
  for (int i = 0; i < 5; ++i) (void)t.call_text("auth_login", creds("admin", "gresit"));
  t.clock().set(Clock::time_point(std::chrono::seconds(kStartUnix)));
  ASSERT_EQ(lock_of(t), std::make_pair(std::int64_t{5}, kStartUnix + 600));
  auto& pool = *t.state().pool;
  const auto sign_in = [&](std::int64_t now) {
    return db::with_transaction(pool, [&](db::Connection& c) { return users::record_sign_in(c, id, now); });
  };
  const auto failed = [&](std::int64_t now, std::int64_t until) {
    return db::with_transaction(
        pool, [&](db::Connection& c) { return users::record_failed_sign_in(c, id, 5, now, until); });
  };
  EXPECT_FALSE(sign_in(kStartUnix));
  EXPECT_FALSE(failed(kStartUnix, kStartUnix + 900));
  EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{5}, kStartUnix + 600));
  // Once it has run out, both write again.
  EXPECT_TRUE(failed(kStartUnix + 600, kStartUnix + 1500));
  EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{6}, kStartUnix + 1500));
  EXPECT_TRUE(sign_in(kStartUnix + 1500));
  EXPECT_EQ(lock_of(t), std::make_pair(std::int64_t{0}, std::int64_t{-1}));
}

TEST(AuthLogin, InactiveAndUnknownAccountsWriteNothing) {
  TestApp t;
  setup_admin(t);
  t.call("auth_logout");
  ASSERT_TRUE(t.call("auth_login", creds("admin", "parola-buna")).ok);
  ASSERT_TRUE(t.call("create_user", {{"input", {{"username", "ana"}, {"password", "parola-ana"}, {"role", "operator"}}}})
                  .ok);
  // Locked by five wrong passwords, then deactivated by the administrator.
  for (int i = 0; i < 5; ++i) (void)t.call_text("auth_login", creds("ana", "gresit"));
  ASSERT_TRUE(t.call("auth_login", creds("admin", "parola-buna")).ok);
  const std::string ana = q_text(t, "SELECT id FROM users WHERE username = 'ana'");
  ASSERT_TRUE(t.call("update_user", {{"userId", ana}, {"input", {{"isActive", false}}}}).ok);
  ASSERT_EQ(lock_of(t, "ana"), std::make_pair(std::int64_t{5}, kStartUnix + 900));
  const auto audit_rows = q_int(t, "SELECT COUNT(*) FROM audit_log");
  const auto row = "SELECT is_active || '|' || failed_attempts || '|' || locked_until || '|' || "
                   "COALESCE(last_login, 'NULL') FROM users WHERE username = 'ana'";
  const auto before = q_text(t, row);
  EXPECT_EQ(t.call_text("auth_login", creds("ana", "parola-ana")), kInactive);  // inactive before locked
  EXPECT_EQ(t.call_text("auth_login", creds("ana", "gresit")), kInactive);
  EXPECT_EQ(q_text(t, row), before);

  EXPECT_EQ(t.call_text("auth_login", creds("nimeni", "parola-buna")), kBad);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_log"), audit_rows);
  EXPECT_EQ(q_int(t, "SELECT SUM(failed_attempts) FROM users"), 5);
}

TEST(AuthLogin, UnreadableActiveFlagOrLockFailsClosed) {
  struct Case {
    const char* column;
    const char* value;
  } cases[] = {{"is_active", "'da'"}, {"is_active", "1.5"}, {"locked_until", "'never'"}, {"locked_until", "x'00'"}};
  for (auto& c : cases) {
    TestApp t;
    setup_admin(t);
    t.call("auth_logout");
    exec(t, std::string("UPDATE users SET ") + c.column + " = " + c.value);
    auto r = t.call("auth_login", creds("admin", "parola-buna"));
    EXPECT_FALSE(r.ok) << c.column << "=" << c.value;
    EXPECT_EQ(r.value["kind"], "Database") << r.value;
    EXPECT_FALSE(t.state().session->snapshot().active);
    EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_log WHERE action = 'LOGIN'"), 0);
  }
}

TEST(AuthSession, LogoutStatusReplacementAndExpiry) {
  TestApp t;
  EXPECT_EQ(t.call_text("auth_logout"), "null");
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_log"), 0);

  setup_admin(t);
  ASSERT_TRUE(
      t.call("create_user", {{"input", {{"username", "ana"}, {"password", "parola-ana"}, {"role", "contabil"}}}}).ok);
  const std::string ana = q_text(t, "SELECT id FROM users WHERE username = 'ana'");

  // A second sign-in replaces the first user; no LOGOUT for the replaced one.
  ASSERT_TRUE(t.call("auth_login", creds("ana", "parola-ana")).ok);
  EXPECT_EQ(t.call_text("auth_status"), R"({"needsSetup":false,"authenticated":true,"currentUser":{"id":")" + ana +
                                            R"(","username":"ana","role":"contabil"}})");
  EXPECT_EQ(t.call_text("list_users"), R"("FORBIDDEN")");
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM audit_log WHERE action = 'LOGOUT'"), 0);
  EXPECT_EQ(q_text(t, "SELECT user_id || '|' || user_label || '|' || entity_id || '|' || COALESCE(metadata, 'NULL') "
                      "FROM audit_log WHERE action = 'LOGIN'"),
            ana + "|ana|" + ana + "|NULL");

  EXPECT_EQ(t.call_text("auth_logout"), "null");
  EXPECT_EQ(q_text(t, "SELECT user_id || '|' || user_label FROM audit_log WHERE action = 'LOGOUT'"), ana + "|ana");
  EXPECT_EQ(t.call_text("auth_status"), R"({"needsSetup":false,"authenticated":false,"currentUser":null})");
  EXPECT_EQ(t.call_text("get_setting", {{"key", "x"}}), R"("UNAUTHORIZED")");

  // Idle expiry by the guard: status then reports nobody.
  ASSERT_TRUE(t.call("auth_login", creds("admin", "parola-buna")).ok);
  t.advance(std::chrono::seconds(901));
  EXPECT_TRUE(t.call_text("get_setting", {{"key", "x"}}).find("SessionExpired") != std::string::npos);
  EXPECT_EQ(t.call_text("auth_status"), R"({"needsSetup":false,"authenticated":false,"currentUser":null})");
}

TEST(AuthLogin, SignsInWhenTheAuditTableIsUnusable) {
  TestApp t;
  setup_admin(t);
  t.call("auth_logout");
  exec(t, "DROP TABLE audit_log");
  std::vector<std::string> warnings;
  std::mutex mu;
  const int obs = log::add_observer([&](log::Level lvl, std::string_view, std::string_view msg, const log::Fields& f) {
    if (lvl != log::Level::Warn) return;
    std::lock_guard lk(mu);
    for (auto& [k, v] : f)
      if (k == "action") warnings.push_back(std::string(msg) + "|" + v);
  });
  auto r = t.call("auth_login", creds("admin", "parola-buna"));
  log::remove_observer(obs);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_TRUE(t.state().session->snapshot().active);
  EXPECT_EQ(warnings, std::vector<std::string>{"Failed to write attributed audit_log entry (non-fatal)|LOGIN"});
}

TEST(PasswordHash, PhcStringsVerifyByTheirOwnSettings) {
  const auto a = password::hash_password("");
  const auto b = password::hash_password("");
  EXPECT_NE(a, b);  // fresh salt each time
  EXPECT_TRUE(password::verify_password("", a));
  EXPECT_FALSE(password::verify_password(" ", a));

  // Other Argon2 settings written in the string are honoured.
  const char salt[] = "sarecusaresare!!";
  char enc[256];
  ASSERT_EQ(argon2i_hash_encoded(3, 4096, 2, "secret", 6, salt, 16, 24, enc, sizeof enc), ARGON2_OK);
  EXPECT_TRUE(std::string(enc).starts_with("$argon2i$v=19$m=4096,t=3,p=2$"));
  EXPECT_TRUE(password::verify_password("secret", enc));
  EXPECT_FALSE(password::verify_password("Secret", enc));

  const std::string good = password::hash_password("parola-buna");
  for (std::string bad : {std::string(), std::string("parola-buna"), good.substr(0, 60), good.substr(0, 96),
                          "$argon2x" + good.substr(9), "$scrypt$" + good.substr(10)})
    EXPECT_FALSE(password::verify_password("parola-buna", bad)) << bad;

  EXPECT_FALSE(password::verify_password("probe-unknown-username", password::dummy_password_hash()));
  EXPECT_EQ(&password::dummy_password_hash(), &password::dummy_password_hash());
}

// One Argon2id run dominates each of the three paths; prints the medians.
// The three are timed in turn, round after round, so a machine that gets
// busier or quieter meanwhile weighs on each alike.
TEST(AuthLogin, RightWrongAndUnknownCostTheSameOrderOfTime) {
  TestApp t;
  setup_admin(t);
  t.call("auth_logout");
  const std::vector<std::pair<Json, bool>> paths = {
      {creds("nimeni", "parola-buna"), false}, {creds("admin", "parola-buna"), true}, {creds("admin", "gresit-gresit"), false}};
  std::vector<std::vector<double>> ms(paths.size());
  for (int i = 0; i < 9; ++i)
    for (std::size_t p = 0; p < paths.size(); ++p) {
      t.clock().advance(std::chrono::seconds(1000));  // out of any lock
      // The right password, untimed, wipes the count the wrong ones keep.
      EXPECT_TRUE(t.call("auth_login", creds("admin", "parola-buna")).ok);
      t.call("auth_logout");
      const auto t0 = std::chrono::steady_clock::now();
      auto r = t.call("auth_login", paths[p].first);
      ms[p].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      EXPECT_EQ(r.ok, paths[p].second) << r.value;
      if (r.ok) t.call("auth_logout");
    }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double unknown = median(ms[0]), right = median(ms[1]), wrong = median(ms[2]);
  std::printf("auth_login median: right %.1f ms, wrong %.1f ms, unknown name %.1f ms\n", right, wrong, unknown);
  for (double x : {wrong, unknown}) {
    EXPECT_GT(x, right / 5);
    EXPECT_LT(x, right * 5);
  }
}
