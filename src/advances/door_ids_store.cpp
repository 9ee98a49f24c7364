// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kAdvanceInvoiceSettlements("advance_invoice_settlements", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM advance_invoice_settlements WHERE id = ?1", id);
});
const cmd::door::IdKind kAdvanceReceivedSettlements("advance_received_settlements", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM advance_received_settlements WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
