/*
 * Runs the SQL behind the payment journals and the register's payment documents. A range select
 * yields rows holding only the payment's own columns, which the journal builder completes from the
 * invoice; for a foreign invoice it then asks for the sum paid earlier. Issued and received
 * payments sit in separate tables, so the reads come in pairs sharing the same helpers.
 */
#include "payments/payment_journal_store.h"

#include "db/row.h"
#include "ledger/journal_sources.h"

namespace tavorin::payments::payment_journal_store {

using db::real_or_none;
using db::text_or_none;
using support::Decimal;

namespace {

Decimal amount(const db::Statement& st, int col) { return ledger::stored_amount(text_or_none(st, col)); }

// Takes a statement already bound and steps it to its end; with no rows the sum stays at the
// default Decimal.
Decimal sum_amounts(db::Statement& st) {
  Decimal s;
  while (st.step()) s += amount(st, 0);
  return s;
}

// The payment's own columns: id, invoice, paid_at, amount, method, rate.
std::vector<PaymentRow> own_columns(db::Statement& st) {
  std::vector<PaymentRow> out;
  // Columns are read by position, so both range selects must keep this same order.
  while (st.step()) {
    PaymentRow r;
    auto& v = r.values;
    v.id = db::text_or_empty(st, 0);
    v.invoice_id = db::text_or_empty(st, 1);
    v.paid_at = db::text_or_empty(st, 2);
    v.amount = amount(st, 3);
    // A payment without a stored method is journaled as a transfer.
    v.method = text_or_none(st, 4).value_or("transfer");
    r.pay_rate = real_or_none(st, 5);
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace

std::vector<PaymentRow> select_payments(db::Connection& read, std::string_view company_id, std::string_view from,
                                        std::string_view to) {
  // Found through the company's index of payment days (db::past_the_day),
  // not by walking every payment of its years.
  auto st = read.cached(
      "SELECT p.id, p.invoice_id, p.paid_at, p.amount, p.method, p.exchange_rate AS pay_rate FROM payments p "
      "WHERE p.company_id = ?1 AND p.paid_at >= ?2 AND p.paid_at < ?4 AND "
      "substr(p.paid_at,1,10) >= ?2 AND substr(p.paid_at,1,10) <= ?3");
  // The day is compared on ten characters because paid_at may carry a time: "2026-03-31T10:00"
  // sorts after "2026-03-31", yet belongs to a range ending that day. No ORDER BY, so callers get
  // no promised order.
  return own_columns(st.bind(1, company_id).bind(2, from).bind(3, to).bind(4, db::past_the_day(to)));
}

std::vector<PaymentRow> select_received_payments(db::Connection& read, std::string_view company_id,
                                                 std::string_view from, std::string_view to) {
  auto st = read.cached(
      "SELECT rp.id, rp.received_invoice_id, rp.paid_at, rp.amount, rp.method, rp.exchange_rate AS pay_rate "
      "FROM received_invoice_payments rp WHERE rp.company_id = ?1 AND "
      "rp.paid_at >= ?2 AND rp.paid_at < ?4 AND substr(rp.paid_at,1,10) >= ?2 AND substr(rp.paid_at,1,10) <= ?3");
  return own_columns(st.bind(1, company_id).bind(2, from).bind(3, to).bind(4, db::past_the_day(to)));
}

// Both comparisons are strict, so the payment never counts itself. With "a" and "b" at the same
// paid_at, "b" has "a" before it and "a" has neither.
Decimal prior_payments(db::Connection& read, std::string_view invoice_id, std::string_view paid_at,
                       std::string_view payment_id) {
  auto st = read.cached(
      "SELECT pp.amount FROM payments pp WHERE pp.invoice_id = ?1 AND (pp.paid_at < ?2 OR (pp.paid_at = ?2 AND "
      "pp.id < ?3))");
  st.bind(1, invoice_id).bind(2, paid_at).bind(3, payment_id);
  return sum_amounts(st);
}

Decimal prior_received_payments(db::Connection& read, std::string_view received_invoice_id,
                                std::string_view paid_at, std::string_view payment_id) {
  auto st = read.cached(
      "SELECT pp.amount FROM received_invoice_payments pp WHERE pp.received_invoice_id = ?1 AND (pp.paid_at < ?2 "
      "OR (pp.paid_at = ?2 AND pp.id < ?3))");
  st.bind(1, received_invoice_id).bind(2, paid_at).bind(3, payment_id);
  return sum_amounts(st);
}

// Both selects return the same four columns in one order, so one mapping serves either side. An id
// belonging to another company finds nothing.
std::optional<PaymentDocument> payment_document(db::Connection& read, std::string_view company_id,
                                                std::string_view payment_id, bool received) {
  auto st = read.cached(received ? "SELECT received_invoice_id, paid_at, method, reference FROM received_invoice_payments "
                                   "WHERE id = ?1 AND company_id = ?2"
                                 : "SELECT invoice_id, paid_at, method, reference FROM payments "
                                   "WHERE id = ?1 AND company_id = ?2");
  st.bind(1, payment_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return PaymentDocument{db::text_or_empty(st, 0), db::text_or_empty(st, 1), db::text_or_empty(st, 2),
                         db::text_or_empty(st, 3)};
}

}  // namespace tavorin::payments::payment_journal_store
