#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"

namespace tavorin::db {

// A small exact decimal for the turnover sums: value = m / 10^scale. Enough
// range for any company's yearly amounts; never a binary floating point.
struct ExactDec {
  __int128 m = 0;
  int scale = 0;
};

// Decimal text ("-12.345", "7", "0.10"); none for anything else or for a value
// outside the range this type keeps (|x| < 10^15, at most 18 decimals).
std::optional<ExactDec> parse_exact(std::string_view s);
// The shortest decimal that reads back as the same double (0.1 stays 0.1),
// with at most `max_scale` decimals (halves away from zero); none for a value
// that is not finite or not below `limit`.
std::optional<ExactDec> exact_from_double(double v, int max_scale, double limit);
ExactDec add(ExactDec a, ExactDec b);
ExactDec mul(ExactDec a, ExactDec b);
// Rounded to two decimals, halves away from zero, as a count of hundredths.
__int128 round_cents(ExactDec d);
// "1234.5", "0", "1234.56": the cents written with no trailing zeros.
std::string cents_plain(__int128 cents);
// "1234.50", "0.00".
std::string cents_two(__int128 cents);

// The adding rule of the revenue accounts: 609 accounts subtract, the
// excluded revenue accounts are skipped, everything else adds; never negative.
ExactDec sum_turnover_accounts(const std::vector<std::pair<std::string, ExactDec>>& rows);

// A period's turnover from the general ledger (first and last day "%Y-%m-%d",
// both included), in hundredths of a leu; none when no revenue account (7xx)
// has entries in the period. Entries are summed as exact decimals; a stored
// amount that is not a decimal counts as 0 with a warning. db::Error on a
// failed read.
std::optional<__int128> turnover_between(Pool& pool, std::string_view company_id, std::string_view first_day,
                                         std::string_view last_day);

}  // namespace tavorin::db
