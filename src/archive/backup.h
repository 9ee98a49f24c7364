#pragma once
// The backup archive: what it holds, how it is written and how it is read
// back in place of the live data.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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
// order, then each (name, text). Written to a private file of its own in
// `work_dir` (the data folder), synced and moved over `dest` (copied beside it
// and renamed over it on another disk); a failure leaves `dest` as it was and
// nothing in `work_dir`. Entries are deflated at the fastest level (1): a
// backup of a gigabyte is written at the speed of the disk, a few percent
// larger than at level 6. Throws AppError Archive (the ZIP writer) or Io.
void write_zip_file(const std::filesystem::path& dest, const std::filesystem::path& work_dir,
                    const std::vector<ArchiveFile>& files,
                    const std::vector<std::pair<std::string, std::string>>& texts, std::int64_t unix_time);

// The names of the copies a backup, an export or a restore makes in the data
// folder while it runs: whole copies of the books, which nothing else names.
inline constexpr std::string_view kSnapshotPrefix = "rovendra_snapshot_";
inline constexpr std::string_view kBackupPartPrefix = "rovendra_backup_";
inline constexpr std::string_view kRestoreCheckPrefix = "data_restore_check_";

// At start-up, before anything serves: removes the copies a backup, an export
// or a restore killed in the middle left in the data folder (never a restore's
// safety copy, which is kept on purpose). Answers how many it removed.
int remove_interrupted_copies(const std::filesystem::path& data_dir);

// A backup of the live books at `dest`: the snapshot as "data.db", the
// documents, the README; what export_backup writes. Answers nothing; throws
// as the two above.
void write_backup(App& app, AppState& state, const std::filesystem::path& dest, std::int64_t unix_time);

// Reads every entry of the archive at `file` through its checksum: a backup
// written before an irreversible step is known to read back. Throws AppError
// Other with the reader's text.
void check_zip_reads_back(const std::filesystem::path& file);

// Where a restore kept what it replaced: the folder in the application-data
// folder, and the one inside an archive folder the user chose (none when the
// archive is the program's own folder).
struct RestoreResult {
  std::filesystem::path safety_copy;
  std::optional<std::filesystem::path> archive_safety_copy;
  // The restored journals whose debits and credits differ: how many, and the
  // first of them ("<journal> din <date> (<description>): debit …, credit …").
  std::int64_t unbalanced_journals = 0;
  std::vector<std::string> first_unbalanced;
  // The invoices whose stored totals were not those of their lines and were
  // made again from them, one text each: "Factura <number>: total <stored>
  // refăcut din linii la <total> (bază …, TVA …)".
  std::vector<std::string> remade_totals;
};
// The restore itself, through the journal of restore_journal.h; the
// application restarts afterwards. Throws AppError; a refusal leaves the
// live data and folders as they were.
RestoreResult restore_backup(App& app, AppState& state, const std::filesystem::path& archive_file);

// The restore's safety copy: "copie-de-siguranta-" + Romania's date and time
// of the restore ("copie-de-siguranta-2026-12-29-081230"). One is kept: the
// next restore replaces it, the personal-data wipe deletes it.
inline constexpr std::string_view kSafetyCopyPrefix = "copie-de-siguranta-";
std::string safety_copy_name(std::int64_t unix_time);
// A name of a folder's entry that is a restore's safety copy. In the
// application-data folder (`program_folder`) the copies of earlier versions
// count too ("data.db.bak", "<name>.before-restore"); in an archive folder the
// user chose only the names the program gives there.
bool is_safety_copy_name(std::string_view name, bool program_folder);
// Removes the safety copies of `dir` (its entries of those names).
void remove_safety_copies(const std::filesystem::path& dir, bool program_folder);
// The newest safety copy of the application-data folder, if any.
std::optional<std::filesystem::path> latest_safety_copy(const std::filesystem::path& data_dir);

}  // namespace tavorin::archive
