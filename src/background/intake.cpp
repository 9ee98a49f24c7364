#include "background/intake.h"
#include "background/intake_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

#include "support/log.h"
#include "background/background_store.h"
#include "fx/document_rate.h"
#include "invoices/received_invoices.h"
#include "support/dates.h"
#include "support/ro_forms.h"
#include "support/clock.h"
#include "support/file_hash.h"
#include "support/ids.h"
#include "support/text.h"
#include "support/decimal.h"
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

namespace {

// A file written beside its place ("<path>.part", 0600) and synced before it
// is renamed into it, as support::write_private_file writes one: a failed
// write never leaves the earlier file cut short. Written, synced and put in
// place as three steps, so that a batch's files are synced together.
struct StagedFile {
  fs::path path;
  fs::path part;
  int fd = -1;
  bool staged = false;       // the part is on disk (written, maybe not yet synced)
  bool placed = false;       // renamed into `path`
  bool sync_failed = false;  // written, then refused by the sync
  std::string error;         // why it failed, as write_private_file throws it

  StagedFile() = default;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile() { drop(); }

  void fail(const fs::path& what, int err) {
    error = std::system_error(err, std::generic_category(), what.string()).what();
    if (fd >= 0) ::close(fd);
    fd = -1;
    ::unlink(part.c_str());
    staged = false;
  }
  bool write(const fs::path& to, std::string_view bytes) {
    path = to;
    part = fs::path(to).concat(".part");
    fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      error = std::system_error(errno, std::generic_category(), part.string()).what();
      return false;
    }
    staged = true;
    if (::fchmod(fd, 0600) != 0) {
      fail(path, errno);
      return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(path, errno);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Safe from any thread for distinct files.
  void sync() {
    if (fd < 0) return;
    if (::fsync(fd) != 0) {
      sync_failed = true;
      fail(path, errno);
      return;
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) {
      sync_failed = true;
      fail(path, errno);
    }
  }
  bool place() {
    if (!staged || fd >= 0) return false;
    if (::rename(part.c_str(), path.c_str()) != 0) {
      fail(path, errno);
      return false;
    }
    placed = true;
    return true;
  }
  // In place for good: no longer this object's to remove.
  void keep() { staged = placed = false; }
  // The part, or the placed file, removed.
  void drop() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (staged && !placed) ::unlink(part.c_str());
    if (placed) ::unlink(path.c_str());
    staged = placed = false;
  }
};

// Every staged file synced, several at a time: the file system commits the
// syncs that wait together at once, where one after the other each waits
// for a commit of its own.
void sync_all(const std::vector<StagedFile*>& files) {
  if (files.empty()) return;
  const std::size_t workers = std::min<std::size_t>(8, files.size());
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < files.size();) files[i]->sync();
  };
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  try {
    for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(run);
  } catch (const std::system_error&) {
    // No more threads to be had: this one syncs what is left.
  }
  run();
  for (auto& t : threads) t.join();
}

// One message of a batch on its way.
struct Work {
  IntakeItem* item = nullptr;
  IntakeOutcome outcome = IntakeOutcome::Failed;
  bool candidate = false;  // read and still to be decided in the transaction
  ubl::ReceivedUblSummary summary;
  std::string xml_bytes;  // until its file is written
  std::string xml_sha256;
  std::int64_t xml_size = 0;
  fs::path folder_n, xml_path, zip_path;
  bool expect_duplicate = false;  // the read before the lock found it stored
  bool files_ready = false;       // its files are written and synced
  bool made_folder = false;       // its folder was made (or found) for them
  StagedFile xml_file, zip_file;
  std::optional<std::string> duplicate_text;
  std::optional<std::string> stored_id;
  std::optional<std::string> unreadable;  // why it is kept apart instead of stored
  std::optional<std::string> total_flag;  // why its total needs a review
  std::string zip_sha256;
  std::int64_t zip_size = 0;
};

void log_failed_insert(const Work& w, const std::string& error) {
  log::error(kTarget, "Failed to insert received_invoice — invoice will be lost unless re-downloaded from SPV",
             {{"error", error}, {"anaf_download_id", w.item->message.id}, {"issuer_cui", w.summary.issuer_cui}});
}

