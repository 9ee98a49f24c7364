#include "db/settings.h"

namespace tavorin::db {

std::optional<std::string> get_setting_value(Pool& pool, std::string_view key) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT value FROM settings WHERE key = ?1");
  st.bind(1, key);
  if (!st.step() || st.column_type(0) != SQLITE_TEXT) return std::nullopt;
  return st.get_text(0);
}

bool get_bool_setting(Pool& pool, std::string_view key, bool dflt) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT value FROM settings WHERE key = ?1");
  st.bind(1, key);
  if (!st.step()) return dflt;
  if (st.is_null(0)) return false;
  const auto v = st.get_text(0);
  return v == "1" || v == "true";
}

}  // namespace tavorin::db
