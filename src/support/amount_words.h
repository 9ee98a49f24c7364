#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "support/decimal.h"

namespace tavorin::support {

// Romanian words of a whole number, lower case, as a bare count (masculine:
// unu, doi; douăzeci de mii, două milioane); the empty text for 0. From one
// billion up the number is written in digits.
std::string number_to_words_ro(std::uint64_t n);

// An exact decimal amount (1234.56, -15.3, 0.005) in lei and bani, as payment
// documents print it, the numeral agreeing with the noun ("Un leu", "Douăzeci
// de lei", "O sută unu lei"; the bani in digits: "și 1 ban", "și 56 de bani"):
// rounded to the ban half away from zero; the sign is not spoken; a whole part
// beyond 2^64 reads as zero. Never fails.
std::string amount_in_words_lei(const Decimal& amount);
// The same of a decimal text (trimmed); a text that is not a decimal counts as zero.
std::string amount_in_words_lei(std::string_view amount);

// The amount in words for a document in `currency`: lei and bani for RON;
// for another currency the whole part in words, the currency code and the
// cents as "și NN/100". A negative amount (a credit note) is "minus" followed
// by the words of its absolute value.
std::string amount_in_words_for_currency(const Decimal& amount, std::string_view currency);
std::string amount_in_words_for_currency(std::string_view amount, std::string_view currency);

}  // namespace tavorin::support
