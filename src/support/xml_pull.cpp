/*
 * Walks an XML text once from front to back, handing out one event per call of next. Each call
 * looks at what stands at the current position, matches one whole construct, moves past it and
 * leaves its name, text or attributes for the accessors. These are views into the document, so
 * content is copied only when references are resolved. A stack of open names checks the nesting,
 * and the first failure is final: later calls answer Error again.
 */
#include "support/xml_pull.h"

#include <charconv>

#include "support/text.h"

namespace tavorin::support {

namespace {

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Defined by exclusion: a byte that is neither white space nor one of these markup characters
// counts, so non-ASCII names pass byte by byte without being decoded.
bool is_name_byte(char c) {
  return !is_xml_space(c) && c != '/' && c != '>' && c != '<' && c != '=' && c != '"' && c != '\'' && c != '&' &&
         c != '!' && c != '?';
}

bool valid_name_start(char c) {
  return !(c >= '0' && c <= '9') && c != '-' && c != '.';
}

// The characters XML 1.0 allows: most control characters, the surrogates, U+FFFE and U+FFFF are
// left out, even when written as a reference.
bool is_xml_char(std::uint32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

}  // namespace

std::string_view local_part(std::string_view qname) {
  auto c = qname.find(':');
  return c == std::string_view::npos ? qname : qname.substr(c + 1);
}

std::string_view trim_xml_space(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && is_xml_space(s[a])) ++a;
  while (b > a && is_xml_space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::optional<std::string> resolve_references(std::string_view raw) {
  if (raw.find('&') == std::string_view::npos) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] != '&') {
      out += raw[i++];
      continue;
    }
    auto semi = raw.find(';', i + 1);
    // The semicolon may stand at most 12 bytes after the ampersand. The longest plain form,
    // "&#x10FFFF;", has it at 9, which leaves room for a few leading zeros.
    if (semi == std::string_view::npos || semi - i > 12) return std::nullopt;
    std::string_view ref = raw.substr(i + 1, semi - i - 1);
    if (ref == "lt") out += '<';
    else if (ref == "gt") out += '>';
    else if (ref == "amp") out += '&';
    else if (ref == "apos") out += '\'';
    else if (ref == "quot") out += '"';
    else if (ref.size() >= 2 && ref[0] == '#') {
      std::uint32_t cp = 0;
      const bool hex = ref[1] == 'x';
      std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty()) return std::nullopt;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
      // from_chars reports overflow through ec but stops quietly at a foreign character, so the
      // end pointer is compared too: "&#12a;" parses 12, stops at the "a" and is refused.
      if (ec != std::errc() || p != digits.data() + digits.size() || !is_xml_char(cp)) return std::nullopt;
      text::append_utf8(out, static_cast<char32_t>(cp));
    } else {
      return std::nullopt;
    }
    i = semi + 1;
  }
  return out;
}

XmlPull::XmlPull(std::string_view doc) : doc_(doc) {
  while (at("\xEF\xBB\xBF")) pos_ += 3;
}

std::string_view XmlPull::local_name() const { return local_part(name_); }

// The position named is where the failing construct begins, since next moves pos_ only once a
// construct is complete. Too deep nesting is the exception: there pos_ is already past the tag.
XmlPull::Event XmlPull::fail(std::string msg) {
  error_ = std::move(msg) + " (position " + std::to_string(pos_) + ")";
  done_ = true;
  return Event::Error;
}

