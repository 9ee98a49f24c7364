// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kFxRevaluation("fx_revaluation", "fx_revaluation");
const cmd::door::IdKind kFxTreasuryRevaluation("fx_treasury_revaluation", "fx_treasury_revaluation");
}  // namespace
}  // namespace tavorin
