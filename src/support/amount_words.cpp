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

namespace {

// Romanian numerals agree with what they count: leu, ban and a bare number
// are masculine (un, unu, doi, doisprezece), sută and mie feminine (o, una,
// două, douăsprezece), milion neuter (un and unu in the singular, două and
// douăsprezece in the plural).
enum class Gender { Masculine, Feminine, Neuter };

std::string_view one_alone(Gender g) { return g == Gender::Feminine ? "o" : "un"; }

// The word of 1 to 19 inside a number (21 is douăzeci și unu, one thousand
// and one o mie unu).
std::string unit_word(std::uint64_t n, Gender g) {
  if (n == 1) return g == Gender::Feminine ? "una" : "unu";
  if (n == 2) return g == Gender::Masculine ? "doi" : "două";
  if (n == 12) return g == Gender::Masculine ? "doisprezece" : "douăsprezece";
  return std::string(kUnits[n]);
}

std::string below_thousand(std::uint64_t n, Gender g) {
  std::string out;
  if (n >= 100) {
    const auto h = n / 100;
    out = h == 1 ? "o sută" : h == 2 ? "două sute" : std::string(kUnits[h]) + " sute";
    n %= 100;
  }
  if (n >= 20) {
    std::string tens(kTens[n / 10]);
    if (n % 10) tens += " și " + unit_word(n % 10, g);
    join(out, tens);
  } else if (n > 0) {
    join(out, unit_word(n, g));
  }
  return out;
}

// From twenty up, a count whose last two digits are not 1 to 19 takes "de"
// before what it counts: douăzeci de lei, o sută de lei, but o sută unu lei.
bool takes_de(std::uint64_t n) { return n >= 20 && (n % 100 == 0 || n % 100 >= 20); }

std::string words_of(std::uint64_t n, Gender g);

// A count and what it counts: un milion, două milioane, douăzeci de mii.
std::string counted(std::uint64_t n, Gender g, std::string_view one, std::string_view many) {
  if (n == 1) return std::string(one_alone(g)) + " " + std::string(one);
  return words_of(n, g) + (takes_de(n) ? " de " : " ") + std::string(many);
}

// The words of n (1 or more) counting something of gender g, the number
// written in digits from one billion up.
std::string words_of(std::uint64_t n, Gender g) {
  if (n >= 1000000000) return std::to_string(n);
  std::string out;
  if (const auto m = n / 1000000) join(out, counted(m, Gender::Neuter, "milion", "milioane"));
  if (const auto t = n / 1000 % 1000) join(out, counted(t, Gender::Feminine, "mie", "mii"));
  join(out, below_thousand(n % 1000, g));
  return out;
}

}  // namespace

std::string number_to_words_ro(std::uint64_t n) {
  if (n == 0) return "";
  return words_of(n, Gender::Masculine);
}

std::string amount_in_words_lei(std::string_view amount) { return amount_in_words_lei(read_amount(amount)); }

std::string amount_in_words_lei(const Decimal& amount) {
  const Split s = split_amount(amount);
  std::string out = s.whole == 0 ? std::string("zero lei")
                                 : capitalised(counted(s.whole, Gender::Masculine, "leu", "lei"));
  if (s.cents) {
    const auto c = static_cast<std::uint64_t>(s.cents);
    out += " și " + std::to_string(c) + (c == 1 ? " ban" : takes_de(c) ? " de bani" : " bani");
  }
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
