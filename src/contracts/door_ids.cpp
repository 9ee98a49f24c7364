// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kContracts("contracts", "contracts");
const cmd::door::IdKind kRecurringInvoices("recurring_invoices", "recurring_invoices");
}  // namespace
}  // namespace tavorin
