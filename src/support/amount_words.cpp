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

// The parts of a decimal text: sign, whole digits and the bani after rounding
// to two decimals, halves away from zero.
struct Split {
  bool negative = false;
  std::uint64_t whole = 0;
  bool whole_fits = true;
  int cents = 0;
};

Split split_amount(std::string_view s) {
  Split r;
  const std::string trimmed = text::trim(s);
  std::string_view t = trimmed;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    r.negative = t[0] == '-';
    t.remove_prefix(1);
  }
  const auto dot = t.find('.');
  std::string_view int_part = t.substr(0, dot);
  std::string_view frac = dot == std::string_view::npos ? std::string_view{} : t.substr(dot + 1);
  auto digits_only = [](std::string_view d) {
    for (char c : d)
      if (c < '0' || c > '9') return false;
    return true;
  };
  if ((int_part.empty() && frac.empty()) || !digits_only(int_part) || !digits_only(frac)) return Split{};
  // Whole digits as a number with a carry slot for the rounding below.
  std::string whole(int_part.empty() ? "0" : std::string(int_part));
  int cents = 0;
  for (std::size_t i = 0; i < 2; ++i) cents = cents * 10 + (i < frac.size() ? frac[i] - '0' : 0);
  if (frac.size() > 2 && frac[2] >= '5') ++cents;
  if (cents == 100) {
    cents = 0;
    int i = static_cast<int>(whole.size()) - 1;
    while (i >= 0 && whole[i] == '9') whole[i--] = '0';
    if (i < 0) whole.insert(whole.begin(), '1');
    else ++whole[i];
  }
  std::uint64_t n = 0;
  for (char c : whole) {
    const unsigned d = static_cast<unsigned>(c - '0');
    if (n > (UINT64_MAX - d) / 10) {
      r.whole_fits = false;
      n = 0;
      break;
    }
    n = n * 10 + d;
  }
  r.whole = n;
  r.cents = cents;
  if (n == 0 && cents == 0 && r.whole_fits) r.negative = false;
  return r;
}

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

std::string amount_in_words_lei(std::string_view amount) {
  const Split s = split_amount(amount);
  std::string out = s.whole == 0 ? std::string("zero lei") : capitalised(number_to_words_ro(s.whole)) + " lei";
  if (s.cents) out += " și " + std::to_string(s.cents) + " bani";
  return out;
}

std::string amount_in_words_for_currency(std::string_view amount, std::string_view currency) {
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
