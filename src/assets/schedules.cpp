/*
 * Turns an asset's card, or a revaluation basis, into the book depreciation accumulated by a given
 * month. Dates first become plain month numbers, whose difference is the months elapsed; the
 * method then picks either a yearly schedule, summed by whole years plus twelfths of the next, or
 * a flat monthly charge. Each schedule rounds its yearly amounts to two decimals and lets the last
 * year absorb the difference, so the amounts add up to the base exactly. Nothing is kept between
 * calls, so the functions can be called in any order.
 */
#include "assets/schedules.h"

#include <algorithm>
#include <limits>

#include "error/app_error.h"
#include "support/log.h"
#include "support/text.h"

namespace tavorin::assets {

namespace {

constexpr std::string_view kLogTarget = "tavorin::assets";

// An optional "+" and one or more ASCII digits that fit `max`.
template <class T>
std::optional<T> whole(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  // The limit is tested after each digit, so the 128-bit accumulator cannot wrap however long the
  // text is.
  unsigned __int128 n = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(ch - '0');
    if (n > static_cast<unsigned __int128>(std::numeric_limits<T>::max())) return std::nullopt;
  }
  return static_cast<T>(n);
}

Decimal rounded(const Decimal& d) { return d.round_dp(2); }
Decimal dec(std::int64_t v) { return Decimal::from_int(v); }

}  // namespace

// "2024-03-15" gives (2024, 3). A text without "-" takes the fallback, and so does one starting
// with "-", since its year piece is empty; a negative year therefore never comes out.
std::pair<std::int64_t, std::uint32_t> parse_ym(std::string_view date) {
  const auto first = date.find('-');
  if (first != std::string_view::npos) {
    const std::string_view year = date.substr(0, first);
    std::string_view rest = date.substr(first + 1);
    const auto second = rest.find('-');
    const std::string_view month = second == std::string_view::npos ? rest : rest.substr(0, second);
    const auto y = whole<std::int64_t>(year);
    const auto m = whole<std::uint32_t>(month);
    if (y && m) return {*y, *m};
  }
  log::warn(kLogTarget, "parse_ym: dată invalidă pe un mijloc fix — folosesc (0,1); verificați datele activului",
            {{"date", std::string(date)}});
  return {0, 1};
}

// 2024-03 becomes 2024 × 12 + 3 = 24291, so subtracting two results counts months across year
// ends. Year and month are never negative, which leaves only the upper end to saturate.
std::int64_t month_number(std::string_view date) {
  const auto [y, m] = parse_ym(date);
  std::int64_t out = 0;
  if (__builtin_mul_overflow(y, std::int64_t{12}, &out) || __builtin_add_overflow(out, std::int64_t{m}, &out))
    return std::numeric_limits<std::int64_t>::max();
  return out;
}

std::string accumulated_depreciation_account(std::string_view asset_account) {
  const std::string_view p = asset_account.substr(0, std::min<std::size_t>(3, asset_account.size()));
  if (p == "203") return "2803";
  if (p == "205") return "2805";
  if (p == "208") return "2808";
  if (p == "211") return "2811";
  if (p == "212") return "2812";
  if (p == "214") return "2814";
  return "2813";
}

Decimal depreciable_base(const FixedAsset& a) { return support::parse_decimal_or_zero(a.acquisition_cost); }

std::int64_t life_years(std::int64_t life_months) { return (life_months + 11) / 12; }

bool is_depreciation_method(std::string_view m) {
  return m == "liniara" || m == "degresiva" || m == "accelerata" || m == "super_accelerata";
}

std::vector<Decimal> straight_line_schedule(const Decimal& base, std::int64_t years) {
  if (years < 1) throw AppError::validation("DNU trebuie să fie ≥ 1 an.");
  const Decimal each = Decimal::divide(base, dec(years), 2);
  std::vector<Decimal> out(static_cast<std::size_t>(years), each);
  Decimal sum;
  for (const auto& x : out) sum += x;
  // The correction can go either way: 100 over 3 years gives 33.33, 33.33, 33.34, while 200 gives
  // 66.67, 66.67, 66.66.
  out.back() += base - sum;
  return out;
}

// Each year takes the larger of a fixed rate on what remains and an even split over the years
// left. For 1000 over 5 years the rate is 0.20 × 1.5 = 0.30: 300 beats 200, then 210 beats 175,
// then 147 loses to 163.33, so the last three years are 163.33, 163.33 and 163.34.
std::vector<Decimal> degressive_schedule(const Decimal& base, std::int64_t years) {
  if (years < 2) throw AppError::validation("Metoda degresivă nu se aplică pentru DNU < 2 ani.");
  const Decimal linear_rate = Decimal::divide(dec(1), dec(years), 2);
  const Decimal coefficient = years <= 5 ? *Decimal::parse("1.5") : years <= 10 ? dec(2) : *Decimal::parse("2.5");
  // The linear rate is already rounded before this second rounding, and both steps shape the
  // result: 3 years give 0.33 × 1.5 = 0.495, hence 0.50.
  const Decimal rate = rounded(linear_rate * coefficient);
  std::vector<Decimal> out;
  Decimal remaining = base;
  for (std::int64_t k = 1; k <= years; ++k) {
    const Decimal declining = rounded(remaining * rate);
    const Decimal linear = Decimal::divide(remaining, dec(years - k + 1), 2);
    if (declining > linear) {
      out.push_back(declining);
      remaining -= declining;
      continue;
    }
    // From here on straight-line over the years left; the last takes the rest.
    for (std::int64_t j = k; j < years; ++j) out.push_back(linear);
    out.push_back(remaining - linear * dec(years - k));
    return out;
  }
  out.back() += remaining;
  return out;
}

