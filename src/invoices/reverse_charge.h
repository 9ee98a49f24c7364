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

// Whether a user may choose `percent` for a reverse-charge line dated
// `issue_date`: a rate in force on that day (standard, reduced or transitional).
bool reverse_charge_rate_allowed(std::string_view issue_date, int percent);

}  // namespace tavorin::invoicing
