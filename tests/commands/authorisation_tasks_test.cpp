// The two nightly passes over the ANAF authorisations: the token refresh and
// the expiry warning, run as /test/task/run runs them, with the virtual
// clock, the in-memory credential store and the recording notifier.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "anaf/certificates_store.h"
#include "anaf/token_keychain.h"
#include "support/log.h"
#include "platform/credentials.h"
#include "platform/fakes.h"
#include "fakes/anaf_fake.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::exec;
using fixture::kStartUnix;
using fixture::q_int;
using fixture::TestApp;

namespace {

class AuthorisationTasks : public ::testing::Test {
 protected:
  void SetUp() override {
    // No test reaches the real token endpoint: a closed local port refuses at once.
    setenv("TAVORIN_ANAF_OAUTH_ROOT", "https://127.0.0.1:9", 1);
    setenv("TAVORIN_ANAF_DOMAIN", "127.0.0.1:9", 1);
    platform::set_credential_store(std::make_shared<platform::RecordingCredentialStore>());
    t = std::make_unique<TestApp>();
    t->app().set_notifier(notifier);
  }
  void TearDown() override {
    t.reset();
    platform::set_credential_store(nullptr);
    unsetenv("TAVORIN_ANAF_OAUTH_ROOT");
    unsetenv("TAVORIN_ANAF_DOMAIN");
  }
  std::int64_t run(const std::string& task) { return t->app().hooks().find_task(task)->pass(t->app()); }
  // A company made through the commands, named by its label ("c1").
  void company(const std::string& label, const std::string& name, bool active = true) { co.add(*t, label, name, active); }
  std::vector<std::string> bodies() {
    std::vector<std::string> out;
    for (const auto& s : notifier->shown()) out.push_back(s.title + " | " + s.body);
    return out;
  }

  std::unique_ptr<TestApp> t;
  books::Companies co;
  std::shared_ptr<platform::RecordingNotifier> notifier = std::make_shared<platform::RecordingNotifier>();
};

const std::string kReauth =
    " | Token-ul ANAF a expirat și nu a putut fi reîmprospătat automat. Mergeți la Setări → Certificate.";

}  // namespace

TEST_F(AuthorisationTasks, OnlyTokensExpiringWithinAMinuteAreRefreshedAndARefusalAsksForASignIn) {
  company("c1", "Alfa SRL");
  company("c2", "Beta SRL");
  company("c3", "Gama SRL", false);
  company("c4", "Delta SRL");
  const anaf::TokenBundle alfa{"a1", "r1", kStartUnix + 60}, beta{"a2", "r2", kStartUnix + 61},
      gama{"a3", "r3", kStartUnix - 5000};
  anaf::store_token_bundle(alfa, co["c1"]);
  anaf::store_token_bundle(beta, co["c2"]);
  anaf::store_token_bundle(gama, co["c3"]);  // inactive: never refreshed by the task
  // c4 has no tokens at all.

  // The token endpoint cannot be reached: only Alfa was tried, and the user
  // is asked to sign Alfa in again; every stored bundle stays as it was.
  EXPECT_EQ(run("refresh_expiring_tokens"), 0);
  EXPECT_EQ(bodies(), (std::vector<std::string>{"Re-autorizare necesară: Alfa SRL" + kReauth}));
  EXPECT_EQ(anaf::load_token_bundle(co["c1"]), alfa);
  EXPECT_EQ(anaf::load_token_bundle(co["c2"]), beta);
  EXPECT_EQ(anaf::load_token_bundle(co["c3"]), gama);
  EXPECT_EQ(q_int(*t, "SELECT COUNT(*) FROM audit_log WHERE action = 'token_refreshed'"), 0);

  // The next night Beta's token is due as well: both are tried, one after the other.
  t->advance(std::chrono::hours(24));
  EXPECT_EQ(run("refresh_expiring_tokens"), 0);
  EXPECT_EQ(bodies().size(), 3u);
  EXPECT_EQ(bodies()[2], "Re-autorizare necesară: Beta SRL" + kReauth);
}

TEST_F(AuthorisationTasks, ATokenRefreshedByAnotherUserWhileTheTaskWaitedIsLeftAlone) {
  company("c1", "Alfa SRL");
  anaf::store_token_bundle({"old", "r-old", kStartUnix + 10}, co["c1"]);
  std::mutex seen_mu;
  std::condition_variable seen_cv;
  bool waiting = false;
  const int obs = log::add_observer([&](log::Level, std::string_view, std::string_view message, const log::Fields&) {
    if (message == "Reîmprospătăm token OAuth2") {
      std::lock_guard lk(seen_mu);
      waiting = true;
      seen_cv.notify_all();
    }
  });
  auto& lock = *t->state().token_refresh_lock;
  lock.lock();
  std::int64_t refreshed = -1;
  std::thread pass([&] { refreshed = run("refresh_expiring_tokens"); });
  {
    std::unique_lock lk(seen_mu);
    ASSERT_TRUE(seen_cv.wait_for(lk, std::chrono::seconds(10), [&] { return waiting; }));
  }
  const anaf::TokenBundle fresh{"new", "r-new", kStartUnix + 3600};
  anaf::store_token_bundle(fresh, co["c1"]);
  lock.unlock();
  pass.join();
  log::remove_observer(obs);
  EXPECT_EQ(refreshed, 0);
  EXPECT_TRUE(bodies().empty());
  EXPECT_EQ(anaf::load_token_bundle(co["c1"]), fresh);
}

