/*
 * Pins down a decimal number type mainly by the exact text it prints, because equality goes by
 * value: 51.0 equals 51, and a lost or added decimal would go unseen. Tables of cases turn text
 * into numbers through the helper D, apply one operation and compare the result. The limits are a
 * 96-bit coefficient and 28 decimals; arithmetic gives up decimals to fit and throws
 * DecimalOverflow when the integer part is too large. The last two tests cover the readers for
 * entered text, one refusing bad input with an AppError, the other logging a warning and using
 * zero.
 */
#include <gtest/gtest.h>

#include <limits>

#include "support/log.h"
#include "error/app_error.h"
#include "support/decimal.h"

using tavorin::support::Decimal;
using tavorin::support::DecimalOverflow;

namespace {

// A literal that does not parse is reported with its text and becomes zero, so the remaining cases
// still run. EXPECT is needed here, since ASSERT works only in functions returning void.
Decimal D(const char* s) {
  auto d = Decimal::parse(s);
  EXPECT_TRUE(d.has_value()) << s;
  return d.value_or(Decimal{});
}

}  // namespace

// The text never has an exponent, and negative zero loses its sign. 0.30000000000000004 needs 17
// significant digits and comes out as 0.3; from_double_text with 17 decimals, tested further down,
// keeps them.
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

// No exception is thrown for a double that does not fit. The largest value is about 7.9e28, so
// 7e28 is kept and 1e29 becomes zero; 5e-324 is far below the last of 28 decimals.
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
  // One decimal plus none gives one, hence 1071.0. Dividing that by 100 takes a second decimal to
  // stay exact: 10.71.
  EXPECT_EQ((D("51.0") * D("21")).to_string(), "1071.0");
  EXPECT_EQ((D("51.0") * D("21")).div100().to_string(), "10.71");
  EXPECT_EQ((D("51.0") + D("10.71")).to_string(), "61.71");
  EXPECT_EQ((D("100") * D("19")).div100().to_string(), "19");
  // The decimals of the dividend survive: 1900.00 gives 19.00, while 1900 above gives plain 19.
  EXPECT_EQ((D("100.00") * D("19")).div100().to_string(), "19.00");
  EXPECT_EQ((D("0.5") * D("21")).div100().to_string(), "0.105");
  EXPECT_EQ((D("0") * D("25.5")).to_string(), "0");
  // A sum of zero drops the two decimals its longer term would give it.
  EXPECT_EQ((D("1.50") - D("1.5")).to_string(), "0");
  EXPECT_EQ((D("1.5") - D("2.25")).to_string(), "-0.75");
  EXPECT_EQ((-D("3.10") + D("1")).to_string(), "-2.10");
}

// Rounding only shortens: "51.0" and "50" at two decimals are not padded. A value that rounds to
// zero keeps its decimals but loses its minus, so -0.004 becomes 0.00.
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
  // The parser does not trim and takes no plus sign, exponent or comma, and it wants digits on
  // both sides of the point. Leniency belongs to the readers tested at the end.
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
  // The largest coefficient is 2^96 - 1, about 7.9e28, and this number is close to 1e29.
  EXPECT_FALSE(Decimal::parse("99999999999999999999999999999").has_value());
}

TEST(Decimal, WideResultsLoseDecimalsThenOverflow) {
  // 16 + 16 significant digits do not fit 96 bits: decimals are dropped.
  Decimal p = D("0.3333333333333333") * D("0.1234567890123456");
  // The full product has 32 decimals, more than the type holds. Only the first six are compared,
  // well away from where digits are dropped.
  EXPECT_EQ(p.round_dp(6).to_string(), "0.041152");
  Decimal big = D("70000000000000000000000000000");
  // Twice 7e28 is 1.4e29, above the limit, and there are no decimals left to give up.
  EXPECT_THROW(big * D("2"), DecimalOverflow);
  EXPECT_THROW(big + big, DecimalOverflow);
}

