#pragma once
// The writer every declaration generator builds its XML with, and the text
// cleaning it and they share. The generators choose element names, attribute
// order and values; this decides how they are spelled in the file: one line,
// nothing between tags, values cleaned and escaped, then `indent_xml` for the
// file the user sees, validates and files.
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"

namespace tavorin::support {

// One attribute; a list keeps its order in the tag. Owned texts, so a list can
// be built up from temporaries before it is written.
struct XmlAttr {
  std::string key;
  std::string value;
  XmlAttr(std::string_view k, std::string_view v) : key(k), value(v) {}
};
using XmlAttrs = std::vector<XmlAttr>;

// One document in memory, for one generator. Moved into
// `finish_xml_document`, which answers the text.
class XmlDocWriter {
 public:
  XmlDocWriter(XmlDocWriter&&) = default;
  XmlDocWriter& operator=(XmlDocWriter&&) = default;

 private:
  XmlDocWriter() = default;
  std::string buf_;
  // The names of the elements open now, so an end tag that closes the wrong
  // one, or a document finished with elements still open, is refused instead
  // of written as a file no reader accepts.
  std::vector<std::string> open_;
  bool finished_ = false;

  friend XmlDocWriter start_xml_document();
  friend void write_xml_start(XmlDocWriter&, std::string_view, const XmlAttrs&);
  friend void write_xml_empty(XmlDocWriter&, std::string_view, const XmlAttrs&);
  friend void write_xml_text(XmlDocWriter&, std::string_view);
  friend void write_xml_end(XmlDocWriter&, std::string_view);
  friend std::string finish_xml_document(XmlDocWriter&&);
};

// A new document holding the declaration <?xml version="1.0" encoding="UTF-8"?>
// and nothing after it.
XmlDocWriter start_xml_document();

// <name k="v" ...>: keys and the name as given; each value loses the
// XML-forbidden characters, tab, line feed and carriage return become one
// blank each (a CR LF pair one blank: what a reader of the attribute would see
// anyway, now in the file itself), and & < > " ' are escaped.
// Throws AppError Other "XML write error: ..." for an empty name, or one
// written after the root element was closed.
void write_xml_start(XmlDocWriter& w, std::string_view name, const XmlAttrs& attrs = {});
// The same closed as an empty element: <name k="v"/>, <name/> without
// attributes.
void write_xml_empty(XmlDocWriter& w, std::string_view name, const XmlAttrs& attrs = {});
// Element content: the text cleaned and escaped as `escape_xml_text` does.
// Only inside an open element.
void write_xml_text(XmlDocWriter& w, std::string_view text);
// </name>; the name must be that of the element open last.
void write_xml_end(XmlDocWriter& w, std::string_view name);
// The document as text. Throws AppError Other "XML write error: ..." while an
// element is still open or when no root element was written, and
// "XML utf8 error: ..." (the first ill-formed bytes and their offset) when the
// bytes are not UTF-8.
std::string finish_xml_document(XmlDocWriter&& w);

// XML-forbidden: U+0000-U+0008, U+000B, U+000C, U+000E-U+001F, U+FDD0-U+FDEF,
// and every code point whose low 16 bits are FFFE or FFFF. Tab, line feed and
// carriage return are allowed. Bytes that are not well-formed UTF-8 are kept as
// they are (the document's own check refuses them).
bool is_xml_forbidden(char32_t cp);
// The text without its XML-forbidden characters; a text without any is
// answered as it is, after one scan.
std::string strip_xml_forbidden_chars(std::string_view text);
// Forbidden characters removed; & < > " ' as entities; everything else as is.
// For text a generator composes itself (element content, attributes written
// outside the writer).
std::string escape_xml_text(std::string_view text);
// Forbidden characters removed, then the first `limit` characters (code
// points, not bytes) of what is left.
std::string truncate_xml_text(std::string_view text, std::size_t limit);
// The document pretty-printed: one tag per line, two blanks per level, every
// line ending in a line feed; an element with its text on one line stays one
// line. Already indented input comes out the same as its one-line form.
std::string indent_xml(std::string_view text);

// AppError Other "XML write error: {detail}".
AppError xml_write_error(std::string_view detail);
// AppError Other "UTF-8: {detail}", for generators that make text of bytes
// themselves.
AppError xml_utf8_error(std::string_view detail);

}  // namespace tavorin::support
