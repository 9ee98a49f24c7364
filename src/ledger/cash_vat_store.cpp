#include "ledger/cash_vat_store.h"

#include "ledger/posting.h"

namespace tavorin::ledger::cash_vat_store {

Decimal amount_column(const db::Statement& st, int col) {
  if (st.column_type(col) != SQLITE_TEXT) return Decimal{};
  const auto v = st.opt_text_view(col);
  return v ? parse_gl_amount(*v) : Decimal{};
}

namespace {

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
  auto st = conn.cached(
      "SELECT id, paid_at, amount FROM payments WHERE invoice_id = ?1 AND substr(paid_at,1,10) <= substr(?2,1,10) "
      "ORDER BY paid_at, id");
  st.bind(1, invoice_id).bind(2, date);
  std::vector<PaymentRow> out;
  while (st.step()) out.push_back(PaymentRow{text_or_empty(st, 0), text_or_empty(st, 1), amount_column(st, 2)});
  return out;
}

std::optional<CancelledInvoice> cancelled_invoice(db::Connection& conn, std::string_view invoice_id) {
  auto st = conn.cached(
      "SELECT issue_date, COALESCE(status,'') AS status, COALESCE(currency,'RON') AS currency, exchange_rate "
      "FROM invoices WHERE id = ?1");
  st.bind(1, invoice_id);
  if (!st.step()) return std::nullopt;
  CancelledInvoice c{text_or_empty(st, 0), text_or_empty(st, 1), text_or_none(st, 2).value_or("RON"),
                     real_or_none(st, 3)};
  return c;
}

bool sales_journal_defers_vat(db::Connection& conn, std::string_view company_id, std::string_view invoice_id) {
  auto st = conn.cached(
      "SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = ?1 AND "
      "j.source_type = 'INVOICE' AND j.source_id = ?2 AND e.account_code = '4428' AND CAST(e.credit AS REAL) > 0");
  st.bind(1, company_id).bind(2, invoice_id);
  return st.step() && st.get_int(0) > 0;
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
  return std::nullopt;
}

}  // namespace tavorin::ledger::cash_vat_store
