/*
 * Finds the rate an invoice was last revalued at before a given month and returns it as text, even
 * where SQLite holds a number.
 */
#include "fx/rate_reads.h"

#include "support/decimal.h"

namespace tavorin::fx {

std::optional<std::string> month_end_rate_text(db::Connection& conn, std::string_view company_id,
                                               std::string_view invoice_id, std::string_view kind,
                                               std::string_view period) {
  // With rows for 2024-01 and 2024-03, asking for 2024-03 gives January's rate.
  auto st = conn.prepare(
      "SELECT month_end_rate FROM fx_revaluation WHERE company_id = ?1 AND invoice_id = ?2 AND invoice_kind = ?3 "
      "AND period < ?4 ORDER BY period DESC LIMIT 1");
  st.bind(1, company_id).bind(2, invoice_id).bind(3, kind).bind(4, period);
  if (!st.step()) return std::nullopt;
  // A null or a blob ends as nullopt, the same answer as no row.
  const int t = st.column_type(0);
  if (t == SQLITE_TEXT) return st.get_text(0);
  // A rate stored as a number is read through its shortest text.
  if (t == SQLITE_FLOAT || t == SQLITE_INTEGER) {
    if (auto d = support::Decimal::from_double_text(st.get_double(0), 12)) return d->to_string();
  }
  return std::nullopt;
}

}  // namespace tavorin::fx
