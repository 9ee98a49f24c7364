/*
 * Streams a company's contacts to a callback as views into the statement's current row, so the
 * callback must copy whatever it keeps past its own call.
 */
#include "contacts/saft_reads.h"

#include "db/row.h"
#include "db/row_view.h"

namespace tavorin::contacts {

void for_each_saft_contact(db::Connection& c, std::string_view company_id,
                           const std::function<void(const SaftContactRow&)>& f) {
  auto st = c.prepare(
      "SELECT id, contact_type, cui, legal_name, address, city, county, country, iban, postal_code FROM contacts "
      "WHERE company_id = ?1 ORDER BY legal_name, id");
  st.bind(1, company_id);
  auto view = [&](int col) { return db::text_view_or(st, col); };
  while (st.step()) {
    SaftContactRow r{view(0), view(1), view(2), view(3), view(4), view(5), view(6), view(7), view(8), view(9)};
    // The column's type decides, not its content: an empty text stays empty.
    if (st.column_type(7) != SQLITE_TEXT) r.country = "RO";
    f(r);
  }
}

}  // namespace tavorin::contacts
