/*
 * Decodes, measures, case-maps and folds UTF-8 text held in plain byte strings. scan is the one
 * place that judges byte sequences; decode_one and ill_formed_at read its result, and the loops
 * over characters build on those two. Ill-formed bytes do not stop the work: case mapping and
 * folding carry them through unchanged, and the lossy forms replace them. Case and letter classes
 * beyond ASCII come from a C.UTF-8 locale, with a plain fallback when the machine has none.
 */
#include "support/text.h"

#include <locale.h>

#include <cstdint>
#include <cstring>
#include <cwctype>
#include <vector>

namespace tavorin::text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How far the bytes at s[i] go toward a well-formed character (the table of
// well-formed byte sequences of the Unicode standard, chapter 3): `need` bytes
// make the character, the first `good` of them are there and in range, and
// `cp` holds the value once good == need. need 0: the byte begins nothing.
struct Scan {
  std::size_t need = 0, good = 0;
  char32_t cp = 0;
};

Scan scan(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  Scan r;
  // An ASCII byte is a whole character by itself.
  if (b0 < 0x80) return {1, 1, b0};
  // Only the second byte ever has a narrower range, set by the first byte below; later bytes use
  // 0x80 to 0xBF.
  unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    r.need = 2;
    r.cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    r.need = 3;
    r.cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    r.need = 4;
    r.cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return r;
  }
  r.good = 1;
  while (r.good < r.need && i + r.good < s.size()) {
    const auto b = static_cast<unsigned char>(s[i + r.good]);
    if (b < (r.good == 1 ? lo : 0x80) || b > (r.good == 1 ? hi : 0xBF)) break;
    // Each further byte adds six bits. For C4 83 (ă) the first byte leaves 4, and 4 * 64 + 3 gives
    // 0x103.
    r.cp = (r.cp << 6) | (b & 0x3F);
    ++r.good;
  }
  return r;
}

locale_t utf8_locale() {
  // Made once, on first use, and kept for the life of the process. newlocale gives a null locale
  // when C.UTF-8 is not installed, so callers test it before use.
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return loc;
}

bool is_cased_letter(char32_t c) {
  const locale_t loc = utf8_locale();
  // Without the locale nothing counts as cased, ASCII letters included.
  return loc && (iswlower_l(static_cast<wint_t>(c), loc) || iswupper_l(static_cast<wint_t>(c), loc));
}

// One piece of a text being case-mapped: a character, or a byte that is not
// part of one and is written back unchanged.
struct Piece {
  char32_t cp;
  bool raw;
};

std::vector<Piece> pieces(std::string_view s) {
  std::vector<Piece> out;
  // A piece takes at least one byte, so the byte count is enough room and the vector never grows.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    const std::size_t n = decode_one(s, i, cp);
    if (n == 0) {
      // One byte is passed over at a time, so a good character right after a bad byte is still
      // found.
      out.push_back({static_cast<unsigned char>(s[i]), true});
      ++i;
    } else {
      out.push_back({cp, false});
      i += n;
    }
  }
  return out;
}

char32_t lower_one(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
  const locale_t loc = utf8_locale();
  // Without the locale a character beyond ASCII is returned as it came.
  return loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc)) : c;
}

char32_t upper_one(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  const locale_t loc = utf8_locale();
  return loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc)) : c;
}

}  // namespace

// ---- decoding -----------------------------------------------------------------

std::size_t decode_one(std::string_view s, std::size_t i, char32_t& cp) {
  const Scan r = scan(s, i);
  // cp is written only on success, so callers look at the returned length before reading it.
  if (r.need == 0 || r.good != r.need) return 0;
  cp = r.cp;
  return r.need;
}

