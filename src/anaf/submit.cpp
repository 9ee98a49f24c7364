// The submission of one issued invoice to e-Factura (see submit.h for the
// exactly-once rules).
#include "anaf/submit.h"

#include <openssl/sha.h>

#include <filesystem>
#include <fstream>

#include "invoices/uploads.h"
#include "anaf/upload.h"
#include "anaf/tokens.h"
#include "support/log.h"
#include "companies/companies.h"
#include "contacts/contacts.h"
#include "db/audit.h"
#include "error/app_error.h"
#include "invoices/invoice_xml.h"
#include "invoices/invoices.h"
#include "state/app.h"
#include "support/clock.h"
#include "support/test_hooks.h"
#include "system/notifications.h"
#include "ubl/cius_ro.h"
#include "ubl/writer.h"

namespace tavorin::anaf {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLog = "rovendra_desktop_lib::commands::anaf";

void revert(db::Pool& pool, const std::string& invoice_id) {
  try {
    db::revert_queued_to_draft(pool, invoice_id);
  } catch (const std::exception& e) {
    log::error(kLog, "Failed to revert invoice to DRAFT status after ANAF error",
               {{"error", e.what()}, {"invoice_id", invoice_id}});
  }
}

std::string sha256_hex(std::string_view bytes) {
  unsigned char sum[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sum);
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : sum) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// True when `path` lies, component by component, inside `root` (both already
// normalised).
bool inside(const fs::path& root, const fs::path& path) {
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (r->empty() && std::next(r) == root.end()) return true;  // a trailing separator
    if (p == path.end() || *r != *p) return false;
  }
  return true;
}

// Writes the XML under archive/sent/<cui>/<yyyy>/<full_number>/ and answers
// the file's full path.
fs::path archive_sent_xml(App& app, const db::Invoice& inv, const db::Company& company, const std::string& xml) {
  const std::string year = inv.issue_date.size() >= 4 ? inv.issue_date.substr(0, 4) : "0000";
  const std::string parts[] = {sanitize_path_component(company.cui), sanitize_path_component(year),
                               sanitize_path_component(inv.full_number)};
  for (const auto& p : parts)
    if (!usable_path_component(p)) throw AppError::validation("Cale de arhivă invalidă");
  fs::path data;
  try {
    data = app.app_data_dir();
  } catch (const AppError& e) {
    throw AppError::other(e.text());
  }
  const fs::path root = data.lexically_normal();
  const fs::path folder = (root / "archive" / "sent" / parts[0] / parts[1] / parts[2]).lexically_normal();
  if (!inside(root, folder) || folder == root) throw AppError::validation("Cale de arhivă invalidă");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw AppError::io("Nu s-a putut crea dosarul arhivei: " + ec.message());
  const fs::path file = folder / "invoice.xml";
  const fs::path tmp = folder / "invoice.xml.tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    out.flush();
    if (!out) throw AppError::io("Nu s-a putut scrie fișierul XML în arhivă.");
  }
  fs::rename(tmp, file, ec);
  if (ec) throw AppError::io("Nu s-a putut scrie fișierul XML în arhivă: " + ec.message());
  return file;
}

std::string join(const std::vector<std::string>& v, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) out += sep;
    out += v[i];
  }
  return out;
}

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
    db::add_invoice_event(pool, inv.id, "SUBMITTED_TO_ANAF", "Factură trimisă la ANAF. Upload ID: " + index, now);
  } catch (const std::exception& e) {
    log::warn(kLog, "Failed to insert invoice event for SUBMITTED_TO_ANAF", {{"error", e.what()}, {"invoice_id", inv.id}});
  }
  notifications::show_os_notification(app, "general", "✓ Factură trimisă",
                                      "Factura " + inv.full_number + " a fost trimisă la ANAF. ID: " + index);
  db::insert_audit_log(pool, "invoice_submitted_anaf", "invoice", inv.id, inv.company_id, index);
  return index;
}

}  // namespace

std::string previously_filed_index(std::string_view text) {
  const auto at = text.find("a mai fost transmis");
  if (at == std::string_view::npos) return {};
  const auto key = text.find("index=", at);
  if (key == std::string_view::npos) return {};
  std::string digits;
  for (std::size_t i = key + 6; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) digits.push_back(text[i]);
  return digits;
}

std::string submit_invoice_to_anaf(App& app, db::Pool& pool, std::mutex& token_lock, const std::string& company_id,
                                   const std::string& invoice_id, bool test_mode) {
  // 1. Claim: only one run gets past this point.
  if (db::claim_invoice_for_upload(pool, invoice_id, company_id) != 1) throw AppError::validation(kNotDraft);

  // 2. Load. A failure leaves it QUEUED without the mark: nothing left, so
  // the start-up recovery returns it to DRAFT.
  const db::InvoiceWithLines w = db::load_invoice_with_lines(pool, invoice_id, company_id);
  const db::Company company = db::load_company(pool, company_id);
  const db::Contact contact = db::load_contact(pool, w.invoice.contact_id, w.invoice.company_id);
  const std::optional<std::string> reference = invoicing::storno_billing_reference(pool, w.invoice);
  const ubl::InvoiceXmlInput input = invoicing::xml_input(w.invoice, contact, w.lines, company, reference);

  // 3, 4. Build and check.
  std::string xml;
  try {
    xml = ubl::build_invoice_xml(input);
  } catch (...) {
    revert(pool, invoice_id);
    throw;
  }
  const ubl::CiusRoFindings findings = ubl::validate_cius_ro(input);
  if (!findings.errors.empty()) {
    revert(pool, invoice_id);
    throw AppError::validation(join(findings.errors, "; "));
  }

  // 5. Archive what is sent, with its fingerprint.
  const fs::path file = archive_sent_xml(app, w.invoice, company, xml);
  if (db::record_sent_xml(pool, invoice_id, file.string(), sha256_hex(xml), static_cast<std::int64_t>(xml.size())) != 1)
    throw AppError::not_found();

  // 6, 7. Token and client.
  std::string token;
  try {
    token = valid_access_token(pool, token_lock, company_id);
  } catch (...) {
    revert(pool, invoice_id);
    throw;
  }
  const AnafClient client = new_anaf_client(test_mode);
  if (!client.http) {
    // Never an unpinned or untimed client: no client, no upload.
    revert(pool, invoice_id);
    throw AppError::other("Upload request eșuat: " + client.build_error);
  }

  // 8. The mark goes in before the request may leave.
  test_hooks::pause_point("anaf.submit.before_mark");
  if (db::mark_upload_started(pool, invoice_id, now_unix()) != 1) throw AppError::validation(kNotDraft);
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
    throw AppError::other(out.error.kind == UploadError::Kind::Unauthorized ? std::string(kUnauthorized)
                                                                            : out.error.text);
  }
  log::warn(kLog, "ANAF upload outcome unknown — invoice stays QUEUED for reconciliation",
            {{"invoice_id", invoice_id}, {"error", out.error.text}});
  throw AppError::other(kUploadUnconfirmed);
}

}  // namespace tavorin::anaf
