#pragma once
// The bounds of figures a person could mean. A small business books no single
// amount of a thousand billion lei and spreads nothing over more than a
// hundred years: such a figure is a slip of the keyboard (an extra row of
// zeros, an exponent), refused with the field it was typed in before anything
// is stored, instead of being kept or read as zero.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/decimal.h"

namespace tavorin::support {

// The largest amount, in lei or the document's currency: 999 999 999 999.99.
const Decimal& max_plausible_amount();
inline constexpr std::int64_t kMaxPlausibleMonths = 1200;  // a hundred years

// Validation "{field}: suma {v} depășește limita de 999.999.999.999,99." for a
// magnitude above the bound.
void check_plausible_amount(const Decimal& v, std::string_view field);
// Validation "{field}: cel mult 1200 de luni (100 de ani)." above the bound.
void check_plausible_months(std::int64_t months, std::string_view field);

// A typed amount: trimmed, an optional sign, digits and one '.' (no exponent,
// no thousands marks), within the bound and, unless allowed, not negative.
// Validation naming the field otherwise: "{field}: valoare invalidă: '{text}'
// — folosiți formatul 1234.56.", "{field}: nu poate fi negativă.".
Decimal checked_amount(std::string_view text, std::string_view field, bool allow_negative = false);
// The same for a text that may be left out (none or blank: none).
std::optional<Decimal> checked_optional_amount(const std::optional<std::string>& text, std::string_view field,
                                               bool allow_negative = false);

// The band the lei rate of one unit of a currency has kept for decades and
// will keep for years yet, for the currencies the books mostly hold (EUR,
// USD, GBP, CHF): a first rate of such a currency outside it is a misplaced
// decimal point or another currency's figure, whatever the source. None for
// a currency without one (its rate is held to the general bounds only).
struct RateBand {
  Decimal lo, hi;
};
std::optional<RateBand> currency_rate_band(std::string_view currency);
// True when the currency has no band or the rate lies in it.
bool rate_in_currency_band(std::string_view currency, const Decimal& rate);

}  // namespace tavorin::support
