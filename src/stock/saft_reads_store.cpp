/*
 * Runs three SELECTs over a company's stock rows in an inclusive date range: two hand each row to
 * a callback as the statement reaches it, the third collects account codes into a vector. Missing
 * values take fixed defaults, either in the SQL or when the column is read. The text fields given
 * to a callback are views tied to the statement's current row, so a callback must copy what it
 * keeps after it returns. The stock card read works out kind and document in an inner query, and
 * the outer one uses both to find the document's number and to order the rows.
 */
#include "stock/saft_reads.h"

#include "db/row.h"
#include "db/row_view.h"
#include "ledger/posting.h"

namespace tavorin::stock {

using db::text_view_or;

void for_each_saft_movement_row(db::Connection& c, std::string_view company_id, std::string_view from,
                                std::string_view to, const std::function<void(const SaftMovementRow&)>& f) {
  // The LEFT JOIN keeps a movement that has no lines. The product code is the product's code, or
  // its id when that code is empty; the line's own product_code serves when no product of the
  // company matches. The final l.id keeps lines with equal numbers in a fixed order.
  auto st = c.prepare(
      "SELECT m.id, m.movement_ref, m.movement_date, m.posting_date, m.movement_type, m.direction, m.document_type, "
      "m.document_number, l.movement_id, l.line_number, COALESCE((SELECT COALESCE(NULLIF(p.code, ''), p.id) FROM "
      "products p WHERE p.id = l.product_id AND p.company_id = m.company_id), l.product_code), l.account_id, l.customer_id, "
      "l.supplier_id, l.quantity, l.unit_of_measure, l.uom_conv_factor, l.book_value, l.movement_subtype, "
      "l.comments FROM stock_movements m LEFT JOIN stock_movement_lines l ON l.movement_id = m.id "
      "WHERE m.company_id = ?1 AND m.movement_date >= ?2 AND m.movement_date <= ?3 "
      "ORDER BY m.movement_date, m.movement_ref, m.id, l.line_number, l.id");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  while (st.step()) {
    // This ends the whole read, and the rows before the bad one have already gone to f.
    if (st.column_type(0) != SQLITE_TEXT || st.column_type(1) != SQLITE_TEXT || st.column_type(2) != SQLITE_TEXT)
      throw db::Error("SAF-T: a stock movement's id, reference or date is not text");
    SaftMovementRow r;
    r.id = text_view_or(st, 0);
    r.ref = text_view_or(st, 1);
    r.date = text_view_or(st, 2);
    r.posting_date = db::text_view_or_none(st, 3);
    r.movement_type = text_view_or(st, 4, "00");
    r.direction = text_view_or(st, 5, "IN");
    r.document_type = db::text_view_or_none(st, 6);
    r.document_number = db::text_view_or_none(st, 7);
    // Column 8 is the join key of the line, so it is NULL just where the join found no line. The
    // line fields then keep the struct's defaults, such as line number 1.
    r.has_line = st.column_type(8) != SQLITE_NULL;
    if (r.has_line) {
      r.line_number = st.column_type(9) == SQLITE_INTEGER ? st.get_int(9) : 1;
      r.product_code = text_view_or(st, 10);
      r.account = text_view_or(st, 11, "371");
      r.customer = text_view_or(st, 12, "0");
      r.supplier = text_view_or(st, 13, "0");
      r.quantity = ledger::gl_amount_column(st, 14);
      r.unit = text_view_or(st, 15, "H87");
      r.conv_factor = text_view_or(st, 16, "1");
      r.book_value = ledger::gl_amount_column(st, 17);
      r.subtype = text_view_or(st, 18, "00");
      r.comments = db::text_view_or_none(st, 19);
    }
    f(r);
  }
}

namespace {

// The kind of a stock row: the program's own source marks first (a transfer's
// pair, a stock count), then the document type, so rows stored under any
// source type stay readable.
constexpr const char* kKind =
    "CASE WHEN s.source_type IN ('TRANSFER', 'INVENTORY', 'NIR', 'AVIZ', 'DEZMEMBRARE', 'PRODUCTION', 'INVOICE') "
    "THEN s.source_type WHEN s.doc_type IN ('NIR', 'AVIZ', 'DEZMEMBRARE', 'PRODUCTION', 'TRANSFER', 'INVENTORY') "
    "THEN s.doc_type ELSE 'MANUAL' END";

}  // namespace

void for_each_saft_stock_doc_row(db::Connection& c, std::string_view company_id, std::string_view from,
                                 std::string_view to, const std::function<void(const SaftStockDocRow&)>& f) {
  // Transfers and stock counts are grouped by source_id first, other kinds by doc_ref first; a row
  // with neither falls back to its own id and so forms a document by itself. A reception note with
  // series " A " and number 12 gets the number "A-12", and with a blank series just "12". The
  // inner JOIN leaves out rows whose product no longer exists. The order keeps the rows of one
  // document together within a day.
  auto st = c.prepare(std::string("SELECT k.kind, k.doc, k.entry_date, COALESCE(NULLIF(p.code, ''), p.id), "
                                  "COALESCE(p.unit, 'buc'), COALESCE(p.stock_account, '371'), k.direction, k.qty, "
                                  "k.value, k.doc_type, k.doc_ref, CASE k.kind WHEN 'NIR' THEN (SELECT "
                                  "COALESCE(NULLIF(TRIM(n.nir_series), '') || '-', '') || n.nir_number FROM "
                                  "nir_documents n WHERE n.id = k.doc AND n.company_id = ?1) WHEN 'TRANSFER' THEN "
                                  "(SELECT NULLIF(TRIM(t.transfer_ref), '') FROM stock_transfers t WHERE t.id = k.doc "
                                  "AND t.company_id = ?1) END, CASE k.kind WHEN 'NIR' THEN (SELECT NULLIF(TRIM(n.received_invoice_id), '') "
                                  "FROM nir_documents n WHERE n.id = k.doc AND n.company_id = ?1) END FROM (SELECT ") +
                      kKind +
                      " AS kind, CASE WHEN s.source_type IN ('TRANSFER', 'INVENTORY') THEN COALESCE(s.source_id, "
                      "s.doc_ref, s.id) ELSE COALESCE(s.doc_ref, s.source_id, s.id) END AS doc, s.entry_date, "
                      "s.product_id, s.direction, s.qty, s.value, s.doc_type, s.doc_ref, s.seq, s.created_at, "
                      "s.rowid AS rid FROM stock_ledger s WHERE s.company_id = ?1 AND s.entry_date >= ?2 AND "
                      "s.entry_date <= ?3) k JOIN products p ON p.id = k.product_id "
                      "ORDER BY k.entry_date, k.kind, k.doc, k.seq, k.created_at, k.rid");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  while (st.step()) {
    SaftStockDocRow r;
    r.kind = text_view_or(st, 0);
    r.doc_id = text_view_or(st, 1);
    r.date = text_view_or(st, 2);
    r.product_code = text_view_or(st, 3);
    r.unit = text_view_or(st, 4, "buc");
    r.stock_account = text_view_or(st, 5, "371");
    // A direction other than exactly "IN", a missing one included, counts as an issue.
    r.receipt = text_view_or(st, 6) == "IN";
    r.qty = ledger::gl_amount_column(st, 7);
    r.value = ledger::gl_amount_column(st, 8);
    r.doc_type = db::text_view_or_none(st, 9);
    r.doc_ref = db::text_view_or_none(st, 10);
    r.doc_number = db::text_view_or_none(st, 11);
    r.received_invoice_id = db::text_view_or_none(st, 12);
    f(r);
  }
}

std::vector<std::string> saft_stock_accounts(db::Connection& c, std::string_view company_id, std::string_view from,
                                             std::string_view to) {
  // UNION removes duplicates across both halves, and the ORDER BY sorts the combined result. A
  // product without a stock account counts under 371.
  auto st = c.prepare(
      "SELECT COALESCE(p.stock_account, '371') AS a FROM stock_ledger s JOIN products p ON p.id = s.product_id "
      "WHERE s.company_id = ?1 AND s.entry_date >= ?2 AND s.entry_date <= ?3 UNION "
      "SELECT l.account_id FROM stock_movements m JOIN stock_movement_lines l ON l.movement_id = m.id "
      "WHERE m.company_id = ?1 AND m.movement_date >= ?2 AND m.movement_date <= ?3 ORDER BY a");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<std::string> out;
  // A line stored without an account gives NULL here and adds nothing to the list.
  while (st.step())
    if (st.column_type(0) == SQLITE_TEXT) out.push_back(db::text_or_empty(st, 0));
  return out;
}

}  // namespace tavorin::stock
