// The decimal type, fed two texts from arbitrary bytes (split at the first
// '|'). Every text Decimal::parse accepts must print back to the same value and
// scale, and the arithmetic either gives a result that keeps the type's rules
// or refuses with its own exceptions, never a wrapped or undefined result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "support/decimal.h"

using tavorin::support::Decimal;
using tavorin::support::DecimalDivisionByZero;
using tavorin::support::DecimalOverflow;
using tavorin::support::Rounding;

namespace {

void check_text(const Decimal& d) {
  const std::string s = d.to_string();
  auto back = Decimal::parse(s);
  if (!back || *back != d || back->scale() != d.scale() || back->to_string() != s) std::abort();
  if (d.scale() < 0 || d.scale() > Decimal::kMaxScale) std::abort();
}

template <class F>
std::optional<Decimal> attempt(F f) {
  try {
    return f();
  } catch (const DecimalOverflow&) {
  } catch (const DecimalDivisionByZero&) {
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto bar = in.find('|');
  const auto a = Decimal::parse(in.substr(0, bar));
  const auto b = bar == std::string_view::npos ? std::optional<Decimal>{} : Decimal::parse(in.substr(bar + 1));
  (void)Decimal::parse_or_zero(in);
  if (!a) return 0;
  check_text(*a);
  if (-(-*a) != *a || (*a - *a) != Decimal() || a->abs().is_negative()) std::abort();
  for (int dp : {0, 2, 5, 28}) {
    for (auto mode : {Rounding::HalfAwayFromZero, Rounding::HalfEven, Rounding::TowardZero}) {
      auto r = attempt([&] { return a->round_dp(dp, mode); });
      if (!r) continue;
      check_text(*r);
      if (r->scale() > std::max(dp, 0) && r->scale() > a->scale()) std::abort();
      // The text with its zeros added may hold more digits than the type
      // does (12.345 at 28 decimals); when it reads back it is the same value.
      const std::string fixed = a->to_fixed(dp, mode);
      if (fixed.rfind(r->to_string(), 0) != 0) std::abort();
      if (auto f = Decimal::parse(fixed); f && *f != *r) std::abort();
    }
  }
  (void)a->to_double();
  (void)a->to_int64();
  (void)a->normalized();
  if (auto h = attempt([&] { return a->div100(); })) check_text(*h);
  if (!b) return 0;
  check_text(*b);
  const auto sum = attempt([&] { return *a + *b; });
  const auto sum2 = attempt([&] { return *b + *a; });
  if (sum.has_value() != sum2.has_value() || (sum && *sum != *sum2)) std::abort();
  const auto prod = attempt([&] { return *a * *b; });
  const auto prod2 = attempt([&] { return *b * *a; });
  if (prod.has_value() != prod2.has_value() || (prod && *prod != *prod2)) std::abort();
  for (const auto& r : {sum, prod, attempt([&] { return *a - *b; }), attempt([&] { return *a / *b; }),
                        attempt([&] { return Decimal::divide(*a, *b, 2); }),
                        attempt([&] { return Decimal::divide(*a, *b, 0, Rounding::HalfEven); })})
    if (r) check_text(*r);
  const auto ab = *a <=> *b, ba = *b <=> *a;
  if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) std::abort();
  return 0;
}
