/*
 * Turns the payroll rows of one company and month into a computed row per employed person, plus
 * the company totals. The rows are read on one connection, indexed by employee id, then worked
 * through one employee at a time. For each, the contract span gives the working days, the days
 * give the pay, and the pay gives the exemption, the deduction, the contributions, the tax and the
 * net. The order matters, because each stage reads figures set by the one before. Medical leave
 * and extra income are handled by running the same month calculation with and without the extra
 * and taking the differences.
 */
#include "payroll/payroll_month.h"

#include <cstdio>
#include <unordered_map>

#include "error/app_error.h"
#include "payroll/calendar.h"

namespace tavorin::payroll {

namespace {

// Floors an amount at zero. The calculations below rely on it to keep bases and taxes from going
// negative.
Decimal max0(const Decimal& d) { return d.is_negative() ? Decimal() : d; }
Decimal min_of(const Decimal& a, const Decimal& b) { return b < a ? b : a; }
Decimal num(std::uint32_t n) { return Decimal::from_int(n); }

// Zero padding gives a fixed width: year 2025 and month 3 become "2025-03".
std::string ym_text(std::int32_t year, std::uint32_t month) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02u", year, month);
  return b;
}
std::string ymd_text(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  char b[40];
  std::snprintf(b, sizeof b, "%04d-%02u-%02u", year, month, day);
  return b;
}

// The exception codes are compared as exact text, so any other value, including an empty one,
// leaves the employee subject to the minimum base unless pensionar is set.
bool exempt_from_minimum(const Employee& e) {
  const auto& x = e.exceptie_cas_min;
  return e.pensionar || x == "ucenic" || x == "contracte_multiple" || x == "elev_student" || x == "dizabilitate";
}

// Where the contract stands against the month: before it (hired later),
// after it (ended earlier) or its first and last employed day inside it.
struct EmployedSpan {
  bool outside = false;
  std::uint32_t first = 1, last = 1;
};

// Starts from the whole month and narrows it. For April 2025, a hire on 2025-04-10 with an end in
// June gives days 10 to 30. A date that is absent or cannot be parsed leaves its side at the edge
// of the month.
EmployedSpan employed_span(const Employee& e, std::int32_t year, std::uint32_t month) {
  const std::uint32_t len = days_in_month(year, month);
  EmployedSpan s{false, 1, len};
  // Keeps the day within the month: 0 becomes 1, and 31 in a 30-day month becomes 30.
  auto clamp_day = [&](std::uint32_t d) { return d == 0 ? 1u : (d > len ? len : d); };
  auto cmp = [&](const Ymd& d) {  // <0 earlier month, 0 same, >0 later
    if (d.year != year) return d.year < year ? -1 : 1;
    if (d.month != month) return d.month < month ? -1 : 1;
    return 0;
  };
  if (e.employment_date) {
    if (auto d = parse_ymd(*e.employment_date)) {
      const int c = cmp(*d);
      if (c > 0) s.outside = true;
      else if (c == 0) s.first = clamp_day(d->day);
    }
  }
  if (e.contract_end_date) {
    if (auto d = parse_ymd(*e.contract_end_date)) {
      const int c = cmp(*d);
      if (c < 0) s.outside = true;
      else if (c == 0) s.last = clamp_day(d->day);
    }
  }
  // Catches a contract that ends before it starts within the same month, such as a start on the
  // 20th and an end on the 10th.
  if (s.last < s.first) s.outside = true;
  return s;
}

// Scales the exempt amount to the paid days: 300 for 7 of 21 days gives 100. A month without
// working days returns the full amount, which also avoids dividing by zero.
Decimal prorated_carve_out(const Decimal& full, std::uint32_t days, std::uint32_t wd) {
  if (full.is_zero() || wd == 0 || days >= wd) return full;
  return round0(full * num(days) / num(wd));
}

}  // namespace

