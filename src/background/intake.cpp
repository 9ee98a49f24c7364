#include "background/intake.h"

#include <memory>

#include "support/log.h"
#include "background/background_store.h"
#include "fx/document_rate.h"
#include "invoices/received_invoices.h"
#include "receipts/receipts.h"
#include "support/dates.h"
#include "support/clock.h"
#include "support/file_hash.h"
#include "support/private_files.h"
#include "support/test_hooks.h"
#include "support/zip_reader.h"
#include "ubl/reader.h"
#include "system/notifications.h"

namespace tavorin::background {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::background::spv";

bool candidate_name(std::string_view name) {
  return name.size() >= 4 && name.substr(name.size() - 4) == ".xml" && name.find("semnatura") == std::string_view::npos;
}

}  // namespace

std::optional<PickedXml> pick_invoice_xml(std::string_view zip_bytes) {
  if (zip_bytes.empty()) return std::nullopt;
  support::ZipLimits limits;
  limits.max_entry_bytes = kMaxXmlEntryBytes;
  std::optional<support::ZipReader> archive;
  try {
    archive.emplace(zip_bytes, limits);
  } catch (const support::ZipError&) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < archive->size(); ++i) {
    std::string name;
    try {
      name = archive->name(i);
    } catch (const support::ZipError& e) {
      log::warn(kTarget, "ZIP entry unreadable — skipping", {{"index", std::to_string(i)}, {"error", e.what()}});
      continue;
    }
    if (!candidate_name(name)) continue;
    try {
      return PickedXml{name, archive->read(i)};
    } catch (const support::ZipError& e) {
      if (e.kind() == support::ZipError::Kind::Limit)
        log::warn(kTarget, "ZIP XML entry exceeds 50 MiB decompressed cap — skipping (possible zip bomb)",
                  {{"index", std::to_string(i)}, {"name", name}});
      else if (e.kind() == support::ZipError::Kind::Entry)
        log::warn(kTarget, "ZIP entry unreadable — skipping", {{"index", std::to_string(i)}, {"error", e.what()}});
      else
        log::warn(kTarget, "ZIP XML entry read failed — skipping",
                  {{"index", std::to_string(i)}, {"name", name}, {"error", e.what()}});
    }
  }
  return std::nullopt;
}

std::string received_duplicate_text(const ubl::ReceivedUblSummary& s) {
  return "Factura " + s.invoice_id.value_or(s.number.value_or("")) + " de la " + s.issuer_name +
         " există deja în sistem.";
}

