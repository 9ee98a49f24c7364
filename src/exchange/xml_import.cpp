/*
 * Carries one XML text from parsing to a committed row. A real import runs the refusal test twice:
 * before the disk is touched, and again inside the write transaction, because another import may
 * have recorded the invoice in between. Once the archive folder has been made, a refusal or a
 * failed write or transaction removes it again. Problems of the invoice itself come back as
 * messages in the result, while archive and database failures are thrown.
 */
#include "exchange/xml_import.h"

#include <filesystem>

#include "background/intake.h"
#include "archive/archive_root.h"
#include "companies/companies.h"
#include "fx/document_rate.h"
#include "error/app_error.h"
#include "exchange/exchange_rules.h"
#include "invoices/received_invoices.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/file_hash.h"
#include "support/ids.h"
#include "support/log.h"
#include "support/private_files.h"
#include "support/test_hooks.h"
#include "ubl/reader.h"

namespace tavorin::exchange {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTarget = "rovendra_desktop_lib::commands::import";

Json opt(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

// Only four leading digits are taken from the document into the path: "2024-05-03" gives "2024".
// Any other start, or a shorter text, files the invoice under the current local year.
std::string year_folder(const std::string& issue_date) {
  if (issue_date.size() >= 4) {
    bool digits = true;
    for (std::size_t i = 0; i < 4; ++i) digits = digits && issue_date[i] >= '0' && issue_date[i] <= '9';
    if (digits) return issue_date.substr(0, 4);
  }
  return dates::local_today_text().substr(0, 4);
}

// The refusal of an invoice the inbox holds or that is not the company's;
// none when it may be recorded. Read on the caller's connection (inside the
// write transaction for the real import).
std::optional<std::string> refusal(db::Connection& c, const ubl::ReceivedUblSummary& s, const std::string& key,
                                   const std::string& company_id, const std::string& company_cui) {
  const std::string number = s.invoice_id.value_or("");
  // The order of the tests picks the message when several apply: the same file first, then the
  // wrong addressee, then the same invoice.
  if (db::received_download_id_in_company(c, company_id, key))
    return "Factura " + number + " a fost deja importată (același fișier XML).";
  if (s.customer_cui) {
    // Both codes go through the same key, so "RO123" matches "123". An XML without a customer
    // code, or with one that reduces to nothing, passes because there is nothing to compare.
    const std::string customer = cui_import_key(*s.customer_cui);
    if (!customer.empty() && customer != cui_import_key(company_cui))
      return "Factura XML este adresată companiei cu CUI " + *s.customer_cui + " — nu companiei active (" +
             company_cui + ").";
  }
  // Finds an invoice that is already held from a different file, whose bytes and therefore key are
  // not the same.
  if (db::find_same_received_invoice(c, company_id, s.issuer_cui, s.series, s.number, s.issue_date))
    return background::received_duplicate_text(s);
  return std::nullopt;
}

// Uses the error_code form because it also runs while another exception is being handled; a failed
// removal is logged and the first error goes on to the caller.
void remove_quietly(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec)
    log::warn(kTarget, "nu s-a putut șterge fișierul XML arhivă al unui import anulat",
              {{"path", folder.string()}, {"error", ec.message()}});
}

}  // namespace

// Values that were not read are written as null rather than left out, so the keys are the same
// after a failure as after a success.
Json XmlImportResult::to_json() const {
  Json out = Json::object();
  out["imported"] = imported;
  out["invoiceNumber"] = opt(invoice_number);
  out["supplierName"] = opt(supplier_name);
  out["supplierCui"] = opt(supplier_cui);
  out["issueDate"] = opt(issue_date);
  out["totalAmount"] = opt(total_amount);
  out["errors"] = errors;
  return out;
}

