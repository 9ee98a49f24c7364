// The HTTP bridge in front of the command layer: token, Host and Origin,
// answers and status codes, assets, events, bad input and load.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "app/log.h"
#include "platform/bridge.h"
#include "support/app_fixture.h"

namespace tavorin::assets {
const AssetTable& fixture_assets();
}

using namespace tavorin;
using fixture::TestApp;

namespace {

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t = std::make_unique<TestApp>();
    platform::BridgeOptions o;
    o.token = platform::new_bridge_token();
    o.assets = &assets::fixture_assets();
    o.csp_policy = assets::content_security_policy({});
    o.commands = &cmd::command_table();
    token = o.token;
    bridge = std::make_unique<platform::Bridge>(t->app(), o);
    port = bridge->start();
  }
  void TearDown() override {
    bridge.reset();
    t.reset();
  }
  httplib::Client client() {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(10, 0);
    return c;
  }
  httplib::Headers auth() { return {{"X-Tavorin-Token", token}}; }
  httplib::Result ipc(const std::string& name, const std::string& body, httplib::Headers h = {}) {
    if (h.empty()) h = auth();
    return client().Post(("/ipc/" + name).c_str(), h, body, "application/json");
  }

  std::unique_ptr<TestApp> t;
  std::unique_ptr<platform::Bridge> bridge;
  std::string token;
  int port = 0;
};

}  // namespace

