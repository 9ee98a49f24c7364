/*
 * Prepares reply bodies for the readers and parses JSON more strictly than the library does by
 * default. read_reply_json trims the text, names HTML or XML answers as such, and refuses repeated
 * keys; the two member readers then take strings out of the parsed object, reporting failure
 * through why.
 */
#include "anaf/reply_json.h"

#include <set>
#include <vector>

namespace tavorin::anaf {

std::string_view trim_reply(std::string_view body) {
  // The byte order mark goes first, because it is not whitespace and would hide the blanks after
  // it.
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  const auto b = body.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  body.remove_prefix(b);
  const auto e = body.find_last_not_of(" \t\r\n");
  return body.substr(0, e + 1);
}

bool looks_like_html(std::string_view body) {
  const std::string_view t = trim_reply(body);
  // Five characters is the length of "<html", the shortest opening that can match.
  if (t.size() < 5 || t.front() != '<') return false;
  std::string name;
  for (std::size_t i = 1; i < t.size() && name.size() < 16; ++i) {
    const char c = t[i];
    if (c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\r' || c == '\n') break;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (name == "!doctype") {
    // Nine skips "<!doctype", so "<!DOCTYPE html>" leaves "html" to compare. An XML document type
    // with another root name is not taken for a page.
    std::string rest(trim_reply(t.substr(9)).substr(0, 4));
    for (auto& c : rest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return rest.starts_with("html");
  }
  return name == "html" || name == "head" || name == "body";
}

Result<ReplyJson> read_reply_json(std::string_view body) {
  const std::string_view t = trim_reply(body);
  if (t.empty()) return fail("răspuns gol în loc de JSON");
  if (looks_like_html(t)) return fail("ANAF a răspuns cu o pagină HTML în loc de JSON");
  if (t.front() == '<') return fail("ANAF a răspuns cu XML în loc de JSON");
  // One set of keys per open object, innermost last, so the same key in two sibling or nested
  // objects is no duplicate. Without this the parser would silently keep one of the two values.
  std::vector<std::set<std::string>> keys;
  std::string duplicate;
  auto cb = [&](int, ReplyJson::parse_event_t ev, ReplyJson& parsed) {
    switch (ev) {
      case ReplyJson::parse_event_t::object_start: keys.emplace_back(); break;
      case ReplyJson::parse_event_t::object_end:
        if (!keys.empty()) keys.pop_back();
        break;
      case ReplyJson::parse_event_t::key:
        if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second && duplicate.empty())
          duplicate = parsed.get<std::string>();
        break;
      default: break;
    }
    // True keeps every parsed value; the first duplicate is only noted here and refused once
    // parsing has ended.
    return true;
  };
  try {
    ReplyJson j = ReplyJson::parse(t.begin(), t.end(), cb);
    if (!duplicate.empty()) return fail("cheia „" + duplicate + "” apare de două ori");
    return j;
  } catch (const ReplyJson::parse_error& e) {
    return fail("JSON nevalid sau incomplet (la octetul " + std::to_string(e.byte) + ")");
  } catch (const ReplyJson::out_of_range&) {
    // A number no double holds (1e400).
    return fail("JSON cu un număr în afara domeniului");
  }
}

// Demands a JSON string: a number such as 57 or a null fails like any other type. On failure out
// keeps its old value and why holds the reason.
bool text_member(const ReplyJson& obj, const char* name, std::string& out, std::string& why) {
  auto it = obj.find(name);
  if (it == obj.end()) {
    why = std::string("lipsește câmpul „") + name + "”";
    return false;
  }
  if (!it->is_string()) {
    why = std::string("câmpul „") + name + "” nu este text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

bool optional_text_member(const ReplyJson& obj, const char* name, std::optional<std::string>& out, std::string& why) {
  auto it = obj.find(name);
  // Null counts as absent, and the reset clears any value left in out. Another type is still an
  // error.
  if (it == obj.end() || it->is_null()) {
    out.reset();
    return true;
  }
  if (!it->is_string()) {
    why = std::string("câmpul „") + name + "” nu este text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace tavorin::anaf
