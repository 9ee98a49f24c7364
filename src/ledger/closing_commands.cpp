// The period-end postings of the ledger page: the income tax, the closing of
// classes 6 and 7 into 121 (with the VAT of each month it closes), the carry-forward of 121 to 117 and the VAT
// settlement. Each is one BEGIN IMMEDIATE transaction: its lock checks, its
// reads, the removal of the run it replaces and the new journal, so a month
// locked before the run began always stops it and one locked meanwhile waits
// for its commit. A run that finds nothing to post only removes the earlier one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/families.h"
#include "companies/companies.h"
#include "db/period_locks.h"
#include "ledger/closings.h"
#include "ledger/closings_store.h"
#include "ledger/micro_tax.h"
#include "ledger/posting.h"
#include "ledger/reports.h"
#include "ledger/vat_carry.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

using ledger::ClosingLine;
using support::Decimal;

constexpr const char* kFromLabel = "Data de început";
constexpr const char* kToLabel = "Data de sfârșit";

struct Range {
  std::string from, to;
  std::string source_id() const { return ledger::range_source_id(from, to); }
};

Range checked_range(const std::string& from, const std::string& to) {
  Range r;
  r.from = ledger::validate_iso_date(kFromLabel, from);
  r.to = ledger::validate_iso_date(kToLabel, to);
  return r;
}

// The journal of a closing run, written on the run's transaction after its
// lines passed the balance check.
struct ClosingJournal {
  std::string company_id;
  std::string source_type;
  std::string transaction_id;
  std::string date;
  std::string description;
  std::string source_id;
};

void write_closing(db::Connection& c, const ClosingJournal& h, const std::vector<ClosingLine>& lines) {
  std::vector<ledger::GlEntry> entries;
  entries.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    entries.push_back(ledger::plain_gl_entry(static_cast<std::int64_t>(i + 1), lines[i].account, lines[i].debit,
                                             lines[i].credit));
  ledger::ensure_journal_balanced(entries, h.source_id);
  ledger::GlJournal j;
  j.id = new_id();
  j.company_id = h.company_id;
  j.journal_id = "DIVERSE";
  j.journal_type = h.source_type;
  j.transaction_id = h.transaction_id;
  j.transaction_date = h.date;
  j.description = h.description;
  j.source_type = h.source_type;
  j.source_id = h.source_id;
  ledger::insert_gl_journal(c, j);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ledger::insert_gl_entry(c, j.id, entries[i]);
    // A crash test stops a run here, with part of its journal written.
    if (i == 0) test_hooks::pause_point("ledger.closing.after_first_line");
  }
}

// A range that shares days with an earlier closing of another range would
// close the same balances a second time.
void refuse_overlap(db::Connection& c, const std::string& company_id, const char* source_type, const Range& r) {
  const auto other = ledger::first_overlap(r.from, r.to, ledger::closing_source_ids(c, company_id, source_type));
  if (other) throw AppError::validation(ledger::overlap_refusal(r.from, r.to, *other));
}


// ---- income tax -----------------------------------------------------------

Json post_income_tax(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to,
                     std::optional<std::string> amount) {
  const Range r = checked_range(period_from, period_to);
  std::optional<Decimal> given;
  if (amount) {
    given = Decimal::parse(text::trim(*amount));
    if (!given) throw AppError::validation("Suma impozitului invalidă: «" + *amount + "».");
  }
  auto c = state.pool->acquire_for_write();
  db::Transaction tx(*c);
  const auto company = db::load_company(*c, company_id);
  // The tax is one journal on the range's last day, replacing the one of the
  // same range there: only that day's month must be open. The months before it
  // are read, not written, so a VAT return filed for one of them (each month of
  // a quarter has its own) does not keep the quarter's tax out of the books.
  ledger::ensure_period_unlocked(*c, company_id, r.to, "impozitul pe venit/profit nu poate fi repostat");
  const auto accounts = ledger::income_tax_accounts(company.tax_regime);
  Decimal tax;
  if (given) {
    tax = ledger::given_income_tax(*given);
  } else {
    // The statement of the period, read on this transaction; it leaves 691
    // and 698 out of its totals, so a tax posted earlier does not move it.
    std::vector<ledger::NetDebit> rows;
    for (auto& row : ledger::net_debit_by_account(*c, company_id, r.from, r.to))
      rows.push_back({std::move(row.account_code), std::move(row.account_name), row.net_debit.round_dp(2)});
    const auto pnl = ledger::compute_profit_and_loss(rows, company.tax_regime, r.from, r.to);
    // A micro-enterprise books the figure its D100 declares for the range
    // (the quarter's, run on the quarter): one computation, ledger::micro_tax.
    tax = company.tax_regime == "micro"
              ? ledger::micro_tax(pnl.micro_tax_base, r.to)
              : ledger::estimate_income_tax(company.tax_regime, pnl.total_revenue, pnl.gross_result, r.to);
  }
  const std::string source_id = r.source_id();
  ledger::delete_source_journal(*c, company_id, "TAX_CLOSE", source_id);
  const auto lines = ledger::income_tax_lines(accounts, tax);
  if (!lines.empty())
    write_closing(*c,
                  {company_id, "TAX_CLOSE", "IMPOZIT-" + r.to, r.to,
                   "Impozit pe " + accounts.kind + " " + r.from + " … " + r.to, source_id},
                  lines);
  tx.commit();
  Json out;
  out["taxRegime"] = company.tax_regime;
  out["expenseAccount"] = accounts.expense_account;
  out["payableAccount"] = accounts.payable_account;
  out["amount"] = ledger::gl_amount_text(tax);
  out["estimated"] = !given.has_value();
  out["posted"] = !lines.empty();
  out["entryDate"] = r.to;
  return out;
}

