// The submission of one issued invoice to e-Factura (see submit.h for the
// exactly-once rules).
#include "anaf/submit.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "invoices/issued.h"
#include "invoices/uploads.h"
#include "anaf/replies.h"
#include "anaf/upload.h"
#include "anaf/tokens.h"
#include "archive/archive_root.h"
#include "support/log.h"
#include "companies/companies.h"
#include "contacts/contacts.h"
#include "db/audit.h"
#include "error/app_error.h"
#include "fx/document_rate.h"
#include "invoices/invoice_xml.h"
#include "invoices/invoices.h"
#include "state/app.h"
#include "support/clock.h"
#include "support/private_files.h"
#include "support/file_hash.h"
#include "support/test_hooks.h"
#include "system/notifications.h"
#include "ubl/cius_ro.h"
#include "ubl/writer.h"
#include "support/text.h"

namespace tavorin::anaf {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLog = "rovendra_desktop_lib::commands::anaf";

// The invoices this process's submissions hold, counted (parallel calls for
// one invoice each hold it until they return).
std::mutex g_in_flight_mu;
std::multiset<std::string> g_in_flight;

struct InFlight {
  std::string id;
  explicit InFlight(std::string invoice_id) : id(std::move(invoice_id)) {
    std::lock_guard lk(g_in_flight_mu);
    g_in_flight.insert(id);
  }
  ~InFlight() {
    std::lock_guard lk(g_in_flight_mu);
    if (auto it = g_in_flight.find(id); it != g_in_flight.end()) g_in_flight.erase(it);
  }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
};

void revert(db::Pool& pool, const std::string& invoice_id) {
  try {
    db::revert_queued_to_draft(pool, invoice_id);
  } catch (const std::exception& e) {
    log::error(kLog, "Failed to revert invoice to DRAFT status after ANAF error",
               {{"error", e.what()}, {"invoice_id", invoice_id}});
  }
}

// Writes the XML under <archive folder>/sent/<cui>/<yyyy>/<full_number>/ and answers
// the file's full path.
fs::path archive_sent_xml(App& app, db::Pool& pool, const db::Invoice& inv, const db::Company& company,
                          const std::string& xml) {
  const std::string year = inv.issue_date.size() >= 4 ? inv.issue_date.substr(0, 4) : "0000";
  const std::string parts[] = {sanitize_path_component(company.cui), sanitize_path_component(year),
                               sanitize_path_component(inv.full_number)};
  for (const auto& p : parts)
    if (!usable_path_component(p)) throw AppError::validation("Cale de arhivă invalidă");
  // Under the archive folder the user chose, when they moved it: a backup and
  // the integrity check look there for the files of invoices sent after the move.
  const fs::path root = archive::archive_root(app, pool).lexically_normal();
  const fs::path folder = (root / "sent" / parts[0] / parts[1] / parts[2]).lexically_normal();
  if (!archive::path_within(root, folder) || folder == root) throw AppError::validation("Cale de arhivă invalidă");
  // Every folder of the chain private, the file written whole and renamed
  // into place: the archive is the clients' books like the database.
  const fs::path file = folder / "invoice.xml";
  try {
    support::make_private_dirs_below(root, folder);
  } catch (const std::exception& e) {
    throw AppError::io(std::string("Nu s-a putut crea dosarul arhivei: ") + e.what());
  }
  try {
    support::write_private_file(file, xml);
  } catch (const std::exception& e) {
    throw AppError::io(std::string("Nu s-a putut scrie fișierul XML în arhivă: ") + e.what());
  }
  return file;
}

using text::join;

// Everything after a filing is known: status, event, history, notice, audit.
std::string record_success(App& app, db::Pool& pool, const db::Invoice& inv, const std::string& company_id,
                           const std::string& index) {
  const std::int64_t now = now_unix();
  int moved = 0;
  try {
    moved = db::mark_submitted(pool, inv.id, company_id, index, now);
  } catch (const std::exception& e) {
    // The authority has the invoice; the reconciliation will find its index.
    log::error(kLog, "mark_submitted failed after a confirmed upload", {{"error", e.what()}, {"id", inv.id},
                                                                        {"upload_id", index}});
    throw AppError::other(kUploadUnconfirmed);
  }
  if (moved != 1) {
    // A reconciliation running meanwhile may already have found this very
    // filing in the SPV and recorded it: that is the success it looks like.
    try {
      const db::Invoice now_row = db::load_invoice_by_id(pool, inv.id);
      if (now_row.anaf_upload_id == index && now_row.status != "QUEUED" && now_row.status != "DRAFT") return index;
    } catch (const std::exception&) {
    }
    log::warn(kLog, "mark_submitted: 0 rows updated (invoice not QUEUED) — persisting upload_id to prevent duplicate "
                    "ANAF filing",
              {{"id", inv.id}, {"upload_id", index}});
    try {
      db::store_upload_id(pool, inv.id, company_id, index, now);
    } catch (const std::exception&) {
    }
    throw AppError::validation(
        "Factura nu mai este în statusul QUEUED — starea nu a putut fi actualizată la SUBMITTED (upload_id salvat "
        "pentru a preveni o depunere duplicată la ANAF).");
  }
  try {
    app.emit("invoice_status_changed", Json{{"invoiceId", inv.id}, {"newStatus", "SUBMITTED"}});
  } catch (...) {
  }
  try {
    db::add_invoice_event(pool, inv.id, "SUBMITTED_TO_ANAF", "Factură trimisă la ANAF. Index încărcare: " + index, now);
  } catch (const std::exception& e) {
    log::warn(kLog, "Failed to insert invoice event for SUBMITTED_TO_ANAF", {{"error", e.what()}, {"invoice_id", inv.id}});
  }
  notifications::show_os_notification(app, "general", "✓ Factură trimisă",
                                      "Factura " + inv.full_number + " a fost trimisă la ANAF. ID: " + index);
  db::insert_audit_log(pool, "invoice_submitted_anaf", "invoice", inv.id, inv.company_id, index);
  return index;
}

}  // namespace