// The modes differ at ties: 2.345 goes to 2.35 away from zero but to 2.34 for half-even, while
// 2.355 goes to 2.36 in both. 2.3451 is past the tie, so only TowardZero gives 2.34. A negative
// number of decimals does not round to tens or thousands: 7 at -3 stays 7.
TEST(Decimal, RoundingModesAtAnyScale) {
  using tavorin::support::Rounding;
  struct Case {
    const char* in;
    int dp;
    const char* away;
    const char* even;
    const char* toward;
  } cases[] = {
      {"2.345", 2, "2.35", "2.34", "2.34"},      {"-2.345", 2, "-2.35", "-2.34", "-2.34"},
      {"2.355", 2, "2.36", "2.36", "2.35"},      {"2.3451", 2, "2.35", "2.35", "2.34"},
      {"0.5", 0, "1", "0", "0"},                 {"1.5", 0, "2", "2", "1"},
      {"-0.5", 0, "-1", "0", "0"},               {"-1.5", 0, "-2", "-2", "-1"},
      {"79.5", 0, "80", "80", "79"},             {"80.5", 0, "81", "80", "80"},
      {"-0.004", 2, "0.00", "0.00", "0.00"},     {"99.999", 2, "100.00", "100.00", "99.99"},
      {"51.0", 2, "51.0", "51.0", "51.0"},       {"1.2345675", 6, "1.234568", "1.234568", "1.234567"},
      {"0.0000000000000000000000000005", 27, "0.000000000000000000000000001", "0.000000000000000000000000000",
       "0.000000000000000000000000000"},
      {"7", -3, "7", "7", "7"},
  };
  for (const auto& c : cases) {
    // Without a mode, round_dp rounds half away from zero.
    EXPECT_EQ(D(c.in).round_dp(c.dp).to_string(), c.away) << c.in;
    EXPECT_EQ(D(c.in).round_dp(c.dp, Rounding::HalfEven).to_string(), c.even) << c.in;
    EXPECT_EQ(D(c.in).round_dp(c.dp, Rounding::TowardZero).to_string(), c.toward) << c.in;
  }
  EXPECT_EQ(D("1.259").truncate_dp(2).to_string(), "1.25");
}

