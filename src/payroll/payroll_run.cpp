/*
 * Turns a computed month of payroll into a numbered debit and credit note, the rows and totals of
 * the register, and a check that the stored note still matches. run_payroll goes from two dates to
 * a RunPeriod, then reads, computes and writes the note inside one transaction, and builds its
 * Json afterwards. The note is addressed by kPayrollSourceType and the period's source_id, so a
 * repeated run of the month meets the same note. payroll_posted_as_computed calls the same
 * payroll_note_lines as the run, so the same input must give the same lines in the same order.
 */
#include "payroll/payroll_run.h"

#include <cstdio>
#include <map>

#include "db/pool.h"
#include "error/app_error.h"
#include "ledger/journal_lines.h"
#include "payroll/calendar.h"
#include "support/ids.h"
#include "support/test_hooks.h"
#include "support/dates.h"

namespace tavorin::payroll {

namespace {

constexpr const char* kWholeMonthText =
    "Perioada statului de salarii trebuie să fie o lună întreagă (prima și ultima zi, AAAA-LL-ZZ).";

// Zero-padded, so 2026, 3, 1 gives "2026-03-01" and the texts sort by date. The widest values need
// 11 + 1 + 10 + 1 + 10 characters and the terminator, 34 in all, which the buffer holds.
std::string ymd(std::int32_t y, std::uint32_t m, std::uint32_t d) {
  char b[40];
  std::snprintf(b, sizeof b, "%04d-%02u-%02u", y, m, d);
  return b;
}

// Checks the shape only: "2026-99-99" passes here and is left to parse_run_period. The length test
// comes first, as the indexes after it rely on ten characters.
bool plain_date(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

}  // namespace

RunPeriod parse_run_period(std::string_view period_from, std::string_view period_to) {
  if (!plain_date(period_from) || !plain_date(period_to)) throw AppError::validation(kWholeMonthText);
  const auto f = parse_ymd(period_from);
  const auto t = parse_ymd(period_to);
  // The order matters: both dates must have parsed before they are read, and the month is known to
  // be 1 to 12 before days_in_month is asked. 2024-02-01 to 2024-02-29 passes; an end on
  // 2024-02-28 does not, nor does a range over two months.
  if (!f || !t || f->year != t->year || f->month != t->month || f->month < 1 || f->month > 12 || f->day != 1 ||
      t->day != days_in_month(t->year, t->month))
    throw AppError::validation(kWholeMonthText);
  return month_period(f->year, f->month);
}

RunPeriod month_period(std::int32_t year, std::uint32_t month) {
  if (month < 1 || month > 12) throw AppError::validation("Luna trebuie să fie între 1 și 12.");
  if (year < 1 || year > 9999) throw AppError::validation("Anul trebuie să fie între 1 și 9999.");
  RunPeriod p;
  p.year = year;
  p.month = month;
  p.from = ymd(year, month, 1);
  p.to = ymd(year, month, days_in_month(year, month));
  return p;
}

std::vector<ledger::GlEntry> payroll_note_lines(const PayrollMonth& pm, const PayrollConfig& c) {
  std::vector<ledger::GlEntry> out;
  const Decimal zero;
  // Both helpers number a line by its place in the list, so the first gets 1. Adding, dropping or
  // moving a call renumbers the lines after it, and notes already stored would then no longer
  // match in payroll_posted_as_computed.
  auto dr = [&](const std::string& acc, const Decimal& a) {
    out.push_back(ledger::plain_gl_entry(static_cast<std::int64_t>(out.size()) + 1, acc, a, zero));
  };
  auto cr = [&](const std::string& acc, const Decimal& a) {
    out.push_back(ledger::plain_gl_entry(static_cast<std::int64_t>(out.size()) + 1, acc, zero, a));
  };
  // These six sums alone decide whether the month has a note; deductions do not bring one about by
  // themselves.
  const bool nothing = pm.total_gross.is_zero() && pm.total_indemnity_employer.is_zero() &&
                       pm.total_indemnity_fnuass.is_zero() && pm.total_leave_cas.is_zero() &&
                       pm.total_leave_cass.is_zero() && pm.total_leave_tax.is_zero();
  if (nothing) return out;
  if (!pm.total_gross.is_zero()) {
    dr(c.cheltuieli_salarii, pm.total_gross);
    if (!pm.total_extra_income.is_zero()) {
      // A debit and a credit of the same amount, so the pair leaves the balance of the note as it
      // was.
      dr(c.cheltuieli_salarii, pm.total_extra_income);
      cr("625", pm.total_extra_income);
    }
    cr(c.salarii_datorate, pm.total_gross);
    // Withholdings move out of the salaries owed as one debit against up to three credits. With
    // gross 5000, CAS 1250, CASS 500 and tax 325, the debit is 2075 and 2925 stays owed.
    const Decimal withheld = pm.total_cas + pm.total_cass + pm.total_income_tax;
    if (!withheld.is_zero()) dr(c.salarii_datorate, withheld);
    if (!pm.total_cas.is_zero()) cr(c.cas, pm.total_cas);
    if (!pm.total_cass.is_zero()) cr(c.cass, pm.total_cass);
    if (!pm.total_income_tax.is_zero()) cr(c.impozit, pm.total_income_tax);
  }
  if (!pm.total_cam.is_zero()) {
    dr(c.cheltuieli_cam, pm.total_cam);
    cr(c.cam, pm.total_cam);
  }
  // One debit for both top-ups, credited to each contribution's own account: 60 and 20 give a
  // debit of 80.
  const Decimal top_up = pm.total_cas_top_up + pm.total_cass_top_up;
  if (!top_up.is_zero()) dr(c.cheltuieli_concedii, top_up);
  if (!pm.total_cas_top_up.is_zero()) cr(c.cas, pm.total_cas_top_up);
  if (!pm.total_cass_top_up.is_zero()) cr(c.cass, pm.total_cass_top_up);
  if (!pm.total_indemnity_employer.is_zero()) dr(c.cheltuieli_concedii, pm.total_indemnity_employer);
  if (!pm.total_indemnity_fnuass.is_zero()) dr("4382", pm.total_indemnity_fnuass);
  // The indemnities are credited whole to the account that the leave's withholdings are then
  // debited from, so what remains there is the leave's net.
  const Decimal ind = pm.total_indemnity_employer + pm.total_indemnity_fnuass;
  if (!ind.is_zero()) cr("423", ind);
  const Decimal leave_w = pm.total_leave_cas + pm.total_leave_cass + pm.total_leave_tax;
  if (!leave_w.is_zero()) dr("423", leave_w);
  if (!pm.total_leave_cas.is_zero()) cr(c.cas, pm.total_leave_cas);
  if (!pm.total_leave_cass.is_zero()) cr(c.cass, pm.total_leave_cass);
  if (!pm.total_leave_tax.is_zero()) cr(c.impozit, pm.total_leave_tax);
  if (!pm.retineri_lines.empty()) {
    // Lines for one account are merged: A 100, B 50, A 25 give one debit of 175, then credits A
    // 125 and B 50. The sorted map makes the credits independent of the order in which the
    // deductions were read.
    std::map<std::string, Decimal> by_account;  // byte order of the account text
    Decimal all;
    for (const auto& [acc, amount] : pm.retineri_lines) {
      by_account[acc] += amount;
      all += amount;
    }
    if (!all.is_zero()) {
      dr(c.salarii_datorate, all);
      for (const auto& [acc, sum] : by_account)
        if (!sum.is_zero()) cr(acc, sum);
    }
  }
  return out;
}

StatementRow statement_row(const EmployeePayroll& e) {
  const auto ban = [](const Decimal& d) { return d.round_dp(2); };
  StatementRow r;
  r.employee_id = e.employee_id;
  r.full_name = e.full_name;
  r.cnp = e.cnp;
  r.worked_days = e.days.worked;
  // The row is the month's whole: the extra taxable income (paid out with
  // its expense report) is in the gross, its contributions and tax are in
  // the withholdings, and the net is what is left to pay.
  if (e.has_medical_leave) {
    r.gross = ban(e.leave_salary_worked + e.indemnity_total + e.extra_income);
    // The leave figure gains only what is due beyond the ordinary contribution: with
    // leave_cas_total 300, cas_due 260 and cas 250 the row shows 310. CASS and tax follow the same
    // pattern. Rounding comes last, on the sum.
    r.cas = ban(e.leave_cas_total + (e.cas_due - e.cas));
    r.cass = ban(e.leave_cass_total + (e.cass_due - e.cass));
    r.income_tax = ban(e.leave_tax_total + (e.income_tax_due - e.income_tax));
  } else {
    r.gross = ban(e.gross + e.extra_income);
    r.cas = ban(e.cas_due);
    r.cass = ban(e.cass_due);
    r.income_tax = ban(e.income_tax_due);
  }
  r.net = ban(e.net);
  r.cam = ban(e.cam);
  r.spor = ban(e.spor);
  r.total_retinut = ban(e.total_retinut);
  r.net_employee = ban(e.net_employee);
  return r;
}

StatementTotals statement_totals(const PayrollMonth& pm) {
  StatementTotals t;
  t.gross = (pm.total_gross + pm.total_extra_income + pm.total_indemnity_employer + pm.total_indemnity_fnuass)
                .round_dp(2);
  t.cas = (pm.total_cas + pm.total_leave_cas).round_dp(2);
  t.cass = (pm.total_cass + pm.total_leave_cass).round_dp(2);
  t.income_tax = (pm.total_income_tax + pm.total_leave_tax).round_dp(2);
  t.net = pm.total_net.round_dp(2);
  t.cam = pm.total_cam.round_dp(2);
  t.total_retinut = pm.total_retinut.round_dp(2);
  // Adds the rounded rows, while the other totals round a sum once. Three nets of 0.004 give 0.00
  // here, where rounding their sum would give 0.01.
  for (const auto& e : pm.employees) t.net_employee += e.net_employee.round_dp(2);
  return t;
}

Json payroll_run_json(const PayrollMonth& pm, bool posted, std::string_view entry_date) {
  Json states = Json::array();
  for (const auto& e : pm.employees) {
    const StatementRow s = statement_row(e);
    Json r = Json::object();
    r["employeeId"] = s.employee_id;
    r["fullName"] = s.full_name;
    r["gross"] = support::two_decimals(s.gross);
    r["cas"] = support::two_decimals(s.cas);
    r["cass"] = support::two_decimals(s.cass);
    r["incomeTax"] = support::two_decimals(s.income_tax);
    r["net"] = support::two_decimals(s.net);
    r["cam"] = support::two_decimals(s.cam);
    r["spor"] = support::two_decimals(s.spor);
    r["totalRetinut"] = support::two_decimals(s.total_retinut);
    r["netEmployee"] = support::two_decimals(s.net_employee);
    states.push_back(std::move(r));
  }
  const StatementTotals t = statement_totals(pm);
  Json j = Json::object();
  j["states"] = std::move(states);
  j["totalGross"] = support::two_decimals(t.gross);
  j["totalCas"] = support::two_decimals(t.cas);
  j["totalCass"] = support::two_decimals(t.cass);
  j["totalIncomeTax"] = support::two_decimals(t.income_tax);
  j["totalNet"] = support::two_decimals(t.net);
  j["totalCam"] = support::two_decimals(t.cam);
  j["totalRetinut"] = support::two_decimals(t.total_retinut);
  j["posted"] = posted;
  j["entryDate"] = std::string(entry_date);
  return j;
}

Json run_payroll(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                 std::string_view period_to) {
  const RunPeriod p = parse_run_period(period_from, period_to);
  // Looked up before the transaction, so a month without constants is refused before anything is
  // locked or read.
  const auto k = salary_constants(p.year, p.month);
  if (!k) throw AppError::validation(missing_constants_text(p.year, p.month));
  // Declared outside the lambda because the reply is built from them once the transaction is over;
  // if it throws, no reply is made.
  PayrollMonth pm;
  bool posted = false;
  db::with_transaction(pool, [&](db::Connection& conn) {
    // Comes before the reads and the write, so a locked period is refused with its note untouched.
    ledger::ensure_periods_unlocked(conn, company_id, p.from, p.to, kPayrollWhat);
    pm = compute_payroll_month(read_payroll_month_inputs(conn, company_id, p.year, p.month), p.year, p.month, *k);
    const PayrollConfig config = load_payroll_config(conn, company_id);
    test_hooks::pause_point("payroll.run.after_reads");
    auto lines = payroll_note_lines(pm, config);
    if (lines.empty()) {
      // Removes the note of an earlier run when the month's data no longer gives lines; posted
      // stays false.
      ledger::delete_source_journal(conn, company_id, kPayrollSourceType, p.source_id());
    } else {
      ledger::GlJournal j;
      // New at each run. What stays the same between runs is the source pair below, for example
      // "2026-03-01_2026-03-31" as source_id.
      j.id = new_id();
      j.company_id = std::string(company_id);
      j.journal_id = "SALARII";
      j.journal_type = "PAYROLL";
      // The note's number names its month as a day is written here (SAL-03.2026).
      j.transaction_id = "SAL-" + p.to.substr(5, 2) + "." + p.to.substr(0, 4);
      j.transaction_date = p.to;
      // The period is a whole month: named as the screens name a month.
      j.description = "Stat de salarii " + dates::month_in_words(p.from.substr(0, 7));
      j.source_type = kPayrollSourceType;
      j.source_id = p.source_id();
      ledger::replace_gl_journal(conn, std::move(j), std::move(lines), kPayrollWhat);
      posted = true;
    }
    test_hooks::pause_point("payroll.run.after_journal");
  });
  Json reply = payroll_run_json(pm, posted, p.to);
  // The figures the month was computed with, and which of them were reused
  // from the table's last months: the run's screen shows them.
  reply["constants"] = salary_constants_json(*k);
  return reply;
}

bool payroll_posted_as_computed(db::Connection& conn, std::string_view company_id, const PayrollMonth& pm) {
  const RunPeriod p = month_period(pm.year, pm.month);
  // Uses the configuration as it is now, so changing an account after the run makes the note
  // differ even when the salaries have not changed.
  const auto expected = payroll_note_lines(pm, load_payroll_config(conn, company_id));
  const auto stored = ledger::source_journal_lines(conn, company_id, kPayrollSourceType, p.source_id());
  // Equal sizes are required before the loop, so one index serves both lists; the loop ends at the
  // first difference.
  bool same = stored.has_value() && stored->size() == expected.size();
  for (size_t i = 0; same && i < expected.size(); ++i) {
    const auto& s = (*stored)[i];
    const auto& e = expected[i];
    // Computed amounts go through gl_stored_amount first, to be compared in the form the ledger
    // keeps.
    same = s.record_id == e.record_id && s.account_code == e.account_code &&
           s.debit == ledger::gl_stored_amount(e.debit) && s.credit == ledger::gl_stored_amount(e.credit);
  }
  return same;
}

// Takes the caller's connection so that the note is checked against the same state of the database
// that the caller works on.
void ensure_payroll_posted(db::Connection& conn, std::string_view company_id, const PayrollMonth& pm) {
  if (!payroll_posted_as_computed(conn, company_id, pm)) {
    const RunPeriod p = month_period(pm.year, pm.month);
    throw AppError::validation("Statul de salarii pentru " + p.from.substr(0, 7) +
                               " nu este postat sau nu mai corespunde datelor — rulați statul de salarii înainte de "
                               "D112.");
  }
}

}  // namespace tavorin::payroll
