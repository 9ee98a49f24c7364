// The program killed inside a payroll run (after its reads, after its new
// note) and on the D112 export road (after the temporary file, after the
// filing, after the rename): after the restart the month's old note is whole,
// and a filing and its month lock are there both or neither. One kill per
// pause point keeps the test short; TAVORIN_CRASH_ROUNDS asks for more.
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

namespace payroll_crash_test {

// Flattens the account, debit and credit of the PAYROLL entries into one string, so a single
// comparison notices a changed amount as well as a lost or added line.
const char* const kNote =
    "SELECT group_concat(e.account_code || ' ' || e.debit || ' ' || e.credit, '; ') FROM gl_entry e JOIN gl_journal j "
    "ON j.id = e.journal_pk WHERE j.source_type = 'PAYROLL' ORDER BY e.record_id";

}  // namespace payroll_crash_test


TEST(PayrollCrash, AKilledRunKeepsTheOldNoteAndAKilledExportRecordsBothOrNeither) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto db = data / "data.db";
  const auto dest = dir.path() / "d112.xml";
  std::string company, employee, old_note;
  // Starts with the quote that closes the companyId value, so it only forms valid JSON when
  // appended directly after the company id.
  const std::string run_body_tail = R"(","periodFrom":"2026-03-01","periodTo":"2026-03-31"})";
  // Goes up by 100 before each killed run: 5100 in the first round, 5200 in the second. The
  // interrupted run therefore works from a different salary than the old note, and a replacement
  // that slipped through would show up in the amounts.
  int salary = 5000;
  for (const char* point : {"payroll.run.after_reads", "payroll.run.after_journal"}) {
    for (int round = 0; round < tavorin::fixture::crash_rounds(); ++round) {
      SCOPED_TRACE(std::string(point) + " " + std::to_string(round));
      // Each round starts a new process on the same data folder, so from the second round on this
      // is also the restart after a kill.
      Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0) << s.first_line;
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      // Only the first round creates the company and employee; later rounds find them in the data
      // folder. The uninterrupted run at 5000 gives the note that every later kill must leave
      // unchanged.
      if (company.empty()) {
        auto co = s.post("/ipc/create_company",
                         R"({"input":{"cui":"RO18547290","legalName":"Firma Salarii SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
        ASSERT_EQ(co.first, 200) << co.second;
        company = Json::parse(co.second)["id"];
        auto rep = s.post("/ipc/update_company", R"({"id":")" + company +
                                                     R"(","input":{"legalRepLastName":"Popescu","legalRepFirstName":"Ana","legalRepFunction":"Administrator"}})");
        ASSERT_EQ(rep.first, 200) << rep.second;
        auto e = s.post("/ipc/create_employee", R"({"input":{"companyId":")" + company +
                                                    R"(","cnp":"1800101221144","fullName":"Ion Popescu","grossSalary":"5000","employmentDate":"2024-02-01"}})");
        ASSERT_EQ(e.first, 200) << e.second;
        employee = Json::parse(e.second)["id"];
        auto first = s.post("/ipc/run_payroll", R"({"companyId":")" + company + run_body_tail);
        ASSERT_EQ(first.first, 200) << first.second;
        old_note = one_text(db, payroll_crash_test::kNote);
      }
      salary += 100;
      auto up = s.post("/ipc/update_employee", R"({"id":")" + employee + R"(","companyId":")" + company +
                                                   R"(","input":{"grossSalary":")" + std::to_string(salary) + R"("}})");
      ASSERT_EQ(up.first, 200) << up.second;
      // The pause has to be armed before the run is posted, or the run could pass the point before
      // anyone waits for it.
      ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + point + R"("})").first, 200);
      // The request blocks at the pause, so it needs its own thread. Its reply is ignored because
      // the kill cuts it off, and its 30 seconds outlast the 20 seconds allowed for reaching the
      // point.
      std::thread killed(
          [&] { s.post("/ipc/run_payroll", R"({"companyId":")" + company + run_body_tail, std::chrono::seconds(30)); });
      auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + point + R"(","timeoutMs":20000})");
      // EXPECT and not ASSERT until the join: an early return would destroy a joinable
      // std::thread, which ends the whole test program.
      EXPECT_EQ(reached.second, std::string(R"({"name":")") + point + R"(","reached":true})");
      // SIGKILL cannot be caught, so the server gets no chance to roll back or tidy up by itself.
      kill(s.pid, SIGKILL);
      EXPECT_EQ(s.wait_exit(), -SIGKILL);
      killed.join();
      EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
      // The count catches a second note left beside the old one; the next check compares the
      // content.
      EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM gl_journal WHERE source_type='PAYROLL'"), "1");
      EXPECT_EQ(one_text(db, payroll_crash_test::kNote), old_note);
    }
  }
  // The note of the current figures, then the export road killed at each step.
  {
    // The block ends this server before the export rounds start their own on the same folder.
    Serve s(data, {"--test-hooks"});
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    auto r = s.post("/ipc/run_payroll", R"({"companyId":")" + company + run_body_tail);
    ASSERT_EQ(r.first, 200) << r.second;
  }
  const std::string export_body = R"({"params":{"companyId":")" + company +
                                  R"(","year":2026,"month":3,"caen":"6201","destPath":")" + dest.string() +
                                  R"(","isRectificative":false},"skipDukOverride":false})";
  for (const char* point :
       {"declaration.export.after_temp", "declaration.export.after_filing", "declaration.export.after_rename"}) {
    for (int round = 0; round < tavorin::fixture::crash_rounds(); ++round) {
      SCOPED_TRACE(std::string(point) + " " + std::to_string(round));
      Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0) << s.first_line;
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + point + R"("})").first, 200);
      std::thread killed([&] { s.post("/ipc/export_d112_xml", export_body, std::chrono::seconds(30)); });
      auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + point + R"(","timeoutMs":20000})");
      EXPECT_EQ(reached.second, std::string(R"({"name":")") + point + R"(","reached":true})");
      kill(s.pid, SIGKILL);
      EXPECT_EQ(s.wait_exit(), -SIGKILL);
      killed.join();
      EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
      const std::string filings = one_text(db, "SELECT COUNT(*) FROM declaration_filings WHERE kind='D112'");
      const std::string locks = one_text(db, "SELECT COUNT(*) FROM period_locks WHERE period='2026-03'");
      // Zero and zero passes, as does one and one; a filing without its lock, or a lock without
      // its filing, fails.
      EXPECT_EQ(filings, locks);
      if (filings != "0") return;  // locked now: the later points cannot be reached again
    }
  }
}
