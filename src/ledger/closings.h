#pragma once
// The period-end postings of the books, as pure rules: the VAT settlement, the
// closing of the revenue and expense accounts into 121, the carry-forward of
// the year's result to 117 and the income tax. Each takes the balances it
// needs and answers the lines of its journal; the store reads the balances and
// the commands write the journal (closing_commands.cpp).
//
// Every amount here is already rounded to two decimals, so the lines balance
// exactly by construction; the writer still checks them before storing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/decimal.h"

namespace tavorin::ledger {

using support::Decimal;

// One line of a closing journal, before it gets its id and number.
struct ClosingLine {
  std::string account;
  Decimal debit;
  Decimal credit;
};

// ---- date ranges --------------------------------------------------------

// The range a closing journal was posted for, read back from its source id
// ("2025-03-01_2025-03-31"); none for a source id of another form.
struct PostedRange {
  std::string from, to;
};
std::optional<PostedRange> range_of_source_id(std::string_view source_id);
std::string range_source_id(std::string_view from, std::string_view to);

// The first of `posted` (source ids of earlier closings of one kind) whose
// range shares a day with from … to, the same range excepted: closing a range
// that overlaps another closes the same balances twice. A reversed range holds
// no day and overlaps nothing.
std::optional<PostedRange> first_overlap(std::string_view from, std::string_view to,
                                         const std::vector<std::string>& posted);
// "Perioada {} … {} se suprapune cu închiderea postată pentru {} … {}; …"
std::string overlap_refusal(std::string_view from, std::string_view to, const PostedRange& other);

// ---- VAT settlement -----------------------------------------------------

struct VatSettlement {
  Decimal collected;    // net credit of 4427
  Decimal deductible;   // net debit of 4426
  Decimal net;          // collected - deductible
  Decimal payable;      // net when positive (4423)
  Decimal recoverable;  // -net when negative (4424)
  // The recoverable VAT of an earlier return that this one carries, set
  // against the payable (4423 = 4424); 0 when none. Filled by the closing.
  Decimal carried;
  std::vector<ClosingLine> lines;  // empty when both accounts stand at zero
};
VatSettlement settle_vat(const Decimal& collected, const Decimal& deductible);

// ---- closing of classes 6 and 7 into 121 ---------------------------------

struct AccountBalance {
  std::string code;
  Decimal net_debit;  // debit minus credit, rounded to two decimals
};
struct PeriodClosing {
  Decimal revenue;  // credit balances closed
  Decimal expense;  // debit balances closed
  Decimal result() const { return revenue - expense; }
  std::vector<ClosingLine> lines;  // the accounts in the given order, then 121 credit and 121 debit
};
// The side follows the balance, not the class: a 6xx account with a credit
// balance is debited and counts as revenue. Zero balances give no line.
PeriodClosing close_result_accounts(const std::vector<AccountBalance>& balances);

// ---- carry-forward of the year's result ---------------------------------

struct CarryForward {
  Decimal result;    // net credit of 121 over the year
  std::string kind;  // "profit", "loss" or "zero"
  std::vector<ClosingLine> lines;
};
CarryForward carry_forward(const Decimal& net_credit_121);

// ---- income tax ---------------------------------------------------------

struct IncomeTaxAccounts {
  std::string expense_account;  // 698 (micro) or 691
  std::string payable_account;  // 4418 (micro) or 4411
  std::string kind;             // "venit" or "profit"
};
// The micro regime is the text "micro" exactly; any other is profit tax.
IncomeTaxAccounts income_tax_accounts(std::string_view tax_regime);
// The estimate for a period ending on `date`: the micro rate of the total
// revenue or the profit rate of the gross result, never below zero, rounded
// to two decimals half away from zero.
Decimal estimate_income_tax(std::string_view tax_regime, const Decimal& total_revenue, const Decimal& gross_result,
                            std::string_view date);
// An amount the caller gives: below zero it is zero; rounded to two decimals.
Decimal given_income_tax(const Decimal& amount);
std::vector<ClosingLine> income_tax_lines(const IncomeTaxAccounts& accounts, const Decimal& amount);

}  // namespace tavorin::ledger
