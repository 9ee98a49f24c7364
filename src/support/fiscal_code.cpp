#include "support/fiscal_code.h"

#include "error/app_error.h"
#include "support/text.h"

namespace tavorin::fiscal {

std::string cui_match_key(std::string_view cui) {
  std::string s = text::upper(text::trim(cui));
  if (s.size() >= 2 && s[0] == 'R' && s[1] == 'O') s = text::trim(std::string_view(s).substr(2));
  return s;
}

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
