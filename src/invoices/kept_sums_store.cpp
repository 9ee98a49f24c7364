#include "invoices/kept_sums.h"

namespace tavorin::invoicing {

namespace {

bool has_view(db::Connection& c, const char* name) {
  auto st = c.prepare("SELECT 1 FROM sqlite_master WHERE type = 'view' AND name = ?1");
  st.bind(1, name);
  return st.step();
}

}  // namespace

std::int64_t remake_paid_state(db::Connection& c) {
  db::require_transaction(c, "remake_paid_state");
  std::int64_t written = 0;
  // Only the invoices whose kept figures say something the payments do not
  // are written: a figure left unknown (NULL, as an invoice never paid keeps
  // it) sends the readers to the payments themselves, which is never wrong.
  if (has_view(c, "invoice_paid_state")) {
    c.exec(
        "UPDATE invoices SET (settled_on, paid_bani, last_paid_at) = "
        "(SELECT s.settled_on, s.paid_bani, s.last_paid_at FROM invoice_paid_state s WHERE s.invoice_id = invoices.id) "
        "WHERE (settled_on IS NOT NULL OR paid_bani IS NOT NULL OR last_paid_at IS NOT NULL) AND "
        "EXISTS (SELECT 1 FROM invoice_paid_state s WHERE s.invoice_id = invoices.id AND "
        "(s.settled_on IS NOT invoices.settled_on OR s.paid_bani IS NOT invoices.paid_bani OR "
        "s.last_paid_at IS NOT invoices.last_paid_at))");
    written += c.changes();
  }
  if (has_view(c, "received_invoice_paid_state")) {
    c.exec(
        "UPDATE received_invoices SET (settled_on, paid_bani, last_paid_at) = "
        "(SELECT s.settled_on, s.paid_bani, s.last_paid_at FROM received_invoice_paid_state s "
        "WHERE s.received_invoice_id = received_invoices.id) "
        "WHERE (settled_on IS NOT NULL OR paid_bani IS NOT NULL OR last_paid_at IS NOT NULL) AND EXISTS (SELECT 1 FROM received_invoice_paid_state s WHERE s.received_invoice_id = received_invoices.id "
        "AND (s.settled_on IS NOT received_invoices.settled_on OR s.paid_bani IS NOT received_invoices.paid_bani OR "
        "s.last_paid_at IS NOT received_invoices.last_paid_at))");
    written += c.changes();
  }
  return written;
}

}  // namespace tavorin::invoicing
