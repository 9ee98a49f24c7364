/*
 * Does exact decimal arithmetic on a sign, an integer mantissa below 2^96 and a count of decimals
 * from 0 to 28. Operations widen the mantissas to 256 bits, align or multiply them there, and cut
 * the result back to the limits with rounding, or throw when the whole part has no room. A zero
 * result is given no minus sign, which the comparison relies on. Reading doubles and texts builds
 * the same triple, and the readers at the end differ in what they do with a text that is no
 * number: refuse it, log it or take zero.
 */
#include "support/decimal.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "support/log.h"
#include "error/app_error.h"
#include "support/text.h"

namespace tavorin::support {

namespace {

using u128 = unsigned __int128;

// The first value too large for a mantissa: 96 bits hold up to kLimit96 - 1.
constexpr u128 kLimit96 = u128{1} << 96;

// An unsigned 256-bit integer: room for the product of two 96-bit mantissas,
// or a mantissa aligned by up to 28 decimals, before it is cut back.
struct Big {
  // Lowest word first: the value is the sum of w[i] * 2^(32i).
  std::uint32_t w[8] = {};

  static Big of(u128 v) {
    Big b;
    for (int i = 0; i < 4; ++i) {
      b.w[i] = static_cast<std::uint32_t>(v);
      v >>= 32;
    }
    return b;
  }
  bool is_zero() const {
    for (auto x : w)
      if (x) return false;
    return true;
  }
  bool fits96() const {
    for (int i = 3; i < 8; ++i)
      if (w[i]) return false;
    return true;
  }
  // Drops words 4 to 7, so callers test fits96 first.
  u128 low128() const {
    u128 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 32) | w[i];
    return v;
  }
  void mul_small(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (auto& x : w) {
      // Cannot overflow 64 bits: (2^32 - 1)^2 plus a 32-bit carry stays below 2^64.
      std::uint64_t t = static_cast<std::uint64_t>(x) * m + carry;
      x = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) throw DecimalOverflow("decimal overflow");
  }
  // Divides in place and returns the remainder, so dividing by 10 hands back the last decimal
  // digit. It goes from the top word down; the remainder stays below d, which keeps each partial
  // quotient within 32 bits.
  std::uint32_t div_small(std::uint32_t d) {
    std::uint64_t rem = 0;
    for (int i = 7; i >= 0; --i) {
      std::uint64_t cur = (rem << 32) | w[i];
      w[i] = static_cast<std::uint32_t>(cur / d);
      rem = cur % d;
    }
    return static_cast<std::uint32_t>(rem);
  }
  void add_small(std::uint32_t v) {
    std::uint64_t carry = v;
    for (auto& x : w) {
      if (!carry) break;
      std::uint64_t t = static_cast<std::uint64_t>(x) + carry;
      x = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) throw DecimalOverflow("decimal overflow");
  }
  static Big mul(const Big& a, const Big& b) {
    Big r;
    for (int i = 0; i < 8; ++i) {
      if (!a.w[i]) continue;
      std::uint64_t carry = 0;
      // Columns past the eighth word are dropped without notice. Two 96-bit mantissas need at most
      // six words, so their product is whole.
      for (int j = 0; i + j < 8; ++j) {
        std::uint64_t t = static_cast<std::uint64_t>(a.w[i]) * b.w[j] + r.w[i + j] + carry;
        r.w[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
    }
    return r;
  }
  static Big add(const Big& a, const Big& b) {
    Big r;
    std::uint64_t carry = 0;
    for (int i = 0; i < 8; ++i) {
      std::uint64_t t = static_cast<std::uint64_t>(a.w[i]) + b.w[i] + carry;
      r.w[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) throw DecimalOverflow("decimal overflow");
    return r;
  }
  // a - b for a >= b.
  static Big sub(const Big& a, const Big& b) {
    Big r;
    std::int64_t borrow = 0;
    for (int i = 0; i < 8; ++i) {
      // The signed 64-bit type lets a word go below zero; 2^32 is then added back and one is
      // borrowed from the next word.
      std::int64_t t = static_cast<std::int64_t>(a.w[i]) - b.w[i] - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += (std::int64_t{1} << 32);
      r.w[i] = static_cast<std::uint32_t>(t);
    }
    return r;
  }
  static int cmp(const Big& a, const Big& b) {
    for (int i = 7; i >= 0; --i) {
      if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    }
    return 0;
  }
  int bit_length() const {
    for (int i = 7; i >= 0; --i)
      if (w[i]) return i * 32 + 32 - std::countl_zero(w[i]);
    return 0;
  }
  bool bit(int i) const { return (w[i / 32] >> (i % 32)) & 1u; }
  void shift_left_one() {
    // Runs from the top down because each word takes the old top bit of the one below it, which
    // must not have been shifted yet.
    for (int i = 7; i > 0; --i) w[i] = (w[i] << 1) | (w[i - 1] >> 31);
    w[0] <<= 1;
  }
  // n = q * d + r with r < d, for d > 0 (and d below 2^255).
  static void divmod(const Big& n, const Big& d, Big& q, Big& r) {
    // Binary long division: bits of n enter r from the top, and wherever r reaches d, d is taken
    // off and that bit of q is set. For 7 / 2, r goes 1, 3 to 1, 3 to 1, which gives q = 3 and r =
    // 1.
    q = {};
    r = {};
    for (int i = n.bit_length() - 1; i >= 0; --i) {
      r.shift_left_one();
      if (n.bit(i)) r.w[0] |= 1u;
      if (cmp(r, d) >= 0) {
        r = sub(r, d);
        q.w[i / 32] |= 1u << (i % 32);
      }
    }
  }
};

// Whether a quotient q with the rest r of the divisor d goes up by one:
// `half` is the sign of 2r - d.
bool rounds_up(Rounding mode, int half, bool q_odd, bool rest) {
  // On an exact half, 2.5 goes to 3 away from zero but stays 2 to even, while 3.5 goes to 4 in
  // both. The sign is not seen here, so "up" means a larger magnitude.
  switch (mode) {
    case Rounding::HalfAwayFromZero: return half >= 0 && rest;
    case Rounding::HalfEven: return half > 0 || (half == 0 && q_odd);
    case Rounding::TowardZero: return false;
  }
  return false;
}

void scale_up(Big& b, int by) {
  for (int i = 0; i < by; ++i) b.mul_small(10);
}

u128 pow10(int n) {
  u128 v = 1;
  for (int i = 0; i < n; ++i) v *= 10;
  return v;
}

// Cuts a wide mantissa back until it fits 96 bits and 28 decimals, rounding
// half away from zero once at the final position.
std::pair<u128, int> fit(Big mag, int scale) {
  // The outer loop is there for the carry: rounding up can bring the mantissa to exactly 2^96, and
  // then another decimal has to go.
  while (!mag.fits96() || scale > Decimal::kMaxScale) {
    // With no decimals left to give up, the whole part itself is too large.
    if (scale == 0) throw DecimalOverflow("decimal overflow");
    int dropped = 0;
    while (!mag.fits96() || scale > Decimal::kMaxScale) {
      if (scale == 0) throw DecimalOverflow("decimal overflow");
      dropped = static_cast<int>(mag.div_small(10));
      --scale;
    }
    // Only the last digit dropped decides, so digits are not rounded in turn: when 4 and then 9
    // are the tail, the 9 goes first and the 4 leaves the value as it is.
    if (dropped >= 5) mag.add_small(1);
  }
  return {mag.low128(), scale};
}

std::string u128_text(u128 v) {
  if (v == 0) return "0";
  char buf[48];
  int n = 0;
  while (v) {
    buf[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  }
  std::string s(buf, buf + n);
  std::reverse(s.begin(), s.end());
  return s;
}

}  // namespace

Decimal Decimal::from_int(std::int64_t v) {
  Decimal d;
  if (v < 0) {
    d.neg_ = true;
    // Negated in 128 bits, because the opposite of INT64_MIN does not fit in 64.
    d.mag_ = static_cast<u128>(-(static_cast<__int128>(v)));
  } else {
    d.mag_ = static_cast<u128>(v);
  }
  return d;
}

Decimal Decimal::from_double(double v) {
  // NaN, the infinities and negative zero all become plain zero.
  if (!std::isfinite(v) || v == 0.0) return {};
  std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  bool neg = (bits >> 63) != 0;
  int exp_field = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
  std::uint64_t m;
  int e;
  // Splits the double into m * 2^e exactly. Subnormals have no implied leading bit and share one
  // exponent; normal numbers get the bit back.
  if (exp_field == 0) {
    m = frac;
    e = -1074;
  } else {
    m = frac | (std::uint64_t{1} << 52);
    e = exp_field - 1075;
  }
  // Drop binary zeros so the exponent is as high as it can be.
  while (m && (m & 1) == 0) {
    m >>= 1;
    ++e;
  }

  u128 mag;
  int scale;
  if (e >= 0) {
    int bitlen = 64 - std::countl_zero(m);
    // A value of 2^96 or more gives zero here, not an exception.
    if (bitlen + e > 96) return {};
    mag = static_cast<u128>(m) << e;
    scale = 0;
  } else {
    int k = -e;  // value = m / 2^k = m * 5^k / 10^k
    Big b = Big::of(m);
    if (k <= kMaxScale) {
      // Multiplying by 5 instead of dividing by 2 keeps the value exact: 0.75 is 3 / 2^2, so 3 *
      // 25 = 75 with two decimals.
      for (int i = 0; i < k; ++i) b.mul_small(5);
      scale = k;
    } else {
      for (int i = 0; i < kMaxScale; ++i) b.mul_small(5);
      int shift = k - kMaxScale;  // divide by 2^shift, half up
      // The product is under 2^119, so more than 200 halvings would leave zero anyway.
      if (shift > 200) return {};
      std::uint32_t last = 0;
      // The last bit shifted out is worth one half, so it alone decides the rounding.
      for (int i = 0; i < shift; ++i) last = b.div_small(2);
      if (last) b.add_small(1);
      scale = kMaxScale;
    }
    // b < 2^118 here; shorten one decimal at a time while it is wide.
    constexpr u128 kLimit52 = u128{1} << 52;
    // Cutting below 2^52 leaves about 15 or 16 significant digits and removes the binary tail. 0.1
    // starts as 1000000000000000055511151231 with 28 decimals, ends this loop as 10^15 with 16,
    // and becomes 1 with one decimal once the zeros below are stripped.
    while (scale > 0 && !(b.fits96() && b.low128() < kLimit52)) {
      std::uint32_t r = b.div_small(10);
      if (r >= 5) b.add_small(1);
      --scale;
    }
    if (!b.fits96()) return {};
    mag = b.low128();
  }
  while (scale > 0 && mag % 10 == 0) {
    mag /= 10;
    --scale;
  }
  if (mag >= kLimit96) return {};
  Decimal d;
  d.mag_ = mag;
  d.scale_ = static_cast<std::uint8_t>(scale);
  d.neg_ = neg && mag != 0;
  return d;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
  std::size_t i = 0;
  bool neg = false;
  if (i < text.size() && text[i] == '-') {
    neg = true;
    ++i;
  }
  Big mag;
  int int_digits = 0;
  int scale = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    mag.mul_small(10);
    mag.add_small(static_cast<std::uint32_t>(text[i] - '0'));
    // Checked after each digit, so an endless run of digits ends in an empty answer long before
    // the 256 bits could overflow and throw.
    if (!mag.fits96()) return std::nullopt;
    ++int_digits;
    ++i;
  }
  // At least one digit must stand before the point, so ".5" is refused; the check below refuses
  // "5." as well.
  if (int_digits == 0) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      mag.mul_small(10);
      mag.add_small(static_cast<std::uint32_t>(text[i] - '0'));
      if (!mag.fits96()) return std::nullopt;
      ++scale;
      ++i;
    }
    if (scale == 0) return std::nullopt;
  }
  // More than 28 decimals are refused, not rounded. Trailing zeros count as written: "1.20" is
  // kept as 120 with two decimals.
  if (i != text.size() || scale > kMaxScale) return std::nullopt;
  Decimal d;
  d.mag_ = mag.low128();
  d.scale_ = static_cast<std::uint8_t>(scale);
  d.neg_ = neg && d.mag_ != 0;
  return d;
}

Decimal Decimal::parse_or_zero(std::string_view text) { return parse(text).value_or(Decimal{}); }

std::optional<Decimal> Decimal::from_double_text(double v, int max_dp) {
  if (!std::isfinite(v)) return std::nullopt;
  max_dp = std::clamp(max_dp, 0, kMaxScale);
  // Shortest round trip, as "-d.ddde-XX".
  char buf[64];
  // Without a precision, to_chars writes the fewest digits that read back as the same double.
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  if (res.ec != std::errc()) return std::nullopt;
  const std::string_view t(buf, static_cast<std::size_t>(res.ptr - buf));
  const auto e = t.find('e');
  int exp = 0;
  // from_chars does not accept a plus sign, so it is stepped over.
  std::from_chars(t.data() + e + 1 + (t[e + 1] == '+' ? 1 : 0), t.data() + t.size(), exp);
  bool neg = false;
  Big mag;
  int frac = 0;
  bool dot = false;
  for (char c : t.substr(0, e)) {
    if (c == '-') {
      neg = true;
    } else if (c == '.') {
      dot = true;
    } else {
      mag.mul_small(10);
      mag.add_small(static_cast<std::uint32_t>(c - '0'));
      if (dot) ++frac;
    }
  }
  // 12.5 is written "1.25e+01": mantissa 125, two digits after the point, exponent 1, so one
  // decimal remains. A negative result means zeros are owed, as in 1e+20.
  int scale = frac - exp;  // value = mag / 10^scale
  try {
    if (scale < 0) {
      scale_up(mag, -scale);
      scale = 0;
    }
  } catch (const DecimalOverflow&) {
    return std::nullopt;
  }
  if (scale > max_dp) {
    // Half away from zero: only the first dropped digit counts.
    const int drop = scale - max_dp;
    // The mantissa has at most 17 digits when decimals are dropped, so a cut this deep leaves
    // nothing and the loop is spared.
    if (drop > 40) {
      mag = Big{};
    } else {
      std::uint32_t first = 0;
      for (int i = 0; i < drop; ++i) first = mag.div_small(10);
      // `first` ends as the highest digit dropped: 0.125 at two decimals drops the 5 and turns 12
      // into 13.
      if (first >= 5) mag.add_small(1);
    }
    scale = max_dp;
  }
  if (!mag.fits96()) return std::nullopt;
  Decimal d;
  d.mag_ = mag.low128();
  d.scale_ = static_cast<std::uint8_t>(scale);
  d.neg_ = neg && d.mag_ != 0;
  return d.normalized();
}

std::string Decimal::to_string() const {
  std::string digits = u128_text(mag_);
  if (scale_ > 0) {
    // Pads so that one zero stands before the point: 5 with three decimals becomes "0005", then
    // "0.005".
    if (digits.size() <= scale_) digits.insert(0, scale_ + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale_, 1, '.');
  }
  if (neg_) digits.insert(0, 1, '-');
  return digits;
}

Decimal Decimal::round_dp(int dp, Rounding mode) const {
  if (dp < 0) dp = 0;
  // Fewer decimals than asked are left alone; padding with zeros is the work of to_fixed.
  if (scale_ <= dp) return *this;
  u128 div = pow10(scale_ - dp);
  u128 q = mag_ / div;
  u128 r = mag_ % div;
  const u128 twice = r * 2;
  // 2.345 at two decimals splits into q = 234 and r = 5; twice 5 equals the divisor 10, an exact
  // half, so the mode decides between 2.35 and 2.34.
  if (rounds_up(mode, twice > div ? 1 : twice == div ? 0 : -1, (q & 1) != 0, r != 0)) ++q;
  Decimal d;
  d.mag_ = q;
  d.scale_ = static_cast<std::uint8_t>(dp);
  d.neg_ = neg_ && q != 0;
  if (d.mag_ >= kLimit96) {
    auto [m, s] = fit(Big::of(q), dp);
    d.mag_ = m;
    d.scale_ = static_cast<std::uint8_t>(s);
  }
  return d;
}

std::string Decimal::to_fixed(int dp, Rounding mode) const {
  std::string s = round_dp(dp, mode).to_string();
  if (dp <= 0) return s;
  const auto dot = s.find('.');
  const int have = dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1);
  if (dot == std::string::npos) s += '.';
  // round_dp leaves at most dp decimals, so the count of zeros cannot be negative.
  s.append(static_cast<std::size_t>(dp - have), '0');
  return s;
}

