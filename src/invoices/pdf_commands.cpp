// The printable invoice: the PDF of a stored invoice with the saved template,
// and the template preview on a fixed demonstration invoice.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "commands/families.h"
#include "companies/companies.h"
#include "contacts/contacts.h"
#include "invoices/invoice_xml.h"
#include "invoices/invoices.h"
#include "invoices/invoices_store.h"
#include "db/settings.h"
#include "error/app_error.h"
#include "invoices/invoice_pdf.h"
#include "invoices/invoice_xml.h"
#include "platform/known_folders.h"
#include "state/app.h"
#include "state/app_state.h"
#include "support/clock.h"
#include "support/file_hash.h"
#include "support/private_files.h"
#include "support/text.h"

namespace tavorin::cmd {
namespace {

namespace fs = std::filesystem;

// A read that fails counts as a missing key.
std::optional<std::string> setting_or_none(db::Pool& pool, std::string_view key) {
  try {
    return db::read_setting(pool, key);
  } catch (...) {
    return std::nullopt;
  }
}

bool switch_setting(db::Pool& pool, std::string_view key) {
  const auto v = setting_or_none(pool, key);
  // A missing or unreadable key leaves the switch on. Only the exact texts "false" and "0" turn it
  // off; "False" or an empty text does not.
  return !v || (*v != "false" && *v != "0");
}

pdf::InvoiceTemplateOptions saved_template(db::Pool& pool) {
  pdf::InvoiceTemplateOptions o;
  // Each key falls back on its own, so a partly saved template still prints. A default replaces a
  // missing key only: a stored empty text is passed on as it is.
  o.preset = setting_or_none(pool, "invoice_template_preset").value_or("clasic");
  o.accent_hex = setting_or_none(pool, "invoice_template_accent").value_or("#000000");
  o.header_note = setting_or_none(pool, "invoice_template_header_note").value_or("");
  o.footer_note = setting_or_none(pool, "invoice_template_footer_note").value_or("");
  o.show_words = switch_setting(pool, "invoice_template_show_words");
  o.show_vat_detail = switch_setting(pool, "invoice_template_show_vat_detail");
  return o;
}

void write_file(const fs::path& path, const std::string& bytes) {
  try {
    // The folder must exist before the write. A failure of either step that is a std::exception
    // reaches the user as one I/O error naming the path.
    support::make_private_dir(path.parent_path());
    support::write_private_file(path, bytes);
  } catch (const std::exception& e) {
    throw AppError::io("Nu s-a putut scrie fișierul " + path.string() + ": " + e.what());
  }
}

std::string path_text(const fs::path& p) {
  std::string s = p.string();
  // The path leaves the commands as a Json string and is recorded with the invoice, and JSON text
  // has to be UTF-8.
  if (!text::valid_utf8(s)) throw AppError(AppError::Kind::Pdf, "Cale fişier invalidă UTF-8");
  return s;
}

// A file name may only ever name a file inside its folder.
void require_plain_name(std::string_view id) {
  // A separator or ".." would lead out of the folder, and a NUL would cut the name short in system
  // calls. The answer is the same not-found error as for an id that does not exist.
  if (id.empty() || id == "." || id == ".." || id.find('/') != std::string_view::npos ||
      id.find('\\') != std::string_view::npos || id.find('\0') != std::string_view::npos)
    throw AppError::not_found();
}

fs::path private_temp_dir(App& app) { return platform::private_temp_dir(app.app_data_dir(), app.log_dir()); }

}  // namespace

// Joins the ids as given, without checking them: callers run require_plain_name first, since an id
// starting with '/' would replace the whole folder part. The name depends on the ids alone, so
// printing an invoice again overwrites its earlier PDF.
fs::path invoice_pdf_path(App& app, std::string_view company_id, std::string_view invoice_id) {
  const fs::path dir = app.app_data_dir() / "invoices" / std::string(company_id);
  return dir / (std::string(invoice_id) + ".pdf");
}

namespace {

Json generate_invoice_pdf(Ctx& cx, AppState& state, const std::string& invoice_id, const std::string& company_id) {
  auto& pool = *state.pool;
  auto loaded = db::load_invoice_with_lines(pool, invoice_id, company_id);
  // The advances the invoice deducts stand among its lines, as in its e-invoice.
  {
    // The highest position, not the number of lines, so gaps in the stored numbering do no harm.
    // It stays 0 for an invoice without lines.
    std::int64_t last = 0;
    for (const auto& l : loaded.lines) last = std::max(last, l.position);
    // Added to the loaded copy only, for printing; this function does not store them as lines of
    // the invoice.
    for (auto& l : invoicing::stated_advance_lines(pool, loaded.invoice, last)) loaded.lines.push_back(std::move(l));
  }
  const auto company = db::load_company(pool, loaded.invoice.company_id);
  const auto buyer = db::load_contact(pool, loaded.invoice.contact_id, loaded.invoice.company_id);
  const auto options = saved_template(pool);
  // Both names are checked before the path is built and before anything touches the disk.
  require_plain_name(invoice_id);
  require_plain_name(loaded.invoice.company_id);
  const fs::path path = invoice_pdf_path(cx.app, loaded.invoice.company_id, invoice_id);

  // Rendering finishes in memory first, so if it throws, a PDF from an earlier run is left as it
  // was.
  const std::string bytes = pdf::render_invoice_pdf(loaded.invoice, loaded.lines, company, buyer, options);
  write_file(path, bytes);
  const std::string text = path_text(path);

  // Hash and size are taken from the file on disk, not from the bytes in memory, so they describe
  // what was really written.
  const auto digest = support::file_sha256(text);
  db::InvoiceFile file{text, std::nullopt, std::nullopt};
  // Without a digest the path is still recorded, with hash and size left empty.
  if (digest) {
    file.sha256 = digest->first;
    file.size = static_cast<std::int64_t>(digest->second);
  }
  // A result of 0 means no invoice was updated, for instance because it was deleted while the PDF
  // was being made.
  if (db::record_invoice_pdf(pool, invoice_id, company_id, file, now_unix()) == 0) throw AppError::not_found();
  return text;
}

// The demonstration invoice of the template preview, in the company's name.
struct Demo {
  // Lives in memory only. The ids inside must agree with each other: the buyer's id is the
  // invoice's contact id, and the lines carry the invoice's id.
  db::Invoice invoice;
  db::Contact buyer;
  std::vector<db::InvoiceLineItem> lines;
};

Demo demo_invoice(const db::Company& company, const std::string& company_id) {
  Demo d;
  auto& i = d.invoice;
  i.id = "preview-invoice";
  i.company_id = company_id;
  i.contact_id = "preview-client";
  i.series = company.invoice_series;
  // Adding 1 to the largest 64-bit value would be undefined behaviour, so the number stays put
  // there. The full number below does not use it and always ends in "-DEMO-0001".
  i.number = company.last_invoice_number < INT64_MAX ? company.last_invoice_number + 1 : company.last_invoice_number;
  i.full_number = company.invoice_series + "-DEMO-0001";
  i.issue_date = "2026-06-15";
  i.due_date = "2026-07-15";
  i.currency = "RON";
  // Constants, not computed from the rows: 1000.00 + 200.00 = 1200.00 and 210.00 + 22.00 = 232.00.
  // A change to a row has to be carried over here by hand.
  i.subtotal_amount = "1200.00";
  i.vat_amount = "232.00";
  i.total_amount = "1432.00";
  i.status = "DRAFT";
  i.payment_means_code = "30";
  i.invoice_kind = "standard";
  i.notes = "Previzualizare șablon — factură demonstrativă, nu se emite.";

  auto& b = d.buyer;
  b.id = "preview-client";
  b.company_id = company_id;
  b.contact_type = "CUSTOMER";
  b.cui = "RO12345674";
  b.legal_name = "Client Demo SRL";
  b.vat_payer = true;
  b.address = "Str. Exemplu nr. 10";
  b.city = "Cluj-Napoca";
  b.county = "Cluj";
  b.country = "RO";

  struct Row {
    const char *name, *qty, *price, *rate, *sub, *vat, *total;
  };
  // Each row must add up by itself, as nothing recalculates it: 5 at 40.00 is 200.00, 11% of that
  // is 22.00, total 222.00.
  const Row rows[] = {
      {"Servicii consultanță (demo)", "10.00", "100.00", "21.00", "1000.00", "210.00", "1210.00"},
      {"Materiale tipărite (demo)", "5.00", "40.00", "11.00", "200.00", "22.00", "222.00"},
  };
  std::int64_t pos = 0;
  for (const auto& r : rows) {
    db::InvoiceLineItem l;
    // Incremented before use, so positions and line ids start at 1.
    l.position = ++pos;
    l.id = "preview-line-" + std::to_string(pos);
    l.invoice_id = "preview-invoice";
    l.name = r.name;
    l.quantity = r.qty;
    l.unit = "H87";
    l.unit_price = r.price;
    l.vat_rate = r.rate;
    l.vat_category = "S";
    l.subtotal_amount = r.sub;
    l.vat_amount = r.vat;
    l.total_amount = r.total;
    l.revenue_kind = "goods";
    d.lines.push_back(std::move(l));
  }
  return d;
}

// The look comes from the arguments, not from the saved settings, so a template can be seen before
// it is saved. Only the company is read from the database.
Json preview_invoice_template(Ctx& cx, AppState& state, const std::string& company_id, const std::string& preset,
                              const std::string& accent_hex, const std::string& header_note,
                              const std::string& footer_note, bool show_words, bool show_vat_detail) {
  const auto company = db::load_company(*state.pool, company_id);
  // The company id becomes part of the file name below, so it has to pass the same check as for a
  // real invoice.
  require_plain_name(company_id);
  const Demo demo = demo_invoice(company, company_id);
  pdf::InvoiceTemplateOptions o{preset, accent_hex, header_note, footer_note, show_words, show_vat_detail};
  const std::string bytes = pdf::render_invoice_pdf(demo.invoice, demo.lines, company, demo.buyer, o);
  // One fixed name per company: each preview replaces the last instead of piling up files, and it
  // stays apart from the folder of real invoices.
  const fs::path path = private_temp_dir(cx.app) / ("tavorin-sablon-preview-" + company_id + ".pdf");
  write_file(path, bytes);
  return path_text(path);
}

}  // namespace

static void register_invoice_pdf_commands(CommandTable& t) {
  // The names stand in the order of the handler's parameters after the context, and the two must
  // be changed together.
  t.add("generate_invoice_pdf", Mode::Async, generate_invoice_pdf, {"state", "invoiceId", "companyId"});
  // Four neighbouring arguments are strings and two are switches, so a swapped pair here would
  // still match the types and only show in the printed result.
  t.add("preview_invoice_template", Mode::Async, preview_invoice_template,
        {"state", "companyId", "preset", "accentHex", "headerNote", "footerNote", "showWords", "showVatDetail"});
}

// Constructing this object at program start hands the registration function over under the family
// name; nothing else here calls it.
const FamilyRegistrar kFamily("invoice_pdf", register_invoice_pdf_commands);

}  // namespace tavorin::cmd
