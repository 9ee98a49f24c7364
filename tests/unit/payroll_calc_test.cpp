// The payroll calculation rules as case tables: the salary formula, the legal
// tables, the simulator, the month engine on small fixtures, the ledger note,
// the D112 text details and the employee register.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "error/app_error.h"
#include "payroll/d112.h"
#include "payroll/payroll_month.h"
#include "payroll/payroll_run.h"
#include "payroll/reges.h"
#include "payroll/salary.h"
#include "support/test_paths.h"
#include "support/xml_writer.h"
#include "support/app_fixture.h"

using namespace tavorin;
using tavorin::fixture::slurp;
using namespace tavorin::payroll;

namespace {

// The parse result is dereferenced without a check, so a literal passed here has to be a valid
// decimal. Parsing from text keeps cents exact, which a double would not.
Decimal dec(const char* s) { return *Decimal::parse(s); }
// Dereferenced unchecked as well: use it only for months that have constants. December 2024 and
// month 13 yield none, as the first test shows.
SalaryConstants k(int y, unsigned m) { return *salary_constants(y, m); }

// Turns a thrown AppError into its text so that a message can be compared with EXPECT_EQ. When
// nothing is thrown, the placeholder text fails that comparison and shows why. An exception of
// another type passes through to gtest.
std::string validation_text(const std::function<void()>& f) {
  try {
    f();
  } catch (const AppError& e) {
    return e.text();
  }
  return "(no error)";
}

// Every employee starts with the same CNP, whose control digit is valid, and the same hire date,
// well before the tested months. A test overrides just the field it is about. Amounts stay text,
// as the engine reads them.
Employee employee(const char* id, const char* gross) {
  Employee e;
  e.id = id;
  e.company_id = "c";
  e.full_name = std::string("Angajat ") + id;
  e.cnp = "1800101221144";
  e.gross_salary = gross;
  e.employment_date = "2020-01-15";
  return e;
}

// The two amounts are the employer's share and the FNUASS share, both as text. Series, number,
// percentage and day counts keep their defaults; the golden tests that need them set them
// afterwards.
MedicalLeave leave(const char* employee_id, const char* start, const char* end, const char* code,
                   const char* employer, const char* fnuass) {
  MedicalLeave m;
  m.employee_id = employee_id;
  m.data_inceput = start;
  m.data_sfarsit = end;
  m.cod_indemnizatie = code;
  m.suma_angajator = employer;
  m.suma_fnuass = fnuass;
  return m;
}

}  // namespace

