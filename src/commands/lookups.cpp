/*
 * Defines a registering function that leaves the table as it is.
 */
#include "commands/families.h"

namespace tavorin::cmd {

void register_lookup_commands(CommandTable&) {}

}  // namespace tavorin::cmd
