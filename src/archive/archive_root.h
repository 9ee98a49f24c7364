#pragma once
// Where the archive of tax-authority files lies: the folder the user moved it
// to (the setting `archive_path_override` of the data folder's own settings
// file, written only by the move: each installation of the machine has its
// own), else
// "archive" in the application-data folder. Every writer (sent XML, SPV
// intake, manual XML import) and every reader (size, integrity, backup,
// exports, wipe) resolves it here, through the same check.
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_files.h"
#include "db/pool.h"

namespace tavorin {
class App;
}

namespace tavorin::archive {

// "archive" in the application-data folder. Throws AppError Other with the
// shell's text when the system names no data folder.
std::filesystem::path default_archive_dir(App& app);

// The stored override made a folder path: the machine's settings file can be
// edited by hand, so only an absolute, canonical path (no ".", "..", doubled
// separators or links on the way) is taken. Throws AppError Validation
// otherwise.
std::filesystem::path checked_override(const std::string& stored);

// Earlier versions kept the override in this machine's settings file, which
// every installation of the machine shares. It is taken into this data
// folder's file, once, only when it is this data folder's: its books name a
// file inside that folder, or (nothing there yet) this is the system's
// default data folder, which the earlier versions' users moved. Proved this
// folder's, it leaves the machine's file; otherwise the machine's file keeps
// it for the installation whose books it names. Answers whether it was taken.
bool adopt_machine_archive_override(App& app, db::Pool& pool);

// The archive folder: the checked override when the setting is present and not
// empty (a failed read counts as not set), else default_archive_dir.
std::filesystem::path archive_root(App& app, db::Pool& pool);
// The same for a writer that holds the application-data folder `data_dir`
// rather than the application.
std::filesystem::path archive_root(const std::filesystem::path& data_dir, db::Pool& pool);

// Every folder that holds archive files: the archive folder, then the default
// folder when the archive was moved but the default folder still holds files
// (written before the move, or by a writer that had not moved with it), so a
// backup, an export, the size and the wipe miss none of them.
std::vector<std::filesystem::path> archive_folders(App& app, db::Pool& pool);

// The files of those folders, each archive path once (the archive folder's
// own file first): what a backup packs and the size counts.
std::vector<ArchiveFile> archive_files(App& app, db::Pool& pool);

// Whether `folder` holds at least one regular file, at any depth (links are
// not followed).
bool holds_files(const std::filesystem::path& folder);

// Whether `inner`, lexically normalised, is `root` or lies below it, compared
// component by component.
bool path_within(const std::filesystem::path& root, const std::filesystem::path& inner);

}  // namespace tavorin::archive
