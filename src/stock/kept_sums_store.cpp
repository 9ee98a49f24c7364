/*
 * Rebuilds a per-card totals table by deleting its rows and refilling it with one grouped INSERT,
 * after checking that both the table and its source view exist.
 */
#include "stock/kept_sums.h"

namespace tavorin::stock {

namespace {

bool has(db::Connection& c, const char* type, const char* name) {
  auto st = c.prepare("SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2");
  st.bind(1, type).bind(2, name);
  return st.step();
}

}  // namespace

std::int64_t remake_card_sums(db::Connection& c) {
  db::require_transaction(c, "remake_card_sums");
  if (!has(c, "table", "stock_card_sums") || !has(c, "view", "stock_ledger_amounts")) return 0;
  c.exec("DELETE FROM stock_card_sums");
  // The rows as the triggers read them, summed per card.
  c.exec(
      "INSERT INTO stock_card_sums (company_id, product_id, gestiune_key, rows, in_qty, in_value, out_qty, "
      "out_value, irregular) "
      "SELECT company_id, product_id, gestiune_key, SUM(rows), SUM(in_qty), SUM(in_value), SUM(out_qty), "
      "SUM(out_value), SUM(irregular) FROM stock_ledger_amounts GROUP BY company_id, product_id, gestiune_key");
  // Must follow the INSERT directly, as it reads the row count of the latest statement; 0 can also
  // mean a ledger without rows.
  return c.changes();
}

}  // namespace tavorin::stock
