#include "companies/turnover.h"

#include "companies/companies_store.h"
#include "ledger/reports.h"

namespace tavorin::db {

using support::Decimal;

namespace {

bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

Decimal sum_turnover_accounts(const std::vector<std::pair<std::string, Decimal>>& rows) {
  static constexpr std::string_view kSkipped[] = {"71", "72", "741", "7584", "761", "762", "765", "768", "781", "786"};
  Decimal total;
  for (const auto& [code, amount] : rows) {
    if (starts(code, "609")) {
      total -= amount;
      continue;
    }
    bool skip = false;
    for (auto p : kSkipped)
      if (starts(code, p)) skip = true;
    if (!skip) total += amount;
  }
  if (total.is_negative()) return {};
  return total;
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
