/*
 * Turns date and month texts into chrono values and back, and works out the periods built on them.
 * The strict readers share one digit scanner and let chrono's ok() decide whether the day exists;
 * the refusing variants only turn an empty answer into a validation error. Dates from other
 * programs go through a separate path that tries the accepted forms and then explains in Romanian
 * what is wrong. The text helpers at the end rearrange or cut stored dates without checking that
 * they are real.
 */
#include "support/dates.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "error/app_error.h"
#include "support/clock.h"
#include "support/text.h"

namespace tavorin::dates {

namespace {

using namespace std::chrono;

// Reads `min` to `max` ASCII digits at s[i].
bool number(std::string_view s, std::size_t& i, std::size_t min, std::size_t max, int& out) {
  // Stops after `max` digits, so a longer run leaves a digit behind that the caller's next check
  // refuses. The index moves even when the answer is false; callers give up on the text then.
  const std::size_t start = i;
  out = 0;
  while (i < s.size() && i - start < max && s[i] >= '0' && s[i] <= '9') out = out * 10 + (s[i++] - '0');
  return i - start >= min;
}

bool dash(std::string_view s, std::size_t& i) { return i < s.size() && s[i++] == '-'; }

std::optional<Date> read_parts(std::string_view s, std::size_t min_md) {
  std::size_t i = 0;
  int y = 0, m = 0, d = 0;
  // Each part moves i forward, so the order of the chain is the order of the text. The last test
  // refuses anything left over, such as a trailing space.
  if (!number(s, i, 4, 4, y) || !dash(s, i) || !number(s, i, min_md, 2, m) || !dash(s, i) ||
      !number(s, i, min_md, 2, d) || i != s.size())
    return std::nullopt;
  // Building the date checks nothing: 2025-02-29 can be held and is refused only by ok().
  const Date date{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
  if (!date.ok()) return std::nullopt;
  return date;
}

}  // namespace

std::optional<Date> parse_date(std::string_view text) { return read_parts(text, 2); }

Date read_date(std::string_view text, std::string_view refusal) {
  if (auto d = parse_date(text)) return *d;
  throw AppError::validation(std::string(refusal));
}

std::optional<Date> parse_date_short_parts(std::string_view text) { return read_parts(text, 1); }

Date read_date_short_parts(std::string_view text, std::string_view refusal) {
  if (auto d = parse_date_short_parts(text)) return *d;
  throw AppError::validation(std::string(refusal));
}

namespace {

const char* const kMonthNames[] = {"ianuarie", "februarie", "martie",     "aprilie",   "mai",      "iunie",
                                   "iulie",    "august",    "septembrie", "octombrie", "noiembrie", "decembrie"};

// y, m, d as written, with the lengths of the day and month parts.
struct DateParts {
  // Holds the three numbers in reading order, unchecked. For a day-first text, y therefore carries
  // the day and d the year until read_source_date swaps them.
  int y = 0, m = 0, d = 0;
};

// Three runs of digits split by `sep`, each of the given lengths.
std::optional<DateParts> split_parts(std::string_view s, char sep, std::size_t first_min, std::size_t first_max,
                                     std::size_t second_min, std::size_t second_max, std::size_t third_min,
                                     std::size_t third_max) {
  std::size_t i = 0;
  int a = 0, b = 0, c = 0;
  auto separator = [&] { return i < s.size() && s[i++] == sep; };
  if (!number(s, i, first_min, first_max, a) || (i < s.size() && s[i] >= '0' && s[i] <= '9') || !separator() ||
      !number(s, i, second_min, second_max, b) || (i < s.size() && s[i] >= '0' && s[i] <= '9') || !separator() ||
      !number(s, i, third_min, third_max, c) || i != s.size())
    return std::nullopt;
  return DateParts{a, b, c};
}

}  // namespace

std::string month_in_words(std::string_view month) {
  const auto m = parse_month(month);
  // A text that is no month goes back unchanged; past this point the month is 1 to 12, which keeps
  // the index into the names in range.
  if (!m) return std::string(month);
  return std::string(kMonthNames[static_cast<unsigned>(m->month()) - 1]) + " " +
         std::to_string(static_cast<int>(m->year()));
}

std::string source_date_forms_text(unsigned forms) {
  std::vector<std::string> names;
  if (forms & kDottedDate) names.push_back("zz.ll.aaaa");
  if (forms & kShortDotted) names.push_back("z.l.aaaa");
  if (forms & kDashedDayFirst) names.push_back("zz-ll-aaaa");
  if (forms & kIsoDate) names.push_back("aaaa-ll-zz");
  std::string out;
  // The last name is joined with "sau", the others with a comma: three names give "a, b sau c",
  // two give "a sau b".
  for (std::size_t k = 0; k < names.size(); ++k)
    out += (k == 0 ? "" : k + 1 == names.size() ? " sau " : ", ") + names[k];
  return out;
}

// Finds the first accepted form that fits, then checks month, year and day in that order, so the
// reason names the first thing wrong. Exactly one of date and reason is filled.
SourceDate read_source_date(std::string_view raw, unsigned forms) {
  const std::string t = text::trim(raw);
  std::optional<DateParts> p;
  // Both dashed forms may be allowed together without ambiguity: this one needs four digits before
  // the first dash, the day-first one exactly two.
  if (forms & kIsoDate) p = split_parts(t, '-', 4, 4, 2, 2, 2, 2);
  if (!p && (forms & (kDottedDate | kShortDotted))) {
    // The short form also takes two-digit parts, so 05.03.2026 passes with kShortDotted alone.
    const std::size_t min = (forms & kShortDotted) ? 1 : 2;
    if (auto q = split_parts(t, '.', min, 2, min, 2, 4, 4)) p = DateParts{q->d, q->m, q->y};
  }
  if (!p && (forms & kDashedDayFirst))
    if (auto q = split_parts(t, '-', 2, 2, 2, 2, 4, 4)) p = DateParts{q->d, q->m, q->y};
  SourceDate out;
  if (!p) {
    out.reason = "nu are forma " + source_date_forms_text(forms);
    return out;
  }
  // Must come before the month is used as an index into the names below.
  if (p->m < 1 || p->m > 12) {
    out.reason = "nu este o dată reală (luna " + std::to_string(p->m) + " nu există)";
    return out;
  }
  if (p->y < 1900) {
    out.reason = "nu este o dată reală (anul " + std::to_string(p->y) + ")";
    return out;
  }
  const Date d{year(p->y), month(static_cast<unsigned>(p->m)), day(static_cast<unsigned>(p->d))};
  // Day 0 needs its own reason, because the message below speaks of how many days the month has.
  if (p->d < 1) {
    out.reason = "nu este o dată reală (ziua 0 nu există)";
    return out;
  }
  // With month and day 0 already ruled out, only a day past the month's end fails here: 31.02.2026
  // is answered with "februarie 2026 are 28 de zile".
  if (!d.ok()) {
    const year_month_day_last end{year(p->y) / month(static_cast<unsigned>(p->m)) / std::chrono::last};
    out.reason = "nu este o dată reală (" + std::string(kMonthNames[p->m - 1]) + " " + std::to_string(p->y) +
                 " are " + std::to_string(static_cast<unsigned>(end.day())) + " de zile)";
    return out;
  }
  out.date = d;
  return out;
}

std::optional<Month> parse_month(std::string_view text) {
  std::size_t i = 0;
  int y = 0, m = 0;
  if (!number(text, i, 4, 4, y) || !dash(text, i) || !number(text, i, 2, 2, m) || i != text.size())
    return std::nullopt;
  const Month out{year(y), month(static_cast<unsigned>(m))};
  if (!out.ok()) return std::nullopt;
  return out;
}

Month read_month(std::string_view text, std::string_view refusal) {
  if (auto m = parse_month(text)) return *m;
  throw AppError::validation(std::string(refusal));
}

std::string to_text(const Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

std::string to_text(const Month& m) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d-%02u", static_cast<int>(m.year()), static_cast<unsigned>(m.month()));
  return buf;
}

Period month_bounds(const Month& m) {
  // The last day is resolved by chrono from year and month, so February 2024 ends on the 29th and
  // February 2025 on the 28th.
  return {Date{m.year(), m.month(), day(1)}, Date{year_month_day_last{m.year(), month_day_last{m.month()}}}};
}

Period quarter_bounds(std::chrono::year y, int quarter) {
  // Quarter 2 runs from month 2 * 3 - 2 = 4 to month 6; 0 is taken as 1 and 9 as 4.
  const unsigned q = static_cast<unsigned>(std::clamp(quarter, 1, 4));
  const month first{q * 3 - 2}, last{q * 3};
  return {Date{y, first, day(1)}, Date{year_month_day_last{y, month_day_last{last}}}};
}

Period year_bounds(std::chrono::year y) { return {Date{y, January, day(1)}, Date{y, December, day(31)}}; }

Month previous_month(const Month& m) { return m - months(1); }

std::optional<std::string> month_of(std::string_view date) {
  if (date.size() < 7) return std::nullopt;
  if (text::utf8_floor(date, 7) != 7) return std::nullopt;  // the cut would split a character
  return std::string(date.substr(0, 7));
}

LocalTime local_now() {
  // The qualified name matters: a bare local_now() here would find this very function.
  const LocalDateTime l = tavorin::local_now();
  LocalTime out;
  out.date = Date{year(l.year), month(static_cast<unsigned>(l.month)), day(static_cast<unsigned>(l.day))};
  out.hour = l.hour;
  out.minute = l.minute;
  out.second = l.second;
  return out;
}

Date local_today() { return local_now().date; }

std::string local_today_text() { return to_text(local_today()); }

std::string iso_to_ro_date(std::string_view text, char separator) {
  const auto first = text.find('-');
  if (first == std::string_view::npos) return std::string(text);
  const auto second = text.find('-', first + 1);
  // A third dash, like a missing second one, means the text is not a three-part date.
  if (second == std::string_view::npos || text.find('-', second + 1) != std::string_view::npos)
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  // For 2025-03-07 the dashes are at 4 and 7: "07" is taken from after the second, "03" from
  // between them and "2025" from before the first.
  out.append(text.substr(second + 1)).push_back(separator);
  out.append(text.substr(first + 1, second - first - 1)).push_back(separator);
  out.append(text.substr(0, first));
  return out;
}

std::string utc_text(std::int64_t unix_seconds, const char* format) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  // gmtime_r fills the caller's tm, so no static buffer is shared between threads.
  gmtime_r(&t, &tm);
  char buf[64];
  const std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
  // strftime returns 0 when the result does not fit the buffer, which makes the answer an empty
  // text.
  return std::string(buf, n);
}

}  // namespace tavorin::dates