XmlPull::Event XmlPull::next() {
  // done_ covers both endings, and only an empty error_ tells a proper end from a failure.
  if (done_) return error_.empty() ? Event::Eof : Event::Error;
  if (pos_ >= doc_.size()) {
    if (!stack_.empty())
      return fail("unexpected end of document: element <" + std::string(stack_.back()) + "> is not closed");
    done_ = true;
    return Event::Eof;
  }
  if (doc_[pos_] != '<') {
    auto lt = doc_.find('<', pos_);
    if (lt == std::string_view::npos) lt = doc_.size();
    // Text outside the root element is handed out as well, such as the line break after an XML
    // declaration.
    text_ = doc_.substr(pos_, lt - pos_);
    pos_ = lt;
    return Event::Text;
  }
  // Markup.
  if (at("<?")) {
    auto end = doc_.find("?>", pos_ + 2);
    if (end == std::string_view::npos) return fail("unexpected end of document inside a processing instruction");
    pos_ = end + 2;
    return Event::Pi;
  }
  if (at("<!--")) {
    auto end = doc_.find("-->", pos_ + 4);
    if (end == std::string_view::npos) return fail("unexpected end of document inside a comment");
    pos_ = end + 3;
    return Event::Comment;
  }
  if (at("<![CDATA[")) {
    if (stack_.empty()) return fail("CDATA section outside the root element");
    auto end = doc_.find("]]>", pos_ + 9);
    if (end == std::string_view::npos) return fail("unexpected end of document inside a CDATA section");
    // Shares text_ with Text events, but an ampersand in a CDATA section is literal, so a caller
    // must not resolve references in it.
    text_ = doc_.substr(pos_ + 9, end - pos_ - 9);
    pos_ = end + 3;
    return Event::CData;
  }
  if (at("<!DOCTYPE") || at("<!doctype")) return fail("a document type declaration (DOCTYPE) is not accepted");
  // Must come after the tests for comments, CDATA and DOCTYPE, which begin with the same two
  // characters; what is left, such as "<!ENTITY", is refused.
  if (at("<!")) return fail("unexpected markup declaration");
  if (at("</")) {
    std::size_t p = pos_ + 2;
    std::size_t start = p;
    while (p < doc_.size() && is_name_byte(doc_[p])) ++p;
    std::string_view nm = doc_.substr(start, p - start);
    while (p < doc_.size() && is_xml_space(doc_[p])) ++p;
    if (p >= doc_.size()) return fail("unexpected end of document inside an end tag");
    if (nm.empty() || doc_[p] != '>') return fail("malformed end tag");
    if (stack_.empty()) return fail("end tag </" + std::string(nm) + "> without a start tag");
    // Qualified names are compared byte for byte, so the prefix counts: "</b:x>" does not close
    // "<a:x>".
    if (stack_.back() != nm)
      return fail("end tag </" + std::string(nm) + "> does not match the start tag <" + std::string(stack_.back()) +
                  ">");
    stack_.pop_back();
    name_ = nm;
    pos_ = p + 1;
    return Event::End;
  }
  // Start or empty-element tag.
  std::size_t p = pos_ + 1;
  std::size_t start = p;
  while (p < doc_.size() && is_name_byte(doc_[p])) ++p;
  std::string_view nm = doc_.substr(start, p - start);
  if (p >= doc_.size()) return fail("unexpected end of document inside a start tag");
  if (nm.empty() || !valid_name_start(nm[0])) return fail("malformed start tag");
  std::size_t attrs_start = p;
  // Attributes: name = "value" | 'value', separated by white space.
  for (;;) {
    std::size_t ws = p;
    while (p < doc_.size() && is_xml_space(doc_[p])) ++p;
    if (p >= doc_.size()) return fail("unexpected end of document inside a start tag");
    // p stays on the '>' or '/', which ends the attribute slice and later tells a start tag from
    // an empty one.
    if (doc_[p] == '>' || (doc_[p] == '/' && p + 1 < doc_.size() && doc_[p + 1] == '>')) break;
    if (doc_[p] == '/') return fail(p + 1 >= doc_.size() ? "unexpected end of document inside a start tag"
                                                         : "malformed start tag");
    // No white space was passed since the tag name or the last value, so a="1"b="2" is refused at
    // the b.
    if (p == ws) return fail("malformed attribute in start tag");
    std::size_t an = p;
    while (p < doc_.size() && is_name_byte(doc_[p])) ++p;
    if (p == an) return fail("malformed attribute in start tag");
    while (p < doc_.size() && is_xml_space(doc_[p])) ++p;
    if (p >= doc_.size()) return fail("unexpected end of document inside a start tag");
    if (doc_[p] != '=') return fail("attribute without a value in start tag");
    ++p;
    while (p < doc_.size() && is_xml_space(doc_[p])) ++p;
    if (p >= doc_.size()) return fail("unexpected end of document inside a start tag");
    const char q = doc_[p];
    if (q != '"' && q != '\'') return fail("attribute value without quotes");
    // Only the quote that opened the value closes it, so the other quote and '>' may stand inside,
    // as in a="x > 'y'".
    auto close = doc_.find(q, p + 1);
    if (close == std::string_view::npos) return fail("unexpected end of document inside an attribute value");
    if (doc_.substr(p + 1, close - p - 1).find('<') != std::string_view::npos)
      return fail("'<' inside an attribute value");
    p = close + 1;
  }
  // Kept raw, since the loop has just proved its form and attribute can rescan it on demand. Only
  // a Start or Empty tag sets it, so after other events it still holds the last such tag's
  // attributes.
  attrs_ = doc_.substr(attrs_start, p - attrs_start);
  name_ = nm;
  // An empty element returns before the stack is touched, so it leaves the depth unchanged and
  // needs no end tag.
  if (doc_[p] == '/') {
    pos_ = p + 2;
    return Event::Empty;
  }
  pos_ = p + 1;
  // With 256 elements open, another start tag fails, while an empty element is still accepted
  // because it has already returned above.
  if (stack_.size() >= kMaxDepth) return fail("elements nested too deeply");
  stack_.push_back(nm);
  return Event::Start;
}

// Scans the slice from its beginning on each call and stops at the first match, so a repeated name
// gives its first value. The loose skipping of blanks and '=' relies on next having checked the
// syntax. Only the matching value is resolved, so a bad reference in another attribute does not
// matter here.
std::optional<std::string> XmlPull::attribute(std::string_view qname) const {
  std::size_t p = 0;
  const std::string_view a = attrs_;
  while (p < a.size()) {
    while (p < a.size() && is_xml_space(a[p])) ++p;
    std::size_t an = p;
    while (p < a.size() && is_name_byte(a[p])) ++p;
    std::string_view nm = a.substr(an, p - an);
    while (p < a.size() && (is_xml_space(a[p]) || a[p] == '=')) ++p;
    if (p >= a.size()) break;
    const char q = a[p];
    auto close = a.find(q, p + 1);
    if (close == std::string_view::npos) break;
    std::string_view val = a.substr(p + 1, close - p - 1);
    p = close + 1;
    if (nm == qname) return resolve_references(val);
  }
  return std::nullopt;
}

}  // namespace tavorin::support
