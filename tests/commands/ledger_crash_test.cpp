// The program killed in the middle of seeding a chart of accounts: the next
// start finds the chart empty, not half-seeded, and seeding it works.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"

using tavorin::fixture::Serve;

// One server process creates a company and is killed while a second thread's seeding request is
// held at a named pause; the database file is then read directly, and a second server on the same
// folder seeds the same company. The company id is the only value carried from the first process
// to the second.
TEST(LedgerCrash, KilledWhileSeedingLeavesNoAccountAndTheChartCanBeSeededAfter) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  std::string company;
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    auto co = s.post("/ipc/create_company",
                     R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
    ASSERT_EQ(co.first, 200) << co.second;
    company = tavorin::Json::parse(co.second)["id"];
    ASSERT_EQ(s.post("/test/pause", R"({"name":"ledger.seed.mid"})").first, 200);
    std::thread seeder([&] {
      // The 30 seconds outlast the 20,000 ms wait below, so this request does not time out first.
      s.post("/ipc/seed_standard_accounts", R"({"companyId":")" + company + R"("})", std::chrono::seconds(30));
    });
    auto reached = s.post("/test/pause/wait", R"({"name":"ledger.seed.mid","timeoutMs":20000})");
    // A failed ASSERT would return here with the thread still joinable, and its destructor would
    // terminate the test program.
    EXPECT_EQ(reached.second, R"({"name":"ledger.seed.mid","reached":true})");
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    // The thread uses s and company by reference, so it must end before s leaves scope.
    seeder.join();
  }
  {
    auto c = tavorin::db::Connection::open((data / "data.db").string());
    auto n = c.prepare("SELECT COUNT(*) FROM chart_of_accounts");
    ASSERT_TRUE(n.step());
    EXPECT_EQ(n.get_int(0), 0);
  }
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0);
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto r = s.post("/ipc/seed_standard_accounts", R"({"companyId":")" + company + R"("})");
  EXPECT_EQ(r, std::make_pair(200, std::string("108")));
}
