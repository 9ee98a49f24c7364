#include "db/row.h"
#include "ledger/pending_vat_reads.h"

namespace tavorin::ledger {

std::vector<PendingVatEntry> pending_vat_entries(db::Connection& conn, std::string_view company_id,
                                                 std::string_view through) {
  // 4428 holds few lines among the history's (none at all without cash VAT):
  // they are found through the account index first (CROSS JOIN keeps that
  // order), each journal looked up after, never every journal of ten years.
  auto st = conn.cached(
      "SELECT j.journal_type, j.customer_id, j.supplier_id, j.source_type, j.source_id, j.transaction_date, "
      "e.debit, e.credit, e.tax_percentage FROM gl_entry e INDEXED BY idx_gl_entry_account CROSS JOIN gl_journal j "
      "ON j.id = e.journal_pk WHERE "
      "j.company_id = ?1 AND e.account_code = '4428' AND j.transaction_date <= ?2 ORDER BY j.id, e.record_id");
  st.bind(1, company_id).bind(2, through);
  std::vector<PendingVatEntry> out;
  while (st.step())
    out.push_back(PendingVatEntry{db::text_or_empty(st, 0), db::text_or_none(st, 1), db::text_or_none(st, 2),
                                  db::text_or_empty(st, 3), db::text_or_empty(st, 4), db::text_or_empty(st, 5),
                                  db::text_or_empty(st, 6), db::text_or_empty(st, 7), db::text_or_none(st, 8)});
  return out;
}

}  // namespace tavorin::ledger
