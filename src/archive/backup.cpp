#include "archive/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <fstream>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "archive/archive_root.h"
#include "archive/archive_store.h"
#include "archive/backup_store.h"
#include "archive/restore_journal.h"
#include "archive/restore_plan.h"
#include "error/app_error.h"
#include "invoices/kept_sums.h"
#include "ledger/balances.h"
#include "payments/kept_sums.h"
#include "stock/kept_sums.h"
#include "state/app.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/log.h"
#include "support/pending_file.h"
#include "support/private_files.h"
#include "support/uploads.h"
#include "support/test_hooks.h"
#include "support/zip_writer.h"
#include "support/dates.h"
#include "support/decimal.h"

namespace tavorin::archive {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::commands::archive";

void sync_path(const fs::path& p, bool folder) {
  const int fd = ::open(p.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

[[noreturn]] void refuse(const std::string& text) { throw AppError::other(text); }

// The entry's bytes as a private file at `path`, written beside it, synced
// and renamed into place.
void unpack_to(support::ZipReader& zip, std::size_t index, const fs::path& path, const std::string& name) {
  try {
    support::PendingFile out(path);
    zip.read_to(index, [&](std::string_view piece) { out.write(piece); });
    out.finish();
    out.commit();
  } catch (const support::ZipError& e) {
    refuse("Backup corupt: intrarea '" + name + "' nu poate fi citită: " + e.what());
  } catch (const std::system_error& e) {
    throw AppError::io(path.string() + ": " + e.what());
  }
}

// A document's bytes as a new private file in the restore's staging folder,
// not synced one by one: the staging folder goes whole when the restore gives
// up (or at the next start after a kill), and before the swap every file of
// it is made durable at once (sync_staged).
void unpack_staged(support::ZipReader& zip, std::size_t index, const fs::path& path, const std::string& name) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw AppError::io(path.string() + ": " + std::strerror(errno));
  try {
    zip.read_to(index, [&](std::string_view piece) {
      while (!piece.empty()) {
        const ssize_t n = ::write(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::system_error(errno, std::generic_category());
        piece.remove_prefix(static_cast<std::size_t>(n));
      }
    });
  } catch (const support::ZipError& e) {
    ::close(fd);
    refuse("Backup corupt: intrarea '" + name + "' nu poate fi citită: " + e.what());
  } catch (const std::system_error& e) {
    ::close(fd);
    throw AppError::io(path.string() + ": " + e.what());
  }
  if (::close(fd) != 0) throw AppError::io(path.string() + ": " + std::strerror(errno));
}

// Every file written to the filesystem of `dir` made durable in one call.
void sync_staged(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw AppError::io(dir.string() + ": " + std::strerror(errno));
  const int rc = ::syncfs(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0) throw AppError::io(dir.string() + ": " + std::strerror(err));
}

// Why the archive could not be opened, in the user's words.
std::string archive_refusal(const support::ZipError& e) {
  switch (e.opening()) {
    case support::ZipError::Opening::NotAZip:
      return "Fișierul ales nu este o arhivă ZIP.";
    case support::ZipError::Opening::DuplicateNames:
      return "Backup invalid: arhiva are două intrări cu același nume.";
    case support::ZipError::Opening::Inconsistent:
      return "Backup corupt: arhiva ZIP este deteriorată sau incompletă.";
    case support::ZipError::Opening::Unreadable:
      return "Fișierul ales nu poate fi citit.";
    case support::ZipError::Opening::Other:
      break;
  }
  return "Backup corupt: arhiva ZIP nu poate fi citită.";
}

}  // namespace

std::string utc_stamp(std::int64_t unix_time) { return dates::utc_text(unix_time, "%Y%m%d_%H%M%S"); }
std::string utc_readable(std::int64_t unix_time) { return dates::utc_text(unix_time, "%d.%m.%Y %H:%M UTC"); }

namespace {

// The README of an archive of the whole data: its title, the time, what it
// holds, and a closing line; every line ended by CR LF.
std::string data_readme(const char* title, const char* closing, std::int64_t unix_time) {
  const std::string lines[] = {title,
                               "Data: " + utc_readable(unix_time),
                               "",
                               "Conține:",
                               "- data.db: baza de date SQLite",
                               "- archive/: fișiere XML+PDF facturi (recepționate ANAF)",
                               "- invoices/: fișiere XML+PDF facturi emise manual",
                               "- receipts/: chitanțe PDF",
                               "",
                               closing};
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace

std::string backup_readme(std::int64_t unix_time) {
  return data_readme("Backup Rovendra Desktop", "Restaurare: folosiți funcția Import Backup din aplicație.", unix_time);
}

std::string personal_data_readme(std::int64_t unix_time) {
  return data_readme("Export GDPR — Tavorin", "Acest fișier conține toate datele dvs. din aplicație.", unix_time);
}

std::vector<ArchiveFile> backup_document_entries(const std::vector<ArchiveFile>& archive_files,
                                                 const fs::path& data_dir) {
  std::vector<ArchiveFile> out;
  for (const auto& f : archive_files) out.push_back({"archive/" + f.relative, f.file});
  for (const char* folder : {"invoices", "receipts"})
    walk_files(data_dir / folder,
               [&](const std::string& rel, const fs::path& file) { out.push_back({std::string(folder) + "/" + rel, file}); });
  return out;
}

Snapshot::Snapshot(db::Pool& pool, const fs::path& data_dir, const std::string& stamp)
    // Named for this run alone: two exports in the same second never share it.
    : path_(data_dir / (std::string(kSnapshotPrefix) + stamp + "_" + random_hex(6) + ".db")) {
  try {
    support::touch_private_file(path_);
    auto c = pool.acquire();
    backup_into(*c, path_.string());
  } catch (const std::exception& e) {
    std::error_code ec;
    fs::remove(path_, ec);
    throw AppError::other(std::string("Copia bazei de date a eșuat: ") + e.what());
  }
}

Snapshot::~Snapshot() {
  std::error_code ec;
  fs::remove(path_, ec);
}

void write_zip_file(const fs::path& dest, const fs::path& work_dir, const std::vector<ArchiveFile>& files,
                    const std::vector<std::pair<std::string, std::string>>& texts, std::int64_t unix_time) {
  // Written in the data folder, under a name the next start removes if a kill
  // cuts the write short (it is a whole copy of the books), then moved to its
  // place in one step.
  const fs::path part = work_dir / (std::string(kBackupPartPrefix) + random_hex(6) + ".zip.part");
  std::error_code ec;
  try {
    if (files.empty() && texts.empty()) {
      // libzip writes no archive without entries: the empty one is its end record.
      support::write_private_file(part, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    } else {
      // Made private before libzip writes it: libzip's own temporary file
      // takes the mode of the file it replaces.
      support::touch_private_file(part);
      support::ZipWriter zip(part, unix_time, 1);
      for (const auto& f : files) zip.add_file(f.relative, f.file);
      for (const auto& [name, text] : texts) zip.add_bytes(name, text);
      zip.close();
      support::narrow_private_file(part);
      sync_path(part, false);
    }
    fs::rename(part, dest, ec);
    if (ec == std::errc::cross_device_link) {
      // Another disk: copied beside the destination and renamed over it there.
      ec.clear();
      support::PendingFile out(dest);
      std::ifstream in(part, std::ios::binary);
      std::string chunk(1 << 20, '\0');
      while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
        out.write(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())));
      if (in.bad()) throw std::runtime_error("cannot read " + part.string());
      out.finish();
      out.commit();
      fs::remove(part, ec);
      ec.clear();
    } else if (ec) {
      throw fs::filesystem_error("rename", part, dest, ec);
    }
    sync_path(dest.parent_path(), true);
  } catch (const support::ZipWriteError& e) {
    fs::remove(part, ec);
    throw AppError(AppError::Kind::Archive, e.what());
  } catch (const std::exception& e) {
    fs::remove(part, ec);
    throw AppError::io(e.what());
  }
}

int remove_interrupted_copies(const fs::path& data_dir) {
  int removed = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data_dir, ec)) {
    const std::string n = e.path().filename().string();
    auto starts = [&](std::string_view p) { return n.rfind(p, 0) == 0; };
    // A backup written to its default place is "rovendra_backup_<time>.zip" and
    // stays: only the archive still being written (".zip.part", and libzip's
    // own temporary file beside it) is a leftover.
    const bool writing = n.find(".zip.part") != std::string::npos;
    const bool left = starts(kSnapshotPrefix) || starts(kRestoreCheckPrefix) || starts(support::kUploadPrefix) ||
                      ((starts(kBackupPartPrefix) || starts("export_")) && writing);
    if (!left || !e.is_regular_file(ec)) continue;
    if (fs::remove(e.path(), ec)) ++removed;
  }
  return removed;
}

void write_backup(App& app, AppState& state, const fs::path& dest, std::int64_t unix_time) {
  const fs::path data_dir = app.app_data_dir();
  const Snapshot snapshot(*state.pool, data_dir, utc_stamp(unix_time));
  test_hooks::pause_point("archive.backup.after_snapshot");
  // Walked after the copy: every file a copied row names is already written.
  std::vector<ArchiveFile> files{{"data.db", snapshot.path()}};
  // Only the program's own documents: a file the user keeps in an archive
  // folder they chose is none of them, and the restore refuses a backup with
  // an entry of a shape the program never writes.
  std::size_t left_out = 0;
  for (auto& d : backup_document_entries(archive_files(app, *state.pool), data_dir)) {
    if (program_entry_name(d.relative, false)) files.push_back(std::move(d));
    else ++left_out;
  }
  if (left_out > 0)
    log::info(kTarget, "backup leaves out files that are not the program's documents",
              {{"files", std::to_string(left_out)}});
  write_zip_file(dest, data_dir, files, {{"README.txt", backup_readme(unix_time)}}, unix_time);
}

void check_zip_reads_back(const fs::path& file) {
  try {
    support::ZipReader zip(support::ZipFile{file}, {});
    for (std::size_t i = 0; i < zip.size(); ++i) zip.read_to(i, [](std::string_view) {});
  } catch (const support::ZipError& e) {
    throw AppError::other(std::string("Backup-ul scris nu poate fi citit înapoi: ") + e.what());
  }
}

namespace {

// What is saved while a restore runs would go into the books the restore
// replaces, and be lost with them once acknowledged: from the start of the
// restore every write is refused with this reason, and those already under way
// finish first. A restore that gives up serves the writers again; one that
// swaps the books keeps them refused until the program starts again on them.
// Bani as lei with two decimals ("-12.05").
std::string lei_text(std::int64_t cents) {
  const std::uint64_t a = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%llu.%02llu", cents < 0 ? "-" : "", static_cast<unsigned long long>(a / 100),
                static_cast<unsigned long long>(a % 100));
  return buf;
}

// A stored amount as the restore names it: two decimals when it reads as a
// number, else the text as stored.
std::string money_text(const std::string& stored) {
  const auto d = support::Decimal::parse(stored);
  return d ? support::two_decimals(*d) : "\"" + stored + "\"";
}

// A document the program wrote, read whole: none past the size of any
// invoice's XML.
std::string read_small_file(const fs::path& p) {
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  if (ec || size > 50u * 1024u * 1024u) return {};
  std::ifstream in(p, std::ios::binary);
  std::string out(static_cast<std::size_t>(size), '\0');
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  return in ? out : std::string();
}

// The journals that do not balance a restore names (it counts them all).
constexpr std::size_t kUnbalancedListed = 20;

constexpr const char* kRestoreRunningText =
    "Restaurare în curs — modificările nu se pot salva acum. Reîncercați după ce aplicația repornește.";

class WritesHeld {
 public:
  explicit WritesHeld(std::shared_ptr<db::WriteQueue> q) : q_(std::move(q)) {
    if (q_ && !q_->refuse_writers(kRestoreRunningText, std::chrono::seconds(30))) {
      q_->serve_writers();
      refuse("Restaurarea nu poate începe: o salvare în curs nu s-a încheiat. Reîncercați peste câteva secunde.");
    }
  }
  ~WritesHeld() {
    if (q_ && !kept_) q_->serve_writers();
  }
  WritesHeld(const WritesHeld&) = delete;
  WritesHeld& operator=(const WritesHeld&) = delete;
  void keep() { kept_ = true; }

