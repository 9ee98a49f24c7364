/*
 * Sorts a purchase by the supplier's fiscal code and the line's category, and computes the VAT the
 * buyer owes on a reverse-charge line. purchase_vat_treatment builds on supplier_place, while
 * self_assessed_vat works from the category, the amounts and the date and does not look at the
 * supplier. Amounts and rates arrive and leave as text, with Decimal used for the arithmetic
 * between. Nothing is stored here, and the rates in force are asked of the fiscal functions.
 */
#include "invoices/reverse_charge.h"

#include "support/fiscal_constants.h"
#include "support/text.h"

namespace tavorin::invoicing {

using support::Decimal;

bool is_reverse_charge_category(std::string_view category) { return category == "AE" || category == "K"; }

namespace {

constexpr std::string_view kMemberStates[] = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI",
                                              "FR", "DE", "EL", "HU", "IE", "IT", "LV", "LT", "LU",
                                              "MT", "NL", "PL", "PT", "SK", "SI", "ES", "SE"};

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

SupplierPlace supplier_place(std::string_view issuer_code) {
  const std::string code = text::ascii_upper(text::trim(issuer_code));
  // "", "DE" and "12345678" all end here. The length test comes first, so the two index reads stay
  // in range.
  if (code.size() < 3 || !ascii_letter(code[0]) || !ascii_letter(code[1])) return SupplierPlace::Romania;
  const std::string_view prefix = std::string_view(code).substr(0, 2);
  // Romania is not in kMemberStates, so without this test "RO123" would fall through to OutsideEu.
  if (prefix == "RO") return SupplierPlace::Romania;
  for (const auto m : kMemberStates)
    if (m == prefix) return SupplierPlace::OtherMemberState;
  return SupplierPlace::OutsideEu;
}

PurchaseVatTreatment purchase_vat_treatment(std::string_view issuer_code, std::string_view category,
                                            std::string_view intra_eu_kind) {
  const SupplierPlace place = supplier_place(issuer_code);
  if (category == "AE") {
    if (place == SupplierPlace::OtherMemberState) return PurchaseVatTreatment::IntraEuServices;
    if (place == SupplierPlace::OutsideEu) return PurchaseVatTreatment::ReverseChargeOutsideEu;
    return PurchaseVatTreatment::DomesticReverseCharge;
  }
  if (category == "K") {
    if (place != SupplierPlace::OtherMemberState) return PurchaseVatTreatment::IntraEuNotFromMemberState;
    return text::trim(intra_eu_kind) == "services" ? PurchaseVatTreatment::IntraEuServices
                                                   : PurchaseVatTreatment::IntraEuGoods;
  }
  return PurchaseVatTreatment::SupplierVat;
}

bool is_intra_eu_acquisition(PurchaseVatTreatment t) {
  return t == PurchaseVatTreatment::IntraEuGoods || t == PurchaseVatTreatment::IntraEuServices;
}

bool reverse_charge_rate_allowed(std::string_view issue_date, int percent) {
  return percent > 0 && fiscal::vat_rate_window_on(issue_date, percent).has_value();
}

std::optional<SelfAssessedVat> self_assessed_vat(std::string_view category, std::string_view stated_rate,
                                                 std::string_view base, std::string_view stated_vat,
                                                 std::string_view issue_date, std::optional<int> chosen) {
  if (!is_reverse_charge_category(category)) return std::nullopt;
  if (!Decimal::parse_or_zero(text::trim(stated_vat)).is_zero()) return std::nullopt;
  std::optional<int> rate = chosen;
  if (!rate) {
    // A stated rate must parse, be one that fiscal knows and be in force on issue_date. If any of
    // these fails, rate stays empty and the standard rate below steps in.
    if (const auto stated = Decimal::parse(text::trim(stated_rate)))
      if (const auto known = fiscal::known_vat_rate(*stated); known && reverse_charge_rate_allowed(issue_date, *known))
        rate = *known;
  }
  if (!rate) rate = fiscal::standard_vat_rate(issue_date);
  if (!rate) return std::nullopt;
  const Decimal b = Decimal::parse_or_zero(text::trim(base));
  // A base of 123.45 at 21 gives 25.9245, returned as "25.92"; a base of -123.45 gives "-25.92".
  const Decimal vat = (b * Decimal::from_int(*rate) / Decimal::from_int(100)).round_dp(2);
  return SelfAssessedVat{std::to_string(*rate), vat.to_fixed(2)};
}

}  // namespace tavorin::invoicing