// The cases sit on both sides of the July 2026 change: June still has 4050, 300 and 4300, July
// already has 4325, 200 and 4600. The two rates are the same in every case.
TEST(PayrollConstants, DatedRowsAndTheMonthsNoRowCovers) {
  struct Case {
    int year;
    unsigned month;
    const char *min_wage, *carve_out, *ceiling;
  } cases[] = {
      {2025, 1, "4050", "300", "4300"}, {2025, 12, "4050", "300", "4300"}, {2026, 6, "4050", "300", "4300"},
      {2026, 7, "4325", "200", "4600"}, {2026, 12, "4325", "200", "4600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    const auto got = salary_constants(c.year, c.month);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->min_wage, dec(c.min_wage));
    EXPECT_EQ(got->carve_out, dec(c.carve_out));
    EXPECT_EQ(got->carve_out_ceiling, dec(c.ceiling));
    EXPECT_EQ(got->cas_rate, dec("0.25"));
    EXPECT_EQ(got->cam_rate, dec("0.0225"));
  }
  // A month past the table reuses its last row, and says so; one before it has none.
  const auto past = salary_constants(2027, 1);
  // An ASSERT, since the lines below dereference the value and must not run without it.
  ASSERT_TRUE(past);
  EXPECT_TRUE(past->reused);
  EXPECT_EQ(past->min_wage, dec("4325"));
  EXPECT_EQ(past->carve_out, dec("200"));
  EXPECT_EQ(past->carve_out_ceiling, dec("4600"));
  EXPECT_EQ(past->row_from, "2026-07");
  EXPECT_EQ(reused_constants_warnings(*past).size(), 4u);
  EXPECT_FALSE(salary_constants(2026, 12)->reused);
  EXPECT_TRUE(reused_constants_warnings(*salary_constants(2026, 12)).empty());
  EXPECT_FALSE(salary_constants(2024, 12));
  EXPECT_FALSE(salary_constants(2026, 13));
  EXPECT_FALSE(salary_constants(2026, 0));
  // The simulator goes on with the newest row.
  EXPECT_EQ(salary_constants_or_fallback(2027, 1).min_wage, dec("4325"));
  EXPECT_EQ(missing_constants_text(2027, 1),
            "Constantele salariale pentru 2027-01 nu sunt definite — statul de salarii și D112 nu pot fi calculate.");
}

// Row 3 traced: 4050 less the exempt 300 leaves a base of 3750. CAS is 937.50, rounded to 938, and
// CASS 375. The taxable base is 3750 - 938 - 375 - 810 = 1627 and the tax 162.70, rounded to 163.
// Net is 3750 - 938 - 375 - 163 + 300 = 2574; CAM is 84.375, rounded to 84, so the cost is 4134.
// Contributions and tax round to whole lei before they are used further, halves going up, while
// net and taxable base keep their cents.
TEST(SalaryFormula, WorkedExamples) {
  struct Case {
    const char *gross, *deduction, *exempt;
    const char *cas, *cass, *ded, *taxable, *tax, *net, *cam, *cost, *nt;
  } cases[] = {
      {"5000", "0", "0", "1250.00", "500.00", "0.00", "3250.00", "325.00", "2925.00", "113.00", "5113.00", "0.00"},
      {"4050", "600", "200", "963.00", "385.00", "600.00", "1902.00", "190.00", "2512.00", "87.00", "4137.00",
       "200.00"},
      {"4050", "810", "300", "938.00", "375.00", "810.00", "1627.00", "163.00", "2574.00", "84.00", "4134.00",
       "300.00"},
      {"4325", "865", "200", "1031.00", "413.00", "865.00", "1816.00", "182.00", "2699.00", "93.00", "4418.00",
       "200.00"},
      {"1000", "2000", "0", "250.00", "100.00", "650.00", "0.00", "0.00", "650.00", "23.00", "1023.00", "0.00"},
      {"1234.56", "123.45", "0", "309.00", "123.00", "123.45", "679.11", "68.00", "734.56", "28.00", "1262.56",
       "0.00"},
      {"100", "0", "200", "0.00", "0.00", "0.00", "0.00", "0.00", "100.00", "0.00", "100.00", "100.00"},
      {"4050", "0", "0", "1013.00", "405.00", "0.00", "2632.00", "263.00", "2369.00", "91.00", "4141.00", "0.00"},
      {"-5", "0", "0", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
      {"5000", "0", "300", "1175.00", "470.00", "0.00", "3055.00", "306.00", "3049.00", "106.00", "5106.00",
       "300.00"},
      {"5000.555", "0", "0", "1250.00", "500.00", "0.00", "3250.56", "325.00", "2925.56", "113.00", "5113.56",
       "0.00"},
  };
  // Three rows test the limits. A deduction of 2000 on a gross of 1000 is cut to the 650 left
  // after CAS and CASS, so the taxable base stops at zero. An exempt amount of 200 on a gross of
  // 100 is cut to 100. A negative gross gives zeros throughout.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.gross) + "/" + c.deduction + "/" + c.exempt);
    // All rows run on one set of constants, with exempt amounts of both 200 and 300, so the
    // formula takes the exempt amount as given and leaves eligibility to the caller.
    const auto j = salary_breakdown_json(
        compute_salary_breakdown({dec(c.gross), dec(c.deduction), dec(c.exempt)}, latest_salary_constants()));
    EXPECT_EQ(j["cas"], c.cas);
    EXPECT_EQ(j["cass"], c.cass);
    EXPECT_EQ(j["personalDeduction"], c.ded);
    EXPECT_EQ(j["taxableBase"], c.taxable);
    EXPECT_EQ(j["incomeTax"], c.tax);
    EXPECT_EQ(j["net"], c.net);
    EXPECT_EQ(j["cam"], c.cam);
    EXPECT_EQ(j["totalEmployerCost"], c.cost);
    EXPECT_EQ(j["nonTaxable"], c.nt);
  }
}

// The percentage applies to the minimum wage, not to the gross: 3000 with two dependants gives 30
// % of 4050, 1215. It starts at 20 %, gains 5 points per dependant and stops growing at four, so 7
// gives the same 1823 as 4. For 4923 the excess over 4050 is 873, which is 18 started steps of 50,
// so 20 - 9 = 11 % of 4050 is 445.50, rounded to 446.
TEST(SalaryTables, PersonalDeductionLowersHalfAPointPerStartedFiftyLei) {
  struct Case {
    const char* gross;
    std::uint32_t deps;
    unsigned month;
    const char* expected;
  } cases[] = {
      {"4050", 0, 3, "810"},  {"4050", 1, 3, "1013"}, {"4050", 4, 3, "1823"}, {"4050", 7, 3, "1823"},
      {"3000", 2, 3, "1215"}, {"4051", 0, 3, "790"},  {"4100", 0, 3, "790"},  {"4100.01", 0, 3, "770"},
      {"4923", 0, 6, "446"},  {"5000", 0, 3, "425"},  {"6050", 4, 3, "1013"}, {"6050", 0, 3, "0"},
      {"6051", 4, 3, "0"},    {"4325", 0, 9, "865"},  {"5325", 1, 9, "649"},  {"-1", 0, 3, "810"},
  };
  for (const auto& c : cases) {
    // 4100 and 4100.01 pin the word "started": the first is still in step one (19.5 %, 790), the
    // second opens step two (19 %, 770). At 6050, the minimum wage plus 2000, four dependants
    // still get 25 %; one leu more gives zero whatever their number.
    SCOPED_TRACE(std::string(c.gross) + " deps " + std::to_string(c.deps));
    EXPECT_EQ(personal_deduction_lei(dec(c.gross), c.deps, k(2026, c.month)), dec(c.expected));
  }
  // An amount that is already known goes through the same limit: it is kept at 6050, dropped at
  // 6051, and a negative one counts as zero.
  EXPECT_EQ(allowed_personal_deduction(dec("500"), dec("6050"), k(2026, 3)), dec("500"));
  EXPECT_EQ(allowed_personal_deduction(dec("500"), dec("6051"), k(2026, 3)), dec("0"));
  EXPECT_EQ(allowed_personal_deduction(dec("-5"), dec("4000"), k(2026, 3)), dec("0"));
}

// The contract type must be exactly "N", without a trailing space or lower case, while the base
// salary is compared by value, so 4050.00 matches 4050. The ceiling is inclusive: 4300 qualifies
// and 4300.01 does not. A gross below the exempt amount caps it, so 150 gives 150. In September a
// base of 4050 gives zero, because the minimum wage is then 4325.
TEST(SalaryTables, TaxExemptAmountOnlyAtTheMinimumWageFullTime) {
  struct Case {
    bool qualifies;
    const char *tip, *base, *gross;
    unsigned month;
    const char* expected;
  } cases[] = {
      {true, "N", "4050", "4300", 3, "300"},   {true, "N", "4050", "4300.01", 3, "0"},
      {true, "N", "4050", "150", 3, "150"},    {true, "N", "4050.00", "4050", 3, "300"},
      {true, "N ", "4050", "4050", 3, "0"},    {true, "n", "4050", "4050", 3, "0"},
      {true, "P1", "4050", "4050", 3, "0"},    {false, "N", "4050", "4050", 3, "0"},
      {true, "N", "4050", "0", 3, "0"},        {true, "N", "4325", "4600", 9, "200"},
      {true, "N", "4050", "4050", 9, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tip) + " " + c.base + " " + c.gross);
    EXPECT_EQ(compute_carve_out(c.qualifies, c.tip, dec(c.base), dec(c.gross), k(2026, c.month)), dec(c.expected));
  }
}

