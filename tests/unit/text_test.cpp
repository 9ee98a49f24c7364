// The one UTF-8 decoder and what is built on it: well-formed and ill-formed
// sequences, the two lossy conversions, character counts, and the case
// mapping with its multi-character and contextual forms.
#include <gtest/gtest.h>

#include <string>

#include "support/text.h"
#include "users/users.h"

using namespace tavorin;

namespace {

std::string hex(std::string_view s) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

TEST(Utf8, DecodesWellFormedCharactersAtEveryLength) {
  struct Case {
    std::string bytes;
    char32_t cp;
  } cases[] = {
      {"A", U'A'},
      {std::string("\0", 1), 0},
      {"\x7F", 0x7F},
      {"\xC2\x80", 0x80},
      {"\xC8\x99", U'ș'},
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xED\x9F\xBF", 0xD7FF},
      {"\xEE\x80\x80", 0xE000},
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const auto& c : cases) {
    char32_t cp = 0xFFFFFFFF;
    EXPECT_EQ(text::decode_one(c.bytes, 0, cp), c.bytes.size()) << hex(c.bytes);
    EXPECT_EQ(cp, c.cp) << hex(c.bytes);
    EXPECT_TRUE(text::valid_utf8(c.bytes)) << hex(c.bytes);
    std::string again;
    text::append_utf8(again, c.cp);
    EXPECT_EQ(again, c.bytes);
  }
}

// Each ill-formed sequence: what the decoder answers (nothing), its maximal
// subpart and whether that runs into the end, and the two lossy forms.
TEST(Utf8, IllFormedSequences) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t subpart;
    bool truncated;
    std::string per_byte, per_subpart;
  } cases[] = {
      {"lone continuation", "\x80", 1, false, R, R},
      {"lone continuation at the end of a word", "ab\xBF", 1, false, "ab" + R, "ab" + R},
      {"overlong two bytes C0", "\xC0\x80", 1, false, R + R, R + R},
      {"overlong two bytes C1", "\xC1\xBF", 1, false, R + R, R + R},
      {"overlong three bytes", "\xE0\x80\xAF", 1, false, R + R + R, R + R + R},
      {"overlong four bytes", "\xF0\x80\x80\xAF", 1, false, R + R + R + R, R + R + R + R},
      {"surrogate, high", "\xED\xA0\x80", 1, false, R + R + R, R + R + R},
      {"surrogate, low", "\xED\xBF\xBF", 1, false, R + R + R, R + R + R},
      {"above U+10FFFF with F4", "\xF4\x90\x80\x80", 1, false, R + R + R + R, R + R + R + R},
      {"above U+10FFFF with F5", "\xF5\x80\x80\x80", 1, false, R + R + R + R, R + R + R + R},
      {"never a lead byte", "\xFF", 1, false, R, R},
      {"FE", "\xFE\xFE", 1, false, R + R, R + R},
      {"truncated two bytes", "\xC8", 1, true, R, R},
      {"truncated three bytes", "\xE2\x82", 2, true, R + R, R},
      {"truncated four bytes", "\xF0\x9F\x98", 3, true, R + R + R, R},
      {"cut by ASCII", "\xE2\x82" "A", 2, false, R + R + "A", R + "A"},
      {"cut by a new lead byte", "\xF0\x9F\xC8\x99", 2, false, R + R + "\xC8\x99", R + "\xC8\x99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t at = c.bytes.rfind("ab", 0) == 0 ? 2 : 0;
    char32_t cp;
    EXPECT_EQ(text::decode_one(c.bytes, at, cp), 0u);
    EXPECT_FALSE(text::valid_utf8(c.bytes));
    const auto bad = text::ill_formed_at(c.bytes, at);
    EXPECT_EQ(bad.length, c.subpart);
    EXPECT_EQ(bad.truncated, c.truncated);
    EXPECT_EQ(hex(text::utf8_lossy_per_byte(c.bytes)), hex(c.per_byte));
    EXPECT_EQ(hex(text::utf8_lossy_per_subpart(c.bytes)), hex(c.per_subpart));
    EXPECT_TRUE(text::valid_utf8(text::utf8_lossy_per_byte(c.bytes)));
    EXPECT_TRUE(text::valid_utf8(text::utf8_lossy_per_subpart(c.bytes)));
  }
  // Well-formed text passes both unchanged; the fast ASCII path of the check
  // still finds a bad byte after eight good ones.
  const std::string good = "Factură nr. 7 — ăâîșț €😀";
  EXPECT_EQ(text::utf8_lossy_per_byte(good), good);
  EXPECT_EQ(text::utf8_lossy_per_subpart(good), good);
  EXPECT_FALSE(text::valid_utf8("abcdefgh\xC0\x80"));
}

