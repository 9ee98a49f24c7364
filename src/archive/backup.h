#pragma once
// The backup archive: what it holds, how it is written and how it is read
// back in place of the live data.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_files.h"
#include "db/pool.h"
#include "support/zip_reader.h"

namespace tavorin {
class App;
struct AppState;
}  // namespace tavorin

namespace tavorin::archive {

// Twelve random hex digits, for names no other run shares.
std::string random_tag();

// "%Y%m%d_%H%M%S" of a Unix time in UTC (20261214_035745).
std::string utc_stamp(std::int64_t unix_time);
// "%d.%m.%Y %H:%M UTC" (14.12.2026 03:57 UTC).
std::string utc_readable(std::int64_t unix_time);

// The archive's README: ten lines, each ended by CR LF.
std::string backup_readme(std::int64_t unix_time);

// The entries of a backup after "data.db", in order: "archive/" + each archive
// file, then "invoices/" and "receipts/" + the files of those folders of the
// application-data folder.
std::vector<ArchiveFile> backup_document_entries(const std::vector<ArchiveFile>& archive_files,
                                                 const std::filesystem::path& data_dir);

// The README of the personal-data export, in the same form.
std::string personal_data_readme(std::int64_t unix_time);

// A consistent copy of the live database ("VACUUM INTO" a file of its own in
// the application-data folder, private), removed when dropped. Throws
// AppError Other "VACUUM INTO failed: ..." with the database's text.
class Snapshot {
 public:
  Snapshot(db::Pool& pool, const std::filesystem::path& data_dir, const std::string& stamp);
  ~Snapshot();
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes a ZIP to `dest`: the files under their entry names (`relative`), in
// order, then each (name, text). Written to "<dest>.part" (0600), synced and
// renamed over `dest`; a failure leaves `dest` as it was and no ".part".
// Throws AppError Archive (the ZIP writer) or Io.
void write_zip_file(const std::filesystem::path& dest, const std::vector<ArchiveFile>& files,
                    const std::vector<std::pair<std::string, std::string>>& texts, std::int64_t unix_time);

// A backup of the live books at `dest`: the snapshot as "data.db", the
// documents, the README; what export_backup writes. Answers nothing; throws
// as the two above.
void write_backup(App& app, AppState& state, const std::filesystem::path& dest, std::int64_t unix_time);

// Reads every entry of the archive at `file` through its checksum: a backup
// written before an irreversible step is known to read back. Throws AppError
// Other with the reader's text.
void check_zip_reads_back(const std::filesystem::path& file);

// The limits a backup archive is read within.
inline constexpr std::size_t kMaxBackupEntries = 2'000'000;
inline constexpr std::uint64_t kMaxDocumentBytes = 64ull << 20;
inline constexpr std::uint64_t kMaxDatabaseBytes = 16ull << 30;
inline constexpr std::uint64_t kFreeSpaceReserve = 1ull << 30;

// Where a backup entry goes: the database, a file under one of the three
// roots, or nowhere (README and anything else).
struct RestoreEntry {
  enum class Kind { Database, Archive, Invoices, Receipts };
  std::size_t index;
  Kind kind;
  std::string rest;  // the path below its root ("sent/2026/x.xml")
  bool folder;
};

// The plan of a restore read from the archive's directory alone, before any
// byte is unpacked: the first refusal of a name (absolute, with a drive,
// with a backslash, "..", a link, encrypted, a duplicate), of a size
// (64 MiB a document, 16 GiB the database, the total against the free space
// less 1 GiB), or of a missing "data.db", as AppError Other.
struct RestorePlan {
  std::size_t database = 0;
  std::vector<RestoreEntry> entries;  // the documents, in the archive's order
  std::uint64_t total_bytes = 0;
};
RestorePlan plan_restore(support::ZipReader& zip, std::uint64_t free_bytes);

// The restore itself, through the journal of restore_journal.h; the
// application restarts afterwards. Throws AppError; a refusal leaves the
// live data and folders as they were.
void restore_backup(App& app, AppState& state, const std::filesystem::path& archive_file);

}  // namespace tavorin::archive
