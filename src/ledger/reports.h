#pragma once
// The accountant's reports of the general ledger: trial balance, journal
// register, general and partner ledgers, profit and loss. They only read.
//
// Every figure is exact. Amounts are summed from their stored texts (two
// decimals as the posting writes them) in integer cents, never as floating
// point in SQL, so a million lines sum to the cent; a stored text of another
// spelling is read as a decimal and kept exactly beside the cents. Sums are
// then rounded to two decimals half away from zero (a no-op for two-decimal
// texts), and every amount of an answer is written with exactly two decimals,
// further digits cut off, zero as "0.00".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"
#include "support/decimal.h"
#include "ledger/journal_documents.h"

namespace tavorin::ledger {

using support::Decimal;

// ---- exact amounts -------------------------------------------------------------

// A stored amount text read exactly, as the ledger reads its amounts: blanks
// trimmed, a plain decimal kept at its scale; a blank text is 0, any other text
// that is not a decimal is 0 with a warning in the log.
Decimal read_gl_amount(std::string_view stored);

// A stored amount in the form the posting writes ("-12.30", "0.00", also
// "12", "12.5"): an optional minus, 1 to 16 digits, optionally a point and one
// or two digits, as whole bani; false for any other spelling.
bool plain_gl_cents(std::string_view stored, std::int64_t& cents);

// An exact running sum of stored amount texts.
class AmountSum {
 public:
  void add(std::string_view stored);
  void subtract_text(std::string_view stored);
  void add(const Decimal& v);
  // Whole bani, as the stored monthly sums keep them.
  void add_cents(__int128 cents) { cents_ += cents; }
  void add(const AmountSum& o);
  void subtract(const AmountSum& o);
  // The exact sum.
  Decimal value() const;
  // The exact sum rounded to two decimals, half away from zero.
  Decimal rounded() const { return value().round_dp(2); }

