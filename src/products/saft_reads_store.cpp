/*
 * Runs two read-only queries over one company's product rows: one streams rows to a callback, the
 * other gathers unit names into owned strings.
 */
#include "products/saft_reads.h"

#include "db/row.h"
#include "db/row_view.h"

namespace tavorin::db {

void for_each_saft_product(db::Connection& c, std::string_view company_id,
                           const std::function<void(const SaftProductRow&)>& f) {
  auto st = c.prepare("SELECT id, name, unit, code FROM products WHERE company_id = ?1 ORDER BY name, id");
  st.bind(1, company_id);
  auto view = [&](int col) { return db::text_view_or(st, col); };
  while (st.step()) {
    // The views are read from the statement's current row, so f must copy what it keeps before the
    // next step. A NULL or numeric unit becomes "buc"; an empty text unit stays empty.
    SaftProductRow r{view(0), view(1), st.column_type(2) == SQLITE_TEXT ? view(2) : "buc", std::nullopt};
    if (st.column_type(3) == SQLITE_TEXT) r.code = view(3);
    f(r);
  }
}

std::vector<std::string> saft_product_units(db::Connection& c, std::string_view company_id) {
  auto st = c.prepare("SELECT DISTINCT unit FROM products WHERE company_id = ?1 AND unit != '' ORDER BY unit");
  st.bind(1, company_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(text_or_empty(st, 0));
  return out;
}

}  // namespace tavorin::db
