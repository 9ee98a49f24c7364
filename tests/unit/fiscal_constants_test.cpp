// The dated table of VAT rates and turnover ceilings, asked on the days and in
// the years around every change.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <tuple>

#include "support/fiscal_constants.h"

using namespace tavorin;
using fiscal::Ceiling;
using support::Decimal;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(s); }

}  // namespace

TEST(FiscalConstants, VatRatesAroundTheirWindows) {
  struct Case {
    const char* date;
    int percent;
    bool in_force, withdrawn, transitional;
  } cases[] = {
      {"2025-07-31", 19, true, false, false},
      {"2025-08-01", 19, false, true, false},
      {"2025-08-01T10:00", 19, false, true, false},
      {"2025-07-31T23:59", 19, true, false, false},
      {"", 19, true, false, false},
      {"2025-07-31", 5, true, false, false},
      {"2025-08-01", 5, false, true, false},
      {"2025-07-31", 9, true, false, false},
      {"2025-08-01", 9, true, false, true},
      {"2026-07-31", 9, true, false, true},
      {"2026-07-31T10:00", 9, true, false, true},
      {"2026-08-01", 9, false, true, true},
      {"2031-01-01", 9, false, true, true},
      {"2025-07-31", 21, false, false, false},
      {"2025-08-01", 21, true, false, false},
      {"2099-12-31", 21, true, false, false},
      {"2020-01-01", 11, false, false, false},
      {"2025-08-01", 11, true, false, false},
      {"2025-08-01", 20, false, false, false},
      {"2025-08-01", 0, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + std::to_string(c.percent));
    EXPECT_EQ(fiscal::vat_rate_window_on(c.date, c.percent).has_value(), c.in_force);
    EXPECT_EQ(fiscal::vat_rate_withdrawn(c.date, c.percent), c.withdrawn);
    EXPECT_EQ(fiscal::vat_rate_transitional_by(c.date, c.percent), c.transitional);
    // Not yet in force: a whole day, a known rate, neither in a window nor withdrawn.
    const bool whole_day = std::string_view(c.date).size() >= 10;
    const bool known = fiscal::known_vat_rate(Decimal::from_int(c.percent)).has_value();
    EXPECT_EQ(fiscal::vat_rate_not_yet_in_force(c.date, c.percent),
              whole_day && known && !c.in_force && !c.withdrawn);
  }
  EXPECT_FALSE(fiscal::vat_rate_not_yet_in_force("2025", 21));
  EXPECT_EQ(fiscal::vat_rate_window_on("2025-09-01", 9)->kind, fiscal::VatRateKind::Transitional);
  EXPECT_EQ(fiscal::vat_rate_window_on("2025-07-01", 9)->kind, fiscal::VatRateKind::Reduced);
}

// The days a rate may be used, as a refusal names them: the windows of 9 %
// that follow each other read as one span.
TEST(FiscalConstants, VatRateWindowTexts) {
  EXPECT_EQ(fiscal::vat_rate_window_text(21), "de la 01.08.2025");
  EXPECT_EQ(fiscal::vat_rate_window_text(11), "de la 01.08.2025");
  EXPECT_EQ(fiscal::vat_rate_window_text(19), "până la 31.07.2025");
  EXPECT_EQ(fiscal::vat_rate_window_text(5), "până la 31.07.2025");
  EXPECT_EQ(fiscal::vat_rate_window_text(9), "până la 31.07.2026");
  EXPECT_EQ(fiscal::vat_rate_window_text(20), "");
}

TEST(FiscalConstants, StandardRateByDay) {
  EXPECT_EQ(fiscal::standard_vat_rate(""), 19);
  EXPECT_EQ(fiscal::standard_vat_rate("2024-12-31"), 19);
  EXPECT_EQ(fiscal::standard_vat_rate("2025-07-31"), 19);
  EXPECT_EQ(fiscal::standard_vat_rate("2025-08-01"), 21);
  EXPECT_EQ(fiscal::standard_vat_rate("2027-01-01"), 21);
}

