#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "support/decimal.h"

namespace tavorin::db {

// The adding rule of the revenue accounts: 609 accounts subtract, the
// excluded revenue accounts are skipped, everything else adds; never negative.
support::Decimal sum_turnover_accounts(const std::vector<std::pair<std::string, support::Decimal>>& rows);

// A period's turnover from the general ledger (first and last day "%Y-%m-%d",
// both included), rounded to two decimals half away from zero; none when no
// revenue account (7xx) has entries in the period. Entries are summed as exact
// decimals; a stored amount that is not a decimal counts as 0 with a warning.
// db::Error on a failed read.
std::optional<support::Decimal> turnover_between(Pool& pool, std::string_view company_id, std::string_view first_day,
                                                 std::string_view last_day);

}  // namespace tavorin::db
