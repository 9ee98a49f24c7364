// The test program's own configuration, data and cache folders, set before
// any test runs: run from ctest or by hand, no test reads or writes what the
// user's ~/.config, ~/.local/share or ~/.cache hold (a machine settings file
// of the user's own once made tests fail on its archive folder).
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string own_base;

void remove_own_folders() {
  std::error_code ec;
  if (!own_base.empty()) std::filesystem::remove_all(own_base, ec);
}

const bool kOwnFolders = [] {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/tavorin-tests-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  own_base = pattern;
  for (const auto& [var, sub] : {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
                                 std::pair{"XDG_CACHE_HOME", "cache"}}) {
    const std::string dir = own_base + "/" + sub;
    if (::mkdir(dir.c_str(), 0700) != 0) std::abort();
    ::setenv(var, dir.c_str(), 1);
  }
  std::atexit(remove_own_folders);
  return true;
}();

}  // namespace