namespace {

// The first year takes `share` of the base and the others split the rest evenly. With 1000, 4
// years and a share of 0.5 the amounts are 500, 166.67, 166.67 and 166.66.
std::vector<Decimal> first_year_share(const Decimal& base, std::int64_t years, const Decimal& share,
                                      const char* refusal) {
  if (years < 1) throw AppError::validation(refusal);
  const Decimal first = rounded(base * share);
  const Decimal rest = base - first;
  // A single year takes the whole base; going on would divide by zero years.
  if (years == 1) return {base};
  const Decimal each = Decimal::divide(rest, dec(years - 1), 2);
  std::vector<Decimal> out{first};
  for (std::int64_t j = 2; j < years; ++j) out.push_back(each);
  out.push_back(rest - each * dec(years - 2));
  return out;
}

}  // namespace

std::vector<Decimal> accelerated_schedule(const Decimal& base, std::int64_t years) {
  return first_year_share(base, years, *Decimal::parse("0.5"), "DNU trebuie să fie ≥ 1 an pentru amortizarea accelerată.");
}

std::vector<Decimal> super_accelerated_schedule(const Decimal& base, std::int64_t years) {
  return first_year_share(base, years, *Decimal::parse("0.65"),
                          "DNU trebuie să fie ≥ 1 an pentru amortizarea super-accelerată.");
}

std::vector<Decimal> yearly_schedule(std::string_view method, const Decimal& base, std::int64_t years) {
  if (method == "degresiva") return degressive_schedule(base, years);
  if (method == "accelerata") return accelerated_schedule(base, years);
  if (method == "super_accelerata") return super_accelerated_schedule(base, years);
  return straight_line_schedule(base, years);
}

// With yearly amounts 500, 125, 125, 125, 125 and 30 months elapsed, two full years and 6/12 of
// the third give 500 + 125 + 62.50 = 687.50.
Decimal accumulated_from_schedule(const std::vector<Decimal>& amounts, std::int64_t full_years,
                                  std::int64_t extra_months, const Decimal& base) {
  if (amounts.empty()) return Decimal();
  // This return also keeps the index `full_years` below within the vector.
  if (full_years >= static_cast<std::int64_t>(amounts.size())) return base;
  Decimal sum;
  for (std::int64_t i = 0; i < full_years; ++i) sum += amounts[static_cast<std::size_t>(i)];
  if (extra_months > 0)
    sum += Decimal::divide(amounts[static_cast<std::size_t>(full_years)] * dec(extra_months), dec(12), 2);
  return std::min(sum, base);
}

Decimal accumulated_straight_line(const Decimal& base, std::int64_t life_months, std::int64_t elapsed) {
  if (life_months <= 0 || elapsed <= 0) return Decimal();
  if (elapsed >= life_months) return base;
  const Decimal monthly = Decimal::divide(base, dec(life_months), 2);
  // The cap matters when the monthly charge rounds up: 1.00 over 60 months is 0.02 a month, which
  // reaches the base after 50 months.
  return std::min(monthly * dec(elapsed), base);
}

Decimal accumulated_depreciation_at(const FixedAsset& a, std::string_view as_of,
                                    const std::optional<DepreciationBasis>& basis) {
  Decimal base;
  std::int64_t start = 0, life = 0;
  std::string method;
  // A usable basis replaces the card's cost, life, start and method together; otherwise all four
  // come from the card.
  if (basis && basis->base > Decimal() && basis->months > 0) {
    base = basis->base;
    start = basis->start_month;
    life = basis->months;
    method = basis->method;
  } else {
    base = depreciable_base(a);
    if (base <= Decimal() || a.life_months <= 0) return Decimal();
    life = a.life_months;
    // An unreadable start date counts as month 1, so for a present-day `as_of` any ordinary life
    // has passed and the full base is returned.
    start = month_number(a.start_up_date);
    method = a.depreciation_method;
  }
  std::int64_t end = month_number(as_of);
  // An asset disposed of in 2024-06 is charged up to 2024-05, and later months keep returning that
  // same figure.
  if (a.disposed()) end = std::min(end, month_number(*a.disposal_date) - 1);
  std::int64_t elapsed = 0;
  if (__builtin_sub_overflow(end, start, &elapsed) || elapsed <= 0) return Decimal();
  // This must precede the schedules, which run in whole years: a life of 61 months gets a 6-year
  // schedule, and its 61st month would be only one twelfth into the sixth year.
  if (elapsed >= life) return base;
  if (method == "degresiva" || method == "accelerata" || method == "super_accelerata") {
    try {
      const auto amounts = yearly_schedule(method, base, life_years(life));
      return accumulated_from_schedule(amounts, elapsed / 12, elapsed % 12, base);
    } catch (const AppError&) {
      // A degressive life of a year or less has no schedule: straight-line.
    }
  }
  return accumulated_straight_line(base, life, elapsed);
}

}  // namespace tavorin::assets