Decimal Decimal::normalized() const {
  Decimal d = *this;
  while (d.scale_ > 0 && d.mag_ % 10 == 0) {
    d.mag_ /= 10;
    --d.scale_;
  }
  return d;
}

Decimal Decimal::abs() const {
  Decimal d = *this;
  d.neg_ = false;
  return d;
}

Decimal Decimal::operator-() const {
  Decimal d = *this;
  d.neg_ = !neg_ && mag_ != 0;
  return d;
}

Decimal Decimal::div100() const { return *this / from_int(100); }

Decimal Decimal::divide(const Decimal& a, const Decimal& b, int dp, Rounding mode) {
  if (b.mag_ == 0) throw DecimalDivisionByZero("decimal division by zero");
  if (dp < 0) dp = 0;
  // Unlike a negative count, which becomes 0, too many decimals are refused.
  if (dp > kMaxScale) throw DecimalOverflow("decimal overflow");
  // a / b * 10^dp = A * 10^(dp + sb - sa) / B
  Big num = Big::of(a.mag_), den = Big::of(b.mag_);
  const int e = dp + b.scale_ - a.scale_;
  // Only one side is multiplied, by the power of ten that keeps both whole. For 2 / 3 at two
  // decimals that is 200 / 3: q = 66, r = 2, and twice 2 exceeds 3, so the answer is 0.67.
  if (e >= 0) scale_up(num, e);
  else scale_up(den, -e);
  Big q, r;
  Big::divmod(num, den, q, r);
  if (rounds_up(mode, Big::cmp(Big::add(r, r), den), q.bit(0), !r.is_zero())) q.add_small(1);
  if (!q.fits96()) throw DecimalOverflow("decimal overflow");
  Decimal d;
  d.mag_ = q.low128();
  d.scale_ = static_cast<std::uint8_t>(dp);
  d.neg_ = (a.neg_ != b.neg_) && d.mag_ != 0;
  return d;
}

