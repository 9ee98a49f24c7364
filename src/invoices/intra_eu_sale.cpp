/*
 * Recognises a sale to a VAT-registered business in another member state and warns when its lines
 * carry Romanian VAT. intra_eu_rate_warnings first asks intra_eu_b2b_sale, which checks both
 * parties and the customer's country, and then gathers the affected lines into a single message.
 * The invoice is read and left unchanged.
 */
#include "invoices/intra_eu_sale.h"

#include <string_view>

#include "support/decimal.h"
#include "support/ro_forms.h"
#include "support/text.h"

namespace tavorin::invoicing {

namespace {

// The member states by the codes a partner's country is kept in (ISO 3166,
// Greece "GR") and by the VAT prefix ("EL").
constexpr std::string_view kOtherMemberStates[] = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR",
                                                   "DE", "GR", "EL", "HU", "IE", "IT", "LV", "LT", "LU", "MT",
                                                   "NL", "PL", "PT", "SK", "SI", "ES", "SE"};

// Case and outer spaces are ignored, so " de " matches "DE". "RO" is absent from the list, which
// makes a domestic customer, like an empty country, return false.
bool other_member_state(std::string_view country) {
  const std::string code = text::ascii_upper(text::trim(country));
  for (const auto m : kOtherMemberStates)
    if (m == code) return true;
  return false;
}

}  // namespace

// The code is tested for presence before it is dereferenced, so the order of the conditions
// matters.
bool intra_eu_b2b_sale(const ubl::InvoiceXmlInput& in) {
  const auto& c = in.customer;
  return in.supplier.vat_payer && !c.is_individual && c.vat_payer && c.cui && !text::trim(*c.cui).empty() &&
         other_member_state(c.country);
}

std::vector<std::string> intra_eu_rate_warnings(const ubl::InvoiceXmlInput& in) {
  if (!intra_eu_b2b_sale(in)) return {};
  std::string lines;
  int count = 0;
  for (const auto& l : in.lines) {
    if (text::trim(l.vat_category) != "S") continue;
    const auto rate = support::Decimal::parse(text::trim(l.vat_rate));
    // A rate that does not parse, or is zero or negative, is passed over: no VAT can be said to be
    // charged on it.
    if (!rate || !(support::Decimal() < *rate)) continue;
    // The separator goes before each entry but the first, and the final count also picks the
    // singular "linia" or the plural "liniile".
    if (count++ > 0) lines += ", ";
    lines += std::to_string(l.position) + " (S " + support::ro_number(*rate) + "%)";
  }
  if (count == 0) return {};
  const std::string country = text::ascii_upper(text::trim(in.customer.country));
  return {"Cumpărătorul este înregistrat în scopuri de TVA în " + country + " (VIES), dar " +
          (count == 1 ? "linia " : "liniile ") + lines +
          " poartă TVA românesc. O livrare intracomunitară de bunuri se facturează fără TVA (categoria K, motiv "
          "VATEX-EU-IC — art. 294 alin. (2) lit. a) Cod fiscal), iar un serviciu prestat unei persoane impozabile "
          "din alt stat membru, cu taxare inversă (categoria AE — art. 278 alin. (2) Cod fiscal). Păstrați cota "
          "românească numai pentru bunuri care nu părăsesc România."};
}

}  // namespace tavorin::invoicing