TEST(SalarySimulator, FromGrossAndFromNet) {
  SalarySimOpts march;
  march.year = 2026;
  march.month = 3;
  march.beneficiar_suma_netaxabila = true;
  // The blanks around the number are part of the test: the input is trimmed before it is parsed.
  // The expected values are those of row 3 in the formula table, here with the deduction and the
  // exempt amount worked out by the simulator.
  auto s = simulate_salary(" 4050 ", march);
  EXPECT_EQ(s["nonTaxable"], "300.00");
  EXPECT_EQ(s["deducereTabel"], "810.00");
  EXPECT_EQ(s["deducerePersonala"], "810.00");
  EXPECT_EQ(s["deducereEfectiva"], "810.00");
  EXPECT_EQ(s["cas"], "938.00");
  EXPECT_EQ(s["cass"], "375.00");
  EXPECT_EQ(s["impozitBase"], "1627.00");
  EXPECT_EQ(s["impozit"], "163.00");
  EXPECT_EQ(s["net"], "2574.00");
  EXPECT_EQ(s["cam"], "84.00");
  EXPECT_EQ(s["totalEmployerCost"], "4134.00");
  EXPECT_EQ(s["carveoutApplied"], true);
  // One ban above the minimum wage is enough to lose the exempt amount.
  EXPECT_EQ(simulate_salary("4050.01", march)["carveoutApplied"], false);
  // The expected 425 is 10.5 % of 4050, so the default options have to resolve to a month with
  // that minimum wage.
  s = simulate_salary("5000", SalarySimOpts{});
  EXPECT_EQ(s["deducereTabel"], "425.00");
  EXPECT_EQ(s["impozitBase"], "2825.00");
  EXPECT_EQ(s["net"], "2967.00");

  // The answer is a gross in whole lei. For 2925: a gross of 4923 has CAS 1231, CASS 492,
  // deduction 446 and tax 275, which leaves 2925. The formula table reaches the same net from 5000
  // because its row has no deduction.
  struct Net {
    const char* target;
    bool march_flag;
    const char* gross;
  } nets[] = {
      {"2925", false, "4923.00"}, {"3000", false, "5063.00"}, {"2574", true, "4279.00"},
      {"2574.4", true, "4279.00"}, {"2574.5", true, "4280.00"}, {"0", false, "0.00"},
      {"585000", false, "1000000.00"},
  };
  // A net of 2574 also belongs to a gross of 4050 with the exempt amount, yet the expected answer
  // is 4279, which reaches it without one (CAS 1070, CASS 428, tax 207). The target itself rounds
  // to whole lei first: 2574.4 still gives 4279, 2574.5 counts as 2575 and gives 4280.
  for (const auto& c : nets) {
    SCOPED_TRACE(c.target);
    const auto r = simulate_salary_from_net(c.target, c.march_flag ? march : SalarySimOpts{});
    EXPECT_EQ(r["gross"], c.gross);
  }
  EXPECT_EQ(simulate_salary_from_net("2925", SalarySimOpts{})["deducereTabel"], "446.00");
  // A net of zero gives a gross of zero, and the table deduction is still the full 20 % of the
  // minimum wage.
  EXPECT_EQ(simulate_salary_from_net("0", SalarySimOpts{})["deducereTabel"], "810.00");

  // Scientific notation gets its own hint, in either letter case. A decimal comma is refused
  // rather than read as a point.
  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {
      {"5e3", "Brut invalid — folosiți formatul 1234.56 (fără notație științifică)."},
      {"1E3", "Brut invalid — folosiți formatul 1234.56 (fără notație științifică)."},
      {"", "Brut invalid — folosiți formatul 1234.56."},
      {"12,50", "Brut invalid — folosiți formatul 1234.56."},
      {"abc", "Brut invalid — folosiți formatul 1234.56."},
      {"-1", "Brut nu poate fi negativ."},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    EXPECT_EQ(validation_text([&] { simulate_salary(b.text, {}); }), b.message);
  }
  // The upper limit is the net of a gross of 1000000: less 250000, 100000 and 65000 it is 585000,
  // accepted above. One leu more is refused.
  EXPECT_EQ(validation_text([] { simulate_salary_from_net("585001", {}); }),
            "Netul dorit depășește domeniul de calcul (max 1.000.000 lei brut).");
  EXPECT_EQ(validation_text([] { simulate_salary_from_net("-3", {}); }), "Net nu poate fi negativ.");
}

