/*
 * Defines a registering function that adds no command to the table.
 */
#include "commands/families.h"

namespace tavorin::cmd {

void register_invoice_document_commands(CommandTable&) {}

}  // namespace tavorin::cmd
