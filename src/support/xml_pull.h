#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::support {

// A forward-only, non-validating reader of XML events over a text in memory.
// It builds no tree: its whole state is the stack of open element names, so
// memory stays small whatever the document. It is meant for documents that
// come from outside:
// - a DOCTYPE is an error (no DTD is ever read, so no entity can be defined);
// - only the five predefined entities and character references are resolved;
// - end tags must match their start tags, and a document that ends inside an
//   element is an error;
// - nesting deeper than kMaxDepth is an error.
// Empty-element tags are reported as such, never as a start and an end.
class XmlPull {
 public:
  enum class Event { Start, Empty, End, Text, CData, Comment, Pi, Eof, Error };
  static constexpr std::size_t kMaxDepth = 256;

  // The text must outlive the reader. Leading byte order marks are skipped.
  explicit XmlPull(std::string_view doc);

  Event next();

  // Qualified name of the last Start, Empty or End event.
  std::string_view name() const { return name_; }
  // The part after the first ':' (the whole name when there is none).
  std::string_view local_name() const;
  // Raw content of the last Text event (entity references not resolved).
  std::string_view raw_text() const { return text_; }
  // A resolved attribute value of the last Start or Empty event, by qualified
  // name; none when absent or not resolvable.
  std::optional<std::string> attribute(std::string_view qname) const;
  // Nesting depth after the last event (1 inside the root element).
  std::size_t depth() const { return stack_.size(); }
  const std::string& error() const { return error_; }

 private:
  Event fail(std::string msg);
  bool at(std::string_view s) const { return doc_.compare(pos_, s.size(), s) == 0; }

  std::string_view doc_;
  std::size_t pos_ = 0;
  std::string_view name_;
  std::string_view text_;
  std::string_view attrs_;
  std::vector<std::string_view> stack_;
  std::string error_;
  bool done_ = false;
};

// Resolves the predefined entities and character references of a text; none
// when the text holds any other reference or a malformed one.
std::optional<std::string> resolve_references(std::string_view raw);
// The local part of a qualified name.
std::string_view local_part(std::string_view qname);
// Trims XML white space (blank, tab, line feed, carriage return) at both ends.
std::string_view trim_xml_space(std::string_view s);

}  // namespace tavorin::support

// The invoice reader met this reader first and still names it from its own
// namespace.
namespace tavorin::ubl {
using support::local_part;
using support::resolve_references;
using support::trim_xml_space;
using support::XmlPull;
}  // namespace tavorin::ubl
