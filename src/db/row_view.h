#pragma once
// Lenient reads by position without a copy, for rows read as they stream by:
// the text stays in SQLite's buffer (valid until the next step or reset).
#include <optional>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::db {

// The text, or `fallback` for a value that is not text (NULL included).
std::string_view text_view_or(const Statement& st, int col, std::string_view fallback = {});
// The text, or none for a value that is not text.
std::optional<std::string_view> text_view_or_none(const Statement& st, int col);

}  // namespace tavorin::db
