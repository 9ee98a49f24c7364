// The program killed while an expense report is being approved, after its
// note and before the advance, the report and the payroll rows: after the
// restart the report is still a draft without a note, the advance is still
// granted, payroll has nothing, and approving again works. One kill keeps the
// test short; TAVORIN_CRASH_ROUNDS asks for more.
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


// Runs the application as a separate process on a temporary data folder and kills it while an
// approval is held at a named pause point. The first round creates the company, employee, advance,
// cash balance and draft report; later rounds reuse those ids and attack the same draft. After
// each kill the database file is read directly, so the checks see what reached the disk and not
// what the process believed. A last process on the same folder then repeats the approval and must
// complete it.
TEST(ExpensesCrash, AKilledApprovalLeavesTheDraftWithoutNoteSettlementOrPayroll) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto db = data / "data.db";
  std::string company, advance, report;
  const char* point = "expenses.approve.after_note";
  // Captures by reference because the ids are still empty here; each call builds the body from the
  // values set in round 0, so at least one round must run first.
  auto approve_body = [&] {
    return R"({"id":")" + report + R"(","companyId":")" + company + R"(","approveDate":"2026-05-06"})";
  };
  for (int round = 0; round < tavorin::fixture::crash_rounds(); ++round) {
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    if (round == 0) {
      auto co = s.post("/ipc/create_company",
                       R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
      ASSERT_EQ(co.first, 200) << co.second;
      company = Json::parse(co.second)["id"];
      auto e = s.post("/ipc/create_employee", R"({"input":{"companyId":")" + company +
                                                  R"(","cnp":"","fullName":"Ion Popescu","grossSalary":"4400"}})");
      ASSERT_EQ(e.first, 200) << e.second;
      const std::string emp = Json::parse(e.second)["id"];
      // The advance is paid by bank: this test kills approvals, not the cash box's check.
      auto a = s.post("/ipc/create_treasury_advance", R"({"input":{"companyId":")" + company +
                                                          R"(","amount":"500","method":"bank","grantedDate":"2026-05-04"}})");
      ASSERT_EQ(a.first, 200) << a.second;
      advance = Json::parse(a.second)["id"];
      // The 20.00 beyond the advance is paid from the cash box: it holds 100.00.
      ASSERT_EQ(s.post("/ipc/seed_standard_accounts", R"({"companyId":")" + company + R"("})").first, 200);
      auto cash = s.post("/ipc/create_manual_journal",
                         R"({"companyId":")" + company + R"(","date":"2026-05-01","description":"Numerar din bancă",)"
                         R"("lines":[{"accountCode":"5311","debit":"100.00","credit":""},)"
                         R"({"accountCode":"5121","debit":"","credit":"100.00"}]})");
      ASSERT_EQ(cash.first, 200) << cash.second;
      // The lines and per diem total 120 + 400 = 520, which is 20 over the 500 advance. The
      // delegation covers two days in April and two in May, hence the two payroll rows expected at
      // the end.
      auto r = s.post("/ipc/create_expense_report",
                      R"({"input":{"companyId":")" + company + R"(","advanceId":")" + advance + R"(","employeeId":")" +
                          emp +
                          R"(","delegationFrom":"2026-04-29","delegationTo":"2026-05-02","days":4,"diurnaAcordata":"400","salariuBaza":"4400","reportDate":"2026-05-05","lines":[{"category":"transport","amount":"120"}]}})");
      ASSERT_EQ(r.first, 200) << r.second;
      report = Json::parse(r.second)["report"]["id"];
    }
    // The pause is armed before the request is sent; otherwise the approval could run past the
    // point and finish.
    ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + point + R"("})").first, 200);
    // The request needs its own thread because it stays blocked at the pause. Its reply is
    // ignored, since the process dies before answering.
    std::thread killed([&] { s.post("/ipc/approve_expense_report", approve_body(), std::chrono::seconds(30)); });
    auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + point + R"(","timeoutMs":20000})");
    // Proves that the kill lands in the middle of the approval; without it, the unchanged draft
    // below could mean that the approval had not started.
    EXPECT_EQ(reached.second, std::string(R"({"name":")") + point + R"(","reached":true})");
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    // Joined after the kill, which breaks the connection and frees the blocked call. The thread
    // uses locals of this round by reference, so it must end before they go.
    killed.join();

    EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(one_text(db, "SELECT status FROM expense_reports WHERE id='" + report + "'"), "draft");
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM gl_journal WHERE source_type='EXPENSE_REPORT'"), "0");
    EXPECT_EQ(one_text(db, "SELECT status FROM treasury_advances WHERE id='" + advance + "'"), "granted");
    // No filter is needed, as the folder holds a single report.
    EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM payroll_extra_income"), "0");
  }
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto again = s.post("/ipc/approve_expense_report", approve_body());
  ASSERT_EQ(again.first, 200) << again.second;
  EXPECT_EQ(Json::parse(again.second)["report"]["status"], "approved");
  EXPECT_EQ(one_text(db, "SELECT status FROM treasury_advances WHERE id='" + advance + "'"), "settled");
  EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM payroll_extra_income WHERE source_ref='" + report + "'"), "2");
}