bool upload_in_flight(std::string_view invoice_id) {
  std::lock_guard lk(g_in_flight_mu);
  return g_in_flight.count(std::string(invoice_id)) > 0;
}

std::string previously_filed_index(std::string_view text) {
  const auto at = text.find("a mai fost transmis");
  if (at == std::string_view::npos) return {};
  const auto key = text.find("index=", at);
  if (key == std::string_view::npos) return {};
  std::string digits;
  for (std::size_t i = key + 6; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) digits.push_back(text[i]);
  // Only an index of the service's form is followed.
  return upload_index_in_form(digits) ? digits : std::string();
}

std::string submit_invoice_to_anaf(App& app, db::Pool& pool, std::mutex& token_lock, const std::string& company_id,
                                   const std::string& invoice_id, bool test_mode) {
  // Held before the claim, so the start-up recovery never takes back a claim
  // this process is still working on.
  const InFlight held(invoice_id);
  // 1. Claim: only one run gets past this point.
  if (db::claim_invoice_for_upload(pool, invoice_id, company_id) != 1) throw AppError::validation(kNotDraft);

  // 2-7. Until the mark nothing can have left: any failure returns the claim
  // in the same call, with its error.
  db::InvoiceWithLines w;
  db::Company company;
  std::string xml, token;
  AnafClient client;
  try {
    // 2. Load.
    w = db::load_invoice_with_lines(pool, invoice_id, company_id);
    fx::check_invoice_rate(pool, invoice_id, w.invoice.currency, w.invoice.issue_date, w.invoice.exchange_rate,
                           w.invoice.storno_of_invoice_id.has_value());
    {
      // A number sent with a date out of its series' order could never be put right.
      auto c = pool.acquire();
      invoicing::check_series_date_order(*c, w.invoice);
    }
    company = db::load_company(pool, company_id);
    const db::Contact contact = db::load_contact(pool, w.invoice.contact_id, w.invoice.company_id);
    const std::optional<std::string> reference = invoicing::storno_billing_reference(pool, w.invoice);
    ubl::InvoiceXmlInput input = invoicing::xml_input(w.invoice, contact, w.lines, company, reference);
    invoicing::add_stated_advances(pool, w.invoice, input);

    // 3, 4. Build and check.
    xml = ubl::build_invoice_xml(input);
    const ubl::CiusRoFindings findings = ubl::validate_cius_ro(input);
    if (!findings.errors.empty()) throw AppError::validation(join(findings.errors, "; "));

    // 5. Archive what is sent, with its fingerprint. The user is told why
    // the archive could not be written (a full disk, a folder in the way).
    fs::path file;
    try {
      file = archive_sent_xml(app, pool, w.invoice, company, xml);
    } catch (const AppError& e) {
      if (e.kind() != AppError::Kind::Io) throw;
      throw AppError::other("Factura nu a fost trimisă: " + e.text());
    }
    if (db::record_sent_xml(pool, invoice_id, file.string(), support::sha256_hex(xml),
                            static_cast<std::int64_t>(xml.size())) != 1)
      throw AppError::not_found();

    // 6, 7. Token and client.
    token = valid_access_token(pool, token_lock, company_id);
    client = new_anaf_client(test_mode);
    // Never an unpinned or untimed client: no client, no upload.
    if (!client.http) throw AppError::other("Upload request eșuat: " + client.build_error);
  } catch (...) {
    revert(pool, invoice_id);
    throw;
  }

  // 8. The mark goes in before the request may leave, with the environment
  // the upload goes to.
  test_hooks::pause_point("anaf.submit.before_mark");
  if (db::mark_upload_started(pool, invoice_id, now_unix(), environment_name(test_mode)) != 1)
    throw AppError::validation(kNotDraft);
  test_hooks::pause_point("anaf.submit.before_upload");

  UploadResult out = upload_invoice(client, xml, token, company.cui);
  // 9. A refused token is the one outcome besides 429 that is sent again: the
  // authority filed nothing. The stored token is used when it is not the
  // refused one, otherwise it is refreshed; the lock is let go before the
  // second upload.
  if (!out.ok && out.error.kind == UploadError::Kind::Unauthorized) {
    log::info(kLog, "ANAF 401 on upload — reîmprospătăm token", {{"company_id", company_id}});
    if (const auto fresh = token_after_refusal(pool, token_lock, company_id, token, kLog))
      out = upload_invoice(client, xml, *fresh, company.cui);
  }
  test_hooks::pause_point("anaf.submit.after_upload");

  // 10. Outcome.
  if (out.ok) return record_success(app, pool, w.invoice, company_id, out.index);
  if (out.error.kind == UploadError::Kind::Refused) {
    // Sent before (an earlier run whose answer was lost): that filing stands.
    std::string earlier;
    for (const auto& m : out.error.messages)
      if (earlier.empty()) earlier = previously_filed_index(m);
    if (earlier.empty()) earlier = previously_filed_index(out.error.text);
    if (!earlier.empty()) {
      log::warn(kLog, "ANAF names an earlier filing of the invoice — its index is adopted",
                {{"invoice_id", invoice_id}, {"upload_id", earlier}});
      return record_success(app, pool, w.invoice, company_id, earlier);
    }
  }
  if (out.error.nothing_filed()) {
    revert(pool, invoice_id);
    throw AppError::other(out.error.kind == UploadError::Kind::Unauthorized ? std::string(kSignedOut)
                                                                            : out.error.text);
  }
  log::warn(kLog, "ANAF upload outcome unknown — invoice stays QUEUED for reconciliation",
            {{"invoice_id", invoice_id}, {"error", out.error.text}});
  throw AppError::other(kUploadUnconfirmed);
}

}  // namespace tavorin::anaf