TEST(Utf8, CountsOffsetsAndFloors) {
  const std::string s = "aș€😀b";  // 1 + 2 + 3 + 4 + 1 bytes
  EXPECT_EQ(text::char_count(s), 5u);
  EXPECT_EQ(text::char_count(""), 0u);
  EXPECT_EQ(text::char_offset(s, 0), 0u);
  EXPECT_EQ(text::char_offset(s, 2), 3u);
  EXPECT_EQ(text::char_offset(s, 4), 10u);
  EXPECT_EQ(text::char_offset(s, 9), s.size());
  EXPECT_EQ(text::utf8_floor(s, 2), 1u);
  EXPECT_EQ(text::utf8_floor(s, 6), 6u);
  EXPECT_EQ(text::utf8_floor(s, 8), 6u);
  EXPECT_EQ(text::utf8_floor(s, 100), s.size());
}

TEST(TextCase, FullUnicodeMapping) {
  struct Case {
    std::string in, lower, upper;
  } cases[] = {
      {"Aa", "aa", "AA"},
      {"ȘȚĂÂÎ șțăâî", "șțăâî șțăâî", "ȘȚĂÂÎ ȘȚĂÂÎ"},
      {"Straße", "straße", "STRASSE"},
      {"İstanbul", "i\xCC\x87stanbul", "İSTANBUL"},
      {"ΟΔΟΣ", "οδο\u03C2", "ΟΔΟΣ"},    // a capital sigma that ends a word takes the final form
      {"ΣΟΦΙΑ", "\u03C3οφια", "ΣΟΦΙΑ"},  // one that begins a word does not
      {"Σ", "\u03C3", "Σ"},              // alone: no word to end
      {"ΟΔΟΣ ΟΔΟΣ", "οδο\u03C2 οδο\u03C2", "ΟΔΟΣ ΟΔΟΣ"},
      {"RO-Ñ1", "ro-ñ1", "RO-Ñ1"},
      // Ill-formed bytes stay as they are, and are never decoded into letters:
      // an overlong "A" must not become "a".
      {"x\xC1\x81y", "x\xC1\x81y", "X\xC1\x81Y"},
      {"\xED\xA0\x80", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"Ab\xE2\x82", "ab\xE2\x82", "AB\xE2\x82"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(text::lower(c.in)), hex(c.lower)) << c.in;
    EXPECT_EQ(hex(text::upper(c.in)), hex(c.upper)) << c.in;
  }
  EXPECT_EQ(users::normalize_username("  ADMIN\xC2\xA0"), "admin");
  EXPECT_NE(users::normalize_username("\xC1\x81" "DMIN"), "admin");
}

TEST(TextCase, AsciiOnlyMapping) {
  EXPECT_EQ(text::ascii_lower("HTTPS:ȘÉ"), "https:ȘÉ");
  EXPECT_EQ(text::ascii_upper("ro-ș"), "RO-ș");
  EXPECT_TRUE(text::iequals_ascii("Script-Src", "script-src"));
  EXPECT_FALSE(text::iequals_ascii("Ș", "ș"));
  EXPECT_FALSE(text::iequals_ascii("ab", "abc"));
}

TEST(TextClasses, LettersDigitsAndSpace) {
  for (char32_t c : {U'a', U'Z', U'0', U'ș', U'Ț', U'ß', U'Ж'}) EXPECT_TRUE(text::is_alnum(c)) << static_cast<std::uint32_t>(c);
  for (char32_t c : {U'-', U'_', U' ', U'€', U'.', char32_t(0xA0)}) EXPECT_FALSE(text::is_alnum(c)) << static_cast<std::uint32_t>(c);
  EXPECT_EQ(text::trim("\xE2\x80\x83 Cluj\xC2\xA0\n"), "Cluj");
  EXPECT_EQ(text::trim(" \xC0 "), "\xC0");
}

TEST(SearchFold, CaseAndDiacriticsAsideEveryOtherCharacterKept) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Ștand expoziție", "stand expozitie"},
      {"MASĂ", "masa"},
      {"Şurub ţeavă (cedilă)", "surub teava (cedila)"},
      {"Învățământ Î", "invatamant i"},
      {"s\xCC\xA6" "a", "sa"},  // s with a combining comma below
      {"Müller & Søn 12%", "muller & son 12%"},
      {"\xFF" "ab", "\xFF" "ab"},  // a byte that is no UTF-8 stays
  };
  for (const auto& c : cases) EXPECT_EQ(text::search_fold(c.in), c.out) << c.in;
}
