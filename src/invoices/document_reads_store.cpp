/*
 * Turns rows of the issued and received invoice tables into plain structs on the connection the
 * caller passes in. A function binds its keys, steps the statement and reads the columns by
 * position, so the order of a SELECT list and the indexes read after it must change together.
 * Where the two sides answer the same question, their statements are shaped to the same columns
 * and share one row reader (settling, settled, open_invoices), with constants or NULL filling what
 * a side lacks. Defaults are applied twice: COALESCE covers NULL, and the text_or_none fallbacks
 * cover a value of another storage class.
 */
#include "invoices/document_reads.h"

#include "db/row.h"
#include "invoices/period_filters_store.h"

namespace tavorin::invoicing {

using db::real_or_none;
using db::text_or_empty;
using db::text_or_none;

// The CASE compares months as "YYYY-MM" text. For a STORNED invoice of 2024-03-10, a credit note
// of 2024-04-02 fails '2024-04' <= '2024-03', so the status reads VALIDATED; one of 2024-03-28
// passes and the status stays STORNED. Credit notes still in DRAFT or REJECTED do not count. A
// NULL status makes NOT IN yield NULL, which drops the row.
std::optional<PaidIssuedInvoice> issued_invoice_in_books(db::Connection& conn, std::string_view invoice_id) {
  auto st = conn.cached(
      "SELECT COALESCE(i.currency,'RON'), i.contact_id, i.exchange_rate, i.total_amount, i.issue_date, "
      "CASE WHEN i.status = 'STORNED' AND NOT EXISTS (SELECT 1 FROM invoices s WHERE s.storno_of_invoice_id = "
      "i.id AND s.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED') AND substr(s.issue_date,1,7) <= substr(i.issue_date,1,7)) "
      "THEN 'VALIDATED' ELSE i.status END, i.storno_of_invoice_id, COALESCE(i.invoice_kind,'standard'), "
      "COALESCE(NULLIF(i.full_number,''), i.id) FROM invoices i WHERE i.id = ?1 AND i.status NOT IN "
      "('DRAFT','REJECTED')");
  st.bind(1, invoice_id);
  if (!st.step()) return std::nullopt;
  PaidIssuedInvoice r;
  // An empty text is neither NULL nor of another class, so a currency stored as '' comes back as
  // '' here, unlike in the open invoice lists, which turn blanks into "RON".
  r.currency = text_or_none(st, 0).value_or("RON");
  r.contact_id = text_or_none(st, 1);
  r.exchange_rate = real_or_none(st, 2);
  r.total = text_or_none(st, 3);
  r.issue_date = text_or_empty(st, 4);
  r.status_at_month_end = text_or_empty(st, 5);
  r.storno_of = text_or_none(st, 6);
  r.invoice_kind = text_or_none(st, 7).value_or("standard");
  r.ref = text_or_empty(st, 8);
  return r;
}

// The reference is the first non-empty of the document number, series joined to number with no
// separator, and the id: series "A" and number "12" give "A12". The inner COALESCEs matter because
// || with a NULL operand is NULL, which would lose the number of an invoice without a series.
std::optional<PaidReceivedInvoice> received_invoice_in_books(db::Connection& conn, std::string_view received_id) {
  auto st = conn.cached(
      std::string("SELECT ri.issuer_cui, ri.issue_date, ri.exchange_rate, ri.total_amount, COALESCE(ri.is_advance,0), "
                  "COALESCE(ri.currency,'RON'), COALESCE(NULLIF(COALESCE(NULLIF(ri.document_number,''), COALESCE(ri.series,'') || COALESCE(ri.number,'')), ''), ri.id), " +
      std::string(kReceivedHeldForReview) + " FROM received_invoices ri WHERE ri.id = ?1 AND ri.status != 'REJECTED'"));
  st.bind(1, received_id);
  if (!st.step()) return std::nullopt;
  PaidReceivedInvoice r;
  r.issuer_cui = text_or_empty(st, 0);
  r.issue_date = text_or_empty(st, 1);
  r.exchange_rate = real_or_none(st, 2);
  r.total = text_or_none(st, 3);
  r.is_advance = db::int_or_zero(st, 4) != 0;
  r.currency = text_or_none(st, 5).value_or("RON");
  r.ref = text_or_empty(st, 6);
  // Column 7 is the shared held-for-review condition, spliced in as an SQL expression and read as
  // 0 or 1. The invoice is still returned when it holds; leaving it out is the caller's decision.
  r.held_for_review = db::int_or_zero(st, 7) != 0;
  return r;
}

namespace {

// Both sides' statements give the same columns: day, party, currency, rate,
// status, credit note, advance.
std::optional<SettlingInvoice> settling(db::Statement st, std::string_view id, std::string_view from,
                                        std::string_view to) {
  // Both statements must use ?1 for the id and ?2 and ?3 for the first and last day. The bounds
  // are inclusive and compared as text, which follows the calendar for "YYYY-MM-DD" values.
  st.bind(1, id).bind(2, from).bind(3, to);
  if (!st.step()) return std::nullopt;
  SettlingInvoice r;
  r.issue_date = text_or_empty(st, 0);
  r.party = text_or_none(st, 1);
  r.currency = text_or_none(st, 2).value_or("RON");
  r.exchange_rate = real_or_none(st, 3);
  // The received side selects NULL here, so its status comes out as "" and must not be tested
  // against an issued status.
  r.status = text_or_empty(st, 4);
  r.credit_note = db::int_or_zero(st, 5) != 0;
  r.is_advance = db::int_or_zero(st, 6) != 0;
  return r;
}

// Both sides' statements give currency, rate and number (?2 when empty); an
// advance not found keeps "RON", no rate and `fallback_ref`.
SettledAdvance settled(db::Statement st, std::string_view id, std::string_view fallback_ref) {
  // The fallback is bound into the statement as well as set on the result: the SQL uses it when
  // the advance exists without a number, the assignment below when there is no row at all.
  st.bind(1, id).bind(2, fallback_ref);
  SettledAdvance r;
  r.ref = std::string(fallback_ref);
  if (st.step()) {
    r.currency = text_or_none(st, 0).value_or("RON");
    r.exchange_rate = real_or_none(st, 1);
    // Overwriting the preset is right because the query has already put ?2 in place of an empty
    // number. With fallback "X", an advance numbered "F-7" gives "F-7" and one with '' gives "X".
    r.ref = text_or_empty(st, 2);
  }
  return r;
}

}  // namespace

// Being a credit note is derived from the link to another invoice, not from the status. The
// closing 0 stands in for the advance flag, which this side does not supply, and keeps the columns
// where settling reads them.
std::optional<SettlingInvoice> settling_issued_invoice(db::Connection& conn, std::string_view invoice_id,
                                                       std::string_view from, std::string_view to) {
  return settling(conn.cached("SELECT i.issue_date, i.contact_id, COALESCE(i.currency,'RON'), i.exchange_rate, "
                              "i.status, i.storno_of_invoice_id IS NOT NULL, 0 FROM invoices i WHERE i.id = ?1 AND "
                              "i.issue_date >= ?2 AND i.issue_date <= ?3 AND i.status != 'DRAFT' AND i.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED')"),
                  invoice_id, from, to);
}

// The party is the issuer's fiscal code, not a contact id, so it cannot be compared with the party
// of an issued invoice. NULL and 0 hold the places of status and credit note.
std::optional<SettlingInvoice> settling_received_invoice(db::Connection& conn, std::string_view received_id,
                                                         std::string_view from, std::string_view to) {
  return settling(conn.cached("SELECT ri.issue_date, ri.issuer_cui, COALESCE(ri.currency,'RON'), ri.exchange_rate, "
                              "NULL, 0, COALESCE(ri.is_advance,0) FROM received_invoices ri WHERE ri.id = ?1 AND "
                              "ri.issue_date >= ?2 AND ri.issue_date <= ?3 AND ri.status != 'REJECTED'"),
                  received_id, from, to);
}

// Credit notes of 2024-04-02 and 2024-05-10 give 2024-05-10. MAX without GROUP BY yields one row
// even when nothing matches, so an unknown invoice, or one not STORNED, arrives as a NULL column
// that text_or_none turns into none, rather than through the failed step.
std::optional<std::string> issued_invoice_cancelled_on(db::Connection& conn, std::string_view invoice_id) {
  auto st = conn.cached(
      "SELECT MAX(s.issue_date) FROM invoices i JOIN invoices s ON s.storno_of_invoice_id = i.id "
      "WHERE i.id = ?1 AND i.status = 'STORNED' AND s.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED')");
  st.bind(1, invoice_id);
  if (!st.step()) return std::nullopt;
  return text_or_none(st, 0);
}

// The reverse_charge field keeps its default of false, since this side does not look at VAT lines.
SettledAdvance settled_issued_advance(db::Connection& conn, std::string_view invoice_id,
                                      std::string_view fallback_ref) {
  return settled(conn.cached("SELECT COALESCE(a.currency,'RON'), a.exchange_rate, COALESCE(NULLIF(a.full_number,''), "
                             "?2) FROM invoices a WHERE a.id = ?1"),
                 invoice_id, fallback_ref);
}

SettledAdvance settled_received_advance(db::Connection& conn, std::string_view received_id,
                                        std::string_view fallback_ref) {
  SettledAdvance r = settled(conn.cached("SELECT COALESCE(a.currency,'RON'), a.exchange_rate, "
                                         "COALESCE(NULLIF(a.document_number,''), NULLIF(COALESCE(a.series,'') || COALESCE(a.number,''), ''), ?2) "
                                         "FROM received_invoices a WHERE a.id = ?1"),
                             received_id, fallback_ref);
  // A separate query, because the flag depends on the VAT lines and not on the invoice row. One AE
  // or K line among several is enough, and an advance without VAT lines gives false.
  auto rc = conn.cached(
      "SELECT EXISTS (SELECT 1 FROM received_invoice_vat_lines vl WHERE vl.received_invoice_id = ?1 AND "
      "vl.vat_category IN ('AE','K'))");
  rc.bind(1, received_id);
  r.reverse_charge = rc.step() && db::int_or_zero(rc, 0) != 0;
  return r;
}

namespace {

// Both lists share one row shape: the id, number, total and currency, then
// the partner as each side knows it (the contact of an issued invoice, the
// issuer's name and code of a received one; NULL where the side has none).
std::vector<OpenInvoice> open_invoices(db::Statement st, std::string_view company_id) {
  // The company id is the sole parameter of both lists. Rows are kept in the order the statement
  // returns them, so the sorting and the limit belong to the SQL.
  st.bind(1, company_id);
  std::vector<OpenInvoice> out;
  while (st.step()) {
    OpenInvoice k;
    k.id = text_or_none(st, 0).value_or("");
    k.full_number = text_or_none(st, 1);
    // A total that is NULL or not text becomes "0", and the invoice stays in the list instead of
    // being dropped.
    k.total_amount = text_or_none(st, 2).value_or("0");
    k.currency = text_or_none(st, 3).value_or("RON");
    k.contact_id = text_or_none(st, 4);
    k.issuer_name = text_or_none(st, 5).value_or("");
    k.issuer_cui = text_or_none(st, 6).value_or("");
    out.push_back(std::move(k));
  }
  return out;
}

}  // namespace

// The sort runs before LIMIT, so what is cut off beyond 500 rows is the oldest. A currency of '  '
// is trimmed to '', turned into NULL by NULLIF and then into 'RON'. The two trailing NULLs fill
// the issuer columns.
std::vector<OpenInvoice> open_issued_invoices(db::Connection& conn, std::string_view company_id) {
  return open_invoices(
      conn.prepare("SELECT i.id, i.full_number, i.total_amount, COALESCE(NULLIF(TRIM(i.currency),''),'RON') AS "
                   "currency, i.contact_id, NULL, NULL FROM invoices i WHERE i.company_id = ?1 AND i.status IN "
                   "('VALIDATED','SUBMITTED','QUEUED') ORDER BY i.issue_date DESC LIMIT 500"),
      company_id);
}

// Here series and number are joined with a space and trimmed: "A" and "12" give "A 12", a lone
// number gives "12". When both are missing the result is an empty text, so full_number holds ""
// rather than none. The NULL after the currency is the contact's place.
std::vector<OpenInvoice> open_received_invoices(db::Connection& conn, std::string_view company_id) {
  return open_invoices(
      conn.prepare("SELECT ri.id, COALESCE(NULLIF(ri.document_number,''), TRIM(COALESCE(ri.series,'') || ' ' || COALESCE(ri.number,''))) AS full_number, "
                   "ri.total_amount, COALESCE(NULLIF(TRIM(ri.currency),''),'RON') AS currency, NULL, "
                   "COALESCE(ri.issuer_name,'') AS partner_name, COALESCE(ri.issuer_cui,'') AS partner_cui FROM "
                   "received_invoices ri WHERE ri.company_id = ?1 AND ri.status IN ('APPROVED','REVIEWED','NEW') "
                   "ORDER BY ri.issue_date DESC LIMIT 500"),
      company_id);
}

// There is no status condition, so drafts and rejected invoices are counted too.
std::int64_t partner_invoice_count(db::Connection& conn, std::string_view contact_id, std::string_view company_id) {
  auto st = conn.prepare("SELECT COUNT(*) FROM invoices WHERE contact_id = ?1 AND company_id = ?2");
  return st.bind(1, contact_id).bind(2, company_id).step() ? st.get_int(0) : 0;
}

// Matching on the company as well as the id means another company's invoice is reported as none.
// The number is returned as stored, and may be "" since there is no fallback to the id.
std::optional<InvoiceReference> issued_invoice_reference(db::Connection& conn, std::string_view company_id,
                                                         std::string_view invoice_id) {
  auto st = conn.cached("SELECT full_number, issue_date, contact_id FROM invoices WHERE id = ?1 AND company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  InvoiceReference r;
  r.number = text_or_empty(st, 0);
  r.issue_date = text_or_empty(st, 1);
  r.contact_id = text_or_none(st, 2);
  return r;
}

// The series is compared exactly, case and spaces included, under SQLite's default collation. A
// row whose series is NULL does not match even an empty `series`, because = with NULL is not true.
std::optional<IssuedByNumber> issued_invoice_by_number(db::Connection& conn, std::string_view company_id,
                                                       std::string_view series, std::int64_t number) {
  auto st = conn.cached(
      "SELECT id, full_number, issue_date, total_amount FROM invoices WHERE company_id = ?1 AND series = ?2 AND "
      "number = ?3 "
      "LIMIT 1");
  st.bind(1, company_id).bind(2, series).bind(3, number);
  if (!st.step()) return std::nullopt;
  return IssuedByNumber{text_or_empty(st, 0), text_or_empty(st, 1), text_or_empty(st, 2), text_or_empty(st, 3)};
}

std::optional<InvoiceReference> received_invoice_reference(db::Connection& conn, std::string_view company_id,
                                                           std::string_view received_id) {
  auto st = conn.cached(
      "SELECT series, number, issue_date, issuer_name, document_number FROM received_invoices WHERE id = ?1 AND "
      "company_id = ?2");
  st.bind(1, received_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  InvoiceReference r;
  const std::string series = text_or_empty(st, 0), number = text_or_empty(st, 1);
  // As the supplier's document wrote it; a row taken in before it was kept:
  // "A-12" with a series, "12" without.
  r.number = series.empty() ? number : number.empty() ? series : series + "-" + number;
  // The supplier's own spelling wins over the composed one: series "A", number "12" and document
  // number "A/0012" give "A/0012". With all three empty the number stays "", with no fallback to
  // the id.
  if (const std::string own = text_or_empty(st, 4); !own.empty()) r.number = own;
  r.issue_date = text_or_empty(st, 2);
  r.partner_name = text_or_empty(st, 3);
  return r;
}

}  // namespace tavorin::invoicing
