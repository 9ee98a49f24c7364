#pragma once
// The one decoder of text that comes from outside in a legacy encoding: files
// of other programs, bank statements, DBF tables. Encodings are found by their
// WHATWG labels and decoded by the WHATWG indexes (single-byte encodings map
// every byte; malformed UTF-8 and UTF-16 become U+FFFD, one per maximal
// subpart). CP852, CP437 and CP850 are the DOS code pages DBF files declare.
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::text {

enum class Encoding {
  Utf8,
  Utf16Le,
  Utf16Be,
  Windows1250,
  Windows1252,
  Iso8859_2,
  Iso8859_16,
  Cp852,
  Cp437,
  Cp850,
};

// The encoding's WHATWG name ("windows-1250"), or the DOS code page's ("cp852").
std::string_view encoding_name(Encoding e);

// What a label names, by the WHATWG label rules (ASCII case ignored, ASCII
// white space around it dropped).
struct LabelMatch {
  // The encoding when this decoder has it.
  std::optional<Encoding> encoding;
  // A label of an encoding the standard knows and this decoder does not have
  // (windows-1251, shift_jis ...): its WHATWG name, for a warning.
  std::string unsupported;
};
LabelMatch encoding_for_label(std::string_view label);

// The encoding a byte order mark at the start names (EF BB BF, FF FE, FE FF),
// with the mark's length; none without one.
struct Bom {
  Encoding encoding;
  std::size_t length;
};
std::optional<Bom> byte_order_mark(std::string_view bytes);

struct Decoded {
  std::string text;       // UTF-8
  bool replaced = false;  // some bytes could not be decoded and became U+FFFD
};

// The bytes decoded as that encoding, without looking for a byte order mark.
Decoded decode(std::string_view bytes, Encoding e);
inline std::string decode_text(std::string_view bytes, Encoding e) { return decode(bytes, e).text; }

}  // namespace tavorin::text