 private:
  __int128 cents_ = 0;
  Decimal rest_;  // texts that are not plain two-decimal amounts
};

// Names of a company's chart of accounts by code.
using AccountNames = std::unordered_map<std::string, std::string>;
// The chart's name of a code (also an empty one), else the code itself.
const std::string& account_name(const AccountNames& names, const std::string& code);

// ---- trial balance ---------------------------------------------------------------

// What the ledger holds on one account up to the end of a range.
struct AccountTurnover {
  AmountSum opening_net;  // debit minus credit before the range
  AmountSum period_debit, period_credit;
  std::int64_t period_lines = 0;  // the lines counted in the period's sums
};

struct TrialBalanceRow {
  std::string account_code, account_name;
  Decimal opening_debit, opening_credit, period_debit, period_credit, total_debit, total_credit, closing_debit,
      closing_credit;
  Json to_json() const;
};

struct TrialBalance {
  std::vector<TrialBalanceRow> rows;  // ascending by account code
  Decimal total_opening_debit, total_opening_credit, total_period_debit, total_period_credit, total_total_debit,
      total_total_credit, total_closing_debit, total_closing_credit;
  bool balanced = true;  // each of the four pairs differs by less than 0.01
  Json to_json() const;
};

// The rows from the turnover of each account: opening and closing split by
// side, accounts without opening and without movement left out, totals.
TrialBalance build_trial_balance(const std::map<std::string, AccountTurnover>& turnover, const AccountNames& names);

// The source type of the journals that close a month's VAT (4427 D / 4426 C
// into the VAT payable or recoverable). They carry no VAT of the month's
// documents, so every figure of "the month's VAT" leaves them out.
inline constexpr std::string_view kVatCloseSource = "VAT_CLOSE";

// The trial balance of a company from `first` to `last` (dates compared as text,
// both included; everything before `first` is the opening). Every source type
// counts but those of `excluded_sources`, whose journals are left out whole,
// opening and period alike (each journal balances, so the totals still agree);
// an empty list is the full ledger. db::Error on a failed read.
TrialBalance trial_balance_rows(db::Pool& pool, std::string_view company_id, std::string_view first,
                                std::string_view last, const std::vector<std::string>& excluded_sources = {});
// The same on the caller's connection (and its transaction, when one is open),
// so several reads of one document see the same books.
TrialBalance trial_balance_rows(db::Connection& conn, std::string_view company_id, std::string_view first,
                                std::string_view last, const std::vector<std::string>& excluded_sources = {});
// A range of a report, both days included, without the journals of the `excluded` source types.
struct TurnoverRange {
  std::string first, last;
  std::vector<std::string> excluded = {};
};
// The trial balance of each range, as trial_balance_rows gives it, with the stored monthly sums read once for
// all: the ranges of a trend cost one read of the history, not one each.
std::vector<TrialBalance> trial_balances_rows(db::Connection& conn, std::string_view company_id,
                                              const std::vector<TurnoverRange>& ranges);

// ---- journal register --------------------------------------------------------------

// A page of the register: the rows after the first `offset`, at most `limit`
// of them (1 to kMaxLimit; a negative offset is the first row).
struct RegisterPage {
  static constexpr std::int64_t kMaxLimit = 1000;
  std::int64_t offset = 0, limit = 100;
};

// The register of the ledger lines from `from` to `to` as the JSON text of the
// answer {rows, totalDebit, totalCredit, balanced}: every line, or those of one
// page, numbered by their place in the whole register, a page with the number
// of rows of the whole range (totalRows) before its totals; the totals are
// those of the whole range either way.
std::string journal_register_json(db::Pool& pool, std::string_view company_id, std::string_view from,
                                  std::string_view to, const std::optional<RegisterPage>& page = std::nullopt);

// The rows of the register that hold `search` (blanks at its ends dropped, not
// empty): in the document, the explanation or the partner as the rows show
// them, letter case and diacritics aside, or in the debit or credit account as
// typed. One page of them (`page`, or the first hundred), each numbered by its
// place in the whole register, with the number of rows found (totalRows) and
// the totals of the whole range, as journal_register_json answers a page.
std::string journal_register_search_json(db::Pool& pool, std::string_view company_id, std::string_view from,
                                         std::string_view to, std::string_view search,
                                         const std::optional<RegisterPage>& page = std::nullopt);

// ---- account ledgers ----------------------------------------------------------------

// "journal code" + " " + "transaction id", blanks at both ends removed.
std::string document_text(std::string_view journal_code, std::string_view transaction_id);

// One line of the period as the ledgers read it.
struct LedgerLine {
  std::string journal_pk, date, journal_code, transaction_id, description, account_code;
  Decimal debit, credit;
  std::optional<std::string> partner_cui, amount_fx_foreign, currency_code;
  std::string source_type, source_id;  // the journal's document
};

// The contra account of one line of a journal: the accounts of the other side
// without the line's own, "%" for several, empty for none.
std::string contra_account(const std::vector<std::string>* other_side, const std::string& own);

// The ledgers of every account, in code order, as the JSON text of the answer:
// the opening (exact net before the period, two decimals), each line of the
// period with its contra account and running balance, the period totals and
// the closing. With a partner filter only lines whose stored partner code is
// exactly that text are listed and counted, while all lines of their
// journals still decide the contra accounts.
// The documents named, by (source type, source id), come from the lookups the
// owning domains registered (journal_documents.h); a line whose document has
// none is named by its stored texts without the record ids in them.
// The entries a ledger lists of each account: those after the first `offset`
// of its period, at most `limit` of them, each account then saying how many
// it has (`entryCount`); with an account code, that account's ledger alone.
// Running balances, totals and closings stay those of every line.
struct LedgerWindow {
  static constexpr std::int64_t kMaxLimit = 1000;
  static constexpr std::int64_t kAll = -1;  // every entry after the offset
  std::int64_t offset = 0, limit = 100;
  std::optional<std::string> account;
};

std::string account_ledgers_json(const std::map<std::string, Decimal>& opening, const std::vector<LedgerLine>& lines,
                                 const AccountNames& names, const std::optional<std::string>& partner,
                                 const std::map<std::pair<std::string, std::string>, JournalDocument>& documents = {},
                                 const std::optional<LedgerWindow>& window = std::nullopt);

std::string build_account_ledger(db::Pool& pool, std::string_view company_id, std::string_view from,
                                 std::string_view to, const std::optional<std::string>& partner,
                                 const std::optional<LedgerWindow>& window = std::nullopt);

// ---- profit and loss -------------------------------------------------------------------

// The net debit of one class 6 or 7 account over a range, two decimals, never zero.
struct NetDebit {
  std::string account_code, account_name;
  Decimal net_debit;
};

struct PnlLine {
  std::string code, name;
  Decimal amount;
};

struct ClosingEntry {
  std::string debit_account, credit_account;
  Decimal amount;
};

struct ProfitAndLoss {
  std::string period_from, period_to, tax_regime;
  std::vector<PnlLine> revenue_lines, expense_lines;
  Decimal operating_revenue, cifra_afaceri, financial_revenue, total_revenue, operating_expense, financial_expense,
      total_expense, gross_result, income_tax;
  bool income_tax_estimated = true;
  // The micro-enterprise tax's base of the period (micro_tax_base), exact.
  Decimal micro_tax_base;
  Decimal net_result;
  std::vector<ClosingEntry> closing_entries;
  Json to_json() const;
};

// The statement from the net debits of the period (ascending by code): revenue
// (class 7) and expense (class 6) lines, operating and financial totals,
// turnover, the posted income tax (691, 698) or its estimate by the regime
// ("micro": the micro-enterprise tax of its taxable revenue, micro_tax.h;
// otherwise 16 % of a profit; never below zero),
// and the entries that would close the accounts into 121.
ProfitAndLoss compute_profit_and_loss(const std::vector<NetDebit>& rows, std::string_view tax_regime,
                                      std::string_view from, std::string_view to);

// The statement of a company's period from its net debits (net_debit_by_account).
ProfitAndLoss compute_profit_and_loss(db::Pool& pool, std::string_view company_id, std::string_view tax_regime,
                                      std::string_view from, std::string_view to);
ProfitAndLoss compute_profit_and_loss(db::Connection& conn, std::string_view company_id, std::string_view tax_regime,
                                      std::string_view from, std::string_view to);

// ---- for the turnover checks ------------------------------------------------------------

// The movement of one revenue (7xx) or 609 account over a period: credit minus
// debit, exact, and the number of its lines.
struct RevenueMovement {
  Decimal net_credit;
  std::int64_t lines = 0;
};

// Per account code, the movement of the revenue and 609 accounts of a
// company's journals dated between the two days (both included), the closings
// of profit and loss left out, for the companies' turnover checks; accounts
// without a line in the period are left out. Read as the trial balance reads
// it, from the stored monthly sums (the lines only of a month the range cuts
// through), in one read transaction. db::Error on a failed read.
std::map<std::string, RevenueMovement> revenue_movement(db::Pool& pool, std::string_view company_id,
                                                        std::string_view first_day, std::string_view last_day);

}  // namespace tavorin::ledger
