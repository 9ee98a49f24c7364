// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kCapitalGoodAdjustments("capital_good_adjustments", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM capital_good_adjustments WHERE id = ?1", id);
});
const cmd::door::IdKind kCapitalGoods("capital_goods", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM capital_goods WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
