// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kChartOfAccounts("chart_of_accounts", "chart_of_accounts");
const cmd::door::IdKind kGlJournal("gl_journal", "gl_journal");
}  // namespace
}  // namespace tavorin
