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
#include "archive/restore_plan.h"

namespace tavorin {
class App;
struct AppState;
}  // namespace tavorin

namespace tavorin::archive {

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

// A consistent copy of the live database (SQLite's backup API into a file of
// its own in the application-data folder, private), removed when dropped.
// Throws AppError Other "Copia bazei de date a eșuat: ..." with the database's text.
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
// Entries are deflated at the fastest level (1): a backup of a gigabyte is
// written at the speed of the disk, a few percent larger than at level 6.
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

// The restore itself, through the journal of restore_journal.h; the
// application restarts afterwards. Throws AppError; a refusal leaves the
// live data and folders as they were.
void restore_backup(App& app, AppState& state, const std::filesystem::path& archive_file);

}  // namespace tavorin::archive
