// The next issue date of a recurring template, as a table of cases.
#include <gtest/gtest.h>

#include "contracts/schedule.h"
#include "support/clock.h"

using tavorin::contracts::compute_next_issue_date;

namespace {

struct Case {
  const char* date;
  const char* frequency;
  std::uint32_t day;
  const char* want;
};

// Local today of these tests: 2026-12-15 (12:00 in Bucharest).
class NextIssueDate : public ::testing::Test {
 protected:
  void SetUp() override {
    tavorin::set_clock(std::make_shared<tavorin::VirtualClock>(std::chrono::system_clock::from_time_t(1797328800)));
  }
  void TearDown() override { tavorin::set_clock(nullptr); }
};

}  // namespace

TEST_F(NextIssueDate, Table) {
  const Case cases[] = {
      // the month steps; the day of the input plays no part
      {"2025-01-31", "monthly", 15, "2025-02-15"},
      {"2025-01-05", "monthly", 20, "2025-02-20"},
      {"2025-12-20", "monthly", 5, "2026-01-05"},
      {"2025-11-10", "quarterly", 10, "2026-02-10"},
      {"2025-12-20", "quarterly", 5, "2026-03-05"},
      {"2025-09-30", "quarterly", 28, "2025-12-28"},
      {"2024-02-29", "annual", 29, "2025-02-28"},
      {"2025-03-01", "annual", 0, "2026-03-01"},
      {"2025-04-15", "monthly", 15, "2025-05-15"},  // never the input itself
      // the day is clamped to 1..28
      {"2025-01-10", "monthly", 0, "2025-02-01"},
      {"2025-01-10", "monthly", 28, "2025-02-28"},
      {"2025-01-10", "monthly", 29, "2025-02-28"},
      {"2025-01-10", "monthly", 31, "2025-02-28"},
      {"2025-01-10", "monthly", 4294967295u, "2025-02-28"},
      // unknown frequencies (compared byte for byte) keep the date
      {"2025-06-15", "weekly", 10, "2025-06-15"},
      {"2025-06-15", "Monthly", 10, "2025-06-15"},
      {"2025-06-15", "yearly", 10, "2025-06-15"},
      {"2025-6-5", "weekly", 10, "2025-06-05"},  // one-digit parts read, written padded
      {"2025-1-5", "monthly", 3, "2025-02-03"},
      // an unreadable date is today's local date
      {"2025-02-30", "monthly", 10, "2027-01-10"},
      {"", "weekly", 10, "2026-12-15"},
      {"2025-01-05x", "annual", 1, "2027-12-01"},
      // no step past the last year the text can carry
      {"9999-12-01", "monthly", 5, "9999-12-01"},
      {"9999-03-01", "annual", 5, "9999-03-01"},
      {"9999-11-01", "monthly", 5, "9999-12-05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(compute_next_issue_date(c.date, c.frequency, c.day), c.want)
        << c.date << " " << c.frequency << " (" << c.day << ")";
}