// Every day is covered by exactly one standard window, and every window of
// the table is well formed: a transition leaves no day without a standard rate
// and none with two.
TEST(FiscalConstants, WindowsOfTheTableAreConsistent) {
  for (const auto& w : fiscal::vat_rate_windows()) {
    EXPECT_GT(w.percent, 0);
    if (!w.from.empty() && !w.until.empty()) {
      EXPECT_LT(w.from, w.until) << w.percent;
    }
  }
  for (const char* day : {"", "2000-01-01", "2025-07-31", "2025-08-01", "2026-07-31", "2026-08-01", "2100-01-01"}) {
    int standard = 0;
    for (const auto& w : fiscal::vat_rate_windows())
      if (w.kind == fiscal::VatRateKind::Standard && fiscal::vat_rate_window_on(day, w.percent)) ++standard;
    EXPECT_EQ(standard, 1) << day;
  }
}

TEST(FiscalConstants, KnownRatesAndTheirMatching) {
  EXPECT_EQ(fiscal::known_vat_rates(), (std::vector<int>{5, 9, 11, 19, 21}));
  EXPECT_EQ(fiscal::line_vat_rates(), (std::vector<int>{0, 5, 9, 11, 19, 21}));
  EXPECT_EQ(fiscal::line_vat_rates_text(), "0, 5, 9, 11, 19, 21");
  EXPECT_EQ(fiscal::known_vat_rate(dec("19.00")), 19);
  EXPECT_EQ(fiscal::known_vat_rate(dec("19.0001")), std::nullopt);
  EXPECT_EQ(fiscal::known_vat_rate(dec("0")), std::nullopt);
  const Decimal tol = dec("0.001");
  EXPECT_EQ(fiscal::known_vat_rate(dec("20.9995"), tol), 21);
  EXPECT_EQ(fiscal::known_vat_rate(dec("21.001"), tol), std::nullopt);  // strictly within
  EXPECT_EQ(fiscal::known_vat_rate(dec("18.9991"), tol), 19);
  EXPECT_EQ(fiscal::known_vat_rate(dec("-19"), tol), std::nullopt);
}

