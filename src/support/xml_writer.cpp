/*
 * Builds an XML document as one growing string and offers the cleaning, truncating and indenting
 * helpers that go with it. A document goes through start_xml_document, then the write_xml_*
 * functions, then finish_xml_document, and the writer's stack of open names and its finished_ flag
 * decide which call is accepted next. Texts and attribute values pass through walk_clean, which
 * drops forbidden characters but lets ill-formed bytes through, so UTF-8 is judged once, over the
 * whole buffer, at the end. indent_xml works on finished text and needs no writer.
 */
#include "support/xml_writer.h"

#include <cstdio>

#include "support/text.h"

namespace tavorin::support {

namespace {

// Walks `s` once: for every well-formed character calls keep(cp, bytes) unless
// it is forbidden; ill-formed bytes are passed on one at a time as they are.
template <typename Keep>
void walk_clean(std::string_view s, Keep&& keep) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (!is_xml_forbidden(b)) keep(static_cast<char32_t>(b), s.substr(i, 1));
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = text::decode_one(s, i, cp);
    if (n == 0) {
      keep(char32_t{0xFFFD}, s.substr(i, 1));  // kept as the byte it is
      ++i;
      continue;
    }
    if (!is_xml_forbidden(cp)) keep(cp, s.substr(i, n));
    i += n;
  }
}

void append_escaped_char(std::string& out, char32_t cp, std::string_view bytes) {
  switch (cp) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    default: out += bytes;
  }
}

void append_attribute_value(std::string& out, std::string_view v) {
  // Remembers that the last character kept was a CR. "a\r\nb" gives "a b", while "\n\n" gives two
  // blanks and "\r\r\n" also two. A forbidden character between CR and LF never reaches the
  // callback, so the pair still counts as one.
  bool after_cr = false;
  walk_clean(v, [&](char32_t cp, std::string_view bytes) {
    if (cp == '\n' && after_cr) {
      after_cr = false;
      return;  // the LF of a CR LF pair: its blank is written already
    }
    after_cr = cp == '\r';
    if (cp == '\r' || cp == '\n' || cp == '\t') {
      out += ' ';
      return;
    }
    append_escaped_char(out, cp, bytes);
  });
}

void append_tag(std::string& buf, std::string_view name, const XmlAttrs& attrs, bool empty) {
  buf += '<';
  buf += name;
  for (const auto& a : attrs) {
    buf += ' ';
    buf += a.key;
    buf += "=\"";
    append_attribute_value(buf, a.value);
    buf += '"';
  }
  buf += empty ? "/>" : ">";
}

}  // namespace

bool is_xml_forbidden(char32_t cp) {
  if (cp < 0x20) return cp != 0x09 && cp != 0x0A && cp != 0x0D;
  // The range U+FDD0 to U+FDEF needs its own test because the mask below does not catch it.
  if (cp >= 0xFDD0 && cp <= 0xFDEF) return true;
  // The mask ignores the lowest bit and everything above the low 16, so one comparison covers the
  // last two code points of each plane: 0x1FFFF & 0xFFFE is 0xFFFE and is refused, 0xFFFD & 0xFFFE
  // is 0xFFFC and passes.
  return (cp & 0xFFFE) == 0xFFFE;
}

XmlDocWriter start_xml_document() {
  XmlDocWriter w;
  w.buf_.reserve(4096);
  w.buf_ = R"(<?xml version="1.0" encoding="UTF-8"?>)";
  return w;
}

namespace {

void check_open_allowed(std::string_view name, bool root_closed) {
  if (name.empty()) throw xml_write_error("empty element name");
  if (root_closed) throw xml_write_error("element <" + std::string(name) + "> after the root element was closed");
}

}  // namespace

void write_xml_start(XmlDocWriter& w, std::string_view name, const XmlAttrs& attrs) {
  // Checked before anything is appended, so a refused call leaves the buffer and the stack as they
  // were.
  check_open_allowed(name, w.finished_);
  append_tag(w.buf_, name, attrs, false);
  w.open_.emplace_back(name);
}

void write_xml_empty(XmlDocWriter& w, std::string_view name, const XmlAttrs& attrs) {
  check_open_allowed(name, w.finished_);
  append_tag(w.buf_, name, attrs, true);
  // Nothing is pushed for an empty element, so the stack still shows its surroundings: no open
  // name means this element was the root, and nothing may follow it.
  if (w.open_.empty()) w.finished_ = true;  // an empty root element
}

void write_xml_text(XmlDocWriter& w, std::string_view t) {
  if (w.open_.empty()) throw xml_write_error("text outside an element");
  walk_clean(t, [&](char32_t cp, std::string_view bytes) { append_escaped_char(w.buf_, cp, bytes); });
}

void write_xml_end(XmlDocWriter& w, std::string_view name) {
  if (w.open_.empty()) throw xml_write_error("end tag </" + std::string(name) + "> with no element open");
  // Compared before the pop, so a wrong name leaves the element open and the buffer untouched.
  if (w.open_.back() != name)
    throw xml_write_error("end tag </" + std::string(name) + "> closes <" + w.open_.back() + ">");
  w.open_.pop_back();
  w.buf_ += "</";
  w.buf_ += name;
  w.buf_ += '>';
  // The stack runs empty only when the root itself closes; from here on check_open_allowed refuses
  // a second root.
  if (w.open_.empty()) w.finished_ = true;
}