// The archive read: its invoice XML, the folder's check, the parse and the
// rate a foreign document takes (asked before any transaction opens).
void read_archive(db::Pool& pool, const fs::path& archive_root, Work& w) {
  const IntakeItem& it = *w.item;
  auto xml = pick_invoice_xml(it.zip);
  if (!xml) {
    log::warn(kTarget, "No XML found in ZIP for message " + it.message.id);
    w.outcome = IntakeOutcome::NoInvoice;
    return;
  }
  if (!path_within(archive_root, it.folder)) {
    log::error(kTarget, "Archive path escape attempt for msg " + it.message.id + ": " + it.folder.string());
    w.outcome = IntakeOutcome::Refused;
    return;
  }
  w.summary = ubl::parse_received_invoice_xml(xml->bytes);
  // A file that cannot be read as an invoice is kept apart with its raw
  // archive: stored as an invoice it would be a 0.00 one "from Necunoscut",
  // and the next such file would look like the same invoice again.
  w.unreadable = unreadable_reason(w.summary);
  if (w.unreadable)
    log::warn(kTarget, "SPV: supplier file cannot be read as an invoice — kept apart",
              {{"anaf_download_id", it.message.id}, {"reason", *w.unreadable}});
  else
    w.total_flag = total_disagreement(w.summary);
  w.zip_sha256 = support::sha256_hex(it.zip);
  w.zip_size = static_cast<std::int64_t>(it.zip.size());
  // A foreign document that states no rate takes BNR's of its date; a feed
  // that cannot answer leaves it without one.
  if (!w.unreadable && !w.summary.exchange_rate)
    w.summary.exchange_rate = fx::received_document_rate(pool, w.summary.currency, w.summary.issue_date);
  w.xml_sha256 = support::sha256_hex(xml->bytes);
  w.xml_size = static_cast<std::int64_t>(xml->bytes.size());
  w.xml_bytes = std::move(xml->bytes);
  w.folder_n = it.folder.lexically_normal();
  w.xml_path = w.folder_n / "invoice.xml";
  w.zip_path = w.folder_n / "original.zip";
  w.candidate = true;
}

// Whether the transaction would store it: not a message taken in before,
// nor the same invoice brought by another road.
enum class Found { New, SameMessage, SameInvoice };
Found look_for_stored(db::Connection& c, const std::string& company_id, const Work& w) {
  if (db::received_download_id_in_company(c, company_id, w.item->message.id)) return Found::SameMessage;
  if (db::unreadable_received_file_exists(c, company_id, w.item->message.id)) return Found::SameMessage;
  // A file kept apart is never "the same invoice" as another: it names none.
  if (w.unreadable) return Found::New;
  if (db::find_same_received_invoice(c, company_id, w.summary.issuer_cui, w.summary.series, w.summary.number,
                                     w.summary.issue_date))
    return Found::SameInvoice;
  return Found::New;
}

// The folder and the two files, written (not yet synced). False when the
// message cannot be kept: its folder or its XML could not be written.
bool stage_files(Work& w) {
  const auto& id = w.item->message.id;
  try {
    support::make_private_dir(w.folder_n);
  } catch (const std::exception& e) {
    log::error(kTarget, "Failed to create archive dir for msg " + id + ": " + e.what());
    return false;
  }
  w.made_folder = true;
  if (!w.xml_file.write(w.xml_path, w.xml_bytes)) {
    log::error(kTarget, "Failed to write XML archive for msg " + id + ": " + w.xml_file.error);
    return false;
  }
  if (!w.zip_file.write(w.zip_path, w.item->zip))
    log::warn(kTarget, "Failed to write ZIP archive for msg " + id + ": " + w.zip_file.error);
  return true;
}

// The staged files in place, inside the message's savepoint: the XML must go
// (a throw fails the message), the archive may be missing.
void place_files(Work& w) {
  const auto& id = w.item->message.id;
  if (!w.xml_file.place()) {
    log::error(kTarget, "Failed to write XML archive for msg " + id + ": " + w.xml_file.error);
    throw std::runtime_error(w.xml_file.error);
  }
  if (w.zip_file.staged && !w.zip_file.place())
    log::warn(kTarget, "Failed to write ZIP archive for msg " + id + ": " + w.zip_file.error);
}

// After their sync: false when the XML could not be kept (logged); an
// archive that could not is only missing.
bool synced(Work& w) {
  if (w.xml_file.sync_failed) {
    log::error(kTarget, "Failed to write XML archive for msg " + w.item->message.id + ": " + w.xml_file.error);
    w.zip_file.drop();
    return false;
  }
  if (w.zip_file.sync_failed)
    log::warn(kTarget, "Failed to write ZIP archive for msg " + w.item->message.id + ": " + w.zip_file.error);
  return true;
}

