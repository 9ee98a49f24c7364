#include "support/fiscal_code.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "error/app_error.h"
#include "support/text.h"

namespace tavorin::fiscal {

namespace {

locale_t utf8_locale() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return loc;
}


}  // namespace

std::string upper_full(std::string_view s) {
  const locale_t loc = utf8_locale();
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out += (b0 >= 'a' && b0 <= 'z') ? static_cast<char>(b0 - 'a' + 'A') : static_cast<char>(b0);
      ++i;
      continue;
    }
    std::size_t n = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    char32_t cp = n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    bool ok = n != 0 && i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (!ok) {
      out += static_cast<char>(b0);
      ++i;
      continue;
    }
    i += n;
    if (cp == 0xDF) {  // sharp s has no single capital in the full mapping
      out += "SS";
      continue;
    }
    if (loc) cp = static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), loc));
    text::append_utf8(out, cp);
  }
  return out;
}

std::string cui_match_key(std::string_view cui) {
  std::string s = upper_full(text::trim(cui));
  if (s.size() >= 2 && s[0] == 'R' && s[1] == 'O') s = text::trim(std::string_view(s).substr(2));
  return s;
}

void validate_cui(std::string_view cui) {
  const std::string key = cui_match_key(cui);
  bool form = key.size() >= 2 && key.size() <= 10;
  for (char c : key)
    if (c < '0' || c > '9') form = false;
  if (!form)
    throw AppError::validation("CUI invalid: '" + std::string(cui) +
                               "'. Format așteptat: 2-10 cifre, cu sau fără prefix RO.");
  static constexpr int kWeights[9] = {7, 5, 3, 2, 1, 7, 5, 3, 2};
  const std::size_t body = key.size() - 1;
  int sum = 0;
  for (std::size_t k = 0; k < body; ++k) sum += (key[k] - '0') * kWeights[9 - body + k];
  int r = (sum * 10) % 11;
  if (r == 10) r = 0;
  if (r != key[body] - '0') throw AppError::validation("CUI invalid (cifra de control nu corespunde).");
}

}  // namespace tavorin::fiscal
