// Payroll records beyond the case file: the working-day calendar with its dated
// holidays, the fiscal-code checks, the legal limits of deductions, the extra
// income of approved per diems on the caller's transaction, creates that race
// for one employee, and logs that never carry a name or a personal code.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "payroll/calendar.h"
#include "payroll/payroll.h"
#include "support/app_fixture.h"
#include "support/fiscal_code.h"
#include "support/log.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using support::Decimal;

namespace {

// Collects log records while it lives: `lines` holds the warnings, `all` holds records of every
// level the observer is given. The observer captures `this`, so the object has to stay where it
// was built; the mutex member already rules out copying.
struct Warnings {
  int id = 0;
  std::mutex mu;
  std::vector<std::string> lines;
  Warnings() {
    // Registered in the constructor body, when the members are already initialised, `all` included
    // although it is declared further down.
    id = log::add_observer([this](log::Level l, std::string_view, std::string_view m, const log::Fields& f) {
      std::lock_guard lock(mu);
      std::string line = std::string(m);
      // Fields are appended as " key=value", which lets a test look for "year=2024" in the
      // flattened line.
      for (const auto& [k, v] : f) line += " " + k + "=" + v;
      if (l == log::Level::Warn) lines.push_back(line);
      all.push_back(line);
    });
  }
  // Unregisters before the mutex and vectors are destroyed; a record arriving later would
  // otherwise write into dead members.
  ~Warnings() { log::remove_observer(id); }
  std::vector<std::string> all;
};

// Day 31 is passed for shorter months too, so the helper relies on count_working_days stopping at
// the month's real end.
std::uint32_t month_nzl(int year, unsigned month) {
  const std::string m = (month < 10 ? "0" : "") + std::to_string(month);
  return payroll::count_working_days(year, month, std::to_string(year) + "-" + m + "-01",
                                     std::to_string(year) + "-" + m + "-31");
}

}  // namespace

TEST(PayrollCalendar, WorkingDaysOfEachMonthWithTheYearsHolidays) {
  Warnings w;
  // April 2026 has 22 weekdays; the 10th and the 13th are holidays, which leaves 20.
  const std::uint32_t y2026[12] = {18, 20, 22, 20, 20, 21, 23, 21, 22, 22, 20, 21};
  const std::uint32_t y2025[12] = {18, 20, 21, 20, 21, 20, 23, 20, 22, 23, 20, 20};
  for (unsigned m = 1; m <= 12; ++m) {
    EXPECT_EQ(month_nzl(2026, m), y2026[m - 1]) << "2026-" << m;
    EXPECT_EQ(month_nzl(2025, m), y2025[m - 1]) << "2025-" << m;
  }
  // Has to come before the 2024 count, whose warnings land in the same list.
  EXPECT_TRUE(w.lines.empty());
  // A year the table does not hold: weekends only, one warning per weekday looked at.
  EXPECT_EQ(month_nzl(2024, 12), 22u);
  // 25 and 26 December 2024 fell on a Wednesday and a Thursday, and without holidays for that year
  // both are counted: 22 days, 22 warnings.
  ASSERT_EQ(w.lines.size(), 22u);
  EXPECT_NE(w.lines[0].find("ro_holidays: an neacoperit"), std::string::npos);
  EXPECT_NE(w.lines[0].find("year=2024"), std::string::npos);
  // Weekend days log nothing; holidays and the day after Easter Monday.
  w.lines.clear();
  EXPECT_FALSE(payroll::is_working_day(2024, 1, 6));
  EXPECT_TRUE(w.lines.empty());
  EXPECT_FALSE(payroll::is_working_day(2026, 4, 10));
  EXPECT_FALSE(payroll::is_working_day(2026, 4, 13));
  EXPECT_FALSE(payroll::is_working_day(2026, 6, 1));
  EXPECT_TRUE(payroll::is_working_day(2026, 4, 14));
  // No month outside 1 to 12 reaches the weekday table.
  EXPECT_FALSE(payroll::is_working_day(2026, 13, 1));
  EXPECT_FALSE(payroll::is_working_day(2026, 0, 1));
  // 2028 is a leap year; 2100 divides by 100 but not by 400, so it is not.
  EXPECT_EQ(payroll::days_in_month(2028, 2), 29u);
  EXPECT_EQ(payroll::days_in_month(2100, 2), 28u);
}

