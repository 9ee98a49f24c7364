// The rules of treasury advances and expense reports; their statements are in
// expenses_store.cpp.
#include "expenses/expenses.h"

#include "payments/payment_reads.h"
#include "support/plausible.h"

#include "companies/companies.h"
#include "db/period_locks.h"
#include "error/app_error.h"
#include "ledger/chart_reads.h"
#include "ledger/posting.h"
#include "payroll/payroll.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/ro_forms.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "support/text_limits.h"

namespace tavorin::expenses {

namespace {

// Carries a treasury advance from granted to returned or settled and an expense report from draft
// to approved, and books the ledger notes of both. JSON input is decoded, checked and then written
// in one transaction, so a row, its note and a change of status stand or fall together. The
// per-diem split is fixed when a report is created. Approval books that split with the receipts,
// closes the linked advance and hands the taxable part to payroll; the functions at the end shape
// the JSON answers.
constexpr const char* kGrantSource = "AVANS_TREZORERIE";
// The source type together with the row's id ties a note to what it came from, and deletion finds
// the note by that pair. A grant and a return share the advance's id, so they need different
// types.
constexpr const char* kReturnSource = "AVANS_RETURN";
constexpr const char* kReportSource = "EXPENSE_REPORT";

constexpr const char* kNotGrantedReturn = "Doar un avans acordat și încă nedecontat poate fi restituit.";
constexpr const char* kNotGrantedDelete = "Doar un avans acordat și încă nedecontat sau nerestituit poate fi șters.";
constexpr const char* kNotDraftReport = "Doar un decont în ciornă poate fi șters.";
constexpr const char* kAdvanceClosed = "Avansul a fost deja decontat sau restituit.";
constexpr const char* kNoEmployee = "Angajatul nu există în companie.";

// Creation refuses a line whose category is not in this list. A category added here also needs its
// account in expense_category_account, or it falls to 628.
const char* const kCategories[] = {"diurna", "transport", "cazare", "combustibil", "alte"};

Decimal r2(const Decimal& d) { return d.round_dp(2); }
// An absent amount counts as 0, and so does a stored text that does not read.
Decimal stored_amount(const std::optional<std::string>& text) { return text ? money_or_zero(*text) : Decimal{}; }

// A value the form may leave blank: trimmed, none when nothing is left.
std::optional<std::string> given(const std::optional<std::string>& v) {
  if (!v) return std::nullopt;
  std::string t = text::trim(*v);
  if (t.empty()) return std::nullopt;
  return t;
}

// A user's decimal text: refused with `refusal` when it does not read or is
// below zero (or zero, with `positive`).
Decimal user_amount(std::string_view text, std::string_view refusal, bool positive) {
  const auto d = Decimal::parse(text::trim(text));
  if (!d || d->is_negative() || (positive && d->is_zero())) throw AppError::validation(std::string(refusal));
  return *d;
}

// Turns "not found" into a validation error, since here the employee's id is a field of the form
// and not the thing asked for. Other errors pass unchanged.
payroll::Employee company_employee(db::Connection& c, std::string_view id, std::string_view company_id) {
  try {
    return payroll::load_employee(c, id, company_id);
  } catch (const AppError& e) {
    if (e.kind() == AppError::Kind::NotFound) throw AppError::validation(kNoEmployee);
    throw;
  }
}

// Also used at the end of a transaction, to answer with the row as stored after the changes.
TreasuryAdvance advance_back(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto a = store::load_advance(c, id, company_id);
  if (!a) throw AppError::not_found();
  return *a;
}

// Serves the plain read, the answer after creation and both ends of the approval. The calc is
// rebuilt at each call and stays none unless the days, the start date, the granted sum and the
// salary are all there.
ExpenseReportDetail load_detail(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto r = store::load_report(c, id, company_id);
  if (!r) throw AppError::not_found();
  // The lines are read by the report's id alone, so the report must first have been found under
  // the company.
  ExpenseReportDetail d{*r, store::load_lines(c, id), std::nullopt};
  if (r->days && r->delegation_from && r->diurna_acordata && r->salariu_baza) {
    // The limits of the first month under the ceiling of today; the amounts
    // are those fixed when the report was made.
    if (const auto from = parse_calendar_date(*r->delegation_from)) {
      const auto ceiling = payroll::load_diurna_tax_free_ceiling(c, company_id);
      auto calc = compute_diurna_split(*r->diurna_acordata, *r->days, *r->salariu_baza, from->year, from->month,
                                       r->diurna_interna, ceiling);
      // The stored parts may not follow from the limits shown. For a trip from 30 March to 2 April
      // they are sums over two months, while the limits are those of March alone.
      if (r->diurna_neimpozabila) calc.non_taxable = money_or_zero(*r->diurna_neimpozabila);
      if (r->diurna_impozabila) calc.taxable = money_or_zero(*r->diurna_impozabila);
      d.calc = calc;
    }
  }
  return d;
}

// The text must hold a value, as it is dereferenced unchecked; callers test it with given() first.
// Returns the padded form, "2026-3-5" as "2026-03-05", and leaves the parsed date in `out`.
std::string delegation_date(const std::optional<std::string>& text, std::string_view label,
                            std::optional<CalendarDate>& out) {
  out = parse_calendar_date(*text);
  if (!out) throw AppError::validation(ledger::invalid_date_text(label, *text));
  return calendar_date_text(*out);
}

// Thrown inside the approval's transaction when the report stopped being a
// draft under it: the transaction rolls back and the report is answered as it is.
struct NoLongerDraft {};

}  // namespace

// ---- inputs ---------------------------------------------------------------------

CreateAdvanceInput CreateAdvanceInput::decode(const Json& v) {
  // Reads only the shape. The amount stays text, so it becomes a Decimal without passing through a
  // binary float, and the values are judged in create_treasury_advance.
  args::expect_object(v, "CreateAdvanceInput");
  CreateAdvanceInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.employee_id = args::field<std::optional<std::string>>(v, "employeeId");
  in.amount = args::field<std::string>(v, "amount");
  in.currency = args::field<std::optional<std::string>>(v, "currency");
  in.granted_date = args::field<std::string>(v, "grantedDate");
  in.method = args::field<std::optional<std::string>>(v, "method");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  return in;
}

ExpenseLineInput ExpenseLineInput::decode(const Json& v) {
  args::expect_object(v, "ExpenseLineInput");
  ExpenseLineInput in;
  in.category = args::field<std::string>(v, "category");
  in.description = args::field<std::optional<std::string>>(v, "description");
  in.amount = args::field<std::string>(v, "amount");
  in.vat_amount = args::field<std::optional<std::string>>(v, "vatAmount");
  in.account_code = args::field<std::optional<std::string>>(v, "accountCode");
  return in;
}

CreateReportInput CreateReportInput::decode(const Json& v) {
  args::expect_object(v, "CreateReportInput");
  CreateReportInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.advance_id = args::field<std::optional<std::string>>(v, "advanceId");
  in.employee_id = args::field<std::optional<std::string>>(v, "employeeId");
  in.delegation_from = args::field<std::optional<std::string>>(v, "delegationFrom");
  in.delegation_to = args::field<std::optional<std::string>>(v, "delegationTo");
  in.destination = args::field<std::optional<std::string>>(v, "destination");
  in.days = args::field<std::optional<std::int64_t>>(v, "days");
  in.diurna_acordata = args::field<std::optional<std::string>>(v, "diurnaAcordata");
  in.salariu_baza = args::field<std::optional<std::string>>(v, "salariuBaza");
  in.report_date = args::field<std::string>(v, "reportDate");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  in.lines = args::field<std::vector<ExpenseLineInput>>(v, "lines");
  in.diurna_interna = args::field<std::optional<std::string>>(v, "diurnaInterna");
  return in;
}

// ---- accounts -----------------------------------------------------------------

std::string advance_treasury_account(std::string_view method) { return method == "bank" ? "5121" : "5311"; }

// A report's category has already been checked against kCategories, so of those only "alte"
// reaches the last line.
std::string expense_category_account(std::string_view category) {
  if (category == "diurna" || category == "cazare") return "625";
  if (category == "transport") return "624";
  if (category == "combustibil") return "6022";
  return "628";
}

// ---- per diem -----------------------------------------------------------------

DiurnaCalc compute_diurna(db::Pool& pool, std::string_view company_id, std::string_view granted, std::uint64_t days,
                          std::string_view salary, std::int64_t year, std::uint64_t month) {
  // The ranges are tested while the values are still 64 bits wide. After the cast to 32 bits
  // below, month 4294967297 would have become 1 and passed.
  if (month < 1 || month > 12) throw AppError::validation("Luna trebuie să fie între 1 și 12.");
  if (year < 1 || year > 9999) throw AppError::validation("Anul trebuie să fie între 1 și 9999.");
  if (days > 36600) throw AppError::validation("Numărul de zile al delegației nu este valid.");
  support::checked_amount(granted, "Diurna acordată");
  support::checked_optional_amount(std::string(salary), "Salariul de bază");
  auto c = pool.acquire();
  // The preview takes the allowance from the payroll settings; a report may bring its own instead,
  // so the two can differ for the same trip.
  const auto config = payroll::load_payroll_config(*c, company_id);
  const auto ceiling = payroll::load_diurna_tax_free_ceiling(*c, company_id);
  return compute_diurna_split(granted, static_cast<std::int64_t>(days), salary, static_cast<std::int32_t>(year),
                              static_cast<std::uint32_t>(month), config.diurna_interna, ceiling);
}

// ---- advances -----------------------------------------------------------------

TreasuryAdvance create_treasury_advance(db::Pool& pool, const CreateAdvanceInput& in) {
  // Rounded to the ban before the comparison with zero, so a sum such as 0.004, which rounds to
  // 0.00, cannot become an advance.
  const Decimal amount = r2(support::checked_amount(in.amount, "Suma avansului", true));
  if (!(amount > Decimal{})) throw AppError::validation("Suma avansului trebuie să fie pozitivă.");
  // Only an absent value falls to the default. An empty text is kept by value_or and then refused,
  // and the same goes for the method.
  const std::string currency = in.currency.value_or("RON");
  if (currency != "RON") throw AppError::validation("Avansurile de trezorerie se înregistrează doar în RON.");
  const std::string method = in.method.value_or("cash");
  if (method != "cash" && method != "bank") throw AppError::validation("Metoda de plată trebuie să fie cash sau bank.");
  const std::string date = ledger::validate_iso_date("Data acordării", in.granted_date);
  text::check_max_chars(in.notes, text::kMaxNote, "Scop");

  TreasuryAdvance a;
  a.id = new_id();
  a.company_id = in.company_id;
  a.employee_id = given(in.employee_id);
  a.amount = support::two_decimals(amount);
  a.currency = currency;
  a.granted_date = date;
  a.method = method;
  a.notes = given(in.notes);
  a.created_at = now_unix();
  return db::with_transaction(pool, [&](db::Connection& c) {
    // The name goes into the text of the note, with "-" when no employee is given. Looking it up
    // also checks that the employee exists in the company.
    std::string who = "-";
    if (a.employee_id) who = company_employee(c, *a.employee_id, a.company_id).full_name;
    // An advance in cash leaves the cash box: never more than it holds on the day.
    if (method == "cash") payments::ensure_cash_covers(c, a.company_id, date, amount);
    store::insert_advance(c, a);
    // 5121 for bank and 5311 for cash; the check of the method has left no third case.
    const std::string treasury = advance_treasury_account(method);
    // An advance of 500.00 in cash gives debit 542 500.00 and credit 5311 500.00. Both lines take
    // the same rounded amount, so the note balances.
    ledger::post_gl_journal(c,
                            {a.company_id, "AVT-" + short_id(a.id), "AVANS", kGrantSource, a.id, date,
                             "Acordare avans trezorerie " + who, std::nullopt},
                            {{"542", amount, Decimal{}}, {treasury, Decimal{}, amount}});
    // Read back from the table, so the answer carries the status, which is not set in this
    // function.
    return advance_back(c, a.id, a.company_id);
  });
}

TreasuryAdvance return_treasury_advance(db::Pool& pool, std::string_view id, std::string_view company_id,
                                        std::string_view return_date) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    const auto a = advance_back(c, id, company_id);
    if (a.status != "granted") throw AppError::validation(kNotGrantedReturn);
    const std::string date = ledger::validate_iso_date("Data restituirii", return_date);
    // ISO dates compare as text in calendar order: "2026-02-28" is below "2026-03-01". A return on
    // the day of the grant is allowed.
    if (date < a.granted_date)
      throw AppError::validation("Data restituirii (" + dates::iso_to_ro_date(date) +
                                 ") nu poate fi înaintea datei acordării avansului (" +
                                 dates::iso_to_ro_date(a.granted_date) + ").");
    // The whole amount goes back, to the account it left from. An advance spent in part is closed
    // through the approval of a report, which books the remainder.
    const Decimal amount = Decimal::parse_or_zero(a.amount);
    const std::string treasury = advance_treasury_account(a.method);
    ledger::post_gl_journal(c,
                            {a.company_id, "RET-" + short_id(a.id), "AVANS", kReturnSource, a.id, date,
                             "Restituire avans trezorerie neutilizat", std::nullopt},
                            {{treasury, amount, Decimal{}}, {"542", Decimal{}, amount}});
    // A false answer means no advance was closed. The throw then rolls back the note posted just
    // above, so no return is booked for an advance that was already closed.
    if (!store::close_advance(c, id, company_id, "returned", now_unix()))
      throw AppError::validation(kNotGrantedReturn);
    return advance_back(c, id, company_id);
  });
}

