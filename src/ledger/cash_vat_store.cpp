/*
 * Runs the SELECTs behind the cash-VAT figures and turns their rows into plain values. Each
 * function prepares or reuses a statement, binds its parameters, steps it and builds its result
 * before returning. Amounts pass through one shared column reader, so they follow one rule for
 * NULLs and storage types. Finding no row is an ordinary outcome: an empty vector, an empty
 * optional or default settings.
 */
#include "ledger/cash_vat_store.h"

#include "ledger/posting.h"

namespace tavorin::ledger::cash_vat_store {

// The storage type is tested before the text is fetched, because SQLite may convert a value when
// it is read as text. NULL, INTEGER and REAL cells give a default Decimal without being parsed.
Decimal amount_column(const db::Statement& st, int col) {
  if (st.column_type(col) != SQLITE_TEXT) return Decimal{};
  const auto v = st.opt_text_view(col);
  return v ? parse_gl_amount(*v) : Decimal{};
}

namespace {

// Columns are taken by position: category, rate, base, VAT. A SELECT passed here must keep that
// order, whatever its columns are called. Neither caller sorts, so the order of the lines is
// unspecified.
std::vector<CashVatLine> read_lines(db::Statement& st) {
  std::vector<CashVatLine> out;
  while (st.step())
    out.push_back(CashVatLine{text_or_none(st, 0), amount_column(st, 1), amount_column(st, 2), amount_column(st, 3)});
  return out;
}

std::vector<Decimal> read_amounts(db::Statement& st) {
  std::vector<Decimal> out;
  while (st.step()) out.push_back(amount_column(st, 0));
  return out;
}

}  // namespace

std::vector<CashVatLine> issued_lines(db::Connection& conn, std::string_view invoice_id) {
  auto st = conn.cached(
      "SELECT vat_category, vat_rate, subtotal_amount, vat_amount FROM invoice_line_items WHERE invoice_id = ?1");
  st.bind(1, invoice_id);
  return read_lines(st);
}

std::vector<CashVatLine> received_lines(db::Connection& conn, std::string_view received_invoice_id) {
  auto st = conn.cached(
      "SELECT vat_category, vat_rate, base_amount, vat_amount FROM received_invoice_vat_lines "
      "WHERE received_invoice_id = ?1");
  st.bind(1, received_invoice_id);
  return read_lines(st);
}

// Payments are ordered by day, then by id, and the cut is strict. For payment "b" on 2025-03-10,
// payment "a" of that day counts, while "b" itself and "c" do not, whatever their times.
std::vector<Decimal> issued_amounts_paid_before(db::Connection& conn, std::string_view invoice_id,
                                                std::string_view paid_at, std::string_view payment_id) {
  auto st = conn.cached(
      "SELECT amount FROM payments WHERE invoice_id = ?1 AND (substr(paid_at,1,10) < substr(?2,1,10) OR "
      "(substr(paid_at,1,10) = substr(?2,1,10) AND id < ?3))");
  st.bind(1, invoice_id).bind(2, paid_at).bind(3, payment_id);
  return read_amounts(st);
}

std::vector<Decimal> received_amounts_paid_before(db::Connection& conn, std::string_view received_invoice_id,
                                                  std::string_view paid_at, std::string_view payment_id) {
  auto st = conn.cached(
      "SELECT amount FROM received_invoice_payments WHERE received_invoice_id = ?1 AND "
      "(substr(paid_at,1,10) < substr(?2,1,10) OR (substr(paid_at,1,10) = substr(?2,1,10) AND id < ?3))");
  st.bind(1, received_invoice_id).bind(2, paid_at).bind(3, payment_id);
  return read_amounts(st);
}

std::vector<PaymentRow> issued_payments_up_to(db::Connection& conn, std::string_view invoice_id,
                                              std::string_view date) {
  // Cutting both sides to ten characters keeps the whole last day: 2025-03-31T18:00 passes for
  // 2025-03-31, though the full text would sort after it.
  auto st = conn.cached(
      "SELECT id, paid_at, amount FROM payments WHERE invoice_id = ?1 AND substr(paid_at,1,10) <= substr(?2,1,10) "
      "ORDER BY paid_at, id");
  st.bind(1, invoice_id).bind(2, date);
  std::vector<PaymentRow> out;
  while (st.step()) out.push_back(PaymentRow{text_or_empty(st, 0), text_or_empty(st, 1), amount_column(st, 2)});
  return out;
}

std::optional<CancelledInvoice> cancelled_invoice(db::Connection& conn, std::string_view invoice_id) {
  // The EXISTS compares months: for an invoice of 2025-03-20, a storno dated 2025-03-31 sets the
  // flag and one dated 2025-04-01 does not. The CAST makes the sign test numeric; as text, "0.00"
  // would sort after "0".
  auto st = conn.cached(
      "SELECT i.issue_date, COALESCE(i.status,'') AS status, COALESCE(i.currency,'RON') AS currency, "
      "i.exchange_rate, COALESCE(i.invoice_kind,'standard'), i.storno_of_invoice_id IS NOT NULL, "
      "CAST(i.total_amount AS REAL) > 0, EXISTS (SELECT 1 FROM invoices s WHERE s.storno_of_invoice_id = i.id AND "
      "s.status IN ('VALIDATED','STORNED') AND substr(s.issue_date,1,7) <= substr(i.issue_date,1,7)) "
      "FROM invoices i WHERE i.id = ?1");
  st.bind(1, invoice_id);
  // Empty means an unknown id. Status is not filtered here, so callers must check it themselves.
  if (!st.step()) return std::nullopt;
  CancelledInvoice c{text_or_empty(st, 0), text_or_empty(st, 1), text_or_none(st, 2).value_or("RON"),
                     real_or_none(st, 3)};
  c.invoice_kind = text_or_none(st, 4).value_or("standard");
  c.credit_note = st.get_int(5) != 0;
  c.positive = st.get_int(6) != 0;
  c.cancelled_in_its_month = st.get_int(7) != 0;
  return c;
}

CashVatSettings company_settings(db::Connection& conn, std::string_view company_id) {
  auto st = conn.cached("SELECT cash_vat, cash_vat_start, cash_vat_end FROM companies WHERE id = ?1");
  st.bind(1, company_id);
  CashVatSettings s;
  if (!st.step()) return s;
  // A NULL or a text "1" leaves the setting off.
  s.cash_vat = st.column_type(0) == SQLITE_INTEGER && st.get_int(0) != 0;
  auto date = [&](int col) -> std::optional<std::string> {
    auto t = text_or_none(st, col);
    // An empty date text counts as no date, just like NULL.
    if (t && t->empty()) return std::nullopt;
    return t;
  };
  s.cash_vat_start = date(1);
  s.cash_vat_end = date(2);
  return s;
}

std::optional<std::string> month_end_rate_text(db::Connection& conn, std::string_view company_id,
                                               std::string_view invoice_id, std::string_view kind,
                                               std::string_view period) {
  auto st = conn.prepare(
      "SELECT month_end_rate FROM fx_revaluation WHERE company_id = ?1 AND invoice_id = ?2 AND invoice_kind = ?3 "
      "AND period < ?4 ORDER BY period DESC LIMIT 1");
  st.bind(1, company_id).bind(2, invoice_id).bind(3, kind).bind(4, period);
  if (!st.step()) return std::nullopt;
  const int t = st.column_type(0);
  if (t == SQLITE_TEXT) return st.get_text(0);
  // A rate stored as a number is read through its shortest text.
  if (t == SQLITE_FLOAT || t == SQLITE_INTEGER) {
    if (auto d = support::Decimal::from_double_text(st.get_double(0), 12)) return d->to_string();
  }
  // An unusable rate ends here too; no earlier period is tried, since the query fetched one row.
  return std::nullopt;
}

}  // namespace tavorin::ledger::cash_vat_store