IllFormed ill_formed_at(std::string_view s, std::size_t i) {
  const Scan r = scan(s, i);
  if (r.need == 0) return {1, false};
  // The length is at least 1, so a caller that skips by it moves on. The flag is true when the
  // text merely ends too early: E2 82 at the end gives 2 and true, as one more byte could complete
  // it, while E2 82 41 gives 2 and false.
  return {r.good, r.good < r.need && i + r.good == s.size()};
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    // Plain ASCII, the bulk of most texts, is passed over eight bytes at a time.
    std::uint64_t word;
    // A byte beyond ASCII has its top bit set, so the mask is zero only when all eight are ASCII,
    // whatever the byte order. memcpy reads the word without needing an aligned address.
    if (i + 8 <= s.size() && (std::memcpy(&word, s.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
      i += 8;
      continue;
    }
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    std::size_t n = decode_one(s, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void append_utf8(std::string& out, char32_t cp) {
  // The value picks the length: below 0x80 one byte, below 0x800 two, below 0x10000 three,
  // otherwise four. The value is not checked, so surrogates have to be kept out by the caller.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts the bytes that start something. For well-formed text that is the number of characters; a
// stray continuation byte adds nothing.
std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if (!is_continuation_byte(c)) ++n;
  return n;
}

std::size_t char_offset(std::string_view s, std::size_t n) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only starting bytes count down n, so the answer lies on a character's first byte: in "ăb", n
    // = 1 gives offset 2. An n at or past the end gives the size.
    if (is_continuation_byte(s[i])) continue;
    if (n == 0) return i;
    --n;
  }
  return s.size();
}

std::size_t utf8_floor(std::string_view s, std::size_t limit) {
  if (limit >= s.size()) return s.size();
  // Steps back from the limit to the start of the character it would cut: "ăb" with limit 1 gives
  // 0, with limit 2 stays 2. The prefix of that length never exceeds the limit.
  std::size_t i = limit;
  while (i > 0 && is_continuation_byte(s[i])) --i;
  return i;
}

namespace {

// Every ill-formed stretch becomes U+FFFD: one byte at a time, or its whole
// maximal subpart at once.
std::string lossy(std::string_view s, bool per_subpart) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    const std::size_t n = decode_one(s, i, cp);
    if (n == 0) {
      out += kReplacement;
      // For E2 82 41 the per-byte form writes two replacement marks before the A, and the
      // per-subpart form writes one for both bytes.
      i += per_subpart ? ill_formed_at(s, i).length : 1;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace

std::string utf8_lossy_per_byte(std::string_view s) { return lossy(s, false); }
std::string utf8_lossy_per_subpart(std::string_view s) { return lossy(s, true); }

std::string path_display(const std::filesystem::path& p) { return utf8_lossy_per_byte(p.string()); }

// ---- classes and case ---------------------------------------------------------

bool is_space(char32_t c) {
  return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_alnum(char32_t c) {
  // ASCII is answered without the locale, so digits and plain letters are recognised on every
  // machine; other characters count as neither when the locale is missing.
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const locale_t loc = utf8_locale();
  return loc && iswalnum_l(static_cast<wint_t>(c), loc);
}

std::string trim(std::string_view s) {
  std::size_t start = 0, end = s.size();
  while (start < end) {
    char32_t cp;
    std::size_t n = decode_one(s, start, cp);
    // An ill-formed byte is no space, so trimming stops at it and keeps it.
    if (n == 0 || !is_space(cp)) break;
    start += n;
  }
  // Walk forward to find the last non-space character.
  std::size_t last_end = start;
  for (std::size_t i = start; i < end;) {
    char32_t cp;
    std::size_t n = decode_one(s, i, cp);
    if (n == 0) {
      n = 1;
      last_end = i + 1;
    } else if (!is_space(cp)) {
      last_end = i + n;
    }
    i += n;
  }
  return std::string(s.substr(start, last_end - start));
}

std::string lower(std::string_view s) {
  // The whole text is split first because a capital sigma needs to see the characters on both
  // sides of it.
  const std::vector<Piece> ps = pieces(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < ps.size(); ++i) {
    const Piece& p = ps[i];
    if (p.raw) {
      out += static_cast<char>(p.cp);
    } else if (p.cp == 0x130) {  // capital I with dot above: "i" followed by the combining dot
      out += "i\xCC\x87";
    } else if (p.cp == 0x3A3) {  // capital sigma: the final form at the end of a word
      // Only the direct neighbours are looked at, and a raw byte counts as no letter. In ΟΔΟΣ the
      // last letter follows a cased one and nothing comes after, so it becomes 0x3C2; a sigma
      // standing alone becomes 0x3C3.
      const bool after_letter = i > 0 && !ps[i - 1].raw && is_cased_letter(ps[i - 1].cp);
      const bool before_letter = i + 1 < ps.size() && !ps[i + 1].raw && is_cased_letter(ps[i + 1].cp);
      append_utf8(out, after_letter && !before_letter ? 0x3C2 : 0x3C3);
    } else {
      append_utf8(out, lower_one(p.cp));
    }
  }
  return out;
}

std::string upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // The result can differ in length from the input, so offsets into one do not hold in the other.
  for (const Piece& p : pieces(s)) {
    if (p.raw)
      out += static_cast<char>(p.cp);
    else if (p.cp == 0xDF)  // sharp s has no single capital in the full mapping
      out += "SS";
    else
      append_utf8(out, upper_one(p.cp));
  }
  return out;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  // Bytes of multi-byte characters all lie above the ASCII letters, so they pass through untouched
  // and the length stays the same.
  for (auto& c : out) c = ascii_lower(c);
  return out;
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = ascii_upper(c);
  return out;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
  // ASCII folding never changes a length, so texts of different sizes cannot match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// ---- escaping -----------------------------------------------------------------

namespace {

// The base letter of a lower-case letter with a diacritic of the Latin blocks
// (Romanian first), or 0 for a letter that has none.
char32_t base_letter(char32_t c) {
  switch (c) {
    case 0x103: case 0xE2: case 0xE1: case 0xE0: case 0xE4: case 0xE3: case 0xE5: case 0x101: case 0x105: return 'a';
    case 0xEE: case 0xED: case 0xEC: case 0xEF: case 0x12B: return 'i';
    case 0x219: case 0x15F: case 0x15B: case 0x161: return 's';
    case 0x21B: case 0x163: case 0x165: return 't';
    case 0xE9: case 0xE8: case 0xEA: case 0xEB: case 0x113: case 0x119: case 0x11B: return 'e';
    case 0xF3: case 0xF2: case 0xF4: case 0xF6: case 0xF5: case 0x151: case 0x14D: case 0xF8: return 'o';
    case 0xFA: case 0xF9: case 0xFB: case 0xFC: case 0x171: case 0x16B: case 0x16F: return 'u';
    case 0xE7: case 0x107: case 0x10D: return 'c';
    case 0xF1: case 0x144: case 0x148: return 'n';
    case 0xFD: case 0xFF: return 'y';
    case 0x17A: case 0x17C: case 0x17E: return 'z';
    case 0x142: return 'l';
    case 0x159: return 'r';
    case 0x10F: return 'd';
    case 0x11F: return 'g';
    // Capitals the case mapping may leave (no Unicode locale on the machine).
    case 0x102: case 0xC2: case 0xC1: case 0xC0: case 0xC4: case 0xC3: case 0xC5: return 'a';
    case 0xCE: case 0xCD: case 0xCC: case 0xCF: return 'i';
    case 0x218: case 0x15E: case 0x15A: case 0x160: return 's';
    case 0x21A: case 0x162: case 0x164: return 't';
    case 0xC9: case 0xC8: case 0xCA: case 0xCB: return 'e';
    case 0xD3: case 0xD2: case 0xD4: case 0xD6: case 0xD5: return 'o';
    case 0xDA: case 0xD9: case 0xDB: case 0xDC: return 'u';
    case 0xC7: case 0x106: case 0x10C: return 'c';
    case 0xD1: return 'n';
    default: return 0;
  }
}

}  // namespace

std::string search_fold(std::string_view s) {
  // Lowering comes first because the letter table is mainly one of small letters; the few capitals
  // it lists serve the case where lowering left them.
  const std::string low = lower(s);
  std::string out;
  out.reserve(low.size());
  for (const Piece& p : pieces(low)) {
    if (p.raw) {
      out.push_back(static_cast<char>(p.cp));
      continue;
    }
    // Dropping the marks makes a letter typed as base plus mark fold like the single character: s
    // followed by U+0326 and ș both give s. It also removes the dot that lower adds for U+0130.
    if (p.cp >= 0x300 && p.cp <= 0x36F) continue;  // a combining mark
    const char32_t b = base_letter(p.cp);
    // Zero means the table has no base letter, and the character is kept.
    append_utf8(out, b ? b : p.cp);
  }
  return out;
}

std::string name_match_key(std::string_view name) {
  // Only the marks listed below are folded here, so é stays é, unlike in search_fold. " Ion
  // Țurcanu " gives "ion turcanu".
  const std::string low = lower(trim(name));
  static const std::pair<std::string_view, char> kMarks[] = {
      {"ă", 'a'}, {"â", 'a'}, {"î", 'i'}, {"ș", 's'}, {"ş", 's'}, {"ț", 't'}, {"ţ", 't'}};
  std::string out;
  out.reserve(low.size());
  // The walk is by bytes, yet a mark can match only at a character's start, since each begins with
  // a leading byte. Bytes of other characters are copied one by one.
  for (std::size_t i = 0; i < low.size();) {
    bool marked = false;
    for (const auto& [mark, plain] : kMarks)
      if (low.compare(i, mark.size(), mark) == 0) {
        out.push_back(plain);
        i += mark.size();
        marked = true;
        break;
      }
    if (marked) continue;
    const char ch = low[i++];
    if (ch == ' ' || ch == '\t') {
      // A run of spaces and tabs becomes one space, and none is written at the front.
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(ch);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Only ASCII letters are raised, and inner spaces and diacritics stay significant: " ab 1 " gives
// "AB 1".
std::string code_match_key(std::string_view code) { return ascii_upper(trim(code)); }

std::string percent_encode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Three output bytes per input byte is the worst case, so the string never has to grow.
  out.reserve(s.size() * 3);
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      // Each byte is written on its own, as its high and then its low half, so ă (C4 83) becomes
      // %C4%83 and a space %20.
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator goes before each item but the first, so an empty list gives an empty text and
    // empty items still keep their separators.
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

}  // namespace tavorin::text
