/*
 * Works out a month's pay from its gross with decimal arithmetic and constants taken from a dated
 * table. A caller first obtains the constants, either from the lookup that can answer with nothing
 * or from the fallback that always answers, and passes them to the formulas, which depend on their
 * arguments alone. The simulator chains these steps: parse the text, resolve the constants, find
 * the exempt amount and the deduction, compute the breakdown and write it as JSON. Going from net
 * to gross repeats that chain inside a bisection. No state is kept between calls; the log warnings
 * are the only side effect.
 */
#include "payroll/salary.h"

#include <cstdio>

#include "error/app_error.h"
#include "support/fiscal_constants.h"
#include "support/json_args.h"
#include "support/log.h"
#include "support/ro_forms.h"

namespace tavorin::payroll {

namespace {

constexpr const char* kLogTarget = "payroll::salary";

// The table holds percents as text, while the formulas multiply by fractions: "2.25" becomes
// 0.0225.
Decimal percent(std::string_view text) { return Decimal::parse_or_zero(text).div100(); }

// `year` and `month` are the month asked for, not the row's own. The row's range is kept apart in
// row_from and row_until, so reused figures can still show where they come from.
SalaryConstants from_row(const fiscal::PayrollConstantsRow& r, int year, unsigned month) {
  SalaryConstants k;
  k.year = year;
  k.month = month;
  k.min_wage = Decimal::from_int(r.min_wage_lei);
  k.carve_out = Decimal::from_int(r.carve_out_lei);
  k.carve_out_ceiling = Decimal::from_int(r.carve_out_gross_ceiling);
  k.cas_rate = percent(r.cas_percent);
  k.cass_rate = percent(r.cass_percent);
  k.tax_rate = percent(r.income_tax_percent);
  k.cam_rate = percent(r.cam_percent);
  // One percentage each for 0, 1, 2 and 3 dependants, and the last for 4 or more.
  for (int i = 0; i < 5; ++i) k.deduction_percents[i] = r.deduction_percents[i];
  k.deduction_step_lei = Decimal::from_int(r.deduction_step_lei);
  k.deduction_step_points = Decimal::parse_or_zero(r.deduction_step_points);
  k.deduction_range_lei = Decimal::from_int(r.deduction_range_lei);
  k.row_from = std::string(r.from);
  k.row_until = std::string(r.until);
  return k;
}

// The zero padding lets two such texts be compared as strings in date order, "2026-07" before
// "2026-12", which salary_constants relies on.
std::string year_month(int year, unsigned month) {
  char ym[32];
  std::snprintf(ym, sizeof ym, "%04d-%02u", year, month);
  return ym;
}

// The months of a row as a payroll clerk names them: "2026 sem. II", "2025".
std::string row_months(const SalaryConstants& k) {
  // Only a whole year or a calendar half gets a short name. A row from 2025-03 to 2025-12 falls
  // through to "2025-03 – 2025-12". The fixed offsets need the "YYYY-MM" form.
  const std::string y = k.row_from.substr(0, 4);
  if (k.row_until.substr(0, 4) == y) {
    const std::string from = k.row_from.substr(5), until = k.row_until.substr(5);
    if (from == "01" && until == "12") return y;
    if (from == "01" && until == "06") return y + " sem. I";
    if (from == "07" && until == "12") return y + " sem. II";
  }
  return k.row_from + " – " + k.row_until;
}

// Whole lei with the thousands point: 4.325.
std::string lei(const Decimal& d) { return support::ro_number(d); }

// A percent without trailing zeros, with the decimal comma: "2,25".
std::string percent_text(const Decimal& fraction) { return support::ro_number(fraction * Decimal::from_int(100)); }

Decimal max0(const Decimal& d) { return d.is_negative() ? Decimal() : d; }
Decimal min_of(const Decimal& a, const Decimal& b) { return b < a ? b : a; }

}  // namespace

// A row that covers the month wins. Otherwise only a valid month later than the last row gets
// figures, so the rows have to be in date order for back() to be the newest. If the last row ended
// at 2026-12, 2027-01 would reuse it, while a month before the first row or in a gap between rows
// would give nothing.
std::optional<SalaryConstants> salary_constants(int year, unsigned month) {
  if (auto r = fiscal::payroll_constants_for(year, month)) return from_row(*r, year, month);
  // Comes before the text comparison below, which is in date order only for years of four digits
  // and real months.
  if (month < 1 || month > 12 || year < 1 || year > 9999) return std::nullopt;
  const auto rows = fiscal::payroll_constants_rows();
  const fiscal::PayrollConstantsRow& last = rows.back();
  if (!(last.until < year_month(year, month))) return std::nullopt;
  SalaryConstants k = from_row(last, year, month);
  // This flag is what makes reused_constants_warnings speak. The log lines below are written on
  // each call for such a month, not once per month.
  k.reused = true;
  const log::Fields f = {{"year", std::to_string(year)}, {"month", std::to_string(month)}};
  log::warn(kLogTarget,
            "min_wage_lei: an/lună neacoperit(ă) — folosesc " + lei(k.min_wage) + " (" + row_months(k) +
                "); actualizați cu noul salariu minim",
            f);
  log::warn(kLogTarget, "carve_out_lei: an neacoperit — se reutilizează valorile " + row_months(k), f);
  log::warn(kLogTarget, "carve_out_gross_ceiling: an neacoperit — se reutilizează valorile " + row_months(k), f);
  return k;
}

std::vector<std::string> reused_constants_warnings(const SalaryConstants& k) {
  if (!k.reused) return {};
  const std::string ym = year_month(k.year, k.month), from = row_months(k);
  return {
      "Constantele salariale pentru " + ym + " nu sunt încă în tabel: se reutilizează valorile din " + from + " (" +
          k.row_from + " – " + k.row_until + "). Verificați-le cu legislația în vigoare înainte de plată și de D112.",
      "Salariul minim brut: " + lei(k.min_wage) + " lei (" + from + "); actualizați cu noul salariu minim.",
      "Suma neimpozabilă pentru salariul minim: " + lei(k.carve_out) + " lei, pentru un brut de cel mult " +
          lei(k.carve_out_ceiling) + " lei (" + from + ").",
      "Cotele: CAS " + percent_text(k.cas_rate) + " %, CASS " + percent_text(k.cass_rate) + " %, impozit " +
          percent_text(k.tax_rate) + " %, CAM " + percent_text(k.cam_rate) +
          " %; deducerea personală (art. 77 Cod fiscal) după tabelul din " + from + ".",
  };
}

// Amounts go out as texts with two decimals, and the rates as percents again without trailing
// zeros: 0.0225 becomes "2.25". These use a decimal point, unlike the comma in the warnings'
// texts.
SalaryJson salary_constants_json(const SalaryConstants& k) {
  SalaryJson j = SalaryJson::object();
  j["period"] = year_month(k.year, k.month);
  j["minWage"] = support::two_decimals(k.min_wage);
  j["carveOut"] = support::two_decimals(k.carve_out);
  j["carveOutCeiling"] = support::two_decimals(k.carve_out_ceiling);
  j["casPercent"] = (k.cas_rate * Decimal::from_int(100)).normalized().to_string();
  j["cassPercent"] = (k.cass_rate * Decimal::from_int(100)).normalized().to_string();
  j["incomeTaxPercent"] = (k.tax_rate * Decimal::from_int(100)).normalized().to_string();
  j["camPercent"] = (k.cam_rate * Decimal::from_int(100)).normalized().to_string();
  j["fromPeriod"] = k.row_from;
  j["untilPeriod"] = k.row_until;
  j["reused"] = k.reused;
  j["warnings"] = reused_constants_warnings(k);
  return j;
}

// Year and month 0 say that the figures belong to no particular month.
SalaryConstants latest_salary_constants() {
  const auto rows = fiscal::payroll_constants_rows();
  return from_row(rows.back(), 0, 0);
}

// salary_constants already serves the months past the table, so the rest of this function is
// reached only for a month before it, in a gap, or outside the valid range.
SalaryConstants salary_constants_or_fallback(int year, unsigned month) {
  if (auto k = salary_constants(year, month)) return *k;
  const log::Fields f = {{"year", std::to_string(year)}, {"month", std::to_string(month)}};
  log::warn(kLogTarget,
            "min_wage_lei: an/lună neacoperit(ă) — folosesc valorile celei mai recente luni din tabel; "
            "actualizați cu noul salariu minim",
            f);
  log::warn(kLogTarget, "carve_out_lei: an neacoperit — se reutilizează valorile celei mai recente luni din tabel", f);
  log::warn(kLogTarget,
            "carve_out_gross_ceiling: an neacoperit — se reutilizează valorile celei mai recente luni din tabel", f);
  // The newest figures are labelled with the month asked for. `reused` stays false here, so for
  // such a month the notice is in the log alone.
  SalaryConstants k = latest_salary_constants();
  k.year = year;
  k.month = month;
  return k;
}

std::string missing_constants_text(int year, unsigned month) {
  return std::string("Constantele salariale pentru ") + year_month(year, month) +
         " nu sunt definite — statul de salarii și D112 nu pot fi calculate.";
}

// With the rates 25, 10, 10 and 2.25 percent, a gross of 5000 and no deduction or exempt amount:
// CAS 1250, CASS 500, taxable base 3250, tax 325, net 2925. CAM is 112.5, rounded to 113, and the
// employer's cost is 5113.
SalaryBreakdown compute_salary_breakdown(const PayrollInput& in, const SalaryConstants& k) {
  SalaryBreakdown b;
  const Decimal g = max0(in.gross);
  // The cap at the gross keeps `base` from going below zero.
  const Decimal nt = min_of(max0(in.non_taxable), g);
  const Decimal base = g - nt;
  // Rounding happens here, before anything is subtracted, so the printed figures add up exactly:
  // gross equals net plus CAS, CASS and tax.
  b.cas = round0(base * k.cas_rate);
  b.cass = round0(base * k.cass_rate);
  const Decimal available = max0(g - nt - b.cas - b.cass);
  const Decimal d = min_of(max0(in.personal_deduction), available);
  b.taxable_base = available - d;
  b.income_tax = round0(b.taxable_base * k.tax_rate);
  // Starts from the full gross: the exempt amount and the deduction lower what is charged but are
  // still paid out.
  b.net = g - b.cas - b.cass - b.income_tax;
  // CAM has the same base as CAS but is not withheld; it only adds to the employer's cost.
  b.cam = round0(base * k.cam_rate);
  b.total_employer_cost = g + b.cam;
  // The result carries the limited values, not the inputs, so a reader sees the deduction that was
  // really applied.
  b.gross = g;
  b.personal_deduction = d;
  b.non_taxable = nt;
  return b;
}

SalaryJson salary_breakdown_json(const SalaryBreakdown& b) {
  SalaryJson j = SalaryJson::object();
  j["gross"] = support::two_decimals(b.gross);
  j["cas"] = support::two_decimals(b.cas);
  j["cass"] = support::two_decimals(b.cass);
  j["personalDeduction"] = support::two_decimals(b.personal_deduction);
  j["taxableBase"] = support::two_decimals(b.taxable_base);
  j["incomeTax"] = support::two_decimals(b.income_tax);
  j["net"] = support::two_decimals(b.net);
  j["cam"] = support::two_decimals(b.cam);
  j["totalEmployerCost"] = support::two_decimals(b.total_employer_cost);
  j["nonTaxable"] = support::two_decimals(b.non_taxable);
  return j;
}

// The contractual salary has to equal the minimum wage exactly, while the month's gross may differ
// from it as long as it is above zero and no higher than the ceiling, the ceiling itself included.
Decimal compute_carve_out(bool qualifies, std::string_view tip_contract, const Decimal& base_salary,
                          const Decimal& gross, const SalaryConstants& k) {
  if (!qualifies || tip_contract != "N") return {};
  if (gross.is_zero() || gross.is_negative()) return {};
  if (base_salary != k.min_wage) return {};
  if (gross > k.carve_out_ceiling) return {};
  // The cap matters in a month with little pay: an exempt amount of 200 on a gross of 150 gives
  // 150.
  return min_of(k.carve_out, gross);
}

// Example with a minimum wage of 4000, no dependants (20 percent) and half a point per 50 lei: a
// gross of 4120 is 120 over, which starts 3 steps, so 18.5 percent remains and the deduction is
// 740. A gross of 4100 is exactly 2 steps, leaving 19 percent and 760.
Decimal personal_deduction_lei(const Decimal& gross, std::uint32_t dependants, const SalaryConstants& k) {
  const Decimal g = max0(gross);
  const Decimal& mw = k.min_wage;
  // The limit itself is still inside: at 2000 over, 40 steps take 20 points, which leaves 0 of 20
  // percent but 25 of 45.
  if (g > mw + k.deduction_range_lei) return {};
  Decimal p = Decimal::from_int(k.deduction_percents[dependants >= 4 ? 4 : dependants]);
  if (g > mw) {
    // Every started step above the minimum wage lowers the percentage.
    const Decimal over = g - mw;
    // Division towards zero counts the full steps, and the next line adds one for a remainder;
    // together they round up. The step must not be zero.
    Decimal steps = Decimal::divide(over, k.deduction_step_lei, 0, support::Rounding::TowardZero);
    if (steps * k.deduction_step_lei < over) steps += Decimal::from_int(1);
    p = max0(p - steps * k.deduction_step_points);
  }
  return round0(max0(mw * p / Decimal::from_int(100)));
}

// Below the limit the given deduction passes unchanged. For an amount from personal_deduction_lei
// this changes nothing, as the same limit holds there; it matters for a deduction that comes from
// elsewhere.
Decimal allowed_personal_deduction(const Decimal& deduction, const Decimal& gross, const SalaryConstants& k) {
  if (gross > k.min_wage + k.deduction_range_lei) return {};
  return max0(deduction);
}

// ---- the simulator ----------------------------------------------------------------

SalarySimOpts SalarySimOpts::decode(const SalaryJson& v) {
  SalarySimOpts o;
  if (v.is_null()) return o;
  args::expect_object(v, "SalarySimOpts");
  // A field left out becomes 0 or false; sim_context later replaces a 0 month or year with its
  // default.
  o.dependents = args::field<std::optional<std::uint32_t>>(v, "dependents").value_or(0);
  o.month = args::field<std::optional<std::uint32_t>>(v, "month").value_or(0);
  o.year = args::field<std::optional<std::int32_t>>(v, "year").value_or(0);
  o.beneficiar_suma_netaxabila = args::field<std::optional<bool>>(v, "beneficiarSumaNetaxabila").value_or(false);
  return o;
}

namespace {

struct SimContext {
  SalaryConstants k;
  std::uint32_t dependants = 0;
  bool qualifies = false;
};

// Year and month fall back separately: month 9 without a year means 2026-09, and year 2025 without
// a month means 2025-06. The constants are resolved once here, so the bisection does not look them
// up, or log, on each trial.
SimContext sim_context(const SalarySimOpts& o) {
  const int year = o.year >= 1 ? o.year : 2026;
  const unsigned month = (o.month >= 1 && o.month <= 12) ? o.month : 6;
  return {salary_constants_or_fallback(year, month), o.dependents, o.beneficiar_suma_netaxabila};
}

Decimal parse_sim_amount(std::string_view text, const char* what) {
  std::string_view t = text;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  const std::string w(what);
  // Tested before parsing so that "1e3" gets the message that names scientific notation.
  if (t.find_first_of("eE") != std::string_view::npos)
    throw AppError::validation(w + " invalid — folosiți formatul 1234.56 (fără notație științifică).");
  std::string_view digits = t;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  auto d = Decimal::parse(digits);
  // Forms with a bare point are completed and tried again: ".5" as "0.5", and on the next line
  // "12." as "12".
  if (!d && !digits.empty() && digits.front() == '.') d = Decimal::parse("0" + std::string(digits));
  if (!d && !digits.empty() && digits.back() == '.') d = Decimal::parse(digits.substr(0, digits.size() - 1));
  if (!d) throw AppError::validation(w + " invalid — folosiți formatul 1234.56.");
  // A negative zero such as "-0.00" is accepted and returned as plain zero, so no sign reaches the
  // output.
  if (d->is_negative() && !d->is_zero()) throw AppError::validation(w + " nu poate fi negativ.");
  return d->is_negative() ? Decimal() : *d;
}

// `table` is the deduction before it is limited to what remains after CAS and CASS; the applied
// one is in `bd`. With the figures of 4000 and 20 percent, a gross of 100 has 800 in the table but
// only 65 applied.
struct SimResult {
  SalaryBreakdown bd;
  Decimal table;
  Decimal nt;
};

// The gross also stands for the contractual salary of an "N" contract, so the exempt amount
// appears only when the gross equals the minimum wage.
SimResult simulate(const Decimal& gross, const SimContext& c) {
  SimResult r;
  r.nt = compute_carve_out(c.qualifies, "N", gross, gross, c.k);
  r.table = personal_deduction_lei(gross, c.dependants, c.k);
  const Decimal allowed = allowed_personal_deduction(r.table, gross, c.k);
  r.bd = compute_salary_breakdown({gross, allowed, r.nt}, c.k);
  return r;
}

SalaryJson simulation_json(const SimResult& r) {
  const auto& b = r.bd;
  SalaryJson j = SalaryJson::object();
  j["gross"] = support::two_decimals(b.gross);
  j["cas"] = support::two_decimals(b.cas);
  j["cass"] = support::two_decimals(b.cass);
  j["nonTaxable"] = support::two_decimals(b.non_taxable);
  j["deducerePersonala"] = support::two_decimals(b.personal_deduction);
  j["impozitBase"] = support::two_decimals(b.taxable_base);
  j["impozit"] = support::two_decimals(b.income_tax);
  j["net"] = support::two_decimals(b.net);
  j["cam"] = support::two_decimals(b.cam);
  j["totalEmployerCost"] = support::two_decimals(b.total_employer_cost);
  j["deducereTabel"] = support::two_decimals(r.table);
  j["deducereEfectiva"] = support::two_decimals(b.personal_deduction);
  j["carveoutApplied"] = r.nt > Decimal();
  return j;
}

}  // namespace

SalaryJson simulate_salary(std::string_view gross_text, const SalarySimOpts& opts) {
  const Decimal gross = parse_sim_amount(gross_text, "Brut");
  return simulation_json(simulate(gross, sim_context(opts)));
}

SalaryJson simulate_salary_from_net(std::string_view target_text, const SalarySimOpts& opts) {
  // A whole gross gives a whole net, so the target is rounded to match: 2925.40 is sought as 2925.
  const Decimal target = round0(parse_sim_amount(target_text, "Net"));
  const SimContext c = sim_context(opts);
  auto net = [&](std::int64_t x) { return simulate(Decimal::from_int(x), c).bd.net; };
  constexpr std::int64_t kMax = 1000000;
  if (net(kMax) < target)
    throw AppError::validation("Netul dorit depășește domeniul de calcul (max 1.000.000 lei brut).");
  // `hi` is at each moment a gross whose net reaches the target: kMax has just been tested, and
  // `hi` moves only to a `mid` that passed. The result therefore pays at least the target, perhaps
  // a little more. The range closes in about 20 halvings, and a target of 0 ends at gross 0.
  std::int64_t lo = 0, hi = kMax;
  while (lo < hi) {
    // Rounds down, so `mid` stays below `hi` and each pass shrinks the range.
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (net(mid) < target)
      lo = mid + 1;
    else
      hi = mid;
  }
  return simulation_json(simulate(Decimal::from_int(lo), c));
}

}  // namespace tavorin::payroll
