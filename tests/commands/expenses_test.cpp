// Expense reports and treasury advances beyond the case file: the calendar
// and limit rules as tables, approvals and returns that race for one advance
// or one report, and a random run of grants, returns, reports and approvals
// after which every closed advance has cleared 542 and every report's payroll
// rows add up to its taxable per diem.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "expenses/diurna_rules.h"
#include "support/app_fixture.h"
#include "support/fiscal_constants.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using support::Decimal;

namespace {

// Tests the per diem rules as pure functions, then drives expense and advance commands through an
// in-process application and checks the resulting rows with SQL. Books prepares a company, an
// employee and a funded cash account, and its helpers create advances and reports whose ids the
// tests pass on to approvals, returns and deletions. The concurrent tests share one Books between
// two threads and judge the outcome after both have joined. Replies are compared as whole JSON
// dumps where the exact refusal matters.
std::string first_error(const cmd::Reply& r) { return r.ok ? "" : r.value.dump(); }

// Each test, or each loop pass that needs a clean start, builds its own Books, which lets many
// queries count whole tables without filtering. The constructor uses EXPECT because the ASSERT
// macros return from the function and cannot be used in a constructor; a failed setup is recorded
// and the test body still runs.
struct Books {
  TestApp t;
  std::string co, emp;
  Books() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    auto e = t.call("create_employee",
                    {{"input", {{"companyId", co}, {"cnp", ""}, {"fullName", "Ion Popescu"}, {"grossSalary", "4400"}}}});
    EXPECT_TRUE(e.ok) << e.value.dump();
    emp = e.value["id"];
    // Cash drawn from the bank before any advance is paid out of the box.
    EXPECT_TRUE(t.call("seed_standard_accounts", {{"companyId", co}}).ok);
    // The balance is large enough for the random run: a grant there is at most 909.99, so even 40
    // cash grants take 36399.60 of the 50000.00.
    auto cash = t.call("create_manual_journal",
                       {{"companyId", co}, {"date", "2026-01-02"}, {"description", "Numerar din bancă"},
                        {"lines", {{{"accountCode", "5311"}, {"debit", "50000.00"}, {"credit", ""}},
                                   {{"accountCode", "5121"}, {"debit", ""}, {"credit", "50000.00"}}}}});
    EXPECT_TRUE(cash.ok) << cash.value.dump();
  }
  // A refusal is recorded as a test failure and gives an empty id, so the JSON of an error reply
  // is not searched for an id.
  std::string grant(const std::string& amount, const std::string& method = "cash") {
    auto r = t.call("create_treasury_advance", {{"input",
                                                 {{"companyId", co},
                                                  {"employeeId", emp},
                                                  {"amount", amount},
                                                  {"method", method},
                                                  {"grantedDate", "2026-05-04"}}}});
    EXPECT_TRUE(r.ok) << r.value.dump();
    return r.ok ? r.value["id"].get<std::string>() : "";
  }
  // A report of a delegation with a taxable per diem and one line.
  std::string report(const std::optional<std::string>& advance, const std::string& line,
                     const std::string& per_diem = "400") {
    // With the default per diem of 400, a line of 100 makes a report of 500, exactly the advance
    // used in the race tests. Passing "0" leaves the line as the whole cost and no per diem to
    // tax.
    Json in = {{"companyId", co},
               {"employeeId", emp},
               {"delegationFrom", "2026-04-29"},
               {"delegationTo", "2026-05-02"},
               {"days", 4},
               {"diurnaAcordata", per_diem},
               {"salariuBaza", "4400"},
               {"reportDate", "2026-05-05"},
               {"lines", Json::array({{{"category", "transport"}, {"amount", line}}})}};
    // Without an advance the key is left out altogether, not sent as null or as an empty string.
    if (advance) in["advanceId"] = *advance;
    auto r = t.call("create_expense_report", {{"input", in}});
    EXPECT_TRUE(r.ok) << r.value.dump();
    return r.ok ? r.value["report"]["id"].get<std::string>() : "";
  }
  // Hands back the raw reply without checking it, unlike grant and report, because callers also
  // use it where a refusal is a valid outcome.
  cmd::Reply approve(const std::string& id) {
    return t.call("approve_expense_report", {{"id", id}, {"companyId", co}, {"approveDate", "2026-05-06"}});
  }
  cmd::Reply give_back(const std::string& id) {
    return t.call("return_treasury_advance", {{"id", id}, {"companyId", co}, {"returnDate", "2026-05-06"}});
  }
};

}  // namespace