TEST_F(BridgeTest, TokenHostAndOrigin) {
  auto ok = ipc("get_app_info", "{}");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Origin"), "");

  EXPECT_EQ(ipc("get_app_info", "{}", {{"X-Other", "1"}})->status, 401);
  std::string wrong = token;
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  EXPECT_EQ(ipc("get_app_info", "{}", {{"X-Tavorin-Token", wrong}})->status, 401);
  EXPECT_EQ(ipc("get_app_info", "{}", {{"X-Tavorin-Token", token + "0"}})->status, 401);
  EXPECT_EQ(ipc("get_app_info", "{}", {{"X-Tavorin-Token", ""}})->status, 401);

  auto h = auth();
  h.emplace("Host", "evil.example");
  EXPECT_EQ(ipc("get_app_info", "{}", h)->status, 403);
  for (auto origin : {"http://evil.example", "null", "http://127.0.0.1:1"}) {
    auto ho = auth();
    ho.emplace("Origin", origin);
    EXPECT_EQ(ipc("get_app_info", "{}", ho)->status, 403) << origin;
  }
  auto own = auth();
  own.emplace("Origin", "http://127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(ipc("get_app_info", "{}", own)->status, 200);
  // Assets need no token, but the Host is checked all the same.
  EXPECT_EQ(client().Get("/")->status, 200);
  EXPECT_EQ(client().Get("/", {{"Host", "evil.example"}})->status, 403);
  EXPECT_EQ(client().Get("/events")->status, 401);
  EXPECT_EQ(client().Post("/plugin/process/exit", "{}", "application/json")->status, 401);
  EXPECT_FALSE(t->app().exit_code().has_value());
}

TEST_F(BridgeTest, AnswersAndRefusalsAsTheInProcessInvoke) {
  struct Case {
    const char* name;
    const char* body;
    int status;
  } cases[] = {
      {"get_app_info", "{}", 200},
      {"get_db_path", "{}", 400},  // no session
      {"nope_nope", "{}", 400},
      {"build_feedback_mailto", "{}", 400},
  };
  for (auto& c : cases) {
    auto r = ipc(c.name, c.body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << c.name;
    EXPECT_EQ(r->body, compact(cmd::invoke(t->app(), c.name, Json::parse(c.body)).value)) << c.name;
  }
  EXPECT_EQ(ipc("get_db_path", "{}")->body, R"("UNAUTHORIZED")");
  EXPECT_EQ(ipc("nope_nope", "{}")->body, R"("UNAUTHORIZED")");  // the guard answers first
  t->sign_in("admin");
  EXPECT_EQ(ipc("nope_nope", "{}")->body, R"("Command nope_nope not found")");
}

TEST_F(BridgeTest, BadInputIsRefusedAndTheServerGoesOn) {
  int errors = 0;
  int id = log::add_observer([&](log::Level l, std::string_view, std::string_view, const log::Fields&) {
    if (l == log::Level::Error) ++errors;
  });
  struct Case {
    std::string body;
    const char* contains;
  } cases[] = {
      {"{not json", "not valid JSON"},
      {"[1,2]", "must be a JSON object"},
      {"\"text\"", "must be a JSON object"},
      {"{\"a\":1,\"a\":2}", "duplicate field `a`"},
      {"{\"report\":\"\xff\xfe\"}", "not valid JSON"},
  };
  for (auto& c : cases) {
    auto r = ipc("get_app_info", c.body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_NE(r->body.find(c.contains), std::string::npos) << r->body;
    EXPECT_TRUE(Json::parse(r->body).is_string());
  }
  // A 10 MiB string argument is read and refused by its type, not by the size.
  t->sign_in("admin");
  const std::string big = "{\"report\":\"" + std::string(10u << 20, 'x') + "\"}";
  auto r = ipc("build_feedback_mailto", big);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_NE(r->body.find("expected struct DiagnosticReport"), std::string::npos);
  EXPECT_LT(r->body.size(), 400u);
  // Past the body limit.
  auto huge = ipc("get_app_info", std::string((64u << 20) + 1, ' '));
  if (huge) {
    EXPECT_EQ(huge->status, 413);
  }
  EXPECT_EQ(ipc("get_app_info", "{}")->status, 200);
  log::remove_observer(id);
  EXPECT_EQ(errors, 0);
}

TEST_F(BridgeTest, AssetPathsNeverLeaveTheTable) {
  const auto index = client().Get("/")->body;
  for (auto path : {"/../../../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/..%2fCMakeLists.txt",
                    "/assets/..\\..\\etc\\passwd", "/%00", "/index.html%00.js", "/settings"}) {
    auto r = client().Get(path);
    ASSERT_TRUE(r) << path;
    if (r->status == 200) {
      EXPECT_EQ(r->body, index) << path;
      EXPECT_TRUE(r->has_header("Content-Security-Policy"));
    } else {
      EXPECT_EQ(r->status, 400) << path;  // refused by the HTTP layer itself
    }
    EXPECT_EQ(r->body.find("root:"), std::string::npos);
  }
}

// Files whose names carry their content's hash may be kept by the web view for good; the
// page, other files and what falls back to the page are asked for again every time, so a
// new build is seen at the next start.
TEST_F(BridgeTest, OnlyHashedAssetsAreKept) {
  const std::string kept = "public, max-age=31536000, immutable";
  for (auto [path, cache] : std::initializer_list<std::pair<const char*, std::string>>{
           {"/assets/index-Ab12Cd34.js", kept},
           {"/assets/index-Zx90Yw12.css", kept},
           {"/", "no-cache"},
           {"/about.html", "no-cache"},
           {"/assets/index-Missing1.js", "no-cache"},  // answered with the page
       }) {
    auto r = client().Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 200) << path;
    EXPECT_EQ(r->get_header_value("Cache-Control"), cache) << path;
  }
}

TEST_F(BridgeTest, EventsReachTheStream) {
  std::atomic<bool> got{false};
  std::string seen;
  std::thread reader([&] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(5, 0);
    c.Get("/events", auth(), [&](const char* data, size_t n) {
      seen.append(data, n);
      if (seen.find("event: tray_navigate\ndata: \"/receipts\"\n\n") != std::string::npos) {
        got = true;
        return false;
      }
      return true;
    });
  });
  for (int i = 0; i < 200 && !got; ++i) {
    if (t->app().events().listener_count() > 0) t->app().emit("tray_navigate", "/receipts");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  reader.join();
  EXPECT_TRUE(got) << seen;
}

TEST_F(BridgeTest, ProcessExitPluginNeedsTheTokenAndEndsWithItsCode) {
  auto r = client().Post("/plugin/process/exit", auth(), R"({"code":3})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(t->app().exit_code(), 3);
  EXPECT_EQ(client().Post("/plugin/fs/remove", auth(), "{}", "application/json")->status, 404);
}

TEST_F(BridgeTest, ManyClientsEveryCallAnsweredOnce) {
  t->sign_in("admin");
  constexpr int kClients = 50, kCallsEach = 20;
  std::atomic<int> ok{0}, bad{0};
  std::mutex mu;
  std::vector<std::string> failures;
  std::vector<std::thread> threads;
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client cl("127.0.0.1", port);
      cl.set_keep_alive(true);
      cl.set_read_timeout(30, 0);
      for (int i = 0; i < kCallsEach; ++i) {
        const bool sync = (i + c) % 2 == 0;
        auto r = cl.Post(sync ? "/ipc/get_app_info" : "/ipc/get_db_path", auth(), "{}", "application/json");
        if (r && r->status == 200) {
          ++ok;
        } else {
          ++bad;
          std::lock_guard lk(mu);
          failures.push_back((r ? "status " + std::to_string(r->status) : httplib::to_string(r.error())) + " at call " + std::to_string(i));
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(ok, kClients * kCallsEach);
  EXPECT_EQ(bad, 0) << [&] { std::string s; for (auto& f : failures) s += f + "; "; return s; }();
}
