/*
 * Supports readers of JSON arguments with strict parsing, uniformly worded errors and a probe of
 * what a reader asks for. parse_strict rejects repeated keys and deep nesting; the expect and
 * error helpers word their refusals through describe. A KeyProbe records paths and accepted kinds
 * on its own thread, and refuses_type tells from an exception whether a sample value was turned
 * down for its type.
 */
#include "support/json_args.h"

#include <algorithm>
#include <set>

namespace tavorin::args {

std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: {
      std::string s = v.dump();
      // A whole number still has to read as floating point, so a dump without point or exponent
      // gets ".0".
      if (s.find_first_of(".eE") == std::string::npos) s += ".0";
      return "floating point `" + s + "`";
    }
    case Json::value_t::string: {
      std::string s = v.get<std::string>();
      // The cut counts bytes and may split a UTF-8 character; the replace handler below keeps dump
      // from throwing on the broken end.
      if (s.size() > 64) s = s.substr(0, 64) + "...";
      return "string " + Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

namespace {
thread_local KeyProbe* t_probe = nullptr;
}

// Probes nest: each remembers the one before it and the destructor puts that back, so they must
// end in reverse order of creation on the same thread.
KeyProbe::KeyProbe() : previous_(t_probe) { t_probe = this; }
KeyProbe::~KeyProbe() { t_probe = previous_; }
KeyProbe* KeyProbe::active() { return t_probe; }

// Pushing "lines", "[]" and "qty" in turn gives the paths "lines", "lines[]" and "lines[].qty". A
// path met again, as for a second list element, is stacked but not recorded twice. Each push needs
// its pop.
void KeyProbe::push(std::string_view segment) {
  std::string path;
  if (stack_.empty()) path = std::string(segment);
  else if (segment == "[]") path = stack_.back() + "[]";
  else path = stack_.back() + "." + std::string(segment);
  if (std::find(paths_.begin(), paths_.end(), path) == paths_.end()) {
    paths_.push_back(path);
    shapes_.push_back(PathShape{path, 0, false});
  }
  stack_.push_back(std::move(path));
}

void KeyProbe::pop() { stack_.pop_back(); }

// Adds to what is known of the innermost open path: kinds accumulate by OR, and optional stays set
// once noted. At the root there is no path, so nothing is kept.
void KeyProbe::note(unsigned takes, bool optional) {
  if (stack_.empty()) return;
  const auto& path = stack_.back();
  for (auto& s : shapes_)
    if (s.path == path) {
      s.takes |= takes;
      s.optional = s.optional || optional;
      return;
    }
}

const std::vector<StandIn>& probe_stand_ins() {
  static const std::vector<StandIn> v = {
      {Json::object(), kTakesRecord}, {Json::array({Json::object()}), kTakesList},
      {Json(""), kTakesText},         {Json(0), kTakesInteger},
      {Json(0.5), kTakesNumber},      {Json(false), kTakesBoolean},
      {Json(nullptr), kTakesNull},
  };
  return v;
}

bool refuses_type(const std::exception& e, const Json& stand_in) {
  // A text read with the reader's own typed getter refuses so too.
  if (dynamic_cast<const Json::type_error*>(&e)) return true;
  // Other exceptions do not count, nor does an "invalid value" error from out_of_range: there the
  // type was accepted and only the value refused.
  if (!dynamic_cast<const DecodeError*>(&e)) return false;
  // Only a refusal of the stand-in itself: one of a value nested in it names
  // that value instead.
  return std::string_view(e.what()).starts_with("invalid type: " + describe(stand_in) + ",");
}

void wrong_type(const Json& v, std::string_view expected) {
  throw DecodeError("invalid type: " + describe(v) + ", expected " + std::string(expected));
}

void out_of_range(const Json& v, std::string_view expected) {
  throw DecodeError("invalid value: " + describe(v) + ", expected " + std::string(expected));
}

void expect_object(const Json& v, std::string_view type_name) {
  if (!v.is_object()) wrong_type(v, "struct " + std::string(type_name));
}

namespace {

// The reader keeps its own stack, so reading a deep text costs no stack; a
// tree that deep would cost it on every copy and walk. The depth given at the
// start of a container is the number of containers around it.
void refuse_deeper(int depth) {
  // The outermost container has depth 0, so exactly kMaxNesting levels pass and the next one is
  // refused.
  if (depth >= kMaxNesting)
    throw DecodeError("recursion limit exceeded: more than " + std::to_string(kMaxNesting) + " levels of nesting");
}

}  // namespace

Json parse_strict(std::string_view text) {
  // One set of keys per open object, innermost last, so {"a":{"a":1}} passes while {"a":1,"a":2}
  // is a duplicate.
  std::vector<std::set<std::string>> seen;
  std::string dup;
  Json::parser_callback_t cb = [&](int depth, Json::parse_event_t ev, Json& parsed) {
    switch (ev) {
      case Json::parse_event_t::array_start: refuse_deeper(depth); break;
      case Json::parse_event_t::object_start:
        refuse_deeper(depth);
        seen.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!seen.empty()) seen.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!seen.empty() && !seen.back().insert(parsed.get<std::string>()).second && dup.empty())
          dup = parsed.get<std::string>();
        break;
      default: break;
    }
    return true;
  };
  // The last two arguments make bad syntax throw and comments count as bad syntax. A duplicate is
  // reported only after the whole text has parsed, so a syntax error further on wins.
  Json j = Json::parse(text.begin(), text.end(), cb, true, false);
  if (!dup.empty()) throw DecodeError("duplicate field `" + dup + "`");
  return j;
}

}  // namespace tavorin::args
