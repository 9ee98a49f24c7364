#pragma once
// The buyer's side of reverse charge: on a received line of category AE
// (domestic simplification measures) or K (an intra-Community acquisition)
// the supplier charges no VAT and the buyer owes it, at the rate in force on
// the document's date, and deducts it in the same return. The self-assessed
// VAT is kept on the received invoice's VAT line itself, so the purchase
// journal (4426 against 4427), the VAT return and the purchase journal all
// read it from one place.
#include <optional>
#include <string>
#include <string_view>

#include "support/decimal.h"

namespace tavorin::invoicing {

// A line's category as stored, exactly "AE" or "K".
bool is_reverse_charge_category(std::string_view category);

struct SelfAssessedVat {
  std::string rate;  // whole percent, "21"
  std::string vat;   // two decimals, the base's sign
};

// The VAT the buyer owes on a received line: none unless the category is a
// reverse-charge one and the supplier stated no VAT on it (a line where the
// supplier wrote VAT keeps it as written). The rate is `chosen` when given,
// else the rate the supplier stated when it is a rate in force on
// `issue_date`, else the standard rate of that day; none when no standard rate
// covers the day. VAT = base × rate / 100, rounded once to two decimals.
std::optional<SelfAssessedVat> self_assessed_vat(std::string_view category, std::string_view stated_rate,
                                                 std::string_view base, std::string_view stated_vat,
                                                 std::string_view issue_date, std::optional<int> chosen = {});

// Where a purchase's supplier is established, by its fiscal code as the
// invoice states it: a code of two letters of another member state and more
// ("ATU13585627", "DE 811 234") is that state's; any other two letters but
// "RO" are outside the Union; digits alone, "RO…" or no code are Romania's.
enum class SupplierPlace { Romania, OtherMemberState, OutsideEu };
SupplierPlace supplier_place(std::string_view issuer_code);

// How a received VAT line is booked and declared, decided in this one place
// from the supplier's place and the line's category (compared exactly, as
// stored):
//   - AE from a Romanian supplier: the domestic reverse charge of Cod fiscal
//     art. 331 (D300 rows 12 and 25, D394);
//   - AE from a supplier of another member state: a service it supplies under
//     reverse charge (art. 278(2), 307(2)), an intra-Community acquisition of
//     services (rows 7/7.1 and 20/20.1, D390 type S);
//   - AE from outside the Union: the buyer owes the VAT (art. 307(2)), rows
//     12 and 25 like the domestic one, but no D394 or D390 row;
//   - K from a supplier of another member state: an intra-Community
//     acquisition, of goods (rows 5 and 18, D390 type A) or of services when
//     the invoice is marked so (`intra_eu_kind` "services");
//   - K from a supplier that is not of another member state: no
//     intra-Community acquisition can come from it; it is declared as coded
//     (the figures of K) but flagged before filing, so the accountant
//     corrects the category instead of self-assessing it unseen;
//   - any other category: the supplier's own VAT (or exemption) as stated.
enum class PurchaseVatTreatment {
  SupplierVat,
  DomesticReverseCharge,
  ReverseChargeOutsideEu,
  IntraEuGoods,
  IntraEuServices,
  IntraEuNotFromMemberState,
};
PurchaseVatTreatment purchase_vat_treatment(std::string_view issuer_code, std::string_view category,
                                            std::string_view intra_eu_kind);
// Whether the treatment is an intra-Community acquisition (D390, rows 5 and 7).
bool is_intra_eu_acquisition(PurchaseVatTreatment t);

// Whether a user may choose `percent` for a reverse-charge line dated
// `issue_date`: a rate in force on that day (standard, reduced or transitional).
bool reverse_charge_rate_allowed(std::string_view issue_date, int percent);

}  // namespace tavorin::invoicing
