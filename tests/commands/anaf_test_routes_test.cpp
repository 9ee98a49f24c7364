// The --test-hooks routes that let walks skip the browser sign-in: a seeded
// token bundle and a recording opener, both behind the bridge's token.
#include <gtest/gtest.h>
#include <httplib.h>

#include "anaf/token_keychain.h"
#include "commands/registry.h"
#include "bridge/bridge.h"
#include "platform/credentials.h"
#include "support/app_fixture.h"

namespace tavorin::assets {
const AssetTable& fixture_assets();
}

using namespace tavorin;
using namespace tavorin::fixture;

namespace {

class AnafTestRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::set_credential_store(std::make_shared<platform::RecordingCredentialStore>());
    t.sign_in("admin");
    company = t.add_company("RO13548146", "Alfa SRL");
  }
  void TearDown() override {
    bridge.reset();
    platform::set_credential_store(nullptr);
  }
  void start(bool hooks) {
    bridge::BridgeOptions o;
    o.token = bridge::new_bridge_token();
    o.assets = &assets::fixture_assets();
    o.commands = &cmd::command_table();
    o.test_hooks = hooks;
    token = o.token;
    bridge = std::make_unique<bridge::Bridge>(t.app(), o);
    port = bridge->start();
  }
  std::pair<int, std::string> post(const std::string& route, const Json& body) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post(route.c_str(), {{"X-Tavorin-Token", token}}, body.dump(), "application/json");
    return r ? std::pair{r->status, r->body} : std::pair{0, std::string()};
  }
  std::pair<int, std::string> get(const std::string& route) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get(route.c_str(), {{"X-Tavorin-Token", token}});
    return r ? std::pair{r->status, r->body} : std::pair{0, std::string()};
  }
  TestApp t;
  std::unique_ptr<bridge::Bridge> bridge;
  std::string token, company;
  int port = 0;
};

TEST_F(AnafTestRoutes, SeededTokensSignTheCompanyInWithItsRecord) {
  start(true);
  EXPECT_EQ(post("/test/anaf/tokens", {{"companyId", company}}),
            std::pair(200, R"({"companyId":")" + company + R"(","expiresAt":)" + std::to_string(kStartUnix + 3600) + "}"));
  EXPECT_EQ(anaf::load_token_bundle(company),
            (anaf::TokenBundle{"test-access-" + company, "test-refresh-" + company, kStartUnix + 3600}));
  EXPECT_EQ(t.call_text("anaf_is_authenticated", {{"companyId", company}}), "true");
  EXPECT_EQ(q_int(t, "SELECT count(*) FROM certificates WHERE is_active = 1"), 1);

  EXPECT_EQ(post("/test/anaf/tokens", {{"companyId", company}, {"accessToken", "a"}, {"expiresAt", 5}}).first, 200);
  EXPECT_EQ(anaf::load_token_bundle(company)->expires_at, 5);
  EXPECT_EQ(post("/test/anaf/tokens", {{"companyId", company}, {"delete", true}}).first, 200);
  EXPECT_EQ(t.call_text("anaf_is_authenticated", {{"companyId", company}}), "false");
  EXPECT_EQ(post("/test/anaf/tokens", {{"accessToken", "a"}}).first, 400);
}

TEST_F(AnafTestRoutes, RecordingOpenerListsWhatTheProgramOpened) {
  t.app().set_opener(platform::make_default_opener());
  start(true);
  EXPECT_EQ(get("/test/opener").first, 409);
  EXPECT_EQ(post("/test/opener", {{"record", true}}).first, 200);
  t.app().opener()->open("https://example.invalid/authorize?x=1");
  EXPECT_EQ(get("/test/opener"), std::pair(200, std::string(R"(["https://example.invalid/authorize?x=1"])")));
}

TEST_F(AnafTestRoutes, AbsentWithoutTheFlag) {
  start(false);
  EXPECT_EQ(post("/test/anaf/tokens", {{"companyId", company}}).first, 404);
  EXPECT_NE(get("/test/opener").second.rfind("[", 0), 0u) << "the page's fallback, not the list";
  EXPECT_EQ(anaf::load_token_bundle(company), std::nullopt);
}

}  // namespace