// ---- VAT settlement of one range ------------------------------------------------

// The settlement of a range on the caller's transaction: the earlier one of
// the same range removed, the new one written unless both accounts stand at zero.
// The recoverable VAT the range's return carries from the last one filed,
// set against what the range pays (4423 = 4424): no more than the range pays
// and than 4424 held at its start, so a credit used once, or refunded, is
// never set off again.
Decimal carried_offset(db::Connection& c, const std::string& company_id, const Range& r, const Decimal& payable) {
  if (!(payable > Decimal())) return Decimal();
  const std::int64_t carried = ledger::carried_recoverable_vat(c, company_id, r.from);
  if (carried <= 0) return Decimal();
  const Decimal open = ledger::recoverable_vat_before(c, company_id, r.from).round_dp(2);
  Decimal amount = Decimal::from_int(carried);
  if (payable < amount) amount = payable;
  if (open < amount) amount = open;
  return amount > Decimal() ? amount : Decimal();
}

ledger::VatSettlement settle_range(db::Connection& c, const std::string& company_id, const Range& r) {
  const auto balances = ledger::vat_balances(c, company_id, r.from, r.to);
  auto s = ledger::settle_vat(balances.collected.round_dp(2), balances.deductible.round_dp(2));
  s.carried = carried_offset(c, company_id, r, s.payable);
  if (s.carried > Decimal()) {
    s.lines.push_back({"4423", s.carried, Decimal()});
    s.lines.push_back({"4424", Decimal(), s.carried});
  }
  const std::string source_id = r.source_id();
  ledger::delete_source_journal(c, company_id, "VAT_CLOSE", source_id);
  if (!s.lines.empty())
    write_closing(c,
                  {company_id, "VAT_CLOSE", "REGTVA-" + r.to, r.to, "Regularizare TVA " + r.from + " … " + r.to,
                   source_id},
                  s.lines);
  return s;
}

Json settlement_json(const ledger::VatSettlement& s, const std::string& to) {
  Json out;
  out["collected"] = ledger::gl_amount_text(s.collected);
  out["deductible"] = ledger::gl_amount_text(s.deductible);
  out["netVat"] = ledger::gl_amount_text(s.net);
  out["dePlata"] = ledger::gl_amount_text(s.payable);
  out["deRecuperat"] = ledger::gl_amount_text(s.recoverable);
  // Only a settlement that set a carried credit against its payable says so.
  if (s.carried > Decimal()) out["carried"] = ledger::gl_amount_text(s.carried);
  out["entryDate"] = to;
  out["posted"] = !s.lines.empty();
  return out;
}

// Closing a month closes its VAT too: 4427 against 4426, the rest to 4423 or
// 4424, one journal per calendar month the range holds whole, replaced when
// the month is closed again. A month inside a settlement of a longer range
// (a quarter settled at once) is left to that settlement. Each answer names
// its month; a month without VAT is left out of the answer.
Json settle_months(db::Connection& c, const std::string& company_id, const Range& r) {
  Json out = Json::array();
  const auto first = dates::parse_date(r.from);
  const auto last = dates::parse_date(r.to);
  if (!first || !last || *last < *first) return out;
  const auto settled = ledger::closing_source_ids(c, company_id, "VAT_CLOSE");
  for (auto m = first->year() / first->month(); m <= last->year() / last->month(); m += std::chrono::months(1)) {
    const auto b = dates::month_bounds(m);
    if (b.first < *first || *last < b.last) continue;
    const Range month{dates::to_text(b.first), dates::to_text(b.last)};
    if (ledger::first_overlap(month.from, month.to, settled)) continue;
    const auto s = settle_range(c, company_id, month);
    if (s.lines.empty()) continue;
    Json one = settlement_json(s, month.to);
    one["month"] = dates::to_text(m);
    out.push_back(std::move(one));
  }
  return out;
}

// ---- closing of classes 6 and 7 -----------------------------------------------