TEST(DiurnaRules, CalendarDatesAndDayCounts) {
  struct Case {
    const char* from;
    const char* to;
    std::optional<std::uint32_t> days;
  };
  // Both end days count: 27 and 28 February plus 1 and 2 March make 4, while leap year 2028 adds
  // 29 February and gives 3. A month or day without its leading zero is accepted. Impossible
  // dates, missing dashes, trailing parts, empty text and a reversed range give no value instead
  // of zero.
  const Case cases[] = {
      {"2026-02-27", "2026-03-02", 4}, {"2028-02-28", "2028-03-01", 3}, {"2026-03-05", "2026-03-05", 1},
      {"2026-12-30", "2027-01-02", 4}, {"2026-3-5", "2026-03-06", 2},   {"2026-03-05", "2026-03-04", std::nullopt},
      {"2026-02-30", "2026-03-01", std::nullopt}, {"2026-13-01", "2026-13-02", std::nullopt},
      {"20260301", "20260302", std::nullopt},     {"2026-03-01-x", "2026-03-02", std::nullopt},
      {"", "2026-03-02", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(expenses::count_delegation_days(c.from, c.to), c.days) << c.from << " " << c.to;
}

TEST(DiurnaRules, LimitAFollowsTheLawInForceAndOnlyALowerCeiling) {
  struct Case {
    const char* date;
    std::optional<std::string> allowance, ceiling;
    const char* limit_a;
  };
  // The limit is 2.5 times the daily allowance: 23.00 gives 57.50 and 20 gives 50.00. An allowance
  // above the legal one is cut back, so 30.00 still gives 57.50, and 23.00 on 2023-03-31 gives
  // 50.00, one day before the higher amount applies. A ceiling counts when it is lower, so 50 wins
  // over 57.50 but 60 does not; zero, blank or unreadable ceilings are ignored.
  const Case cases[] = {
      {"2026-03-01", std::nullopt, std::nullopt, "57.50"},  {"2026-03-01", "23.00", "60", "57.50"},
      {"2026-03-01", "23.00", "50", "50.00"},               {"2026-03-01", "23.00", "0", "57.50"},
      {"2026-03-01", "23.00", "  ", "57.50"},               {"2026-03-01", "23.00", "abc", "57.50"},
      {"2026-03-01", "30.00", std::nullopt, "57.50"},       {"2026-03-01", "20", std::nullopt, "50.00"},
      {"2023-03-31", "23.00", std::nullopt, "50.00"},       {"2023-04-01", "23.00", std::nullopt, "57.50"},
      {"2019-01-01", std::nullopt, std::nullopt, "50.00"},  {"2018-12-31", std::nullopt, std::nullopt, "42.50"},
      {"2010-06-01", std::nullopt, std::nullopt, "42.50"},
  };
  for (const auto& c : cases) {
    // The same date selects the law for both steps, the allowance and the limit, so each row tests
    // one legal period throughout.
    const Decimal allowance = expenses::effective_allowance(c.allowance, c.date);
    const Decimal a =
        expenses::diurna_limit_a_per_day(allowance, c.ceiling, fiscal::delegation_allowance_on(c.date));
    EXPECT_EQ(a.to_fixed(2), c.limit_a) << c.date << " " << c.allowance.value_or("-") << " "
                                        << c.ceiling.value_or("-");
  }
}

TEST(DiurnaRules, ABreakdownOverTheYearEndKeepsCalendarOrderAndSumsToTheTotal) {
  const auto months = expenses::diurna_breakdown_by_month("2026-12-30", "2027-01-02", Decimal::parse_or_zero("70.00"),
                                                          "4400", std::string("23.00"), std::nullopt);
  // Must stop the test on a wrong size, because the next lines index both elements.
  ASSERT_EQ(months.size(), 2u);
  EXPECT_EQ(months[0].period, "2026-12");
  EXPECT_EQ(months[0].days, 2u);
  EXPECT_EQ(months[1].period, "2027-01");
  EXPECT_EQ(months[1].days, 2u);
  // Each month has 2 days at 70.00, so 140.00 granted. Of this 2 x 57.50 = 115.00 is exempt and
  // 25.00 is excess. The two months together give 230.00 + 50.00 = 280.00, the total passed in.
  const auto split = expenses::settle_breakdown(Decimal::parse_or_zero("280.00"), months);
  EXPECT_EQ((split.non_taxable + split.taxable).to_fixed(2), "280.00");
  EXPECT_EQ(split.segments[0].nontax, "115.00");
  EXPECT_EQ(split.segments[0].excess, "25.00");
  // A reversed range yields no months, in line with the day count, which gives no value for it.
  EXPECT_TRUE(expenses::diurna_breakdown_by_month("2026-03-02", "2026-03-01", Decimal::from_int(1), "1", std::nullopt,
                                                  std::nullopt)
                  .empty());
  // A stored breakdown with valid JSON but missing fields is refused as a whole, just like text
  // that is not JSON.
  EXPECT_FALSE(expenses::parse_diurna_breakdown(R"([{"period":"2026-03","nontax":"1.00"}])"));
  EXPECT_FALSE(expenses::parse_diurna_breakdown("not json"));
}

TEST(ExpenseApproval, TwoParallelApprovalsPostOneNoteAndOneSetOfPayrollRows) {
  Books b;
  const auto adv = b.grant("500");
  const auto rep = b.report(adv, "100");
  // Sized before the threads start, so each writes its own element and no lock is needed; the
  // replies are read after both joins.
  std::vector<cmd::Reply> replies(2);
  std::thread t1([&] { replies[0] = b.approve(rep); });
  std::thread t2([&] { replies[1] = b.approve(rep); });
  t1.join();
  t2.join();
  EXPECT_TRUE(replies[0].ok) << first_error(replies[0]);
  // Both calls succeed: approving an already approved report is not an error, it just must not
  // post again. The counts below show that the second call added nothing.
  EXPECT_TRUE(replies[1].ok) << first_error(replies[1]);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type='EXPENSE_REPORT'"), 1);
  EXPECT_EQ(q_text(b.t, "SELECT status FROM treasury_advances WHERE id='" + adv + "'"), "settled");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM payroll_extra_income WHERE source_ref='" + rep + "'"), 2);
  // Compares the payroll sum, formatted to two decimals, with the taxable per diem stored on the
  // report, so the split by month must lose no cent.
  EXPECT_EQ(q_text(b.t, "SELECT printf('%.2f', SUM(amount)) FROM payroll_extra_income WHERE source_ref='" + rep + "'"),
            q_text(b.t, "SELECT diurna_impozabila FROM expense_reports WHERE id='" + rep + "'"));
}

TEST(ExpenseApproval, OneAdvanceIsClosedOnceWhateverRacesForIt) {
  // Two reports of one advance, then a return against its report's approval:
  // in each pair exactly one wins and the loser leaves nothing written.
  for (const bool against_return : {false, true}) {
    // A new Books for each pairing keeps the first pair's rows out of the second pair's unfiltered
    // counts.
    Books b;
    const auto adv = b.grant("500");
    const auto first = b.report(adv, "100");
    const auto second = against_return ? std::string() : b.report(adv, "200");
    cmd::Reply r1, r2;
    std::thread t1([&] { r1 = b.approve(first); });
    std::thread t2([&] { r2 = against_return ? b.give_back(adv) : b.approve(second); });
    t1.join();
    t2.join();
    // Exactly one reply may be ok; two successes or two refusals both fail here, before the table
    // checks rely on a single winner.
    ASSERT_NE(r1.ok, r2.ok) << against_return << " " << first_error(r1) << " " << first_error(r2);
    // Between two reports, some report is approved whichever thread wins. Against a return, that
    // holds only if the first thread won: when r1 is refused, this is false and the checks expect
    // one return note, no approved report and an advance marked returned.
    const bool approved = r1.ok || !against_return;
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM expense_reports WHERE status='approved'"), approved ? 1 : 0);
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type='EXPENSE_REPORT'"), approved ? 1 : 0);
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type='AVANS_RETURN'"), approved ? 0 : 1);
    // Counts distinct reports, not rows, because one approved report writes a payroll row for each
    // of its two months.
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(DISTINCT source_ref) FROM payroll_extra_income"), approved ? 1 : 0);
    EXPECT_EQ(q_text(b.t, "SELECT status FROM treasury_advances"), approved ? "settled" : "returned");
  }
}

TEST(ExpenseBooks, AfterARandomRunEveryClosedAdvanceHasCleared542) {
  Books b;
  // The fixed seed lets a failing sequence be run again.
  std::mt19937 rng(20261216);
  std::vector<std::string> advances, reports;
  for (int step = 0; step < 40; ++step) {
    const int what = static_cast<int>(rng() % 4);
    // Grants until one advance exists, since the other branches pick an index modulo the number of
    // advances and a modulo by zero is undefined.
    if (what == 0 || advances.empty()) {
      const auto cents = 1000 + rng() % 90000;
      // The two cent digits are written separately to keep a leading zero: 1005 becomes "10.05",
      // not "10.5". The range is 10.00 to 909.99.
      advances.push_back(b.grant(std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
                                     std::to_string(cents % 10),
                                 rng() % 2 ? "cash" : "bank"));
    } else if (what == 1) {
      b.give_back(advances[rng() % advances.size()]);  // refused when no longer granted
    } else if (what == 2) {
      // About two reports in three name an advance, chosen from all of them, including those
      // already settled or returned.
      const bool linked = rng() % 3 != 0;
      const std::string line = std::to_string(1 + rng() % 900) + "." + std::to_string(rng() % 10) + "5";
      // Runs from 0 to 699 for 6 days. At 57.50 a day the exempt part is 345.00, so the run can
      // produce reports with and without a taxable part.
      const std::string per_diem = std::to_string(rng() % 700);
      Json in = {{"companyId", b.co},
                 {"employeeId", b.emp},
                 {"delegationFrom", "2026-04-28"},
                 {"delegationTo", "2026-05-03"},
                 {"days", 6},
                 {"diurnaAcordata", per_diem},
                 {"salariuBaza", "4400"},
                 {"reportDate", "2026-05-05"},
                 {"lines", Json::array({{{"category", "cazare"}, {"amount", line}, {"vatAmount", "1.90"}}})}};
      if (linked) in["advanceId"] = advances[rng() % advances.size()];
      auto r = b.t.call("create_expense_report", {{"input", in}});
      // A refused report is left out, so later approvals draw from ids that exist.
      if (r.ok) reports.push_back(r.value["report"]["id"]);
    } else if (!reports.empty()) {
      // The reply is ignored on purpose: the same report may be drawn twice, or its advance may be
      // closed by then.
      b.approve(reports[rng() % reports.size()]);
    }
  }
  // The checks below expect zero violations and would also pass on empty tables; these two lines
  // make sure there is something to check.
  ASSERT_GT(q_int(b.t, "SELECT COUNT(*) FROM treasury_advances WHERE status<>'granted'"), 0);
  ASSERT_GT(q_int(b.t, "SELECT COUNT(*) FROM expense_reports WHERE status='approved'"), 0);
  // 542 of each advance over its own notes and the note of the report that settled it.
  EXPECT_EQ(q_int(b.t,
                  "SELECT COUNT(*) FROM treasury_advances a WHERE a.status<>'granted' AND "
                  "(SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) "
                  " FROM gl_entry e JOIN gl_journal j ON j.id=e.journal_pk WHERE e.account_code='542' AND "
                  " (j.source_id=a.id OR (j.source_type='EXPENSE_REPORT' AND j.source_id IN "
                  "  (SELECT id FROM expense_reports WHERE advance_id=a.id AND status='approved')))) "
                  "NOT IN ('0.00','-0.00')"),
            0);
  // Reports with no taxable part are left out. If the payroll rows were missing altogether, the
  // sum would be NULL, which SQLite's printf shows as 0.00, so the report would still be caught.
  EXPECT_EQ(q_int(b.t,
                  "SELECT COUNT(*) FROM expense_reports r WHERE status='approved' AND CAST(diurna_impozabila AS REAL)>0 "
                  "AND printf('%.2f', (SELECT SUM(CAST(amount AS REAL)) FROM payroll_extra_income p WHERE "
                  "p.source_ref=r.id)) <> printf('%.2f', CAST(r.diurna_impozabila AS REAL))"),
            0);
  // Every advance named by an approved report is settled, and only by one.
  EXPECT_EQ(q_int(b.t,
                  "SELECT COUNT(*) FROM (SELECT advance_id FROM expense_reports WHERE status='approved' AND advance_id "
                  "IS NOT NULL GROUP BY advance_id HAVING COUNT(*)>1)"),
            0);
}

TEST(TreasuryAdvances, ADeletionTakesTheGrantNoteAndRefusesALinkedAdvance) {
  Books b;
  const auto adv = b.grant("300");
  // The report stays a draft, which shows that a link alone blocks the deletion, without any
  // approval.
  const auto rep = b.report(adv, "10", "0");
  auto refused = b.t.call("delete_treasury_advance", {{"id", adv}, {"companyId", b.co}});
  EXPECT_EQ(refused.value.dump(),
            Json({{"kind", "Validation"},
                  {"message", "Date invalide: Avansul este legat de un decont și nu poate fi șters; ștergeți întâi "
                              "decontul."}})
                .dump());
  // The refused deletion must leave the grant note in place, not remove it before the link is
  // checked.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_id='" + adv + "'"), 1);
  // The order matters: once the report is gone the advance has no link left, and the same call
  // that was refused now succeeds.
  ASSERT_TRUE(b.t.call("delete_expense_report", {{"id", rep}, {"companyId", b.co}}).ok);
  auto gone = b.t.call("delete_treasury_advance", {{"id", adv}, {"companyId", b.co}});
  EXPECT_TRUE(gone.ok) << gone.value.dump();
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_id='" + adv + "'"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM treasury_advances"), 0);
}

