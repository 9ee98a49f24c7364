/*
 * Reads document lines and invoice totals of a period as the intra-EU statements, the special VAT
 * return and the cash-VAT ceiling need them. The period conditions come from shared SQL fragments
 * in two of the line reads, the reverse-charge read and the turnover read; the later credit notes
 * spell out their own, because their dates are tested on two invoices at once. The three intra-EU
 * reads pass their statement to intra_eu_lines, which depends on their common column order.
 * Amounts stay in the document's currency, next to the exchange rate needed to convert them.
 */
#include "db/row.h"
#include "invoices/intra_eu_reads.h"
#include "invoices/period_filters_store.h"
#include "ledger/posting.h"

namespace tavorin::invoicing {

using db::real_or_none;
using db::text_or_empty;
using db::text_or_none;
using ledger::gl_amount_column;

namespace {

// Works on the row the statement currently stands on, so it has to be called before the next step.
// `id_col` is read when the reference is empty.
std::string ref_or_id(std::string ref, const db::Statement& st, int id_col) {
  return ref.empty() ? text_or_empty(st, id_col) : ref;
}

// The rows of the two intra-EU line reads, in the columns both select: document, reference,
// partner code and name, kind, rate, amount, currency, rate of exchange. A received invoice
// always names its issuer's code; an issued one's client may have none.
std::vector<IntraEuLine> intra_eu_lines(db::Statement& st, bool partner_known) {
  std::vector<IntraEuLine> out;
  while (st.step()) {
    IntraEuLine l;
    l.document_id = text_or_empty(st, 0);
    l.ref = ref_or_id(text_or_empty(st, 1), st, 0);
    // On the received side a missing code becomes an empty text, so the optional is set for each
    // row; on the issued side a client without a code, or no client at all, leaves it unset.
    l.partner_code = partner_known ? std::optional<std::string>(text_or_empty(st, 2)) : text_or_none(st, 2);
    l.partner_name = text_or_empty(st, 3);
    l.kind = text_or_empty(st, 4);
    l.vat_rate = gl_amount_column(st, 5);
    l.amount = gl_amount_column(st, 6);
    l.currency = text_or_empty(st, 7);
    l.exchange_rate = real_or_none(st, 8);
    // Column 9 has two meanings: the VAT category on the received side, the credited month on the
    // issued side. `partner_known` therefore also selects which one is read, and a new caller must
    // supply the column that matches its flag.
    if (partner_known)
      l.category = text_or_empty(st, 9);
    else if (st.column_count() > 9)
      l.credited_month = text_or_none(st, 9);
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace

// A document with several K or AE lines gives one entry for each, all with the same document_id.
// The rowid as last sort key keeps the lines of one document in a stable order.
std::vector<IntraEuLine> intra_eu_received_lines(db::Connection& conn, std::string_view company_id,
                                                 std::string_view from, std::string_view to) {
  auto st = conn.cached(
      std::string("SELECT ri.id, COALESCE(NULLIF(ri.document_number,''), COALESCE(ri.series,'') || COALESCE(ri.number,'')), ri.issuer_cui, ri.issuer_name, "
      "COALESCE(ri.intra_eu_kind,'goods'), vl.vat_rate, vl.base_amount, COALESCE(ri.currency,'RON'), "
      "ri.exchange_rate, vl.vat_category FROM received_invoice_vat_lines vl JOIN received_invoices ri ON ri.id = "
      "vl.received_invoice_id WHERE") +
      kReceivedOfPeriod + " AND vl.vat_category IN ('K','AE') ORDER BY ri.issue_date, ri.id, vl.rowid");
  // The SELECT text above names no parameters; the three values are for the period fragment
  // appended to it, in the order company, first day, last day.
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return intra_eu_lines(st, /*partner_known=*/true);
}

// The LEFT JOIN keeps the lines of an invoice that has no contact; an inner join would silently
// drop their amounts. The subquery is NULL for an ordinary invoice, while a credit note of
// 2024-05-03 for an invoice of 2024-03-20 gives "2024-03".
std::vector<IntraEuLine> intra_eu_issued_lines(db::Connection& conn, std::string_view company_id,
                                               std::string_view from, std::string_view to) {
  auto st = conn.cached(
      std::string("SELECT i.id, COALESCE(i.full_number,''), c.cui, c.legal_name, COALESCE(l.revenue_kind,'goods'), "
      "l.vat_rate, l.subtotal_amount, COALESCE(i.currency,'RON'), i.exchange_rate, (SELECT substr(o.issue_date,1,7) "
      "FROM invoices o WHERE o.id = i.storno_of_invoice_id) FROM invoice_line_items l JOIN "
      "invoices i ON i.id = l.invoice_id LEFT JOIN contacts c ON c.id = i.contact_id WHERE") +
      kIssuedOfPeriod + " AND l.vat_category = 'K' ORDER BY i.issue_date, i.id, l.position, l.rowid");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return intra_eu_lines(st, /*partner_known=*/false);
}

// Here `i` is the credit note and `o` the invoice it credits; the inner join on `o` leaves out
// invoices that credit nothing. For March 2024, a note of 2024-04-05 on an invoice of 2024-03-20
// is returned. A note of 2024-03-28 is not, since intra_eu_issued_lines already gives it for that
// period, and adding both lists counts no line twice.
std::vector<IntraEuLine> intra_eu_later_credit_lines(db::Connection& conn, std::string_view company_id,
                                                     std::string_view from, std::string_view to) {
  auto st = conn.cached(
      "SELECT i.id, COALESCE(i.full_number,''), c.cui, c.legal_name, COALESCE(l.revenue_kind,'goods'), "
      "l.vat_rate, l.subtotal_amount, COALESCE(i.currency,'RON'), i.exchange_rate, substr(o.issue_date,1,7) FROM "
      "invoice_line_items l JOIN invoices i ON i.id = l.invoice_id JOIN invoices o ON o.id = i.storno_of_invoice_id "
      "LEFT JOIN contacts c ON c.id = i.contact_id WHERE i.company_id = ?1 AND "
      "i.status != 'DRAFT' AND i.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED') AND i.issue_date > ?3 AND o.issue_date >= ?2 AND "
      "o.issue_date <= ?3 AND l.vat_category = 'K' ORDER BY i.issue_date, i.id, l.position, l.rowid");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return intra_eu_lines(st, /*partner_known=*/false);
}

// The same number expression is selected twice on purpose: the first copy may be replaced by the
// id, the second is kept as the document bears it. With series, number and document number all
// empty, ref is the id and number is "".
std::vector<ReverseChargeLine> reverse_charge_received_lines(db::Connection& conn, std::string_view company_id,
                                                             std::string_view from, std::string_view to) {
  auto st = conn.cached(
      std::string("SELECT ri.id, COALESCE(NULLIF(ri.document_number,''), COALESCE(ri.series,'') || COALESCE(ri.number,'')), "
      "COALESCE(NULLIF(ri.document_number,''), COALESCE(ri.series,'') || COALESCE(ri.number,'')), ri.issue_date, vl.vat_category, "
      "COALESCE(ri.intra_eu_kind,'goods'), vl.vat_rate, vl.base_amount, vl.vat_amount, COALESCE(ri.currency,'RON'), "
      "ri.exchange_rate FROM received_invoice_vat_lines vl JOIN received_invoices ri ON ri.id = "
      "vl.received_invoice_id WHERE") +
      kReceivedOfPeriod + " AND vl.vat_category IN ('K','AE') ORDER BY ri.issue_date, ri.number, ri.id, vl.rowid");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<ReverseChargeLine> out;
  while (st.step()) {
    ReverseChargeLine l;
    l.document_id = text_or_empty(st, 0);
    l.ref = ref_or_id(text_or_empty(st, 1), st, 0);
    l.number = text_or_empty(st, 2);
    l.issue_date = text_or_empty(st, 3);
    l.vat_category = text_or_empty(st, 4);
    l.intra_eu_kind = text_or_empty(st, 5);
    l.vat_rate = gl_amount_column(st, 6);
    l.base = gl_amount_column(st, 7);
    l.vat = gl_amount_column(st, 8);
    l.currency = text_or_empty(st, 9);
    l.exchange_rate = real_or_none(st, 10);
    out.push_back(std::move(l));
  }
  return out;
}

// Gives one row per invoice with the subtotal from its header, whatever the VAT categories of its
// lines. Credit notes are not filtered out by the text here, and amounts are passed on
// unconverted.
std::vector<TurnoverInvoice> turnover_invoices(db::Connection& conn, std::string_view company_id,
                                               std::string_view from, std::string_view to) {
  auto st = conn.cached(std::string("SELECT i.id, COALESCE(i.full_number,''), substr(i.issue_date,1,7), i.subtotal_amount, "
                                    "COALESCE(i.currency,'RON'), i.exchange_rate FROM invoices i WHERE") +
                        kIssuedOfPeriod + " ORDER BY i.issue_date, i.id");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<TurnoverInvoice> out;
  while (st.step()) {
    TurnoverInvoice t;
    // The id is selected just for this fallback; the struct does not carry it separately.
    t.ref = ref_or_id(text_or_empty(st, 1), st, 0);
    t.month = text_or_empty(st, 2);
    t.subtotal = gl_amount_column(st, 3);
    t.currency = text_or_empty(st, 4);
    t.exchange_rate = real_or_none(st, 5);
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace tavorin::invoicing