// The same without the files staged before (the read before the lock found
// the message stored, the transaction does not): written and synced now.
void write_files_now(Work& w) {
  if (!stage_files(w)) throw std::runtime_error("the archive's files could not be written");
  std::vector<StagedFile*> both{&w.xml_file};
  if (w.zip_file.staged) both.push_back(&w.zip_file);
  sync_all(both);
  if (!synced(w)) throw std::runtime_error(w.xml_file.error);
  place_files(w);
}

// A file kept apart: its row and its files, never a received invoice.
void keep_unreadable(db::Connection& c, const std::string& company_id, Work& w) {
  const IntakeItem& it = *w.item;
  if (look_for_stored(c, company_id, w) != Found::New) {
    w.outcome = IntakeOutcome::Duplicate;
    return;
  }
  db::UnreadableReceivedFile f;
  f.id = new_id();
  f.company_id = company_id;
  f.anaf_download_id = it.message.id;
  f.anaf_index = it.message.id_solicitare;
  f.message_date = it.message.data_creare;
  f.archive_path = w.zip_path.string();
  f.xml_path = w.xml_path.string();
  f.archive_sha256 = w.zip_sha256;
  f.archive_size = w.zip_size;
  f.reason = *w.unreadable;
  f.created_at = now_unix();
  if (!db::insert_unreadable_received_file(c, f)) {
    w.outcome = IntakeOutcome::Duplicate;
    return;
  }
  if (w.files_ready)
    place_files(w);
  else
    write_files_now(w);
  // The raw archive is what is kept of such a file: without it, nothing is.
  if (!w.zip_file.placed) throw std::runtime_error("the raw archive could not be written: " + w.zip_file.error);
  db::settle_spv_claim(c, it.notification_id);
  w.outcome = IntakeOutcome::Unreadable;
}

// One message in the open transaction, under its savepoint.
void store_one(db::Connection& c, const std::string& company_id, Work& w) {
  const IntakeItem& it = *w.item;
  if (w.unreadable) {
    keep_unreadable(c, company_id, w);
    return;
  }
  // The same invoice brought in by hand (or by another message) is not
  // stored twice: the message stays a notification that says so.
  // (A message taken in before is the plain duplicate below, its notification left as it is.)
  const Found found = look_for_stored(c, company_id, w);
  if (found == Found::SameInvoice) {
    w.duplicate_text = received_duplicate_text(w.summary);
    w.outcome = IntakeOutcome::Duplicate;
    return;
  }
  db::ReceivedIntake row{company_id,         {},           it.message.id, it.message.id_solicitare, w.xml_path.string(),
                         &w.summary,         now_unix(),   w.xml_sha256,  w.xml_size};
  const auto received_id = db::insert_received_invoice(c, row);
  if (!received_id) {
    w.outcome = IntakeOutcome::Duplicate;  // nothing was written
    return;
  }
  db::insert_received_vat_lines(c, *received_id, w.summary.vat_lines);
  db::insert_received_lines(c, *received_id, w.summary.lines);
  // Kept, and booked only once the user has reviewed it.
  if (w.total_flag) db::flag_received_total(c, *received_id, *w.total_flag);
  // The row, its VAT and document lines and its files stand or fall together.
  if (w.files_ready)
    place_files(w);
  else
    write_files_now(w);
  db::settle_spv_claim(c, it.notification_id);
  w.stored_id = received_id;
  w.outcome = IntakeOutcome::Stored;
}

void rewrite_claim(db::Connection& c, const std::string& company_id, const Work& w, const std::string& title,
                   const std::string& body) {
  try {
    db::Savepoint sp(c, "spv_notification");
    notifications::rewrite_notification(c, w.item->notification_id, title, body);
    sp.release();
  } catch (const std::exception& e) {
    log::warn(kTarget, "Failed to update SPV notification text (continuing)",
              {{"company_id", company_id}, {"message_id", w.item->message.id}, {"error", e.what()}});
    if (!c.in_transaction()) throw;
  }
}

}  // namespace

