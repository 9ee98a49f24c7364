/*
 * Reads a company's stock_ledger for its incoming rows of one document type and for its smallest
 * entry date, with dates compared as the table stores them.
 */
#include "stock/opening_stock_store.h"

namespace tavorin::stock::opening_store {

std::vector<OpeningRow> opening_receipts(db::Connection& c, std::string_view company_id, std::string_view doc_type,
                                         std::string_view from, std::string_view to) {
  auto st = c.prepare(
      "SELECT id, product_id, entry_date, COALESCE(value, '0') FROM stock_ledger WHERE company_id=?1 AND "
      "doc_type=?2 AND direction='IN' AND entry_date >= ?3 AND entry_date <= ?4 ORDER BY entry_date, rowid");
  st.bind(1, company_id).bind(2, doc_type).bind(3, from).bind(4, to);
  std::vector<OpeningRow> out;
  // A value held as anything but text is read as "0", as the COALESCE does for NULL.
  while (st.step())
    out.push_back({st.get_text(0), st.get_text(1), st.get_text(2),
                   st.column_type(3) == SQLITE_TEXT ? st.get_text(3) : std::string("0")});
  return out;
}

std::optional<std::string> earliest_stock_day(db::Connection& c, std::string_view company_id) {
  auto st = c.cached("SELECT MIN(entry_date) FROM stock_ledger WHERE company_id = ?1");
  st.bind(1, company_id);
  // MIN over no rows still gives one row, holding NULL, so the type check is what answers an empty
  // ledger.
  if (!st.step() || st.column_type(0) != SQLITE_TEXT) return std::nullopt;
  return st.get_text(0);
}

}  // namespace tavorin::stock::opening_store
