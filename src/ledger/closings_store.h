#pragma once
// The balances the period-end postings read, on the caller's connection (the
// closing's own transaction). Sums are exact: the stored amount texts are read
// back one by one and added as decimals.
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "support/decimal.h"

namespace tavorin::ledger {

struct VatBalances {
  support::Decimal collected;   // Σcredit − Σdebit of 4427
  support::Decimal deductible;  // Σdebit − Σcredit of 4426
};
// Accounts 4426 and 4427 exactly (no analytic accounts) over journals dated
// from `from` to `to`, both included, the VAT settlements left out.
VatBalances vat_balances(db::Connection& conn, std::string_view company_id, std::string_view from,
                         std::string_view to);

// The same sums with the VAT settlements counted: what the two accounts
// still hold over the range once it is settled (zero when it is closed).
VatBalances vat_balances_left(db::Connection& conn, std::string_view company_id, std::string_view from,
                              std::string_view to);

// Σdebit − Σcredit of 4424 over journals dated before `before`: the
// recoverable VAT the books hold at that day.
support::Decimal recoverable_vat_before(db::Connection& conn, std::string_view company_id, std::string_view before);

// Σcredit − Σdebit of 121 over journals dated from `from` to `to`, both
// included, the carry-forwards left out.
support::Decimal result_account_net_credit(db::Connection& conn, std::string_view company_id, std::string_view from,
                                           std::string_view to);

// The source ids of the company's journals of one closing kind ("PNL_CLOSE",
// "VAT_CLOSE"), ascending.
std::vector<std::string> closing_source_ids(db::Connection& conn, std::string_view company_id,
                                            std::string_view source_type);

}  // namespace tavorin::ledger
