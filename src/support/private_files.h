#pragma once
#include <filesystem>
#include <string_view>

namespace tavorin::support {

// The program's data (the database, invoice XML and PDF, the archive) is the
// books of the user's clients: only the account that runs the program may read
// it. Folders are 0700 and files 0600, whatever the process umask, and folders
// or files left wider by an earlier version are narrowed when next used.

// Creates `dir` and any missing parents (each new one 0700); narrows `dir`
// itself to 0700 when it is wider. Throws std::filesystem::filesystem_error.
void make_private_dir(const std::filesystem::path& dir);

// Narrows an existing file to 0600 when it is wider; a missing file is fine.
void narrow_private_file(const std::filesystem::path& file);

// Creates an empty 0600 file when none exists, so a library that creates the
// file itself (SQLite, whose journal files copy the database's mode) starts
// from private permissions. An existing file is only narrowed, never opened.
void touch_private_file(const std::filesystem::path& file);

// Replaces `path` with `bytes`: written to "<path>.part" (0600) and renamed
// over it, so a failed write never leaves the earlier file cut short.
// Throws std::system_error with the errno text on failure.
void write_private_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tavorin::support