// ---- the month engine ------------------------------------------------------------

TEST(PayrollMonthEngine, LeaveMonthAndItsVariants) {
  // The March row also serves the 21-day example below, since the constants do not change between
  // January and June 2026.
  const auto k6 = k(2026, 3);
  // 4050 for 18 of 21 working days, whole lei: 3471; a certificate of 500.
  const std::vector<LeaveSummary> one = {{dec("300"), dec("200"), 3, true, true}};
  // Salary and certificate share the CAS and CASS bases: 3971 × 25 % is 992.75, rounded to 993,
  // and 10 % gives 397. CAM is taken on the salary alone, 3471 × 2.25 %, rounded to 78. Net is
  // 3971 - 993 - 397 - 258 = 2323.
  auto m = compute_leave_month(one, dec("3471"), dec("0"), dec("0"), k6);
  EXPECT_EQ(m.salary_worked, dec("3471"));
  EXPECT_EQ(m.cas, dec("993"));
  EXPECT_EQ(m.cass, dec("397"));
  EXPECT_EQ(m.cam, dec("78"));
  EXPECT_EQ(m.taxable_base, dec("2581"));
  EXPECT_EQ(m.income_tax, dec("258"));
  EXPECT_EQ(m.net, dec("2323"));
  // With both flags off, the 500 leaves the CASS base (347) and the taxable base, 3971 - 500 - 993
  // - 347 = 2131. It stays in the CAS base and in the net.
  m = compute_leave_month({{dec("300"), dec("200"), 3, false, false}}, dec("3471"), dec("0"), dec("0"), k6);
  EXPECT_EQ(m.cass, dec("347"));
  EXPECT_EQ(m.taxable_base, dec("2131"));
  EXPECT_EQ(m.net, dec("2418"));
  // The exempt 300 comes off the salary part before contributions and returns in the net: 3971 -
  // 918 - 367 - 239 = 2447.
  m = compute_leave_month(one, dec("3471"), dec("0"), dec("300"), k6);
  EXPECT_EQ(m.salary_base, dec("3171"));
  EXPECT_EQ(m.cas, dec("918"));
  EXPECT_EQ(m.net, dec("2447"));
  // A whole month of leave: contributions and tax come from the 500 alone, 500 - 125 - 50 - 33 =
  // 292.
  m = compute_leave_month(one, dec("0"), dec("0"), dec("0"), k6);
  EXPECT_EQ(m.cas, dec("125"));
  EXPECT_EQ(m.net, dec("292"));
  // The deduction is capped at what CAS and CASS leave over: 857 + 500 - 339 - 136 = 882. The tax
  // is then zero, not negative.
  m = compute_leave_month(one, dec("857"), dec("5000"), dec("0"), k6);
  EXPECT_EQ(m.deduction_applied, dec("882"));
  EXPECT_EQ(m.income_tax, dec("0"));
  // Extra income joins the bases once: 3471 + 502 + 2.
  m = compute_leave_month({{dec("302"), dec("200"), 3, true, true}}, dec("3471"), dec("0"), dec("0"), k6, dec("2"));
  // The extra 2 lei decide the rounding: 3975 × 25 % is 993.75, rounded to 994, while 3973 would
  // give 993.
  EXPECT_EQ(m.cas, dec("994"));
}

