// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kPaymentInstruments("payment_instruments", "payment_instruments");
const cmd::door::IdKind kPayments("payments", "payments");
const cmd::door::IdKind kReceivedInvoicePayments("received_invoice_payments", "received_invoice_payments");
}  // namespace
}  // namespace tavorin
