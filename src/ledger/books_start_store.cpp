/*
 * Reads the smallest stored journal date; MIN over no rows still returns one NULL row, so the type
 * check yields none.
 */
#include "ledger/books_start.h"

namespace tavorin::ledger {

std::optional<std::string> earliest_journal_day(db::Connection& c, std::string_view company_id) {
  auto st = c.cached("SELECT MIN(transaction_date) FROM gl_journal WHERE company_id = ?1");
  st.bind(1, company_id);
  if (!st.step() || st.column_type(0) != SQLITE_TEXT) return std::nullopt;
  return st.get_text(0);
}

}  // namespace tavorin::ledger