Decimal operator/(const Decimal& a, const Decimal& b) {
  if (b.mag_ == 0) throw DecimalDivisionByZero("decimal division by zero");
  // First at the dividend's decimals less the divisor's.
  int scale = std::max(0, a.scale_ - b.scale_);
  Big num = Big::of(a.mag_);
  // The power is not negative, since scale is at least a's decimals less b's.
  scale_up(num, scale + b.scale_ - a.scale_);
  const Big den = Big::of(b.mag_);
  Big q, r;
  Big::divmod(num, den, q, r);
  // One decimal more at a time while the quotient is not exact and the next
  // digit still fits.
  constexpr u128 kRoomForDigit = kLimit96 / 10;
  // Long division continues digit by digit: 12.5 / 100 starts as 125 / 100 = 1 rest 25 with one
  // decimal, then adds 2 and 5 to reach 0.125. It stops early when the division comes out even, so
  // no trailing zeros are added.
  while (!r.is_zero() && scale < Decimal::kMaxScale && q.fits96() && q.low128() < kRoomForDigit) {
    r.mul_small(10);
    Big digit, rest;
    Big::divmod(r, den, digit, rest);
    q.mul_small(10);
    // The rest was below den, so ten times it holds den at most nine times and the lowest word
    // carries the whole digit.
    q.add_small(digit.w[0]);
    r = rest;
    ++scale;
  }
  if (!r.is_zero() && Big::cmp(Big::add(r, r), den) >= 0) q.add_small(1);
  auto [m, s] = fit(q, scale);
  Decimal d;
  d.mag_ = m;
  d.scale_ = static_cast<std::uint8_t>(s);
  d.neg_ = (a.neg_ != b.neg_) && m != 0;
  return d;
}

