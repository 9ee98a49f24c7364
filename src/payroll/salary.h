#pragma once
// The salary formula and the legal tables it is fed from: CAS, CASS, income
// tax, net pay and CAM of one monthly gross, the personal deduction of
// art. 77 Cod fiscal and the tax-exempt amount of minimum-wage employees, and
// the two simulations of the salary simulator. Pure: nothing here reads the
// database. The rates and amounts of each month are rows of the dated table
// in support/fiscal_constants.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/decimal.h"

namespace tavorin::payroll {

using support::Decimal;
using SalaryJson = nlohmann::ordered_json;

// One month's figures, read from the dated table.
struct SalaryConstants {
  int year = 0;
  unsigned month = 0;
  Decimal min_wage, carve_out, carve_out_ceiling;
  Decimal cas_rate, cass_rate, tax_rate, cam_rate;  // fractions: 0.25, 0.10, 0.10, 0.0225
  int deduction_percents[5] = {20, 25, 30, 35, 45};
  Decimal deduction_step_lei, deduction_step_points, deduction_range_lei;
  // The months ("YYYY-MM") of the row the figures come from.
  std::string row_from, row_until;
  // The month lies past the table's last row, whose figures it reuses.
  bool reused = false;
};

// The month's figures: its own row's; for a month past the table's last row
// (the law of a new year not yet in the table), the last row's, marked
// `reused` and logged as three warnings (minimum wage, tax-exempt amount,
// its ceiling). None for a month before the table and a month outside 1 to
// 12: the payroll run and D112 refuse such a month.
std::optional<SalaryConstants> salary_constants(int year, unsigned month);
// The user's warnings of reused figures, each naming the figure, its value
// and the months it comes from ("Salariul minim brut: se folosește 4.325 lei,
// valoarea din 2026 sem. II …"); none for a month of its own row.
std::vector<std::string> reused_constants_warnings(const SalaryConstants& k);
// The figures of the month as the run's screen and the D112 export show them:
// {"period", "minWage", "carveOut", "carveOutCeiling", "casPercent",
// "cassPercent", "incomeTaxPercent", "camPercent", "fromPeriod", "untilPeriod",
// "reused", "warnings"}.
SalaryJson salary_constants_json(const SalaryConstants& k);
// The month's figures, or for a month no row covers the figures of the last
// row with three warnings in the log (minimum wage, tax-exempt amount,
// ceiling): what the simulator works with for a year the table lacks.
SalaryConstants salary_constants_or_fallback(int year, unsigned month);
// The figures of the newest row: the rates of the salary calculator, which
// names no month.
SalaryConstants latest_salary_constants();

// "Constantele salariale pentru 2027-01 nu sunt definite — statul de salarii
// și D112 nu pot fi calculate."
std::string missing_constants_text(int year, unsigned month);

// round0: whole lei, half away from zero.
inline Decimal round0(const Decimal& d) { return d.round_dp(0); }

struct PayrollInput {
  Decimal gross, personal_deduction, non_taxable;
};

struct SalaryBreakdown {
  Decimal gross, cas, cass, personal_deduction, taxable_base, income_tax, net, cam, total_employer_cost, non_taxable;
};

// Negative inputs count as 0; the exempt amount is capped at the gross and
// the deduction at what is left after CAS and CASS; each contribution and the
// tax rounded once to whole lei.
SalaryBreakdown compute_salary_breakdown(const PayrollInput& in, const SalaryConstants& k);
// {"gross", "cas", "cass", "personalDeduction", "taxableBase", "incomeTax",
// "net", "cam", "totalEmployerCost", "nonTaxable"}, amount texts.
SalaryJson salary_breakdown_json(const SalaryBreakdown& b);

// The tax-exempt amount of a month: only for a qualifying full-time ("N")
// employee whose contractual gross is the minimum wage and whose month's gross
// stays at or below the ceiling; never more than the gross.
Decimal compute_carve_out(bool qualifies, std::string_view tip_contract, const Decimal& base_salary,
                          const Decimal& gross, const SalaryConstants& k);
// The personal deduction of the legal table: the dependants' percentage of
// the minimum wage, lowered by half a point for every started 50 lei above
// the minimum wage, none above the minimum wage plus 2000; whole lei.
Decimal personal_deduction_lei(const Decimal& gross, std::uint32_t dependants, const SalaryConstants& k);
// The deduction the gross allows: none above the minimum wage plus 2000.
Decimal allowed_personal_deduction(const Decimal& deduction, const Decimal& gross, const SalaryConstants& k);

// ---- the simulator ----------------------------------------------------------------

struct SalarySimOpts {
  std::uint32_t dependents = 0;
  std::uint32_t month = 0;
  std::int32_t year = 0;
  bool beneficiar_suma_netaxabila = false;
  static SalarySimOpts decode(const SalaryJson& v);  // null: every default
};

// The simulation of a gross text: "Brut invalid — …" refusals for a text that
// is not a plain non-negative decimal. {"gross", …, "carveoutApplied"}.
SalaryJson simulate_salary(std::string_view gross_text, const SalarySimOpts& opts);
// The whole-lei gross whose net reaches the target, by bisection over 0 to
// 1,000,000 lei; "Netul dorit depășește domeniul de calcul (max 1.000.000 lei
// brut)." above what that gross pays.
SalaryJson simulate_salary_from_net(std::string_view target_text, const SalarySimOpts& opts);

}  // namespace tavorin::payroll
