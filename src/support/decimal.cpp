#include "support/decimal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tavorin::support {

namespace {

using u128 = unsigned __int128;

constexpr u128 kLimit96 = u128{1} << 96;

// An unsigned 256-bit integer: room for the product of two 96-bit mantissas,
// or a mantissa aligned by up to 28 decimals, before it is cut back.
struct Big {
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
  u128 low128() const {
    u128 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 32) | w[i];
    return v;
  }
  void mul_small(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (auto& x : w) {
      std::uint64_t t = static_cast<std::uint64_t>(x) * m + carry;
      x = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) throw DecimalOverflow("decimal overflow");
  }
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
};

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
  while (!mag.fits96() || scale > Decimal::kMaxScale) {
    if (scale == 0) throw DecimalOverflow("decimal overflow");
    int dropped = 0;
    while (!mag.fits96() || scale > Decimal::kMaxScale) {
      if (scale == 0) throw DecimalOverflow("decimal overflow");
      dropped = static_cast<int>(mag.div_small(10));
      --scale;
    }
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
    d.mag_ = static_cast<u128>(-(static_cast<__int128>(v)));
  } else {
    d.mag_ = static_cast<u128>(v);
  }
  return d;
}

Decimal Decimal::from_double(double v) {
  if (!std::isfinite(v) || v == 0.0) return {};
  std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  bool neg = (bits >> 63) != 0;
  int exp_field = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
  std::uint64_t m;
  int e;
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
    if (bitlen + e > 96) return {};
    mag = static_cast<u128>(m) << e;
    scale = 0;
  } else {
    int k = -e;  // value = m / 2^k = m * 5^k / 10^k
    Big b = Big::of(m);
    if (k <= kMaxScale) {
      for (int i = 0; i < k; ++i) b.mul_small(5);
      scale = k;
    } else {
      for (int i = 0; i < kMaxScale; ++i) b.mul_small(5);
      int shift = k - kMaxScale;  // divide by 2^shift, half up
      if (shift > 200) return {};
      std::uint32_t last = 0;
      for (int i = 0; i < shift; ++i) last = b.div_small(2);
      if (last) b.add_small(1);
      scale = kMaxScale;
    }
    // b < 2^118 here; shorten one decimal at a time while it is wide.
    constexpr u128 kLimit52 = u128{1} << 52;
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
    if (!mag.fits96()) return std::nullopt;
    ++int_digits;
    ++i;
  }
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
  if (i != text.size() || scale > kMaxScale) return std::nullopt;
  Decimal d;
  d.mag_ = mag.low128();
  d.scale_ = static_cast<std::uint8_t>(scale);
  d.neg_ = neg && d.mag_ != 0;
  return d;
}

std::string Decimal::to_string() const {
  std::string digits = u128_text(mag_);
  if (scale_ > 0) {
    if (digits.size() <= scale_) digits.insert(0, scale_ + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale_, 1, '.');
  }
  if (neg_) digits.insert(0, 1, '-');
  return digits;
}

Decimal Decimal::round_dp(int dp) const {
  if (dp < 0) dp = 0;
  if (scale_ <= dp) return *this;
  u128 div = pow10(scale_ - dp);
  u128 q = mag_ / div;
  u128 r = mag_ % div;
  if (r * 2 >= div) ++q;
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

Decimal Decimal::truncate_dp(int dp) const {
  if (dp < 0) dp = 0;
  if (scale_ <= dp) return *this;
  Decimal d;
  d.mag_ = mag_ / pow10(scale_ - dp);
  d.scale_ = static_cast<std::uint8_t>(dp);
  d.neg_ = neg_ && d.mag_ != 0;
  return d;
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

Decimal Decimal::div100() const {
  Decimal d = *this;
  if (mag_ % 100 == 0) {
    d.mag_ = mag_ / 100;
    return d;
  }
  int scale = scale_;
  Big b = Big::of(mag_);
  if (mag_ % 10 == 0) {
    b.div_small(10);
    scale += 1;
  } else {
    scale += 2;
  }
  auto [m, s] = fit(b, scale);
  d.mag_ = m;
  d.scale_ = static_cast<std::uint8_t>(s);
  d.neg_ = neg_ && m != 0;
  return d;
}

double Decimal::to_double() const { return std::strtod(to_string().c_str(), nullptr); }

Decimal operator+(const Decimal& a, const Decimal& b) {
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
  auto [m, s] = fit(r, a.scale_ + b.scale_);
  Decimal d;
  d.mag_ = m;
  d.scale_ = static_cast<std::uint8_t>(s);
  d.neg_ = (a.neg_ != b.neg_) && m != 0;
  return d;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  if (a.neg_ != b.neg_) return a.neg_ ? std::strong_ordering::less : std::strong_ordering::greater;
  int scale = std::max(a.scale_, b.scale_);
  Big x = Big::of(a.mag_);
  Big y = Big::of(b.mag_);
  scale_up(x, scale - a.scale_);
  scale_up(y, scale - b.scale_);
  int c = Big::cmp(x, y);
  if (a.neg_) c = -c;
  if (c < 0) return std::strong_ordering::less;
  if (c > 0) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

}  // namespace tavorin::support
