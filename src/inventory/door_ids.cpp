// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kInventorySessions("inventory_sessions", "inventory_sessions");
const cmd::door::IdKind kRegistruInventarEntries("registru_inventar_entries", "registru_inventar_entries");
}  // namespace
}  // namespace tavorin
