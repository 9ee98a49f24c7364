// Folder names made from outside texts (fiscal codes, invoice numbers, SPV
// message ids): only letters and digits of any script, "-", "." and "_".
#include <clocale>
#include <cwctype>
#include <locale.h>

#include "anaf/submit.h"
#include "support/text.h"

namespace tavorin::anaf {

namespace {

// Letters and digits in the Unicode sense, through the C library's UTF-8
// classification (its "alpha" class also holds the digits of other scripts).
// Without a UTF-8 locale only ASCII letters and digits are kept: a shorter
// name, never a wrong one.
bool letter_or_digit(char32_t cp) {
  if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  static const locale_t utf8 = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  if (!utf8 || cp > 0x10FFFF) return false;
  return iswalnum_l(static_cast<wint_t>(cp), utf8) != 0;
}

// The next scalar value of `s` from `i`; an invalid sequence gives U+FFFD
// (dropped by the caller) and moves one byte on.
char32_t next_scalar(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  if (!text::valid_utf8(s.substr(i, static_cast<std::size_t>(len)))) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
  i += static_cast<std::size_t>(len);
  return cp;
}

}  // namespace

std::string sanitize_path_component(std::string_view input) {
  std::string out;
  int kept = 0;
  std::size_t i = 0;
  while (i < input.size() && kept < 64) {
    const char32_t cp = next_scalar(input, i);
    if (cp == '-' || cp == '.' || cp == '_' || (cp != 0xFFFD && letter_or_digit(cp))) {
      text::append_utf8(out, cp);
      ++kept;
    }
  }
  return out;
}

bool usable_path_component(std::string_view component) {
  return !component.empty() && component != "." && component != "..";
}

}  // namespace tavorin::anaf
