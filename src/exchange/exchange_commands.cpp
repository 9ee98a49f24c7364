// The exchanges with other programs: the SAGA and WinMentor files of a
// period's validated invoices, a supplier's XML invoice brought into the
// inbox, and partners and invoices from CSV files.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "commands/families.h"
#include "contacts/contacts.h"
#include "error/app_error.h"
#include "exchange/csv_imports.h"
#include "exchange/exchange_rules.h"
#include "exchange/xml_import.h"
#include "invoices/invoices.h"
#include "state/app.h"
#include "state/app_state.h"
#include "support/dest_path.h"
#include "support/ids.h"
#include "support/log.h"
#include "support/pending_file.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "rovendra_desktop_lib::commands::integrations";
// The most invoices one export asks for, in a single query starting at offset 0.
constexpr std::int64_t kExportLimit = 10000;

// The one selection both exports share, so the two files cover the same invoices for the same
// company and dates. The dates go into the filter as given, with no check here.
db::InvoicePage validated_invoices(db::Pool& pool, const std::string& company_id, const std::string& from,
                                   const std::string& to) {
  db::InvoiceFilter f;
  f.company_id = company_id;
  f.statuses = {"VALIDATED"};
  f.date_from = from;
  f.date_to = to;
  f.offset = 0;
  f.limit = kExportLimit;
  return db::query_invoices(pool, f);
}

// The text answered, or written to the checked path (then the path): a
// private file beside the target renamed over it, so an existing file is
// replaced whole or left as it was.
Json deliver(App& app, const std::string& csv_text, const std::optional<std::string>& output_path) {
  // Without a path the file's text itself is the answer, as a JSON string, and nothing touches the
  // disk.
  if (!output_path) return csv_text;
  // Stands outside the try, so a refused path goes up with its own error and is not reported as a
  // failed write.
  const fs::path target = support::validate_dest_path(*output_path, app.app_data_dir());
  try {
    support::write_file_in_place(target, csv_text);
  } catch (const std::system_error& e) {
    throw AppError::io("Nu se poate scrie fișierul " + target.string() + ": " + e.code().message());
  }
  // Answers the path as the caller gave it, not the validated form used for writing.
  return *output_path;
}

// Builds the whole text in memory before anything is delivered, so a partner or line query that
// throws midway leaves an existing target file untouched.
Json export_saga_csv(Ctx& cx, AppState& state, std::string company_id, std::string date_from, std::string date_to,
                     std::optional<std::string> output_path) {
  const auto page = validated_invoices(*state.pool, company_id, date_from, date_to);
  std::string out = exchange::saga_header();
  for (const auto& inv : page.items) {
    const db::Contact partner = db::load_contact(*state.pool, inv.contact_id, inv.company_id);
    const auto lines = db::list_invoice_lines(*state.pool, inv.id);
    // The record is handed pointers to this turn's locals, which end with the turn; the appending
    // function must not keep them.
    exchange::append_saga_record(out, {&inv, &partner, &lines});
  }
  return deliver(cx.app, out, output_path);
}

Json export_winmentor_csv(Ctx& cx, AppState& state, std::string company_id, std::string date_from,
                          std::string date_to, std::optional<std::string> output_path) {
  const auto page = validated_invoices(*state.pool, company_id, date_from, date_to);
  std::string out = exchange::winmentor_header();
  for (const auto& inv : page.items) {
    const db::Contact partner = db::load_contact(*state.pool, inv.contact_id, inv.company_id);
    const auto lines = db::list_invoice_lines(*state.pool, inv.id);
    // The count returned is the number of VAT rate groups. Neither warning stops the export: no
    // groups means the fallback rate was used, and lines at 19 and 9 make two groups, hence two
    // rows for one invoice. A single group is the ordinary case and logs nothing.
    const std::size_t groups = exchange::append_winmentor_records(out, {&inv, &partner, &lines});
    if (groups == 0)
      log::warn(kTarget, "WinMentor export: no line items found, using fallback rate 19%", {{"invoice_id", inv.id}});
    if (groups > 1)
      log::warn(kTarget,
                "WinMentor export: invoice has " + std::to_string(groups) +
                    " VAT rate groups — emitting one row per group",
                {{"invoice_id", inv.id}, {"full_number", inv.full_number}, {"rate_count", std::to_string(groups)}});
  }
  return deliver(cx.app, out, output_path);
}

