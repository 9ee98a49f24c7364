#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "db/pool.h"

namespace tavorin::db {

// The stored text of a global setting; none when the key has no row or a null value.
std::optional<std::string> get_setting_value(Pool& pool, std::string_view key);
// "1" or "true" give true, any other stored value false, no row the default.
bool get_bool_setting(Pool& pool, std::string_view key, bool dflt);

}  // namespace tavorin::db
