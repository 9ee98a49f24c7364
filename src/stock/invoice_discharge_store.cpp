/*
 * Holds the SQL behind invoice discharges: lookups in stock_ledger by document, by manual
 * reference and by product, and the company's choice in stock_settings. The lookups return plain
 * ids and leave judgement to the caller, which decides what counts as discharged or which location
 * to use. Only the settings write changes data, and it demands an open transaction.
 */
#include "stock/invoice_discharge_store.h"

#include "db/pool.h"

namespace tavorin::stock::discharge_store {

namespace {

// The first column of every row of a query bound to two texts, once each.
std::set<std::string> distinct_texts(db::Connection& c, std::string_view sql, std::string_view first,
                                     std::string_view second) {
  auto st = c.prepare(sql);
  // Numbered parameters may occur several times in the SQL for one bind, as ?2 does for doc_type
  // and source_type.
  st.bind(1, first).bind(2, second);
  std::set<std::string> out;
  while (st.step()) out.insert(st.get_text(0));
  return out;
}

}  // namespace

std::vector<std::string> documents_dated(db::Connection& c, std::string_view company_id, std::string_view doc_type,
                                         std::string_view from, std::string_view to) {
  // Grouping returns each document once however many rows it has. They come by earliest date, then
  // by first row inserted, so repeated runs post in the same order.
  auto st = c.prepare(
      "SELECT doc_ref FROM stock_ledger WHERE company_id = ?1 AND doc_type = ?2 AND source_type = ?2 AND "
      "doc_ref IS NOT NULL AND entry_date >= ?3 AND entry_date <= ?4 GROUP BY doc_ref ORDER BY MIN(entry_date), "
      "MIN(rowid)");
  st.bind(1, company_id).bind(2, doc_type).bind(3, from).bind(4, to);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

std::set<std::string> documents_with_rows(db::Connection& c, std::string_view company_id, std::string_view doc_type) {
  return distinct_texts(c,
                        "SELECT DISTINCT doc_ref FROM stock_ledger WHERE company_id = ?1 AND doc_type = ?2 AND "
                        "source_type = ?2 AND doc_ref IS NOT NULL",
                        company_id, doc_type);
}

std::set<std::string> products_issued_by_hand_as(db::Connection& c, std::string_view company_id,
                                                 std::string_view reference) {
  // A row without a source type counts as manual. Case and outer blanks are ignored on both sides,
  // so " ab 12" on the stock card matches invoice "AB 12".
  return distinct_texts(c,
                        "SELECT DISTINCT product_id FROM stock_ledger WHERE company_id = ?1 AND direction = 'OUT' AND "
                        "COALESCE(source_type, 'MANUAL') = 'MANUAL' AND doc_ref IS NOT NULL AND "
                        "UPPER(TRIM(doc_ref)) = UPPER(TRIM(?2))",
                        company_id, reference);
}

std::vector<std::string> locations_of_product(db::Connection& c, std::string_view company_id,
                                              std::string_view product_id) {
  // Having rows does not mean having stock: a location emptied since is still listed, so
  // location_of checks each quantity. Its tie-break relies on this order by id.
  auto st = c.prepare(
      "SELECT DISTINCT gestiune_id FROM stock_ledger WHERE company_id = ?1 AND product_id = ?2 AND "
      "gestiune_id IS NOT NULL ORDER BY gestiune_id");
  st.bind(1, company_id).bind(2, product_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

bool discharge_at_validation(db::Connection& c, std::string_view company_id) {
  auto st = c.cached("SELECT discharge_at_validation FROM stock_settings WHERE company_id = ?1");
  st.bind(1, company_id);
  // The column is read only if a row was found, so a company that never chose gets false.
  return st.step() && st.get_int(0) == 1;
}

void put_discharge_at_validation(db::Connection& c, std::string_view company_id, bool on, std::int64_t now) {
  db::require_transaction(c, "put_discharge_at_validation");
  // Keeps one row per company: the first choice inserts it, later ones update the flag and the
  // time in place. The conflict clause needs company_id to be unique in the table.
  c.prepare(
       "INSERT INTO stock_settings (company_id, discharge_at_validation, updated_at) VALUES (?1, ?2, ?3) "
       "ON CONFLICT(company_id) DO UPDATE SET discharge_at_validation = excluded.discharge_at_validation, "
       "updated_at = excluded.updated_at")
      .bind(1, company_id)
      .bind(2, on ? 1 : 0)
      .bind(3, now)
      .run();
}

}  // namespace tavorin::stock::discharge_store
