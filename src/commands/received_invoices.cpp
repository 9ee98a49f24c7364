/*
 * Defines a registering function that puts nothing in the table.
 */
#include "commands/families.h"

namespace tavorin::cmd {

void register_received_invoice_commands(CommandTable&) {}

}  // namespace tavorin::cmd
