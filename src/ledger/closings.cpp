/*
 * Works out the lines of the period-end journals from balances handed in, keeping no state between
 * calls. The range functions turn a closing's dates into a source id and back, and first_overlap
 * uses both to find an earlier closing that collides with a new one. The VAT, result and
 * carry-forward functions build their lines through debit and credit, flipping the sign of
 * negative balances so that the amounts stay positive. For income tax, the accounts and the amount
 * are worked out separately and meet in income_tax_lines.
 */
#include "ledger/closings.h"

#include <stdexcept>

#include "support/fiscal_constants.h"

namespace tavorin::ledger {

namespace {

const Decimal kZero;

// Zero is neither positive nor negative here, so a zero balance falls through both tests and gets
// no line.
bool positive(const Decimal& d) { return !d.is_zero() && !d.is_negative(); }
bool negative(const Decimal& d) { return !d.is_zero() && d.is_negative(); }
Decimal at_least_zero(const Decimal& d) { return negative(d) ? kZero : d; }

void debit(std::vector<ClosingLine>& lines, std::string account, const Decimal& amount) {
  lines.push_back({std::move(account), amount, kZero});
}
void credit(std::vector<ClosingLine>& lines, std::string account, const Decimal& amount) {
  lines.push_back({std::move(account), kZero, amount});
}

}  // namespace

std::optional<PostedRange> range_of_source_id(std::string_view source_id) {
  const auto cut = source_id.find('_');
  // Exactly one underscore is accepted, with text on both sides: "a_b_c" and "_b" both give none.
  // The two parts are not checked to be dates.
  if (cut == std::string_view::npos || source_id.find('_', cut + 1) != std::string_view::npos) return std::nullopt;
  PostedRange r{std::string(source_id.substr(0, cut)), std::string(source_id.substr(cut + 1))};
  if (r.from.empty() || r.to.empty()) return std::nullopt;
  return r;
}

std::string range_source_id(std::string_view from, std::string_view to) {
  std::string out(from);
  out += '_';
  out += to;
  return out;
}

std::optional<PostedRange> first_overlap(std::string_view from, std::string_view to,
                                         const std::vector<std::string>& posted) {
  if (to < from) return std::nullopt;
  const std::string own = range_source_id(from, to);
  for (const auto& id : posted) {
    if (id == own) continue;
    const auto r = range_of_source_id(id);
    if (!r || std::string_view(r->to) < std::string_view(r->from)) continue;
    // Both ends belong to the range, and text order follows the calendar for dates written
    // YYYY-MM-DD. Against 2025-03-01 to 2025-03-31, a closing from 2025-03-31 overlaps and one
    // from 2025-04-01 does not.
    if (!(std::string_view(r->to) < from) && !(to < std::string_view(r->from))) return r;
  }
  return std::nullopt;
}

std::string overlap_refusal(std::string_view from, std::string_view to, const PostedRange& other) {
  std::string out = "Perioada ";
  out.append(from).append(" … ").append(to);
  out += " se suprapune cu închiderea postată pentru " + other.from + " … " + other.to +
         "; reluați închiderea pe aceeași perioadă.";
  return out;
}

VatSettlement settle_vat(const Decimal& collected, const Decimal& deductible) {
  VatSettlement s;
  s.collected = collected;
  s.deductible = deductible;
  s.net = collected - deductible;
  s.payable = positive(s.net) ? s.net : kZero;
  s.recoverable = negative(s.net) ? -s.net : kZero;
  if (collected.is_zero() && deductible.is_zero()) return s;
  // Each account is posted on the side that empties it. With 100 collected and 130 deductible,
  // 4427 is debited 100, 4426 credited 130 and 4424 debited 30, so both sides total 130.
  if (positive(collected)) debit(s.lines, "4427", collected);
  if (negative(collected)) credit(s.lines, "4427", -collected);
  if (positive(deductible)) credit(s.lines, "4426", deductible);
  if (negative(deductible)) debit(s.lines, "4426", -deductible);
  if (positive(s.net)) credit(s.lines, "4423", s.net);
  if (negative(s.net)) debit(s.lines, "4424", -s.net);
  return s;
}

PeriodClosing close_result_accounts(const std::vector<AccountBalance>& balances) {
  PeriodClosing c;
  for (const auto& b : balances) {
    if (positive(b.net_debit)) {
      credit(c.lines, b.code, b.net_debit);
      c.expense += b.net_debit;
    } else if (negative(b.net_debit)) {
      debit(c.lines, b.code, -b.net_debit);
      c.revenue += -b.net_debit;
    }
  }
  if (c.lines.empty()) return c;
  // Revenue and expense reach 121 as separate lines, not netted: balances of -200 and 80 credit it
  // 200 and debit it 80.
  if (!c.revenue.is_zero()) credit(c.lines, "121", c.revenue);
  if (!c.expense.is_zero()) debit(c.lines, "121", c.expense);
  return c;
}

CarryForward carry_forward(const Decimal& net_credit_121) {
  CarryForward f;
  f.result = net_credit_121;
  if (positive(f.result)) {
    f.kind = "profit";
    debit(f.lines, "121", f.result);
    credit(f.lines, "117", f.result);
  } else if (negative(f.result)) {
    f.kind = "loss";
    debit(f.lines, "117", -f.result);
    credit(f.lines, "121", -f.result);
  } else {
    f.kind = "zero";
  }
  return f;
}

IncomeTaxAccounts income_tax_accounts(std::string_view tax_regime) {
  if (tax_regime == "micro") return {"698", "4418", "venit"};
  return {"691", "4411", "profit"};
}

Decimal estimate_income_tax(std::string_view tax_regime, const Decimal& total_revenue, const Decimal& gross_result,
                            std::string_view date) {
  const bool micro = tax_regime == "micro";
  const auto rate = fiscal::income_tax_rate_on(micro ? fiscal::IncomeTax::MicroEnterprise : fiscal::IncomeTax::Profit,
                                               date);
  if (!rate) throw std::logic_error("no income tax rate for " + std::string(date));
  // Under micro a loss does not lower the tax, since only revenue counts; otherwise a loss makes
  // the base zero.
  const Decimal base = at_least_zero(micro ? total_revenue : gross_result);
  return (base * *rate).round_dp(2);
}

Decimal given_income_tax(const Decimal& amount) { return at_least_zero(amount).round_dp(2); }

std::vector<ClosingLine> income_tax_lines(const IncomeTaxAccounts& accounts, const Decimal& amount) {
  std::vector<ClosingLine> lines;
  // Expects zero or more, which both amount functions above return.
  if (amount.is_zero()) return lines;
  debit(lines, accounts.expense_account, amount);
  credit(lines, accounts.payable_account, amount);
  return lines;
}

}  // namespace tavorin::ledger
