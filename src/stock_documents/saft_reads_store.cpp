/*
 * Runs one bound SELECT over avize for a company and a date range, both ends included, and gathers
 * the rows into a map keyed by note id.
 */
#include "stock_documents/saft_reads.h"

#include "db/row_view.h"

namespace tavorin::stock_documents {

std::unordered_map<std::string, SaftDeliveryNote> saft_delivery_notes(db::Connection& c, std::string_view company_id,
                                                                      std::string_view from, std::string_view to) {
  auto st = c.prepare(
      "SELECT id, full_number, contact_id FROM avize WHERE company_id = ?1 AND aviz_date >= ?2 AND aviz_date <= ?3");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::unordered_map<std::string, SaftDeliveryNote> out;
  // SQLite's column text lasts only until the next step, so each view is copied into a string
  // first.
  while (st.step())
    out.emplace(std::string(db::text_view_or(st, 0)),
                SaftDeliveryNote{std::string(db::text_view_or(st, 1)), std::string(db::text_view_or(st, 2))});
  return out;
}

}  // namespace tavorin::stock_documents
