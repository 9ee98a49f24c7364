#include "companies/turnover.h"

#include <map>

#include "app/log.h"
#include "db/sqlite.h"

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
  auto c = pool.acquire();
  auto st = c->prepare(
      "SELECT e.account_code, e.credit, e.debit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
      "WHERE j.company_id = ?1 AND j.transaction_date >= ?2 AND j.transaction_date <= ?3 "
      "AND j.source_type <> 'PNL_CLOSE' AND (e.account_code LIKE '7%' OR e.account_code LIKE '609%')");
  st.bind(1, company_id).bind(2, first_day).bind(3, last_day);
  std::map<std::string, Decimal> by_account;
  bool revenue = false;
  auto amount = [&](int col, const std::string& code) {
    if (st.column_type(col) == SQLITE_TEXT) return support::parse_money_or_zero("turnover.gl_entry", st.get_text(col));
    if (st.column_type(col) != SQLITE_NULL)
      log::warn("tavorin::turnover", "ledger amount is not a decimal; counted as 0",
                {{"account", code}, {"value", "(not text)"}});
    return Decimal{};
  };
  while (st.step()) {
    const std::string code = st.column_type(0) == SQLITE_TEXT ? st.get_text(0) : std::string();
    if (starts(code, "7")) revenue = true;
    const Decimal credit = amount(1, code), debit = amount(2, code);
    by_account[code] += credit - debit;
  }
  if (!revenue) return std::nullopt;
  std::vector<std::pair<std::string, Decimal>> rows(by_account.begin(), by_account.end());
  return sum_turnover_accounts(rows).round_dp(2);
}

}  // namespace tavorin::db
