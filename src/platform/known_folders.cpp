/*
 * Resolves the program's folders from the environment afresh at each call, with no cached state.
 * An XDG variable counts when it holds an absolute path; otherwise the folder is built under HOME,
 * and without a usable HOME it stays unset. The temporary folder falls back to /tmp instead, and
 * private_temp_dir checks its owner before handing it out.
 */
#include "platform/known_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "error/app_error.h"

namespace tavorin::platform {

namespace fs = std::filesystem;

namespace {
constexpr const char* kIdentifier = "com.merovan.rovendra";

std::optional<fs::path> home() {
  if (const char* h = std::getenv("HOME"); h && *h && fs::path(h).is_absolute()) return fs::path(h);
  return std::nullopt;
}
}  // namespace

std::optional<fs::path> xdg_base(const char* var, const char* home_fallback) {
  if (const char* x = std::getenv(var); x && *x && fs::path(x).is_absolute()) return fs::path(x);
  if (auto h = home()) return *h / home_fallback;
  return std::nullopt;
}

std::optional<fs::path> xdg_user_dir(const std::string& key) {
  auto h = home();
  if (!h) return std::nullopt;
  auto cfg = xdg_base("XDG_CONFIG_HOME", ".config");
  if (cfg) {
    std::ifstream in(*cfg / "user-dirs.dirs");
    const std::string prefix = "XDG_" + key + "_DIR=";
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(prefix, 0) != 0) continue;
      std::string v = line.substr(prefix.size());
      if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
      v = v.substr(1, v.size() - 2);
      fs::path p;
      // With HOME=/home/u, "$HOME/Files" gives /home/u/Files. The texts are joined as strings
      // because the path operator / would drop the home part before an absolute "/Files".
      if (v.rfind("$HOME", 0) == 0) p = h->string() + v.substr(5);
      else if (!v.empty() && v.front() == '/') p = v;
      else continue;
      // "$HOME/" alone means the folder is switched off.
      if (p.lexically_normal() == h->lexically_normal() || p.lexically_normal() == (*h / "").lexically_normal())
        return std::nullopt;
      return p.lexically_normal();
    }
  }
  // Reached when the file is missing or has no usable line for the key; keys other than these
  // three have no default.
  if (key == "DOWNLOAD") return *h / "Downloads";
  if (key == "DOCUMENTS") return *h / "Documents";
  if (key == "DESKTOP") return *h / "Desktop";
  return std::nullopt;
}

KnownFolders resolve_known_folders(const fs::path& data_dir, const fs::path& log_dir) {
  KnownFolders k;
  k.data = data_dir;
  k.log = log_dir;
  if (auto c = xdg_base("XDG_CONFIG_HOME", ".config")) k.config = *c / kIdentifier;
  if (auto c = xdg_base("XDG_CACHE_HOME", ".cache")) k.cache = *c / kIdentifier;
  const char* t = std::getenv("TMPDIR");
  k.temp = fs::path(t && *t && fs::path(t).is_absolute() ? t : "/tmp") / kIdentifier;
  if (auto d = xdg_user_dir("DOWNLOAD")) k.downloads = *d;
  if (auto d = xdg_user_dir("DOCUMENTS")) k.documents = *d;
  if (auto d = xdg_user_dir("DESKTOP")) k.desktop = *d;
  return k;
}

fs::path private_temp_dir(const fs::path& data_dir, const fs::path& log_dir) {
  const fs::path dir = resolve_known_folders(data_dir, log_dir).temp;
  std::error_code ec;
  // The error code is not tested, since the lstat below decides whether there is a usable folder.
  fs::create_directories(dir, ec);
  struct stat st {};
  // lstat does not follow links, so a symbolic link fails the directory test even when it points
  // to a folder of this user.
  if (dir.empty() || ::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    throw AppError::io("Dosarul temporar al aplicației nu poate fi folosit: " + dir.string());
  if ((st.st_mode & 0077) != 0) ::chmod(dir.c_str(), 0700);
  return dir;
}

}  // namespace tavorin::platform