std::uint32_t month_working_days(std::int32_t year, std::uint32_t month) {
  std::uint32_t n = 0;
  const std::uint32_t len = days_in_month(year, month);
  for (std::uint32_t d = 1; d <= len; ++d)
    if (is_working_day(year, month, d)) ++n;
  return n;
}

// With 4000 earned, no exemption or deduction, rates of 25%, 10% and 10%, and a 1000 indemnity
// that is taxed but outside the CASS base: CAS is 1250, CASS 400, the taxable base 4000 + 1000 -
// 1250 - 400 = 3350, the tax 335 and the net 3015.
LeaveMonth compute_leave_month(const std::vector<LeaveSummary>& leaves, const Decimal& salary_worked,
                               const Decimal& deduction, const Decimal& non_taxable, const SalaryConstants& k,
                               const Decimal& extra) {
  LeaveMonth m;
  m.salary_worked = max0(salary_worked);
  // The exemption is capped at the salary earned, so salary_base cannot fall below zero.
  const Decimal applied_exempt = min_of(max0(non_taxable), m.salary_worked);
  m.salary_base = m.salary_worked - applied_exempt;
  Decimal cass_ind, tax_ind;
  for (const auto& l : leaves) {
    m.indemnity_employer += max0(l.employer_amount);
    m.indemnity_fnuass += max0(l.fnuass_amount);
    const Decimal both = max0(l.employer_amount + l.fnuass_amount);
    if (l.in_cass_base) cass_ind += both;
    if (l.in_tax_base) tax_ind += both;
  }
  m.indemnity_total = m.indemnity_employer + m.indemnity_fnuass;
  const Decimal base = m.salary_base + max0(extra);
  // CAS takes in every indemnity whatever its flags, while CASS takes in those marked
  // in_cass_base.
  m.cas = round0((base + m.indemnity_total) * k.cas_rate);
  m.cass = round0((base + cass_ind) * k.cass_rate);
  m.cam = round0(m.salary_base * k.cam_rate);
  const Decimal before = base + tax_ind - m.cas - m.cass;
  // The deduction is used up only as far as income remains after contributions. With 500 left and
  // a deduction of 800, 500 is applied and the taxable base is zero.
  m.deduction_applied = min_of(max0(deduction), max0(before));
  m.taxable_base = max0(before - m.deduction_applied);
  m.income_tax = round0(m.taxable_base * k.tax_rate);
  // The net starts from the full salary worked, not the reduced base, so the exempt part is still
  // paid out. Extra income appears here only through the larger contributions and tax.
  m.net = m.salary_worked + m.indemnity_total - m.cas - m.cass - m.income_tax;
  return m;
}

// For 20 contract days, 5 medical, and a timesheet with 12 worked and 2 of leave: 15 days are
// left, 12 count as worked, 2 as annual leave and 1 as unpaid.
MonthDays employee_month_days(std::uint32_t working_days, std::uint32_t contract_days, std::uint32_t medical_days,
                              const Pontaj* timesheet) {
  MonthDays d;
  d.working_days = working_days;
  d.contract = contract_days;
  // The cap matters because the counts are unsigned: more medical than contract days would make
  // the subtraction below wrap to a huge number.
  d.medical = medical_days < contract_days ? medical_days : contract_days;
  const std::uint32_t left = d.contract - d.medical;
  if (!timesheet) {
    d.worked = left;
    return d;
  }
  // Limits the 64-bit value before narrowing it, since a plain cast could turn a negative or very
  // large entry into an arbitrary day count.
  auto days = [](std::int64_t v) { return v < 0 ? 0u : static_cast<std::uint32_t>(v > 1000 ? 1000 : v); };
  const std::uint32_t w = days(timesheet->worked_days), co = days(timesheet->leave_days);
  d.worked = w < left ? w : left;
  d.annual_leave = co < left - d.worked ? co : left - d.worked;
  d.unpaid = left - d.worked - d.annual_leave;
  return d;
}

