/*
 * Reads a company's issued and received invoices of a date range, one SQL statement per list, and
 * turns each row into a plain struct. Every list goes through period_rows, which binds the company
 * and the two days, so the filter texts joined into the SQL must keep to ?1, ?2 and ?3. An invoice
 * list and its line list are built on the same filter text, which keeps their documents the same.
 * Columns are read by index, so a SELECT list and the lambda or helper that reads it must be
 * changed together.
 */
#include "db/row.h"
#include "invoices/declaration_reads.h"
#include "invoices/period_filters_store.h"
#include "ledger/posting.h"

namespace tavorin::invoicing {

using db::real_or_none;
using db::text_or_empty;
using db::text_or_none;
using ledger::gl_amount_column;

namespace {

// The id stands in only when the number is empty or not stored as text, so a row can still be
// named in a report.
std::string issued_ref(const db::Statement& st, int id_col, int number_col) {
  std::string ref = text_or_empty(st, number_col);
  return ref.empty() ? text_or_empty(st, id_col) : ref;
}

// Series and number are joined with no separator: "AB" and "12" give "AB12", and "" and "12" give
// "12". The id is used only when the joined text is empty, so one filled part is enough.
std::string received_ref(const db::Statement& st, int id_col, int series_col, int number_col) {
  std::string ref = text_or_empty(st, series_col) + text_or_empty(st, number_col);
  return ref.empty() ? text_or_empty(st, id_col) : ref;
}

// The columns both VAT line reads carry from `first` on: currency, rate, category, the rate as
// text and as a number, base and VAT.
template <class Line>
void read_vat_line_columns(const db::Statement& st, int first, Line& l) {
  // The queries already replace a NULL currency; this default also covers a value that is not
  // stored as text.
  l.currency = text_or_none(st, first).value_or("RON");
  l.exchange_rate = real_or_none(st, first + 1);
  l.category = text_or_none(st, first + 2);
  // The rate is selected twice in a row, once for its stored text and once for its decimal value.
  // With first = 4 the text comes from column 7 and the number from column 8; dropping the seeming
  // duplicate from a SELECT would shift base and VAT by one.
  l.rate_text = text_or_empty(st, first + 3);
  l.rate = gl_amount_column(st, first + 4);
  l.base = gl_amount_column(st, first + 5);
  l.vat = gl_amount_column(st, first + 6);
}

// The rows of one period's query, each read by `read`; the query binds ?1
// company, ?2 first day, ?3 last day.
template <class Read>
auto period_rows(db::Connection& conn, const std::string& sql, std::string_view company_id, std::string_view from,
                 std::string_view to, Read&& read) {
  // The statement lives only for this call, so the rows are collected in full before it goes and
  // the result holds nothing that points into it.
  auto st = conn.prepare(sql);
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return db::all_rows(st, read);
}

// A VAT line of the journals: its invoice, category, rate, base and VAT.
JournalVatLine journal_vat_line(const db::Statement& st) {
  // The rate, base and VAT stay texts here, unlike in the declared lines, so parsing them is left
  // to the reader of the journal.
  return JournalVatLine{text_or_empty(st, 0), text_or_none(st, 1), text_or_empty(st, 2), text_or_empty(st, 3),
                        text_or_empty(st, 4)};
}

}  // namespace

std::vector<DeclaredSalesLine> declared_sales_lines(db::Connection& conn, std::string_view company_id,
                                                    std::string_view from, std::string_view to) {
  // Both joins are inner, so an invoice without a matching contact or without lines gives no row.
  // The rowid settles lines that share a position, which keeps the order the same from run to run.
  const std::string sql = std::string(
      "SELECT i.id, i.full_number, COALESCE(c.cui, ''), c.legal_name, COALESCE(i.currency, 'RON'), i.exchange_rate, "
      "l.vat_category, l.vat_rate, l.vat_rate, l.subtotal_amount, l.vat_amount, l.art331_code, c.vat_payer "
      "FROM invoices i JOIN contacts c ON c.id = i.contact_id JOIN invoice_line_items l ON l.invoice_id = i.id "
      "WHERE") +
      kIssuedOfPeriod + " ORDER BY i.issue_date, i.id, l.position, l.rowid";
  return period_rows(conn, sql, company_id, from, to, [](const db::Statement& st) {
    DeclaredSalesLine l;
    l.invoice_id = text_or_empty(st, 0);
    l.ref = issued_ref(st, 0, 1);
    l.partner_cui = text_or_empty(st, 2);
    l.partner_name = text_or_empty(st, 3);
    // Takes columns 4 to 10, which is why the two fields below go on at 11 and 12.
    read_vat_line_columns(st, 4, l);
    l.art331_code = text_or_none(st, 11);
    // NULL or a flag stored as text counts as not registered; only a non-zero integer sets it.
    l.partner_vat_payer = st.column_type(12) == SQLITE_INTEGER && st.get_int(12) != 0;
    return l;
  });
}

std::vector<DeclaredPurchaseLine> declared_purchase_lines(db::Connection& conn, std::string_view company_id,
                                                          std::string_view from, std::string_view to) {
  // The document's own number wins; NULLIF turns an empty one into NULL so that series and number
  // step in. Each of these has its own COALESCE because || with a NULL gives NULL: a NULL series
  // and number "12" still give "12". The constant '' after it fills the second place received_ref
  // joins, so the whole number passes through unchanged.
  const std::string sql = std::string(
      "SELECT ri.id, COALESCE(NULLIF(ri.document_number,''), COALESCE(ri.series,'') || COALESCE(ri.number,'')), '', ri.issuer_cui, ri.issuer_name, "
      "COALESCE(ri.currency, 'RON'), "
      "ri.exchange_rate, vl.vat_category, vl.vat_rate, vl.vat_rate, vl.base_amount, vl.vat_amount "
      "FROM received_invoices ri JOIN received_invoice_vat_lines vl ON vl.received_invoice_id = ri.id WHERE") +
      // The plus keeps the planner on the index of the booked day, the period's
      // rows alone then sorted, rather than walking the company's every
      // received invoice in the order of their issue dates.
      kReceivedOfPeriod + " ORDER BY +ri.issue_date, ri.id, vl.rowid";
  return period_rows(conn, sql, company_id, from, to, [](const db::Statement& st) {
    DeclaredPurchaseLine l;
    l.invoice_id = text_or_empty(st, 0);
    l.ref = received_ref(st, 0, 1, 2);
    l.issuer_cui = text_or_empty(st, 3);
    l.issuer_name = text_or_empty(st, 4);
    // Starts at 5, one later than for sales, because of the constant column; the last one read is
    // 11.
    read_vat_line_columns(st, 5, l);
    return l;
  });
}

std::vector<SalesJournalInvoice> sales_journal_invoices(db::Connection& conn, std::string_view company_id,
                                                        std::string_view from, std::string_view to) {
  // The left join keeps an invoice whose contact is gone, with empty client name and code. Numbers
  // are compared as text, so "10" comes before "9" on the same day, and the id settles equal
  // numbers.
  const std::string sql = std::string(
      "SELECT i.id, i.full_number, i.issue_date, c.legal_name, c.cui, i.subtotal_amount, i.vat_amount, "
      "i.total_amount, COALESCE(i.currency, 'RON'), i.exchange_rate, i.status "
      "FROM invoices i LEFT JOIN contacts c ON c.id = i.contact_id WHERE") +
      kIssuedOfPeriod + " ORDER BY i.issue_date ASC, CAST(i.full_number AS TEXT) ASC, i.id";
  return period_rows(conn, sql, company_id, from, to, [](const db::Statement& st) {
    SalesJournalInvoice r;
    r.id = text_or_empty(st, 0);
    r.full_number = text_or_empty(st, 1);
    r.issue_date = text_or_empty(st, 2);
    r.client_name = text_or_empty(st, 3);
    r.client_cui = text_or_empty(st, 4);
    r.subtotal_amount = text_or_empty(st, 5);
    r.vat_amount = text_or_empty(st, 6);
    r.total_amount = text_or_empty(st, 7);
    r.currency = text_or_none(st, 8).value_or("RON");
    r.exchange_rate = real_or_none(st, 9);
    r.status = text_or_empty(st, 10);
    return r;
  });
}

std::vector<JournalVatLine> sales_journal_lines(db::Connection& conn, std::string_view company_id,
                                                std::string_view from, std::string_view to) {
  // Sorted by invoice id, not by date as the invoice list is, so the two lists can't be walked
  // side by side: match them on document_id. An invoice without lines has no row here.
  const std::string sql = std::string(
      "SELECT l.invoice_id, l.vat_category, l.vat_rate, l.subtotal_amount, l.vat_amount "
      "FROM invoices i JOIN invoice_line_items l ON l.invoice_id = i.id WHERE") +
      kIssuedOfPeriod + " ORDER BY l.invoice_id, l.position, l.rowid";
  return period_rows(conn, sql, company_id, from, to, journal_vat_line);
}

std::vector<PurchaseJournalInvoice> purchase_journal_invoices(db::Connection& conn, std::string_view company_id,
                                                              std::string_view from, std::string_view to) {
  // The cast makes numbers compare as text, so 100 comes before 20, and COALESCE puts a missing
  // number level with an empty one, ahead of the rest. The sort uses the stored number column,
  // even for rows whose number is replaced by document_number below.
  const std::string sql = std::string(
      "SELECT ri.id, ri.issuer_name, ri.issuer_cui, ri.series, ri.number, ri.issue_date, ri.total_amount, "
      "ri.net_amount, ri.vat_amount, COALESCE(ri.currency, 'RON'), ri.exchange_rate, ri.document_number "
      "FROM received_invoices ri WHERE") +
      kReceivedOfPeriod + " ORDER BY ri.issue_date ASC, COALESCE(CAST(ri.number AS TEXT), '') ASC, ri.id";
  return period_rows(conn, sql, company_id, from, to, [](const db::Statement& st) {
    PurchaseJournalInvoice r;
    r.id = text_or_empty(st, 0);
    r.issuer_name = text_or_empty(st, 1);
    r.issuer_cui = text_or_empty(st, 2);
    r.series = text_or_empty(st, 3);
    r.number = text_or_empty(st, 4);
    r.issue_date = text_or_empty(st, 5);
    r.total_amount = text_or_empty(st, 6);
    // Net and VAT stay none when the column holds no text, so a reader can tell an amount that was
    // not stored from one that was.
    r.net_amount = text_or_none(st, 7);
    r.vat_amount = text_or_none(st, 8);
    r.currency = text_or_none(st, 9).value_or("RON");
    r.exchange_rate = real_or_none(st, 10);
    // This is the fallback, overwritten below when the row has a document number. Series "AB",
    // number "12" and document number "AB-0012" end as ref and number "AB-0012" with an empty
    // series; without a document number they stay "AB" and "12", with ref "AB12".
    r.ref = received_ref(st, 0, 3, 4);
    // The supplier's number as its document wrote it, whole: the journal
    // names the invoice by it (its series is inside it).
    if (const std::string own = text_or_empty(st, 11); !own.empty()) {
      r.ref = own;
      r.series.clear();
      r.number = own;
    }
    return r;
  });
}

std::vector<JournalVatLine> purchase_journal_vat_lines(db::Connection& conn, std::string_view company_id,
                                                       std::string_view from, std::string_view to) {
  // Sorted by invoice id like the sales lines, so these too are matched to their invoices by
  // document_id and not by place in the list.
  const std::string sql = std::string(
      "SELECT vl.received_invoice_id, vl.vat_category, vl.vat_rate, vl.base_amount, vl.vat_amount "
      "FROM received_invoices ri JOIN received_invoice_vat_lines vl ON vl.received_invoice_id = ri.id WHERE") +
      kReceivedOfPeriod + " ORDER BY vl.received_invoice_id, vl.rowid";
  return period_rows(conn, sql, company_id, from, to, journal_vat_line);
}

}  // namespace tavorin::invoicing