Json import_invoice_xml(Ctx& cx, AppState& state, std::string xml_content, std::string company_id,
                        std::optional<bool> dry_run) {
  // size() counts bytes, so the limit is the same one the file variant applies, and it is tested
  // before any parsing. An absent dry_run means a real import.
  if (xml_content.size() > exchange::kMaxImportXmlBytes) throw AppError::validation(exchange::kXmlTooLarge);
  return exchange::import_received_xml(cx.app, *state.pool, xml_content, company_id, dry_run.value_or(false))
      .to_json();
}

// Letter case is ignored, so "FACTURA.XML" passes; only the name is judged, not the content.
bool ends_with_xml(const std::string& path) {
  const std::string lower = text::ascii_lower(path);
  return lower.size() >= 4 && lower.ends_with(".xml");
}

// Cheap checks come first: extension, kind of file, then measured size, and only after them is the
// content read. The text then takes the same path as import_invoice_xml.
Json import_invoice_xml_from_file(Ctx& cx, AppState& state, std::string file_path, std::string company_id,
                                  std::optional<bool> dry_run) {
  if (!ends_with_xml(file_path)) throw AppError::validation("Fișierul trebuie să aibă extensia .xml.");
  struct stat st {};
  if (::stat(file_path.c_str(), &st) != 0)
    throw AppError::other(std::string("Nu se poate accesa fișierul: ") + std::strerror(errno));
  // stat follows symbolic links, so a link to a regular file passes, while a directory, device or
  // pipe is refused before it is opened; opening a pipe could block waiting for a writer.
  if (!S_ISREG(st.st_mode)) throw AppError::other("Nu se poate accesa fișierul: nu este un fișier obișnuit");
  if (static_cast<std::uint64_t>(st.st_size) > exchange::kMaxImportXmlBytes)
    throw AppError::validation(exchange::kXmlTooLarge);
  std::ifstream in(file_path, std::ios::binary);
  if (!in) throw AppError::other(std::string("Nu se poate citi fișierul: ") + std::strerror(errno));
  std::string text;
  char buf[65536];
  // The last block is usually short and makes read() fail, so gcount() decides whether bytes are
  // still to be taken. A file of 70000 bytes gives 65536, then 4464 with the stream failed, then
  // 0, which ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    // A file that grew after it was measured is held to the same limit.
    if (text.size() > exchange::kMaxImportXmlBytes) throw AppError::validation(exchange::kXmlTooLarge);
  }
  // The loop ends the same way at end of file and on a read error; bad() tells them apart, so a
  // partly read file is not imported.
  if (in.bad()) throw AppError::other("Nu se poate citi fișierul: eroare la citire");
  if (!text::valid_utf8(text)) throw AppError::other("Nu se poate citi fișierul: conținutul nu este text UTF-8");
  return exchange::import_received_xml(cx.app, *state.pool, text, company_id, dry_run.value_or(false)).to_json();
}

// The exchange:: prefix selects the import itself, which shares this handler's name. Refused rows
// come back in the answer's "errors"; faults of the whole file are thrown.
Json import_contacts_csv(Ctx&, AppState& state, std::string content, std::string company_id, bool dry_run) {
  return exchange::import_contacts_csv(*state.pool, content, company_id, dry_run).to_json();
}

Json import_invoices_csv(Ctx&, AppState& state, std::string content, std::string company_id, bool dry_run) {
  return exchange::import_invoices_csv(*state.pool, content, company_id, dry_run).to_json();
}

}  // namespace

// Each list names the handler's parameters after Ctx, in their order, so adding or moving a
// parameter means changing its list as well.
static void register_exchange_commands(CommandTable& t) {
  t.add("export_saga_csv", Mode::Async, export_saga_csv, {"state", "companyId", "dateFrom", "dateTo", "outputPath"});
  t.add("export_winmentor_csv", Mode::Async, export_winmentor_csv,
        {"state", "companyId", "dateFrom", "dateTo", "outputPath"});
  t.add("import_invoice_xml", Mode::Async, import_invoice_xml, {"state", "xmlContent", "companyId", "dryRun"});
  t.add("import_invoice_xml_from_file", Mode::Async, import_invoice_xml_from_file,
        {"state", "filePath", "companyId", "dryRun"});
  t.add("import_contacts_csv", Mode::Async, import_contacts_csv, {"state", "content", "companyId", "dryRun"});
  t.add("import_invoices_csv", Mode::Async, import_invoices_csv, {"state", "content", "companyId", "dryRun"});
}

// Constructed during static initialisation, which hands over the family's name and its registering
// function; nothing else in this file refers to the object.
const FamilyRegistrar kFamily("exchange", register_exchange_commands);

}  // namespace tavorin::cmd
