// The program killed while a delivery note is issued or a disassembly posted, between its
// stock rows and its journals: the next start finds the document still a draft with nothing
// of the attempt (no stock row, no journal, the product's stock as before), the file sound,
// and the same document can then be issued or posted in full. TAVORIN_CRASH_LOOPS repeats
// each kill.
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

// Reads the first column of the first row as text, over a connection of its own closed on return.
// An integer becomes its decimal digits; no row and a NULL both give "NULL", so a missing document
// fails the comparison with a readable value instead of throwing. It is called only while no
// server process is running.
std::string one_text(const std::filesystem::path& db, const std::string& sql) {
  auto c = tavorin::db::Connection::open(db.string());
  auto st = c.prepare(sql);
  if (!st.step() || st.is_null(0)) return "NULL";
  if (st.column_type(0) == SQLITE_INTEGER) return std::to_string(st.get_int(0));
  return st.get_text(0);
}

// Records a refusal without stopping, because ASSERT_ macros need a void function; the caller then
// goes on to parse whatever body came back.
std::string ok_post(Serve& s, const std::string& route, const std::string& body) {
  auto r = s.post(route, body);
  EXPECT_EQ(r.first, 200) << route << ": " << r.second;
  return r.second;
}

// Unset, zero, negative or non-numeric values all mean one round: atoi turns "abc" into 0, which
// falls back to 1.
int loops() {
  const char* v = std::getenv("TAVORIN_CRASH_LOOPS");
  const int n = v ? std::atoi(v) : 1;
  return n > 0 ? n : 1;
}

// One place to kill the program; note picks the document, the request sent and the counts expected
// afterwards.
struct Point {
  const char* name;
  bool note;  // issue_aviz, else post_dezmembrare
};

}  // namespace

