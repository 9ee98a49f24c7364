#include <gtest/gtest.h>

#include <limits>

#include "support/decimal.h"

using tavorin::support::Decimal;
using tavorin::support::DecimalOverflow;

namespace {

Decimal D(const char* s) {
  auto d = Decimal::parse(s);
  EXPECT_TRUE(d.has_value()) << s;
  return d.value_or(Decimal{});
}

}  // namespace

TEST(Decimal, FromDoubleGivesShortestTextOfShortDoubles) {
  struct Case {
    double in;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},       {2.0, "2"},          {19.99, "19.99"},       {25.5, "25.5"},
      {33.333, "33.333"}, {-2.345, "-2.345"},  {1e-7, "0.0000001"},    {0.0, "0"},
      {-0.0, "0"},        {20.9995, "20.9995"}, {123456789.123, "123456789.123"},
      {1e20, "100000000000000000000"},          {0.30000000000000004, "0.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decimal::from_double(c.in).to_string(), c.text) << c.in;
}

TEST(Decimal, FromDoubleOfUnrepresentableIsZero) {
  EXPECT_TRUE(Decimal::from_double(std::numeric_limits<double>::infinity()).is_zero());
  EXPECT_TRUE(Decimal::from_double(std::numeric_limits<double>::quiet_NaN()).is_zero());
  EXPECT_TRUE(Decimal::from_double(1e29).is_zero());
  EXPECT_TRUE(Decimal::from_double(-1e300).is_zero());
  EXPECT_FALSE(Decimal::from_double(7e28).is_zero());
  EXPECT_TRUE(Decimal::from_double(5e-324).is_zero());
}

TEST(Decimal, ArithmeticKeepsTheDecimalsItGave) {
  // Product: decimals of both factors; sum: the longer term's; zero: plain 0.
  EXPECT_EQ((D("2") * D("25.5")).to_string(), "51.0");
  EXPECT_EQ((D("51.0") * D("21")).to_string(), "1071.0");
  EXPECT_EQ((D("51.0") * D("21")).div100().to_string(), "10.71");
  EXPECT_EQ((D("51.0") + D("10.71")).to_string(), "61.71");
  EXPECT_EQ((D("100") * D("19")).div100().to_string(), "19");
  EXPECT_EQ((D("100.00") * D("19")).div100().to_string(), "19.00");
  EXPECT_EQ((D("0.5") * D("21")).div100().to_string(), "0.105");
  EXPECT_EQ((D("0") * D("25.5")).to_string(), "0");
  EXPECT_EQ((D("1.50") - D("1.5")).to_string(), "0");
  EXPECT_EQ((D("1.5") - D("2.25")).to_string(), "-0.75");
  EXPECT_EQ((-D("3.10") + D("1")).to_string(), "-2.10");
}

TEST(Decimal, RoundsHalfAwayFromZeroOnlyWhenLonger) {
  struct Case {
    const char* in;
    int dp;
    const char* out;
  } cases[] = {
      {"2.345", 2, "2.35"},  {"-2.345", 2, "-2.35"}, {"99.999", 2, "100.00"}, {"51.0", 2, "51.0"},
      {"50", 2, "50"},       {"2.344", 2, "2.34"},   {"-0.004", 2, "0.00"},   {"1.2345675", 6, "1.234568"},
      {"0.105", 2, "0.11"},  {"7", 0, "7"},          {"7.5", 0, "8"},
  };
  for (const auto& c : cases) EXPECT_EQ(D(c.in).round_dp(c.dp).to_string(), c.out) << c.in;
}

TEST(Decimal, ParsesStrictTextAndComparesByValue) {
  for (const char* bad : {"", "-", "1.", ".5", "1e5", " 1", "1,5", "+1", "1.2.3", "abc", "0x10"})
    EXPECT_FALSE(Decimal::parse(bad).has_value()) << bad;
  EXPECT_EQ(D("100.00").to_string(), "100.00");
  EXPECT_EQ(D("-0.00").to_string(), "0.00");
  EXPECT_EQ(D("0.05").to_string(), "0.05");
  EXPECT_EQ(D("51.0"), D("51"));
  EXPECT_LT(D("-1"), D("0.5"));
  EXPECT_GT(D("10.71"), D("10.7"));
  EXPECT_EQ(D("51.000").normalized().to_string(), "51");
  EXPECT_DOUBLE_EQ(D("10.71").to_double(), 10.71);
  // 29 decimals or more than 96 bits do not fit.
  EXPECT_FALSE(Decimal::parse("0.00000000000000000000000000001").has_value());
  EXPECT_FALSE(Decimal::parse("99999999999999999999999999999").has_value());
}

TEST(Decimal, WideResultsLoseDecimalsThenOverflow) {
  // 16 + 16 significant digits do not fit 96 bits: decimals are dropped.
  Decimal p = D("0.3333333333333333") * D("0.1234567890123456");
  EXPECT_EQ(p.round_dp(6).to_string(), "0.041152");
  Decimal big = D("70000000000000000000000000000");
  EXPECT_THROW(big * D("2"), DecimalOverflow);
  EXPECT_THROW(big + big, DecimalOverflow);
}
