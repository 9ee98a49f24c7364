// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kPaymentInstruments("payment_instruments", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM payment_instruments WHERE id = ?1", id);
});
const cmd::door::IdKind kPayments("payments", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM payments WHERE id = ?1", id);
});
const cmd::door::IdKind kReceivedInvoicePayments("received_invoice_payments", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM received_invoice_payments WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
