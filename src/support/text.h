#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace tavorin::text {

// Trims Unicode white space at both ends.
std::string trim(std::string_view s);
// The largest length <= limit that does not split a UTF-8 character.
std::size_t utf8_floor(std::string_view s, std::size_t limit);
bool valid_utf8(std::string_view s);
// Decodes one UTF-8 character at s[i]; answers its length, or 0 when the bytes
// there are not a well-formed character (overlong forms and surrogates included).
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& cp);
// White space in the Unicode sense.
bool is_space(char32_t c);
// Keeps ASCII letters, digits and "-._~"; every other byte becomes %XX.
std::string percent_encode(std::string_view s);
// A path as text; bytes with no Unicode form become U+FFFD.
std::string path_display(const std::filesystem::path& p);
std::string utf8_lossy(std::string_view s);
// Appends one Unicode scalar value as UTF-8.
void append_utf8(std::string& out, char32_t cp);

}  // namespace tavorin::text
