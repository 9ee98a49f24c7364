// The program killed while a production stands between its stock rows: the
// issues are written but not the receipt, or both but not the order. The next
// start finds the books as they were before it (no PRODUCTION row without its
// finalised order, journals balanced, keys and pages sound), and the same
// production can be made again in full. TAVORIN_CRASH_LOOPS repeats each kill.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::Serve;

namespace {

// Opens a new connection for each call, so the answer comes from the database file and not from a
// running server. A missing row and a NULL both come back as "NULL"; an integer is written out as
// text, so counts can be compared with plain strings.
std::string one_text(const std::filesystem::path& db, const std::string& sql) {
  auto c = tavorin::db::Connection::open(db.string());
  auto st = c.prepare(sql);
  if (!st.step() || st.is_null(0)) return "NULL";
  if (st.column_type(0) == SQLITE_INTEGER) return std::to_string(st.get_int(0));
  return st.get_text(0);
}

std::string ok_post(Serve& s, const std::string& route, const std::string& body) {
  auto r = s.post(route, body);
  EXPECT_EQ(r.first, 200) << route << ": " << r.second;
  return r.second;
}

// An unset variable, 0, a negative number and text that atoi reads as 0 all give one round, so the
// test cannot pass by running nothing.
int loops() {
  const char* v = std::getenv("TAVORIN_CRASH_LOOPS");
  const int n = v ? std::atoi(v) : 1;
  return n > 0 ? n : 1;
}

}  // namespace

TEST(ProductionCrash, KilledBetweenTheRowsOfAProductionLeavesNothingOfIt) {
  for (const std::string point : {"production.after_issues", "production.after_receipt"}) {
    for (int round = 0; round < loops(); ++round) {
      SCOPED_TRACE(point + " #" + std::to_string(round));
      tavorin::fixture::TempDir dir;
      const auto data = dir.path() / "data";
      tavorin::fixture::migrated_data_folder(data);
      // Declared outside the first server's block because the same request body is sent again to
      // the restarted program.
      std::string produce;
      {
        Serve s(data, {"--test-hooks"});
        ASSERT_GT(s.port, 0) << s.first_line;
        ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
        const std::string co = Json::parse(ok_post(
            s, "/ipc/create_company",
            R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})"))["id"];
        auto product = [&](const std::string& name) {
          return Json::parse(ok_post(s, "/ipc/create_product",
                                     R"({"companyId":")" + co + R"(","input":{"name":")" + name + R"("}})"))["id"]
              .get<std::string>();
        };
        const std::string fg = product("Masa"), a = product("Lemn"), b = product("Cuie");
        const std::string g = Json::parse(ok_post(s, "/ipc/get_default_gestiune_id", R"({"companyId":")" + co + R"("})"));
        // These two receipts are the whole stock history before the production: they account for
        // the 2 ledger rows, the 2 journals and the two quantities of 10 checked after the kill.
        for (const auto& p : {a, b})
          ok_post(s, "/ipc/record_stock_receipt",
                  R"({"input":{"companyId":")" + co + R"(","productId":")" + p +
                      R"(","entryDate":"2026-12-01","qty":"10","unitCost":"3","gestiuneId":")" + g + R"("}})");
        const std::string bom = Json::parse(ok_post(
            s, "/ipc/create_bom",
            R"({"companyId":")" + co + R"(","input":{"productId":")" + fg + R"(","name":"R","outputQty":"1","lines":[)" +
                R"({"componentProductId":")" + a + R"(","qty":"2","lineNo":1},{"componentProductId":")" + b +
                R"(","qty":"1","lineNo":2}]}})"))["id"];
        // Two pieces at 2 Lemn and 1 Cuie apiece take 4 + 2 = 6 units at 3, that is 18, and the
        // labour of 5 brings the full cost to 23.00.
        produce = R"({"companyId":")" + co + R"(","input":{"bomId":")" + bom + R"(","gestiuneId":")" + g +
                  R"(","qtyProduced":"2","productionDate":"2026-12-10","labourCost":"5"}})";
        // The pause is set before the production is requested, or the request could run past the
        // point before anything holds it there.
        ASSERT_EQ(s.post("/test/pause", R"({"name":")" + point + R"("})").first, 200);
        // The request stays open while the server stands at the pause, so it needs its own thread.
        // Its result is dropped because the kill comes before an answer.
        std::thread run([&] { s.post("/ipc/produce", produce, std::chrono::seconds(30)); });
        auto reached = s.post("/test/pause/wait", R"({"name":")" + point + R"(","timeoutMs":20000})");
        // An EXPECT and not an ASSERT: returning from here would destroy a thread that is still
        // joinable, which terminates the whole test program.
        EXPECT_EQ(reached.second, R"({"name":")" + point + R"(","reached":true})");
        kill(s.pid, SIGKILL);
        // The negative signal number shows that the process died of the kill and did not exit by
        // itself first.
        EXPECT_EQ(s.wait_exit(), -SIGKILL);
        run.join();
      }
      const auto db = data / "data.db";
      EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM pragma_foreign_key_check"), "0");
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM stock_ledger WHERE doc_type = 'PRODUCTION'"), "0");
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM productie_orders"), "0");
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM stock_ledger"), "2");
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM gl_journal"), "2");
      EXPECT_EQ(one_text(db, "SELECT printf('%.2f', SUM(CAST(debit AS REAL)) - SUM(CAST(credit AS REAL))) FROM gl_entry"), "0.00");
      EXPECT_EQ(one_text(db, "SELECT group_concat(stock_qty, ' ') FROM (SELECT stock_qty FROM products WHERE name <> 'Masa' ORDER BY name)"),
                "10.000000 10.000000");

      Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0);
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      const Json order = Json::parse(ok_post(s, "/ipc/produce", produce));
      EXPECT_EQ(order["status"], "finalized");
      EXPECT_EQ(order["fullCost"], "23.00");
      s.post("/ipc/get_app_info", "{}");
      kill(s.pid, SIGKILL);
      s.wait_exit();
      // Two issues and one receipt. They are read after a second kill, so a production that was
      // answered must already be on disk without an orderly shutdown.
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM stock_ledger WHERE doc_type = 'PRODUCTION'"), "3");
      EXPECT_EQ(one_text(db, "SELECT printf('%.2f', SUM(CAST(debit AS REAL)) - SUM(CAST(credit AS REAL))) FROM gl_entry"), "0.00");
    }
  }
}
