// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kExpenseReports("expense_reports", "expense_reports");
const cmd::door::IdKind kTreasuryAdvances("treasury_advances", "treasury_advances");
}  // namespace
}  // namespace tavorin
