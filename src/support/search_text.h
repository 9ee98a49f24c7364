#pragma once
// The one limit on the search texts of the list and search commands. SQLite
// refuses a LIKE pattern over 50,000 bytes, which the user would only see as
// a masked database error; a text that long is no search anyway.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::support {

inline constexpr std::size_t kMaxSearchChars = 200;
inline constexpr const char* kSearchTextTooLong = "Textul căutat este prea lung (cel mult 200 de caractere).";

// AppError Validation with kSearchTextTooLong for a text of more than
// kMaxSearchChars characters (Unicode code points); none passes.
void check_search_text(std::string_view text);
void check_search_text(const std::optional<std::string>& text);
inline void check_search_text(const std::string& text) { check_search_text(std::string_view(text)); }

}  // namespace tavorin::support
