#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavorin::support {

// A result that does not fit the 96-bit mantissa at any scale from 0 to 28.
class DecimalOverflow : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

// An exact decimal number: a 96-bit unsigned mantissa, a sign and a scale of
// 0 to 28 decimals. The scale is part of the value's text: 51.0 and 51 compare
// equal but print differently, because money is stored with the decimals the
// arithmetic gave it and only cut back to two when it had more.
//
// Arithmetic keeps decimals the way hand calculation does: a product has the
// decimals of both factors together, a sum those of its longer term; a product
// or sum that is zero is plain 0. When a result would need more than 28
// decimals or more than 96 bits, decimals are dropped (half away from zero)
// until it fits; DecimalOverflow when even the integer part does not fit.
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

  // Strict decimal text: optional "-", digits, optionally "." and digits; no
  // exponent, no spaces, at most 28 decimals. The decimals written are kept
  // ("100.00" has scale 2). None for anything else or a value that does not fit.
  static std::optional<Decimal> parse(std::string_view text);

  // Exactly its decimals, "-" when negative, "0." before a fraction, no
  // exponent and no grouping: "50", "51.0", "10.71", "-0.05".
  std::string to_string() const;

  int scale() const { return scale_; }
  bool is_zero() const { return mag_ == 0; }
  bool is_negative() const { return neg_; }

  // Half away from zero to `dp` decimals; only a value with more than `dp`
  // decimals changes, and then has exactly `dp` (99.999 gives 100.00).
  Decimal round_dp(int dp) const;
  // Toward zero to `dp` decimals; only a value with more than `dp` decimals
  // changes (1.259 gives 1.25, -1.259 gives -1.25).
  Decimal truncate_dp(int dp) const;
  // The same value without trailing zeros after the point (51.0 gives 51).
  Decimal normalized() const;
  Decimal abs() const;
  Decimal operator-() const;
  // Exact division by 100: the dividend's decimals when exact at that scale,
  // otherwise as many as the exact result needs (1071.0 / 100 gives 10.71).
  Decimal div100() const;
  // The nearest double (for JSON numbers and display only, never for sums).
  double to_double() const;

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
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

}  // namespace tavorin::support
