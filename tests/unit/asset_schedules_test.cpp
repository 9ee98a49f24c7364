// The depreciation arithmetic against tables of cases: the yearly schedule of
// each method for a base of 10000.00, the accumulated depreciation at the
// monthly edges, the 28x account of an asset account and the lenient reading
// of asset dates with its warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/schedules.h"
#include "error/app_error.h"
#include "support/log.h"

namespace tavorin::assets {
namespace {

using support::Decimal;

// The parse result is dereferenced unchecked, so pass only literals that Decimal can read.
Decimal d(const char* s) { return *Decimal::parse(s); }

// Two decimals are forced on each amount, so a row is compared as text and a missing or extra year
// shows up as well as a wrong figure.
std::string joined(const std::vector<Decimal>& v) {
  std::string out;
  for (const auto& x : v) out += (out.empty() ? "" : " ") + x.to_fixed(2);
  return out;
}

TEST(DepreciationSchedules, EachMethodForTenThousand) {
  struct Case {
    const char* method;
    std::int64_t life_months;
    const char* amounts;
  };
  // Degressive over 5 years: 20% times 1.5 is 30%, giving 3000.00, then 30% of 7000.00 is 2100.00.
  // On the remaining 4900.00, 30% is 1470.00, less than 4900.00 / 3, so the rest is spread evenly.
  // The longer rows fit whole-percent rates: for 7 years 14% doubled is 28%, for 11 years 9% times
  // 2.5 is 22.5%, taken as 23%. The unknown method "ceva" runs straight-line, and 18 months count
  // as two years.
  const std::vector<Case> cases = {
      {"liniara", 60, "2000.00 2000.00 2000.00 2000.00 2000.00"},
      {"degresiva", 60, "3000.00 2100.00 1633.33 1633.33 1633.34"},
      {"accelerata", 60, "5000.00 1250.00 1250.00 1250.00 1250.00"},
      {"super_accelerata", 60, "6500.00 875.00 875.00 875.00 875.00"},
      {"degresiva", 84, "2800.00 2016.00 1451.52 1045.09 895.80 895.80 895.79"},
      {"liniara", 84, "1428.57 1428.57 1428.57 1428.57 1428.57 1428.57 1428.58"},
      {"degresiva", 36, "5000.00 2500.00 2500.00"},
      {"degresiva", 132, "2300.00 1771.00 1363.67 1050.03 808.52 622.56 479.37 401.21 401.21 401.21 401.22"},
      {"ceva", 24, "5000.00 5000.00"},
      {"accelerata", 12, "10000.00"},
      {"degresiva", 18, "7500.00 2500.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.life_months));
    const auto amounts = yearly_schedule(c.method, d("10000.00"), life_years(c.life_months));
    EXPECT_EQ(joined(amounts), c.amounts);
    Decimal sum;
    for (const auto& x : amounts) sum += x;
    // Rounding must not lose or add a cent, so the last year takes the remainder: six years of
    // 1428.57 make 8571.42, which leaves 1428.58.
    EXPECT_EQ(sum, d("10000.00"));
  }
}

TEST(DepreciationSchedules, RefusalsOfTooShortLives) {
  struct Case {
    const char* method;
    std::int64_t years;
    const char* text;
  };
  // The degressive method needs two years where the others need one, so its row is refused at 1
  // and the rest at 0.
  const std::vector<Case> cases = {
      {"liniara", 0, "DNU trebuie să fie ≥ 1 an."},
      {"degresiva", 1, "Metoda degresivă nu se aplică pentru DNU < 2 ani."},
      {"accelerata", 0, "DNU trebuie să fie ≥ 1 an pentru amortizarea accelerată."},
      {"super_accelerata", 0, "DNU trebuie să fie ≥ 1 an pentru amortizarea super-accelerată."},
  };
  for (const auto& c : cases) {
    try {
      yearly_schedule(c.method, d("100"), c.years);
      // Reached only when the schedule was returned instead of refused.
      ADD_FAILURE() << c.method;
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), AppError::Kind::Validation);
      EXPECT_EQ(e.text(), c.text);
    }
  }
}

// The cost and the dates go in as text, which lets a case hand over an unreadable one. Without a
// disposal date the asset counts as still in use.
FixedAsset asset(const char* cost, std::int64_t life, const char* method, const char* start,
                 std::optional<std::string> disposal = std::nullopt) {
  FixedAsset a;
  a.acquisition_cost = cost;
  a.life_months = life;
  a.depreciation_method = method;
  a.start_up_date = start;
  a.disposal_date = disposal;
  return a;
}

TEST(DepreciationSchedules, AccumulatedAtTheMonthlyEdges) {
  struct Case {
    const char* name;
    FixedAsset a;
    const char* as_of;
    const char* want;
  };
  // All five start in May 2024, and depreciation counts from the following month, so June 2024 is
  // month 1.
  const auto line = asset("10000.00", 60, "liniara", "2024-05-10");
  const auto small = asset("1000.00", 600, "liniara", "2024-05-10");
  const auto degr = asset("10000.00", 18, "degresiva", "2024-05-10");
  const auto year = asset("1200.00", 12, "degresiva", "2024-05-10");
  const auto gone = asset("10000.00", 60, "liniara", "2024-05-10", "2024-08-10");
  // The small asset loses 1000.00 / 600, rounded to 1.67 a month: 598 months make 998.66, while
  // 599 would make 1000.33 and are capped at the base. The degressive one takes 7500.00 / 12 =
  // 625.00 a month in its first year. Month 17 adds five twelfths of 2500.00, giving 8541.67, and
  // month 18 takes all that is left because the life ends there.
  const std::vector<Case> cases = {
      {"the commissioning month", line, "2024-05-31", "0"},
      {"the month after", line, "2024-06-01", "166.67"},
      {"after 59 months", line, "2029-04-01", "9833.53"},
      {"the 60th month takes the rest", line, "2029-05-01", "10000.00"},
      {"after the life", line, "2040-01-01", "10000.00"},
      {"a small monthly amount reaches the base in its 599th month", small, "2074-04-01", "1000.00"},
      {"and not before", small, "2074-03-01", "998.66"},
      {"never above the base", small, "2074-05-01", "1000.00"},
      {"degressive, a year of twelfths", degr, "2024-06-01", "625.00"},
      {"degressive, month 12", degr, "2025-05-01", "7500.00"},
      {"degressive, month 17", degr, "2025-10-01", "8541.67"},
      {"degressive, month 18", degr, "2025-11-01", "10000.00"},
      {"a degressive life of a year runs straight-line", year, "2024-07-01", "200.00"},
      {"a disposal freezes the figure at the month before", gone, "2030-01-01", "333.34"},
      {"the month before the disposal", gone, "2024-07-31", "333.34"},
      {"an unreadable commissioning date is long past", asset("500", 60, "liniara", "?"), "2024-01-01", "500"},
      {"no cost", asset("abc", 60, "liniara", "2024-05-10"), "2030-01-01", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(accumulated_depreciation_at(c.a, c.as_of, std::nullopt), d(c.want));
  }

  // A basis restarts the count from its month; one without base or months is ignored.
  DepreciationBasis b{"liniara", d("7000"), month_number("2025-01-31"), 28};
  EXPECT_EQ(accumulated_depreciation_at(line, "2025-01-01", b), d("0"));
  EXPECT_EQ(accumulated_depreciation_at(line, "2025-03-01", b), d("500.00"));
  // The disposal in August 2024 comes before the month of the basis, so no month is left to count.
  EXPECT_EQ(accumulated_depreciation_at(gone, "2025-03-01", b), d("0"));
  EXPECT_EQ(accumulated_depreciation_at(line, "2024-06-01", DepreciationBasis{"liniara", d("0"), 0, 28}), d("166.67"));
  EXPECT_EQ(accumulated_depreciation_at(line, "2024-06-01", DepreciationBasis{"liniara", d("7000"), 0, 0}), d("166.67"));
}

TEST(DepreciationSchedules, TheAccumulatedDepreciationAccountOfAnAssetAccount) {
  // The account is 28 followed by the second and third digits of the asset account, so 2082 gives
  // 2808 and 211 gives 2811. With fewer than three digits, as in "21" or an empty account, the
  // answer is 2813.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"2131", "2813"}, {"2082", "2808"}, {"2050", "2805"}, {"2121", "2812"}, {"211", "2811"}, {"2112", "2811"},
      {"203", "2803"},  {"2031", "2803"}, {"214", "2814"},  {"21", "2813"},   {"", "2813"},    {"2133", "2813"},
  };
  for (const auto& [account, want] : cases) EXPECT_EQ(accumulated_depreciation_account(account), want) << account;
}

TEST(DepreciationSchedules, AssetDatesAreReadLenientlyWithAWarningForTheUnreadable) {
  std::vector<std::string> warned;
  // The observer sees log lines from all sources, so it keeps just the warnings that mention
  // parse_ym, and from them the text of the date.
  const int id = log::add_observer([&](log::Level l, std::string_view, std::string_view m, const log::Fields& f) {
    if (l != log::Level::Warn || m.find("parse_ym") == std::string_view::npos) return;
    for (auto& [k, v] : f)
      if (k == "date") warned.push_back(v);
  });
  struct Case {
    const char* text;
    std::int64_t year;
    std::uint32_t month;
    bool warns;
  };
  // The month is read as a number without a range check, so 13 and 00 pass without a warning. What
  // cannot be read becomes year 0, month 1; 4294967296 is one more than 32 bits can hold.
  const std::vector<Case> cases = {
      {"2024-05-17", 2024, 5, false}, {"2024-5", 2024, 5, false},  {"+2024-+05", 2024, 5, false},
      {"2024-13", 2024, 13, false},   {"2024-00", 2024, 0, false}, {"2024", 0, 1, true},
      {"", 0, 1, true},               {" 2024-05", 0, 1, true},    {"2024--05", 0, 1, true},
      {"-05-01", 0, 1, true},         {"2024-4294967296", 0, 1, true}, {"2024-+", 0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // One observer serves the whole table, so the warnings of the previous case must go first.
    warned.clear();
    const auto [y, m] = parse_ym(c.text);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(warned.size(), c.warns ? 1u : 0u);
    // A failed EXPECT does not stop the test, so the vector is checked again before its first
    // element is read.
    if (c.warns && !warned.empty()) {
      EXPECT_EQ(warned[0], c.text);
    }
  }
  // The observer holds a reference to the local vector and must be gone before the test returns.
  log::remove_observer(id);
}

}  // namespace
}  // namespace tavorin::assets