 private:
  std::shared_ptr<db::WriteQueue> q_;
  bool kept_ = false;
};

struct Staging {
  fs::path data_dir;
  RestoreJournal journal;
  bool written = false;
  ~Staging() {
    // Whatever is still staging when the restore gives up goes.
    if (written && journal.phase == RestoreJournal::Phase::Staging) {
      try {
        undo_staging(data_dir, journal);
      } catch (...) {
      }
    }
  }
};

}  // namespace

RestoreResult restore_backup(App& app, AppState& state, const fs::path& archive_file) {
  fs::path data_dir;
  try {
    data_dir = app.app_data_dir();
  } catch (const AppError& e) {
    throw AppError::other(e.text());
  }
  // The documents go to this installation's folders, whatever the restored
  // database names: its own archive folder, and invoices and receipts beside
  // the database.
  const fs::path root = archive_root(app, *state.pool).lexically_normal();
  const bool default_root = root == default_archive_dir(app).lexically_normal();
  WritesHeld writes_held(state.pool->write_queue());

  std::optional<support::ZipReader> zip;
  support::ZipLimits limits;
  limits.max_entries = kMaxBackupEntries;
  try {
    zip.emplace(support::ZipFile{archive_file}, limits);
  } catch (const support::ZipError& e) {
    if (e.kind() == support::ZipError::Kind::Limit)
      refuse("Backup invalid: arhiva are mai mult de " + std::to_string(kMaxBackupEntries) + " intrări.");
    refuse(archive_refusal(e));
  }
  std::error_code ec;
  const auto space = fs::space(data_dir, ec);
  const auto space_left = ec ? 0 : space.available;
  const auto archive_bytes = fs::file_size(archive_file, ec);
  const RestorePlan plan = plan_restore(*zip, space_left, ec ? 0 : archive_bytes);

  Staging staging;
  staging.data_dir = data_dir;
  const fs::path live_db = app.db_file();
  const std::string tag = random_hex(6);
  const fs::path scratch = data_dir / (std::string(kRestoreCheckPrefix) + tag + ".db");
  // Where each kind of entry goes: the program's own archive folder whole; of
  // a folder the user chose only the program's "sent", "received" and
  // "declarations", so
  // what else they keep there stays where it is.
  struct Destination {
    RestoreEntry::Kind kind;
    std::string prefix;  // of the path below the archive; "" for all of it
    fs::path live;
  };
  std::vector<Destination> destinations;
  if (default_root) {
    destinations.push_back({RestoreEntry::Kind::Archive, "", root});
  } else {
    destinations.push_back({RestoreEntry::Kind::Archive, "sent/", root / "sent"});
    destinations.push_back({RestoreEntry::Kind::Archive, "received/", root / "received"});
    destinations.push_back({RestoreEntry::Kind::Archive, "declarations/", root / "declarations"});
  }
  destinations.push_back({RestoreEntry::Kind::Invoices, "", data_dir / "invoices"});
  destinations.push_back({RestoreEntry::Kind::Receipts, "", data_dir / "receipts"});
  // What the restore replaces is moved, not copied, into one folder named
  // with the restore's date: the database, and the documents of this
  // folder; those of an archive folder the user chose go to a folder of the
  // same name inside it (a rename cannot leave its disk).
  const std::string safety_name = safety_copy_name(now_unix());
  const fs::path safety = data_dir / safety_name;
  staging.journal.items.push_back({live_db, scratch, safety / live_db.filename(), true});
  for (const auto& d : destinations) {
    const fs::path kept = default_root || d.kind != RestoreEntry::Kind::Archive
                              ? safety / d.live.filename()
                              : root / safety_name / d.live.filename();
    staging.journal.items.push_back({d.live, fs::path(d.live).concat(".restore-staging"), kept});
  }
  try {
    // A staging an earlier restore left goes now.
    for (const auto& it : staging.journal.items) fs::remove_all(it.staged);
    write_journal(data_dir, staging.journal);
    staging.written = true;
  } catch (const std::exception& e) {
    throw AppError::io(e.what());
  }

  // The database, checked and made this installation's on its scratch copy;
  // once its bytes are out of the archive the documents are unpacked beside
  // that work, on a thread of their own that alone reads the archive from
  // then on. A database refused stops them; its refusal is the answer, as it
  // was when the documents came after it.
  unpack_to(*zip, plan.database, scratch, "data.db");
  for (std::size_t r = 0; r < destinations.size(); ++r) support::make_private_dir(staging.journal.items[r + 1].staged);
  std::atomic<bool> stop_documents{false};
  // Each document under its own staging folder.
  const auto unpack_documents = [&] {
    // The folders made so far under the staging folders, which are this
    // restore's own: the documents of one folder (an invoice's XML beside its
    // other files, a company's PDFs) make and check it once, not once each.
    std::unordered_set<std::string> made;
    const auto make_dirs = [&](const fs::path& base, const fs::path& dir) {
      if (made.count(dir.native())) return;
      support::make_private_dirs_below(base, dir);
      for (fs::path p = dir; p != base && !p.empty() && made.insert(p.native()).second; p = p.parent_path()) {
      }
    };
    for (const auto& e : plan.entries) {
      if (stop_documents) return;
      std::size_t r = 0;
      while (r < destinations.size() &&
             (destinations[r].kind != e.kind || e.rest.rfind(destinations[r].prefix, 0) != 0))
        ++r;
      if (r == destinations.size()) continue;  // not the program's own: not put into the user's folder
      const std::string rest = e.rest.substr(destinations[r].prefix.size());
      if (rest.empty()) continue;
      const fs::path base = staging.journal.items[r + 1].staged;
      const fs::path target = (base / fs::path(rest)).lexically_normal();
      const std::string name = zip->name(e.index);
      if (!path_within(base, target) || target == base) refuse(zip_slip_text(name));
      try {
        if (e.folder) {
          make_dirs(base, target);
          continue;
        }
        make_dirs(base, target.parent_path());
      } catch (const std::exception& ex) {
        throw AppError::io(ex.what());
      }
      unpack_staged(*zip, e.index, target, name);
    }
  };
  std::int64_t restored_unbalanced = 0;
  std::vector<std::string> restored_unbalanced_list;
  std::vector<std::string> remade_totals;
  // Where a document the restored rows name lies until the swap: the path
  // below its live folder, under that folder's staging.
  const auto staged_file = [&](const std::string& live_path) -> std::optional<fs::path> {
    const fs::path p = fs::path(live_path).lexically_normal();
    for (std::size_t r = 0; r < destinations.size(); ++r)
      if (path_within(destinations[r].live, p) && p != destinations[r].live)
        return staging.journal.items[r + 1].staged / p.lexically_relative(destinations[r].live);
    return std::nullopt;
  };
  std::exception_ptr documents_failed;
  std::thread documents([&] {
    try {
      unpack_documents();
    } catch (...) {
      documents_failed = std::current_exception();
    }
  });
  try {
    std::optional<db::Connection> c;
    try {
      c.emplace(db::Connection::open(scratch.string()));
    } catch (const db::Error&) {
      refuse("Backup invalid: DB-ul nu poate fi deschis.");
    }
    if (auto why = refuse_backup_database(*c)) refuse(*why);
    test_hooks::pause_point("archive.restore.before_rewrite");
    try {
      db::with_transaction(*c, [&](db::Connection& tx) {
        // What the backup's database says of a machine (a validator to run,
        // a feed's address, an archive folder) is not this one's.
        if (const auto keys = strip_machine_settings(tx); !keys.empty()) {
          std::string list;
          for (const auto& k : keys) list += (list.empty() ? "" : ",") + k;
          log::warn(kTarget, "import_backup: machine settings of the backup left out", {{"keys", list}});
        }
        rewrite_restored_paths(tx, root.generic_string(), data_dir.lexically_normal().generic_string());
        // Every sum the books keep beside their rows is made again from the
        // restored rows: the file's own may be of another program or altered.
        ledger::rebuild_gl_balances(tx, std::nullopt);
        stock::remake_card_sums(tx);
        // An invoice's totals are those its lines make. One ANAF holds keeps
        // the totals it was sent with when its XML states them; any other
        // gets its lines' totals, and each is named.
        const auto differing = invoicing::invoices_disagreeing_with_lines(tx);
        if (std::any_of(differing.begin(), differing.end(), [](const auto& d) { return d.sent; })) {
          // The XML is among the documents being unpacked.
          documents.join();
          if (documents_failed) std::rethrow_exception(documents_failed);
        }
        for (const auto& d : differing) {
          if (d.sent && d.xml_path) {
            const auto file = staged_file(*d.xml_path);
            if (file && invoicing::xml_states_totals(read_small_file(*file), d.subtotal, d.vat, d.total)) {
              log::warn(kTarget, "import_backup: a sent invoice keeps the totals of its XML over its lines",
                        {{"invoice", d.id}});
              continue;
            }
          }
          invoicing::put_totals_of_lines(tx, d);
          remade_totals.push_back("Factura " + d.full_number + ": total " + money_text(d.total) +
                                  " refăcut din linii la " + money_text(d.line_total) + " (bază " +
                                  money_text(d.line_subtotal) + ", TVA " + money_text(d.line_vat) + ")" +
                                  (d.sent ? " — XML-ul trimis la ANAF nu confirmă totalul păstrat" : ""));
        }
        invoicing::remake_paid_state(tx);
        payments::remake_payment_totals(tx);
        // A journal whose debits and credits differ is the user's own books:
        // restored, and said.
        const auto unbalanced = ledger::unbalanced_journals(tx, std::nullopt, kUnbalancedListed);
        restored_unbalanced = unbalanced.count;
        for (const auto& u : unbalanced.first)
          restored_unbalanced_list.push_back(u.journal_id + " din " + u.date + " (" + u.description + "): debit " +
                                             lei_text(u.debit_cents) + ", credit " +
                                             lei_text(u.credit_cents));
      });
    } catch (const db::Error& e) {
      throw AppError::database(e.what());
    }
  } catch (...) {
    stop_documents = true;
    if (documents.joinable()) documents.join();
    throw;
  }
  if (documents.joinable()) documents.join();
  if (documents_failed) std::rethrow_exception(documents_failed);
  zip.reset();
  for (std::size_t r = 0; r < destinations.size(); ++r) sync_staged(staging.journal.items[r + 1].staged);

  // The live database whole in its own file, then nothing may write to it:
  // the swap moves that file into the safety copy.
  try {
    auto c = state.pool->acquire();
    checkpoint_truncate(*c);
  } catch (const db::Error& e) {
    refuse(std::string("Copie de siguranță eșuată: ") + e.what());
  }
  test_hooks::pause_point("archive.restore.after_safety_copy");

  writes_held.keep();
  state.pool->close();
  for (int i = 0; i < 3000 && state.pool->open_count() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (state.pool->open_count() > 0) {
    // A connection still in use: the swap cannot begin under it. The staging
    // is undone at the restart.
    app.request_restart();
    refuse("Restaurarea nu a putut închide baza de date; aplicația repornește fără restaurare.");
  }

  staging.journal.phase = RestoreJournal::Phase::Swap;
  try {
    // The safety copy an earlier restore kept goes once this one is sure to
    // take its place: a refused restore leaves it.
    remove_safety_copies(data_dir, true);
    if (!default_root) remove_safety_copies(root, false);
    write_journal(data_dir, staging.journal);
    complete_swap(data_dir, staging.journal);
  } catch (const std::exception& e) {
    // The journal holds the swap; the restart completes it.
    app.request_restart();
    throw AppError::io(e.what());
  }
  log::info(kTarget, "import_backup: xml_path/pdf_path rewritten to local roots (archive+invoices+receipts)");
  app.request_restart();
  RestoreResult out{safety, {}};
  out.unbalanced_journals = restored_unbalanced;
  out.first_unbalanced = std::move(restored_unbalanced_list);
  if (!remade_totals.empty())
    log::warn(kTarget, "import_backup: invoice totals remade from their lines",
              {{"count", std::to_string(remade_totals.size())}});
  out.remade_totals = std::move(remade_totals);
  if (restored_unbalanced > 0)
    log::warn(kTarget, "import_backup: the restored books hold journals that do not balance",
              {{"count", std::to_string(restored_unbalanced)}});
  if (!default_root) out.archive_safety_copy = root / safety_name;
  return out;
}

std::string safety_copy_name(std::int64_t unix_time) {
  const LocalDateTime t = to_local(std::chrono::system_clock::time_point(std::chrono::seconds(unix_time)));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return std::string(kSafetyCopyPrefix) + buf;
}

bool is_safety_copy_name(std::string_view name, bool program_folder) {
  if (name.rfind(kSafetyCopyPrefix, 0) == 0) return true;
  if (!program_folder) return name == "sent.before-restore" || name == "received.before-restore";
  return name.find(".before-restore") != std::string_view::npos || name == "data.db.bak";
}

void remove_safety_copies(const fs::path& dir, bool program_folder) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (is_safety_copy_name(it->path().filename().string(), program_folder)) found.push_back(it->path());
  for (const auto& p : found) fs::remove_all(p);
}

std::optional<fs::path> latest_safety_copy(const fs::path& data_dir) {
  std::error_code ec;
  std::optional<fs::path> best;
  for (fs::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.rfind(kSafetyCopyPrefix, 0) != 0 || !it->is_directory(ec)) continue;
    if (!best || n > best->filename().string()) best = it->path();
  }
  return best;
}

}  // namespace tavorin::archive
