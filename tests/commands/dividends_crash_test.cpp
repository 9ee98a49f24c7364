// The program killed between a dividend's row and its journal, between the
// delete of the row and of the journal, and in the middle of a D205 export
// over an earlier file: after the restart the row and its journal are both
// there or both gone, the earlier file is whole and no filing was recorded,
// and the database checks clean. One pass of four kills keeps the suite
// short; TAVORIN_CRASH_ROUNDS asks for more.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/crash_reads.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::Serve;

using tavorin::fixture::one_text;
using tavorin::fixture::slurp;


// Each round runs the server four times on the same data folder and kills it once in each run:
// during a create, during a delete, and at two points of an export. The killed process leaves only
// its files, so the checks read the database and the destination directly between runs. The
// company and the finished dividends carry over from round to round, which means later rounds also
// test a database that has already been through kills. A last run, left alive, shows that the
// export still works.
TEST(DividendsCrash, AKillLeavesRowAndJournalTogetherAndTheEarlierFileWhole) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto db = data / "data.db";
  const auto dest = dir.path() / "d205.xml";
  std::string company;
  std::vector<std::string> ids;  // dividends that must survive
  // Order matters here: the pause is armed before the command is sent, and the kill comes only
  // once the server reports that the point was reached. Otherwise the command could run past the
  // point, or die before it, and the checks would prove nothing.
  auto kill_at = [&](Serve& s, const std::string& point, const std::string& command, const std::string& body) {
    ASSERT_EQ(s.post("/test/pause", R"({"name":")" + point + R"("})").first, 200);
    // The command gets no answer while it is paused, so it is sent from its own thread. Its 30
    // seconds outlast the 20 seconds allowed for reaching the point, and its result is ignored
    // because the server dies under it.
    std::thread killed([&] { s.post("/ipc/" + command, body, std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", R"({"name":")" + point + R"(","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":")" + point + R"(","reached":true})");
    // SIGKILL cannot be caught, so no handler or destructor of the server gets to roll back or
    // tidy up. wait_exit gives a death by signal as the negative signal number.
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    // Joined only after the kill: the broken connection is what ends the waiting request.
    killed.join();
  };
  // Called only when the server of the run has ended. The two counts look from both sides, since a
  // row without a journal and a journal without a row would each escape the other query.
  auto clean = [&] {
    EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM pragma_foreign_key_check"), "0");
    // Every row has its journal and every journal its row.
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM dividends d WHERE NOT EXISTS (SELECT 1 FROM gl_journal j WHERE "
                           "j.source_type = 'DIVIDEND' AND j.source_id = d.id)"),
              "0");
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM gl_journal j WHERE j.source_type = 'DIVIDEND' AND NOT EXISTS "
                           "(SELECT 1 FROM dividends d WHERE d.id = j.source_id)"),
              "0");
  };
  // Three rounds, for example, make twelve kills and three finished dividends.
  for (int round = 0; round < tavorin::fixture::crash_rounds(); ++round) {
    {
      Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0) << s.first_line;
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      // The company is created once, and its id serves the later rounds and the final export.
      if (round == 0) {
        auto co = s.post("/ipc/create_company",
                         R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj","legalRepLastName":"Pop","legalRepFirstName":"Ana","legalRepFunction":"Administrator"}})");
        ASSERT_EQ(co.first, 200) << co.second;
        company = Json::parse(co.second)["id"];
        auto up = s.post("/ipc/update_company", R"({"id":")" + company +
                                                    R"(","input":{"legalRepLastName":"Pop","legalRepFirstName":"Ana","legalRepFunction":"Administrator"}})");
        ASSERT_EQ(up.first, 200) << up.second;
      }
      // This create runs to its end and gives the next run a dividend to delete. It also leaves
      // the year 2025 with something to declare.
      auto d = s.post("/ipc/create_dividend", R"({"input":{"companyId":")" + company +
                                                  R"(","distributionDate":"2025-03-10","grossAmount":"1000","shareholder":"Ion","beneficiaryCnp":"1800101123450"}})");
      ASSERT_EQ(d.first, 200) << d.second;
      ids.push_back(Json::parse(d.second)["id"]);
      kill_at(s, "dividends.create.after_row", "create_dividend",
              R"({"input":{"companyId":")" + company + R"(","distributionDate":"2025-03-11","grossAmount":"77"}})");
    }
    clean();
    // Only the interrupted create uses the amount 77, so a count of 0 shows that its row was
    // undone.
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM dividends WHERE gross_amount = '77'"), "0");
    {
      Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0) << s.first_line;
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      kill_at(s, "dividends.delete.after_row", "delete_dividend",
              R"({"id":")" + ids.back() + R"(","companyId":")" + company + R"("})");
    }
    clean();
    // The delete had already reached the row when the server died, so finding it again means the
    // delete was rolled back as a whole.
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM dividends WHERE id = '" + ids.back() + "'"), "1");
    for (const char* point : {"declaration.export.after_temp", "declaration.export.after_filing"}) {
      // Written afresh for each point, so that a file damaged at the first one cannot affect the
      // second.
      std::ofstream(dest, std::ios::binary) << "fișierul de ieri";
      // Taken before the server starts, so the later comparison covers just this export.
      const auto filings = one_text(db, "SELECT COUNT(*) FROM declaration_filings");
      {
        Serve s(data, {"--test-hooks"});
        ASSERT_GT(s.port, 0) << s.first_line;
        ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
        kill_at(s, point, "export_d205_official",
                R"({"params":{"companyId":")" + company + R"(","year":2025,"destPath":")" + dest.string() +
                    R"(","isRectificative":false},"skipDukOverride":false})");
      }
      SCOPED_TRACE(point);
      clean();
      // At both points the destination must still hold the old text, so the new document may
      // replace it only after the second one.
      EXPECT_EQ(slurp(dest), "fișierul de ieri");
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM declaration_filings"), filings);
    }
  }
  // After the kills the register goes on: the export writes and files.
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  // Same destination as in the killed exports, so whatever they left behind must not block this
  // one, and yesterday's text has to give way to the declaration.
  auto ex = s.post("/ipc/export_d205_official", R"({"params":{"companyId":")" + company +
                                                    R"(","year":2025,"destPath":")" + dest.string() +
                                                    R"(","isRectificative":false},"skipDukOverride":false})");
  ASSERT_EQ(ex.first, 200) << ex.second;
  EXPECT_EQ(Json::parse(ex.second)["written"], true);
  EXPECT_NE(slurp(dest).find("<declaratie205 "), std::string::npos);
}
