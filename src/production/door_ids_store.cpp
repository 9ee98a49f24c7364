// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kBom("bom", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM bom WHERE id = ?1", id);
});
const cmd::door::IdKind kProductieOrders("productie_orders", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM productie_orders WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
