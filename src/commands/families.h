#pragma once
#include <optional>
#include <string>
#include <vector>

#include "commands/registry.h"

namespace tavorin::cmd {

// Each command family registers its commands here.
void register_system_commands(CommandTable& t);
void register_auth_commands(CommandTable& t); void register_user_commands(CommandTable& t); void register_settings_commands(CommandTable& t); void register_notification_commands(CommandTable& t); void register_activity_commands(CommandTable& t);
void register_system_extra_commands(CommandTable& t);
void register_company_commands(CommandTable& t); void register_contact_commands(CommandTable& t);
void register_lookup_commands(CommandTable& t);
void register_product_commands(CommandTable& t);
void register_invoice_commands(CommandTable& t);
void register_received_invoice_commands(CommandTable& t);
void register_invoice_document_commands(CommandTable& t);
void register_invoice_pdf_commands(CommandTable& t);

struct DiagnosticReport {
  std::string app_version, os, arch;
  std::vector<std::string> log_tail;
  static DiagnosticReport decode(const Json& v);
};

// The support e-mail link with the diagnostic in its body.
std::string build_feedback_body(const DiagnosticReport& r, const std::optional<std::string>& user_message,
                                const std::string& log_folder);

}  // namespace tavorin::cmd