TEST(PayrollCalendar, BoundaryDatesOfAPartMonth) {
  struct Case {
    const char* start;
    const char* end;
    std::uint32_t days;
  };
  // All counted within March 2026. Dates beyond the month are cut to it, and a reversed range or
  // one wholly outside gives 0. The two empty bounds differ: no start gives 0, no end runs to the
  // end of the month. The last row still counts from the 10th despite its unreadable year: 4 + 5 +
  // 5 + 2 = 16.
  const Case cases[] = {
      {"2026-02-10", "2026-04-01", 22}, {"2026-03-16", "2026-03-15", 0}, {"2026-04-01", "2026-04-30", 0},
      {"2026-01-01", "2026-02-28", 0},  {"", "2026-03-31", 0},            {"2026-03-02", "", 22},
      {"2026-03-00", "2026-03-99", 22}, {"x-03-10", "2026-03-31", 16},
  };
  for (const auto& c : cases)
    EXPECT_EQ(payroll::count_working_days(2026, 3, c.start, c.end), c.days) << c.start << " .. " << c.end;
  auto ymd = payroll::parse_ymd("2026-3-5");
  ASSERT_TRUE(ymd);
  EXPECT_EQ(ymd->month, 3u);
  // The shape is checked, not the length of the month: 30 February parses, so a caller cannot take
  // a parsed date for a real one.
  EXPECT_TRUE(payroll::parse_ymd("2026-02-30"));
  EXPECT_FALSE(payroll::parse_ymd("2026-03"));
  EXPECT_FALSE(payroll::parse_ymd(" 2026-03-15"));
  EXPECT_FALSE(payroll::parse_ymd("2026-03-15T10:00"));
}

TEST(FiscalCodes, CifAndCnpCheckDigits) {
  // An empty code passes, so a required CIF needs its own check for presence. For 18547290 the
  // weighted sum of the first seven digits is 111; 1110 mod 11 is 10, which is written as check
  // digit 0.
  for (const char* yes : {"", "19", " RO19", "ro19", "18547290", "RO18547290"}) EXPECT_TRUE(fiscal::is_valid_cif(yes)) << yes;
  for (const char* no : {"18", "RO", "019", "7", "0123", "12345678901", "RO 18547291", "18a"})
    EXPECT_FALSE(fiscal::is_valid_cif(no)) << no;
  // Surrounding spaces are ignored. The weighted sum of the first twelve digits is 136, and 136
  // mod 11 = 4, the last digit; the next code differs only there. Unlike a CIF, an empty CNP is
  // refused.
  EXPECT_TRUE(fiscal::is_valid_cnp(" 1800101221144 "));
  EXPECT_FALSE(fiscal::is_valid_cnp("1800101221143"));
  EXPECT_FALSE(fiscal::is_valid_cnp("180010122114"));
  EXPECT_FALSE(fiscal::is_valid_cnp(""));
}