namespace {

// The authorisation record a sign-in leaves, expiring at `expires_at`; one
// that is not active was revoked since.
void certificate(TestApp& t, const std::string& company, std::int64_t expires_at, bool active = true) {
  anaf::record_sign_in(t.pool(), company, expires_at);
  if (!active) anaf::deactivate_company_certificates(t.pool(), company);
}

}  // namespace

TEST_F(AuthorisationTasks, ExpiryWarningsAtTheEdgesOfTheirWindows) {
  constexpr std::int64_t d = 86400, h = 3600;
  struct Case {
    std::int64_t left;
    int days;  // -1: no warning
    bool expiring;
  };
  const Case cases[] = {
      {-86400, -1, false}, {-h, 0, false},          {2 * d + 23 * h, 2, false}, {3 * d, -1, false},
      {6 * d - 1, -1, false}, {7 * d, 7, false},    {8 * d + 5 * h, 8, true},   {9 * d, -1, false},
      {14 * d, 14, true},  {16 * d, -1, false},     {29 * d + 10 * h, 29, true}, {30 * d + h, -1, false},
  };
  int n = 0;
  std::vector<std::string> all, expiring_only;
  for (const auto& c : cases) {
    const std::string id = "c" + std::to_string(++n);
    company(id, "Firma " + std::to_string(n));
    certificate(*t, co[id], kStartUnix + c.left);
    if (c.days < 0) continue;
    const std::string line = "⏰ Certificat SPV expiră | Certificatul pentru Firma " + std::to_string(n) +
                             " expiră în " + std::to_string(c.days) + " zile. Reautorizați din Setări.";
    all.push_back(line);
    if (c.expiring) expiring_only.push_back(line);
  }
  company("c-off", "Revocată SRL");
  certificate(*t, co["c-off"], kStartUnix + 2 * d, false);

  EXPECT_EQ(run("check_certificate_expiry"), static_cast<std::int64_t>(all.size()));
  EXPECT_EQ(bodies(), all);

  // The kind picks the user's channel: with `cert_expired` warnings turned
  // off only the `cert_expiring` ones remain.
  ASSERT_EQ(t->call_text("set_setting", {{"key", "notif_pref_cert_expired"}, {"value", "off"}}), "null");
  const auto before = notifier->shown().size();
  run("check_certificate_expiry");
  const auto now_shown = bodies();
  std::vector<std::string> second(now_shown.begin() + static_cast<std::ptrdiff_t>(before), now_shown.end());
  EXPECT_EQ(second, expiring_only);
}

// Against the fake ANAF token endpoint: the refresh itself.
TEST(TokenRefreshTask, AnExpiringTokenIsExchangedStoredAndRecordedOnce) {
  fakes::FakeAnaf fake;
  fake.apply_env();
  platform::set_credential_store(std::make_shared<platform::RecordingCredentialStore>());
  {
    TestApp t;
    books::Companies co;
    co.add(t, "c1", "Alfa SRL");
    co.add(t, "c2", "Beta SRL");
    anaf::store_token_bundle({"a1", "seed-r1", kStartUnix + 60}, co["c1"]);
    fake.accept_refresh_token("seed-r1");
    const anaf::TokenBundle beta{"a2", "seed-r2", kStartUnix + 61};
    anaf::store_token_bundle(beta, co["c2"]);
    EXPECT_EQ(t.app().hooks().find_task("refresh_expiring_tokens")->pass(t.app()), 1);
    EXPECT_EQ(fake.token_requests(), 1);
    const auto alfa = anaf::load_token_bundle(co["c1"]);
    ASSERT_TRUE(alfa);
    EXPECT_EQ(alfa->access_token, fake.last_access_token());
    EXPECT_EQ(alfa->refresh_token, fake.last_refresh_token());
    EXPECT_EQ(alfa->expires_at, kStartUnix + 3600);
    EXPECT_EQ(anaf::load_token_bundle(co["c2"]), beta);
    EXPECT_EQ(fixture::q_text(t, "SELECT group_concat(entity_type || '|' || entity_id || '|' || metadata || '|' || "
                                 "quote(company_id) || '|' || quote(user_id)) FROM audit_log WHERE action = "
                                 "'token_refreshed'"),
              "company|" + co["c1"] + R"(|{"source":"background"}|NULL|NULL)");
    // The authorisation record follows the new expiry.
    EXPECT_EQ(q_int(t, "SELECT expires_at FROM certificates WHERE company_id = '" + co["c1"] + "' AND is_active = 1"),
              kStartUnix + 3600);

    // Refreshed: the next pass leaves it alone.
    EXPECT_EQ(t.app().hooks().find_task("refresh_expiring_tokens")->pass(t.app()), 0);
    EXPECT_EQ(fake.token_requests(), 1);
  }
  platform::set_credential_store(nullptr);
  for (const char* v : {"TAVORIN_ANAF_API_ROOT", "TAVORIN_ANAF_OAUTH_ROOT", "TAVORIN_ANAF_SPVWS_ROOT",
                        "TAVORIN_ANAF_CA_FILE", "TAVORIN_ANAF_DOMAIN"})
    unsetenv(v);
}
