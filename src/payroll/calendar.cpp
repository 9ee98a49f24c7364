/*
 * Counts the working days in a stretch of a month. Both boundary dates are first turned into day
 * numbers of that month, and then the days between them are tested one by one for weekend and
 * holiday. Date texts are split at the dashes and their parts read by one strict integer reader;
 * the parser gives up on an unreadable part, while the clamp puts a default in its place.
 */
#include "payroll/calendar.h"

#include <charconv>
#include <string>
#include <vector>

#include "support/fiscal_constants.h"
#include "support/log.h"

namespace tavorin::payroll {

namespace {

// Empty parts are kept and there is at least one part: "" gives one, "-5" gives two. A minus sign
// therefore acts as a separator and does not reach read_int.
std::vector<std::string_view> split_dash(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto p = s.find('-', start);
    if (p == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, p - start));
    start = p + 1;
  }
}

// An optional "+", then one or more ASCII digits and nothing else; overflow fails.
template <class T>
std::optional<T> read_int(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  T v{};
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

bool leap(std::int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::uint32_t days_in_month(std::int32_t year, std::uint32_t month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 2: return leap(year) ? 29 : 28;
    default: return 30;
  }
}

bool is_working_day(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  if (month < 1 || month > 12) return false;
  // Month offsets for the weekday formula. January and February count with the previous year, so
  // that the leap day comes last. The result is 0 for Sunday to 6 for Saturday: 1 January 2026
  // gives 2025 + 506 - 20 + 5 + 0 + 1 = 2517, and 2517 % 7 = 4, a Thursday.
  static constexpr int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  const std::int64_t y = month < 3 ? static_cast<std::int64_t>(year) - 1 : year;
  std::int64_t w = (y + y / 4 - y / 100 + y / 400 + t[month - 1] + static_cast<std::int64_t>(day)) % 7;
  if (w < 0) w += 7;
  if (w == 0 || w == 6) return false;
  if (!fiscal::has_public_holidays(year)) {
    log::warn("tavorin::payroll",
              "ro_holidays: an neacoperit — NZL ignoră sărbătorile legale (poate fi supraevaluat); actualizați "
              "tabelul cu zilele libere ale anului",
              {{"year", std::to_string(year)}});
    return true;
  }
  return !fiscal::is_public_holiday(year, month, day);
}

std::optional<Ymd> parse_ymd(std::string_view text) {
  const auto parts = split_dash(text);
  if (parts.size() != 3) return std::nullopt;
  const auto y = read_int<std::int32_t>(parts[0]);
  const auto m = read_int<std::uint32_t>(parts[1]);
  const auto d = read_int<std::uint32_t>(parts[2]);
  if (!y || !m || !d) return std::nullopt;
  return Ymd{*y, *m, *d};
}

std::uint32_t clamp_date_to_month(std::string_view text, std::int32_t year, std::uint32_t month, std::uint32_t length,
                                  std::uint32_t before, std::uint32_t after) {
  const auto parts = split_dash(text);
  if (parts.size() != 3) return after;
  // An unreadable year or month counts as the one asked for and an unreadable day as 0, which
  // becomes day 1 below.
  const std::int32_t y = read_int<std::int32_t>(parts[0]).value_or(year);
  const std::uint32_t m = read_int<std::uint32_t>(parts[1]).value_or(month);
  const std::uint32_t d = read_int<std::uint32_t>(parts[2]).value_or(0);
  if (y < year || (y == year && m < month)) return before;
  // Earlier dates have already returned, so with an equal year m is at least month, and m > month
  // is enough here.
  if (y > year || m > month) return after;
  if (d == 0) return 1;
  return d > length ? length : d;
}

std::uint32_t count_working_days(std::int32_t year, std::uint32_t month, std::string_view start, std::string_view end) {
  const std::uint32_t len = days_in_month(year, month);
  // The fallbacks differ so that a stretch outside the month comes out empty: a start after a
  // 30-day month gives 31, an end before it gives 0. An empty end text gives the last day, leaving
  // the stretch open to the month's end, while an empty start gives len + 1 and so a count of 0.
  const std::uint32_t from = clamp_date_to_month(start, year, month, len, 1, len + 1);
  const std::uint32_t to = clamp_date_to_month(end, year, month, len, 0, len);
  if (to < from) return 0;
  std::uint32_t n = 0;
  for (std::uint32_t d = from; d <= to; ++d)
    if (is_working_day(year, month, d)) ++n;
  return n;
}

}  // namespace tavorin::payroll
