#include "payments/saft_reads.h"

#include <string>

#include "db/row.h"
#include "db/row_view.h"
#include "ledger/posting.h"

namespace tavorin::payments {

void for_each_saft_payment(db::Connection& c, std::string_view company_id, std::string_view from,
                           std::string_view to, const std::function<void(const SaftPaymentRow&)>& f) {
  auto st = c.prepare(
      "SELECT p.id, p.paid_at, p.method, COALESCE(i.currency, 'RON'), COALESCE(k.id, ''), COALESCE(k.cui, ''), "
      "p.reference, p.amount, p.exchange_rate, i.exchange_rate FROM payments p JOIN invoices i ON i.id = p.invoice_id "
      "LEFT JOIN contacts k ON k.id = i.contact_id WHERE p.company_id = ?1 AND p.paid_at >= ?2 AND p.paid_at <= ?3 "
      "ORDER BY p.paid_at, p.id");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  auto view = [&](int col) { return db::text_view_or(st, col); };
  while (st.step()) {
    if (st.column_type(0) != SQLITE_TEXT || st.column_type(1) != SQLITE_TEXT)
      throw db::Error("SAF-T: a payment's id or date is not text");
    SaftPaymentRow r;
    r.id = view(0);
    r.paid_at = view(1);
    r.method_text = st.column_type(2) == SQLITE_TEXT;
    r.method = view(2);
    r.invoice_currency = st.column_type(3) == SQLITE_TEXT ? view(3) : "RON";
    r.contact_id = view(4);
    r.contact_cui = view(5);
    if (st.column_type(6) == SQLITE_TEXT) r.reference = view(6);
    r.amount = ledger::gl_amount_column(st, 7);
    r.payment_rate = db::real_or_none(st, 8);
    r.invoice_rate = db::real_or_none(st, 9);
    f(r);
  }
}

}  // namespace tavorin::payments
