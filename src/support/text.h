#pragma once
// Text helpers for UTF-8: the one decoder every walk over characters uses, the
// case mapping, white space, and the ways of making bytes into valid text.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::text {

// ---- decoding -----------------------------------------------------------------

// Decodes one UTF-8 character at s[i]; answers its length, or 0 when the bytes
// there are not a well-formed character (overlong forms, surrogates, values
// above U+10FFFF and sequences cut short included).
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& cp);

// What stands at s[i] where decode_one answers 0: the maximal subpart, the
// longest start of a well-formed character found there (1 when the byte can
// begin none, such as 0x80, 0xC0 or 0xFF), and whether that start runs into the
// end of s, so that more bytes could still have completed it.
struct IllFormed {
  std::size_t length;
  bool truncated;
};
IllFormed ill_formed_at(std::string_view s, std::size_t i);

bool valid_utf8(std::string_view s);
// Appends one Unicode scalar value as UTF-8.
void append_utf8(std::string& out, char32_t cp);

// A byte 10xxxxxx, which only ever continues a character.
bool is_continuation_byte(char c);
// The characters of UTF-8 text: the bytes that do not continue a character.
std::size_t char_count(std::string_view s);
// The byte offset of the n-th character (counted as char_count does), or the
// size of s when there are fewer.
std::size_t char_offset(std::string_view s, std::size_t n);
// The largest length <= limit that does not split a UTF-8 character.
std::size_t utf8_floor(std::string_view s, std::size_t limit);

// Bytes made into valid UTF-8, keeping every well-formed character. Two ways,
// which differ only on ill-formed bytes:
// - per byte: every byte that is not part of a well-formed character becomes
//   one U+FFFD ("\xE2\x82" gives two);
// - per maximal subpart: every maximal subpart becomes one U+FFFD, as browsers
//   and the WHATWG decoder do ("\xE2\x82" gives one, "\xC0\x80" two).
std::string utf8_lossy_per_byte(std::string_view s);
std::string utf8_lossy_per_subpart(std::string_view s);
// A path as text; bytes with no Unicode form become U+FFFD, per byte.
std::string path_display(const std::filesystem::path& p);

// ---- classes and case ---------------------------------------------------------

// White space in the Unicode sense.
bool is_space(char32_t c);
// A letter or digit in the Unicode sense.
bool is_alnum(char32_t c);
// Trims Unicode white space at both ends.
std::string trim(std::string_view s);

// The items with `sep` between them ("a; b; c"); none gives "".
std::string join(const std::vector<std::string>& items, std::string_view sep);

// Full Unicode case mapping: characters whose mapping is longer than one
// ("ß" upper-cases to "SS", "İ" lower-cases to "i" and a combining dot) map to
// all of it, and a capital sigma that ends a word lower-cases to the final "ς".
// Bytes that are not well-formed UTF-8 are kept as they are.
std::string lower(std::string_view s);
std::string upper(std::string_view s);

// The form a search compares: lower case and without diacritics ("Șurub
// mașină" and "surub masina" are one), the combining marks dropped too. For
// finding, never for storing.
std::string search_fold(std::string_view s);

// The keys two names or two codes are taken as the same thing by, stored
// beside a product's name, code and bar code so that a received line finds
// its product through an index. A name: lower case, without the Romanian
// diacritics (both the comma and the cedilla forms), blanks at the ends
// dropped and runs of spaces or tabs made one space; any other mark stays. A
// code: blanks at the ends dropped and the ASCII letters upper case.
std::string name_match_key(std::string_view name);
std::string code_match_key(std::string_view code);

// Case of the ASCII letters alone, every other byte kept: for protocol words,
// codes and names that are ASCII by definition.
char ascii_lower(char c);
char ascii_upper(char c);
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);
bool iequals_ascii(std::string_view a, std::string_view b);

// ---- escaping -----------------------------------------------------------------

// Keeps ASCII letters, digits and "-._~"; every other byte becomes %XX.
std::string percent_encode(std::string_view s);

}  // namespace tavorin::text
