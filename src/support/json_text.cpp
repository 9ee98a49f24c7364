/*
 * Appends compact JSON tokens to the caller's string, using two flags instead of a tree: whether
 * the next item is the first in its container, and whether a key was just written. Keys, values
 * and opening brackets go through separate(), which turns the flags into a comma or nothing. No
 * nesting stack is kept, so the caller must pair begin and end calls and write a key before each
 * object member.
 */
#include "support/json_text.h"

#include <charconv>
#include <cstring>

namespace tavorin::support {

void JsonText::separate() {
  // The comma of a member went in before its key, so the value that follows takes none.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_) out_.push_back(',');
  first_ = false;
}

void JsonText::open(char c) {
  separate();
  out_.push_back(c);
  first_ = true;
}

void JsonText::close(char c) {
  out_.push_back(c);
  // A closed container counts as an item of its parent, even when empty: in [[],1] the comma
  // before 1 depends on this.
  first_ = false;
}

void JsonText::key(std::string_view name) {
  separate();
  const std::size_t at = out_.size();
  out_.resize(at + name.size() + 3);
  char* p = out_.data() + at;
  *p++ = '"';
  std::memcpy(p, name.data(), name.size());
  p += name.size();
  *p++ = '"';
  *p = ':';
  after_key_ = true;
}

namespace {

bool needs_escape(unsigned char b) { return b < 0x20 || b == '"' || b == '\\'; }

// Whether any of eight bytes needs escaping (control character, quote or
// backslash), by the usual bit tricks: exact for "any", whichever byte it is.
bool word_needs_escape(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  auto has_zero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  // Subtracting 0x20 sets the high bit of a byte below it (0x1F gives 0xFF), and ~w drops bytes
  // from 0x80 up, so UTF-8 text passes. A borrow can only mark a neighbour of a byte that truly
  // matched.
  const std::uint64_t below_space = (w - kOnes * 0x20) & ~w & kHigh;
  return (below_space | has_zero(w ^ (kOnes * '"')) | has_zero(w ^ (kOnes * '\\'))) != 0;
}

}  // namespace

void JsonText::string(std::string_view v) {
  separate();
  std::size_t i = 0;
  for (std::uint64_t w; i + 8 <= v.size() && (std::memcpy(&w, v.data() + i, 8), !word_needs_escape(w));) i += 8;
  while (i < v.size() && !needs_escape(static_cast<unsigned char>(v[i]))) ++i;
  if (i == v.size()) {  // the common case: nothing to escape, one copy
    const std::size_t at = out_.size();
    out_.resize(at + v.size() + 2);
    char* p = out_.data() + at;
    *p++ = '"';
    std::memcpy(p, v.data(), v.size());
    p[v.size()] = '"';
    return;
  }
  out_.push_back('"');
  std::size_t run = 0;  // start of the bytes not yet copied
  for (; i < v.size(); ++i) {
    const auto b = static_cast<unsigned char>(v[i]);
    if (!needs_escape(b)) continue;
    // The first pass copies the clean prefix too, since run is still 0.
    out_.append(v.substr(run, i - run));
    run = i + 1;
    switch (b) {
      case '"': out_.append("\\\""); break;
      case '\\': out_.append("\\\\"); break;
      case '\b': out_.append("\\b"); break;
      case '\t': out_.append("\\t"); break;
      case '\n': out_.append("\\n"); break;
      case '\f': out_.append("\\f"); break;
      case '\r': out_.append("\\r"); break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        out_.append("\\u00");
        out_.push_back(kHex[b >> 4]);
        out_.push_back(kHex[b & 0xF]);
      }
    }
  }
  out_.append(v.substr(run));
  out_.push_back('"');
}

void JsonText::null() {
  separate();
  out_.append("null");
}

void JsonText::boolean(bool v) {
  separate();
  out_.append(v ? "true" : "false");
}

void JsonText::integer(std::int64_t v) {
  separate();
  char buf[24];
  // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
  // of room.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  out_.append(buf, end);
}

}  // namespace tavorin::support
