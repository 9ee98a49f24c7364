// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kCapitalGoodAdjustments("capital_good_adjustments", "capital_good_adjustments");
const cmd::door::IdKind kCapitalGoods("capital_goods", "capital_goods");
}  // namespace
}  // namespace tavorin
