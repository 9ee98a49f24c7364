#pragma once
// The ledger's read function for the month-end revaluation of foreign money:
// what each currency holds on the currency bank account (5124) and the
// currency cash account (5314) at a date, in lei and in the currency. Every
// sum is exact: the stored amount texts are added in integer cents. Implemented
// in treasury_reads_store.cpp.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "ledger/reports.h"

namespace tavorin::ledger {

struct TreasuryFxBalance {
  std::string account_code;  // "5124" or "5314"
  std::string currency;      // the lines' currency code, trimmed and upper-cased
  AmountSum lei;             // Σdebit − Σcredit
  AmountSum foreign;         // foreign amounts of the debit lines − those of the credit lines
};

struct TreasuryFxBalances {
  std::vector<TreasuryFxBalance> rows;  // by account, then currency
  // The journals with 5124/5314 lines that carry no foreign currency (manual
  // notes), as "journal number", each once, in date order: they cannot be
  // revalued and are named instead.
  std::vector<std::string> without_currency;
};

// The company's 5124 and 5314 lines in journals dated on or before `through`
// (text comparison), leaving out the journal of (`skip_source_type`,
// `skip_source_id`): the note that a run is about to replace.
TreasuryFxBalances treasury_fx_balances(db::Connection& conn, std::string_view company_id, std::string_view through,
                                        std::string_view skip_source_type, std::string_view skip_source_id);

// Σdebit − Σcredit of one account over the company's journals dated on or
// before `through`.
Decimal account_balance_through(db::Connection& conn, std::string_view company_id, std::string_view account,
                                std::string_view through);
// Σdebit − Σcredit of one account per day over the company's journals dated
// after `after`, by day.
std::map<std::string, Decimal> account_movements_after(db::Connection& conn, std::string_view company_id,
                                                       std::string_view account, std::string_view after);
// The source ids of the company's journals of one source type.
std::set<std::string> booked_source_ids(db::Connection& conn, std::string_view company_id,
                                        std::string_view source_type);

}  // namespace tavorin::ledger