std::vector<IntakeOutcome> intake_spv_messages(App* app, db::Pool& pool, const std::string& company_id,
                                               const fs::path& archive_root, std::vector<IntakeItem>& items) {
  std::vector<Work> work(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    work[i].item = &items[i];
    read_archive(pool, archive_root, work[i]);
  }

  // The files of the messages the books do not hold yet, written and synced
  // before the write lock: the transaction only renames them into place. A
  // message the read finds stored gets none (its folder may hold the stored
  // one's files); the transaction decides again under the lock.
  try {
    auto c = pool.acquire();
    for (auto& w : work)
      if (w.candidate) w.expect_duplicate = look_for_stored(*c, company_id, w) != Found::New;
  } catch (const std::exception& e) {
    for (auto& w : work)
      if (w.candidate) {
        log_failed_insert(w, e.what());
        w.candidate = false;
      }
  }
  std::vector<StagedFile*> to_sync;
  for (auto& w : work) {
    if (!w.candidate || w.expect_duplicate) continue;
    if (!stage_files(w)) {
      w.xml_file.drop();
      w.zip_file.drop();
      w.candidate = false;
      continue;
    }
    std::string().swap(w.xml_bytes);
    std::string().swap(w.item->zip);
    to_sync.push_back(&w.xml_file);
    if (w.zip_file.staged) to_sync.push_back(&w.zip_file);
    w.files_ready = true;
  }
  sync_all(to_sync);
  for (auto& w : work)
    if (w.files_ready && !synced(w)) w.candidate = w.files_ready = false;

  bool any = false;
  for (const auto& w : work) any = any || w.candidate;
  if (any) {
    try {
      auto c = pool.acquire_for_write();
      db::Transaction tx(*c);
      for (auto& w : work) {
        if (!w.candidate) continue;
        try {
          db::Savepoint sp(*c, "spv_intake");
          store_one(*c, company_id, w);
          sp.release();
        } catch (const std::exception& e) {
          log_failed_insert(w, e.what());
          w.xml_file.drop();
          w.zip_file.drop();
          w.outcome = IntakeOutcome::Failed;
          w.stored_id.reset();
          w.candidate = false;
          if (!c->in_transaction()) throw;  // the whole transaction is gone
          continue;
        }
        if (w.outcome == IntakeOutcome::Stored)
          rewrite_claim(*c, company_id, w, "Factură primită de la " + w.summary.issuer_name,
                        // Shown as it is to the user: the amount and the day in their Romanian forms.
                        "Sumă: " + support::ro_amount(w.summary.total_amount) + " " + w.summary.currency +
                            " — " + dates::iso_to_ro_date(w.summary.issue_date) +
                            (w.total_flag ? " — de verificat: " + *w.total_flag +
                                                "; nu se înregistrează în contabilitate până nu o verificați."
                                          : std::string()));
        else if (w.outcome == IntakeOutcome::Unreadable)
          rewrite_claim(*c, company_id, w, "Fișier de la furnizor care nu poate fi citit",
                        "Mesajul SPV " + w.item->message.id + ": " + *w.unreadable +
                            ". Fișierul a fost păstrat așa cum a venit și nu a fost înregistrat în contabilitate.");
        else if (w.duplicate_text)
          rewrite_claim(*c, company_id, w, "Factură primită deja", *w.duplicate_text);
      }
      test_hooks::pause_point("spv.intake.before_commit");
      tx.commit();
    } catch (const std::exception& e) {
      // Nothing the transaction held was kept.
      for (auto& w : work) {
        if (!w.candidate) continue;
        if (w.outcome != IntakeOutcome::Failed) log_failed_insert(w, e.what());
        w.xml_file.drop();
        w.zip_file.drop();
        w.outcome = IntakeOutcome::Failed;
        w.stored_id.reset();
        w.duplicate_text.reset();
      }
    }
  }

  std::vector<IntakeOutcome> out;
  out.reserve(work.size());
  for (auto& w : work) {
    // Unused parts of a message the transaction found stored go.
    if (w.outcome != IntakeOutcome::Stored && w.outcome != IntakeOutcome::Unreadable) {
      w.xml_file.drop();
      w.zip_file.drop();
      if (w.made_folder) ::rmdir(w.folder_n.c_str());  // only when it holds nothing
    } else {
      w.xml_file.keep();  // the stored invoice's (or the kept file's) now
      w.zip_file.keep();
    }
    if (w.duplicate_text)
      log::info(kTarget, "SPV message holds an invoice the company has already — not stored again",
                {{"anaf_download_id", w.item->message.id}, {"issuer_cui", w.summary.issuer_cui}});
    if (w.stored_id) {
      db::notify_received_booked_later(pool, *w.stored_id);
      if (app) {
        try {
          app->emit("new_notification", platform::Json::object());
        } catch (...) {
        }
      }
    }
    out.push_back(w.outcome);
  }
  return out;
}

IntakeOutcome intake_spv_message(App* app, db::Pool& pool, const std::string& company_id, const fs::path& archive_root,
                                 const fs::path& folder, const IntakeMessage& message, std::string_view zip_bytes,
                                 const std::string& notification_id) {
  std::vector<IntakeItem> one;
  one.push_back({folder, message, std::string(zip_bytes), notification_id});
  return intake_spv_messages(app, pool, company_id, archive_root, one).front();
}

}  // namespace tavorin::background