Json close_period(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to) {
  const Range r = checked_range(period_from, period_to);
  auto c = state.pool->acquire_for_write();
  db::Transaction tx(*c);
  const auto locked = ledger::locked_periods_between(*c, company_id, r.from, r.to);
  if (!locked.empty())
    throw AppError::validation(
        ledger::locked_period_text(*c, company_id, locked.front(), "închiderea de perioadă nu poate fi repostată"));
  refuse_overlap(*c, company_id, "PNL_CLOSE", r);
  std::vector<ledger::AccountBalance> balances;
  for (auto& row : ledger::net_debit_by_account(*c, company_id, r.from, r.to))
    balances.push_back({std::move(row.account_code), row.net_debit.round_dp(2)});
  const auto closing = ledger::close_result_accounts(balances);
  const std::string source_id = r.source_id();
  ledger::delete_source_journal(*c, company_id, "PNL_CLOSE", source_id);
  if (!closing.lines.empty())
    write_closing(*c,
                  {company_id, "PNL_CLOSE", "INCHID-" + r.to, r.to,
                   "Închidere conturi 6/7 → 121 (" + r.from + " … " + r.to + ")", source_id},
                  closing.lines);
  const Json vat = settle_months(*c, company_id, r);
  tx.commit();
  Json out;
  out["totalRevenue"] = ledger::gl_amount_text(closing.revenue);
  out["totalExpense"] = ledger::gl_amount_text(closing.expense);
  out["result"] = ledger::gl_amount_text(closing.result());
  out["entriesCount"] = closing.lines.size();
  out["posted"] = !closing.lines.empty();
  out["entryDate"] = r.to;
  out["vat"] = vat;
  return out;
}

// ---- carry-forward of the year's result -----------------------------------------

Json post_annual_close(Ctx&, AppState& state, std::string company_id, int year) {
  const std::string y = std::to_string(year);
  const std::string next = std::to_string(static_cast<std::int64_t>(year) + 1);
  const std::string first = y + "-01-01", last = y + "-12-31", entry_date = next + "-01-01";
  const std::string january = next + "-01";
  auto c = state.pool->acquire_for_write();
  db::Transaction tx(*c);
  const auto locked = ledger::locked_periods_between(*c, company_id, first, last);
  if (!locked.empty())
    throw AppError::validation(
        ledger::locked_period_text(*c, company_id, locked.front(), "închiderea anuală nu poate fi repostată"));
  if (db::period_lock_exists(*c, company_id, january))
    throw AppError::validation(ledger::locked_period_lead(*c, company_id, january) + " — închiderea anuală " + y +
                               " nu poate fi (re)postată. Deblocați perioada pentru a continua.");
  const auto forward = ledger::carry_forward(ledger::result_account_net_credit(*c, company_id, first, last).round_dp(2));
  ledger::delete_source_journal(*c, company_id, "ANNUAL_CLOSE", y);
  if (!forward.lines.empty())
    write_closing(*c,
                  {company_id, "ANNUAL_CLOSE", "REPORTAT-" + y, entry_date,
                   "Închidere anuală 121 → 117 (rezultat " + y + ")", y},
                  forward.lines);
  tx.commit();
  Json out;
  out["year"] = year;
  out["result121"] = ledger::gl_amount_text(forward.result);
  out["kind"] = forward.kind;
  out["posted"] = !forward.lines.empty();
  out["entryDate"] = entry_date;
  return out;
}

// ---- VAT settlement --------------------------------------------------------------

Json close_vat_period(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to) {
  const Range r = checked_range(period_from, period_to);
  auto c = state.pool->acquire_for_write();
  db::Transaction tx(*c);
  const auto locked = ledger::locked_periods_between(*c, company_id, r.from, r.to);
  if (!locked.empty())
    throw AppError::validation(ledger::locked_period_lead(*c, company_id, locked.front()) +
                               " — închiderea TVA ar modifica cifrele declarate. "
                               "Deblocați perioada.");
  refuse_overlap(*c, company_id, "VAT_CLOSE", r);
  const auto s = settle_range(*c, company_id, r);
  tx.commit();
  return settlement_json(s, r.to);
}

}  // namespace

static void register_closing_commands(CommandTable& t) {
  t.add("post_income_tax", Mode::Async, post_income_tax, {"state", "companyId", "periodFrom", "periodTo", "amount"});
  t.add("close_period", Mode::Async, close_period, {"state", "companyId", "periodFrom", "periodTo"});
  t.add("post_annual_close", Mode::Async, post_annual_close, {"state", "companyId", "year"});
  t.add("close_vat_period", Mode::Async, close_vat_period, {"state", "companyId", "periodFrom", "periodTo"});
}

const FamilyRegistrar kFamily("ledger_closings", register_closing_commands);

}  // namespace tavorin::cmd
