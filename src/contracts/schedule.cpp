/*
 * Moves a date forward by whole months according to a frequency and puts it on the preferred day.
 * One table of month counts decides both which frequencies are known and how far they step.
 */
#include "contracts/schedule.h"

#include <chrono>

#include "support/dates.h"

namespace tavorin::contracts {

namespace {

// 0 marks an unknown frequency, so no real one may use it.
int months_of(std::string_view frequency) {
  if (frequency == "monthly") return 1;
  if (frequency == "quarterly") return 3;
  if (frequency == "annual") return 12;
  return 0;
}

}  // namespace

bool is_known_frequency(std::string_view frequency) { return months_of(frequency) != 0; }

std::string compute_next_issue_date(std::string_view date, std::string_view frequency, std::uint32_t day_of_month) {
  using namespace std::chrono;
  const dates::Date from = dates::parse_date_short_parts(date).value_or(dates::local_today());
  const int step = months_of(frequency);
  if (step == 0) return dates::to_text(from);
  const year_month next = year_month(from.year(), from.month()) + months(step);
  if (!next.ok() || static_cast<int>(next.year()) > 9999) return dates::to_text(from);
  // Every month has a 28th, so the result is a real day without further checks. From "2024-11-15",
  // quarterly with day 31 gives "2025-02-28".
  const unsigned day = day_of_month == 0 ? 1u : (day_of_month > 28 ? 28u : day_of_month);
  return dates::to_text(year_month_day(next.year(), next.month(), std::chrono::day(day)));
}

}  // namespace tavorin::contracts
