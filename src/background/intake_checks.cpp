#include "background/intake_checks.h"

#include "support/decimal.h"
#include "support/ro_forms.h"
#include "support/text.h"

namespace tavorin::background {

std::optional<std::string> unreadable_reason(const ubl::ReceivedUblSummary& s) {
  if (s.read_error) return "fișierul XML nu poate fi citit (" + *s.read_error + ")";
  if (s.issuer_cui == "NECUNOSCUT" || text::trim(s.issuer_cui).empty())
    return "fișierul nu are codul fiscal al furnizorului";
  if (!s.total_amount_valid)
    return "totalul de plată „" + s.invalid_total_text.value_or("") + "” nu este un număr";
  return std::nullopt;
}

std::optional<std::string> total_disagreement(const ubl::ReceivedUblSummary& s) {
  using support::Decimal;
  // The lines' value with VAT: the VAT breakdown where there is one, else the
  // document lines and the VAT total.
  std::optional<Decimal> expected;
  try {
    if (!s.vat_lines.empty()) {
      Decimal sum;
      for (const auto& v : s.vat_lines) {
        const auto base = Decimal::parse(v.base_amount), vat = Decimal::parse(v.vat_amount);
        if (!base || !vat) return std::nullopt;
        sum = sum + *base + *vat;
      }
      expected = sum;
    } else if (!s.lines.empty()) {
      Decimal sum;
      for (const auto& l : s.lines) {
        const auto a = Decimal::parse(l.line_amount);
        if (!a) return std::nullopt;
        sum = sum + *a;
      }
      if (s.vat_amount) {
        const auto vat = Decimal::parse(*s.vat_amount);
        if (!vat) return std::nullopt;
        sum = sum + *vat;
      }
      expected = sum;
    }
    const auto total = Decimal::parse(s.total_amount);
    if (!expected || !total) return std::nullopt;
    // A prepayment lowers what is payable and a rounding moves it by bani;
    // nothing makes it larger than the lines by more than a leu.
    const Decimal over = total->abs() - expected->abs();
    if (!(over > Decimal::parse("1.00").value())) return std::nullopt;
    return "totalul de plată " + support::ro_amount(s.total_amount) + " " + s.currency +
           " depășește valoarea liniilor cu TVA, " + support::ro_amount(*expected) + " " + s.currency;
  } catch (const support::DecimalOverflow&) {
    return "totalul de plată sau sumele liniilor depășesc domeniul sumelor";
  }
}

}  // namespace tavorin::background
