// The --test-hooks routes for crash tests and the background: a pause point
// that holds a write in the middle of its transaction, one pass of a named
// task, the list of registrations; all behind the token, none without the flag.
#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <thread>

#include "commands/families.h"
#include "bridge/bridge.h"
#include "support/app_fixture.h"
#include "state/app.h"
#include "support/test_hooks.h"

namespace tavorin::assets {
const AssetTable& fixture_assets();
}

using namespace tavorin;
using fixture::q_int;
using fixture::TestApp;

namespace {

class TestRoutes : public ::testing::Test {
 protected:
  // Keeps the new token and the port for post() and get(), which work only after this has run.
  // make_unique builds the new bridge before the old pointer is dropped, so a second start() needs
  // bridge.reset() first, or two bridges are alive on one app.
  void start(bool hooks = true) {
    bridge::BridgeOptions o;
    o.token = bridge::new_bridge_token();
    o.assets = &assets::fixture_assets();
    o.commands = &cmd::command_table();
    o.test_hooks = hooks;
    token = o.token;
    bridge = std::make_unique<bridge::Bridge>(t.app(), o);
    port = bridge->start();
  }
  void TearDown() override {
    // The pause points belong to the process, not to the fixture, so one left armed by a failed
    // test would reach into the next.
    test_hooks::release_all();
    bridge.reset();
  }
  struct Answer {
    int status;
    Json body;
  };
  Answer answer(const httplib::Result& r) {
    // No HTTP answer has status 0, so a refused connection or a timeout fails the status check
    // instead of dereferencing an empty result.
    if (!r) return {0, nullptr};
    return {r->status, r->body.empty() ? Json(nullptr) : Json::parse(r->body, nullptr, false)};
  }
  Answer post(const std::string& route, const Json& body, bool with_token = true) {
    httplib::Client c("127.0.0.1", port);
    // Must stay above the longest wait a test asks of the server: the 10,000 ms of
    // /test/pause/wait would otherwise end here as status 0.
    c.set_read_timeout(20, 0);
    httplib::Headers h;
    if (with_token) h.emplace("X-Tavorin-Token", token);
    return answer(c.Post(route.c_str(), h, body.dump(), "application/json"));
  }
  Answer get(const std::string& route) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(20, 0);
    return answer(c.Get(route.c_str(), {{"X-Tavorin-Token", token}}));
  }

  TestApp t;
  std::unique_ptr<bridge::Bridge> bridge;
  std::string token;
  int port = 0;
};

// The same input serves both drafts of the pause test, so their numbers differ by the company's
// counter alone.
Json invoice_input(const std::string& company, const std::string& contact) {
  return {{"companyId", company}, {"contactId", contact}, {"series", "FACT"}, {"issueDate", "2026-12-10"},
          {"dueDate", "2027-01-10"},
          {"lines", Json::array({{{"name", "Servicii"}, {"quantity", 1}, {"unit", "buc"}, {"unitPrice", 100},
                                  {"vatRate", 21}, {"vatCategory", "S"}}})}};
}

}  // namespace

TEST_F(TestRoutes, OnlyWithTheFlagAndTheToken) {
  // The token is sent here, so the 404 comes from the missing flag and not from a missing token.
  start(false);
  for (auto route : {"/test/pause", "/test/release", "/test/task/run", "/test/pause/wait"})
    EXPECT_EQ(post(route, {{"name", "x"}}).status, 404) << route;
  bridge.reset();
  start(true);
  EXPECT_EQ(post("/test/pause", {{"name", "x"}}, false).status, 401);
  EXPECT_EQ(post("/test/task/run", {{"name", "test_probe"}}, false).status, 401);
  EXPECT_EQ(post("/test/pause", {{"name", ""}}).status, 400);
  EXPECT_EQ(post("/test/pause", Json::array()).status, 400);
}

