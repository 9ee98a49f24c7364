// The program killed while an import stands half-way through a statement's
// lines: the next start finds no statement and no line of it, and the same
// file imports in full (it is no duplicate of anything).
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>
#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::Serve;

namespace {

// Kills a real server process in the middle of a bank import and checks that the database holds
// none of it, then starts a second process on the same data folder and imports the same bytes
// again. A named pause point inside the import fixes the moment of the kill, so the test does not
// depend on timing. The database file is opened directly, and only after the process using it has
// ended.
std::string one_text(const std::filesystem::path& db, const std::string& sql) {
  auto c = tavorin::db::Connection::open(db.string());
  auto st = c.prepare(sql);
  if (!st.step() || st.is_null(0)) return "NULL";
  return st.get_text(0);
}

// An MT940 statement of 800 credits of 1.00 each.
std::string statement_body() {
  // The balances must agree with the lines: 0,00 + 800 × 1,00 = 800,00. A change of the line count
  // needs the closing balance changed too.
  std::ostringstream o;
  o << ":20:CRASH1\r\n:25:RO49AAAA1B31007593840000\r\n:28C:1/1\r\n:60F:C240115RON0,00\r\n";
  for (int i = 0; i < 800; ++i) o << ":61:2401150115C1,00NTRFNONREF\r\n:86:plata " << i << "\r\n";
  o << ":62F:C240115RON800,00\r\n-\r\n";
  return o.str();
}

std::string import_body(const std::string& company) {
  std::string bytes = "[";
  for (unsigned char c : statement_body()) bytes += std::to_string(static_cast<int>(c)) + ",";
  // Each byte leaves a comma behind it, so the last one is turned into the closing bracket. The
  // statement is never empty, so there is always a comma to replace.
  bytes.back() = ']';
  return R"({"companyId":")" + company + R"(","sourceFormat":"MT940","fileBytes":)" + bytes +
         R"(,"bankAccountId":null})";
}

}  // namespace

TEST(BankCrash, KilledAfterFiveHundredLinesStoresNothingAndTheRetryImports) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const std::string point = "bank.import.after_500_lines";
  std::string company;
  {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    auto co = s.post("/ipc/create_company",
                     R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
    ASSERT_EQ(co.first, 200) << co.second;
    company = Json::parse(co.second)["id"];
    // Set before the import is sent, or the import could run past the point.
    ASSERT_EQ(s.post("/test/pause", R"({"name":")" + point + R"("})").first, 200);
    // The request gets no answer while the import is paused, so it needs a thread of its own; the
    // kill then ends it.
    std::thread import([&] { s.post("/ipc/import_bank_statement", import_body(company), std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", R"({"name":")" + point + R"(","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":")" + point + R"(","reached":true})");
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    import.join();
  }
  const auto db = data / "data.db";
  EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(one_text(db, "SELECT COUNT(*) || '|' || (SELECT COUNT(*) FROM bank_transactions) FROM bank_statements"),
            "0|0");

  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0);
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto r = s.post("/ipc/import_bank_statement", import_body(company));
  ASSERT_EQ(r.first, 200) << r.second;
  auto j = Json::parse(r.second);
  EXPECT_EQ(j["duplicate"], false);
  EXPECT_EQ(j["importedTxns"], 800);
  // Killed straight after the answer, so the 800 lines counted below were already stored when the
  // import reported success.
  kill(s.pid, SIGKILL);
  s.wait_exit();
  EXPECT_EQ(one_text(db, "SELECT CAST(COUNT(*) AS TEXT) FROM bank_transactions"), "800");
}
