// The program killed while a provision, an accrual or a capital-good
// adjustment is being written, after its row and before its note: after the
// restart there is neither, and the books are sound. One kill per point keeps
// the test short; TAVORIN_CRASH_ROUNDS asks for more.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/crash_reads.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::Serve;

using tavorin::fixture::one_text;


// Each round starts the server on the same data folder, arms a named pause, sends the write from a
// second thread and kills the process while the write is held there. The database file is then
// read directly and its counts compared with those taken just before.
TEST(PeriodDocumentsCrash, AKilledWriteLeavesNeitherTheRowNorItsNote) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto db = data / "data.db";
  std::string company, good;
  // The name must be that of a pause point in the server. The table is put into the SQL as it
  // stands and also picks the request body below, so the three fields belong together.
  struct Point {
    const char* name;
    const char* route;
    const char* table;
  };
  const Point points[] = {
      {"provisions.create.after_row", "/ipc/create_provision", "provisions"},
      {"accruals.create.after_row", "/ipc/create_accrual", "accruals"},
      {"capital_goods.adjustment.after_row", "/ipc/record_capital_good_adjustment", "capital_good_adjustments"},
  };
  // The company and the capital good are created once, by the first server, and outlive its kill,
  // so later servers reuse their ids.
  bool first = true;
  for (int round = 0; round < tavorin::fixture::crash_rounds(); ++round) {
    for (const auto& p : points) {
      // A killed server cannot be used again, so each point starts its own and signs in anew.
      Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0) << s.first_line;
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      if (first) {
        first = false;
        auto co = s.post("/ipc/create_company",
                         R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
        ASSERT_EQ(co.first, 200) << co.second;
        company = Json::parse(co.second)["id"];
        auto g = s.post("/ipc/create_capital_good",
                        R"({"input":{"companyId":")" + company +
                            R"(","description":"Utilaj","kind":"movable","acquisitionDate":"2024-03-01","baseValue":"0","vatDeducted":"210000"}})");
        ASSERT_EQ(g.first, 200) << g.second;
        good = Json::parse(g.second)["id"];
      }
      std::string body;
      if (std::string(p.table) == "provisions")
        body = R"({"input":{"companyId":")" + company +
               R"(","account15x":"1511","description":"Litigiu","amount":"100","createdPeriod":"2025-03","obligationPresent":true,"outflowProbable":true,"estimateReliable":true}})";
      else if (std::string(p.table) == "accruals")
        body = R"({"input":{"companyId":")" + company +
               R"(","kind":"prepaid","description":"Asigurare","counterAcct":"613","totalAmount":"1200","startPeriod":"2025-01","months":12}})";
      else
        body = R"({"input":{"companyId":")" + company + R"(","capitalGoodId":")" + good +
               R"(","year":)" + std::to_string(1 + round % 5) + R"(,"newDeductionPct":50,"period":"2025-06"}})";
      const std::string before_rows = one_text(db, std::string("SELECT COUNT(*) FROM ") + p.table);
      const std::string before_notes = one_text(db, "SELECT COUNT(*) FROM gl_journal");
      ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + p.name + R"("})").first, 200);
      // The request gets no answer while paused, so it needs its own thread. Its 30 seconds
      // outlast the 20 of the wait below, so the client does not give up first.
      std::thread killed([&] { s.post(p.route, body, std::chrono::seconds(30)); });
      auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + p.name + R"(","timeoutMs":20000})");
      // EXPECT and not ASSERT: returning here would destroy a thread not yet joined, which ends
      // the whole test program.
      EXPECT_EQ(reached.second, std::string(R"({"name":")") + p.name + R"(","reached":true})");
      kill(s.pid, SIGKILL);
      // The negative signal number shows that the process died from the kill and did not exit by
      // itself.
      EXPECT_EQ(s.wait_exit(), -SIGKILL);
      killed.join();

      EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
      EXPECT_EQ(one_text(db, std::string("SELECT COUNT(*) FROM ") + p.table), before_rows) << p.name;
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM gl_journal"), before_notes) << p.name;
    }
  }
}
