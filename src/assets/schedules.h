#pragma once
// The arithmetic of depreciation, free of storage: asset dates read into month
// numbers, the accumulated-depreciation account of an asset account, the yearly
// schedule of each method and the accumulated book depreciation at the end of
// a month. Amounts are exact decimals; "rounded" is to two decimals, halves
// away from zero.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/fixed_assets.h"
#include "support/decimal.h"

namespace tavorin::assets {

// The year and month of an asset date, read leniently: the text split at "-"
// into at most three pieces, the first an optional "+" and digits (signed 64
// bits), the second the same (unsigned 32 bits), the rest not looked at. The
// month is not limited to 1–12 ("2024-13" gives (2024, 13)). Anything else logs
// a warning with the text and gives (0, 1), a date long past. Never fails.
std::pair<std::int64_t, std::uint32_t> parse_ym(std::string_view date);
// year × 12 + month of parse_ym (saturating at the ends of 64 bits).
std::int64_t month_number(std::string_view date);

// The 28x account of an asset account, by its first three characters: 203→2803,
// 205→2805, 208→2808, 211→2811, 212→2812, 213→2813, 214→2814, anything else
// (a shorter code too) 2813.
std::string accumulated_depreciation_account(std::string_view asset_account);

// The depreciable base: the trimmed cost read exactly, 0 when it does not read.
Decimal depreciable_base(const FixedAsset& a);
// (life + 11) div 12: 60 months give 5 years, 61 give 6.
std::int64_t life_years(std::int64_t life_months);

// The yearly amounts of a method over `years` years, adding up to the base.
// "degresiva", "accelerata" and "super_accelerata" have their own schedules;
// any other text is straight-line. Refusals are AppError Validation.
std::vector<Decimal> yearly_schedule(std::string_view method, const Decimal& base, std::int64_t years);
std::vector<Decimal> straight_line_schedule(const Decimal& base, std::int64_t years);
std::vector<Decimal> degressive_schedule(const Decimal& base, std::int64_t years);
std::vector<Decimal> accelerated_schedule(const Decimal& base, std::int64_t years);
std::vector<Decimal> super_accelerated_schedule(const Decimal& base, std::int64_t years);

// A restart of an asset's depreciation from a revaluation: the fair value
// spread over the months of life left, counted from the revaluation's month.
struct DepreciationBasis {
  std::string method;
  Decimal base;
  std::int64_t start_month = 0;
  std::int64_t months = 0;
};

// The accumulated book depreciation after the month of `as_of`: nothing for
// the start month, the base once the life has passed, never above the base;
// months from the disposal month on add nothing. A basis counts only with a
// base and months above zero. Never fails.
Decimal accumulated_depreciation_at(const FixedAsset& a, std::string_view as_of,
                                    const std::optional<DepreciationBasis>& basis);
Decimal accumulated_from_schedule(const std::vector<Decimal>& amounts, std::int64_t full_years,
                                  std::int64_t extra_months, const Decimal& base);
Decimal accumulated_straight_line(const Decimal& base, std::int64_t life_months, std::int64_t elapsed);

// Whether the text is one of the four methods, byte for byte.
bool is_depreciation_method(std::string_view method);

}  // namespace tavorin::assets