TEST_F(TestRoutes, APausedWriteHoldsItsTransactionUntilReleased) {
  start();
  t.sign_in("admin");
  const auto co = t.add_company("RO12345674", "Firma Mea SRL");
  auto contact = t.call("create_contact", {{"input", {{"companyId", co}, {"contactType", "CUSTOMER"}, {"legalName", "Client"}}}});
  ASSERT_TRUE(contact.ok) << contact.value;

  // With a timeout of 0 the route answers at once: nothing is armed yet, so nothing is reached.
  EXPECT_EQ(get("/test/pause/wait?name=invoice.create.after_number&timeoutMs=0").body["reached"], false);
  ASSERT_EQ(post("/test/pause", {{"name", "invoice.create.after_number"}}).status, 200);
  // The command does not return while it is held, so it needs a thread of its own; this one has to
  // send the release.
  auto call = std::async(std::launch::async, [&] {
    return t.call("create_invoice_draft", {{"input", invoice_input(co, contact.value["id"])}});
  });
  auto reached = post("/test/pause/wait", {{"name", "invoice.create.after_number"}, {"timeoutMs", 10000}});
  ASSERT_EQ(reached.status, 200);
  EXPECT_EQ(reached.body["reached"], true);
  // Asked a second time, by query and without a timeout, the answer is still true: the first wait
  // does not use it up.
  EXPECT_EQ(get("/test/pause/wait?name=invoice.create.after_number").body["reached"], true);
  // The counter is raised inside the open transaction: no other reader sees it.
  EXPECT_EQ(call.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_EQ(q_int(t, "SELECT last_invoice_number FROM companies WHERE id = '" + co + "'"), 0);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM invoices"), 0);

  auto released = post("/test/release", {{"name", "invoice.create.after_number"}});
  EXPECT_EQ(released.body["released"], 1);
  // get() returns once the command has ended, so the number is read after the transaction is over.
  auto r = call.get();
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["number"], 1);
  // Released is disarmed: the next write goes through.
  auto again = t.call("create_invoice_draft", {{"input", invoice_input(co, contact.value["id"])}});
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.value["number"], 2);
  // The second draft went past the same point, but a disarmed point does not note who passes.
  EXPECT_EQ(post("/test/pause/wait", {{"name", "invoice.create.after_number"}, {"timeoutMs", 0}}).body["reached"],
            false);
}

TEST_F(TestRoutes, RunsOnePassOfANamedTaskNow) {
  int passes = 0;
  // What a pass returns is the "handled" of the answer: one company in the table gives 1.
  t.app().hooks().add(hooks::BackgroundTask{.name = "count_rows", .pass = [&](App& app) -> std::int64_t {
                                              ++passes;
                                              auto c = app.state()->pool->acquire();
                                              auto st = c->prepare("SELECT COUNT(*) FROM companies");
                                              st.step();
                                              return st.get_int(0);
                                            }});
  t.app().hooks().add(hooks::BackgroundTask{.name = "failing", .pass = [](App&) -> std::int64_t {
                                              throw std::runtime_error("ANAF indisponibil");
                                            }});
  start();
  t.sign_in("admin");
  t.add_company("RO12345674", "Firma Mea SRL");
  auto r = post("/test/task/run", {{"name", "count_rows"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(compact(r.body), R"({"name":"count_rows","handled":1})");
  EXPECT_EQ(passes, 1);
  // The test binary's own registered task is there too.
  EXPECT_EQ(post("/test/task/run", {{"name", "test_probe"}}).status, 200);
  EXPECT_EQ(post("/test/task/run", {{"name", "failing"}}).status, 500);
  // The exception's text comes back as a JSON string, not as an object.
  EXPECT_EQ(post("/test/task/run", {{"name", "failing"}}).body, Json("ANAF indisponibil"));
  EXPECT_EQ(post("/test/task/run", {{"name", "nope"}}).status, 404);
  EXPECT_EQ(post("/test/task/run", Json::object()).status, 400);

  auto reg = get("/test/registry");
  ASSERT_EQ(reg.status, 200);
  // Compared with the live tables rather than with fixed counts, so a new command or family does
  // not break the test.
  EXPECT_EQ(reg.body["commands"], cmd::command_table().size());
  EXPECT_EQ(reg.body["families"].size(), cmd::registered_families().size());
  EXPECT_NE(std::find(reg.body["tasks"].begin(), reg.body["tasks"].end(), "count_rows"), reg.body["tasks"].end());
}
