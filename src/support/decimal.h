#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavorin::support {

// A result that does not fit the 96-bit mantissa at any scale from 0 to 28.
// This is the one overflow policy of every decimal operation: it is refused,
// never wrapped and never cut silently at the integer end.
class DecimalOverflow : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

// A division whose divisor is zero.
class DecimalDivisionByZero : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

// How a value loses decimals it has beyond the ones kept. Magnitudes are
// rounded, so every mode is symmetric: -x rounds to -(x rounded).
//   HalfAwayFromZero  2.345 -> 2.35   -2.345 -> -2.35   2.344 -> 2.34
//   HalfEven          2.345 -> 2.34    2.355 -> 2.36    2.3451 -> 2.35
//   TowardZero        2.349 -> 2.34   -2.349 -> -2.34
enum class Rounding { HalfAwayFromZero, HalfEven, TowardZero };

// An exact decimal number: a 96-bit unsigned mantissa, a sign and a scale of
// 0 to 28 decimals. The scale is part of the value's text: 51.0 and 51 compare
// equal but print differently, because money is stored with the decimals the
// arithmetic gave it and only cut back to two when it had more.
//
// Arithmetic keeps decimals the way hand calculation does:
//   2 * 25.5      = 51.0     a product has the decimals of both factors
//   51.0 + 10.71  = 61.71    a sum those of its longer term
//   1.50 - 1.5    = 0        a product or sum that is zero is plain 0
//   1071.0 / 100  = 10.71    a quotient the dividend's decimals less the
//   1900.00 / 100 = 19.00    divisor's when that is exact, otherwise the
//   1 / 3         = 0.3333333333333333333333333333   fewest that are exact,
//                            at most 28 (half away from zero at the last one)
// When a result would need more than 28 decimals or more than 96 bits,
// decimals are dropped (half away from zero) until it fits; DecimalOverflow
// when even the integer part does not fit (about 7.9e28).
class Decimal {
 public:
  static constexpr int kMaxScale = 28;

  Decimal() = default;  // 0

  static Decimal from_int(std::int64_t v);

  // The double's exact binary value cut to at most 28 decimals, then shortened
  // one decimal at a time (half up) while the mantissa is 2^52 or more, then
  // without trailing zeros after the point. A double of at most fifteen
  // significant digits thus gives its shortest text (0.1, 2, 19.99). A double
  // that is not finite or too large for the mantissa gives 0.
  static Decimal from_double(double v);

  // The double's shortest round-trip text (0.30000000000000004 stays as it
  // is), then rounded half away from zero to at most `max_dp` decimals and
  // without trailing zeros: 4.97654379 with 12 gives 4.97654379, 1e-9 with 8
  // gives 0. None for a value that is not finite or does not fit.
  static std::optional<Decimal> from_double_text(double v, int max_dp);

  // Strict decimal text: optional "-", digits, optionally "." and digits; no
  // exponent, no spaces, at most 28 decimals. The decimals written are kept
  // ("100.00" has scale 2). None for anything else or a value that does not fit.
  static std::optional<Decimal> parse(std::string_view text);
  // The same, 0 for a text that is not one ("1,5", " 2", ""). Nothing is
  // trimmed and nothing is logged: for texts the program wrote itself.
  static Decimal parse_or_zero(std::string_view text);

  // Exactly its decimals, "-" when negative, "0." before a fraction, no
  // exponent and no grouping: "50", "51.0", "10.71", "-0.05".
  std::string to_string() const;
  // Exactly `dp` decimals: rounded by `mode` when it has more, zeros added
  // when it has fewer. 5 gives "5.00", 12.345 "12.35", -0.5 "-0.50", -0.004
  // "0.00"; with TowardZero 497654.379 gives "497654.37". A `dp` of 0 or less
  // gives the whole number.
  std::string to_fixed(int dp, Rounding mode = Rounding::HalfAwayFromZero) const;

  int scale() const { return scale_; }
  bool is_zero() const { return mag_ == 0; }
  bool is_negative() const { return neg_; }

  // Rounded by `mode` to `dp` decimals; only a value with more than `dp`
  // decimals changes, and then has exactly `dp` (99.999 gives 100.00, 51.0
  // stays 51.0). A negative `dp` counts as 0.
  Decimal round_dp(int dp, Rounding mode = Rounding::HalfAwayFromZero) const;
  // Toward zero to `dp` decimals; only a value with more than `dp` decimals
  // changes (1.259 gives 1.25, -1.259 gives -1.25).
  Decimal truncate_dp(int dp) const { return round_dp(dp, Rounding::TowardZero); }
  // The same value without trailing zeros after the point (51.0 gives 51).
  Decimal normalized() const;
  Decimal abs() const;
  Decimal operator-() const;
  // Exact division by 100, as operator/ (1071.0 / 100 gives 10.71).
  Decimal div100() const;
  // a / b rounded by `mode` to exactly `dp` decimals (0 or more): 2 / 3 at 2
  // gives 0.67, 1 / 2 at 0 gives 1 (0 with HalfEven), 10 / 4 at 3 gives
  // 2.500. DecimalDivisionByZero for b = 0; DecimalOverflow when
  // the quotient does not fit at that scale.
  static Decimal divide(const Decimal& a, const Decimal& b, int dp, Rounding mode = Rounding::HalfAwayFromZero);
  // The value as a whole number when it is one (21.00 included) and fits.
  std::optional<std::int64_t> to_int64() const;
  // The nearest double (for JSON numbers and display only, never for sums).
  double to_double() const;

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  // By the quotient rule above; DecimalDivisionByZero for b = 0.
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
  Decimal& operator-=(const Decimal& o) { return *this = *this - o; }

  // By value, whatever the scales.
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

 private:
  unsigned __int128 mag_ = 0;  // always < 2^96
  bool neg_ = false;           // never set for zero
  std::uint8_t scale_ = 0;
};

// ---- readers of decimal text from outside ------------------------------------

// The strict reader of a typed amount: Unicode white space trimmed, an
// optional "+" (but not "+-"), then Decimal::parse. AppError Validation with
// `refusal` (the command's own Romanian text) for anything else.
Decimal parse_decimal_or_refuse(std::string_view text, std::string_view refusal);

// The lenient reader of a stored money text: trimmed and read exactly; a blank
// text gives 0 silently, any other text that is not a decimal gives 0 and the
// warning "valoare monetară invalidă — se folosește 0" with the fields
// `context` (which value it was) and `value` (the text as stored). Never fails.
Decimal parse_money_or_zero(std::string_view context, std::string_view text);

// A decimal text read leniently: Unicode white space trimmed, then
// Decimal::parse; 0 for anything that is not a decimal number. Never fails,
// logs nothing.
Decimal parse_decimal_or_zero(std::string_view text);

// An amount as the program writes it in its answers, files and rows: exactly
// two decimals (half away from zero, or cut with Rounding::TowardZero as the
// ledger stores them), a point, no grouping, "0.00" for any zero, never
// "-0.00" (12.345 -> "12.35", or "12.34" cut; -0.001 -> "0.00").
std::string two_decimals(const Decimal& amount, Rounding mode = Rounding::HalfAwayFromZero);

}  // namespace tavorin::support
