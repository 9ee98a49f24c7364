// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kFxRevaluation("fx_revaluation", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM fx_revaluation WHERE id = ?1", id);
});
const cmd::door::IdKind kFxTreasuryRevaluation("fx_treasury_revaluation", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM fx_treasury_revaluation WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
