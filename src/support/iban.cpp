/*
 * Normalises and checks typed account numbers. compact_iban does the work and answers none for any
 * fault; checked_iban wraps it for form fields, telling a field left blank from a wrong one, which
 * throws.
 */
#include "support/iban.h"

#include "error/app_error.h"

namespace tavorin::support {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::optional<std::string> compact_iban(std::string_view typed) {
  std::string s;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == ' ' || c == '\t') continue;
    // U+00A0, the non-breaking blank a copied IBAN often carries.
    if (static_cast<unsigned char>(c) == 0xC2 && i + 1 < typed.size() &&
        static_cast<unsigned char>(typed[i + 1]) == 0xA0) {
      // Steps over the second byte of the two-byte UTF-8 blank.
      ++i;
      continue;
    }
    s.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  if (s.size() < 15 || s.size() > 34) return std::nullopt;
  if (!is_upper(s[0]) || !is_upper(s[1]) || !is_digit(s[2]) || !is_digit(s[3])) return std::nullopt;
  for (char c : s)
    if (!is_digit(c) && !is_upper(c)) return std::nullopt;
  if (s.compare(0, 2, "RO") == 0 && s.size() != 24) return std::nullopt;
  const std::string moved = s.substr(4) + s.substr(0, 4);
  unsigned remainder = 0;
  for (char c : moved) {
    const unsigned v = is_digit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10);
    // A letter adds two decimal digits, so it shifts by 100: remainder 5 followed by 'A' (10)
    // gives 510 % 97 = 25. Reducing at each step keeps the value below 9700, so no big number is
    // needed.
    remainder = v >= 10 ? (remainder * 100 + v) % 97 : (remainder * 10 + v) % 97;
  }
  if (remainder != 1) return std::nullopt;
  return s;
}

std::optional<std::string> checked_iban(const std::optional<std::string>& typed, std::string_view field) {
  if (!typed) return std::nullopt;
  // Blank here means spaces and tabs only; an empty text counts as blank as well.
  bool blank = true;
  for (char c : *typed)
    if (c != ' ' && c != '\t') blank = false;
  if (blank) return std::nullopt;
  if (auto iban = compact_iban(*typed)) return iban;
  throw AppError::validation(std::string(field) + " invalid: '" + *typed +
                             "' — verificați cifrele de control (ISO 13616).");
}

}  // namespace tavorin::support