IntakeOutcome intake_spv_message(App* app, db::Pool& pool, const std::string& company_id, const fs::path& archive_root,
                                 const fs::path& folder, const IntakeMessage& message, std::string_view zip_bytes,
                                 const std::string& notification_id) {
  auto xml = pick_invoice_xml(zip_bytes);
  if (!xml) {
    log::warn(kTarget, "No XML found in ZIP for message " + message.id);
    return IntakeOutcome::NoInvoice;
  }
  if (!path_within(archive_root, folder)) {
    log::error(kTarget, "Archive path escape attempt for msg " + message.id + ": " + folder.string());
    return IntakeOutcome::Refused;
  }
  auto summary = ubl::parse_received_invoice_xml(xml->bytes);
  if (!summary.total_amount_valid)
    log::warn(kTarget, "SPV: PayableAmount din XML nu este un număr valid — total importat ca 0.00 (verificați factura)",
              {{"anaf_download_id", message.id}, {"issuer_cui", summary.issuer_cui}});
  // A foreign document that states no rate takes BNR's of its date, asked
  // before the transaction opens; a feed that cannot answer leaves it without one.
  if (!summary.exchange_rate)
    summary.exchange_rate = fx::received_document_rate(pool, summary.currency, summary.issue_date);

  const fs::path folder_n = folder.lexically_normal();
  const fs::path xml_path = folder_n / "invoice.xml";
  const fs::path zip_path = folder_n / "original.zip";
  std::vector<fs::path> written;
  std::optional<std::string> duplicate_text;
  std::optional<std::string> stored_id;
  auto remove_written = [&] {
    std::error_code ec;
    for (const auto& f : written) fs::remove(f, ec);
  };

  try {
    auto c = pool.acquire();
    db::Transaction tx(*c);
    // The same invoice brought in by hand (or by another message) is not
    // stored twice: the message stays a notification that says so.
    // (A message taken in before is the plain duplicate below, its notification left as it is.)
    if (!db::received_download_id_in_company(*c, company_id, message.id) &&
        db::find_same_received_invoice(*c, company_id, summary.issuer_cui, summary.series, summary.number,
                                       summary.issue_date)) {
      duplicate_text = received_duplicate_text(summary);
    } else {
    db::ReceivedIntake row{company_id,         {},         message.id,
                           message.id_solicitare, xml_path.string(), &summary,
                           now_unix(),         support::sha256_hex(xml->bytes),
                           static_cast<std::int64_t>(xml->bytes.size())};
    const auto received_id = db::insert_received_invoice(*c, row);
    if (!received_id) return IntakeOutcome::Duplicate;  // rolled back: nothing was written
    stored_id = received_id;
    db::insert_received_vat_lines(*c, *received_id, summary.vat_lines);
    db::insert_received_lines(*c, *received_id, summary.lines);
    try {
      support::make_private_dir(folder_n);
    } catch (const std::exception& e) {
      log::error(kTarget, "Failed to create archive dir for msg " + message.id + ": " + e.what());
      return IntakeOutcome::Failed;
    }
    try {
      support::write_private_file(xml_path, xml->bytes);
      written.push_back(xml_path);
    } catch (const std::exception& e) {
      log::error(kTarget, "Failed to write XML archive for msg " + message.id + ": " + e.what());
      return IntakeOutcome::Failed;
    }
    try {
      support::write_private_file(zip_path, zip_bytes);
      written.push_back(zip_path);
    } catch (const std::exception& e) {
      log::warn(kTarget, "Failed to write ZIP archive for msg " + message.id + ": " + e.what());
    }
    // The row, its VAT and document lines and its files stand or fall together.
    db::settle_spv_claim(*c, notification_id);
    test_hooks::pause_point("spv.intake.before_commit");
    tx.commit();
    }
  } catch (const std::exception& e) {
    log::error(kTarget, "Failed to insert received_invoice — invoice will be lost unless re-downloaded from SPV",
               {{"error", e.what()}, {"anaf_download_id", message.id}, {"issuer_cui", summary.issuer_cui}});
    remove_written();
    return IntakeOutcome::Failed;
  }

  if (duplicate_text) {
    log::info(kTarget, "SPV message holds an invoice the company has already — not stored again",
              {{"anaf_download_id", message.id}, {"issuer_cui", summary.issuer_cui}});
    try {
      notifications::rewrite_notification(pool, notification_id, "Factură primită deja", *duplicate_text);
    } catch (const std::exception& e) {
      log::warn(kTarget, "Failed to update SPV notification text (continuing)",
                {{"company_id", company_id}, {"message_id", message.id}, {"error", e.what()}});
    }
    return IntakeOutcome::Duplicate;
  }
  try {
    notifications::rewrite_notification(pool, notification_id, "Factură primită de la " + summary.issuer_name,
                             // Shown as it is to the user: the amount and the day in their Romanian forms.
                             "Sumă: " + receipts::format_amount_ro(summary.total_amount) + " " + summary.currency + " — " +
                                 dates::iso_to_ro_date(summary.issue_date));
  } catch (const std::exception& e) {
    log::warn(kTarget, "Failed to update SPV notification text (continuing)",
              {{"company_id", company_id}, {"message_id", message.id}, {"error", e.what()}});
  }
  if (stored_id) db::notify_received_booked_later(pool, *stored_id);
  if (app) {
    try {
      app->emit("new_notification", platform::Json::object());
    } catch (...) {
    }
  }
  return IntakeOutcome::Stored;
}

}  // namespace tavorin::background