TEST(FiscalConstants, CeilingsByYearAndDay) {
  struct Case {
    Ceiling ceiling;
    int year;
    const char* amount;
    const char* currency;
  } cases[] = {
      {Ceiling::VatRegistration, 2024, "395000", "RON"}, {Ceiling::VatRegistration, 2027, "395000", "RON"},
      {Ceiling::MicroEnterprise, 2025, "100000", "EUR"}, {Ceiling::MicroEnterprise, 2026, "100000", "EUR"},
      {Ceiling::CashVat, 2025, "4500000", "RON"},        {Ceiling::CashVat, 2026, "5000000", "RON"},
      {Ceiling::CashVat, 2027, "5500000", "RON"},        {Ceiling::CashVat, 2040, "5500000", "RON"},
      {Ceiling::CashVat, INT_MIN, "4500000", "RON"},     {Ceiling::CashVat, INT_MAX, "5500000", "RON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + " " + c.amount);
    const auto y = fiscal::ceiling_for_year(c.ceiling, c.year);
    ASSERT_TRUE(y);
    EXPECT_EQ(y->amount.to_string(), c.amount);
    EXPECT_EQ(y->currency, c.currency);
  }
  struct DayCase {
    const char* date;
    const char* amount;
  } days[] = {{"", "4500000"},           {"2025-12-31", "4500000"}, {"2026-01-01", "5000000"}, {"2026-12-31", "5000000"}, {"2026-12-31T23:59", "5000000"},
              {"2027-01-01", "5500000"}, {"2027-06-30", "5500000"}, {"2027", "5000000"}};
  for (const auto& d : days) EXPECT_EQ(fiscal::ceiling_on(Ceiling::CashVat, d.date)->amount.to_string(), d.amount)
      << d.date;
}

// Each ceiling has a row that reaches back before any year, so every lookup
// has an answer; a later row always starts in a later year.
TEST(FiscalConstants, CeilingRowsCoverEveryYear) {
  for (Ceiling c : {Ceiling::VatRegistration, Ceiling::MicroEnterprise, Ceiling::CashVat}) {
    int last = INT_MIN;
    bool open = false;
    for (const auto& r : fiscal::ceiling_rows()) {
      if (r.ceiling != c) continue;
      if (r.from_year == fiscal::kEveryEarlierYear) {
        EXPECT_FALSE(open);
        open = true;
      } else {
        EXPECT_GT(r.from_year, last);
        last = r.from_year;
      }
      EXPECT_GT(r.amount, 0);
    }
    EXPECT_TRUE(open);
  }
}

// The income tax rates the closings estimate with: 16 % of the profit, 1 % of
// a micro-enterprise's revenue, on any day the books hold.
TEST(FiscalConstants, IncomeTaxRatesOnADay) {
  using fiscal::IncomeTax;
  struct Case {
    IncomeTax tax;
    const char* date;
    const char* rate;
  } cases[] = {{IncomeTax::Profit, "", "0.16"},          {IncomeTax::Profit, "2025-03-31", "0.16"},
               {IncomeTax::MicroEnterprise, "", "0.01"}, {IncomeTax::MicroEnterprise, "2026-12-31", "0.01"}};
  for (const auto& c : cases) {
    const auto r = fiscal::income_tax_rate_on(c.tax, c.date);
    ASSERT_TRUE(r) << c.date;
    EXPECT_EQ(r->to_string(), c.rate) << c.date;
  }
}

TEST(FiscalConstants, DividendTaxRateByDistributionDateAndTheInterimFlag) {
  struct Case {
    const char* date;
    bool interim;
    int rate;
  } cases[] = {{"2026-01-01", false, 16}, {"2025-12-31", false, 10}, {"2025-01-01", false, 10},
               {"2024-12-31", false, 8},  {"2023-01-01", false, 8},  {"2022-12-31", false, 5},
               {"", false, 5},            {"2026-06-30", true, 10},  {"2024-12-31", true, 10}};
  for (const auto& c : cases) EXPECT_EQ(fiscal::dividend_tax_rate(c.date, c.interim), c.rate) << c.date << c.interim;
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long days_from_civil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

std::tuple<int, unsigned, unsigned> civil_from_days(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(yoe) + static_cast<int>(era * 400) + (m <= 2), m, d};
}

// The legal holidays of a year (Codul muncii, art. 139): the fixed days, and
// Orthodox Good Friday, Easter Sunday and Monday, Whit Sunday and Monday.
std::set<std::tuple<int, unsigned, unsigned>> legal_holidays(int year) {
  std::set<std::tuple<int, unsigned, unsigned>> out;
  for (auto [m, d] : std::initializer_list<std::pair<unsigned, unsigned>>{
           {1, 1}, {1, 2}, {1, 6}, {1, 7}, {1, 24}, {5, 1}, {6, 1}, {8, 15}, {11, 30}, {12, 1}, {12, 25}, {12, 26}})
    out.insert({year, m, d});
  // Orthodox Easter (Meeus' Julian computation, moved to the Gregorian calendar).
  const int a = year % 4, b = year % 7, c = year % 19;
  const int dd = (19 * c + 15) % 30, e = (2 * a + 4 * b - dd + 34) % 7;
  const unsigned month = static_cast<unsigned>((dd + e + 114) / 31), day = static_cast<unsigned>((dd + e + 114) % 31 + 1);
  const long easter = days_from_civil(year, month, day) + 13;
  for (long offset : {-2L, 0L, 1L, 49L, 50L}) out.insert(civil_from_days(easter + offset));
  return out;
}

}  // namespace

// The working days of payroll and of every term counted in working days rest
// on this table: each year it holds carries exactly the legal holidays.
TEST(FiscalConstants, PublicHolidaysOfEveryYearHeldAreTheLegalOnes) {
  std::map<int, std::set<std::tuple<int, unsigned, unsigned>>> held;
  for (const auto& h : fiscal::public_holiday_rows()) held[h.year].insert({h.year, h.month, h.day});
  ASSERT_TRUE(held.count(2026) && held.count(2027));
  for (const auto& [year, days] : held) EXPECT_EQ(days, legal_holidays(year)) << year;
  EXPECT_TRUE(fiscal::is_public_holiday(2027, 5, 3));  // Easter Monday
  EXPECT_TRUE(fiscal::is_public_holiday(2027, 1, 7));
  EXPECT_FALSE(fiscal::is_public_holiday(2027, 1, 8));
}