std::optional<std::int64_t> Decimal::to_int64() const {
  const Decimal n = normalized();
  if (n.scale_ != 0) return std::nullopt;
  // The negative side reaches one further, to -2^63. Trailing zeros do not matter: 12.00 converts,
  // 12.5 does not.
  const u128 limit = static_cast<u128>(INT64_MAX) + (n.neg_ ? 1 : 0);
  if (n.mag_ > limit) return std::nullopt;
  return n.neg_ ? static_cast<std::int64_t>(-static_cast<__int128>(n.mag_)) : static_cast<std::int64_t>(n.mag_);
}

double Decimal::to_double() const { return std::strtod(to_string().c_str(), nullptr); }

Decimal operator+(const Decimal& a, const Decimal& b) {
  // Both sides are brought to the larger number of decimals: 1.5 + 2.25 adds 150 and 225 and gives
  // 3.75.
  int scale = std::max(a.scale_, b.scale_);
  Big x = Big::of(a.mag_);
  Big y = Big::of(b.mag_);
  scale_up(x, scale - a.scale_);
  scale_up(y, scale - b.scale_);
  Big r;
  bool neg;
  if (a.neg_ == b.neg_) {
    r = Big::add(x, y);
    neg = a.neg_;
  } else {
    // Big::sub needs its first operand to be the larger, so the comparison picks the order, and
    // the larger magnitude gives the sign.
    int c = Big::cmp(x, y);
    if (c == 0) return {};
    if (c > 0) {
      r = Big::sub(x, y);
      neg = a.neg_;
    } else {
      r = Big::sub(y, x);
      neg = b.neg_;
    }
  }
  if (r.is_zero()) return {};
  auto [m, s] = fit(r, scale);
  Decimal d;
  d.mag_ = m;
  d.scale_ = static_cast<std::uint8_t>(s);
  d.neg_ = neg && m != 0;
  return d;
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  if (a.mag_ == 0 || b.mag_ == 0) return {};
  Big r = Big::mul(Big::of(a.mag_), Big::of(b.mag_));
  // The decimals add up, so 1.10 * 2.5 is 110 * 25 = 2750 with three decimals, kept as 2.750. Two
  // factors can reach 56 decimals, which fit cuts back to 28.
  auto [m, s] = fit(r, a.scale_ + b.scale_);
  Decimal d;
  d.mag_ = m;
  d.scale_ = static_cast<std::uint8_t>(s);
  d.neg_ = (a.neg_ != b.neg_) && m != 0;
  return d;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  // Signs settle it before any scaling. With equal signs the mantissas are aligned, so 1.5 and
  // 1.50 compare equal.
  if (a.neg_ != b.neg_) return a.neg_ ? std::strong_ordering::less : std::strong_ordering::greater;
  int scale = std::max(a.scale_, b.scale_);
  Big x = Big::of(a.mag_);
  Big y = Big::of(b.mag_);
  scale_up(x, scale - a.scale_);
  scale_up(y, scale - b.scale_);
  int c = Big::cmp(x, y);
  // Between two negatives the larger magnitude is the smaller number.
  if (a.neg_) c = -c;
  if (c < 0) return std::strong_ordering::less;
  if (c > 0) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

// ---- readers -----------------------------------------------------------------

Decimal parse_decimal_or_refuse(std::string_view text, std::string_view refusal) {
  const std::string trimmed = text::trim(text);
  std::string_view t = trimmed;
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    // Decimal::parse reads a minus itself, so without this check "+-5" would pass as -5.
    if (!t.empty() && t[0] == '-') throw AppError::validation(std::string(refusal));
  }
  auto d = Decimal::parse(t);
  if (!d) throw AppError::validation(std::string(refusal));
  return *d;
}

Decimal parse_money_or_zero(std::string_view context, std::string_view text) {
  const std::string trimmed = text::trim(text);
  if (auto d = Decimal::parse(trimmed)) return *d;
  // An empty text gives zero quietly; only a text that is there but unreadable is logged.
  if (!trimmed.empty())
    log::warn("tavorin::money", "valoare monetară invalidă — se folosește 0",
              {{"context", std::string(context)}, {"value", std::string(text)}});
  return Decimal{};
}

std::string two_decimals(const Decimal& amount, Rounding mode) {
  const Decimal r = amount.round_dp(2, mode);
  if (r.is_zero()) return "0.00";
  // r is already rounded to two decimals, so this call only pads and the chosen mode is not
  // overridden.
  return r.to_fixed(2);
}

Decimal parse_decimal_or_zero(std::string_view text) {
  if (auto d = Decimal::parse(text)) return *d;  // the common case: nothing to trim
  // Spaces around the number are forgiven, and what still cannot be read becomes zero without a
  // log entry, unlike in parse_money_or_zero.
  if (auto d = Decimal::parse(text::trim(text))) return *d;
  return Decimal{};
}

}  // namespace tavorin::support