// Unlike round_dp, to_fixed pads: 5 at two decimals is "5.00". A negative count acts as zero, so
// 2.50 at -1 gives "3", and a result of zero has no minus in any mode.
TEST(Decimal, FixedTextHasExactlyTheDecimalsAsked) {
  using tavorin::support::Rounding;
  struct Case {
    const char* in;
    int dp;
    Rounding mode;
    const char* out;
  } cases[] = {
      {"5", 2, Rounding::HalfAwayFromZero, "5.00"},
      {"12.345", 2, Rounding::HalfAwayFromZero, "12.35"},
      {"12.345", 2, Rounding::HalfEven, "12.34"},
      {"-0.5", 2, Rounding::HalfAwayFromZero, "-0.50"},
      {"-0.004", 2, Rounding::HalfAwayFromZero, "0.00"},
      {"-0.001", 2, Rounding::TowardZero, "0.00"},
      {"497654.379", 2, Rounding::TowardZero, "497654.37"},
      {"0.3333335", 6, Rounding::HalfAwayFromZero, "0.333334"},
      {"2.5", 0, Rounding::HalfEven, "2"},
      {"2.50", -1, Rounding::HalfAwayFromZero, "3"},
      {"0", 3, Rounding::HalfAwayFromZero, "0.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(D(c.in).to_fixed(c.dp, c.mode), c.out) << c.in << " " << c.dp;
}

// An exact quotient takes as many decimals as it needs but keeps those of the dividend when the
// divisor is whole: 10 / 4 is 2.5 and 10.00 / 4 is 2.50. One that never ends runs to 28 decimals
// with the last one rounded, which is why 2 / 3 ends in 7.
TEST(Decimal, DivisionKeepsTheShortestExactScale) {
  struct Case {
    const char* a;
    const char* b;
    const char* q;
  } cases[] = {
      {"1071.0", "100", "10.71"},  {"1900.00", "100", "19.00"}, {"0.00", "100", "0.00"},
      {"10", "4", "2.5"},          {"10.00", "4", "2.50"},      {"1", "0.25", "4"},
      {"-7", "2", "-3.5"},         {"7", "-0.2", "-35"},        {"0.5", "21", "0.0238095238095238095238095238"},
      {"1", "3", "0.3333333333333333333333333333"},             {"2", "3", "0.6666666666666666666666666667"},
      // 29 significant digits do not fit: the last decimal goes (half away).
      {"70000000000000000000000000", "3", "23333333333333333333333333.333"},
  };
  for (const auto& c : cases) EXPECT_EQ((D(c.a) / D(c.b)).to_string(), c.q) << c.a << " / " << c.b;
  EXPECT_EQ(D("1071.0").div100().to_string(), "10.71");
  // Zero is recognised by value, whatever decimals it is written with.
  EXPECT_THROW(D("1") / D("0.00"), tavorin::support::DecimalDivisionByZero);
  // Dividing by a half doubles 7e28 to 1.4e29, beyond the limit.
  EXPECT_THROW(D("70000000000000000000000000000") / D("0.5"), DecimalOverflow);
}

// The result has exactly the stated decimals, padded if need be: 10 / 4 at three is 2.500.
// Rounding must work from the true quotient: 31402500 / 395000 is exactly 79.5 and gives 80, but
// with 31402499.99 it is just under 79.5 and must give 79, which rounding in two steps could turn
// into 80.
TEST(Decimal, DivisionAtAStatedScale) {
  using tavorin::support::Rounding;
  struct Case {
    const char* a;
    const char* b;
    int dp;
    Rounding mode;
    const char* q;
  } cases[] = {
      {"2", "3", 2, Rounding::HalfAwayFromZero, "0.67"},
      {"-2", "3", 2, Rounding::HalfAwayFromZero, "-0.67"},
      {"2", "3", 2, Rounding::TowardZero, "0.66"},
      {"1", "2", 0, Rounding::HalfAwayFromZero, "1"},
      {"1", "2", 0, Rounding::HalfEven, "0"},
      {"3", "2", 0, Rounding::HalfEven, "2"},
      {"10", "4", 3, Rounding::HalfAwayFromZero, "2.500"},
      {"31402500", "395000", 0, Rounding::HalfAwayFromZero, "80"},
      {"31402499.99", "395000", 0, Rounding::HalfAwayFromZero, "79"},
      {"39750000", "500000", 0, Rounding::HalfEven, "80"},
      {"40250000", "500000", 0, Rounding::HalfEven, "80"},
      {"0.001", "1000", 5, Rounding::HalfAwayFromZero, "0.00000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Decimal::divide(D(c.a), D(c.b), c.dp, c.mode).to_string(), c.q) << c.a << " / " << c.b;
  EXPECT_THROW(Decimal::divide(D("1"), D("0"), 2), tavorin::support::DecimalDivisionByZero);
  // A stated scale is not traded for range: 7e28 with one decimal needs the coefficient 7e29, so
  // it throws where operator/ would drop decimals.
  EXPECT_THROW(Decimal::divide(D("70000000000000000000000000000"), D("1"), 1), DecimalOverflow);
  // One decimal more than the 28 the type can hold.
  EXPECT_THROW(Decimal::divide(D("1"), D("1"), 29), DecimalOverflow);
}

TEST(Decimal, OverflowIsRefusedNeverWrapped) {
  const Decimal max = D("79228162514264337593543950335");  // 2^96 - 1
  EXPECT_THROW(max + D("1"), DecimalOverflow);
  // The unary minus applies first, so this steps past the limit on the negative side.
  EXPECT_THROW(-max - D("1"), DecimalOverflow);
  EXPECT_THROW(max * D("1.1"), DecimalOverflow);
  // Decimals give way before the integer part does.
  EXPECT_EQ((max * D("0.5")).to_string(), "39614081257132168796771975168");
  // The product has 27 significant digits and fits, so no decimal may be lost.
  EXPECT_EQ((D("1.00000000000000000000000001") * D("3")).to_string(), "3.00000000000000000000000003");
  EXPECT_EQ(max.to_int64(), std::nullopt);
}

// Only whole values in the int64 range convert: 21.00 does, 0.5 does not. The range is lopsided,
// so -2^63 converts while 2^63 gives nullopt.
TEST(Decimal, WholeNumbersAndShortestDoubleText) {
  EXPECT_EQ(D("21.00").to_int64(), 21);
  EXPECT_EQ(D("-9223372036854775808").to_int64(), INT64_MIN);
  EXPECT_EQ(D("9223372036854775808").to_int64(), std::nullopt);
  EXPECT_EQ(D("0.5").to_int64(), std::nullopt);
  struct Case {
    double v;
    int dp;
    const char* text;
  } cases[] = {
      {4.97654379, 12, "4.97654379"}, {0.30000000000000004, 17, "0.30000000000000004"},
      {0.30000000000000004, 8, "0.3"}, {1e20, 8, "100000000000000000000"}, {1e-9, 8, "0"},
      {5e-9, 8, "0.00000001"},        {-2.345, 2, "-2.35"},       {-0.0, 4, "0"},
      {4.97, 8, "4.97"},              {5e-324, 28, "0"},
  };
  // The count is a maximum, not a width: 4.97 at eight decimals stays 4.97. At that scale 1e-9
  // rounds to 0, while 5e-9 is a tie and goes up to 0.00000001.
  for (const auto& c : cases) {
    auto d = Decimal::from_double_text(c.v, c.dp);
    ASSERT_TRUE(d) << c.v;
    EXPECT_EQ(d->to_string(), c.text) << c.v;
  }
  // Infinity and values out of range give an empty result here, whereas from_double turns them
  // into zero.
  EXPECT_FALSE(Decimal::from_double_text(std::numeric_limits<double>::infinity(), 2));
  EXPECT_FALSE(Decimal::from_double_text(1e29, 2));
}

// Surrounding blanks are cut, including the no-break space (C2 A0 in UTF-8), and one leading plus
// is accepted, though Decimal::parse refuses both. That literal is split in two because a hex
// escape would otherwise take the digits of "12" as its own.
TEST(DecimalReaders, StrictReaderRefusesWithTheCommandsText) {
  const char* refusal = "Preț unitar invalid — folosiți formatul 1234.56.";
  struct Case {
    const char* in;
    const char* out;  // null: refused
  } cases[] = {
      {"12.50", "12.50"}, {" 7 ", "7"},    {"+3.1", "3.1"}, {"-0.00", "0.00"},
      {"\xC2\xA0" "12", "12"}, {"+-1", nullptr}, {"1,5", nullptr}, {"", nullptr},     {"1e3", nullptr},
      {"++1", nullptr},
  };
  for (const auto& c : cases) {
    if (c.out) {
      EXPECT_EQ(tavorin::support::parse_decimal_or_refuse(c.in, refusal).to_string(), c.out) << c.in;
      continue;
    }
    try {
      tavorin::support::parse_decimal_or_refuse(c.in, refusal);
      // Runs only when the reader returned instead of throwing.
      ADD_FAILURE() << "accepted " << c.in;
    } catch (const tavorin::AppError& e) {
      EXPECT_EQ(e.kind(), tavorin::AppError::Kind::Validation) << c.in;
      // The caller's wording has to arrive unchanged.
      EXPECT_EQ(e.text(), refusal) << c.in;
    }
  }
}

TEST(DecimalReaders, LenientReaderGivesZeroAndWarnsOnlyForText) {
  std::vector<std::pair<std::string, tavorin::log::Fields>> seen;
  // The observer is told of every message, so it filters by target. It refers to seen, which must
  // outlive the registration.
  const int id = tavorin::log::add_observer([&](tavorin::log::Level, std::string_view target, std::string_view message,
                                                const tavorin::log::Fields& f) {
    if (target == "tavorin::money") seen.emplace_back(std::string(message), f);
  });
  using tavorin::support::parse_money_or_zero;
  EXPECT_EQ(parse_money_or_zero("t.a", " 12.30 ").to_string(), "12.30");
  EXPECT_EQ(parse_money_or_zero("t.b", "").to_string(), "0");
  EXPECT_EQ(parse_money_or_zero("t.c", " \t").to_string(), "0");
  // Empty and blank text count as no amount, so they give zero without a warning.
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(parse_money_or_zero("t.d", " 1,5").to_string(), "0");
  tavorin::log::remove_observer(id);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, "valoare monetară invalidă — se folosește 0");
  // The warning carries the text as it was entered, leading space included.
  EXPECT_EQ(seen[0].second, (tavorin::log::Fields{{"context", "t.d"}, {"value", " 1,5"}}));
  // parse_or_zero does not trim, so " 5" is invalid and gives zero, where parse_money_or_zero
  // reads " 12.30 " as 12.30.
  EXPECT_EQ(Decimal::parse_or_zero(" 5").to_string(), "0");
  EXPECT_EQ(Decimal::parse_or_zero("5.50").to_string(), "5.50");
}