// The minimum base is the minimum wage less the exempt amount: 4050 - 300 = 3750 in March, 4325 -
// 200 = 4125 in September. The top-up covers the gap, so for 2000 in March it is 1750 × 25 % =
// 437.50, rounded to 438, and 1750 × 10 % = 175. Full-time contracts, excepted employees and a
// zero base get none. For 10 of 21 days 3750 comes down to about 1786, which 2000 already exceeds.
TEST(PayrollMonthEngine, PartTimeMinimumBase) {
  struct Case {
    const char* base;
    const char* tip;
    bool exempt;
    unsigned month;
    std::uint32_t days, wd;
    bool applies;
    const char *minimum, *cas, *cass;
  } cases[] = {
      {"2000", "P4", false, 3, 22, 22, true, "3750", "438", "175"},
      {"2000", "P4", false, 9, 22, 22, true, "4125", "531", "213"},
      {"2000", "P4", false, 3, 10, 21, false, "", "", ""},
      {"2000", "N", false, 3, 22, 22, false, "", "", ""},
      {"2000", "P4", true, 3, 22, 22, false, "", "", ""},
      {"0", "P4", false, 3, 22, 22, false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tip) + " " + c.base + " month " + std::to_string(c.month));
    const auto got = part_time_minimum_base(dec(c.base), c.tip, c.exempt, c.days, c.wd, k(2026, c.month));
    ASSERT_EQ(got.has_value(), c.applies);
    // Rows without a top-up end here; the lines below dereference the result.
    if (!got) continue;
    EXPECT_EQ(got->minimum_base_amount, dec(c.minimum));
    EXPECT_EQ(got->cas_top_up, dec(c.cas));
    EXPECT_EQ(got->cass_top_up, dec(c.cass));
  }
}

// One March run holds all the employees, each set up for a single rule and found again by id, so
// the order of the rows does not matter.
TEST(PayrollMonthEngine, ContractDaysExemptAmountAndExtraIncome) {
  PayrollMonthInputs in;
  auto hired = employee("h", "4400");
  hired.employment_date = "2026-03-16";
  auto ended = employee("x", "5000");
  ended.contract_end_date = "2026-02-28";
  auto later = employee("l", "5000");
  later.employment_date = "2026-04-01";
  auto inactive = employee("i", "5000");
  inactive.active = false;
  auto min = employee("m", "4050");
  min.beneficiar_suma_netaxabila = true;
  auto extra = employee("e", "4050");
  extra.beneficiar_suma_netaxabila = true;
  auto sick = employee("s", "4050");
  sick.beneficiar_suma_netaxabila = true;
  auto a = employee("a", "2022");
  auto b = employee("b", "2022");
  in.employees = {hired, ended, later, inactive, min, extra, sick, a, b};
  in.extra_income = {{"e", "100"}};
  Pontaj p;
  // The timesheet belongs to one employee; the others have their days derived from contract dates
  // and leave.
  p.employee_id = "m";
  p.worked_days = 11;
  in.pontaje = {p};
  in.medical_leaves = {leave("s", "2026-03-02", "2026-03-04", "01", "300", "200")};
  const auto pm = compute_payroll_month(in, 2026, 3, k(2026, 3));
  ASSERT_EQ(pm.working_days, 22u);
  // The map points into pm.employees, so pm must outlive it and stay unchanged.
  std::map<std::string, const EmployeePayroll*> by;
  for (const auto& e : pm.employees) by[e.employee_id] = &e;
  // Outside the contract and inactive: no row.
  EXPECT_EQ(by.count("x"), 0u);
  EXPECT_EQ(by.count("l"), 0u);
  EXPECT_EQ(by.count("i"), 0u);
  // Nine employees less the three without a row. The check is fatal on purpose: the lookups below
  // use operator[], which would insert a null pointer for a missing id and then dereference it.
  ASSERT_EQ(pm.employees.size(), 6u);
  // Hired on the 16th without a timesheet: 12 of 22 working days.
  EXPECT_EQ(by["h"]->days_worked, 12u);
  EXPECT_EQ(by["h"]->gross, dec("2400"));
  // Half the month worked: half the exempt amount.
  EXPECT_EQ(by["m"]->non_taxable, dec("150"));
  // Extra income keeps the exempt amount out of the base: (4050 - 300 + 100) × 25 %.
  EXPECT_EQ(by["e"]->cas_due, dec("963"));
  // The amount due counts the extra income, while the amount withheld is taken on 3750 alone:
  // 937.50, rounded to 938.
  EXPECT_EQ(by["e"]->cas, dec("938"));
  // Leave of 3 working days out of 22: the exempt amount prorated, 300 × 19 / 22.
  EXPECT_EQ(by["s"]->non_taxable, dec("259"));
  EXPECT_TRUE(by["s"]->has_medical_leave);
  // Two CAM bases of 2022 round once: 91, not 45 + 45.
  EXPECT_EQ(by["a"]->cam, dec("45"));
  PayrollMonthInputs two;
  two.employees = {a, b};
  EXPECT_EQ(compute_payroll_month(two, 2026, 3, k(2026, 3)).total_cam, dec("91"));
}