TEST(PayrollDeductions, LimitsOfEachDebtAndOfAllTogether) {
  struct D {
    const char* kind;
    const char* amount;
  };
  struct Case {
    const char* net;
    std::vector<D> deductions;
    // Holds only the rows from which something is withheld; a deduction left with no room has no
    // entry.
    std::vector<const char*> withheld;
    const char* total;
    // True once a deduction is cut, even down to nothing; an amount that cannot be read is skipped
    // and does not count as a cut.
    bool capped;
  };
  // A poprire or an avans takes at most a third of the net, a pensie_alimentara up to half, and
  // all together no more than half. First row: 1200 is cut to 3000 / 3 = 1000, then 800 to the 500
  // left under 1500. Third row: the half is 1250, so after 700 the poprire gets 550, below its own
  // third of 833.33, and the sindicat gets nothing.
  const std::vector<Case> cases = {
      {"3000", {{"poprire", "1200"}, {"poprire", "800"}}, {"1000", "500"}, "1500", true},
      {"3000", {{"pensie_alimentara", "1600"}, {"poprire", "200"}}, {"1500"}, "1500", true},
      {"2500", {{"pensie_alimentara", "700"}, {"poprire", "900"}, {"sindicat", "50"}}, {"700", "550"}, "1250", true},
      {"2468", {{"poprire", "500"}, {"sindicat", "100"}}, {"500", "100"}, "600", false},
      {"1000", {{"avans", "400"}}, {"333.33"}, "333.33", true},
      {"0", {{"alte", "10"}}, {}, "0", true},
      {"1000", {{"alte", "abc"}}, {}, "0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.net);
    std::vector<payroll::Retinere> rows;
    for (const auto& d : c.deductions) {
      payroll::Retinere r;
      r.id = "r" + std::to_string(rows.size());
      r.kind = d.kind;
      r.amount = d.amount;
      rows.push_back(r);
    }
    const auto out = payroll::apply_payroll_deductions(*Decimal::parse(c.net), rows);
    // Stops the test on a mismatch, because the loop below indexes the result by the expected
    // size.
    ASSERT_EQ(out.retineri_applied.size(), c.withheld.size());
    for (std::size_t i = 0; i < c.withheld.size(); ++i)
      EXPECT_EQ(out.retineri_applied[i].amount, *Decimal::parse(c.withheld[i])) << i;
    EXPECT_EQ(out.total_retinut, *Decimal::parse(c.total));
    EXPECT_EQ(out.net_employee, *Decimal::parse(c.net) - *Decimal::parse(c.total));
    EXPECT_EQ(out.retineri_capped, c.capped);
  }
}

namespace {

// A signed-in app with one company and one employee. The constructor uses EXPECT because a fatal
// ASSERT returns from its function, which a constructor does not allow; if the create fails, `emp`
// stays empty.
struct Company {
  TestApp t;
  std::string co, emp;
  Company() {
    t.sign_in("admin");
    co = t.add_company("RO18547290", "Firma Salarii SRL");
    const auto r = t.call("create_employee", {{"input", {{"companyId", co}, {"cnp", "1800101221144"}, {"fullName", "Maria Popescu"}, {"grossSalary", "4500"}}}});
    EXPECT_TRUE(r.ok) << r.value.dump();
    emp = r.value.value("id", "");
  }
};

}  // namespace

TEST(PayrollExtraIncome, UpsertOnTheCallersTransactionKeepsTheRow) {
  Company c;
  // Each call commits its own transaction for the same employee, month and report, so repeated
  // calls meet the same row.
  auto write = [&](const char* amount, const char* status) {
    return db::with_transaction(c.t.pool(), [&](db::Connection& conn) {
      return payroll::upsert_diurna_extra_income(conn, c.co, c.emp, "2026-03", "rep-1", status, *Decimal::parse(amount));
    });
  };
  // Rounded to two decimals with the half going up: half-to-even would give 57.50.
  const auto first = write("57.505", "open");
  EXPECT_EQ(first.amount, "57.51");
  EXPECT_EQ(first.kind, "venit_asimilat");
  EXPECT_EQ(first.source, "diurna_decont");
  EXPECT_TRUE(first.flag_cas && first.flag_cass && first.flag_impozit && first.flag_cam);
  EXPECT_EQ(first.created_at, first.updated_at);
  // Moves the app's clock so that a changed updated_at can be told from a kept created_at.
  c.t.advance(std::chrono::seconds(60));
  const auto second = write("120", "needs_rectificativa");
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(second.created_at, first.created_at);
  EXPECT_EQ(second.updated_at, first.created_at + 60);
  EXPECT_EQ(second.amount, "120.00");
  EXPECT_EQ(q_int(c.t, "SELECT COUNT(*) FROM payroll_extra_income"), 1);
  {
    // The row still exists, but with this status it is not handed to the month's payroll. The
    // inner scope gives the connection back before the next write.
    auto conn = c.t.pool().acquire();
    EXPECT_TRUE(payroll::fetch_extra_income(*conn, c.co, "2026-03").empty());
  }
  write("100", "open");
  auto conn = c.t.pool().acquire();
  const auto open = payroll::fetch_extra_income(*conn, c.co, "2026-03");
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].amount, "100.00");
  // A rolled-back approval leaves nothing of its own write.
  EXPECT_THROW(db::with_transaction(c.t.pool(),
                                    [&](db::Connection& x) {
                                      // The upsert does not commit by itself; if it did, the
                                      // exception thrown after it could not undo the row.
                                      payroll::upsert_diurna_extra_income(x, c.co, c.emp, "2026-04", "rep-2", "open",
                                                                          *Decimal::parse("10"));
                                      throw std::runtime_error("approval failed");
                                    }),
               std::runtime_error);
  EXPECT_EQ(q_int(c.t, "SELECT COUNT(*) FROM payroll_extra_income WHERE source_ref = 'rep-2'"), 0);
}

