#include "anaf/reply_json.h"

#include <set>
#include <vector>

namespace tavorin::anaf {

std::string_view trim_reply(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  const auto b = body.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  body.remove_prefix(b);
  const auto e = body.find_last_not_of(" \t\r\n");
  return body.substr(0, e + 1);
}

bool looks_like_html(std::string_view body) {
  const std::string_view t = trim_reply(body);
  if (t.size() < 5 || t.front() != '<') return false;
  std::string head(t.substr(0, 15));
  for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head.starts_with("<!doctype html") || head.starts_with("<html") || head.starts_with("<head") ||
         head.starts_with("<body");
}

Result<ReplyJson> read_reply_json(std::string_view body) {
  const std::string_view t = trim_reply(body);
  if (t.empty()) return fail("răspuns gol în loc de JSON");
  if (looks_like_html(t)) return fail("ANAF a răspuns cu o pagină HTML în loc de JSON");
  if (t.front() == '<') return fail("ANAF a răspuns cu XML în loc de JSON");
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
    return true;
  };
  try {
    ReplyJson j = ReplyJson::parse(t.begin(), t.end(), cb);
    if (!duplicate.empty()) return fail("cheia „" + duplicate + "” apare de două ori");
    return j;
  } catch (const ReplyJson::parse_error& e) {
    return fail("JSON nevalid sau incomplet (la octetul " + std::to_string(e.byte) + ")");
  }
}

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
