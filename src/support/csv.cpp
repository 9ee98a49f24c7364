#include "support/csv.h"

namespace tavorin::csv {

std::string formula_guard(std::string_view s) {
  if (!s.empty() && (s[0] == '\t' || s[0] == '\r' || s[0] == '+' || s[0] == '-' || s[0] == '=' || s[0] == '@'))
    return "'" + std::string(s);
  return std::string(s);
}

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

std::string quoted_if_needed(std::string_view s) {
  return s.find_first_of(",\"\n\r") == std::string_view::npos ? std::string(s) : quoted(s);
}

std::string csv_quote_field(std::string_view s) { return quoted_if_needed(s); }

std::string csv_safe_field(std::string_view s) { return quoted_if_needed(formula_guard(s)); }

}  // namespace tavorin::csv
