// The HTTP bridge in front of the command layer: token, Host and Origin,
// answers and status codes, assets, events, bad input and load.
#include <gtest/gtest.h>

#include <regex>
#include <httplib.h>

#include <atomic>
#include <regex>
#include <thread>

#include "support/log.h"
#include "bridge/bridge.h"
#include "support/app_fixture.h"
#include "support/raw_http.h"

namespace tavorin::assets {
const AssetTable& fixture_assets();
}

using namespace tavorin;
using fixture::RawConn;
using fixture::request_head;
using fixture::TestApp;

namespace {

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t = std::make_unique<TestApp>();
    start_bridge();
  }
  void start_bridge(std::size_t max_body = 64u << 20) {
    bridge.reset();
    bridge::BridgeOptions o;
    o.max_body = max_body;
    o.token = bridge::new_bridge_token();
    o.assets = &assets::fixture_assets();
    o.csp_policy = assets::content_security_policy({});
    o.commands = &cmd::command_table();
    token = o.token;
    bridge = std::make_unique<bridge::Bridge>(t->app(), o);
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
  std::unique_ptr<bridge::Bridge> bridge;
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

TEST_F(BridgeTest, TheProgramsInstanceNeedsTheTokenAndStaysTheSameWhileItRuns) {
  EXPECT_EQ(client().Post("/plugin/process/instance", "{}", "application/json")->status, 401);
  auto first = client().Post("/plugin/process/instance", auth(), "{}", "application/json");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_TRUE(std::regex_match(first->body, std::regex(R"re("[0-9a-f]{16}")re"))) << first->body;
  EXPECT_EQ(client().Post("/plugin/process/instance", auth(), "{}", "application/json")->body, first->body);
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

// Heads and bodies the connection refuses itself, each answered with its own
// status; the server goes on with the next connection.
TEST_F(BridgeTest, MalformedHeadsAndBodiesAreRefused) {
  const auto head = [&](std::string_view extra) { return request_head("POST", "/ipc/get_app_info", port, token, extra); };
  struct Case {
    const char* what;
    std::string bytes;
    int status;  // the connection's own refusals close it; a command's answer does not
  } cases[] = {
      {"compressed body", head("Content-Encoding: gzip\r\nContent-Length: 2\r\n") + "{}", 415},
      {"unknown transfer coding", head("Transfer-Encoding: gzip, chunked\r\n") + "2\r\n{}\r\n0\r\n\r\n", 501},
      {"length that is no number", head("Content-Length: 2x\r\n") + "{}", 400},
      {"two lengths", head("Content-Length: 2\r\nContent-Length: 3\r\n") + "{} ", 400},
      {"negative chunk size", head("Transfer-Encoding: chunked\r\n") + "-2\r\n{}\r\n0\r\n\r\n", 400},
      {"chunk size with a prefix", head("Transfer-Encoding: chunked\r\n") + "0x2\r\n{}\r\n0\r\n\r\n", 400},
      {"chunk size past any limit", head("Transfer-Encoding: chunked\r\n") + "10000000000000000\r\n", 413},
      {"head past 64 KiB", head("X-Big: " + std::string(70u << 10, 'a') + "\r\n"), 431},
      {"chunked body", head("Transfer-Encoding: chunked\r\n") + "1\r\n{\r\n1;x=y\r\n}\r\n0\r\n\r\n", 200},
      // Routes and ranges are matched on the connection's own small stack.
      {"page path at the limit", request_head("GET", "/" + std::string(1023, 'a'), port, ""), 200},
      {"command name at the limit",
       request_head("POST", "/ipc/" + std::string(1019, 'a'), port, token, "Content-Length: 2\r\n") + "{}", 400},
      {"path past the limit", request_head("GET", "/" + std::string(8000, 'a'), port, ""), 414},
      {"long range", request_head("GET", "/", port, "", "Range: bytes=" + std::string(4000, '0') + "-\r\n"), 416},
  };
  for (auto& c : cases) {
    RawConn conn(port);
    ASSERT_TRUE(conn.send(c.bytes)) << c.what;
    auto r = conn.read_response(std::chrono::seconds(5));
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.head;
    if (c.status >= 413 || r.head.find("Connection: close") != std::string::npos) {
      EXPECT_TRUE(conn.closed_by_peer(std::chrono::seconds(3))) << c.what;
    }
  }
  EXPECT_EQ(ipc("get_app_info", "{}")->status, 200);
}

// The limit holds at its byte for a declared length and for chunks alike; a
// body of whitespace is an empty argument object, so one at the limit is answered.
TEST_F(BridgeTest, TheBodyLimitHoldsToTheByte) {
  constexpr std::size_t kMax = 4096;
  start_bridge(kMax);
  auto chunked = [](std::size_t n) {
    std::string b;
    for (std::size_t left = n; left > 0;) {
      const std::size_t k = std::min<std::size_t>(left, 1000);
      char size[16];
      std::snprintf(size, sizeof size, "%zx\r\n", k);
      b += size + std::string(k, ' ') + "\r\n";
      left -= k;
    }
    return b + "0\r\n\r\n";
  };
  struct Case {
    const char* what;
    std::string extra, body;
    int status;
  } cases[] = {
      {"length at the limit", "Content-Length: 4096\r\n", std::string(kMax, ' '), 200},
      {"length past it", "Content-Length: 4097\r\n", std::string(kMax + 1, ' '), 413},
      {"chunks up to the limit", "Transfer-Encoding: chunked\r\n", chunked(kMax), 200},
      {"chunks past it", "Transfer-Encoding: chunked\r\n", chunked(kMax + 1), 413},
  };
  for (auto& c : cases) {
    RawConn conn(port);
    ASSERT_TRUE(conn.send(request_head("POST", "/ipc/get_app_info", port, token, c.extra) + c.body)) << c.what;
    auto r = conn.read_response(std::chrono::seconds(5));
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.head;
    if (c.status == 413) {
      EXPECT_EQ(r.body, R"("PAYLOAD_TOO_LARGE")") << c.what;
    }
  }
}

// A kept connection takes request after request, with or without a body, sent
// one by one or all at once.
TEST_F(BridgeTest, AKeptConnectionTakesRequestAfterRequest) {
  const std::string sized = request_head("POST", "/ipc/get_app_info", port, token, "Content-Length: 2\r\n") + "{}";
  const std::string chunked =
      request_head("POST", "/ipc/get_app_info", port, token, "Transfer-Encoding: chunked\r\n") + "2\r\n{}\r\n0\r\n\r\n";
  const std::string page = request_head("GET", "/", port, "");
  RawConn conn(port);
  for (const auto* req : {&sized, &chunked, &page, &sized}) {
    ASSERT_TRUE(conn.send(*req));
    EXPECT_EQ(conn.read_response(std::chrono::seconds(5)).status, 200);
  }
  ASSERT_TRUE(conn.send(chunked + sized + page + chunked));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(conn.read_response(std::chrono::seconds(5)).status, 200) << i;
  // A refusal without the body read (no token) ends the connection rather than
  // reading the body as the next request.
  ASSERT_TRUE(conn.send(request_head("POST", "/ipc/get_app_info", port, "", "Content-Length: 2\r\n") + "{}"));
  EXPECT_EQ(conn.read_response(std::chrono::seconds(5)).status, 401);
}

// An event stream whose client has gone ends soon after, without an event to
// find it out; and stopping the bridge does not wait for kept connections.
TEST_F(BridgeTest, EventStreamsEndWithTheirClientAndStopWaitsForNoIdleConnection) {
  std::vector<RawConn> streams;
  for (int i = 0; i < 20; ++i) {
    streams.emplace_back(port);
    ASSERT_TRUE(streams.back().send(request_head("GET", "/events", port, token)));
    ASSERT_TRUE(streams.back().read_until(": connected\n\n", std::chrono::seconds(5)));
  }
  EXPECT_EQ(t->app().events().listener_count(), 20u);
  for (auto& s : streams) s.close();
  for (int i = 0; i < 100 && t->app().events().listener_count() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(t->app().events().listener_count(), 0u);

  std::vector<RawConn> open;
  for (int i = 0; i < 5; ++i) {
    open.emplace_back(port);
    ASSERT_TRUE(open.back().send(request_head("GET", "/events", port, token)));
    ASSERT_TRUE(open.back().read_until(": connected\n\n", std::chrono::seconds(5)));
  }
  for (int i = 0; i < 20; ++i) {
    open.emplace_back(port);
    ASSERT_TRUE(open.back().send(request_head("POST", "/ipc/get_app_info", port, token, "Content-Length: 2\r\n") + "{}"));
    ASSERT_EQ(open.back().read_response(std::chrono::seconds(5)).status, 200);
  }
  for (int i = 0; i < 20; ++i) open.emplace_back(port);  // connected, nothing sent
  const auto start = std::chrono::steady_clock::now();
  bridge.reset();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took.count(), 1.0 * fixture::load_slack());
}

// Silent clients, however many and however quickly they come back, never take
// the places the page's calls need: a connection that has sent nothing waits
// without a place, within a budget of its own, the oldest silent one dropped
// first, and a call that has written its request is never the one dropped.
// (The caps are those of the program scaled down, in the same ratio: 4,096 places, 1,024 waiting silent.)
TEST(BridgeSilentClients, SignedInCallsAnswerUnderAFloodOfSilentConnections) {
  TestApp t;
  bridge::BridgeOptions o;
  o.token = bridge::new_bridge_token();
  o.assets = &assets::fixture_assets();
  o.csp_policy = assets::content_security_policy({});
  o.commands = &cmd::command_table();
  o.max_connections = 256;
  o.max_silent = 64;
  bridge::Bridge server(t.app(), o);
  const int port = server.start();

  constexpr std::size_t kSilent = 600;  // more than every place there is
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> reopened{0};
  std::thread flood([&] {
    std::vector<std::unique_ptr<RawConn>> conns(kSilent);
    while (!stop) {
      for (auto& c : conns) {
        if (stop) break;
        if (c && !c->closed_by_peer(std::chrono::milliseconds(1))) continue;
        try {
          c = std::make_unique<RawConn>(port);
          ++reopened;
        } catch (const std::exception&) {
          c.reset();
        }
      }
    }
  });
  while (reopened < kSilent) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  int answered = 0;
  std::chrono::duration<double> slowest{0};
  for (int i = 0; i < 30; ++i) {
    const auto start = std::chrono::steady_clock::now();
    httplib::Client c("127.0.0.1", port);
    // Generous limits: a loaded machine may be slow, but no call may be refused or left unanswered.
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(5, 0);
    auto r = c.Post("/ipc/get_app_info", {{"X-Tavorin-Token", o.token}}, "{}", "application/json");
    if (r && r->status == 200) ++answered;
    slowest = std::max<std::chrono::duration<double>>(slowest, std::chrono::steady_clock::now() - start);
  }
  // Silent connections reach the room a moment later than the calls do: the
  // flood goes on until the room has pushed some out.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(20 * fixture::load_slack()));
  while (reopened <= kSilent && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop = true;
  flood.join();
  EXPECT_EQ(answered, 30);
  EXPECT_LT(slowest.count(), 1.0 * fixture::load_slack());
  EXPECT_GT(reopened.load(), kSilent) << "the flood was never pushed out";
}