// Looking for a clash and inserting have to be one step: if two threads could both look before
// either wrote, both would store.
TEST(PayrollConcurrency, ParallelCreatesForOneEmployeeStoreOne) {
  Company c;
  constexpr int kN = 20;
  std::atomic<int> stored{0}, overlap{0}, duplicate{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kN; ++i)
    threads.emplace_back([&, i] {
      // The number differs per thread and the dates do not, so the refusals come from the
      // overlapping period.
      const Json leave = {{"companyId", c.co},   {"employeeId", c.emp},      {"periodYm", "2026-03"},
                          {"serie", "CC"},       {"numar", std::to_string(i)}, {"dataInceput", "2026-03-02"},
                          {"dataSfarsit", "2026-03-06"}, {"zileAngajator", 5}, {"procent", 55}};
      const auto r = c.t.call("create_medical_leave", {{"input", leave}});
      if (r.ok) ++stored;
      else if (r.value.value("message", "").find("se suprapune") != std::string::npos) ++overlap;
      // No kind is given, and the refusal names it „alte". Comparing the whole message keeps other
      // failures, such as a busy database, out of the count.
      const auto s = c.t.call("create_spor", {{"input", {{"companyId", c.co}, {"employeeId", c.emp}, {"period", "2026-03"}, {"amount", "10"}}}});
      if (!s.ok && s.value.value("message", "") ==
                       "Date invalide: Există deja un spor de tip „alte\" pentru acest angajat în perioada 2026-03.")
        ++duplicate;
    });
  // Joined before the counters are read; destroying a thread that is still joinable would end the
  // program.
  for (auto& th : threads) th.join();
  EXPECT_EQ(stored.load(), 1);
  EXPECT_EQ(overlap.load(), kN - 1);
  EXPECT_EQ(duplicate.load(), kN - 1);
  EXPECT_EQ(q_int(c.t, "SELECT COUNT(*) FROM medical_leaves"), 1);
  EXPECT_EQ(q_int(c.t, "SELECT COUNT(*) FROM payroll_sporuri"), 1);
}

TEST(PayrollLogs, NeverNameAnEmployeeOrTheirCode) {
  // Declared before Company, so the creation of the employee is recorded too.
  Warnings w;
  Company c;
  // The new code has a wrong check digit, so the refused path is covered as well as the successful
  // delete.
  const auto u = c.t.call("update_employee", {{"id", c.emp}, {"companyId", c.co}, {"input", {{"fullName", "Maria Ionescu"}, {"cnp", "1800101221143"}}}});
  EXPECT_FALSE(u.ok);
  const auto d = c.t.call("delete_employee", {{"id", c.emp}, {"companyId", c.co}});
  EXPECT_TRUE(d.ok) << d.value.dump();
  bool named_by_id = false;
  for (const auto& line : w.all) {
    EXPECT_EQ(line.find("Maria"), std::string::npos) << line;
    // The twelve digits shared by the stored and the refused code, so one search finds either.
    EXPECT_EQ(line.find("180010122114"), std::string::npos) << line;
    if (line.find(c.emp) != std::string::npos) named_by_id = true;
  }
  // Shows that records about this employee were captured; with an empty log the checks above would
  // pass without proving anything.
  EXPECT_TRUE(named_by_id);
}