TEST(PayrollMonthEngine, LeaveExemptAmountFollowsTheDaysWorked) {
  PayrollMonthInputs in;
  auto s = employee("s", "4050");
  s.beneficiar_suma_netaxabila = true;
  in.employees = {s};
  // June 2026 has 21 working days; a certificate of three of them.
  in.medical_leaves = {leave("s", "2026-06-02", "2026-06-04", "01", "300", "200")};
  const auto pm = compute_payroll_month(in, 2026, 6, k(2026, 6));
  // June 2026 has 22 weekdays; 1 June is a public holiday in Romania, which leaves 21.
  ASSERT_EQ(pm.working_days, 21u);
  ASSERT_EQ(pm.employees.size(), 1u);
  // 300 × 18 / 21 is 257.14, rounded to whole lei.
  EXPECT_EQ(pm.employees[0].non_taxable, dec("257"));
}

// The stored deduction of 425 makes the tax 283, so the debit on 421 is 1250 + 500 + 283 = 2033.
// Debits and credits both add up to 7146.
TEST(PayrollNote, TheFiveThousandExampleAndTheDeductionAccounts) {
  PayrollMonthInputs in;
  in.employees = {employee("a", "5000")};
  in.employees[0].personal_deduction = "425";
  auto pm = compute_payroll_month(in, 2026, 3, k(2026, 3));
  const auto lines = payroll_note_lines(pm, default_payroll_config());
  std::vector<std::string> got;
  for (const auto& l : lines)
    got.push_back(std::to_string(l.record_id) + " " + l.account_code + " " +
                  (l.debit.is_zero() ? "C " + support::two_decimals(l.credit) : "D " + support::two_decimals(l.debit)));
  EXPECT_EQ(got, (std::vector<std::string>{"1 641 D 5000.00", "2 421 C 5000.00", "3 421 D 2033.00",
                                           "4 4315 C 1250.00", "5 4316 C 500.00", "6 444 C 283.00",
                                           "7 646 D 113.00", "8 436 C 113.00"}));

  // The two 462 lines must merge into one credit of 15, and 421 is debited once with the total of
  // 65. The credits follow the account code as text, which puts 4282 before 462, and not the order
  // given here.
  pm.retineri_lines = {{"462", dec("10")}, {"4282", dec("20")}, {"427", dec("30")}, {"462", dec("5")}};
  const auto with = payroll_note_lines(pm, default_payroll_config());
  ASSERT_EQ(with.size(), 12u);
  EXPECT_EQ(with[8].account_code, "421");
  EXPECT_EQ(with[8].debit, dec("65"));
  EXPECT_EQ(with[9].account_code, "427");
  EXPECT_EQ(with[10].account_code, "4282");
  EXPECT_EQ(with[11].account_code, "462");
  EXPECT_EQ(with[11].credit, dec("15"));

  // Just the indemnity totals are set, so the size check also shows that zero amounts produce no
  // lines. The two shares are debited separately, and their sum is credited to 423.
  PayrollMonth sick;
  sick.total_indemnity_employer = dec("200");
  sick.total_indemnity_fnuass = dec("800");
  const auto s = payroll_note_lines(sick, default_payroll_config());
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].account_code, "6458");
  EXPECT_EQ(s[1].account_code, "4382");
  EXPECT_EQ(s[2].account_code, "423");
  EXPECT_EQ(s[2].credit, dec("1000"));
}

TEST(PayrollRunPeriod, OnlyAWholeMonth) {
  const std::string whole =
      "Perioada statului de salarii trebuie să fie o lună întreagă (prima și ultima zi, AAAA-LL-ZZ).";
  // The list covers an empty end, a short month, a late start, two months, month 13, 29 February
  // in a common year and a month without its leading zero. All give the same message.
  for (auto [from, to] : std::vector<std::pair<const char*, const char*>>{
           {"2026-03-01", ""}, {"2026-03-01", "2026-03-30"}, {"2026-03-02", "2026-03-31"},
           {"2026-03-01", "2026-04-30"}, {"2026-13-01", "2026-13-31"}, {"2026-02-01", "2026-02-29"},
           {"2026-3-01", "2026-03-31"}, {"", ""}}) {
    SCOPED_TRACE(std::string(from) + ".." + to);
    // Structured bindings are captured through init-captures because C++17 does not allow a lambda
    // to capture them directly.
    EXPECT_EQ(validation_text([from = from, to = to] { parse_run_period(from, to); }), whole);
  }
  // A leap February counts as whole with its 29th day.
  EXPECT_EQ(parse_run_period("2024-02-01", "2024-02-29").source_id(), "2024-02-01_2024-02-29");
  EXPECT_EQ(validation_text([] { month_period(2026, 13); }), "Luna trebuie să fie între 1 și 12.");
}

