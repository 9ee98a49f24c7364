#pragma once
// The payroll run: a month's salary statement and its ledger note
// ("SALARII"), and the checks D112 makes against that note.
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "ledger/posting.h"
#include "payroll/payroll_month.h"

namespace tavorin::payroll {

// The month of a run: its first and last day, "YYYY-MM-DD" each. Validation
// "Perioada statului de salarii trebuie să fie o lună întreagă (prima și
// ultima zi, AAAA-LL-ZZ)." for anything else.
struct RunPeriod {
  std::int32_t year = 0;
  std::uint32_t month = 0;
  std::string from, to;
  std::string source_id() const { return from + "_" + to; }
};
RunPeriod parse_run_period(std::string_view period_from, std::string_view period_to);
// The whole month (1 to 12); Validation "Luna trebuie să fie între 1 și 12."
RunPeriod month_period(std::int32_t year, std::uint32_t month);

inline constexpr const char* kPayrollSourceType = "PAYROLL";
inline constexpr const char* kPayrollWhat = "salariile nu pot fi repostate";

// The note's lines, numbered from 1; empty when the month has nothing to post.
std::vector<ledger::GlEntry> payroll_note_lines(const PayrollMonth& pm, const PayrollConfig& config);

// One employee's line of the month's register, as the screen and the
// workbook show it: the month's whole (the extra taxable income in the gross,
// its contributions and tax in the withholdings; the indemnities of medical
// leave in the gross), each figure rounded to the ban.
struct StatementRow {
  std::string employee_id, full_name, cnp;
  std::uint32_t worked_days = 0;  // at work, leave of any kind not counted
  Decimal gross, cas, cass, income_tax, net, cam, spor, total_retinut, net_employee;
};
StatementRow statement_row(const EmployeePayroll& e);

// The register's totals, from the month's own sums (rounded to the ban).
struct StatementTotals {
  Decimal gross, cas, cass, income_tax, net, cam, total_retinut, net_employee;
};
StatementTotals statement_totals(const PayrollMonth& pm);

// {"states", "totalGross", …, "posted", "entryDate"}.
Json payroll_run_json(const PayrollMonth& pm, bool posted, std::string_view entry_date);

// Runs the month in one BEGIN IMMEDIATE transaction: lock check, reads,
// note, commit. Answers the reply, with the month's figures under
// "constants" (salary_constants_json).
Json run_payroll(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                 std::string_view period_to);

// On the caller's connection: Validation "Statul de salarii pentru {} nu
// este postat sau nu mai corespunde datelor — rulați statul de salarii
// înainte de D112." unless the month's stored note is the one its figures
// give now.
void ensure_payroll_posted(db::Connection& conn, std::string_view company_id, const PayrollMonth& pm);
// Whether the month's stored note is the one its figures give now.
bool payroll_posted_as_computed(db::Connection& conn, std::string_view company_id, const PayrollMonth& pm);

}  // namespace tavorin::payroll