// The expense and advance screens answer in Romanian, and a line amount
// typed with the Romanian decimal comma is the amount it reads as.
TEST(ExpenseMessages, ACommaAmountIsTakenAndEveryRefusalIsInRomanian) {
  Books b;
  const auto adv = b.grant("300");
  // Typed with a comma but stored as "12.50", so the SQL casts and sums in the other checks can
  // read it.
  const auto rep = b.report(adv, "12,50", "0");
  ASSERT_FALSE(rep.empty());
  EXPECT_EQ(q_text(b.t, "SELECT amount FROM expense_lines WHERE report_id = '" + rep + "'"), "12.50");

  // Called directly because the report helper would record the expected refusal as a failure. Two
  // commas make no readable amount, and the message must quote the text as it was typed.
  auto bad = b.t.call("create_expense_report",
                      {{"input", {{"companyId", b.co}, {"employeeId", b.emp}, {"delegationFrom", "2026-04-29"},
                                  {"delegationTo", "2026-05-02"}, {"days", 4}, {"diurnaAcordata", "0"},
                                  {"salariuBaza", "4400"}, {"reportDate", "2026-05-05"},
                                  {"lines", Json::array({{{"category", "transport"}, {"amount", "12,5,0"}}})}}}});
  EXPECT_EQ(first_error(bad),
            Json({{"kind", "Validation"},
                  {"message", "Date invalide: Suma „12,5,0” a unei linii de cheltuieli nu este o sumă validă."}})
                .dump());

  const auto other = b.grant("100");
  // The return has to succeed first, since both refusals below depend on this advance being closed
  // already.
  ASSERT_TRUE(b.give_back(other).ok);
  const struct {
    cmd::Reply reply;
    std::string message;
  } refusals[] = {
      {b.give_back(other), "Doar un avans acordat și încă nedecontat poate fi restituit."},
      {b.t.call("delete_treasury_advance", {{"id", other}, {"companyId", b.co}}),
       "Doar un avans acordat și încă nedecontat sau nerestituit poate fi șters."},
  };
  for (const auto& r : refusals)
    EXPECT_EQ(first_error(r.reply), Json({{"kind", "Validation"}, {"message", "Date invalide: " + r.message}}).dump());
}
