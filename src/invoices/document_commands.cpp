/*
 * Builds the XML of stored invoices and checks it, through three commands registered as one
 * family. Generation writes the file and records its path, hash and size on the invoice; the
 * structure check reads the file at that recorded path, so generation has to come first. The draft
 * check needs no file: it builds the XML in memory and gathers the findings of many checks into
 * one answer.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/families.h"
#include "db/period_locks.h"
#include "fx/document_rate.h"
#include "invoices/intra_eu_sale.h"
#include "invoices/invoice_xml.h"
#include "invoices/invoices.h"
#include "invoices/invoices_store.h"
#include "invoices/issued.h"
#include "stock/invoice_discharge.h"
#include "state/app.h"
#include "state/app_state.h"
#include "support/clock.h"
#include "ledger/posting.h"
#include "support/dates.h"
#include "support/file_hash.h"
#include "support/private_files.h"
#include "support/text.h"
#include "ubl/cius_ro.h"
#include "ubl/structure.h"
#include "ubl/writer.h"

namespace tavorin::cmd {

namespace {

namespace fs = std::filesystem;

// "invoices" in the application-data folder, then the company id; the working
// directory stands in for a data folder the system does not name.
fs::path company_invoices_dir(const App& app, const std::string& company_id) {
  fs::path base;
  try {
    base = app.app_data_dir();
  } catch (const AppError&) {
    base = ".";
  }
  return base / "invoices" / company_id;
}

Json generate_invoice_xml(Ctx& cx, AppState& state, std::string invoice_id, std::string company_id) {
  db::Pool& pool = *state.pool;
  ubl::InvoiceXmlInput in = invoicing::load_xml_input(pool, invoice_id, company_id);
  const fs::path dir = company_invoices_dir(cx.app, company_id);
  const fs::path path = dir / (invoice_id + ".xml");

  // Built before the folder is touched, so an invoice that can't be turned into XML leaves an
  // earlier file as it was.
  const std::string xml = ubl::build_invoice_xml(in);
  try {
    support::make_private_dir(dir);
    support::write_private_file(path, xml);
  } catch (const std::exception& e) {
    // File errors of whatever type leave as an AppError that names the path.
    throw AppError::io(std::string("cannot write ") + path.string() + ": " + e.what());
  }
  const std::string path_text = path.string();
  // The path goes both into the invoice's record and into the JSON answer, and both carry it as
  // text.
  if (!text::valid_utf8(path_text)) throw AppError(AppError::Kind::Xml, "Cale fişier invalidă UTF-8");

  // A hash that can't be had does not fail the command: the path is then recorded with hash and
  // size left empty.
  const auto digest = support::file_sha256(path_text);
  db::InvoiceFile file{path_text, std::nullopt, std::nullopt};
  if (digest) {
    file.sha256 = digest->first;
    file.size = static_cast<std::int64_t>(digest->second);
  }
  // No changed row means the record found no invoice to write to, which is answered as not found.
  if (db::record_invoice_xml(pool, invoice_id, company_id, file, now_unix()) == 0) throw AppError::not_found();
  return Json(path_text);
}

Json validate_invoice_xml(Ctx&, AppState& state, std::string invoice_id, std::string company_id) {
  db::Invoice inv = db::load_invoice(*state.pool, invoice_id, company_id);
  if (!inv.xml_path) throw AppError::validation("XML nu a fost generat încă pentru această factură.");
  std::error_code ec;
  // The error_code form keeps a missing file from throwing a filesystem exception; it becomes an
  // io error with the path, like the read failures below.
  const auto size = fs::file_size(*inv.xml_path, ec);
  if (ec) throw AppError::io(*inv.xml_path + ": " + ec.message());
  // An oversized file is judged without being read into memory.
  if (size > ubl::kMaxInvoiceXmlBytes) {
    // Size is a finding about the document, so it comes back as a normal answer with valid =
    // false, while unreadable files throw. A file of exactly the limit is still read.
    ubl::XmlStructureCheck r;
    r.errors.push_back("XML parse error: document too large (" + std::to_string(size) + " bytes; at most " +
                       std::to_string(ubl::kMaxInvoiceXmlBytes) + ")");
    r.valid = false;
    return r.to_json();
  }
  std::ifstream f(*inv.xml_path, std::ios::binary);
  if (!f) throw AppError::io("Nu se poate citi fișierul " + *inv.xml_path);
  std::ostringstream ss;
  ss << f.rdbuf();
  if (f.bad()) throw AppError::io("Nu se poate citi fișierul " + *inv.xml_path);
  const std::string text = std::move(ss).str();
  if (!text::valid_utf8(text)) throw AppError::io(*inv.xml_path + ": " + ubl::ubl_utf8_error(text).text());
  return ubl::check_invoice_xml_structure(text).to_json();
}

// Findings are collected rather than stopping at the first, in two lists: errors make the draft
// invalid, warnings only inform. Failing to load the invoice still throws.
Json validate_invoice_draft(Ctx&, AppState& state, std::string id, std::string company_id) {
  db::Pool& pool = *state.pool;
  ubl::InvoiceXmlInput in = invoicing::load_xml_input(pool, id, company_id);
  std::vector<std::string> errors, warnings;
  std::string xml;
  try {
    xml = ubl::build_invoice_xml(in);
  } catch (const AppError& e) {
    // Without XML there is nothing for the structure check to read, so the build error is the
    // whole answer and the later checks do not run.
    Json out = Json::object();
    out["isValid"] = false;
    out["errors"] = Json::array({e.display()});
    out["warnings"] = Json::array();
    return out;
  }
  ubl::XmlStructureCheck structure = ubl::check_invoice_xml_structure(xml);
  // These rules read the loaded input, not the XML text, so their findings are added to those on
  // structure.
  ubl::CiusRoFindings rules = ubl::validate_cius_ro(in);
  errors = std::move(structure.errors);
  errors.insert(errors.end(), rules.errors.begin(), rules.errors.end());
  warnings = std::move(structure.warnings);
  warnings.insert(warnings.end(), rules.warnings.begin(), rules.warnings.end());
  for (auto& w : invoicing::intra_eu_rate_warnings(in)) warnings.push_back(std::move(w));
  if (const db::Invoice stored = db::load_invoice_by_id(pool, id);
      auto rate = fx::invoice_rate_finding(pool, id, stored.currency, stored.issue_date, stored.exchange_rate,
                                           stored.storno_of_invoice_id.has_value()))
    errors.push_back(std::move(*rate));
  // This check reports by throwing; catching it here turns its text into one more error and lets
  // the stock and period checks still run.
  try {
    auto c = pool.acquire();
    invoicing::check_series_date_order(*c, db::load_invoice_by_id(*c, id));
  } catch (const AppError& e) {
    errors.push_back(e.text());
  }
  {
    // The connection is held only within this block, so it is not kept while the period check
    // below goes to the pool.
    auto c = pool.acquire();
    std::vector<stock::StockNeed> needs;
    // Lines without a product ask for no stock. Two lines of the same product go in as two needs,
    // not summed here.
    for (const auto& l : db::list_invoice_lines(*c, id))
      if (l.product_id) needs.push_back({*l.product_id, l.name, support::parse_decimal_or_zero(l.quantity)});
    for (auto& w : stock::stock_shortfall_warnings(*c, company_id, id, needs)) warnings.push_back(std::move(w));
  }

  // An issue date that gives no month skips the check. A locked period is only a warning, so it
  // leaves the draft valid.
  if (const auto month = dates::month_of(in.invoice.issue_date)) {
    const std::string& period = *month;
    if (db::period_lock_exists(pool, company_id, period))
      warnings.push_back("Factura este datată într-o perioadă blocată: " +
                         ledger::locked_period_lead(*pool.acquire(), company_id, period) +
                         ". Înregistrarea în contabilitate nu se va posta până la deblocarea perioadei.");
  }
  Json out = Json::object();
  // Two warnings and no error still give true.
  out["isValid"] = errors.empty();
  out["errors"] = errors;
  out["warnings"] = warnings;
  return out;
}

}  // namespace

// The names follow the order of each handler's parameters after Ctx, so reordering one side means
// reordering the other. The draft command calls its invoice "id", where the other two say
// "invoiceId".
static void register_invoice_document_commands(CommandTable& t) {
  t.add("generate_invoice_xml", Mode::Async, generate_invoice_xml, {"state", "invoiceId", "companyId"});
  t.add("validate_invoice_xml", Mode::Async, validate_invoice_xml, {"state", "invoiceId", "companyId"});
  t.add("validate_invoice_draft", Mode::Async, validate_invoice_draft, {"state", "id", "companyId"});
}

// Being at namespace scope, this object is constructed during static initialization, and that is
// how the family gets registered with no call from here.
const FamilyRegistrar kFamily("invoice_documents", register_invoice_document_commands);

}  // namespace tavorin::cmd
