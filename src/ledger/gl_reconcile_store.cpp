#include "ledger/gl_reconcile_store.h"

namespace tavorin::ledger::gl_reconcile_store {

LedgerSums period_sums(db::Connection& conn, std::string_view company_id, std::string_view from,
                       std::string_view to) {
  // One pass over the period's lines. The journal's closing flag is read once
  // per journal through the join; the lines come from the covering index of
  // (journal, account, amounts).
  auto st = conn.prepare(
      "SELECT j.source_type = 'VAT_CLOSE', e.account_code, e.debit, e.credit FROM gl_journal j "
      "JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1 AND j.transaction_date >= ?2 "
      "AND j.transaction_date <= ?3");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  LedgerSums s;
  while (st.step()) {
    const auto debit = st.opt_text_view(2).value_or(std::string_view());
    const auto credit = st.opt_text_view(3).value_or(std::string_view());
    s.debit.add(debit);
    s.credit.add(credit);
    if (st.get_int(0) != 0) continue;
    const auto account = st.opt_text_view(1).value_or(std::string_view());
    if (account == "4427") {
      s.vat_collected_credit.add(credit);
      s.vat_collected_debit.add(debit);
    } else if (account == "4426") {
      s.vat_deductible_debit.add(debit);
      s.vat_deductible_credit.add(credit);
    }
  }
  return s;
}

}  // namespace tavorin::ledger::gl_reconcile_store
