/*
 * Turns rows of issued and received invoices into the figures behind VAT returns, cash-VAT splits
 * and month-end revaluation. Each read composes SQL from shared period filters and the condition
 * builders below, binds company and period, then hands the statement to a small reader that maps
 * columns by position, so a SELECT list and its reader must change together. The two deferral
 * conditions serve both the period totals and the by-id lookups, which keeps a document on the
 * same side in either. Nothing is written and no state is kept between calls beyond the
 * connection's cached statements. Dates are compared as text, which relies on year-month-day
 * order.
 */
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "db/row.h"
#include "invoices/period_filters_store.h"
#include "invoices/vat_reads.h"
#include "ledger/posting.h"

namespace tavorin::invoicing {

using db::real_or_none;
using db::text_or_empty;
using db::text_or_none;
using ledger::gl_amount_column;

namespace {

// Expects category, rate, base, VAT in that column order. read_period_rows takes VAT before base,
// so a SELECT list cannot be moved from one reader to the other unchanged. No rows give an empty
// list.
std::vector<ledger::CashVatLine> read_lines(db::Statement& st) {
  std::vector<ledger::CashVatLine> out;
  while (st.step())
    out.push_back(ledger::CashVatLine{text_or_none(st, 0), gl_amount_column(st, 1), gl_amount_column(st, 2),
                                      gl_amount_column(st, 3)});
  return out;
}

// An issued invoice `i` whose VAT cash VAT defers: issued and in force
// (QUEUED, SUBMITTED, VALIDATED), or STORNED by credit notes all dated after
// the invoice's own month. An invoice counts from its issue whatever its
// e-Factura state, so a later answer of ANAF changes no month already declared.
// An invoice cancelled within its month never deferred anything; one
// cancelled later deferred its VAT in its month, and the credit note adjusts
// it in the credit note's own period, so a later document never changes how
// an earlier month is counted.
std::string invoice_defers_condition() {
  // The month test compares the first seven characters of both dates. An invoice of 2025-03-10
  // with a credit note of 2025-03-28 gives '2025-03' <= '2025-03', so it does not defer; with the
  // note dated 2025-04-02 the subquery finds nothing and it does. Draft and rejected notes are
  // ignored, so a STORNED invoice that has no other note still defers. The text needs the outer
  // alias `i` and takes no parameters, which lets callers number theirs freely.
  return "(i.status != 'DRAFT' AND (i.status IN ('QUEUED','SUBMITTED','VALIDATED') OR (i.status = 'STORNED' AND NOT EXISTS (SELECT 1 FROM invoices s WHERE "
         "s.storno_of_invoice_id = i.id AND s.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED') AND substr(s.issue_date,1,7) <= "
         "substr(i.issue_date,1,7)))))";
}

// A received invoice `ri` whose VAT is deductible on payment: ?4 the company's
// flag (1 or 0) with ?5 / ?6 its window (NULL = open), or its issuer's fiscal
// code among ?7, the JSON list of the cash-VAT partners' codes.
std::string purchase_cash_vat_condition() {
  // Either branch is enough: the company's own window, or a supplier on the list. The code is
  // normalised before the comparison, so ' ro123 ' becomes '123' and matches a list holding "123".
  // A NULL code matches nothing and leaves the decision to the first branch. The numbers start at
  // ?4 because purchase_vat_rows uses ?1 to ?3 for company and period; a caller by id leaves the
  // gap unused.
  return "( (?4 = 1 AND (?5 IS NULL OR ri.issue_date >= ?5) AND (?6 IS NULL OR ri.issue_date <= ?6)) OR EXISTS "
         "(SELECT 1 FROM json_each(?7) p WHERE p.value = REPLACE(UPPER(TRIM(ri.issuer_cui)),'RO','')) )";
}

// Passing the set as one JSON array keeps the SQL text the same for any number of partners. An
// empty set becomes [], for which json_each gives no rows, so no supplier matches. The replace
// handler substitutes bytes that are not valid UTF-8; the default handler would throw and fail the
// whole read.
std::string json_list(const std::set<std::string>& codes) {
  return nlohmann::json(codes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Takes two consecutive parameters, start then end. A missing bound goes in as NULL, which the `IS
// NULL OR` tests in the SQL accept as no limit on that side.
void bind_window(db::Statement& st, int first, const std::optional<std::string>& start,
                 const std::optional<std::string>& end) {
  st.bind(first, start);
  st.bind(first + 1, end);
}

// Fills ?4 to ?7, the numbers fixed in purchase_cash_vat_condition. Call it only on a statement
// that contains that condition: SQLite refuses to bind a parameter number the SQL does not have.
void bind_purchase_cash_vat(db::Statement& st, bool company_cash_vat, const std::optional<std::string>& start,
                            const std::optional<std::string>& end, const std::string& partners_json) {
  st.bind(4, company_cash_vat ? 1 : 0);
  bind_window(st, 5, start, end);
  st.bind(7, partners_json);
}

// Joins series and number without a separator, so "AB" and "12" give "AB12". A missing part adds
// nothing, and the id stands in only when both are empty, so the reference is never blank for a
// row with an id.
std::string received_ref(const db::Statement& st, int id_col, int series_col, int number_col) {
  std::string ref = text_or_empty(st, series_col) + text_or_empty(st, number_col);
  return ref.empty() ? text_or_empty(st, id_col) : ref;
}

// Same fallback as received_ref for a number held in a single column.
std::string issued_ref(const db::Statement& st, int id_col, int number_col) {
  std::string ref = text_or_empty(st, number_col);
  return ref.empty() ? text_or_empty(st, id_col) : ref;
}

// Columns: 0 document id, 1 ref, 2 currency, 3 rate, 4 issue date, 5 category, 6 rate, 7 VAT,
// 8 base, 9 kind; received: 10 the supplier's code.
PeriodVatRows read_period_rows(db::Statement& st) {
  // Splits a join of documents and lines into two lists: a document's fields repeat on each of its
  // rows, so they are taken from the first and skipped after that. Three lines of A and one of B
  // give two documents and four lines, tied together by document_id. A document without lines
  // yields no row here and so appears in neither list.
  PeriodVatRows out;
  std::unordered_set<std::string> seen;
  while (st.step()) {
    // The order is VAT (7) before base (8), following the fields of VatLineRow.
    VatLineRow l{text_or_empty(st, 0), text_or_none(st, 5), gl_amount_column(st, 6), gl_amount_column(st, 7),
                 gl_amount_column(st, 8), text_or_empty(st, 9)};
    // Issued-invoice queries select only ten columns, so the count is tested before column 10 is
    // read; partner_code keeps its empty default for them.
    if (st.column_count() > 10) l.partner_code = text_or_empty(st, 10);
    // The insertion result tells whether this id is new. The COALESCE in the SQL covers a NULL
    // currency, while value_or also covers one stored as something other than text. storno_of
    // stays empty here; credit_notes_of is the read that fills it.
    if (seen.insert(l.document_id).second)
      out.documents.push_back(VatDocument{l.document_id, text_or_empty(st, 1), text_or_none(st, 2).value_or("RON"),
                                          real_or_none(st, 3), text_or_empty(st, 4), {}});
    // Moved last, because the document entry above still reads l.document_id.
    out.lines.push_back(std::move(l));
  }
  return out;
}

}  // namespace

// The whole invoice is read whatever its status or date; choosing which invoices count is left to
// the caller.
std::vector<ledger::CashVatLine> issued_vat_lines(db::Connection& conn, std::string_view invoice_id) {
  auto st = conn.cached(
      "SELECT vat_category, vat_rate, subtotal_amount, vat_amount FROM invoice_line_items WHERE invoice_id = ?1");
  st.bind(1, invoice_id);
  return read_lines(st);
}

// Gives base_amount the place subtotal_amount has for issued invoices, so both sides of the
// cash-VAT split share read_lines.
std::vector<ledger::CashVatLine> received_vat_lines(db::Connection& conn, std::string_view received_invoice_id) {
  auto st = conn.cached(
      "SELECT vat_category, vat_rate, base_amount, vat_amount FROM received_invoice_vat_lines "
      "WHERE received_invoice_id = ?1");
  st.bind(1, received_invoice_id);
  return read_lines(st);
}

// Gathers in one row what decides how a credit note is treated. The EXISTS test is the one
// invoice_defers_condition negates for STORNED invoices; the two must change together, or a credit
// note would adjust VAT that its invoice's month never deferred, or miss VAT that it did. An
// unknown id answers none.
std::optional<CancelledInvoice> cancelled_invoice(db::Connection& conn, std::string_view invoice_id) {
  auto st = conn.cached(
      "SELECT i.issue_date, COALESCE(i.status,'') AS status, COALESCE(i.currency,'RON') AS currency, "
      "i.exchange_rate, COALESCE(i.invoice_kind,'standard'), i.storno_of_invoice_id IS NOT NULL, "
      "CAST(i.total_amount AS REAL) > 0, EXISTS (SELECT 1 FROM invoices s WHERE s.storno_of_invoice_id = i.id AND "
      "s.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED') AND substr(s.issue_date,1,7) <= substr(i.issue_date,1,7)) "
      "FROM invoices i WHERE i.id = ?1");
  st.bind(1, invoice_id);
  if (!st.step()) return std::nullopt;
  // Sets the first four fields by position, so reordering CancelledInvoice changes what they
  // receive; the others are assigned by name.
  CancelledInvoice c{text_or_empty(st, 0), text_or_empty(st, 1), text_or_none(st, 2).value_or("RON"),
                     real_or_none(st, 3)};
  c.invoice_kind = text_or_none(st, 4).value_or("standard");
  c.credit_note = st.get_int(5) != 0;
  c.positive = st.get_int(6) != 0;
  c.cancelled_in_its_month = st.get_int(7) != 0;
  return c;
}

// Starts from every line of the period's issued invoices and, on request, subtracts the deferred
// ones. The caller switches deferral on with leave_out_deferred; from `s` only the window is used.
PeriodVatRows sales_vat_rows(db::Connection& conn, std::string_view company_id, std::string_view from,
                             std::string_view to, bool leave_out_deferred, const ledger::CashVatSettings& s) {
  std::string sql = std::string(
                        "SELECT i.id, COALESCE(NULLIF(i.full_number,''), i.id), COALESCE(i.currency,'RON') as currency, "
                        "i.exchange_rate, i.issue_date, l.vat_category, l.vat_rate, l.vat_amount, l.subtotal_amount, "
                        "COALESCE(l.revenue_kind,'goods') FROM invoice_line_items l "
                        "JOIN invoices i ON i.id = l.invoice_id WHERE") +
                    kIssuedOfPeriod;
  // All parts must hold for a line to drop out. With a window from 2025-01-01 and no end, an 'S'
  // line of a positive VALIDATED invoice of 2025-02-10 is left out, while a 'K' line of the same
  // invoice stays. The total above zero keeps credit notes in the figures of their own period.
  if (leave_out_deferred)
    sql += " AND NOT (TRIM(l.vat_category) = 'S' AND " + invoice_defers_condition() +
           " AND CAST(i.total_amount AS REAL) > 0 AND (?4 IS NULL OR i.issue_date >= ?4) AND (?5 IS NULL OR "
           "i.issue_date <= ?5))";
  auto st = conn.prepare(sql);
  st.bind(1, company_id).bind(2, from).bind(3, to);
  // ?4 and ?5 exist only when the condition above was appended, so binding them without it would
  // fail.
  if (leave_out_deferred) bind_window(st, 4, s.cash_vat_start, s.cash_vat_end);
  return read_period_rows(st);
}

// Narrower than sales_vat_rows: STORNED invoices are out as well as those still waiting for an
// answer, and no cash-VAT rule applies. The columns follow the same layout for read_period_rows.
PeriodVatRows validated_sales_rows(db::Connection& conn, std::string_view company_id, std::string_view from,
                                   std::string_view to) {
  auto st = conn.prepare(
      "SELECT i.id, COALESCE(NULLIF(i.full_number,''), i.id), COALESCE(i.currency,'RON') as currency, "
      "i.exchange_rate, i.issue_date, l.vat_category, l.vat_rate, l.vat_amount, l.subtotal_amount, "
      "COALESCE(l.revenue_kind,'goods') FROM invoice_line_items l "
      "JOIN invoices i ON i.id = l.invoice_id WHERE i.company_id = ?1 AND i.status != 'DRAFT' AND i.status = 'VALIDATED' AND "
      "i.storno_of_invoice_id IS NULL AND i.issue_date >= ?2 AND i.issue_date <= ?3");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return read_period_rows(st);
}

// The purchase counterpart of sales_vat_rows, with the supplier's code as an eleventh column.
// Unlike sales, deferral can come from the supplier alone, so lines may drop out even when the
// company's own flag is off.
PeriodVatRows purchase_vat_rows(db::Connection& conn, std::string_view company_id, std::string_view from,
                                std::string_view to, bool leave_out_deferred, const ledger::CashVatSettings& s,
                                const std::set<std::string>& cash_vat_partners) {
  std::string sql = std::string(
                        "SELECT ri.id, COALESCE(NULLIF(ri.document_number,''), COALESCE(ri.series,'') || COALESCE(ri.number,'')), COALESCE(ri.currency,'RON') as currency, "
                        "ri.exchange_rate, ri.issue_date, vl.vat_category, vl.vat_rate, vl.vat_amount, vl.base_amount, "
                        "COALESCE(ri.intra_eu_kind,''), COALESCE(ri.issuer_cui,'') FROM received_invoice_vat_lines vl JOIN received_invoices ri ON ri.id = vl.received_invoice_id WHERE") +
                    kReceivedOfPeriod;
  // Only standard-rated lines are removed, so a cash-VAT purchase that also has lines of other
  // categories still appears with those. If all its lines are 'S', the document itself disappears
  // from the result.
  if (leave_out_deferred) sql += " AND NOT (TRIM(vl.vat_category) = 'S' AND " + purchase_cash_vat_condition() + ")";
  auto st = conn.prepare(sql);
  st.bind(1, company_id).bind(2, from).bind(3, to);
  if (leave_out_deferred) bind_purchase_cash_vat(st, s.cash_vat, s.cash_vat_start, s.cash_vat_end, json_list(cash_vat_partners));
  // The SQL tries the document number, then series and number, and may still give an empty text;
  // the loop below then puts the id in its place, as the sales query does inside its SQL.
  auto rows = read_period_rows(st);
  for (auto& d : rows.documents)
    if (d.ref.empty()) d.ref = d.id;
  return rows;
}

// Applies the tests of sales_vat_rows to single invoices, so payments are matched with the
// invoices whose VAT was left out there. Ids that are unknown or fail a test are dropped without
// notice, and an id given twice is answered twice. There is no company filter: the ids alone
// decide.
std::vector<VatDocument> cash_vat_sales_among(db::Connection& conn, const std::vector<std::string>& ids,
                                              std::string_view to, const std::optional<std::string>& start,
                                              const std::optional<std::string>& end) {
  auto st = conn.cached(
      "SELECT i.id, i.full_number, COALESCE(i.currency,'RON') AS currency, i.exchange_rate, i.issue_date "
      "FROM invoices i WHERE i.id = ?1 AND " +
      invoice_defers_condition() +
      " AND CAST(i.total_amount AS REAL) > 0 AND (?4 IS NULL OR i.issue_date >= ?4) AND (?5 IS NULL OR "
      "i.issue_date <= ?5)");
  std::vector<VatDocument> out;
  for (const auto& id : ids) {
    // SQLite does not accept new bindings on a statement that has been stepped until it is reset,
    // so this comes first in each round.
    st.reset();
    st.bind(1, id).bind(3, to);
    bind_window(st, 4, start, end);
    if (st.step())
      out.push_back(VatDocument{text_or_empty(st, 0), issued_ref(st, 0, 1), text_or_none(st, 2).value_or("RON"),
                                real_or_none(st, 3), text_or_empty(st, 4), {}});
  }
  return out;
}

// Uses the same deferral condition as purchase_vat_rows, then also requires that the invoice is
// not held for review. The held-for-review fragment is negated as a whole, so it has to remain a
// single bracketed condition. The empty third column is there for received_ref, which joins two
// columns: the SQL has already built the reference, so the second part adds nothing.
std::vector<VatDocument> cash_vat_purchases_among(db::Connection& conn, const std::vector<std::string>& ids,
                                                  bool company_cash_vat, const std::optional<std::string>& start,
                                                  const std::optional<std::string>& end,
                                                  const std::set<std::string>& cash_vat_partners) {
  auto st = conn.cached(
      "SELECT ri.id, COALESCE(NULLIF(ri.document_number,''), COALESCE(ri.series,'') || COALESCE(ri.number,'')), '', "
      "COALESCE(ri.currency,'RON') AS currency, ri.exchange_rate, "
      "ri.issue_date FROM received_invoices ri WHERE ri.id = ?1 AND ri.status != 'REJECTED' AND NOT" +
      std::string(kReceivedHeldForReview) + " AND " + purchase_cash_vat_condition());
  // Serialised once, as the list is the same for each id.
  const std::string partners = json_list(cash_vat_partners);
  std::vector<VatDocument> out;
  for (const auto& id : ids) {
    st.reset();
    st.bind(1, id);
    // Rebound for each id together with ?1, keeping all parameters of a round in one place after
    // the reset.
    bind_purchase_cash_vat(st, company_cash_vat, start, end, partners);
    if (st.step())
      out.push_back(VatDocument{text_or_empty(st, 0), received_ref(st, 0, 1, 2), text_or_none(st, 3).value_or("RON"),
                                real_or_none(st, 4), text_or_empty(st, 5), {}});
  }
  return out;
}

// Requires a total strictly below zero, so a note with a zero or positive total is not returned.
// These are the documents that adjust deferred VAT in their own period, and storno_of leads to the
// invoice that cancelled_invoice describes.
std::vector<VatDocument> credit_notes_of(db::Connection& conn, std::string_view company_id, std::string_view from,
                                         std::string_view to) {
  auto st = conn.prepare(
      "SELECT id, full_number, COALESCE(currency,'RON') AS currency, exchange_rate, issue_date, storno_of_invoice_id "
      "FROM invoices WHERE company_id = ?1 AND storno_of_invoice_id IS NOT NULL AND status IN "
      "('QUEUED','SUBMITTED','VALIDATED','STORNED') AND issue_date >= ?2 AND issue_date <= ?3 AND CAST(total_amount AS REAL) < 0");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<VatDocument> out;
  while (st.step()) {
    // IS NOT NULL in the SQL still lets through a value stored as another type, which reads as
    // none here.
    auto storno = text_or_none(st, 5);
    if (!storno) continue;  // a cancelled-invoice id that cannot be read
    out.push_back(VatDocument{text_or_empty(st, 0), issued_ref(st, 0, 1), text_or_none(st, 2).value_or("RON"),
                              real_or_none(st, 3), text_or_empty(st, 4), *storno});
  }
  return out;
}

namespace {

// COUNT(*) without grouping gives exactly one row even when nothing matches; the 0 is for a
// statement that gives none.
std::int64_t one_count(db::Statement& st) { return st.step() ? st.get_int(0) : 0; }

// Keeps one entry per row: a value that is not text becomes an empty string instead of being
// skipped.
std::vector<std::string> texts(db::Statement& st) {
  std::vector<std::string> out;
  while (st.step()) out.push_back(text_or_empty(st, 0));
  return out;
}

}  // namespace

std::int64_t count_declared_invoices(db::Connection& conn, std::string_view company_id, std::string_view from,
                                     std::string_view to) {
  // The numbering differs from the neighbouring queries: the dates are ?1 and ?2 and the company
  // is ?3, and the bind order below follows it.
  auto st = conn.cached(
      "SELECT COUNT(*) FROM invoices WHERE status != 'DRAFT' AND status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED') AND issue_date >= ?1 AND "
      "issue_date <= ?2 AND company_id = ?3");
  st.bind(1, from).bind(2, to).bind(3, company_id);
  return one_count(st);
}

std::int64_t count_declared_received(db::Connection& conn, std::string_view company_id, std::string_view from,
                                     std::string_view to, bool unparsed_only) {
  // The date that counts is booked_on where set, else the issue date. An invoice issued on
  // 2025-03-30 and booked on 2025-04-05 counts in April, not in March.
  auto st = conn.cached(std::string("SELECT COUNT(*) FROM received_invoices WHERE company_id = ?1 AND COALESCE(booked_on, issue_date) >= ?2 "
                                    "AND COALESCE(booked_on, issue_date) <= ?3 AND status != 'REJECTED'") +
                        (unparsed_only ? " AND net_amount IS NULL" : ""));
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return one_count(st);
}

// Compares the VAT an invoice states with the sum of its stored lines. The amounts come out of
// SQLite as one text such as "9.50;8.50" and are added as decimals here. Invoices with a NULL or
// blank stated VAT are not checked, since there is nothing to compare with.
BreakdownGaps received_breakdown_gaps(db::Connection& conn, std::string_view company_id, std::string_view from,
                                      std::string_view to) {
  // Exact decimals, not REAL sums: a gap of exactly 1.00 must not count. The
  // buyer's own VAT on reverse-charge lines is no part of the supplier's VAT.
  auto st = conn.cached(
      std::string("SELECT ri.vat_amount, (SELECT GROUP_CONCAT(CAST(vl.vat_amount AS TEXT), ';') FROM received_invoice_vat_lines "
                  "vl WHERE vl.received_invoice_id = ri.id AND vl.self_assessed = 0) FROM received_invoices ri WHERE") +
      kReceivedOfPeriod + " AND ri.vat_amount IS NOT NULL AND TRIM(ri.vat_amount) != ''");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  BreakdownGaps out;
  const support::Decimal one = support::Decimal::from_int(1);
  while (st.step()) {
    const support::Decimal stated = gl_amount_column(st, 0);
    // Starts at zero and stays there when the invoice has no lines: GROUP_CONCAT then gives NULL,
    // `parts` is empty, the loop is skipped and the gap is the whole stated VAT.
    support::Decimal lines;
    const std::string parts = text_or_empty(st, 1);
    std::size_t at = 0;
    while (at <= parts.size() && !parts.empty()) {
      // Cuts out the piece up to the next semicolon, or up to the end for the last one. For
      // "9.50;8.50" the first pass takes "9.50" and moves to position 5, the second finds no
      // semicolon, takes "8.50" and stops.
      const std::size_t semi = parts.find(';', at);
      lines += support::parse_decimal_or_zero(std::string_view(parts).substr(at, semi == std::string::npos ? std::string::npos : semi - at));
      if (semi == std::string::npos) break;
      at = semi + 1;
    }
    // Absolute, so lines above the stated VAT count like lines below it and gaps of opposite sign
    // do not cancel out in the sum. Stated 19.00 against 18.00 gives 1.00 and is not counted;
    // against 17.99 it gives 1.01 and is.
    const support::Decimal gap = (stated - lines).abs();
    if (gap > one) {
      ++out.count;
      out.difference += gap;
    }
  }
  return out;
}

std::vector<HeldBackReceived> received_held_for_review(db::Connection& conn, std::string_view company_id,
                                                       std::string_view from, std::string_view to) {
  // Uses the same held-for-review fragment that cash_vat_purchases_among negates, so an invoice
  // listed here cannot also be answered there. The VAT is cast to text because text_or_empty gives
  // an empty string for a number, which would look like no stated VAT.
  auto st = conn.cached(
      std::string("SELECT ri.id, COALESCE(NULLIF(COALESCE(NULLIF(ri.document_number,''), COALESCE(ri.series,'') || "
                  "COALESCE(ri.number,'')), ''), ri.id), ri.issuer_name, ri.issuer_cui, ri.issue_date, ri.total_check, "
                  "CAST(ri.vat_amount AS TEXT), COALESCE(ri.currency,'RON') FROM received_invoices ri WHERE") +
      kReceivedOfPeriod + " AND" + kReceivedHeldForReview + " ORDER BY ri.issue_date, ri.id");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<HeldBackReceived> out;
  while (st.step())
    out.push_back(HeldBackReceived{text_or_empty(st, 0), text_or_empty(st, 1), text_or_empty(st, 2),
                                   text_or_empty(st, 3), text_or_empty(st, 4), text_or_empty(st, 5),
                                   text_or_empty(st, 6), text_or_empty(st, 7)});
  return out;
}

std::int64_t count_storno_with_draft_note(db::Connection& conn, std::string_view company_id, std::string_view from,
                                          std::string_view to) {
  // Both subqueries look at the notes of the same invoice. One with a draft and a QUEUED note is
  // not counted, because a note is already on its way; one with two drafts counts once, as EXISTS
  // adds no rows.
  auto st = conn.cached(
      "SELECT COUNT(*) FROM invoices i WHERE i.company_id = ?1 AND i.status != 'DRAFT' AND i.status = 'STORNED' AND i.issue_date >= ?2 AND "
      "i.issue_date <= ?3 AND EXISTS ( SELECT 1 FROM invoices cn WHERE cn.storno_of_invoice_id = i.id AND "
      "cn.status = 'DRAFT') AND NOT EXISTS ( SELECT 1 FROM invoices cn2 WHERE cn2.storno_of_invoice_id = i.id AND "
      "cn2.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED'))");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return one_count(st);
}

std::int64_t count_invoices_at_anaf(db::Connection& conn, std::string_view company_id, std::string_view from,
                                    std::string_view to) {
  // These statuses are also part of count_declared_invoices, so the two counts overlap and must
  // not be added together.
  auto st = conn.cached(
      "SELECT COUNT(*) FROM invoices WHERE company_id = ?1 AND status != 'DRAFT' AND status IN ('QUEUED','SUBMITTED') AND "
      "issue_date >= ?2 AND issue_date <= ?3");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return one_count(st);
}

std::vector<CurrencyDocument> foreign_currency_documents(db::Connection& conn, std::string_view company_id,
                                                         std::string_view from, std::string_view to) {
  // Both halves share ?1 to ?3 and must keep the same column order. ORDER BY applies to the whole
  // union and names columns by position: the received flag, the issue date, then the id to settle
  // equal dates. A NULL currency counts as RON and is left out, while a blank one differs from
  // 'RON' and is returned.
  auto st = conn.cached(
      std::string("SELECT 0, i.id, COALESCE(NULLIF(i.full_number,''), i.id), i.issue_date, COALESCE(i.currency,'RON'), "
                  "i.exchange_rate FROM invoices i WHERE") +
      kIssuedOfPeriod +
      " AND UPPER(TRIM(COALESCE(i.currency,'RON'))) != 'RON' "
      "UNION ALL SELECT 1, ri.id, COALESCE(NULLIF(COALESCE(ri.series,'') || COALESCE(ri.number,''), ''), ri.id), "
      "ri.issue_date, COALESCE(ri.currency,'RON'), ri.exchange_rate FROM received_invoices ri WHERE" +
      kReceivedOfPeriod + " AND UPPER(TRIM(COALESCE(ri.currency,'RON'))) != 'RON' ORDER BY 1, 4, 2");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<CurrencyDocument> out;
  while (st.step())
    out.push_back(CurrencyDocument{st.get_int(0) != 0, text_or_empty(st, 1), text_or_empty(st, 2),
                                   text_or_empty(st, 3), text_or_empty(st, 4), real_or_none(st, 5)});
  return out;
}

std::vector<RejectedAt> rejected_times(db::Connection& conn, std::string_view company_id, std::string_view from,
                                       std::string_view to) {
  // A NULL time becomes 0 in the SQL; a time stored as anything but an integer becomes 0 when the
  // row is read, so the caller has one value to test for "not recorded".
  auto st = conn.cached(
      "SELECT issue_date, COALESCE(anaf_rejected_at, 0) FROM invoices WHERE company_id = ?1 AND status != 'DRAFT' AND status = 'REJECTED' "
      "AND issue_date >= ?2 AND issue_date <= ?3");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<RejectedAt> out;
  while (st.step()) out.push_back(RejectedAt{text_or_empty(st, 0), st.column_type(1) == SQLITE_INTEGER ? st.get_int(1) : 0});
  return out;
}

std::vector<std::string> declared_client_codes(db::Connection& conn, std::string_view company_id,
                                               std::string_view from, std::string_view to) {
  // DISTINCT works on the codes as stored, so "RO123" and "123" are two entries. Invoices without
  // a matching contact drop out through the join.
  auto st = conn.cached(std::string("SELECT DISTINCT c.cui FROM contacts c JOIN invoices i ON i.contact_id = c.id WHERE") +
                        kIssuedOfPeriod + " AND c.country = 'RO' AND c.cui IS NOT NULL AND TRIM(c.cui) != ''");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return texts(st);
}

std::vector<std::string> declared_supplier_codes(db::Connection& conn, std::string_view company_id,
                                                 std::string_view from, std::string_view to) {
  // Places invoices by booked_on before issue date, as count_declared_received does, so both
  // describe the same set of documents.
  auto st = conn.cached(
      "SELECT DISTINCT issuer_cui FROM received_invoices WHERE company_id = ?1 AND COALESCE(booked_on, issue_date) >= ?2 AND "
      "COALESCE(booked_on, issue_date) <= ?3 AND status != 'REJECTED' AND issuer_cui IS NOT NULL AND TRIM(issuer_cui) != ''");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return texts(st);
}

// Counts invoices, not lines: DISTINCT makes an invoice with four lines at 19 % count once. The
// cast to REAL lets rates stored as 19, '19' or '19.00' all match.
FormerRateCounts former_rate_counts(db::Connection& conn, std::string_view company_id, std::string_view from,
                                    std::string_view to) {
  FormerRateCounts out;
  auto s = conn.cached(
      std::string("SELECT COUNT(DISTINCT i.id) FROM invoice_line_items l JOIN invoices i ON i.id = l.invoice_id WHERE") +
      kIssuedOfPeriod + " AND l.vat_category = 'S' AND CAST(l.vat_rate AS REAL) IN (19.0, 5.0)");
  s.bind(1, company_id).bind(2, from).bind(3, to);
  out.sales = one_count(s);
  auto p = conn.cached(std::string("SELECT COUNT(DISTINCT ri.id) FROM received_invoice_vat_lines vl JOIN received_invoices ri "
                                    "ON ri.id = vl.received_invoice_id WHERE") +
                        kReceivedOfPeriod + " AND vl.vat_category = 'S' AND CAST(vl.vat_rate AS REAL) IN (19.0, 9.0, 5.0)");
  p.bind(1, company_id).bind(2, from).bind(3, to);
  out.purchases = one_count(p);
  return out;
}

PeriodVatRows intra_eu_goods_sold(db::Connection& conn, std::string_view company_id, std::string_view from,
                                  std::string_view to) {
  // An unset revenue kind passes as goods, both in the filter and in the column returned, so the
  // caller never sees it empty. The category must be exactly 'K', without trimming.
  auto st = conn.cached(
      std::string("SELECT i.id, COALESCE(NULLIF(i.full_number,''), i.id), COALESCE(i.currency,'RON'), i.exchange_rate, "
                  "i.issue_date, li.vat_category, li.vat_rate, li.vat_amount, li.subtotal_amount, "
                  "COALESCE(li.revenue_kind,'goods') FROM invoice_line_items li JOIN invoices i ON li.invoice_id = i.id WHERE") +
      kIssuedOfPeriod + " AND li.vat_category = 'K' AND COALESCE(li.revenue_kind,'goods') IN ('goods','product')");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return read_period_rows(st);
}

PeriodVatRows intra_eu_goods_bought(db::Connection& conn, std::string_view company_id, std::string_view from,
                                    std::string_view to) {
  // The kind is a property of the whole received invoice, so either all of its 'K' lines are taken
  // or none. Only ten columns are selected, so partner_code stays empty in these rows.
  auto st = conn.cached(
      std::string("SELECT ri.id, COALESCE(NULLIF(ri.document_number,''), COALESCE(ri.series,'') || COALESCE(ri.number,'')), COALESCE(ri.currency,'RON'), "
                  "ri.exchange_rate, ri.issue_date, vl.vat_category, vl.vat_rate, vl.vat_amount, vl.base_amount, "
                  "COALESCE(ri.intra_eu_kind,'goods') FROM received_invoice_vat_lines vl JOIN received_invoices ri ON "
                  "vl.received_invoice_id = ri.id WHERE") +
      kReceivedOfPeriod + " AND vl.vat_category = 'K' AND COALESCE(ri.intra_eu_kind,'goods') = 'goods'");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  auto rows = read_period_rows(st);
  for (auto& d : rows.documents)
    if (d.ref.empty()) d.ref = d.id;
  return rows;
}

// None means either that no such invoice exists or that its date is not stored as text; the caller
// cannot tell the two apart.
std::optional<std::string> issued_issue_date(db::Connection& conn, std::string_view invoice_id) {
  auto st = conn.cached("SELECT issue_date FROM invoices WHERE id = ?1");
  st.bind(1, invoice_id);
  return st.step() ? text_or_none(st, 0) : std::nullopt;
}

std::optional<std::string> received_issue_date(db::Connection& conn, std::string_view received_invoice_id) {
  auto st = conn.cached("SELECT issue_date FROM received_invoices WHERE id = ?1");
  st.bind(1, received_invoice_id);
  return st.step() ? text_or_none(st, 0) : std::nullopt;
}

namespace {

// Shared by the issued and the received query, which must both give id, reference, currency, rate,
// total, partner code and credited invoice in this order. An empty reference is replaced by the id
// here, so neither query has to do it.
std::vector<ForeignDocument> read_foreign(db::Statement& st) {
  std::vector<ForeignDocument> out;
  while (st.step()) {
    ForeignDocument d;
    d.id = text_or_empty(st, 0);
    d.ref = text_or_empty(st, 1);
    if (d.ref.empty()) d.ref = d.id;
    d.currency = text_or_empty(st, 2);
    // The stored rate goes through ledger::usable_rate, so the revaluation gets the rate by the
    // ledger's own rule and not the raw column.
    d.exchange_rate = ledger::usable_rate(real_or_none(st, 3));
    d.total = gl_amount_column(st, 4);
    d.partner_cui = text_or_none(st, 5);
    d.storno_of = text_or_empty(st, 6);
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace

std::vector<ForeignDocument> foreign_issued_through(db::Connection& conn, std::string_view company_id,
                                                    std::string_view through) {
  // There is no lower date limit, because a document from an earlier year can still be open at the
  // month end. The LEFT JOIN keeps invoices without a contact; their partner code is then none.
  // The order by date and id makes the result repeatable.
  auto st = conn.cached(
      "SELECT i.id, i.full_number, UPPER(TRIM(i.currency)), i.exchange_rate, CAST(i.total_amount AS TEXT), c.cui, "
      "COALESCE(TRIM(i.storno_of_invoice_id),'') FROM invoices i LEFT JOIN contacts c ON c.id = i.contact_id "
      "WHERE i.company_id = ?1 AND i.status != 'DRAFT' AND i.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED') AND i.currency IS NOT NULL AND "
      "UPPER(TRIM(i.currency)) NOT IN ('RON','') AND i.issue_date <= ?2 ORDER BY i.issue_date, i.id");
  st.bind(1, company_id).bind(2, through);
  return read_foreign(st);
}

std::vector<ForeignDocument> foreign_received_through(db::Connection& conn, std::string_view company_id,
                                                      std::string_view through) {
  // The constant '' fills the credited-invoice column that read_foreign expects, so storno_of is
  // empty for received documents. The limit applies to booked_on before issue date: an invoice
  // issued on 2025-03-30 but booked on 2025-04-05 is missing through 2025-03-31. Sorting still
  // goes by issue date.
  auto st = conn.cached(
      "SELECT r.id, COALESCE(NULLIF(r.document_number,''), COALESCE(r.series,'') || COALESCE(r.number,'')), UPPER(TRIM(r.currency)), r.exchange_rate, "
      "CAST(r.total_amount AS TEXT), r.issuer_cui, '' FROM received_invoices r WHERE r.company_id = ?1 AND "
      "r.status != 'REJECTED' AND r.net_amount IS NOT NULL AND r.currency IS NOT NULL AND "
      "UPPER(TRIM(r.currency)) NOT IN ('RON','') AND COALESCE(r.booked_on, r.issue_date) <= ?2 ORDER BY r.issue_date, r.id");
  st.bind(1, company_id).bind(2, through);
  return read_foreign(st);
}

}  // namespace tavorin::invoicing