void delete_treasury_advance(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    const auto a = advance_back(c, id, company_id);
    if (a.status != "granted") throw AppError::validation(kNotGrantedDelete);
    // The month that counts is the one the grant was booked in, not the current one. An advance
    // without a note has no month to test.
    if (const auto date = ledger::source_journal_date(c, company_id, kGrantSource, id)) {
      if (const auto month = dates::month_of(*date); month && db::period_lock_exists(c, company_id, *month))
        throw AppError::validation(ledger::locked_period_text(c, company_id, *month, "avansul nu poate fi șters"));
    }
    // A draft is enough to block the deletion: linking leaves the advance "granted", so the status
    // check above does not catch it.
    if (store::advance_has_reports(c, id))
      throw AppError::validation("Avansul este legat de un decont și nu poate fi șters; ștergeți întâi decontul.");
    // Only the grant's note needs removing. A returned advance, which has a second note, was
    // stopped by the status check.
    ledger::delete_source_journal(c, company_id, kGrantSource, id);
    // No row deleted means the advance changed in the meantime; the throw brings the removed note
    // back with the rollback.
    if (store::delete_advance(c, id, company_id) == 0) throw AppError::validation(kNotGrantedDelete);
  });
}

TreasuryAdvance get_treasury_advance(db::Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  return advance_back(*c, id, company_id);
}

