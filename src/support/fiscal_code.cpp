/*
 * Normalises Romanian fiscal codes for comparing and storing, and checks their control digits.
 * Company codes lose an optional RO prefix before their digits are tested, and validate_cui and
 * is_valid_cif then share one check digit routine. validate_cui throws with a message for the
 * user, while the is_valid functions just answer true or false.
 */
#include "support/fiscal_code.h"

#include "error/app_error.h"
#include "support/text.h"

namespace tavorin::fiscal {

std::string cui_match_key(std::string_view cui) {
  std::string s = text::upper(text::trim(cui));
  if (s.size() >= 2 && s[0] == 'R' && s[1] == 'O') s = text::trim(std::string_view(s).substr(2));
  return s;
}

// Unlike cui_match_key, this leaves the case of the remaining text alone.
std::string without_ro_prefix(std::string_view code) {
  std::string s = text::trim(code);
  if (s.size() >= 2 && (s[0] == 'R' || s[0] == 'r') && (s[1] == 'O' || s[1] == 'o'))
    return text::trim(std::string_view(s).substr(2));
  return s;
}

// White space goes from the middle too and the prefix stays: "ro 12 34" gives "RO1234".
std::string stored_fiscal_code(std::string_view code) {
  std::string out;
  const std::string up = text::upper(text::trim(code));
  out.reserve(up.size());
  for (std::size_t i = 0; i < up.size(); ++i) {
    const char c = up[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    // A no-break space, as copied from a web page or a PDF.
    if (c == '\xC2' && i + 1 < up.size() && up[i + 1] == '\xA0') {
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

namespace {

// True for an empty text, so callers test the length as well.
bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The check digit of a code of 2 to 10 digits, right-aligned in ten places.
bool cui_check_digit_matches(std::string_view key) {
  static constexpr int kWeights[9] = {7, 5, 3, 2, 1, 7, 5, 3, 2};
  const std::size_t body = key.size() - 1;
  int sum = 0;
  // Needs at least two digits and at most ten, or the index leaves the table. For "19" the only
  // body digit meets the last weight: 1 * 2 = 2, 20 % 11 = 9, which matches.
  for (std::size_t k = 0; k < body; ++k) sum += (key[k] - '0') * kWeights[9 - body + k];
  int r = (sum * 10) % 11;
  if (r == 10) r = 0;
  return r == key[body] - '0';
}

}  // namespace

void validate_cui(std::string_view cui) {
  const std::string key = cui_match_key(cui);
  const bool form = key.size() >= 2 && key.size() <= 10 && all_digits(key);
  if (!form)
    throw AppError::validation("CUI invalid: '" + std::string(cui) +
                               "'. Format așteptat: 2-10 cifre, cu sau fără prefix RO.");
  if (!cui_check_digit_matches(key)) throw AppError::validation("CUI invalid (cifra de control nu corespunde).");
}

bool is_valid_cif(std::string_view cif) {
  std::string s = text::trim(cif);
  // Blank passes here, whereas validate_cui refuses it.
  if (s.empty()) return true;
  if (s.size() >= 2 && (s[0] == 'R' || s[0] == 'r') && (s[1] == 'O' || s[1] == 'o'))
    s = text::trim(std::string_view(s).substr(2));
  if (s.size() < 2 || s.size() > 10 || !all_digits(s) || s[0] == '0') return false;
  return cui_check_digit_matches(s);
}

bool is_valid_cnp(std::string_view cnp) {
  const std::string s = text::trim(cnp);
  if (s.size() != 13 || !all_digits(s)) return false;
  static constexpr int kWeights[12] = {2, 7, 9, 1, 4, 6, 3, 5, 8, 2, 7, 9};
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (s[static_cast<std::size_t>(i)] - '0') * kWeights[i];
  int control = sum % 11;
  // A remainder of 10 has no single digit and counts as 1, not 0 as in a company code.
  if (control == 10) control = 1;
  return control == s[12] - '0';
}

}  // namespace tavorin::fiscal
