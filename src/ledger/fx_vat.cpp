/*
 * Turns amounts into lei and into whole numbers, leaving currency tests and single conversions to
 * ubl. Lines are summed exactly per category and rate key, and then each sum is converted once.
 * split_in_ron cuts such a sum into parts through the same conversion, so the parts and the group
 * agree.
 */
#include "ledger/fx_vat.h"

#include "ubl/primitives.h"

namespace tavorin::ledger {

using support::Rounding;

bool is_ron_currency(std::string_view currency) { return ubl::is_ron(currency); }

std::optional<Decimal> usable_rate(std::optional<double> stored) { return ubl::positive_rate_decimal(stored); }

bool lacks_usable_rate(std::string_view currency, const std::optional<Decimal>& rate) {
  return !is_ron_currency(currency) && !rate;
}

Decimal amount_in_ron(const Decimal& amount, std::string_view currency, const std::optional<Decimal>& rate) {
  return ubl::amount_in_ron(amount, currency, rate);
}

namespace {

// Zero stands both for a value that rounds to zero and for one out of range: a product that
// overflows Decimal, or a whole number that does not fit 64 bits.
std::int64_t whole_times_100(const Decimal& v, Rounding mode) {
  try {
    const auto whole = (v * Decimal::from_int(100)).round_dp(0, mode).to_int64();
    return whole ? *whole : 0;
  } catch (const support::DecimalOverflow&) {
    return 0;
  }
}

bool converts(std::string_view currency, const std::optional<Decimal>& rate) {
  return rate && !is_ron_currency(currency);
}

}  // namespace

std::int64_t vat_rate_key(const Decimal& rate_percent) { return whole_times_100(rate_percent, Rounding::HalfEven); }

std::int64_t to_bani(const Decimal& ron) { return whole_times_100(ron, Rounding::HalfAwayFromZero); }

Decimal from_bani(std::int64_t bani) { return Decimal::divide(Decimal::from_int(bani), Decimal::from_int(100), 2); }

VatGroups vat_groups_in_ron(const std::vector<VatGroupLine>& lines, std::string_view currency,
                            const std::optional<Decimal>& rate) {
  VatGroups groups;
  for (const auto& l : lines) {
    auto [it, fresh] = groups.try_emplace(VatGroupKey{l.category, vat_rate_key(l.rate)});
    // 18.995 and 19 share the key 1900; the group then shows whichever rate came first.
    if (fresh) it->second.rate = l.rate;
    it->second.base_doc += l.base;
    it->second.vat_doc += l.vat;
    ++it->second.lines;
  }
  // Two bases of 0.50 at 4.9747 make 1.00, so 4.97 lei; converted apart they would give 2.49
  // twice, 4.98.
  for (auto& [key, g] : groups) {
    g.base = amount_in_ron(g.base_doc, currency, rate);
    g.vat = amount_in_ron(g.vat_doc, currency, rate);
  }
  return groups;
}

std::vector<Decimal> split_in_ron(const std::vector<Decimal>& parts_doc, std::string_view currency,
                                  const std::optional<Decimal>& rate) {
  if (!converts(currency, rate)) return parts_doc;
  std::vector<Decimal> out;
  out.reserve(parts_doc.size());
  Decimal running_doc, running_ron;
  for (const auto& p : parts_doc) {
    running_doc += p;
    // Parts 0.50 and 0.50 at 4.9747 run to 2.49 and 4.97, so they come out as 2.49 and 2.48.
    const Decimal ron = amount_in_ron(running_doc, currency, rate);
    out.push_back(ron - running_ron);
    running_ron = ron;
  }
  return out;
}

}  // namespace tavorin::ledger