std::vector<TreasuryAdvance> list_treasury_advances(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return store::list_advances(*c, company_id);
}

// ---- reports ------------------------------------------------------------------

ExpenseReportDetail create_expense_report(db::Pool& pool, const CreateReportInput& in) {
  // The checks that need no database come first, so a badly filled form fails without opening a
  // transaction. Accounts, employee and advance are checked inside it, before the first write.
  // Nothing is booked here, and the linked advance stays granted until the approval.
  ExpenseReport r;
  r.company_id = in.company_id;
  r.report_date = ledger::validate_iso_date("Data decontului", in.report_date);
  r.destination = given(in.destination);
  r.notes = given(in.notes);
  r.employee_id = given(in.employee_id);
  r.advance_id = given(in.advance_id);
  text::check_max_chars(r.destination, text::kMaxName, "Destinație");
  text::check_max_chars(r.notes, text::kMaxNote, "Note");

  std::optional<CalendarDate> from, to;
  if (given(in.delegation_from))
    r.delegation_from = delegation_date(in.delegation_from, "Data de început a delegației", from);
  if (given(in.delegation_to)) r.delegation_to = delegation_date(in.delegation_to, "Data de sfârșit a delegației", to);
  // Both texts have already been read as dates, so the only reason left for no count is a start
  // after the end.
  if (from && to && !count_delegation_days(*r.delegation_from, *r.delegation_to))
    throw AppError::validation("Data de sfârșit a delegației nu poate fi înaintea datei de început.");
  if (in.days && *in.days < 0) throw AppError::validation("Numărul de zile al delegației nu poate fi negativ.");
  if (in.days && *in.days > 36600) throw AppError::validation("Numărul de zile al delegației nu este valid.");
  r.days = in.days;
  // Days left out, or given as 0, are not held against the interval; such a report gets no split
  // further down.
  if (from && to && in.days && *in.days > 0) {
    // Both ends count: 2026-03-03 to 2026-03-05 gives 3, and a form that says 2 is refused.
    const auto n = *count_delegation_days(*r.delegation_from, *r.delegation_to);
    if (static_cast<std::uint64_t>(*in.days) != n)
      throw AppError::validation("Numărul de zile (" + std::to_string(*in.days) +
                                 ") nu corespunde intervalului delegației " + *in.delegation_from + " – " +
                                 *in.delegation_to + " (" + std::to_string(n) +
                                 " zile calendaristice). Corectați zilele sau datele delegației.");
  }
  if (given(in.diurna_acordata)) {
    // Called only for its refusal. What is stored is the trimmed text as typed, not a rounded
    // number.
    user_amount(*in.diurna_acordata, "Diurna acordată nu este o sumă validă.", false);
    r.diurna_acordata = text::trim(*in.diurna_acordata);
  }
  if (given(in.salariu_baza)) {
    user_amount(*in.salariu_baza, "Salariul de bază nu este o sumă validă.", false);
    r.salariu_baza = text::trim(*in.salariu_baza);
  }
  // Stays none when the form gives no allowance and is then filled from the payroll settings
  // inside the transaction. Unlike the granted sum and the salary, a given allowance of 0 is
  // refused.
  std::optional<std::string> rate;
  if (given(in.diurna_interna)) {
    user_amount(*in.diurna_interna, "Diurna internă nu este o sumă validă.", true);
    rate = text::trim(*in.diurna_interna);
  }

  // Every line is checked before anything is written.
  std::vector<ExpenseLine> lines;
  for (const auto& li : in.lines) {
    bool known = false;
    for (const char* k : kCategories) known = known || li.category == k;
    if (!known) throw AppError::validation("Categorie de cheltuială necunoscută: '" + li.category + "'.");
    // The page sends the amount as typed: "12,50" is the Romanian form of 12.50.
    std::string typed = text::trim(li.amount);
    // Replaced only when no point is present; a text with both signs goes to the parser unchanged.
    if (typed.find(',') != std::string::npos && typed.find('.') == std::string::npos)
      for (char& ch : typed)
        if (ch == ',') ch = '.';
    const auto amount = Decimal::parse(typed);
    if (!amount)
      throw AppError::validation("Suma „" + text::trim(li.amount) + "” a unei linii de cheltuieli nu este o sumă validă.");
    if (!(*amount > Decimal{})) throw AppError::validation("Suma unei linii de cheltuieli trebuie să fie pozitivă.");
    ExpenseLine l;
    l.category = li.category;
    l.description = given(li.description);
    text::check_max_chars(l.description, text::kMaxDescription, "Descriere");
    // Kept in the form with a point, because the approval reads it again with money_or_zero, where
    // a text that does not read would silently count as 0.
    l.amount = typed;
    // On a receipt of 119.00, a VAT of 19.00 passes and one of 119.00 is refused.
    if (const auto vat = given(li.vat_amount)) {
      user_amount(*vat, "TVA-ul unei linii de cheltuieli trebuie să fie o sumă de cel puțin 0.", false);
      // The sum is the receipt's total: its VAT is part of it, never beside it.
      if (Decimal::parse_or_zero(text::trim(*vat)) >= *amount && !Decimal::parse_or_zero(text::trim(*vat)).is_zero())
        throw AppError::validation("TVA-ul bonului (" + support::ro_amount(text::trim(*vat)) +
                                   ") trebuie să fie mai mic decât suma lui (" + support::ro_amount(l.amount) + "): suma este totalul bonului, cu TVA cu tot.");
      l.vat_amount = vat;
    }
    // Only an absent code falls to the category's account. A code given as blanks stays empty and
    // is refused in the chart check below.
    l.account_code = li.account_code ? text::trim(*li.account_code) : expense_category_account(li.category);
    lines.push_back(std::move(l));
  }

  r.id = new_id();
  r.created_at = now_unix();
  return db::with_transaction(pool, [&](db::Connection& c) {
    // Default accounts are tested too: if 6022 is not in the company's chart, a "combustibil" line
    // needs an account of its own.
    for (const auto& l : lines)
      if (l.account_code.empty() || !ledger::account_in_chart(c, r.company_id, l.account_code))
        throw AppError::validation("Contul '" + l.account_code + "' nu există în planul de conturi al companiei.");
    if (r.employee_id) company_employee(c, *r.employee_id, r.company_id);
    // Linking tests the advance but does not reserve it. Two drafts may name the same one; the
    // first approved settles it, and the approval of the second is refused.
    if (r.advance_id) {
      const auto a = store::load_advance(c, *r.advance_id, r.company_id);
      if (!a) throw AppError::validation("Avansul legat nu există în companie.");
      if (a->status != "granted") throw AppError::validation(kAdvanceClosed);
    }
    if (!rate) rate = payroll::load_payroll_config(c, r.company_id).diurna_interna;
    const auto ceiling = payroll::load_diurna_tax_free_ceiling(c, r.company_id);

    // With one of these missing, both parts stay none and the approval books no per diem. The end
    // date is not required; it only decides how the split is made.
    if (r.days && *r.days >= 1 && r.diurna_acordata && r.salariu_baza && from) {
      bool done = false;
      if (to) {
        const Decimal total = money_or_zero(*r.diurna_acordata);
        // Rounded to the ban, so the days may not add up to the total: 100.00 over 3 days is 33.33
        // a day, or 99.99. settle_breakdown puts the missing 0.01 on the last month's non-taxable
        // part.
        const Decimal per_day = Decimal::divide(total, Decimal::from_int(*r.days), 2);
        // Split by month because the working days, and possibly the legal allowance, change from
        // one month to the next, and the daily cap with them.
        const auto months =
            diurna_breakdown_by_month(*r.delegation_from, *r.delegation_to, per_day, *r.salariu_baza, rate, ceiling);
        if (!months.empty()) {
          const auto split = settle_breakdown(total, months);
          r.diurna_neimpozabila = support::two_decimals(split.non_taxable);
          r.diurna_impozabila = support::two_decimals(split.taxable);
          r.diurna_breakdown_json = breakdown_json_text(split.segments);
          done = true;
        }
      }
      // Taken when there is no end date. The whole trip is measured by the limits of its first
      // month and no breakdown is stored, so the approval later puts the taxable part in its own
      // month.
      if (!done) {
        const auto calc =
            compute_diurna_split(*r.diurna_acordata, *r.days, *r.salariu_baza, from->year, from->month, rate, ceiling);
        r.diurna_neimpozabila = support::two_decimals(calc.non_taxable);
        r.diurna_impozabila = support::two_decimals(calc.taxable);
      }
      // Kept with the report, so that a later change in the payroll settings does not alter the
      // limits load_detail shows for it.
      r.diurna_interna = rate;
    }
    // The taxable part is income of the employee: payroll must know whose.
    if (!r.employee_id && stored_amount(r.diurna_impozabila) > Decimal{})
      throw AppError::validation(
          "Alegeți angajatul: diurna are o parte impozabilă care se transmite la salarizare.");

    store::insert_report(c, r);
    for (auto& l : lines) {
      l.id = new_id();
      l.report_id = r.id;
      store::insert_line(c, l);
    }
    return load_detail(c, r.id, r.company_id);
  });
}

