/*
 * Selects the ids of one company's POSTED fiscal reports by report date.
 */
#include "receipts_fiscal/fiscal_receipt_journal_store.h"

#include "db/row.h"

namespace tavorin::fiscal::journal_store {

std::vector<std::string> posted_in_range(db::Connection& read, std::string_view company_id, std::string_view from,
                                         std::string_view to) {
  auto st = read.cached(
      "SELECT id FROM fiscal_receipts WHERE company_id = ?1 AND status = 'POSTED' AND report_date >= ?2 AND "
      "report_date <= ?3");
  // Both bounds are inclusive: the same day given as from and to selects that day's reports.
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<std::string> out;
  while (st.step()) out.push_back(db::text_or_empty(st, 0));
  return out;
}

}  // namespace tavorin::fiscal::journal_store
