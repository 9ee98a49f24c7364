#pragma once
// The backup archive: what it holds, how it is written and how it is read
// back in place of the live data.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_files.h"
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

// Writes a backup to `dest`: "data.db" from `snapshot`, the documents,
// "README.txt". Written to "<dest>.part" (0600), synced and renamed over
// `dest`; a failure leaves `dest` as it was and no ".part". Throws AppError.
void write_backup(const std::filesystem::path& dest, const std::filesystem::path& snapshot,
                  const std::vector<ArchiveFile>& documents, std::int64_t unix_time);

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