ExpenseReportDetail get_expense_report(db::Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_detail(*c, id, company_id);
}

std::vector<ExpenseReport> list_expense_reports(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return store::list_reports(*c, company_id);
}

ExpenseReportDetail approve_expense_report(db::Pool& pool, std::string_view id, std::string_view company_id,
                                           std::string_view approve_date) {
  // The order inside the transaction is note, advance, status, payroll. Each change of status
  // reports whether it took hold, and a failure at any step undoes the earlier ones, so two
  // approvals at once cannot both book the report.
  const std::string date = ledger::validate_iso_date("Data aprobării", approve_date);
  try {
    return db::with_transaction(pool, [&](db::Connection& c) {
      auto d = load_detail(c, id, company_id);
      const auto& r = d.report;
      // A second approval books nothing and gets the report as it stands, whatever date it brings.
      if (r.status != "draft") return d;
      if (date < r.report_date)
        throw AppError::validation("Data aprobării (" + dates::iso_to_ro_date(date) +
                                   ") nu poate fi înaintea datei decontului (" +
                                   dates::iso_to_ro_date(r.report_date) + ").");
      // The company's VAT status on the books now, not at the report's creation, decides how the
      // receipts are booked.
      const bool vat_payer = db::load_company(c, company_id).vat_payer;

      std::vector<ledger::GlPostingLine> lines;
      Decimal expenses;
      // Debits go through here so that `expenses` stays their exact sum; the credits below are
      // worked out from it, which keeps the note in balance.
      auto debit = [&](const std::string& account, const Decimal& amount) {
        lines.push_back({account, amount, Decimal{}});
        expenses += amount;
      };
      // Both parts go to 625 as one sum. The taxable part matters on its own only for payroll,
      // further down.
      const Decimal per_diem = r2(stored_amount(r.diurna_neimpozabila) + stored_amount(r.diurna_impozabila));
      if (per_diem > Decimal{}) debit("625", per_diem);
      for (const auto& l : d.lines) {
        // The per diem is booked from the report's own split, not from its lines.
        if (l.category == "diurna") continue;
        // A line's sum is the receipt's total, its deductible VAT part of it.
        const Decimal amount = money_or_zero(l.amount);
        const Decimal vat = stored_amount(l.vat_amount);
        // A receipt of 119.00 with a VAT of 19.00 gives a VAT payer 100.00 on the line's account
        // and 19.00 on 4426; for others the full 119.00 goes on the line's account.
        if (vat_payer && vat > Decimal{}) {
          if (amount - vat > Decimal{}) debit(l.account_code, amount - vat);
          debit("4426", vat);
        } else {
          // Without a VAT registration the VAT paid is part of the expense.
          if (amount > Decimal{}) debit(l.account_code, amount);
        }
      }

      Decimal advance;
      if (r.advance_id) {
        const auto a = store::load_advance(c, *r.advance_id, company_id);
        // Tested again because the advance may have been returned, or settled by another report,
        // since the draft was made.
        if (!a || a->status != "granted") throw AppError::validation(kAdvanceClosed);
        advance = money_or_zero(a->amount);
      }
      const Decimal diff = expenses - advance;
      if (advance > Decimal{}) {
        // Account 542 is credited with the whole advance in both cases. With 500 advanced and 620
        // spent: 542 credit 500, 5311 credit 120. With 420 spent: 542 credit 420, then 5311 debit
        // 80 against 542 credit 80.
        const Decimal used = expenses < advance ? expenses : advance;
        if (used > Decimal{}) lines.push_back({"542", Decimal{}, used});
        if (diff > Decimal{}) {
          lines.push_back({"5311", Decimal{}, diff});
        } else if (diff < Decimal{}) {
          // The unspent advance comes back to the cash desk.
          lines.push_back({"5311", -diff, Decimal{}});
          lines.push_back({"542", Decimal{}, -diff});
        }
      } else if (expenses > Decimal{}) {
        // Without an advance, everything spent is paid out of the cash desk.
        lines.push_back({"5311", Decimal{}, expenses});
      }
      // What the report pays out of the cash box on its note's date: never more than it holds.
      Decimal cash_out;
      // Taken from the finished lines, with debits on 5311 set against credits. In the example
      // above, 620 spent leaves 120 to cover, while 420 gives −80, money coming in, and no check.
      for (const auto& l : lines)
        if (l.account_code == "5311") cash_out += l.credit - l.debit;
      if (cash_out > Decimal{}) payments::ensure_cash_covers(c, company_id, date, cash_out);
      // A report with no per diem, receipts or advance has nothing to post, yet it is still
      // approved.
      if (!lines.empty())
        ledger::post_gl_journal(c,
                                {std::string(company_id), "DEC-" + short_id(r.id),
                                 "DECONT", kReportSource, r.id, date,
                                 "Decont cheltuieli " + r.destination.value_or(""), std::nullopt},
                                lines);
      // Lies between the note and the changes of status, the stretch in which a competing approval
      // can get ahead and must be caught by the two checks that follow.
      test_hooks::pause_point("expenses.approve.after_note");

      const std::int64_t now = now_unix();
      // An advance closed in the meantime is an error for the user, unlike a report that is no
      // longer a draft, which is simply answered as it is.
      if (r.advance_id && !store::close_advance(c, *r.advance_id, company_id, "settled", now))
        throw AppError::validation(kAdvanceClosed);
      if (!store::approve_report(c, r.id, company_id, now, date)) throw NoLongerDraft{};

      const Decimal taxable = stored_amount(r.diurna_impozabila);
      if (taxable > Decimal{}) {
        // Creation refuses this case as well; it is tested again here because the id is
        // dereferenced just below.
        if (!r.employee_id)
          throw AppError::validation(
              "Decontul nu are angajat: partea impozabilă a diurnei nu poate fi transmisă la salarizare.");
        company_employee(c, *r.employee_id, company_id);
        std::vector<std::pair<std::string, Decimal>> rows;
        const auto segments =
            r.diurna_breakdown_json ? parse_diurna_breakdown(*r.diurna_breakdown_json) : std::nullopt;
        // The excess goes to the month it arose in, and months without any get no row. A trip over
        // March and April with an excess only in March sends one row, for March.
        if (segments && !segments->empty()) {
          for (const auto& s : *segments)
            if (const Decimal x = money_or_zero(s.excess); x > Decimal{}) rows.emplace_back(s.period, x);
        } else {
          // With no breakdown that reads, the whole taxable part goes to the month of the
          // approval: "2026-04-02" gives "2026-04".
          rows.emplace_back(date.substr(0, 7), taxable);
        }
        for (const auto& [period, amount] : rows) {
          // Asked for each month separately, as the breakdown may reach back into a closed one. A
          // lock does not stop the approval; it only changes the state the row is handed over
          // with.
          const bool locked = db::period_lock_exists(c, company_id, period);
          payroll::upsert_diurna_extra_income(c, company_id, *r.employee_id, period, r.id,
                                              locked ? "needs_rectificativa" : "open", amount);
        }
      }
      // Loaded anew, because `d` was read before the approval and still shows a draft.
      return load_detail(c, id, company_id);
    });
  } catch (const NoLongerDraft&) {
    // The transaction has been rolled back by now, so this reads what the other change left
    // behind; if the report was deleted, the answer is not found.
    return get_expense_report(pool, id, company_id);
  }
}