std::string finish_xml_document(XmlDocWriter&& w) {
  if (!w.open_.empty()) throw xml_write_error("element <" + w.open_.back() + "> is not closed");
  if (!w.finished_) throw xml_write_error("the document has no root element");
  // Checks the assembled buffer rather than each piece, which also covers element names and
  // attribute keys, since append_tag writes those without any cleaning.
  const std::string_view s = w.buf_;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t n = text::decode_one(s, i, cp);
    if (n == 0) {
      const auto bad = text::ill_formed_at(s, i);
      std::string hex;
      for (std::size_t k = 0; k < bad.length; ++k)
      {
        // Two hex digits and the terminating zero fit in four bytes; the cast to unsigned char
        // keeps bytes from 0x80 up from being sign-extended into longer numbers.
        char b[4];
        std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(s[i + k]));
        if (k) hex += ' ';
        hex += b;
      }
      throw AppError::other("XML utf8 error: invalid bytes " + hex + " at offset " + std::to_string(i));
    }
    i += n;
  }
  // The view s points into the buffer and must not be used after this move. finished_ stays true,
  // so the emptied writer still refuses new elements.
  std::string out = std::move(w.buf_);
  w.open_.clear();
  return out;
}

std::string strip_xml_forbidden_chars(std::string_view s) {
  // The common case, a clean text, is one scan and one copy of the answer.
  bool any = false;
  for (std::size_t i = 0; i < s.size() && !any;) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      any = is_xml_forbidden(b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = text::decode_one(s, i, cp);
    // Ill-formed bytes do not set the flag, because walk_clean would keep them anyway; a text
    // whose only oddity is such bytes is returned by the short path.
    if (n == 0) {
      ++i;
      continue;
    }
    any = is_xml_forbidden(cp);
    i += n;
  }
  if (!any) return std::string(s);
  std::string out;
  out.reserve(s.size());
  walk_clean(s, [&](char32_t, std::string_view bytes) { out += bytes; });
  return out;
}

std::string escape_xml_text(std::string_view s) {
  std::string out;
  // One eighth extra is a guess at the room entities take; the string still grows if there are
  // more of them.
  out.reserve(s.size() + s.size() / 8);
  walk_clean(s, [&](char32_t cp, std::string_view bytes) { append_escaped_char(out, cp, bytes); });
  return out;
}

std::string truncate_xml_text(std::string_view s, std::size_t limit) {
  std::string out;
  std::size_t kept = 0;
  walk_clean(s, [&](char32_t, std::string_view bytes) {
    // The callback cannot stop the walk, so the rest of the text is still scanned and ignored.
    // Each ill-formed byte counts as one character, and a limit of 0 gives an empty text. With
    // limit 2, "a\x01bc" becomes "ab", since the dropped character is not counted.
    if (kept >= limit) return;
    out += bytes;
    ++kept;
  });
  return out;
}

std::string indent_xml(std::string_view in) {
  std::string text;
  text.reserve(in.size() + in.size() / 8);
  // Every tag boundary becomes a line break; white space alone between two
  // tags (hand indentation) goes with it, so indented input comes out as
  // its one-line form does.
  for (std::size_t i = 0; i < in.size(); ++i) {
    text += in[i];
    if (in[i] != '>') continue;
    std::size_t j = i + 1;
    while (j < in.size() && (in[j] == ' ' || in[j] == '\t' || in[j] == '\r' || in[j] == '\n')) ++j;
    // White space is skipped only when a tag follows it; before text, j is thrown away and the
    // blanks are copied as content.
    if (j < in.size() && in[j] == '<') {
      text += '\n';
      // One short of the next '<', because the loop's own increment moves onto it.
      i = j - 1;
    }
  }
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  long depth = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string_view line(text.data() + pos, nl - pos);
    pos = nl + 1;
    // Surrounding white space: blanks, tabs, CR (of a CR LF break) and the like.
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t' || line.front() == '\r' ||
                             line.front() == '\f' || line.front() == '\v'))
      line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' ||
                             line.back() == '\f' || line.back() == '\v'))
      line.remove_suffix(1);
    if (line.empty()) continue;
    const bool closing = line.starts_with("</");
    const bool decl_or_comment = line.starts_with("<?") || line.starts_with("<!");
    const bool self_closing = line.ends_with("/>");
    const bool inline_element = line.find("</") != std::string_view::npos;
    // An end tag is written at its parent's level, so the depth drops before the line goes out.
    // The test against 0 matters because a negative depth cast to size_t would ask for an enormous
    // run of blanks.
    if (closing && depth > 0) --depth;
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += line;
    out += '\n';
    // Only a lone start tag opens a level. From <a><b>x</b></a> the lines are <a> at depth 0,
    // <b>x</b> at depth 1, which holds "</" and so opens nothing, and </a> back at depth 0.
    if (line.front() == '<' && !closing && !decl_or_comment && !self_closing && !inline_element) ++depth;
  }
  return out;
}

// Returns the error instead of throwing it, so the throw stays visible at each place that uses it.
AppError xml_write_error(std::string_view detail) { return AppError::other("XML write error: " + std::string(detail)); }

AppError xml_utf8_error(std::string_view detail) { return AppError::other("UTF-8: " + std::string(detail)); }

}  // namespace tavorin::support
