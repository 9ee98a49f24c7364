/*
 * Reads from SQLite the documents, VAT lines and payments that a period's VAT figures are computed
 * from. Two functions supply SQL conditions that the queries splice in, so the lines held back
 * from a period and the documents found through their payments follow the same rule. The
 * conditions use fixed table aliases and, for purchases, fixed parameter numbers, which each query
 * has to provide. The company's flag and window, loaded from its settings row, come back in as
 * arguments of the later reads.
 */
#include "ledger/vat_aggregates_store.h"

#include <unordered_set>

#include "ledger/cash_vat_store.h"

namespace tavorin::ledger::vat_aggregates_store {

using cash_vat_store::amount_column;
using cash_vat_store::real_or_none;
using cash_vat_store::text_or_empty;
using cash_vat_store::text_or_none;

// The query that takes this in must alias invoices as i. The first seven characters of a date are
// its month: a STORNED invoice of 2024-03-10 with a credit note of 2024-03-28 does not defer,
// while with one of 2024-04-02 the test 2024-04 <= 2024-03 fails and the invoice still defers. The
// outer brackets keep the OR whole when the text is joined with AND.
std::string invoice_defers_condition() {
  return "(i.status = 'VALIDATED' OR (i.status = 'STORNED' AND NOT EXISTS (SELECT 1 FROM invoices s WHERE "
         "s.storno_of_invoice_id = i.id AND s.status IN ('VALIDATED','STORNED') AND substr(s.issue_date,1,7) <= "
         "substr(i.issue_date,1,7))))";
}

// Parameters ?4 to ?6 belong to this text, so a query's own stop at ?3. Either branch is enough: a
// purchase from a cash-VAT supplier matches even when the company's flag is 0, and the window then
// plays no part. Both codes are reduced alike, so ' ro123 ' and '123' compare as equal.
std::string purchase_cash_vat_condition() {
  return "( (?4 = 1 AND (?5 IS NULL OR ri.issue_date >= ?5) AND (?6 IS NULL OR ri.issue_date <= ?6)) OR EXISTS "
         "(SELECT 1 FROM contacts c WHERE c.company_id = ri.company_id AND REPLACE(UPPER(TRIM(c.cui)),'RO','') = "
         "REPLACE(UPPER(TRIM(ri.issuer_cui)),'RO','') AND c.cash_vat = 1) )";
}

std::optional<CashVatSettings> company_cash_vat_settings(db::Connection& conn, std::string_view company_id) {
  auto st = conn.prepare("SELECT cash_vat, cash_vat_start, cash_vat_end FROM companies WHERE id = ?1 LIMIT 1");
  st.bind(1, company_id);
  if (!st.step()) return std::nullopt;
  CashVatSettings s;
  s.cash_vat = st.column_type(0) == SQLITE_INTEGER && st.get_int(0) != 0;
  auto date = [&](int col) -> std::optional<std::string> {
    auto t = text_or_none(st, col);
    // An empty date must become none, which leaves that side of the window open. Bound as '', the
    // end test issue_date <= '' would fail for every dated document.
    if (t && t->empty()) return std::nullopt;
    return t;
  };
  s.cash_vat_start = date(1);
  s.cash_vat_end = date(2);
  return s;
}

bool any_cash_vat_contact(db::Connection& conn, std::string_view company_id) {
  auto st = conn.prepare("SELECT EXISTS(SELECT 1 FROM contacts WHERE company_id = ?1 AND cash_vat = 1)");
  st.bind(1, company_id);
  return st.step() && st.get_int(0) != 0;
}

namespace {

std::string received_ref(const db::Statement& st, int id_col, int series_col, int number_col) {
  // Series AB and number 12 give AB12; the id stands in only when both are empty.
  std::string ref = text_or_empty(st, series_col) + text_or_empty(st, number_col);
  return ref.empty() ? text_or_empty(st, id_col) : ref;
}

std::string issued_ref(const db::Statement& st, int id_col, int number_col) {
  std::string ref = text_or_empty(st, number_col);
  return ref.empty() ? text_or_empty(st, id_col) : ref;
}

void bind_window(db::Statement& st, int first, const std::optional<std::string>& start,
                 const std::optional<std::string>& end) {
  st.bind(first, start);
  st.bind(first + 1, end);
}

// Columns: 0 document id, 1 ref, 2 currency, 3 rate, 4 issue date, 5 category, 6 rate, 7 VAT.
PeriodVatRows read_period_rows(db::Statement& st) {
  PeriodVatRows out;
  // The joins return one row per VAT line, so a document with three lines comes up three times;
  // the set lets it into documents once while all three lines are kept.
  std::unordered_set<std::string> seen;
  while (st.step()) {
    VatLineRow l{text_or_empty(st, 0), text_or_none(st, 5), amount_column(st, 6), amount_column(st, 7)};
    if (seen.insert(l.document_id).second)
      out.documents.push_back(VatDocument{l.document_id, text_or_empty(st, 1), text_or_none(st, 2).value_or("RON"),
                                          real_or_none(st, 3), text_or_empty(st, 4), {}});
    out.lines.push_back(std::move(l));
  }
  return out;
}

}  // namespace

PeriodVatRows sales_vat_rows(db::Connection& conn, std::string_view company_id, std::string_view from,
                             std::string_view to, bool leave_out_deferred, const CashVatSettings& s) {
  std::string sql =
      "SELECT i.id, COALESCE(NULLIF(i.full_number,''), i.id), COALESCE(i.currency,'RON') as currency, "
      "i.exchange_rate, i.issue_date, l.vat_category, l.vat_rate, l.vat_amount FROM invoice_line_items l "
      "JOIN invoices i ON i.id = l.invoice_id WHERE i.company_id = ?1 AND i.status IN ('VALIDATED','STORNED') AND "
      "i.issue_date >= ?2 AND i.issue_date <= ?3";
  // The test is made per line, so an invoice with an S line and an E line keeps the E line. A
  // total of zero or less never counts as deferred, which keeps negative credit notes in the
  // figures of their own period.
  if (leave_out_deferred)
    sql += " AND NOT (TRIM(l.vat_category) = 'S' AND " + invoice_defers_condition() +
           " AND CAST(i.total_amount AS REAL) > 0 AND (?4 IS NULL OR i.issue_date >= ?4) AND (?5 IS NULL OR "
           "i.issue_date <= ?5))";
  auto st = conn.prepare(sql);
  st.bind(1, company_id).bind(2, from).bind(3, to);
  // ?4 and ?5 are in the SQL only when the exclusion was added; SQLite rejects a bind to a
  // parameter the statement lacks.
  if (leave_out_deferred) bind_window(st, 4, s.cash_vat_start, s.cash_vat_end);
  return read_period_rows(st);
}

PeriodVatRows purchase_vat_rows(db::Connection& conn, std::string_view company_id, std::string_view from,
                                std::string_view to, bool leave_out_deferred, const CashVatSettings& s) {
  std::string sql =
      "SELECT ri.id, COALESCE(ri.series,'') || COALESCE(ri.number,''), COALESCE(ri.currency,'RON') as currency, "
      "ri.exchange_rate, ri.issue_date, vl.vat_category, vl.vat_rate, vl.vat_amount FROM received_invoice_vat_lines "
      "vl JOIN received_invoices ri ON ri.id = vl.received_invoice_id WHERE ri.company_id = ?1 AND ri.issue_date >= "
      "?2 AND ri.issue_date <= ?3 AND ri.status != 'REJECTED'";
  if (leave_out_deferred) sql += " AND NOT (TRIM(vl.vat_category) = 'S' AND " + purchase_cash_vat_condition() + ")";
  auto st = conn.prepare(sql);
  st.bind(1, company_id).bind(2, from).bind(3, to);
  if (leave_out_deferred) {
    // The condition compares ?4 with 1, so the window moves to ?5 and ?6, one place later than in
    // the sales query.
    st.bind(4, s.cash_vat ? 1 : 0);
    bind_window(st, 5, s.cash_vat_start, s.cash_vat_end);
  }
  auto rows = read_period_rows(st);
  // Series and number join to an empty string when both are missing, so the id is put in here.
  for (auto& d : rows.documents)
    if (d.ref.empty()) d.ref = d.id;
  return rows;
}

std::vector<VatDocument> cash_vat_sales_paid_in(db::Connection& conn, std::string_view company_id,
                                                std::string_view from, std::string_view to,
                                                const std::optional<std::string>& start,
                                                const std::optional<std::string>& end) {
  // The period limits the payment day, not the issue date: an invoice of January paid in March is
  // returned for March. Cutting paid_at to ten characters keeps 2024-03-31T18:00 inside a period
  // ending 2024-03-31. DISTINCT returns an invoice once however many payments it had.
  auto st = conn.prepare(
      "SELECT DISTINCT i.id, i.full_number, COALESCE(i.currency,'RON') AS currency, i.exchange_rate, i.issue_date "
      "FROM payments p JOIN invoices i ON i.id = p.invoice_id WHERE p.company_id = ?1 AND substr(p.paid_at,1,10) >= "
      "?2 AND substr(p.paid_at,1,10) <= ?3 AND " +
      invoice_defers_condition() +
      " AND CAST(i.total_amount AS REAL) > 0 AND (?4 IS NULL OR i.issue_date >= ?4) AND (?5 IS NULL OR "
      "i.issue_date <= ?5)");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  bind_window(st, 4, start, end);
  std::vector<VatDocument> out;
  while (st.step())
    out.push_back(VatDocument{text_or_empty(st, 0), issued_ref(st, 0, 1), text_or_none(st, 2).value_or("RON"),
                              real_or_none(st, 3), text_or_empty(st, 4), {}});
  return out;
}

std::vector<VatDocument> cash_vat_purchases_paid_in(db::Connection& conn, std::string_view company_id,
                                                    std::string_view from, std::string_view to, bool company_cash_vat,
                                                    const std::optional<std::string>& start,
                                                    const std::optional<std::string>& end) {
  auto st = conn.prepare(
      "SELECT DISTINCT ri.id, ri.series, ri.number, COALESCE(ri.currency,'RON') AS currency, ri.exchange_rate, "
      "ri.issue_date FROM received_invoice_payments rp JOIN received_invoices ri ON ri.id = rp.received_invoice_id "
      "WHERE rp.company_id = ?1 AND substr(rp.paid_at,1,10) >= ?2 AND substr(rp.paid_at,1,10) <= ?3 AND "
      "ri.status != 'REJECTED' AND " +
      purchase_cash_vat_condition());
  st.bind(1, company_id).bind(2, from).bind(3, to).bind(4, company_cash_vat ? 1 : 0);
  bind_window(st, 5, start, end);
  std::vector<VatDocument> out;
  // The reference takes two columns here, so currency, rate and date sit one place further right
  // than in the sales query.
  while (st.step())
    out.push_back(VatDocument{text_or_empty(st, 0), received_ref(st, 0, 1, 2), text_or_none(st, 3).value_or("RON"),
                              real_or_none(st, 4), text_or_empty(st, 5), {}});
  return out;
}

namespace {

std::vector<PaidAmount> read_paid(db::Statement& st) {
  std::vector<PaidAmount> out;
  while (st.step()) out.push_back(PaidAmount{amount_column(st, 0), text_or_empty(st, 1)});
  return out;
}

}  // namespace

std::vector<PaidAmount> issued_payments_until(db::Connection& conn, std::string_view invoice_id, std::string_view to) {
  // There is no lower bound, so payments made before the period count too. The id settles the
  // order of payments made on the same day.
  auto st = conn.cached(
      "SELECT amount, paid_at FROM payments WHERE invoice_id = ?1 AND substr(paid_at,1,10) <= ?2 "
      "ORDER BY substr(paid_at,1,10), id");
  st.bind(1, invoice_id).bind(2, to);
  return read_paid(st);
}

std::vector<PaidAmount> received_payments_until(db::Connection& conn, std::string_view received_invoice_id,
                                                std::string_view to) {
  auto st = conn.cached(
      "SELECT amount, paid_at FROM received_invoice_payments WHERE received_invoice_id = ?1 AND "
      "substr(paid_at,1,10) <= ?2 ORDER BY substr(paid_at,1,10), id");
  st.bind(1, received_invoice_id).bind(2, to);
  return read_paid(st);
}

std::vector<VatDocument> credit_notes_of(db::Connection& conn, std::string_view company_id, std::string_view from,
                                         std::string_view to) {
  // Credit notes are picked by their own issue date, whatever the date of the invoice they cancel;
  // storno_of carries that invoice's id.
  auto st = conn.prepare(
      "SELECT id, full_number, COALESCE(currency,'RON') AS currency, exchange_rate, issue_date, storno_of_invoice_id "
      "FROM invoices WHERE company_id = ?1 AND storno_of_invoice_id IS NOT NULL AND status IN "
      "('VALIDATED','STORNED') AND issue_date >= ?2 AND issue_date <= ?3 AND CAST(total_amount AS REAL) < 0");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<VatDocument> out;
  while (st.step()) {
    auto storno = text_or_none(st, 5);
    if (!storno) continue;  // a cancelled-invoice id that cannot be read
    out.push_back(VatDocument{text_or_empty(st, 0), issued_ref(st, 0, 1), text_or_none(st, 2).value_or("RON"),
                              real_or_none(st, 3), text_or_empty(st, 4), *storno});
  }
  return out;
}

}  // namespace tavorin::ledger::vat_aggregates_store