void delete_expense_report(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    // The linked advance is left alone: a draft has not closed it, so there is nothing to reopen.
    const auto r = store::load_report(c, id, company_id);
    if (!r) throw AppError::not_found();
    if (r->status != "draft") throw AppError::validation(kNotDraftReport);
    // A draft has no note; one left by an older version of the approval goes with it.
    ledger::delete_source_journal(c, company_id, kReportSource, id);
    // Nothing deleted means the report stopped being a draft in the meantime, and the throw also
    // restores its note.
    if (store::delete_draft_report(c, id, company_id) == 0)
      throw AppError::validation(kNotDraftReport);
  });
}

// ---- JSON ---------------------------------------------------------------------

namespace {
// An absent value becomes null, so the key is still present in the answer.
Json opt(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
}  // namespace

// Json keeps the order of insertion, so the keys come out as written here. The amount stays text
// and keeps its two decimals.
Json advance_json(const TreasuryAdvance& a) {
  Json j = Json::object();
  j["id"] = a.id;
  j["companyId"] = a.company_id;
  j["employeeId"] = opt(a.employee_id);
  j["amount"] = a.amount;
  j["currency"] = a.currency;
  j["grantedDate"] = a.granted_date;
  j["method"] = a.method;
  j["status"] = a.status;
  j["notes"] = opt(a.notes);
  j["createdAt"] = a.created_at;
  j["updatedAt"] = a.updated_at;
  return j;
}

Json report_json(const ExpenseReport& r) {
  Json j = Json::object();
  j["id"] = r.id;
  j["companyId"] = r.company_id;
  j["advanceId"] = opt(r.advance_id);
  j["employeeId"] = opt(r.employee_id);
  j["delegationFrom"] = opt(r.delegation_from);
  j["delegationTo"] = opt(r.delegation_to);
  j["destination"] = opt(r.destination);
  j["days"] = r.days ? Json(*r.days) : Json(nullptr);
  j["diurnaAcordata"] = opt(r.diurna_acordata);
  j["diurnaNeimpozabila"] = opt(r.diurna_neimpozabila);
  j["diurnaImpozabila"] = opt(r.diurna_impozabila);
  j["salariuBaza"] = opt(r.salariu_baza);
  j["diurnaInterna"] = opt(r.diurna_interna);
  // The breakdown goes out as the stored text, a JSON array inside a string, so the receiver has
  // to parse it once more.
  j["diurnaBreakdownJson"] = opt(r.diurna_breakdown_json);
  j["reportDate"] = r.report_date;
  j["status"] = r.status;
  j["notes"] = opt(r.notes);
  j["createdAt"] = r.created_at;
  j["updatedAt"] = r.updated_at;
  return j;
}

Json line_json(const ExpenseLine& l) {
  Json j = Json::object();
  j["id"] = l.id;
  j["reportId"] = l.report_id;
  j["category"] = l.category;
  j["description"] = opt(l.description);
  j["amount"] = l.amount;
  j["vatAmount"] = opt(l.vat_amount);
  j["accountCode"] = l.account_code;
  return j;
}

Json detail_json(const ExpenseReportDetail& d) {
  Json lines = Json::array();
  for (const auto& l : d.lines) lines.push_back(line_json(l));
  Json j = Json::object();
  j["report"] = report_json(d.report);
  j["lines"] = std::move(lines);
  // Null when load_detail had too little to work out the limits.
  j["diurnaCalc"] = d.calc ? diurna_calc_json(*d.calc) : Json(nullptr);
  return j;
}

}  // namespace tavorin::expenses
