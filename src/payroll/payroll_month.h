#pragma once
// The payroll month engine: every active employee's pay of one calendar
// month from the payroll records (timesheets, bonuses, deductions, medical
// leave certificates, extra taxable income), with the company totals. It is
// the one source of a month's figures: the payroll run posts its totals and
// D112 declares its rows, so the note and the declaration agree.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "payroll/payroll.h"
#include "payroll/salary.h"

namespace tavorin::payroll {

struct MinimumBaseTopUp {
  Decimal minimum_base_amount, cas_top_up, cass_top_up;
};

// The working days of one employee's month, by what they were: the days of
// the contract inside the month, of which medical leave (the certificates),
// worked, annual leave (paid as worked) and unpaid (the rest: unpaid leave,
// absences). Every figure of the month comes from these.
struct MonthDays {
  std::uint32_t working_days = 0;  // of the whole month (NZL)
  std::uint32_t contract = 0, medical = 0, worked = 0, annual_leave = 0, unpaid = 0;
  std::uint32_t paid() const { return worked + annual_leave; }
};

struct EmployeePayroll {
  std::string employee_id, full_name, cnp, tip_asigurat, tip_contract, sediu_cif, exceptie_cas_min;
  std::optional<std::string> employment_date, contract_end_date;
  bool pensionar = false, has_medical_leave = false;
  std::int64_t ore_norma = 8;
  std::vector<MedicalLeave> medical_leaves;
  MonthDays days;

  // gross_for_month: the contractual gross for the days paid, plus the bonuses.
  // realised_gross: what the month pays as salary income (that, the extra
  // taxable income and the taxable indemnities): the gross the personal
  // deduction and the exempt amount's ceiling are judged on.
  Decimal spor, gross_salary, gross_with_spor, gross_for_month, realised_gross, non_taxable;
  // The salary part (no indemnities, no extra income); `net` and `cam` are
  // the month's whole: the net left after every withholding, CAM on the base
  // with the extra income.
  Decimal gross, cas, cass, income_tax, net, cam, taxable_base, deduction_applied, children_deduction;
  // With the extra taxable income: the salary's contributions and tax
  // recomputed on the salary base plus the extra income.
  Decimal cas_due, cass_due, income_tax_due, extra_income, extra_income_contributions;
  // Leave path: the whole month with the indemnities (without extra income).
  Decimal leave_salary_worked, leave_salary_base, leave_cas_total, leave_cass_total, leave_tax_total, leave_cam,
      leave_net, indemnity_employer, indemnity_fnuass, indemnity_total, leave_tax_on_indemnity;
  Decimal post_cam_base;
  std::optional<MinimumBaseTopUp> minimum_base;
  std::uint32_t days_worked = 0;  // days.paid()

  // What D112 declares for the insured, whole lei, computed once here so the
  // declaration and the note add up to the same contributions.
  Decimal decl_gross_income, decl_cas, decl_cass, decl_income_tax, decl_cas_base, decl_cass_base, decl_cam_base,
      decl_taxable_base, decl_insured_cas_base, decl_insured_cass_base;

  std::vector<AppliedRetinere> retineri_applied;
  Decimal total_retinut, net_employee;
  bool retineri_capped = false;
};

struct PayrollMonth {
  std::vector<EmployeePayroll> employees;
  std::vector<std::pair<std::string, Decimal>> retineri_lines;  // (account, amount)
  Decimal total_gross, total_cas, total_cass, total_income_tax, total_net, total_cam_base, total_cam,
      total_cas_top_up, total_cass_top_up, total_extra_income, total_extra_contributions, total_retinut,
      total_indemnity_employer, total_indemnity_fnuass, total_leave_cas, total_leave_cass, total_leave_tax;
  std::uint32_t working_days = 0;
  std::int32_t year = 0;
  std::uint32_t month = 0;
};

// The rows of one month the engine works from.
struct PayrollMonthInputs {
  std::vector<Employee> employees;
  std::vector<MedicalLeave> medical_leaves;
  std::vector<ExtraIncomeAmount> extra_income;
  std::map<std::string, Decimal> spor_amounts;
  std::vector<Retinere> retineri;
  std::vector<Pontaj> pontaje;
};

// The rows of the company's month read on the caller's connection (one
// transaction gives one moment of the books). A failed read ends the call.
PayrollMonthInputs read_payroll_month_inputs(db::Connection& conn, std::string_view company_id, std::int32_t year,
                                             std::uint32_t month);

// The month from its rows (pure). Employees that are inactive, or whose
// contract lies wholly outside the month, have no row.
PayrollMonth compute_payroll_month(const PayrollMonthInputs& in, std::int32_t year, std::uint32_t month,
                                   const SalaryConstants& k);

// Reads and computes on the caller's connection. Validation
// missing_constants_text for a month the constants table does not cover.
PayrollMonth compute_payroll_month(db::Connection& conn, std::string_view company_id, std::int32_t year,
                                   std::uint32_t month);

// The helpers, for their case tables.
struct LeaveSummary {
  Decimal employer_amount, fnuass_amount;
  std::uint32_t leave_working_days = 0;
  bool in_cass_base = false, in_tax_base = true;
};
struct LeaveMonth {
  Decimal salary_worked, salary_base, indemnity_employer, indemnity_fnuass, indemnity_total, cas, cass, cam,
      income_tax, taxable_base, net, deduction_applied;
};
// The month of a salary already earned for its days (`salary_worked`) with
// the indemnities of its certificates (none on a month without leave).
// `extra` (the month's extra taxable income) joins the bases of CAS, CASS
// and the tax, not the net or CAM: it was paid out already.
LeaveMonth compute_leave_month(const std::vector<LeaveSummary>& leaves, const Decimal& salary_worked,
                               const Decimal& deduction, const Decimal& non_taxable, const SalaryConstants& k,
                               const Decimal& extra = {});
std::optional<MinimumBaseTopUp> part_time_minimum_base(const Decimal& base, std::string_view tip_contract,
                                                       bool exempt, std::uint32_t days, std::uint32_t working_days,
                                                       const SalaryConstants& k);
// The days of the month from the contract's working days, the certificates'
// working days inside the contract and the timesheet (none: every day of the
// contract not on medical leave was worked). A timesheet's worked days, then
// its annual leave, are taken within the days left; the rest is unpaid.
MonthDays employee_month_days(std::uint32_t working_days, std::uint32_t contract_days, std::uint32_t medical_days,
                              const Pontaj* timesheet);
// The contractual gross of the days paid: the whole of it for a whole month,
// else its share of the month's working days, to the ban.
Decimal salary_for_days(const Decimal& monthly, std::uint32_t paid_days, std::uint32_t working_days);

// The month's working days.
std::uint32_t month_working_days(std::int32_t year, std::uint32_t month);

}  // namespace tavorin::payroll
