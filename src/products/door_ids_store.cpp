// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kAccountMapping("account_mapping", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM account_mapping WHERE id = ?1", id);
});
const cmd::door::IdKind kProductGroups("product_groups", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM product_groups WHERE id = ?1", id);
});
const cmd::door::IdKind kProducts("products", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM products WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
