#pragma once
// The per-diem (diurnă) rules of a delegation: what part of the granted
// amount is free of tax and contributions and what part is taxable income of
// the month. Pure apart from the working-day calendar of the payroll.
//
// Limit A per day: the configured tax-free ceiling when one is given, else
// 2.5 times the company's domestic allowance; never above 2.5 times the legal
// allowance in force on the period's first day (a ceiling or an allowance
// above the law would leave income untaxed). Limit B per day: 3 base salaries
// over the working days of the month. The daily cap is the smaller of the two.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/decimal.h"

namespace tavorin::expenses {

using Json = nlohmann::ordered_json;
using support::Decimal;

struct CalendarDate {
  std::int32_t year = 0;
  std::uint32_t month = 0, day = 0;
};

// "YYYY-MM-DD", or with one or two digits of month and day ("2026-3-5"),
// naming a real day; nothing else.
std::optional<CalendarDate> parse_calendar_date(std::string_view text);
// "2026-03-05".
std::string calendar_date_text(const CalendarDate& d);
// "2026-03".
std::string period_text(std::int32_t year, std::uint32_t month);

// The calendar days from `from` to `to`, both included; none when either is
// not a date or `from` is after `to`.
std::optional<std::uint32_t> count_delegation_days(std::string_view from, std::string_view to);

// The working days of a month of 1 to 12.
std::uint32_t working_days_in_month(std::int32_t year, std::uint32_t month);

// The domestic allowance a split uses: the given one (0 when it does not
// read), but never above the legal allowance in force on `on_date`. None
// given: the legal allowance itself.
Decimal effective_allowance(const std::optional<std::string>& allowance, std::string_view on_date);

// Limit A per day from the effective allowance, the optional configured
// ceiling (used when it reads as a decimal above 0) and the legal allowance
// in force, rounded to the ban.
Decimal diurna_limit_a_per_day(const Decimal& allowance, const std::optional<std::string>& ceiling,
                               const Decimal& legal_allowance);

struct DiurnaCalc {
  Decimal granted, non_taxable, taxable, limit_a, limit_b, cap;
  std::uint32_t working_days = 0;
  Decimal allowance;  // the domestic allowance behind limit A
};

// The split of one period (the month `year`-`month`, 1 to 12): amounts as
// decimal texts (0 when they do not read), the days of the delegation.
DiurnaCalc compute_diurna_split(std::string_view granted, std::int64_t days, std::string_view salary,
                                std::int32_t year, std::uint32_t month, const std::optional<std::string>& allowance,
                                const std::optional<std::string>& ceiling);

struct DiurnaMonthSegment {
  std::string period;
  Decimal limit_a, limit_b, cap, granted, non_taxable, excess;
  std::uint32_t days = 0, working_days = 0;
};

// One segment per calendar month the delegation touches, in calendar order;
// empty when either date is not a date or `from` is after `to`. Limit A
// follows the legal allowance in force on each segment's first day.
std::vector<DiurnaMonthSegment> diurna_breakdown_by_month(std::string_view from, std::string_view to,
                                                          const Decimal& per_day, std::string_view salary,
                                                          const std::optional<std::string>& allowance,
                                                          const std::optional<std::string>& ceiling);

struct BreakdownSegment {
  std::string period, nontax, excess;
};

// The stored split of a report: the segments with the rounding left over
// (total − Σnontax − Σexcess) on the last one's non-taxable part, and the
// two totals. Empty segments when the breakdown is empty.
struct StoredSplit {
  std::vector<BreakdownSegment> segments;
  Decimal non_taxable, taxable;
};
StoredSplit settle_breakdown(const Decimal& total, const std::vector<DiurnaMonthSegment>& months);

// Compact JSON array of {period, nontax, excess}; and back, none on any fault.
std::string breakdown_json_text(const std::vector<BreakdownSegment>& segments);
std::optional<std::vector<BreakdownSegment>> parse_diurna_breakdown(std::string_view text);

// The JSON form of a split: the six amounts as texts with two decimals, the
// working days, then the allowance behind limit A.
Json diurna_calc_json(const DiurnaCalc& c);

// Rounded to the ban, half away from zero; 0 for a text that does not read.
Decimal money_or_zero(std::string_view text);

}  // namespace tavorin::expenses