// A salary of 6000 for 7 of 21 days gives 2000.00. Multiplying before dividing avoids carrying a
// rounded daily rate.
Decimal salary_for_days(const Decimal& monthly, std::uint32_t paid_days, std::uint32_t working_days) {
  if (working_days == 0 || paid_days >= working_days) return monthly;
  return (monthly * num(paid_days) / num(working_days)).round_dp(2);
}

// Yields a top-up only when the base is positive and strictly below the minimum. With a minimum of
// 4000 after the carve-out, 10 of 20 days give 2000; a base of 1500 at a 25% CAS rate then needs
// 500 - 375 = 125 more.
std::optional<MinimumBaseTopUp> part_time_minimum_base(const Decimal& base, std::string_view tip_contract,
                                                       bool exempt, std::uint32_t days, std::uint32_t working_days,
                                                       const SalaryConstants& k) {
  if (exempt || tip_contract == "N" || base.is_zero() || base.is_negative()) return std::nullopt;
  Decimal minimum = k.min_wage - k.carve_out;
  if (days < working_days && working_days > 0) minimum = round0(minimum * num(days) / num(working_days));
  if (!(base < minimum)) return std::nullopt;
  return MinimumBaseTopUp{minimum, round0(minimum * k.cas_rate) - round0(base * k.cas_rate),
                          round0(minimum * k.cass_rate) - round0(base * k.cass_rate)};
}

PayrollMonthInputs read_payroll_month_inputs(db::Connection& conn, std::string_view company_id, std::int32_t year,
                                             std::uint32_t month) {
  const std::string period = ym_text(year, month);
  PayrollMonthInputs in;
  // Employees are read without a period, unlike the other five sets; the compute step filters them
  // by activity and contract dates.
  in.employees = fetch_employees(conn, company_id);
  in.medical_leaves = fetch_medical_leaves(conn, company_id, period);
  in.extra_income = fetch_extra_income(conn, company_id, period);
  in.spor_amounts = fetch_spor_amounts(conn, company_id, period);
  in.retineri = fetch_retineri(conn, company_id, period);
  in.pontaje = fetch_pontaje(conn, company_id, period);
  return in;
}

PayrollMonth compute_payroll_month(db::Connection& conn, std::string_view company_id, std::int32_t year,
                                   std::uint32_t month) {
  // The constants are looked up before any query, so a month they do not cover fails without
  // touching the connection.
  const auto k = salary_constants(year, month);
  if (!k) throw AppError::validation(missing_constants_text(year, month));
  return compute_payroll_month(read_payroll_month_inputs(conn, company_id, year, month), year, month, *k);
}