TEST(D112Text, DatesDailyBasesAndCamRounding) {
  EXPECT_EQ(d112_date("2024-02-01"), "01.02.2024");
  // Text that is not in the dashed form comes back unchanged.
  EXPECT_EQ(d112_date("2024/02/01"), "2024/02/01");
  EXPECT_EQ(d112_daily_base(10000, 3), "3333.33");
  EXPECT_EQ(d112_daily_base(2, 3), "0.67");
  // Zero days give "0" instead of a division by zero.
  EXPECT_EQ(d112_daily_base(5, 0), "0");
  D112Declaration d;
  d.xml_namespace = "mfp:anaf:dgti:declaratie_unica:declaratie:v7";
  d.root_element = "declaratieUnica";
  D112Insured a;
  a.cnp = "1800101221144";
  // The base of 22 is chosen for rounding: 22 × 2.25 % is 0.495 and rounds to 0, while the sum of
  // 44 gives 0.99 and rounds to 1. The declaration therefore has to add up the bases first, across
  // offices too.
  a.cam_base = 22;
  a.sediu_cif = "200";
  D112Insured b = a;
  b.sediu_cif = " 1000 ";
  D112Insured c = a;
  c.sediu_cif = "";
  c.cam_base = 0;
  d.insured = {a, b, c};
  const std::string xml = write_d112_xml(d);
  EXPECT_NE(xml.find("C4_baza=\"44\" C4_ct=\"1\""), std::string::npos) << xml;
  d.insured = {a};
  d.insured[0].sediu_cif = "";
  EXPECT_NE(write_d112_xml(d).find("C4_baza=\"22\" C4_ct=\"0\""), std::string::npos);
  d.insured = {a, b, c};
  // Offices are sorted by their trimmed code as text, so "1000" comes before "200" although it is
  // the larger number and was added second.
  const auto f1000 = xml.find("F2_cif=\"1000\" F2_id=\"1\"");
  const auto f200 = xml.find("F2_cif=\"200\" F2_id=\"2\"");
  // Both searches must succeed before the order means something: a missing 200 would be npos, and
  // the comparison below would still hold.
  EXPECT_NE(f1000, std::string::npos);
  EXPECT_NE(f200, std::string::npos);
  EXPECT_LT(f1000, f200);
  EXPECT_EQ(xml.find("angajatorC2"), std::string::npos);
}

