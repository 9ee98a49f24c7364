/*
 * Checks the calendar helpers against fixed tables: reading dates and months, the bounds of
 * periods, Romanian wording, local time in Bucharest and the reordering of stored dates. The tests
 * mostly loop over a local table and stream the input into the failure message, so a broken row
 * names itself. Time is given either as a number of UTC seconds or through a virtual clock. The
 * test that installs that clock clears it at its end, because the helpers find the clock on their
 * own and take no argument for it.
 */
#include <gtest/gtest.h>

#include "error/app_error.h"
#include "support/clock.h"
#include "support/dates.h"

using namespace tavorin;
using namespace std::chrono;

namespace {

// The two flags are the expected answers of the strict and the short-part reader. They differ only
// for 2025-1-5 and 2025-01-5; padding to three digits, spaces, a time part and full-width digits
// are refused by both. 1900 is no leap year and 2000 is, by the rule for centuries.
TEST(Dates, ReadersTakeOnlyRealDays) {
  struct Case {
    const char* text;
    bool strict, short_parts;
  } cases[] = {
      {"2024-02-29", true, true},  {"2025-02-29", false, false}, {"2025-12-31", true, true},
      {"2025-13-01", false, false}, {"2025-00-10", false, false}, {"2025-04-31", false, false},
      {"2025-01-00", false, false}, {"2025-1-5", false, true},    {"2025-01-5", false, true},
      {"2025-001-05", false, false}, {"25-01-05", false, false},  {"2025-01-05 ", false, false},
      {" 2025-01-05", false, false}, {"2025/01/05", false, false}, {"2025-01-05T10:00", false, false},
      {"", false, false},          {"1900-02-29", false, false},  {"2000-02-29", true, true},
      {"0000-01-01", true, true},  {"２０２５-01-05", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dates::parse_date(c.text).has_value(), c.strict) << c.text;
    EXPECT_EQ(dates::parse_date_short_parts(c.text).has_value(), c.short_parts) << c.text;
  }
  // Short parts loosen only the input: writing the date back pads month and day to two digits.
  EXPECT_EQ(dates::to_text(*dates::parse_date_short_parts("2025-1-5")), "2025-01-05");
  try {
    // The throwing reader must carry the caller's message unchanged. ADD_FAILURE covers the case
    // where nothing is thrown.
    dates::read_date("2025-02-30", "Data documentului invalidă.");
    ADD_FAILURE();
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Validation);
    EXPECT_EQ(e.text(), "Data documentului invalidă.");
  }
  EXPECT_THROW(dates::read_date_short_parts("2025-2-30", "x"), AppError);
}

TEST(Dates, MonthsAndTheirBounds) {
  // The whole text must be a month: a full date, a missing dash or a one-digit month gives no
  // value.
  for (const char* bad : {"2025-13", "2025-00", "2025-1", "2025-01-01", "202501", ""})
    EXPECT_FALSE(dates::parse_month(bad)) << bad;
  EXPECT_THROW(dates::read_month("2025-1", "Perioadă invalidă."), AppError);
  struct Case {
    const char* month;
    const char* first;
    const char* last;
    const char* previous;
  } cases[] = {
      {"2024-02", "2024-02-01", "2024-02-29", "2024-01"},
      {"2025-02", "2025-02-01", "2025-02-28", "2025-01"},
      {"2025-01", "2025-01-01", "2025-01-31", "2024-12"},
      {"2025-04", "2025-04-01", "2025-04-30", "2025-03"},
  };
  for (const auto& c : cases) {
    // The rows cover a leap and a common February and the step back over a year's end, from
    // 2025-01 to 2024-12.
    const auto m = *dates::parse_month(c.month);
    EXPECT_EQ(dates::to_text(dates::month_bounds(m).first), c.first);
    EXPECT_EQ(dates::to_text(dates::month_bounds(m).last), c.last);
    EXPECT_EQ(dates::to_text(dates::previous_month(m)), c.previous);
  }
  const char* quarters[][2] = {{"2025-01-01", "2025-03-31"}, {"2025-04-01", "2025-06-30"},
                               {"2025-07-01", "2025-09-30"}, {"2025-10-01", "2025-12-31"}};
  // Quarters count from 1 and the table from 0: quarter 2 reads quarters[1], 1 April to 30 June.
  for (int q = 1; q <= 4; ++q) {
    EXPECT_EQ(dates::to_text(dates::quarter_bounds(year(2025), q).first), quarters[q - 1][0]);
    EXPECT_EQ(dates::to_text(dates::quarter_bounds(year(2025), q).last), quarters[q - 1][1]);
  }
  EXPECT_EQ(dates::to_text(dates::year_bounds(year(2026)).first), "2026-01-01");
  EXPECT_EQ(dates::to_text(dates::year_bounds(year(2026)).last), "2026-12-31");
}

