// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kAccountMapping("account_mapping", "account_mapping");
const cmd::door::IdKind kProductGroups("product_groups", "product_groups");
const cmd::door::IdKind kProducts("products", "products");
}  // namespace
}  // namespace tavorin
