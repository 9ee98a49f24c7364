#pragma once
// Calendar dates and accounting periods as the program writes them: dates
// "YYYY-MM-DD" and months "YYYY-MM", read strictly (a real calendar day,
// months 01 to 12) before they drive a posting, a lock check or a period.
// The readers that refuse take the caller's Romanian text, so each command
// keeps its own words. Local dates come from the program clock in Romania's
// time (Europe/Bucharest), whatever the machine's zone.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::dates {

using Date = std::chrono::year_month_day;
using Month = std::chrono::year_month;

// Exactly "YYYY-MM-DD" naming a real day: "2024-02-29" yes, "2025-02-29",
// "2025-1-05", "2025-01-05 " and "2025-13-01" no.
std::optional<Date> parse_date(std::string_view text);
// The same, or AppError Validation with `refusal`.
Date read_date(std::string_view text, std::string_view refusal);

// A real day written with four digits of year and one or two of month and
// day ("2025-1-5", "2025-01-05"), as the date fields of the invoice list and
// of a credit note's due date accept it.
std::optional<Date> parse_date_short_parts(std::string_view text);
Date read_date_short_parts(std::string_view text, std::string_view refusal);

// A date written by another program or file, in one of the forms its source
// documents. The answer is the day, or why the text is none: a form the
// source does not write, or a day the calendar does not have (31.02.2026).
enum DateForm : unsigned {
  kIsoDate = 1u << 0,        // 2026-03-05
  kDottedDate = 1u << 1,     // 05.03.2026
  kShortDotted = 1u << 2,    // 5.3.2026 (day and month of one or two digits)
  kDashedDayFirst = 1u << 3  // 05-03-2026
};
struct SourceDate {
  std::optional<Date> date;
  std::string reason;  // Romanian, when `date` is none: "nu este o dată reală (…)", "nu are forma …"
};
SourceDate read_source_date(std::string_view text, unsigned forms);
// The forms accepted, as the refusal names them ("zz.ll.aaaa, z.l.aaaa sau aaaa-ll-zz").
std::string source_date_forms_text(unsigned forms);

// Exactly "YYYY-MM" with a month of 01 to 12.
std::optional<Month> parse_month(std::string_view text);
Month read_month(std::string_view text, std::string_view refusal);

// "2025-03-07", "2025-03".
std::string to_text(const Date& d);
std::string to_text(const Month& m);

// First and last day, both included.
struct Period {
  Date first, last;
};
Period month_bounds(const Month& m);
// Quarter 1 to 4 (January-March is 1); anything else counts as the nearest.
Period quarter_bounds(std::chrono::year y, int quarter);
Period year_bounds(std::chrono::year y);
// 2025-01 gives 2024-12.
Month previous_month(const Month& m);

// The month "YYYY-MM" a stored date text belongs to: its first seven bytes,
// when they end on a whole character. None for a shorter text. This is the
// period a document's lock check and warnings name; the text itself is not
// checked further.
std::optional<std::string> month_of(std::string_view date_text);

// A stored date "a-b-c" written as "c.b.a" (2025-03-07 gives 07.03.2025), the
// form Romanian forms and other accounting programs read; with '/' it gives
// 07/03/2025. Any text that does not split into exactly three parts at "-" is
// returned as it is; the parts are not checked.
std::string iso_to_ro_date(std::string_view text, char separator = '.');
inline std::string iso_to_slash_date(std::string_view text) { return iso_to_ro_date(text, '/'); }

// A month "YYYY-MM" in words as the screens show it: "decembrie 2026". Any
// other text is returned as it is.
std::string month_in_words(std::string_view month);

// Today and now on the local calendar, from the program clock.
Date local_today();
std::string local_today_text();
struct LocalTime {
  Date date;
  int hour = 0, minute = 0, second = 0;
};
LocalTime local_now();

// The UTC time of `unix_seconds` in a strftime format ("%Y-%m-%dT%H:%M:%SZ"):
// the stamps a file or a sheet carries of when it was made.
std::string utc_text(std::int64_t unix_seconds, const char* format);

}  // namespace tavorin::dates
