/*
 * Sums revenue movements by account-code prefix into a taxable base, then applies the dated rate
 * to it.
 */
#include "ledger/micro_tax.h"

#include "support/fiscal_constants.h"

namespace tavorin::ledger {

using support::Decimal;

namespace {
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
}  // namespace

Decimal micro_tax_base(const std::vector<std::pair<std::string, Decimal>>& rows) {
  // Matched as prefixes, so 7584 drops its sub-accounts too while 7588 still counts.
  static constexpr std::string_view kLeftOut[] = {"71", "72", "741", "7584", "761", "762", "765", "768", "781", "786"};
  Decimal total;
  for (const auto& [code, amount] : rows) {
    // Tested before the class 7 filter, which would otherwise skip 609.
    if (starts(code, "609")) {
      total -= amount;
      continue;
    }
    if (!starts(code, "7")) continue;
    bool left_out = false;
    for (auto p : kLeftOut)
      if (starts(code, p)) left_out = true;
    if (!left_out) total += amount;
  }
  if (total.is_negative()) return {};
  return total;
}

Decimal micro_tax(const Decimal& base, std::string_view date) {
  if (!(base > Decimal())) return {};
  const auto rate = fiscal::income_tax_rate_on(fiscal::IncomeTax::MicroEnterprise, date);
  // A date without a known rate is taxed at 1%: a base of 12350 gives 123.5, returned as 124.
  const Decimal r = rate ? *rate : Decimal::parse_or_zero("0.01");
  return (base.round_dp(2) * r).round_dp(0);
}

}  // namespace tavorin::ledger
