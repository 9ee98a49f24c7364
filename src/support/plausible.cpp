/*
 * Holds typed amounts, month counts and currency rates to bounds a person could mean. A typed text
 * goes through checked_amount, which trims it, checks its characters, parses it and then applies
 * the shared amount bound; each refusal is thrown as a validation error that begins with the
 * field. The rate bands are a separate lookup that only answers and leaves the decision to the
 * caller.
 */
#include "support/plausible.h"

#include "error/app_error.h"
#include "support/text.h"

namespace tavorin::support {

const Decimal& max_plausible_amount() {
  // Parsed once, on first use, then shared by reference. The literal has to stay one that
  // Decimal::parse accepts, because the result is dereferenced unchecked.
  static const Decimal d = *Decimal::parse("999999999999.99");
  return d;
}

void check_plausible_amount(const Decimal& v, std::string_view field) {
  // The magnitude is compared, so -1000000000000 is refused like 1000000000000, while exactly
  // 999999999999.99 passes.
  if (v.abs() > max_plausible_amount())
    throw AppError::validation(std::string(field) + ": suma " + v.normalized().to_string() +
                               " depășește limita de 999.999.999.999,99.");
}

void check_plausible_months(std::int64_t months, std::string_view field) {
  if (months > kMaxPlausibleMonths)
    throw AppError::validation(std::string(field) + ": cel mult 1200 de luni (100 de ani).");
}

Decimal checked_amount(std::string_view text, std::string_view field, bool allow_negative) {
  const std::string t = text::trim(text);
  const std::string refusal =
      std::string(field) + ": valoare invalidă: '" + std::string(text) + "' — folosiți formatul 1234.56.";
  // Plain decimal digits only: Decimal::parse is strict already, this keeps an
  // exponent or a second sign out whatever it accepts.
  std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  bool digit = false, dot = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') digit = true;
    else if (t[i] == '.' && !dot) dot = true;
    else throw AppError::validation(refusal);
  }
  // A blank text, a lone sign or a lone point ends here. Past this check t holds at least one
  // character, which the t[0] below relies on.
  if (!digit) throw AppError::validation(refusal);
  const auto v = Decimal::parse(t[0] == '+' ? t.substr(1) : t);
  if (!v) {
    // Too many digits for the books: as absurd as a figure too large.
    throw AppError::validation(std::string(field) + ": suma " + t + " depășește limita de 999.999.999.999,99.");
  }
  // The bound comes before the sign, so a huge negative amount is reported as too large even where
  // negatives are refused.
  check_plausible_amount(*v, field);
  if (!allow_negative && v->is_negative()) throw AppError::validation(std::string(field) + ": nu poate fi negativă.");
  return *v;
}

std::optional<Decimal> checked_optional_amount(const std::optional<std::string>& text, std::string_view field,
                                               bool allow_negative) {
  if (!text || text::trim(*text).empty()) return std::nullopt;
  return checked_amount(*text, field, allow_negative);
}

std::optional<RateBand> currency_rate_band(std::string_view currency) {
  struct Row {
    const char* code;
    const char* lo;
    const char* hi;
  };
  // EUR was 3.6 lei in 2005 and 5.1 in 2026; USD 2.4 in 2008 and 4.9 in
  // 2022; GBP 4.3 in 2009 and 6.0 in 2026; CHF 2.2 in 2007 and 5.5 in 2026.
  static constexpr Row rows[] = {
      {"EUR", "3", "10"},
      {"USD", "2", "10"},
      {"GBP", "3", "12"},
      {"CHF", "1.5", "12"},
  };
  const std::string code = text::ascii_upper(text::trim(currency));
  for (const auto& r : rows)
    if (code == r.code) return RateBand{*Decimal::parse(r.lo), *Decimal::parse(r.hi)};
  return std::nullopt;
}

bool rate_in_currency_band(std::string_view currency, const Decimal& rate) {
  // Both ends belong to the band: for EUR, 3 and 10 pass and 10.01 does not.
  const auto b = currency_rate_band(currency);
  return !b || (rate >= b->lo && rate <= b->hi);
}

}  // namespace tavorin::support
