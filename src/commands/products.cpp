/*
 * Defines a registering function whose empty body adds no command.
 */
#include "commands/families.h"

namespace tavorin::cmd {

void register_product_commands(CommandTable&) {}

}  // namespace tavorin::cmd
