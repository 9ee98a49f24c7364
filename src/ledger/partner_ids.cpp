#include "ledger/partner_ids.h"

#include "support/text.h"

namespace tavorin::ledger {

namespace {

bool ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "04" and the first 33 ASCII letters and digits of `s`, or empty when it has none.
std::string alnum_form(std::string_view s) {
  std::string out = "04";
  for (char c : s) {
    if (!ascii_alnum(c)) continue;
    out.push_back(c);
    if (out.size() == 35) break;
  }
  return out.size() > 2 ? out : std::string();
}

}  // namespace

std::string saft_partner_id(std::string_view tax_code, std::string_view fallback_id) {
  if (!tax_code.empty()) {
    std::string t = text::trim(tax_code);
    if (t.size() >= 2 && text::ascii_upper(t[0]) == 'R' && text::ascii_upper(t[1]) == 'O')
      t = text::trim(std::string_view(t).substr(2));
    if (!t.empty()) {
      bool digits = true;
      for (char c : t) digits = digits && c >= '0' && c <= '9';
      if (digits) return "00" + t;
      std::string id = alnum_form(t);
      if (!id.empty()) return id;
    }
  }
  std::string id = alnum_form(fallback_id);
  return id.empty() ? "0" : id;
}

}  // namespace tavorin::ledger