TEST(StockDocumentsCrash, KilledBetweenTheRowsAndTheJournalsLeavesTheDraftUntouched) {
  const Point points[] = {{"aviz.issue.after_rows", true},
                          {"aviz.issue.after_journals", true},
                          {"dezmembrare.post.after_rows", false},
                          {"dezmembrare.post.after_journal", false}};
  for (const auto& point : points) {
    for (int round = 0; round < loops(); ++round) {
      SCOPED_TRACE(std::string(point.name) + " #" + std::to_string(round));
      // Each round gets a fresh folder, so the counts and the stock below belong to one document
      // only.
      tavorin::fixture::TempDir dir;
      const auto data = dir.path() / "data";
      tavorin::fixture::migrated_data_folder(data);
      // Kept outside the server's block: after the kill the same document is looked up and the
      // same request sent again.
      std::string route, body, doc;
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
        const std::string p = product("Aparat"), part = product("Piesa");
        const std::string g = Json::parse(ok_post(s, "/ipc/get_default_gestiune_id", R"({"companyId":")" + co + R"("})"));
        // These ten pieces are the stock that must read 10.000000 after the kill.
        ok_post(s, "/ipc/record_stock_receipt",
                R"({"input":{"companyId":")" + co + R"(","productId":")" + p +
                    R"(","entryDate":"2026-12-01","qty":"10","unitCost":"3","gestiuneId":")" + g + R"("}})");
        if (point.note) {
          const std::string client = Json::parse(ok_post(
              s, "/ipc/create_contact",
              R"({"input":{"companyId":")" + co + R"(","contactType":"CUSTOMER","legalName":"Client","cui":"RO1234565"}})"))["id"];
          // Only the first line names a product, so issuing this note writes one stock row and
          // takes 2 pieces; the transport line moves no stock.
          doc = Json::parse(ok_post(
              s, "/ipc/create_aviz",
              R"({"input":{"companyId":")" + co + R"(","contactId":")" + client +
                  R"(","series":"AVZ","avizDate":"2026-12-10","lines":[{"productId":")" + p +
                  R"(","name":"Aparat","quantity":2,"unit":"buc","unitPrice":10,"vatRate":21,"vatCategory":"S"},)" +
                  R"({"name":"Transport","quantity":1,"unit":"buc","unitPrice":5,"vatRate":21,"vatCategory":"S"}]}})"))["aviz"]["id"];
          route = "/ipc/issue_aviz";
          body = R"({"companyId":")" + co + R"(","avizId":")" + doc + R"("})";
        } else {
          // Posting takes 2 pieces of the product out and brings 3 of the part in: two stock rows.
          doc = Json::parse(ok_post(
              s, "/ipc/create_dezmembrare",
              R"({"input":{"companyId":")" + co + R"(","dismantledProductId":")" + p +
                  R"(","dismantledQty":2,"dezmembrareDate":"2026-12-10","lines":[{"productId":")" + part +
                  R"(","qty":3,"unitFairValue":1.5}]}})"))["dezmembrare"]["id"];
          route = "/ipc/post_dezmembrare";
          body = R"({"companyId":")" + co + R"(","dezmembrareId":")" + doc + R"("})";
        }
        // The pause is set before the request starts; set later, the request could already have
        // run past the point.
        ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + point.name + R"("})").first, 200);
        // The request blocks at the pause, so it needs its own thread; its answer is ignored
        // because the server dies before giving one.
        std::thread run([&] { s.post(route, body, std::chrono::seconds(30)); });
        auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + point.name + R"(","timeoutMs":20000})");
        // EXPECT, not ASSERT: returning here would destroy a thread not yet joined, which
        // terminates the whole test program.
        EXPECT_EQ(reached.second, std::string(R"({"name":")") + point.name + R"(","reached":true})");
        // SIGKILL cannot be handled, so the server gets no chance to roll back or close the
        // database itself.
        kill(s.pid, SIGKILL);
        EXPECT_EQ(s.wait_exit(), -SIGKILL);
        // The thread holds references to s, route and body, so it must end before this block does.
        run.join();
      }
      const auto db = data / "data.db";
      const std::string table = point.note ? "avize" : "dezmembrari";
      EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM pragma_foreign_key_check"), "0");
      EXPECT_EQ(one_text(db, "SELECT status FROM " + table + " WHERE id = '" + doc + "'"), "DRAFT");
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM stock_ledger WHERE doc_ref = '" + doc + "'"), "0");
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM gl_journal WHERE source_id = '" + doc + "'"), "0");
      EXPECT_EQ(one_text(db, "SELECT stock_qty FROM products WHERE name = 'Aparat'"), "10.000000");
      // With no entries at all the sums are NULL, which printf also shows as 0.00.
      EXPECT_EQ(one_text(db, "SELECT printf('%.2f', SUM(CAST(debit AS REAL)) - SUM(CAST(credit AS REAL))) FROM gl_entry"), "0.00");

      Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0);
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      const Json done = Json::parse(ok_post(s, route, body));
      EXPECT_EQ(done["status"], point.note ? "ISSUED" : "POSTED");
      s.post("/ipc/get_app_info", "{}");
      // Killed again rather than stopped, so the counts below must come from what was committed,
      // not from an orderly shutdown.
      kill(s.pid, SIGKILL);
      s.wait_exit();
      // The note leaves one stock row and two journals, the disassembly two rows and one journal;
      // either way the product goes from 10 to 8.
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM stock_ledger WHERE doc_ref = '" + doc + "'"), point.note ? "1" : "2");
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM gl_journal WHERE source_id = '" + doc + "'"), point.note ? "2" : "1");
      EXPECT_EQ(one_text(db, "SELECT stock_qty FROM products WHERE name = 'Aparat'"), "8.000000");
      EXPECT_EQ(one_text(db, "SELECT printf('%.2f', SUM(CAST(debit AS REAL)) - SUM(CAST(credit AS REAL))) FROM gl_entry"), "0.00");
    }
  }
}