// The answer is a view into the caller's text, which must outlive it. Several marks in a row are
// all removed.
std::string_view without_leading_bom(std::string_view text) {
  while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

// Stripping here again does no harm to text that is already stripped, so the raw and the stripped
// form can both be passed.
std::string manual_import_key(std::string_view text) {
  return "manual-" + support::sha256_hex(without_leading_bom(text)).substr(0, 32);
}

XmlImportResult import_received_xml(App& app, db::Pool& pool, std::string_view raw, const std::string& company_id,
                                    bool dry_run) {
  XmlImportResult r;
  const std::string_view text = without_leading_bom(raw);
  ubl::ReceivedUblSummary s = ubl::parse_received_invoice_xml(text);
  if (s.read_error) {
    r.errors.push_back("Eroare parsare XML: " + *s.read_error);
    return r;
  }
  if (!s.invoice_id) {
    r.errors.push_back("Numărul facturii lipsește din XML.");
    return r;
  }
  // Filled in before the amount and the company are checked, so that a later refusal still shows
  // which invoice it concerns.
  r.invoice_number = s.invoice_id;
  r.supplier_name = s.issuer_name;
  r.supplier_cui = s.issuer_cui;
  r.issue_date = s.issue_date;
  if (!s.total_amount_valid) {
    r.errors.push_back("Suma de plată '" + s.invalid_total_text.value_or("") +
                       "' din XML nu este un număr valid — factura nu a fost importată.");
    return r;
  }
  r.total_amount = s.total_amount;

  const std::string key = manual_import_key(text);
  const db::Company company = db::load_company(pool, company_id);

  // A dry run ends before the exchange-rate lookup and the archive, and its refusal test stands
  // outside any write transaction, so a real import can still be refused afterwards.
  if (dry_run) {
    auto c = pool.acquire();
    if (auto why = refusal(*c, s, key, company_id, company.cui)) {
      r.errors.push_back(*why);
      return r;
    }
    r.imported = 1;
    return r;
  }

  // A foreign document that states no rate takes BNR's of its date, as the
  // SPV intake does; a feed that cannot answer leaves it without one.
  if (!s.exchange_rate) s.exchange_rate = fx::received_document_rate(pool, s.currency, s.issue_date);

  // The file goes under the archive root first; the row follows in one
  // transaction, and the file goes again when the row does not: a row never
  // names a file that is not there.
  {
    // The block gives the connection back before the pool is asked again below. Testing this early
    // avoids writing a file for an invoice that is already known to be refused.
    auto c = pool.acquire();
    if (auto why = refusal(*c, s, key, company_id, company.cui)) {
      r.errors.push_back(*why);
      return r;
    }
  }
  // The same id names the folder and the row, so removing the folder on failure touches only this
  // import's file.
  const std::string id = new_id();
  const fs::path folder = archive::archive_root(app, pool) / "received" / "manual" / year_folder(s.issue_date) / id;
  const fs::path xml_path = folder / "invoice.xml";
  try {
    support::make_private_dir(folder);
    // The text is written without its byte-order mark, and the hash and size stored in the row are
    // taken from that same text, so they describe the file on disk.
    support::write_private_file(xml_path, text);
  } catch (const std::exception& e) {
    log::warn(kTarget, "nu s-a putut scrie fișierul XML arhivă", {{"path", xml_path.string()}, {"error", e.what()}});
    remove_quietly(folder);
    throw AppError::io(std::string("archive write: ") + e.what());
  }
  test_hooks::pause_point("exchange.xml_import.after_file");

  try {
    auto c = pool.acquire_for_write();
    db::Transaction tx(*c);
    if (auto why = refusal(*c, s, key, company_id, company.cui)) {
      tx.rollback();
      remove_quietly(folder);
      r.errors.push_back(*why);
      return r;
    }
    db::ReceivedIntake row{company_id, id, key, std::nullopt, xml_path.string(), &s, now_unix(),
                           support::sha256_hex(text), static_cast<std::int64_t>(text.size())};
    if (!db::insert_received_invoice(*c, row)) {
      // The key is taken in another company: the same file went there.
      tx.rollback();
      remove_quietly(folder);
      r.errors.push_back("Factura " + *s.invoice_id + " există deja în sistem.");
      return r;
    }
    // These rows refer to the invoice by id, so they follow its insert, and they share its
    // transaction so that an invoice is not committed without them.
    db::insert_received_vat_lines(*c, id, s.vat_lines);
    db::insert_received_lines(*c, id, s.lines);
    test_hooks::pause_point("exchange.xml_import.before_commit");
    tx.commit();
  } catch (...) {
    // By now the transaction object has been destroyed by unwinding, so the file is removed after
    // the database work has ended. Failures of the inserts and of the commit both come through
    // here.
    remove_quietly(folder);
    throw;
  }
  // Stands after the try block on purpose of order: an exception here must not delete the file of
  // a row that is already committed.
  db::notify_received_booked_later(pool, id);
  r.imported = 1;
  return r;
}

}  // namespace tavorin::exchange
