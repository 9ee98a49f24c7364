/*
 * Runs the SQL behind the audit file's sales, purchases, payments and issuers, and turns each
 * result row into a struct. The two for_each functions hand their rows to a callback one at a
 * time; the other functions collect small results into owned values. NULLs are mostly replaced in
 * the SQL by COALESCE, and values of an unexpected storage class by the defaults given to
 * text_view_or, so the two sets of defaults have to agree. Column numbers in the reads follow the
 * order of the SELECT lists, so a column added to a list shifts the ones after it.
 */
#include "invoices/saft_reads.h"

#include "db/row.h"
#include "db/row_view.h"
#include "ledger/posting.h"

namespace tavorin::invoicing {

namespace {

using db::text_view_or;
// A column the file cannot do without: text, or the read fails.
std::string_view required(const db::Statement& st, int col, const char* what) {
  // SQLite lets a value differ from its column's declared type, so the class is tested on each
  // row. The test also covers NULL, which is why the optional below can be dereferenced without a
  // check.
  if (st.column_type(col) != SQLITE_TEXT) throw db::Error(std::string("SAF-T: ") + what + " is not text");
  return *st.opt_text_view(col);
}
std::optional<double> rate_of(const db::Statement& st, int col) { return db::real_or_none(st, col); }

}  // namespace

// An invoice with three lines makes three calls that repeat the same header and totals, and one
// without lines makes a single call with has_line false. A caller that sums totals must therefore
// take them once per id. The ordering keeps the rows of one invoice next to each other, so a
// change of id marks a new document.
void for_each_saft_sales_row(db::Connection& c, std::string_view company_id, std::string_view from,
                             std::string_view to, const std::function<void(const SaftSalesRow&)>& f) {
  // An invoice is named by its full number as it was issued or imported
  // ("FV-15" stays FV-15); series and padded number only for a row without one.
  auto st = c.prepare(
      "SELECT i.id, COALESCE(NULLIF(i.full_number, ''), i.series || '-' || printf('%04d', i.number)), i.issue_date, COALESCE(i.contact_id, ''), "
      "COALESCE(k.cui, ''), COALESCE(k.legal_name, ''), COALESCE(k.city, ''), COALESCE(k.country, 'RO'), "
      "COALESCE(i.currency, 'RON'), COALESCE(i.subtotal_amount, i.total_amount), COALESCE(i.vat_amount, '0'), "
      "i.total_amount, i.exchange_rate, i.storno_of_invoice_id, "
      "l.invoice_id, l.position, CASE WHEN l.description IS NOT NULL AND l.description != '' THEN l.description "
      "ELSE l.name END, COALESCE(l.vat_category, 'S'), COALESCE(l.revenue_kind, 'goods'), l.quantity, l.unit_price, "
      "l.vat_rate, l.subtotal_amount, l.vat_amount, l.total_amount "
      "FROM invoices i LEFT JOIN contacts k ON k.id = i.contact_id LEFT JOIN invoice_line_items l ON "
      "l.invoice_id = i.id WHERE i.company_id = ?1 AND i.issue_date >= ?2 AND i.issue_date <= ?3 AND "
      "i.status != 'DRAFT' AND i.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED') ORDER BY i.issue_date, i.id, l.position, l.id");
  // Both bounds are inclusive. When dates are stored as text, the comparison is a text one and
  // follows the calendar for year-first dates.
  st.bind(1, company_id).bind(2, from).bind(3, to);
  while (st.step()) {
    // A fresh row for each step, so the line fields of the previous invoice cannot show through on
    // one without lines.
    SaftSalesRow r;
    r.id = required(st, 0, "invoice id");
    r.full_number = required(st, 1, "invoice number");
    r.issue_date = required(st, 2, "invoice date");
    r.contact_id = text_view_or(st, 3);
    r.contact_cui = text_view_or(st, 4);
    r.client_name = text_view_or(st, 5);
    r.client_city = text_view_or(st, 6);
    r.client_country = text_view_or(st, 7, "RO");
    r.currency = text_view_or(st, 8, "RON");
    r.net = ledger::gl_amount_column(st, 9);
    r.vat = ledger::gl_amount_column(st, 10);
    r.total = ledger::gl_amount_column(st, 11);
    r.exchange_rate = rate_of(st, 12);
    // Any value in storno_of_invoice_id marks the row as a storno; the invoice it points to is not
    // looked up.
    r.storno = st.column_type(13) != SQLITE_NULL;
    // The line's join key is NULL exactly when the LEFT JOIN found no line, whereas other line
    // columns could be NULL on a real line.
    r.has_line = st.column_type(14) != SQLITE_NULL;
    if (r.has_line) {
      r.position = db::int_or_zero(st, 15);
      r.line_description = text_view_or(st, 16);
      r.vat_category = text_view_or(st, 17, "S");
      r.revenue_kind = text_view_or(st, 18, "goods");
      r.quantity = ledger::gl_amount_column(st, 19);
      r.unit_price = ledger::gl_amount_column(st, 20);
      // The rate column is read twice, once as the text stored and once as an amount. The text is
      // empty when the rate was not stored as text.
      r.vat_rate_text = text_view_or(st, 21);
      r.vat_rate = ledger::gl_amount_column(st, 21);
      r.line_net = ledger::gl_amount_column(st, 22);
      r.line_vat = ledger::gl_amount_column(st, 23);
      r.line_total = ledger::gl_amount_column(st, 24);
    }
    // The string views point into the statement's current row and the next step invalidates them,
    // so the callback must copy what it keeps.
    f(r);
  }
}

std::set<std::pair<std::string, std::string>> saft_sales_tax_pairs(db::Connection& c, std::string_view company_id,
                                                                   std::string_view from, std::string_view to) {
  auto st = c.prepare(
      "SELECT DISTINCT l.vat_category, l.vat_rate FROM invoice_line_items l JOIN invoices i ON l.invoice_id = i.id "
      "WHERE i.company_id = ?1 AND i.issue_date >= ?2 AND i.issue_date <= ?3 AND "
      "i.status != 'DRAFT' AND i.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED')");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::set<std::pair<std::string, std::string>> out;
  // DISTINCT works on the stored values, before the defaults. A NULL category and an "S" at the
  // same rate arrive as two rows and become one pair in the set.
  while (st.step())
    out.emplace(std::string(text_view_or(st, 0, "S")), std::string(text_view_or(st, 1, "0")));
  return out;
}

void for_each_saft_purchase_row(db::Connection& c, std::string_view company_id, std::string_view from,
                                std::string_view to, const std::function<void(const SaftPurchaseRow&)>& f) {
  // The period is tested on the booking day, but the row carries the issue date. An invoice issued
  // on 20 March and booked on 1 April is thus among April's rows with its March date, and sorts by
  // that date. A kept document number such as "A 123" is returned whole in series, with number
  // empty.
  auto st = c.prepare(
      "SELECT r.id, COALESCE(r.issuer_cui, ''), r.issue_date, COALESCE(r.currency, 'RON'), "
      // The supplier's own number whole where it is kept, else series and number.
      "CASE WHEN COALESCE(r.document_number, '') != '' THEN r.document_number ELSE r.series END, "
      "CASE WHEN COALESCE(r.document_number, '') != '' THEN NULL ELSE r.number END, "
      "COALESCE(r.net_amount, r.total_amount), COALESCE(r.vat_amount, '0'), r.total_amount, r.exchange_rate, "
      "v.received_invoice_id, COALESCE(v.vat_category, 'S'), v.vat_rate, v.base_amount, v.vat_amount "
      "FROM received_invoices r LEFT JOIN received_invoice_vat_lines v ON v.received_invoice_id = r.id "
      "WHERE r.company_id = ?1 AND COALESCE(r.booked_on, r.issue_date) >= ?2 AND COALESCE(r.booked_on, r.issue_date) <= ?3 AND "
      "COALESCE(r.status, '') != 'REJECTED' ORDER BY r.issue_date, r.id, v.rowid");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  while (st.step()) {
    SaftPurchaseRow r;
    r.id = required(st, 0, "received invoice id");
    r.issuer_cui = text_view_or(st, 1);
    r.issue_date = required(st, 2, "received invoice date");
    r.currency = text_view_or(st, 3, "RON");
    r.series = db::text_view_or_none(st, 4);
    r.number = db::text_view_or_none(st, 5);
    r.net = ledger::gl_amount_column(st, 6);
    r.vat = ledger::gl_amount_column(st, 7);
    r.total = ledger::gl_amount_column(st, 8);
    r.exchange_rate = rate_of(st, 9);
    // As in the sales read, the join key tells an invoice without VAT lines from a line whose own
    // columns are NULL.
    r.has_line = st.column_type(10) != SQLITE_NULL;
    if (r.has_line) {
      r.vat_category = text_view_or(st, 11, "S");
      r.vat_rate = ledger::gl_amount_column(st, 12);
      r.base = ledger::gl_amount_column(st, 13);
      r.line_vat = ledger::gl_amount_column(st, 14);
    }
    f(r);
  }
}

std::string saft_documents_mark(db::Connection& c, std::string_view company_id, std::string_view from,
                                std::string_view to) {
  // Three submitted invoices with highest row 57 and two received ones without a status with
  // highest row 12 give "I:SUBMITTED:3:57;R::2:12;". The highest row is there because a count
  // alone would miss one invoice removed and another added. The ordering by k keeps the text the
  // same for the same data, and a period without documents gives an empty text.
  auto st = c.cached(
      "SELECT k FROM (SELECT 'I:' || COALESCE(status, '') || ':' || COUNT(*) || ':' || MAX(rowid) AS k FROM invoices "
      "WHERE company_id = ?1 AND issue_date >= ?2 AND issue_date <= ?3 GROUP BY status UNION ALL "
      "SELECT 'R:' || COALESCE(status, '') || ':' || COUNT(*) || ':' || MAX(rowid) FROM received_invoices "
      "WHERE company_id = ?1 AND COALESCE(booked_on, issue_date) >= ?2 AND COALESCE(booked_on, issue_date) <= ?3 "
      "GROUP BY status) ORDER BY k");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::string out;
  while (st.step()) out += st.get_text(0) + ";";
  return out;
}

std::optional<SaftInvoiceParty> saft_invoice_party(db::Connection& c, std::string_view invoice_id) {
  // The contact id is taken from the joined contact, so an invoice whose contact row is gone gives
  // "" here. The number is built by the same expression as in for_each_saft_sales_row; the two
  // must change together, or a payment would name its invoice differently from the sales section.
  auto st = c.cached(
      "SELECT COALESCE(i.currency, 'RON'), i.exchange_rate, COALESCE(k.id, ''), COALESCE(k.cui, ''), "
      "COALESCE(NULLIF(i.full_number, ''), i.series || '-' || printf('%04d', i.number)) FROM invoices i "
      "LEFT JOIN contacts k ON k.id = i.contact_id WHERE i.id = ?1");
  st.bind(1, invoice_id);
  if (!st.step()) return std::nullopt;
  SaftInvoiceParty p;
  p.currency = std::string(text_view_or(st, 0, "RON"));
  p.exchange_rate = db::real_or_none(st, 1);
  p.contact_id = db::text_or_empty(st, 2);
  p.contact_cui = db::text_or_empty(st, 3);
  p.number = db::text_or_empty(st, 4);
  return p;
}

std::optional<SaftReceivedParty> saft_received_party(db::Connection& c, std::string_view company_id,
                                                     std::string_view received_invoice_id) {
  // TRIM removes the separating space when one part is absent: series "A" and number 7 give "A 7",
  // number 7 alone gives "7", and neither gives "".
  auto st = c.cached(
      "SELECT COALESCE(currency, 'RON'), exchange_rate, COALESCE(issuer_cui, ''), "
      "CASE WHEN COALESCE(document_number, '') != '' THEN document_number "
      "ELSE TRIM(COALESCE(series, '') || ' ' || COALESCE(CAST(number AS TEXT), '')) END "
      "FROM received_invoices WHERE id = ?1 AND company_id = ?2");
  st.bind(1, received_invoice_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  SaftReceivedParty p;
  p.currency = std::string(text_view_or(st, 0, "RON"));
  p.exchange_rate = db::real_or_none(st, 1);
  p.issuer_cui = db::text_or_empty(st, 2);
  p.number = db::text_or_empty(st, 3);
  return p;
}

std::vector<SaftIssuer> saft_received_issuers(db::Connection& c, std::string_view company_id) {
  // Grouping is by code and name together, so one code written under two names gives two entries.
  // The comparison with '' also drops NULL codes, because a comparison with NULL is not true in
  // SQL.
  auto st = c.prepare(
      "SELECT issuer_cui, issuer_name, MIN(id) FROM received_invoices WHERE company_id = ?1 AND issuer_cui != '' "
      "GROUP BY issuer_cui, issuer_name ORDER BY issuer_name");
  st.bind(1, company_id);
  std::vector<SaftIssuer> out;
  while (st.step()) out.push_back({db::text_or_empty(st, 0), db::text_or_empty(st, 1), db::text_or_empty(st, 2)});
  return out;
}

}  // namespace tavorin::invoicing
