/*
 * Turns decimals into Romanian number text. The amount forms first fix two decimals and the number
 * form first drops trailing zeros; both then pass the plain text to marked, which only moves
 * characters and never rounds.
 */
#include "support/ro_forms.h"

#include "support/text.h"

namespace tavorin::support {

namespace {

// "-1234.5" → "-1.234,5": groups the whole part by three and puts the comma
// where the point was.
std::string marked(const std::string& plain) {
  std::string digits = plain, sign;
  if (!digits.empty() && digits[0] == '-') {
    sign = "-";
    digits.erase(0, 1);
  }
  // Without a point, find gives npos and substr takes the whole text as the whole part.
  const auto dot = digits.find('.');
  const std::string whole = digits.substr(0, dot);
  std::string out = sign;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A point goes in wherever a multiple of three digits remains: in 1234567 that is at i = 1
    // (six left) and i = 4 (three left), giving 1.234.567.
    if (i > 0 && (whole.size() - i) % 3 == 0) out += '.';
    out += whole[i];
  }
  if (dot != std::string::npos) out += "," + digits.substr(dot + 1);
  return out;
}

}  // namespace

std::string ro_amount(const Decimal& amount) { return marked(two_decimals(amount)); }

std::string ro_amount(std::string_view stored) {
  return ro_amount(Decimal::parse(text::trim(stored)).value_or(Decimal()));
}

std::string ro_lei(const Decimal& amount) { return ro_amount(amount) + " lei"; }
std::string ro_lei(std::string_view stored) { return ro_amount(stored) + " lei"; }

std::string ro_number(const Decimal& value) {
  return value.is_zero() ? std::string("0") : marked(value.normalized().to_string());
}

}  // namespace tavorin::support
