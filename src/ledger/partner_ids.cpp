/*
 * Derives the identifier from the fiscal code, moving on to the record id and then to "0" as each
 * yields nothing.
 */
#include "ledger/partner_ids.h"

#include "support/text.h"

namespace tavorin::ledger {

namespace {

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_alnum(char c) { return ascii_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "04" and the first 33 ASCII letters and digits, or "" when there are none.
std::string alnum_form(std::string_view s) {
  std::string kept;
  // Non-ASCII bytes are dropped; with "04" in front the result is at most 35 characters.
  for (char c : s)
    if (ascii_alnum(c) && kept.size() < 33) kept.push_back(c);
  return kept.empty() ? std::string() : "04" + kept;
}

}  // namespace

std::string saft_partner_id(std::string_view primary, std::string_view fallback) {
  if (!primary.empty()) {
    std::string t = text::trim(primary);
    // A bare "RO" leaves nothing here and so goes to the fallback.
    if (t.size() >= 2 && text::ascii_upper(t[0]) == 'R' && text::ascii_upper(t[1]) == 'O') t = text::trim(t.substr(2));
    if (!t.empty()) {
      bool digits = true;
      for (char c : t) digits = digits && ascii_digit(c);
      // Taken whole: the 33-character cut applies to the other form only.
      if (digits) return "00" + t;
      if (auto f = alnum_form(t); !f.empty()) return f;
    }
  }
  if (auto f = alnum_form(fallback); !f.empty()) return f;
  return "0";
}

}  // namespace tavorin::ledger
