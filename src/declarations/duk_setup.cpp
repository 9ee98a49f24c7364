#include "db/settings.h"
#include "declarations/duk_runner.h"

namespace tavorin::decl {

namespace fs = std::filesystem;

DukSetup load_duk_setup(db::Pool& pool, const fs::path& data_dir) {
  DukSetup s;
  s.data_dir = data_dir;
  const auto root = db::read_setting(pool, kDukRootSetting);
  if (root && !root->empty() && fs::path(*root).is_absolute()) s.root = *root;
  const auto java = db::read_setting(pool, kDukJavaSetting);
  if (java && !java->empty()) {
    if (fs::path(*java).is_absolute()) s.java = *java;
  } else {
    s.java = kDefaultJava;
  }
  if (const auto t = db::read_setting(pool, kDukTimeoutSetting); t && !t->empty()) {
    try {
      std::size_t used = 0;
      const long v = std::stol(*t, &used);
      if (used == t->size() && v > 0 && v <= 3600) s.timeout = std::chrono::seconds(v);
    } catch (const std::exception&) {
      // An unreadable value keeps the default.
    }
  }
  return s;
}

}  // namespace tavorin::decl