// The rows exercise the text format: a comma inside a name, a name that starts with an equals sign
// and holds quotes, a negative salary, missing hire dates and contract types in unusual spellings.
// The last two share name, date and salary, so the expected file also fixes how such a tie is
// ordered.
TEST(RegesRegister, ByteExactFile) {
  auto a = employee("1", "4500.50");
  a.full_name = "Zamfir, Ion";
  a.functia = "Programator";
  a.cod_cor = "251201";
  a.employment_date = "2024-02-01";
  auto b = employee("2", "-100");
  b.full_name = "=HYPERLINK(\"x\")";
  b.tip_contract = "P4";
  b.ore_norma = 4;
  b.contract_end_date = "2026-12-31";
  b.employment_date = "2026-01-05";
  auto c = employee("3", "3000");
  c.employment_date.reset();
  c.full_name = "ana";
  c.tip_contract = "n";
  auto d = employee("4", "3000");
  d.employment_date.reset();
  d.full_name = "ana";
  d.tip_contract = "P";
  const std::string text = reges_register_text({a, b, c, d});
  // Binary mode keeps line endings untranslated, which a byte-for-byte comparison needs on every
  // platform.
  std::ifstream in(std::string(TAVORIN_SOURCE_DIR) + "/tests/fixtures/payroll/reges_register.csv", std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(text, want.str());
}

// ---- D112 from the month: golden files and the note's sums ---------------------

namespace {

// Year and month are left for the caller to set. The ampersand in the company name makes the
// golden files cover XML escaping.
D112Declaration header() {
  D112Declaration d;
  d.xml_namespace = "mfp:anaf:dgti:declaratie_unica:declaratie:v7";
  d.root_element = "declaratieUnica";
  d.declarant_last_name = "Popescu";
  d.declarant_first_name = "Ana-Maria";
  d.declarant_function = "Administrator";
  d.cif = "18547290";
  d.caen = "6201";
  d.company_name = "Firma Salarii & Fiii SRL";
  d.casa_ang = "CJ";
  return d;
}


// The month's D112 text against its golden file (TAVORIN_WRITE_GOLDEN=1
// writes it), and the note's credits on the contribution accounts against
// the declared obligations: CAS 412 + 458, CASS 432 + 459, tax 602, CAM 480.
void check_month(const char* golden, const PayrollMonthInputs& in, int year, unsigned month) {
  SCOPED_TRACE(golden);
  const auto pm = compute_payroll_month(in, year, month, k(year, month));
  D112Declaration d = header();
  d.year = year;
  d.month = month;
  add_d112_insured(d, pm);
  const std::string xml = support::indent_xml(write_d112_xml(d));
  const std::string path = std::string(TAVORIN_SOURCE_DIR) + "/tests/fixtures/payroll/" + golden;
  // The temporary stream is flushed and closed at the end of this statement, so the read below
  // sees the new file. In such a run the golden comparison checks the output against itself; the
  // sums further down still test it.
  if (std::getenv("TAVORIN_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << xml;
  EXPECT_EQ(xml, slurp(path));
  // The file must not start with a UTF-8 byte order mark.
  EXPECT_NE(xml.substr(0, 3), "\xEF\xBB\xBF");

  const auto cfg = default_payroll_config();
  std::map<std::string, Decimal> credit;
  // Several lines may credit one account, so they are added up; a new key starts from a zero
  // Decimal.
  for (const auto& l : payroll_note_lines(pm, cfg)) credit[l.account_code] += l.credit;
  // Reads the amount from the written XML, so the comparison covers the writer too. The key
  // includes the next attribute's name, which ties the match to the declared obligation.
  auto oblig = [&](const char* code) -> Decimal {
    const std::string key = std::string("A_codOblig=\"") + code + "\" A_codBugetar=\"";
    const auto at = xml.find(key);
    // An obligation that is not declared counts as zero, so a sum such as 412 + 458 also holds in
    // a month that has only one of them.
    if (at == std::string::npos) return {};
    // 11 is the length of A_datorat=" with its opening quote, so the value starts right after it.
    const auto v = xml.find("A_datorat=\"", at) + 11;
    return Decimal::parse_or_zero(xml.substr(v, xml.find('"', v) - v));
  };
  EXPECT_EQ(credit[cfg.cas], oblig("412") + oblig("458"));
  EXPECT_EQ(credit[cfg.cass], oblig("432") + oblig("459"));
  EXPECT_EQ(credit[cfg.impozit], oblig("602"));
  EXPECT_EQ(credit[cfg.cam], oblig("480"));
}

}  // namespace

// The first employee tests clean-up of the input, with a double space and a tab in the name and
// blanks around the CNP. The second has a one-word name, the exempt amount, a dependant and a
// supplementary deduction for children.
TEST(D112Golden, NoLeave) {
  PayrollMonthInputs in;
  auto a = employee("a", "5000");
  a.full_name = "Ionescu  Maria\tElena";
  a.cnp = " 2900101221142 ";
  a.personal_deduction = "425";
  a.employment_date = "2024-02-01";
  auto b = employee("b", "4050");
  b.full_name = "Pop";
  b.beneficiar_suma_netaxabila = true;
  b.persoane_intretinere = 1;
  b.deducere_suplimentara_copii = "100";
  in.employees = {a, b};
  check_month("d112_no_leave.xml", in, 2026, 3);
}

// Both part-time employees earn 2000, below the 3750 minimum base, but the second has an
// exception, so one is topped up and the other is not. The second also has a leave borne by FNUASS
// alone.
TEST(D112Golden, LeaveAndPartTime) {
  PayrollMonthInputs in;
  auto s = employee("s", "4050");
  s.full_name = "Bolnav Ion";
  auto p = employee("p", "2000");
  p.full_name = "Partial Ana";
  p.tip_contract = "P4";
  p.ore_norma = 4;
  auto q = employee("q", "2000");
  q.full_name = "Partial Concediu";
  q.tip_contract = "P4";
  q.ore_norma = 4;
  q.exceptie_cas_min = "elev_student";
  in.employees = {s, p, q};
  auto l1 = leave("s", "2026-06-02", "2026-06-04", "01", "300", "200");
  l1.serie = "CC";
  l1.numar = "123";
  l1.procent = 55;
  l1.zile_angajator = 3;
  // Over three base days this gives the daily base 3333.33 checked in the text test.
  l1.baza_calcul = "10000";
  l1.zile_baza = 3;
  l1.data_acordare = "2026-06-02";
  auto l2 = leave("q", "2026-06-08", "2026-06-09", "08", "0", "150");
  l2.serie = "CC";
  l2.numar = "124";
  l2.zile_fnuass = 2;
  in.medical_leaves = {l1, l2};
  check_month("d112_leave_part_time.xml", in, 2026, 6);
}

// Combines two offices, one with blanks around its code, with extra income for two employees who
// have no office. One of them has the exempt amount, the other a leave in the same month and an
// amount with cents.
TEST(D112Golden, OfficesAndExtraIncome) {
  PayrollMonthInputs in;
  auto a = employee("a", "6000");
  a.sediu_cif = "200";
  auto b = employee("b", "7000");
  b.sediu_cif = " 1000 ";
  auto c = employee("c", "4050");
  c.beneficiar_suma_netaxabila = true;
  auto e = employee("e", "4050");
  e.full_name = "Cu Diurna";
  in.employees = {a, b, c, e};
  in.extra_income = {{"c", "100"}, {"e", "250.40"}};
  in.medical_leaves = {leave("e", "2026-03-09", "2026-03-10", "01", "302", "200")};
  in.medical_leaves[0].procent = 55;
  in.medical_leaves[0].zile_angajator = 2;
  check_month("d112_offices_extra.xml", in, 2026, 3);
}

TEST(D112Golden, RefusesAWrongCnp) {
  PayrollMonthInputs in;
  auto a = employee("a", "5000");
  a.full_name = "Greșit Ion";
  // The number has 13 digits but the wrong last one: the weighted sum of the first twelve is 136,
  // and 136 mod 11 is 4, not 3. The refusal must name the employee and the number, so that the
  // user can find the record.
  a.cnp = "1800101221143";
  in.employees = {a};
  D112Declaration d = header();
  EXPECT_EQ(validation_text([&] { add_d112_insured(d, compute_payroll_month(in, 2026, 3, k(2026, 3))); }),
            "CNP invalid pentru angajatul „Greșit Ion” (1800101221143): trebuie 13 cifre cu cifra de control "
            "corectă.");
}
