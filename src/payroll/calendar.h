#pragma once
// Working days of a month (NZL): Monday to Friday that is not a public
// holiday of the year. The holidays come from the dated table of
// support/fiscal_constants; a year it does not hold is counted with weekends
// only, and each weekday looked at logs a warning that says so.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavorin::payroll {

struct Ymd {
  std::int32_t year;
  std::uint32_t month, day;
};

// 31, 30, 28 or 29; a month outside 1 to 12 counts as 30 days.
std::uint32_t days_in_month(std::int32_t year, std::uint32_t month);
// False for a weekend day, a public holiday, and for a month outside 1 to 12
// (no such day is worked); the day is not compared with the month's length.
bool is_working_day(std::int32_t year, std::uint32_t month, std::uint32_t day);
// "YYYY-MM-DD" as three numbers (an optional "+", digits only), without range tests.
std::optional<Ymd> parse_ymd(std::string_view text);
// The day of the month (year, month) at which the boundary date stands:
// `before` for an earlier month, `after` for a later one or a text that does
// not split in three parts, else its day limited to 1 .. `length`.
std::uint32_t clamp_date_to_month(std::string_view text, std::int32_t year, std::uint32_t month, std::uint32_t length,
                                  std::uint32_t before, std::uint32_t after);
// The working days of the month from `start` to `end`, both included and
// both limited to the month.
std::uint32_t count_working_days(std::int32_t year, std::uint32_t month, std::string_view start, std::string_view end);

}  // namespace tavorin::payroll