PayrollMonth compute_payroll_month(const PayrollMonthInputs& in, std::int32_t year, std::uint32_t month,
                                   const SalaryConstants& k) {
  PayrollMonth pm;
  pm.year = year;
  pm.month = month;
  const std::uint32_t wd = month_working_days(year, month);
  const std::uint32_t len = days_in_month(year, month);
  pm.working_days = wd;

  // These maps point into the input vectors instead of copying the rows, so the input must stay
  // unchanged until the computation ends.
  std::unordered_map<std::string, std::vector<const MedicalLeave*>> leaves;
  for (const auto& l : in.medical_leaves) leaves[l.employee_id].push_back(&l);
  std::unordered_map<std::string, Decimal> extra_by;
  for (const auto& x : in.extra_income) extra_by[x.employee_id] += Decimal::parse_or_zero(x.amount);
  std::unordered_map<std::string, std::vector<Retinere>> ret_by;
  for (const auto& r : in.retineri) ret_by[r.employee_id].push_back(r);
  std::unordered_map<std::string, const Pontaj*> pontaj_by;
  // Several timesheets for one employee are not added together: the last one in the list is used.
  // Extra income rows, by contrast, are summed.
  for (const auto& p : in.pontaje) pontaj_by[p.employee_id] = &p;

  for (const auto& e : in.employees) {
    if (!e.active) continue;
    const EmployedSpan span = employed_span(e, year, month);
    if (span.outside) continue;

    EmployeePayroll ep;
    ep.employee_id = e.id;
    ep.full_name = e.full_name;
    ep.cnp = e.cnp;
    ep.tip_asigurat = e.tip_asigurat;
    ep.tip_contract = e.tip_contract;
    ep.sediu_cif = e.sediu_cif;
    ep.exceptie_cas_min = e.exceptie_cas_min;
    ep.employment_date = e.employment_date;
    ep.contract_end_date = e.contract_end_date;
    ep.pensionar = e.pensionar;
    ep.ore_norma = e.ore_norma;

    // The certificates, each counted on the working days it covers inside
    // the contract.
    std::vector<LeaveSummary> sums;
    std::uint32_t medical_days = 0;
    if (auto lv = leaves.find(e.id); lv != leaves.end()) {
      for (const MedicalLeave* l : lv->second) {
        ep.medical_leaves.push_back(*l);
        LeaveSummary s;
        s.employer_amount = round0(Decimal::parse_or_zero(l->suma_angajator));
        s.fnuass_amount = round0(Decimal::parse_or_zero(l->suma_fnuass));
        std::uint32_t from = clamp_date_to_month(l->data_inceput, year, month, len, 1, len + 1);
        std::uint32_t to = clamp_date_to_month(l->data_sfarsit, year, month, len, 0, len);
        // Clips the certificate to the employed days. With employment from the 10th to the 30th, a
        // certificate from the 5th to the 12th counts from the 10th to the 12th. After clipping,
        // whenever from is not past to, both are real days of the month, so the date texts built
        // from them are valid.
        if (from < span.first) from = span.first;
        if (to > span.last) to = span.last;
        s.leave_working_days =
            from > to ? 0 : count_working_days(year, month, ymd_text(year, month, from), ymd_text(year, month, to));
        medical_days += s.leave_working_days;
        const auto& c = l->cod_indemnizatie;
        // The two rules work in opposite ways: CASS includes only the codes listed, while tax
        // includes all but those listed. A code in neither list, such as "05", is therefore taxed
        // but bears no CASS.
        s.in_cass_base = c == "01" || c == "07" || c == "10";
        s.in_tax_base = !(c == "08" || c == "09" || c == "15" || c == "91" || c == "92");
        sums.push_back(s);
      }
    }
    ep.has_medical_leave = !ep.medical_leaves.empty();
    const std::uint32_t contract_days =
        count_working_days(year, month, ymd_text(year, month, span.first), ymd_text(year, month, span.last));
    auto pt = pontaj_by.find(e.id);
    ep.days = employee_month_days(wd, contract_days, medical_days, pt == pontaj_by.end() ? nullptr : pt->second);
    ep.days_worked = ep.days.paid();

    // The pay of the days paid; the month's bonuses are amounts of their own.
    auto sp = in.spor_amounts.find(e.id);
    ep.spor = sp == in.spor_amounts.end() ? Decimal() : sp->second;
    auto xi = extra_by.find(e.id);
    const Decimal extra = max0(xi == extra_by.end() ? Decimal() : xi->second);
    ep.extra_income = extra;
    ep.gross_salary = Decimal::parse_or_zero(e.gross_salary);
    ep.gross_with_spor = ep.gross_salary + ep.spor;
    // Only the contract salary is scaled: 4000 for 15 of 20 days plus bonuses of 300 gives 3300.
    ep.gross_for_month = salary_for_days(ep.gross_salary, ep.days.paid(), wd) + ep.spor;
    const Decimal salary = ep.gross_for_month;
    Decimal taxable_indemnities;
    for (const auto& s : sums)
      if (s.in_tax_base) taxable_indemnities += max0(s.employer_amount + s.fnuass_amount);
    // The gross the month actually pays (art. 77: "venitul lunar brut
    // realizat"), not the contract's.
    ep.realised_gross = max0(salary) + extra + taxable_indemnities;

    // Needs realised_gross, so it must follow the indemnity sum. The full exempt amount is settled
    // first and then scaled to the paid days.
    const Decimal full_carve_out =
        compute_carve_out(e.beneficiar_suma_netaxabila, e.tip_contract, ep.gross_salary, ep.realised_gross, k);
    ep.non_taxable = prorated_carve_out(full_carve_out, ep.days.paid(), wd);
    ep.children_deduction = max0(Decimal::parse_or_zero(e.deducere_suplimentara_copii));
    // Art. 77 Cod fiscal: the personal deduction follows the month's gross and
    // the persons in care by the legal table; an employee without the count
    // has none in care, never no deduction.
    const std::int64_t in_care = e.persoane_intretinere.value_or(0);
    // A negative count is treated as zero before the cast, which would otherwise wrap to a very
    // large number of dependants.
    const auto deps = static_cast<std::uint32_t>(in_care < 0 ? 0 : in_care);
    const Decimal deduction = personal_deduction_lei(ep.realised_gross, deps, k) + ep.children_deduction;
    const bool exempt = exempt_from_minimum(e);
    const Decimal x0 = round0(extra);

    // The salary alone, the month with its indemnities, and the same with the
    // extra income in the bases: the dues are those of the last.
    const auto bd = compute_salary_breakdown({salary, deduction, ep.non_taxable}, k);
    const LeaveMonth lm0 = compute_leave_month(sums, salary, deduction, bd.non_taxable, k);
    // Without extra income this is a copy of lm0, so every lm1 - lm0 difference below is zero.
    const LeaveMonth lm1 = extra > Decimal() ? compute_leave_month(sums, salary, deduction, bd.non_taxable, k, extra) : lm0;
    ep.non_taxable = bd.non_taxable;
    ep.gross = bd.gross;
    ep.cas = bd.cas;
    ep.cass = bd.cass;
    // An indemnity outside the tax base still adds CAS, which can push the month's tax below that
    // of the salary alone. Taking the lower value keeps income_tax plus leave_tax_on_indemnity
    // equal to lm0.income_tax in either case.
    ep.income_tax = min_of(lm0.income_tax, bd.income_tax);
    ep.taxable_base = ep.has_medical_leave ? lm0.taxable_base : bd.taxable_base;
    ep.deduction_applied = lm1.deduction_applied;
    // The dues are the salary's own contribution plus the increase caused by the extra income, so
    // the indemnities' share stays out and is totalled separately below.
    ep.cas_due = ep.cas + (lm1.cas - lm0.cas);
    ep.cass_due = ep.cass + (lm1.cass - lm0.cass);
    ep.income_tax_due = ep.income_tax + (lm1.income_tax - lm0.income_tax);
    ep.extra_income_contributions = (lm1.cas - lm0.cas) + (lm1.cass - lm0.cass) + (lm1.income_tax - lm0.income_tax);
    // The net left to pay: the extra income was paid out already, its
    // contributions and tax are withheld from the salary.
    ep.net = lm1.net;
    ep.post_cam_base = round0(lm0.salary_base) + x0;
    ep.cam = round0(ep.post_cam_base * k.cam_rate);
    if (ep.has_medical_leave) {
      ep.leave_salary_worked = lm0.salary_worked;
      ep.leave_salary_base = lm0.salary_base;
      ep.leave_cas_total = lm0.cas;
      ep.leave_cass_total = lm0.cass;
      ep.leave_tax_total = lm0.income_tax;
      ep.leave_cam = ep.cam;
      ep.leave_net = lm1.net;
      ep.indemnity_employer = lm0.indemnity_employer;
      ep.indemnity_fnuass = lm0.indemnity_fnuass;
      ep.indemnity_total = lm0.indemnity_total;
      ep.leave_tax_on_indemnity = max0(lm0.income_tax - bd.income_tax);
    }
    ep.minimum_base = part_time_minimum_base(lm0.salary_base + extra, e.tip_contract, exempt, ep.days.paid(), wd, k);
    // Replaces the helper's top-ups, which compare against the salary base alone, with the gap to
    // the contributions actually computed. If the minimum calls for 500 and lm1.cas is already
    // 600, the top-up is zero.
    if (ep.minimum_base) {
      // The top-up brings the contributions to those of the minimum base.
      ep.minimum_base->cas_top_up = max0(round0(ep.minimum_base->minimum_base_amount * k.cas_rate) - lm1.cas);
      ep.minimum_base->cass_top_up = max0(round0(ep.minimum_base->minimum_base_amount * k.cass_rate) - lm1.cass);
    }

    ep.decl_gross_income = round0(salary) + x0;
    ep.decl_cas_base = ep.decl_cass_base = round0(lm0.salary_base) + x0;
    ep.decl_cam_base = ep.post_cam_base;
    ep.decl_cas = lm1.cas;
    ep.decl_cass = lm1.cass;
    if (ep.minimum_base && !ep.has_medical_leave) {
      ep.decl_cas_base = ep.decl_cass_base = ep.minimum_base->minimum_base_amount;
      ep.decl_cas += ep.minimum_base->cas_top_up;
      ep.decl_cass += ep.minimum_base->cass_top_up;
    }
    ep.decl_taxable_base = round0(lm1.taxable_base);
    ep.decl_income_tax = lm1.income_tax;
    Decimal all_ind, cass_ind;
    for (const auto& s : sums) {
      all_ind += s.employer_amount + s.fnuass_amount;
      if (s.in_cass_base) cass_ind += s.employer_amount + s.fnuass_amount;
    }
    // Must follow the minimum base step, which may have replaced both declared bases. The
    // indemnities are then added by the same split as the contributions: all of them for CAS, the
    // flagged ones for CASS.
    ep.decl_insured_cas_base = ep.decl_cas_base + all_ind;
    ep.decl_insured_cass_base = ep.decl_cass_base + cass_ind;

    auto rit = ret_by.find(e.id);
    // The else branch is needed as well: without deductions net_employee would otherwise keep its
    // default instead of the net.
    if (rit != ret_by.end() && !rit->second.empty()) {
      auto out = apply_payroll_deductions(ep.net, rit->second);
      ep.retineri_applied = std::move(out.retineri_applied);
      ep.total_retinut = out.total_retinut;
      ep.net_employee = out.net_employee;
      ep.retineri_capped = out.retineri_capped;
    } else {
      ep.net_employee = ep.net;
    }

    pm.total_gross += ep.gross;
    pm.total_cas += ep.cas_due;
    pm.total_cass += ep.cass_due;
    pm.total_income_tax += ep.income_tax_due;
    pm.total_net += ep.net;
    pm.total_cam_base += ep.post_cam_base;
    if (ep.minimum_base) {
      pm.total_cas_top_up += ep.minimum_base->cas_top_up;
      pm.total_cass_top_up += ep.minimum_base->cass_top_up;
    }
    pm.total_extra_income += ep.extra_income;
    pm.total_extra_contributions += ep.extra_income_contributions;
    pm.total_retinut += ep.total_retinut;
    pm.total_indemnity_employer += ep.indemnity_employer;
    pm.total_indemnity_fnuass += ep.indemnity_fnuass;
    if (ep.has_medical_leave) {
      // Subtracting the salary's own contributions leaves what the indemnities added.
      pm.total_leave_cas += ep.leave_cas_total - ep.cas;
      pm.total_leave_cass += ep.leave_cass_total - ep.cass;
      pm.total_leave_tax += ep.leave_tax_on_indemnity;
    }
    // Has to run before ep is moved into the list, as do all the totals above that read it.
    for (const auto& a : ep.retineri_applied) pm.retineri_lines.emplace_back(a.account, a.amount);
    pm.employees.push_back(std::move(ep));
  }
  // CAM is computed on the summed base, not by adding each ep.cam. At 2.25%, two bases of 1010
  // give 45.45 rounded once, against 22.725 rounded twice, so the total can differ from the sum of
  // the rows.
  pm.total_cam = round0(pm.total_cam_base * k.cam_rate);
  return pm;
}

}  // namespace tavorin::payroll
