// The shell's own commands: where the data lives, the CSV import templates and
// the support e-mail link. They answer synchronously and touch no database.
#include <filesystem>

#include "commands/families.h"
#include "error/app_error.h"
#include "state/app.h"
#include "support/private_files.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

constexpr const char* kSupportAddress = "suport@merovan.ro";
// Where the log lies, as the support e-mail names it: the usual place, never
// the user's own path (which names the account, and goes out by e-mail).
constexpr const char* kLogFolderText = "~/.local/share/com.merovan.rovendra/logs";

const char kInvoicesTemplate[] =
    "company_cui;customer_cui;customer_name;series;number;issue_date;due_date;item_name;qty;unit;unit_price;"
    "vat_rate\n"
    "RO12345678;RO87654321;Client Exemplu SRL;FACT;1;2026-01-15;2026-02-14;Servicii consultanta;1;buc;1000.00;19\n";

const char kContactsTemplate[] =
    "type;cui;name;address;city;county;email;phone\n"
    "CUSTOMER;RO87654321;Client Exemplu SRL;Str. Exemplu nr. 1;Cluj-Napoca;CJ;contact@exemplu.ro;+40722000000\n";

Json get_app_info(Ctx& cx) {
  const auto db = cx.app.db_file();
  const auto dir = cx.app.app_data_dir();
  // The folder the page shows exists (a folder only: the database's files are
  // never opened outside SQLite).
  try {
    support::make_private_dir(dir);
  } catch (const std::exception& e) {
    throw AppError::io(std::string(e.what()) + " (" + dir.string() + ")");
  }
  Json j = Json::object();
  j["name"] = App::kName;
  j["version"] = App::kVersion;
  j["dbPath"] = text::path_display(db);
  j["appDataDir"] = text::path_display(dir);
  return j;
}

Json get_db_path(Ctx& cx) { return text::path_display(cx.app.db_file()); }

Json get_invoices_csv_template(Ctx&) { return kInvoicesTemplate; }
Json get_contacts_csv_template(Ctx&) { return kContactsTemplate; }

Json build_feedback_mailto(Ctx&, DiagnosticReport report, std::optional<std::string> user_message) {
  return build_feedback_body(report, user_message, kLogFolderText);
}

}  // namespace

DiagnosticReport DiagnosticReport::decode(const Json& v) {
  args::expect_object(v, "DiagnosticReport");
  DiagnosticReport r;
  r.app_version = args::field<std::string>(v, "appVersion");
  r.os = args::field<std::string>(v, "os");
  r.arch = args::field<std::string>(v, "arch");
  r.log_tail = args::field<std::vector<std::string>>(v, "logTail");
  return r;
}

std::string build_feedback_body(const DiagnosticReport& r, const std::optional<std::string>& user_message,
                                const std::string& log_folder) {
  constexpr std::size_t kLimit = 1900;
  std::string body;
  if (user_message) {
    std::string m = text::trim(*user_message);
    if (!m.empty()) body += m + "\n\n";
  }
  body += "---\nDiagnostic:\nApp: Tavorin " + r.app_version + "\nOS: " + r.os + "/" + r.arch + "\n";
  body += "\nLog tail (last 50):\n";
  for (auto& line : r.log_tail) body += line + "\n";
  if (body.size() > kLimit) {
    // Cut at the last whole UTF-8 character that fits the byte limit, so the
    // link never carries half a character and the mail client takes it.
    body.resize(text::utf8_floor(body, kLimit));
    body += "\n[…truncat — trimite logs manual din " + log_folder + "]";
  }
  const std::string subject = "[Tavorin v" + r.app_version + "] Feedback";
  return std::string("mailto:") + kSupportAddress + "?subject=" + text::percent_encode(subject) +
         "&body=" + text::percent_encode(body);
}

static void register_system_commands(CommandTable& t) {
  t.add("get_app_info", Mode::Sync, get_app_info);
  t.add("get_db_path", Mode::Sync, get_db_path);
  t.add("get_invoices_csv_template", Mode::Sync, get_invoices_csv_template);
  t.add("get_contacts_csv_template", Mode::Sync, get_contacts_csv_template);
  t.add("build_feedback_mailto", Mode::Sync, build_feedback_mailto, {"report", "userMessage"});
}

const FamilyRegistrar kFamily("system", register_system_commands);

}  // namespace tavorin::cmd
