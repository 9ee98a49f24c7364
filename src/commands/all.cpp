/*
 * Builds the program's command table by passing one table through each family's register function
 * in turn. This happens on the first call to command_table; later calls get a reference to the
 * same constant table.
 */
#include "commands/families.h"

namespace tavorin::cmd {

const CommandTable& command_table() {
  static const CommandTable table = [] {
    CommandTable t;
    register_system_commands(t);
    register_auth_commands(t); register_user_commands(t); register_settings_commands(t); register_notification_commands(t); register_activity_commands(t);
    register_system_extra_commands(t);
    register_company_commands(t); register_contact_commands(t);
    register_lookup_commands(t);
    register_product_commands(t);
    register_invoice_commands(t);
    register_received_invoice_commands(t);
    register_invoice_document_commands(t);
    register_invoice_pdf_commands(t);
    return t;
  }();
  return table;
}

}  // namespace tavorin::cmd
