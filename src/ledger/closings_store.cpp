#include "ledger/closings_store.h"

#include "ledger/posting.h"

namespace tavorin::ledger {

using support::Decimal;

VatBalances vat_balances(db::Connection& conn, std::string_view company_id, std::string_view from,
                         std::string_view to) {
  auto st = conn.cached(
      "SELECT e.account_code, CAST(e.debit AS TEXT), CAST(e.credit AS TEXT) FROM gl_entry e "
      "JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = ?1 AND j.transaction_date >= ?2 "
      "AND j.transaction_date <= ?3 AND j.source_type <> 'VAT_CLOSE' AND e.account_code IN ('4426','4427')");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  VatBalances out;
  while (st.step()) {
    const Decimal debit = parse_gl_amount(st.opt_text_view(1).value_or(""));
    const Decimal credit = parse_gl_amount(st.opt_text_view(2).value_or(""));
    if (st.get_text(0) == "4427")
      out.collected += credit - debit;
    else
      out.deductible += debit - credit;
  }
  return out;
}

Decimal result_account_net_credit(db::Connection& conn, std::string_view company_id, std::string_view from,
                                  std::string_view to) {
  // 121 holds a few lines a year (the closings) among all of the year's:
  // reading them through the account index first is what keeps this fast.
  auto st = conn.cached(
      "SELECT CAST(e.debit AS TEXT), CAST(e.credit AS TEXT) FROM gl_entry e CROSS JOIN gl_journal j ON j.id = e.journal_pk "
      "WHERE j.company_id = ?1 AND e.account_code = '121' AND j.transaction_date >= ?2 "
      "AND j.transaction_date <= ?3 AND j.source_type <> 'ANNUAL_CLOSE'");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  Decimal out;
  while (st.step())
    out += parse_gl_amount(st.opt_text_view(1).value_or("")) - parse_gl_amount(st.opt_text_view(0).value_or(""));
  return out;
}

std::vector<std::string> closing_source_ids(db::Connection& conn, std::string_view company_id,
                                            std::string_view source_type) {
  auto st = conn.cached(
      "SELECT source_id FROM gl_journal WHERE company_id = ?1 AND source_type = ?2 ORDER BY source_id");
  st.bind(1, company_id).bind(2, source_type);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

}  // namespace tavorin::ledger
