// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kAdvanceInvoiceSettlements("advance_invoice_settlements", "advance_invoice_settlements");
const cmd::door::IdKind kAdvanceReceivedSettlements("advance_received_settlements", "advance_received_settlements");
}  // namespace
}  // namespace tavorin
