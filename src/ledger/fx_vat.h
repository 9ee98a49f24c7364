#pragma once
// Amounts of a document in another currency turned into lei, by one rule for
// every reader of the books (the sales and purchase journals, the cash-VAT
// shares and splits, the VAT figures of the return):
//
//   per document, per (VAT category, rate key) group, the group's sums in the
//   document's currency are multiplied by the document's rate and rounded once
//   to two decimals, half away from zero.
//
// Converting each line on its own makes the lei of a document depend on how
// its lines were cut, so the 4428 a sale posts and the shares its payments
// release, or the VAT of a credit note and the split that reverses it, could
// miss each other by a ban. Grouping first keeps them equal.
//
// A document in a currency other than RON without a usable rate has no lei
// value: callers skip it (and report it) or refuse it; `lacks_usable_rate`
// tells them. The conversions below leave such amounts unchanged, which is
// only right for RON.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/decimal.h"

namespace tavorin::ledger {

using support::Decimal;

// True for a currency of exactly three characters that read "ron" in any
// letter case; nothing is trimmed (" RON" is not RON).
bool is_ron_currency(std::string_view currency);

// The usable rate of a stored exchange rate: present, finite, above zero and
// read as the short decimal the stored number denotes (4.9747 is exactly
// 4.9747). None otherwise.
std::optional<Decimal> usable_rate(std::optional<double> stored);

// True when the document is not in RON and has no usable rate: its amounts
// cannot be booked or counted as lei.
bool lacks_usable_rate(std::string_view currency, const std::optional<Decimal>& rate);

// The amount unchanged for RON or without a rate, else amount × rate rounded
// to two decimals half away from zero (unchanged if the product overflows).
Decimal amount_in_ron(const Decimal& amount, std::string_view currency, const std::optional<Decimal>& rate);

// The rate key of a VAT rate in percent: × 100 rounded to a whole number half
// to even (19 → 1900, 5.5 → 550, 18.995 → 1900, 18.985 → 1898); 0 outside
// the signed 64-bit range.
std::int64_t vat_rate_key(const Decimal& rate_percent);

// Bani of a lei amount: × 100 rounded to a whole number half away from zero;
// 0 outside the signed 64-bit range.
std::int64_t to_bani(const Decimal& ron);
// A number of bani as lei with two decimals (−1234 → -12.34).
Decimal from_bani(std::int64_t bani);

// ---- groups of a document's VAT lines ------------------------------------------

// One line as the document carries it, in its own currency. The category is
// the caller's text for the group (the cash-VAT readers trim it; a journal
// that groups by the stored text passes it as stored).
struct VatGroupLine {
  std::string category;
  Decimal rate;  // percent
  Decimal base;
  Decimal vat;
};

struct VatGroupKey {
  std::string category;
  std::int64_t rate_key = 0;
  // By rate key, then by category bytes.
  friend std::strong_ordering operator<=>(const VatGroupKey& a, const VatGroupKey& b) {
    if (auto c = a.rate_key <=> b.rate_key; c != 0) return c;
    return a.category.compare(b.category) <=> 0;
  }
  friend bool operator==(const VatGroupKey&, const VatGroupKey&) = default;
};

struct VatGroup {
  Decimal rate;      // the rate of the group's first line
  Decimal base_doc;  // exact sums in the document's currency
  Decimal vat_doc;
  Decimal base;  // in lei: converted once (see above); for RON the exact sums
  Decimal vat;
  std::size_t lines = 0;
};

using VatGroups = std::map<VatGroupKey, VatGroup>;

// The lines grouped by (category, rate key) and each group converted once.
VatGroups vat_groups_in_ron(const std::vector<VatGroupLine>& lines, std::string_view currency,
                            const std::optional<Decimal>& rate);

// Parts of one group (for instance its revenue kinds) in lei that add up
// exactly to the group's converted sum: part i is the converted running sum
// up to it less the converted running sum before it. Without conversion
// (RON, no rate) the parts as given.
std::vector<Decimal> split_in_ron(const std::vector<Decimal>& parts_doc, std::string_view currency,
                                  const std::optional<Decimal>& rate);

}  // namespace tavorin::ledger
