// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kChartOfAccounts("chart_of_accounts", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM chart_of_accounts WHERE id = ?1", id);
});
const cmd::door::IdKind kGlJournal("gl_journal", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM gl_journal WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
