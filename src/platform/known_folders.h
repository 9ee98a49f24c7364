#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace tavorin::platform {

// The folders the program and the page's file access work with, resolved from
// the XDG variables (and ~/.config/user-dirs.dirs for the user's folders) at
// the moment of the call. A folder the environment cannot name is empty.
struct KnownFolders {
  std::filesystem::path data;       // the application-data folder (database, archive, invoices)
  std::filesystem::path config;     // the application's configuration folder
  std::filesystem::path cache;      // the application's cache folder
  std::filesystem::path log;        // the application's log folder
  std::filesystem::path temp;       // the application's own folder inside the system's temporary folder
  std::filesystem::path downloads;  // the user's Downloads, Documents and Desktop folders
  std::filesystem::path documents;
  std::filesystem::path desktop;
};

// `data_dir` and `log_dir` come from the application handle (`--data-dir`
// moves both); the others follow the environment.
KnownFolders resolve_known_folders(const std::filesystem::path& data_dir, const std::filesystem::path& log_dir);

// The application's own temporary folder (`KnownFolders::temp`), made when
// missing and narrowed to 0700. Its name is predictable, so a folder someone
// else made there (or a link put in its place) is refused: AppError Io.
std::filesystem::path private_temp_dir(const std::filesystem::path& data_dir, const std::filesystem::path& log_dir);

// One user folder from user-dirs.dirs ("DOWNLOAD", "DOCUMENTS", "DESKTOP"),
// or the usual English name under HOME when the file does not name it.
std::optional<std::filesystem::path> xdg_user_dir(const std::string& key);

// $XDG_CONFIG_HOME, $XDG_CACHE_HOME, $XDG_DATA_HOME with their HOME fallbacks.
std::optional<std::filesystem::path> xdg_base(const char* var, const char* home_fallback);

}  // namespace tavorin::platform
