#pragma once
// The rows of the annual financial statements, computed from a year's trial
// balance: the balance sheet (F10) of the abridged forms and of the full form,
// the profit and loss (F20) of the full form, the balance summary the ledger
// page shows, and the attribute text a row section is written with. All of it
// is pure: no database, no clock, no failure.
//
// Sums stay exact decimals until a row is complete; a row is then brought to
// whole lei, halves away from zero, and kept as a signed 64-bit number (0 when
// it does not fit).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"
#include "ledger/reports.h"
#include "support/decimal.h"
#include "support/xml_writer.h"

namespace tavorin::bilant {

using support::Decimal;
using ledger::TrialBalanceRow;

// One section of a statement: "F10_" or "F20_", the three-digit row code and
// the column digit ("F10_0011": row 001, column 1) to whole lei. Column 1 is
// the start of the year in F10 and the previous year in F20; column 2 the end
// of the year and the statement year. Kept sorted by key bytes.
using BilantRowMap = std::map<std::string, std::int64_t>;

// The F20 rows of one year by three-digit row code ("001").
using BilantCodeMap = std::map<std::string, std::int64_t>;

// An exact sum in whole lei, halves away from zero; 0 when it does not fit
// a signed 64-bit number.
std::int64_t whole_lei(const Decimal& d);

// The settlement accounts of class 4 without prepaid expenses (471, 476…),
// deferred revenue (472), investment subsidies (475…) and advances for fixed
// assets (4093…, 4094…), with interest (518…) and short-term bank loans (519…).
// Codes compared as stored, character by character.
bool is_receivable_or_debt_account(std::string_view code);

// The 38 entries of the abridged balance sheet (forms UU and BS): 19 rows,
// two columns each, zero values included.
BilantRowMap bilant_f10_rows_short(const std::vector<TrialBalanceRow>& rows);

// The balance sheet of the full form (BL): the account rows, the result of
// the year (097, 098), the totals, then the floor at zero of the capital rows
// (total equity, 100 and 103, keeps its sign).
BilantRowMap bilant_f10_rows_full(const std::vector<TrialBalanceRow>& rows);

// The rows fed from accounts (and, in the full form, the result of the year),
// as the exact sums they are before they are brought to whole lei: the keys
// of the maps above without the totals. Every account of the trial balance is
// in one place of each sheet, so the assets equal the debts and equity here
// to the ban.
using BilantExactMap = std::map<std::string, Decimal>;
BilantExactMap bilant_f10_exact_short(const std::vector<TrialBalanceRow>& rows);
BilantExactMap bilant_f10_exact_full(const std::vector<TrialBalanceRow>& rows);

// The fourteen profit-and-loss rows of the full form from one year's turnover.
BilantCodeMap bilant_f20_rows(const std::vector<TrialBalanceRow>& rows);

// The attributes of one section element, sorted by key bytes, each value a
// decimal integer.
support::XmlAttrs bilant_row_attr_list(const BilantRowMap& rows);
// The same as text: key="value" pairs joined by one blank; "" for no rows.
std::string bilant_row_attributes(const BilantRowMap& rows);

// ---- balance summary -----------------------------------------------------------

struct BilantSummary {
  std::string period_to;
  Decimal immobilized_assets, inventory, receivables, short_investments, cash_bank, prepaid_expenses, total_assets,
      equity, current_result, provisions, long_term_debt, current_liabilities, deferred_revenue,
      total_equity_liabilities;
  bool balanced = true;
  std::string entity_size_note;
  // The check made before filing: the months of the period whose VAT
  // (4426/4427) is not closed, and the text that names them ("" for none).
  std::vector<std::string> open_vat_months;
  std::string open_vat_note;
  // What the assets exceed the equity and debts by (zero when balanced).
  Decimal imbalance;
  // The balance of 891 "Bilanț de deschidere", credit less debit: an opening
  // balance (an opening stock, an asset brought in) whose other side is not
  // entered yet. Class 8 stays out of the statements, so the sheet differs by
  // it; the note says so, "" when 891 holds nothing.
  Decimal opening_balance_unmatched;
  std::string opening_balance_note;
  // The reply of `bilant`: amounts as two-decimal texts, keys in field order.
  Json to_json() const;
};

// The note of an unmatched balance on 891 (credit less debit), "" for none.
std::string opening_balance_note(const Decimal& unmatched);

// The headline figures of a balance sheet from the closing balances.
BilantSummary summarize_bilant(const std::vector<TrialBalanceRow>& rows, std::string_view period_to);

// The likely form by total assets alone, for the summary.
std::string entity_size_note(const Decimal& total_assets, std::string_view period_to);

// ---- form and header -------------------------------------------------------------

// The county number of the statement header (1 to 42; 40 for Bucharest and
// for a text that names no county). The county is read as the companies
// store it, through the shared list of counties ("CJ", "cluj", "RO-CJ").
std::uint8_t county_index(std::string_view county);

struct FormCriteria {
  Decimal total_assets;
  Decimal turnover;
  std::int64_t employees = 0;
};

// "UU", "BS" or "BL" from the size criteria of the year ending on `year_end`.
std::string computed_form(const FormCriteria& c, std::string_view year_end);
// The form used: a valid override, else a valid prior-year form, else the
// computed one. Valid means exactly "UU", "BS" or "BL".
std::string chosen_form(const std::optional<std::string>& override_form, const std::optional<std::string>& prior_form,
                        const std::string& computed);

}  // namespace tavorin::bilant
