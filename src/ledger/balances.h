#pragma once
// The ledger's stored monthly sums: per company, month and account (and per
// partner of a line) the debit and credit turnover in bani, kept by the
// database's triggers in the transaction of every write of a line or journal.
// The reports read their openings from them; these functions check them
// against the lines and rebuild them from the lines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::ledger {

// One stored sum that is not what the lines give: its table ("gl_balance",
// "gl_partner_balance" or "gl_balance_year", whose period is the year), its
// key and both figures (bani and line counts).
struct BalanceDifference {
  std::string table, period, account_code, partner_key, customer_id, supplier_id;
  std::int64_t stored_debit = 0, stored_credit = 0, stored_irregular = 0, stored_lines = 0;
  std::int64_t lines_debit = 0, lines_credit = 0, lines_irregular = 0, lines_count = 0;
};

// A journal whose lines' debits and credits differ.
struct UnbalancedJournal {
  std::string company_id;
  std::string journal_id;   // gl_journal.id
  std::string date;         // its transaction_date
  std::string description;
  std::int64_t debit_cents = 0, credit_cents = 0;
};

// The journals (of one company, or of all) whose debits and credits differ,
// read as the stored sums read the amounts (a line whose amount is no plain
// text counts 0): how many, and the first `max_listed` of them by date.
struct UnbalancedJournals {
  std::int64_t count = 0;
  std::vector<UnbalancedJournal> first;
};
UnbalancedJournals unbalanced_journals(db::Connection& c, const std::optional<std::string>& company_id,
                                       std::size_t max_listed = 100);

struct BalanceCheck {
  std::int64_t lines = 0;        // the company's lines read
  std::int64_t sums = 0;         // the sums the lines give (both tables)
  std::int64_t irregular = 0;    // lines with an amount text that is not plain (summed from the lines by the reports)
  std::int64_t differences = 0;  // sums that differ
  std::vector<BalanceDifference> first_differences;  // the first of them, at most `max_listed`
  UnbalancedJournals unbalanced;  // the company's journals that do not balance
};

// Recomputes the company's sums from its lines (exactly, in the program's own
// reading of the amount texts) and compares them with the stored ones, on the
// caller's connection (inside its read transaction when it holds one).
BalanceCheck check_gl_balances(db::Connection& c, std::string_view company_id, std::size_t max_listed = 100);

// Replaces the company's stored sums (every company's with none) by those of
// its lines, inside the caller's write transaction; answers the rows written.
// A database older than the stored sums (no such table) is left as it is:
// its migration builds them.
std::int64_t rebuild_gl_balances(db::Connection& c, const std::optional<std::string>& company_id);

// For a writer that empties the books whole (every line and every sum goes):
// on its write transaction the triggers that keep the sums stand aside from
// `suspend` to `resume`, so a million lines are deleted without a million
// updates of sums that are deleted too. `resume` must come before the commit:
// the database refuses the commit of a transaction left suspended. The
// table that holds the mark (gl_balance_batch) is left to these two.
void suspend_gl_balance_triggers(db::Connection& tx);
void resume_gl_balance_triggers(db::Connection& tx);
inline constexpr const char* kGlBalanceMarkTable = "gl_balance_batch";

}  // namespace tavorin::ledger
