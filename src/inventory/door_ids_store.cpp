// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kInventorySessions("inventory_sessions", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM inventory_sessions WHERE id = ?1", id);
});
const cmd::door::IdKind kRegistruInventarEntries("registru_inventar_entries", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM registru_inventar_entries WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
