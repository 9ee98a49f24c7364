// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kCompany("company", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT id FROM companies WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
