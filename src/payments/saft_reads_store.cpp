/*
 * Streams one company's payments within a period to a callback, one row at a time. The two readers
 * differ only in their SQL: both select seven columns in the same order and pass the statement to
 * one shared loop, which binds the bounds, checks the row and converts it. The mark filters both
 * tables by the same company and period but condenses them into one text, which a caller can
 * compare with an earlier one instead of streaming again.
 */
#include "payments/saft_reads.h"

#include <string>

#include "db/row.h"
#include "db/row_view.h"
#include "ledger/posting.h"

namespace tavorin::payments {

namespace {

void each_payment(db::Statement& st, std::string_view company_id, std::string_view from, std::string_view to,
                  const std::function<void(const SaftPaymentRow&)>& f) {
  st.bind(1, company_id).bind(2, from).bind(3, to);
  auto view = [&](int col) { return db::text_view_or(st, col); };
  while (st.step()) {
    if (st.column_type(0) != SQLITE_TEXT || st.column_type(2) != SQLITE_TEXT)
      throw db::Error("SAF-T: a payment's id or date is not text");
    // The texts in the row are views over the statement's current row, so the callback must copy
    // whatever it keeps after it returns.
    SaftPaymentRow r;
    r.id = view(0);
    r.invoice_id = view(1);
    r.paid_at = view(2);
    // Keeps a stored empty method apart from one that is NULL or not text, which the view alone
    // might not tell.
    r.method_text = st.column_type(3) == SQLITE_TEXT;
    r.method = view(3);
    if (st.column_type(4) == SQLITE_TEXT) r.reference = view(4);
    r.amount = ledger::gl_amount_column(st, 5);
    r.payment_rate = db::real_or_none(st, 6);
    f(r);
  }
}

}  // namespace

void for_each_saft_payment(db::Connection& c, std::string_view company_id, std::string_view from,
                           std::string_view to, const std::function<void(const SaftPaymentRow&)>& f) {
  // each_payment reads the columns by position, 0 to 6, so their order must stay the same in both
  // statements. The id settles the order of payments with equal paid_at.
  auto st = c.prepare(
      "SELECT id, invoice_id, paid_at, method, reference, amount, exchange_rate FROM payments WHERE company_id = ?1 "
      "AND paid_at >= ?2 AND paid_at <= ?3 ORDER BY paid_at, id");
  each_payment(st, company_id, from, to, f);
}

void for_each_saft_supplier_payment(db::Connection& c, std::string_view company_id, std::string_view from,
                                    std::string_view to, const std::function<void(const SaftPaymentRow&)>& f) {
  auto st = c.prepare(
      "SELECT id, received_invoice_id, paid_at, method, reference, amount, exchange_rate FROM "
      "received_invoice_payments WHERE company_id = ?1 AND paid_at >= ?2 AND paid_at <= ?3 ORDER BY paid_at, id");
  each_payment(st, company_id, from, to, f);
}

std::string saft_payments_mark(db::Connection& c, std::string_view company_id, std::string_view from,
                               std::string_view to) {
  // Two payments of 10 and 5.5 with highest rowid 7, and none on the supplier side, give
  // "2:7:15.5/0:0:0.0". COALESCE and TOTAL matter for an empty period: a NULL in any || would turn
  // the whole text into NULL.
  auto st = c.cached(
      "SELECT (SELECT COUNT(*) || ':' || COALESCE(MAX(rowid), 0) || ':' || TOTAL(CAST(amount AS REAL)) FROM payments "
      "WHERE company_id = ?1 AND paid_at >= ?2 AND paid_at <= ?3) || '/' || (SELECT COUNT(*) || ':' || "
      "COALESCE(MAX(rowid), 0) || ':' || TOTAL(CAST(amount AS REAL)) FROM received_invoice_payments "
      "WHERE company_id = ?1 AND paid_at >= ?2 AND paid_at <= ?3)");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  if (!st.step()) return {};
  return st.get_text(0);
}

}  // namespace tavorin::payments
