// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kExpenseReports("expense_reports", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM expense_reports WHERE id = ?1", id);
});
const cmd::door::IdKind kTreasuryAdvances("treasury_advances", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM treasury_advances WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
