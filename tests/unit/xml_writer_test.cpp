// The declaration XML writer and its text cleaning: what lands in the file for
// names, attributes and text, which characters are removed, how lengths are
// counted, the errors that stop a malformed document, and the pretty-printer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/xml_writer.h"

using namespace tavorin;
using namespace tavorin::support;

namespace {

const char* const kDecl = R"(<?xml version="1.0" encoding="UTF-8"?>)";

std::string message_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Other);
    return e.text();
  }
  return "no error";
}

}  // namespace

TEST(XmlWriter, WritesOneLineWithAttributesInOrderAndEmptyElements) {
  auto w = start_xml_document();
  write_xml_start(w, "declaratie300", {{"luna", "3"}, {"an", "2026"}, {"xmlns", "mfp:anaf:dgti:d300:declaratie:v12"}});
  write_xml_empty(w, "rand", {{"nr", "1"}});
  write_xml_empty(w, "gol");
  write_xml_start(w, "nume");
  write_xml_text(w, "A & B <SRL>");
  write_xml_end(w, "nume");
  write_xml_end(w, "declaratie300");
  EXPECT_EQ(finish_xml_document(std::move(w)),
            std::string(kDecl) +
                R"(<declaratie300 luna="3" an="2026" xmlns="mfp:anaf:dgti:d300:declaratie:v12"><rand nr="1"/>)"
                R"(<gol/><nume>A &amp; B &lt;SRL&gt;</nume></declaratie300>)");
}

// Each attribute value as written between its quotes.
TEST(XmlWriter, CleansAndEscapesAttributeValues) {
  struct Case {
    std::string value;
    std::string written;
  } cases[] = {
      {"Popescu \"Ion\" \x01", "Popescu &quot;Ion&quot; "},
      {"a&b<c>d'e", "a&amp;b&lt;c&gt;d&apos;e"},
      // Line breaks and tabs as one blank each; a CR LF pair as one.
      {"Str. Lungă 1\r\nbl. A\tsc. 2\nap. 3\r", "Str. Lungă 1 bl. A sc. 2 ap. 3 "},
      {"\xEF\xBF\xBE" "x" "\xEF\xB7\x90", "x"},  // U+FFFE, U+FDD0
      {"Țară șă", "Țară șă"},
  };
  for (const auto& c : cases) {
    auto w = start_xml_document();
    write_xml_empty(w, "a", {{"v", c.value}});
    EXPECT_EQ(finish_xml_document(std::move(w)), std::string(kDecl) + "<a v=\"" + c.written + "\"/>") << c.value;
  }
}

TEST(XmlWriter, RefusesDocumentsNoReaderWouldAccept) {
  EXPECT_EQ(message_of([] {
              auto w = start_xml_document();
              write_xml_start(w, "a");
              write_xml_end(w, "b");
            }),
            "XML write error: end tag </b> closes <a>");
  EXPECT_EQ(message_of([] {
              auto w = start_xml_document();
              write_xml_start(w, "a");
              write_xml_start(w, "b");
              write_xml_end(w, "b");
              finish_xml_document(std::move(w));
            }),
            "XML write error: element <a> is not closed");
  EXPECT_EQ(message_of([] { finish_xml_document(start_xml_document()); }),
            "XML write error: the document has no root element");
  EXPECT_EQ(message_of([] {
              auto w = start_xml_document();
              write_xml_empty(w, "a");
              write_xml_empty(w, "b");
            }),
            "XML write error: element <b> after the root element was closed");
  EXPECT_EQ(message_of([] {
              auto w = start_xml_document();
              write_xml_end(w, "a");
            }),
            "XML write error: end tag </a> with no element open");
  EXPECT_EQ(message_of([] {
              auto w = start_xml_document();
              write_xml_text(w, "x");
            }),
            "XML write error: text outside an element");
  // Bytes that are not UTF-8 survive the cleaning and stop the document.
  EXPECT_EQ(message_of([] {
              auto w = start_xml_document();
              write_xml_empty(w, "a", {{"v", "ok\xC3("}});
              finish_xml_document(std::move(w));
            }),
            "XML utf8 error: invalid bytes C3 at offset 46");
  EXPECT_EQ(xml_utf8_error("x").text(), "UTF-8: x");
}

TEST(XmlText, StripsExactlyTheForbiddenCharacters) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"fără nimic", "fără nimic"},
      {"A\x01" "B\tC", "AB\tC"},
      {std::string("a\0b", 3), "ab"},
      {"\x0B\x0C\x1F\r\n", "\r\n"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90\xEF\xB7\xAF", ""},  // U+FFFE U+FFFF U+FDD0 U+FDEF
      {"\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF", ""},                  // U+1FFFE U+10FFFF
      {"\xEF\xB7\x8F\xEF\xBF\xBD\xEF\xB7\xB0", "\xEF\xB7\x8F\xEF\xBF\xBD\xEF\xB7\xB0"},  // U+FDCF U+FFFD U+FDF0
      {"x\xFF" "\x01", "x\xFF"},  // ill-formed bytes are left to the document's check
  };
  for (const auto& c : cases) EXPECT_EQ(strip_xml_forbidden_chars(c.in), c.out) << c.in;
}

TEST(XmlText, EscapesAndTruncatesByCharacters) {
  EXPECT_EQ(escape_xml_text("<a & 'b' \"c\">\x02\n"), "&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;\n");
  struct Case {
    std::string in;
    std::size_t limit;
    std::string out;
  } cases[] = {
      {"ăîșțâ", 3, "ăîș"},  // three letters, six bytes
      {"\x01" "AB", 2, "AB"},  // a removed character does not count
      {"abc", 10, "abc"},
      {"a\xF0\x9F\x98\x80" "b", 2, "a\xF0\x9F\x98\x80"},
      {"", 5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(truncate_xml_text(c.in, c.limit), c.out) << c.in;
}

TEST(XmlIndent, IndentsTheWritersLineAndRepairsHandIndentedInput) {
  const std::string one_line = std::string(kDecl) + R"(<a x="1"><b y="2"/><c><d>text</d><!-- note --><?pi x?></c></a>)";
  const std::string expected = std::string(kDecl) +
                               "\n<a x=\"1\">\n  <b y=\"2\"/>\n  <c>\n    <d>text</d>\n    <!-- note -->\n"
                               "    <?pi x?>\n  </c>\n</a>\n";
  EXPECT_EQ(indent_xml(one_line), expected);
  const std::string ragged = std::string(kDecl) +
                             "\r\n   <a x=\"1\">\r\n\r\n<b y=\"2\"/>\n\t\t<c>  <d>text</d>\n<!-- note -->\n"
                             "<?pi x?>\n     </c>\n\n</a>";
  EXPECT_EQ(indent_xml(ragged), expected);
  // A stray closing line at the top stays at column 0, and text lines keep
  // the depth.
  EXPECT_EQ(indent_xml("</x>\n<a>\nplain\n</a>\n"), "</x>\n<a>\n  plain\n</a>\n");
  EXPECT_EQ(indent_xml(""), "");
}
