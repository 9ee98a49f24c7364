#pragma once
// The reads of the ledger reports. Each is one statement (two for the
// ledgers) over the shared pool, outside a transaction; amounts come back as
// their stored texts and are summed exactly by the caller's rules (reports.h).
// db::Error on any failure of a read.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "ledger/reports.h"

namespace tavorin::ledger {

// The company's chart, inactive accounts included; a later row of a code wins.
AccountNames read_account_names(db::Connection& c, std::string_view company_id);

// Opening net before `first` and period debit and credit from `first` to
// `last`, per account code, over the company's journals of every source type
// but those of `excluded` (each bound as a parameter, never spliced in).
std::map<std::string, AccountTurnover> read_account_turnover(db::Connection& c, std::string_view company_id,
                                                             std::string_view first, std::string_view last,
                                                             const std::vector<std::string>& excluded = {});

// The turnover of each range as read_account_turnover gives it, the stored
// monthly sums read once for them all.
std::vector<std::map<std::string, AccountTurnover>> read_account_turnovers(db::Connection& c,
                                                                           std::string_view company_id,
                                                                           const std::vector<TurnoverRange>& ranges);

// One line of the register query, valid during the callback only.
struct RegisterLineView {
  std::string_view date, journal_code, transaction_id, description, account_code, debit, credit, source_type,
      source_id;
};
// The distinct (source type, source id) of the journals from `from` to `to`.
std::vector<std::pair<std::string, std::string>> read_register_sources(db::Connection& c, std::string_view company_id,
                                                                       std::string_view from, std::string_view to);
// Every line from `from` to `to`, by date, transaction id and line number;
// with a limit, at most that many of them after the first `offset`.
void for_each_register_line(db::Connection& c, std::string_view company_id, std::string_view from,
                            std::string_view to, const std::function<void(const RegisterLineView&)>& f,
                            std::int64_t offset = 0, std::int64_t limit = -1);

// Net (debit minus credit) before `from` per account, exact and rounded to two
// decimals; with a partner, over the lines stored with exactly that partner code.
std::map<std::string, Decimal> read_opening_nets(db::Connection& c, std::string_view company_id,
                                                 std::string_view from, const std::optional<std::string>& partner);

// The lines from `from` to `to` (by date, transaction id, line number); with a
// partner, every line of each journal that has a line with that partner code.
std::vector<LedgerLine> read_ledger_lines(db::Connection& c, std::string_view company_id, std::string_view from,
                                          std::string_view to, const std::optional<std::string>& partner);

// One line of a walk through the ledger's order, valid during the callback only.
struct LedgerStep {
  std::int64_t rowid;
  std::string_view account_code, debit, credit;
};
// The lines dated from `from` (included), before `before` and up to `to`
// (included) in the ledgers' order (date, transaction id, line number), each
// with its account and amounts and nothing else read; the callback answers
// false to stop.
void for_each_ledger_step(db::Connection& c, std::string_view company_id, std::string_view from,
                          std::string_view before, std::string_view to,
                          const std::function<bool(const LedgerStep&)>& f);

// What the stored sums of one month hold on one account.
struct MonthAccountSums {
  std::int64_t debit_cents = 0, credit_cents = 0, lines = 0;
};
// The stored sums of the months from `first_month` to `last_month` ("YYYY-MM")
// by (month, account); none when one of them counts an amount text only the
// lines give exactly.
std::optional<std::map<std::pair<std::string, std::string>, MonthAccountSums>> read_month_sums(
    db::Connection& c, std::string_view company_id, std::string_view first_month, std::string_view last_month);

// The lines with these row numbers, as read_ledger_lines reads them, by row number.
std::map<std::int64_t, LedgerLine> read_ledger_lines_at(db::Connection& c, const std::vector<std::int64_t>& rowids);

// Every line of these journals: its journal, account and amounts only.
std::vector<LedgerLine> read_journal_lines(db::Connection& c, const std::vector<std::string>& journal_pks);

}  // namespace tavorin::ledger
