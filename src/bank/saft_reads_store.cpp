/*
 * Looks up the reference of the bank statement behind one transaction line, by joining the line to
 * its statement.
 */
#include "bank/saft_reads.h"

#include "db/row_view.h"
#include "support/text.h"

namespace tavorin::bank {

std::optional<std::string> saft_statement_number(db::Connection& c, std::string_view company_id,
                                                 std::string_view txn_id) {
  auto st = c.cached(
      "SELECT s.statement_ref FROM bank_transactions t JOIN bank_statements s ON s.id = t.statement_id "
      "WHERE t.id = ?1 AND t.company_id = ?2");
  // The company is part of the condition, so another company's line id finds no row.
  st.bind(1, txn_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  const std::string ref = text::trim(db::text_view_or(st, 0));
  if (ref.empty()) return std::nullopt;
  return ref;
}

}  // namespace tavorin::bank