// The month is the first seven bytes, not checked to be a month, so "abcdefgh" gives "abcdefg".
// Six bytes are too few, and a cut inside a two-byte character gives nothing, while a cut just
// before one is fine.
TEST(Dates, MonthOfAStoredDateText) {
  struct Case {
    const char* text;
    const char* month;  // null: none
  } cases[] = {
      {"2025-03-07", "2025-03"}, {"2025-03", "2025-03"}, {"2025-0", nullptr},
      {"2025-03T", "2025-03"},   {"abcdefgh", "abcdefg"}, {"abcdef\xC8\x99", nullptr},  // splits "ș"
      {"abcdefg\xC8\x99", "abcdefg"},
  };
  for (const auto& c : cases) {
    const auto m = dates::month_of(c.text);
    if (c.month) EXPECT_EQ(m, std::optional<std::string>(c.month)) << c.text;
    else EXPECT_FALSE(m) << c.text;
  }
}

TEST(Dates, AMonthInWords) {
  // A text that is no month comes back as it was, the empty one included.
  const char* cases[][2] = {{"2026-12", "decembrie 2026"}, {"2025-01", "ianuarie 2025"}, {"2026-13", "2026-13"},
                            {"2026-1", "2026-1"},          {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(dates::month_in_words(c[0]), c[1]) << c[0];
}

TEST(Dates, LocalTodayFollowsTheProgramClockInBucharest) {
  // 2025-03-30 00:59:59 UTC is 02:59:59 in Bucharest; one second later the
  // clocks go forward to 04:00. 2025-12-31 22:30 UTC is already the new year.
  const auto at = [](int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return sys_days(year_month_day{year(y), month(mo), day(d)}) + hours(h) + minutes(mi) + seconds(s);
  };
  auto clock = std::make_shared<VirtualClock>(at(2025, 3, 30, 0, 59, 59));
  set_clock(clock);
  EXPECT_EQ(dates::local_today_text(), "2025-03-30");
  EXPECT_EQ(dates::local_now().hour, 2);
  // One second of UTC moves the local hour from 2 to 4, as the offset grows from two hours to
  // three.
  clock->advance(seconds(1));
  EXPECT_EQ(dates::local_now().hour, 4);
  // In winter the offset is two hours: 21:59 UTC is still 23:59 of the same day, 22:30 is 00:30 of
  // the next.
  clock->set(at(2025, 12, 31, 21, 59, 0));
  EXPECT_EQ(dates::local_today_text(), "2025-12-31");
  EXPECT_EQ(dates::local_now().hour, 23);
  clock->set(at(2025, 12, 31, 22, 30, 0));
  EXPECT_EQ(dates::local_today_text(), "2026-01-01");
  EXPECT_EQ(dates::local_now().minute, 30);
  // Without this the virtual clock would stay installed for the tests that run after this one.
  set_clock(nullptr);
}

TEST(Dates, RomaniasSummerTimeStartsAndEndsAtOneUtcOnTheLastSundays) {
  // Whatever zone the machine has (the suite runs under two): the offset is
  // Romania's own.
  const auto unix_at = [](int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return duration_cast<seconds>(
               (sys_days(year_month_day{year(y), month(mo), day(d)}) + hours(h) + minutes(mi) + seconds(s))
                   .time_since_epoch())
        .count();
  };
  // Rows stand on both sides of a switch. 2027-03-21 is a Sunday too, but not the last of March,
  // so it keeps two hours.
  struct Case {
    int y;
    unsigned mo, d;
    int h, mi, s;
    int offset_hours;
  } cases[] = {
      {2026, 1, 1, 0, 0, 0, 2},     {2026, 3, 29, 0, 59, 59, 2}, {2026, 3, 29, 1, 0, 0, 3},
      {2026, 10, 25, 0, 59, 59, 3}, {2026, 10, 25, 1, 0, 0, 2},  {2027, 3, 28, 1, 0, 0, 3},
      {2027, 3, 21, 1, 0, 0, 2},    {2027, 10, 31, 0, 59, 0, 3}, {2024, 2, 29, 12, 0, 0, 2},
  };
  for (const auto& c : cases) {
    const auto t = unix_at(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(romania_utc_offset(t), c.offset_hours * 3600) << c.y << "-" << c.mo << "-" << c.d << " " << c.h;
    const auto l = to_local(Clock::time_point(seconds(t)));
    // Adding 24 before the remainder keeps the difference positive past midnight: UTC hour 23 and
    // local hour 1 would give 2.
    EXPECT_EQ((l.hour - c.h + 24) % 24, c.offset_hours) << c.y << "-" << c.mo << "-" << c.d;
  }
}

}  // namespace

// Exactly three parts between dashes are turned round, even empty ones, so "--" becomes "..". Any
// other number of parts leaves the text alone.
TEST(Dates, StoredDatesInTheFormsOtherProgramsRead) {
  struct Case {
    const char* text;
    const char* dotted;
    const char* slashed;
  } cases[] = {
      {"2025-03-07", "07.03.2025", "07/03/2025"},
      {"x-y-z", "z.y.x", "z/y/x"},        // the parts are not checked
      {"2026-05", "2026-05", "2026-05"},  // two parts: as it is
      {"2026-05-18-1", "2026-05-18-1", "2026-05-18-1"},
      {"", "", ""},
      {"--", "..", "//"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dates::iso_to_ro_date(c.text), c.dotted) << c.text;
    EXPECT_EQ(dates::iso_to_slash_date(c.text), c.slashed) << c.text;
  }
}
