// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kBom("bom", "bom");
const cmd::door::IdKind kProductieOrders("productie_orders", "productie_orders");
}  // namespace
}  // namespace tavorin
