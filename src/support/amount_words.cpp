#include "support/amount_words.h"

#include <array>

#include "support/text.h"

namespace tavorin::support {
namespace {

constexpr std::array<std::string_view, 20> kUnits = {
    "",      "unu",        "doi",         "trei",          "patru",          "cinci",       "șase",
    "șapte", "opt",        "nouă",        "zece",          "unsprezece",     "doisprezece", "treisprezece",
    "paisprezece", "cincisprezece", "șaisprezece", "șaptesprezece", "optsprezece", "nouăsprezece"};
constexpr std::array<std::string_view, 10> kTens = {"",          "",          "douăzeci", "treizeci", "patruzeci",
                                                    "cincizeci", "șaizeci",   "șaptezeci", "optzeci", "nouăzeci"};

void join(std::string& out, std::string_view part) {
  if (part.empty()) return;
  if (!out.empty()) out += ' ';
  out += part;
}

// The parts of an amount: sign, whole part and the bani after rounding to two
// decimals, halves away from zero.
struct Split {
  bool negative = false;
  std::uint64_t whole = 0;
  int cents = 0;
};

Split split_amount(const Decimal& amount) {
  Split r;
  const Decimal rounded = amount.round_dp(2);
  const Decimal magnitude = rounded.abs();
  const Decimal whole = magnitude.truncate_dp(0);
  r.cents = static_cast<int>(((magnitude - whole) * Decimal::from_int(100)).to_int64().value_or(0));
  r.negative = rounded.is_negative();
  std::uint64_t n = 0;
  for (char c : whole.to_string()) {
    const unsigned d = static_cast<unsigned>(c - '0');
    if (n > (UINT64_MAX - d) / 10) return {r.negative, 0, r.cents};
    n = n * 10 + d;
  }
  r.whole = n;
  return r;
}

Decimal read_amount(std::string_view text) { return Decimal::parse_or_zero(text::trim(text)); }

std::string capitalised(std::string words) {
  if (words.empty()) return words;
  // The first letters that can begin a number word; ASCII otherwise.
  if (words.rfind("ș", 0) == 0) return "Ș" + words.substr(std::string("ș").size());
  if (words[0] >= 'a' && words[0] <= 'z') words[0] = static_cast<char>(words[0] - 'a' + 'A');
  return words;
}

}  // namespace

std::string number_to_words_ro(std::uint64_t n) {
  if (n < 20) return std::string(kUnits[n]);
  if (n < 100) {
    std::string out(kTens[n / 10]);
    if (n % 10) out += " și " + std::string(kUnits[n % 10]);
    return out;
  }
  std::string out;
  if (n < 1000) {
    const auto h = n / 100;
    out = h == 1 ? "o sută" : h == 2 ? "două sute" : std::string(kUnits[h]) + " sute";
    join(out, number_to_words_ro(n % 100));
    return out;
  }
  if (n < 1000000) {
    const auto t = n / 1000;
    out = t == 1 ? "o mie" : t == 2 ? "două mii" : number_to_words_ro(t) + " mii";
    join(out, number_to_words_ro(n % 1000));
    return out;
  }
  if (n < 1000000000) {
    const auto m = n / 1000000;
    out = m == 1 ? "un milion" : number_to_words_ro(m) + " milioane";
    join(out, number_to_words_ro(n % 1000000));
    return out;
  }
  return std::to_string(n);
}

std::string amount_in_words_lei(std::string_view amount) { return amount_in_words_lei(read_amount(amount)); }

std::string amount_in_words_lei(const Decimal& amount) {
  const Split s = split_amount(amount);
  std::string out = s.whole == 0 ? std::string("zero lei") : capitalised(number_to_words_ro(s.whole)) + " lei";
  if (s.cents) out += " și " + std::to_string(s.cents) + " bani";
  return out;
}

std::string amount_in_words_for_currency(std::string_view amount, std::string_view currency) {
  return amount_in_words_for_currency(read_amount(amount), currency);
}

std::string amount_in_words_for_currency(const Decimal& amount, std::string_view currency) {
  const Split s = split_amount(amount);
  std::string out;
  if (currency == "RON" || currency.empty()) {
    out = amount_in_words_lei(amount);
  } else {
    out = s.whole == 0 ? std::string("zero") : capitalised(number_to_words_ro(s.whole));
    out += ' ';
    out += currency;
    if (s.cents) out += " și " + std::to_string(s.cents) + "/100";
  }
  if (!s.negative) return out;
  // "minus" leads, so the words after it begin in lower case.
  if (out.rfind("Ș", 0) == 0) out = "ș" + out.substr(std::string("Ș").size());
  else if (out[0] >= 'A' && out[0] <= 'Z') out[0] = static_cast<char>(out[0] - 'A' + 'a');
  return "minus " + out;
}

}  // namespace tavorin::support
