#include "companies/turnover.h"

#include <map>

#include "support/log.h"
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
  std::map<std::string, Decimal> by_account;
  bool revenue = false;
  auto amount = [&](const ledger::StoredLedgerText& v, const std::string& code) {
    if (v.text) return support::parse_money_or_zero("turnover.gl_entry", *v.text);
    if (v.not_text)
      log::warn("tavorin::turnover", "ledger amount is not a decimal; counted as 0",
                {{"account", code}, {"value", "(not text)"}});
    return Decimal{};
  };
  for (const auto& e : ledger::turnover_ledger_entries(pool, company_id, first_day, last_day)) {
    const std::string& code = e.account_code;
    if (starts(code, "7")) revenue = true;
    const Decimal credit = amount(e.credit, code), debit = amount(e.debit, code);
    by_account[code] += credit - debit;
  }
  if (!revenue) return std::nullopt;
  std::vector<std::pair<std::string, Decimal>> rows(by_account.begin(), by_account.end());
  return sum_turnover_accounts(rows).round_dp(2);
}

}  // namespace tavorin::db
