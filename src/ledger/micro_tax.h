#pragma once
// The micro-enterprise's income tax (impozit pe veniturile
// microîntreprinderilor): its base from the ledger's revenue accounts and the
// tax of a quarter, one computation for the D100, the profit and loss
// statement and the journal that books it (698 = 4418).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/decimal.h"

namespace tavorin::ledger {

// The taxable revenue (Cod fiscal art. 53) from each account's movement,
// credit minus debit: every revenue account adds, except what the law leaves
// out of the base (711 and 712 the change in stocks and own production of
// assets, 72 own production, 741 subsidies, 7584, 761 and 762 dividends and
// investment income, 765 exchange differences, 768 other financial revenue,
// 781 and 786 provisions and value adjustments reversed); 609 trade discounts
// received subtract. Never below zero; exact, not rounded.
support::Decimal micro_tax_base(const std::vector<std::pair<std::string, support::Decimal>>& net_credit_by_account);

// The tax of a base at the rate in force on `date` ("YYYY-MM-DD"), in whole
// lei, half away from zero, as the D100 declares it; never below zero.
support::Decimal micro_tax(const support::Decimal& base, std::string_view date);

}  // namespace tavorin::ledger
