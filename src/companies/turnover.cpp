#include "companies/turnover.h"

#include "companies/companies_store.h"
#include "ledger/micro_tax.h"
#include "ledger/reports.h"

namespace tavorin::db {

using support::Decimal;

namespace {

bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

Decimal sum_turnover_accounts(const std::vector<std::pair<std::string, Decimal>>& rows) {
  return ledger::micro_tax_base(rows);
}

std::optional<Decimal> turnover_between(Pool& pool, std::string_view company_id, std::string_view first_day,
                                        std::string_view last_day) {
  // The ledger's movement of the revenue and 609 accounts, from its stored
  // monthly sums: a year is a dozen sums per account, not its lines.
  std::vector<std::pair<std::string, Decimal>> rows;
  bool revenue = false;
  for (auto& [code, movement] : ledger::revenue_movement(pool, company_id, first_day, last_day)) {
    if (starts(code, "7")) revenue = true;
    rows.emplace_back(code, std::move(movement.net_credit));
  }
  if (!revenue) return std::nullopt;
  return sum_turnover_accounts(rows).round_dp(2);
}

}  // namespace tavorin::db
