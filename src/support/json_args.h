#pragma once
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Strict reading of command arguments: a value of the wrong JSON type is an
// error with a description of the fault, never a silent conversion.
namespace tavorin::args {

using Json = nlohmann::ordered_json;

class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "integer `5`", "string \"x\"", "map", "sequence", "null", "boolean `true`".
std::string describe(const Json& v);
[[noreturn]] void wrong_type(const Json& v, std::string_view expected);

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct Decoder;  // specialise, or give the type `static T decode(const Json&)`

// The key walk: while a thread has a KeyProbe in place, `field` reads no
// value but records the path of every key a decoder asks for ("input",
// "input.lines[].quantity") and answers a stand-in that decodes, so that
// nested records are walked too. The door's table is checked against it.
// Each path also keeps the JSON types its decoder takes (the stand-ins it does
// not refuse as of the wrong type) and whether the key may be left out, so
// that the page can check a call's shape before it sends it.
enum ShapeBit : unsigned {
  kTakesRecord = 1u << 0,
  kTakesList = 1u << 1,
  kTakesText = 1u << 2,
  kTakesInteger = 1u << 3,
  kTakesNumber = 1u << 4,  // a number with a fraction
  kTakesBoolean = 1u << 5,
  kTakesNull = 1u << 6,
  kTakesBlank = 1u << 7,  // an empty text decodes
  // A whole number below zero is not refused for its value (an unsigned
  // integer's decoder refuses -1 as out of its range): noted only for a path
  // that takes numbers, so that the page can refuse a negative count itself.
  kTakesNegative = 1u << 8,
};
struct PathShape {
  std::string path;
  unsigned takes = 0;     // ShapeBit
  bool optional = false;  // the key may be left out
};

class KeyProbe {
 public:
  KeyProbe();
  ~KeyProbe();
  KeyProbe(const KeyProbe&) = delete;
  KeyProbe& operator=(const KeyProbe&) = delete;
  static KeyProbe* active();
  void push(std::string_view segment);
  void pop();
  // What the decoder of the path on top takes; a path walked twice keeps the
  // union of both, so that nothing either walk takes is refused.
  void note(unsigned takes, bool optional);
  const std::vector<std::string>& paths() const { return paths_; }
  const std::vector<PathShape>& shapes() const { return shapes_; }

 private:
  std::vector<std::string> stack_;
  std::vector<std::string> paths_;
  std::vector<PathShape> shapes_;
  KeyProbe* previous_;
};

// The stand-ins tried in turn, with the bit each one stands for: a record, a
// list of one record, an empty text, the integer 0, the number 0.5, a boolean,
// null.
struct StandIn {
  Json value;
  unsigned bit;
};
const std::vector<StandIn>& probe_stand_ins();

// Whether a decoder's refusal of a stand-in says the stand-in is of the wrong
// JSON type (rather than a value of the right type it does not take).
bool refuses_type(const std::exception& e, const Json& stand_in);

template <class T>
T decode(const Json& v);

// The probed path of a named argument: records it with the types its decoder
// takes and answers the first stand-in that decodes (T{} if none does).
template <class T>
T probe_key(KeyProbe& p, std::string_view key) {
  p.push(key);
  struct Pop {
    KeyProbe& p;
    ~Pop() { p.pop(); }
  } pop{p};
  std::optional<T> first;
  unsigned takes = 0;
  for (const auto& s : probe_stand_ins()) {
    try {
      T v = decode<T>(s.value);
      takes |= s.bit;
      if (s.bit == kTakesText) takes |= kTakesBlank;
      if (!first) first.emplace(std::move(v));
    } catch (const std::exception& e) {
      if (!refuses_type(e, s.value)) takes |= s.bit;
    }
  }
  if (takes & (kTakesInteger | kTakesNumber)) {
    const Json minus_one(-1);
    try {
      (void)decode<T>(minus_one);
      takes |= kTakesNegative;
    } catch (const std::exception& e) {
      if (!std::string_view(e.what()).starts_with("invalid value: integer `-1`")) takes |= kTakesNegative;
    }
  }
  p.note(takes, is_optional<T>::value);
  if (first) return std::move(*first);
  if constexpr (std::is_default_constructible_v<T>) return T{};
  throw DecodeError("no stand-in decodes");
}

template <class T>
T decode(const Json& v) {
  if constexpr (requires { Decoder<T>::decode(v); }) {
    return Decoder<T>::decode(v);
  } else {
    return T::decode(v);
  }
}

template <>
struct Decoder<std::string> {
  static std::string decode(const Json& v) {
    if (!v.is_string()) wrong_type(v, "a string");
    return v.get<std::string>();
  }
};
template <>
struct Decoder<bool> {
  static bool decode(const Json& v) {
    if (!v.is_boolean()) wrong_type(v, "a boolean");
    return v.get<bool>();
  }
};
// The name of an integer type in the refusal texts: "i32", "u64", ...
template <class T>
constexpr const char* integer_name() {
  constexpr bool s = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1: return s ? "i8" : "u8";
    case 2: return s ? "i16" : "u16";
    case 4: return s ? "i32" : "u32";
    default: return s ? "i64" : "u64";
  }
}

[[noreturn]] void out_of_range(const Json& v, std::string_view expected);

// Every integer type: a whole JSON number that its type cannot hold is refused,
// never wrapped (2^63 is no i64, -1 is no u32). A number the reader holds as
// unsigned is looked at as unsigned before any conversion.
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
struct Decoder<T> {
  static T decode(const Json& v) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) out_of_range(v, integer_name<T>());
      return static_cast<T>(u);
    }
    if (v.is_number_integer()) {
      const auto i = v.get<std::int64_t>();
      if constexpr (std::is_signed_v<T>) {
        if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
          out_of_range(v, integer_name<T>());
      } else {
        if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
          out_of_range(v, integer_name<T>());
      }
      return static_cast<T>(i);
    }
    wrong_type(v, integer_name<T>());
  }
};
template <>
struct Decoder<double> {
  static double decode(const Json& v) {
    if (!v.is_number()) wrong_type(v, "f64");
    return v.get<double>();
  }
};
template <>
struct Decoder<Json> {
  static Json decode(const Json& v) { return v; }
};
template <class T>
struct Decoder<std::optional<T>> {
  static std::optional<T> decode(const Json& v) {
    if (v.is_null()) return std::nullopt;
    return args::decode<T>(v);
  }
};
template <class T>
struct Decoder<std::vector<T>> {
  static std::vector<T> decode(const Json& v) {
    if (!v.is_array()) wrong_type(v, "a sequence");
    if (auto* p = KeyProbe::active(); p && !v.empty()) return {probe_key<T>(*p, "[]")};
    std::vector<T> out;
    out.reserve(v.size());
    for (auto& e : v) out.push_back(args::decode<T>(e));
    return out;
  }
};

// For record types: checks the object and reads fields by key.
void expect_object(const Json& v, std::string_view type_name);
template <class T>
T field(const Json& obj, const char* key) {
  if (auto* p = KeyProbe::active()) return probe_key<T>(*p, key);
  auto it = obj.find(key);
  if (it == obj.end()) {
    if constexpr (is_optional<T>::value) return std::nullopt;
    throw DecodeError(std::string("missing field `") + key + "`");
  }
  return decode<T>(*it);
}

// The deepest nesting of arrays and objects a request may use. Deeper trees
// are refused while they are read, before they are built: nothing of the
// program needs more, and every later walk of the tree stays shallow.
inline constexpr int kMaxNesting = 512;

// Parses a request body. Duplicate keys in an object are refused: which of two
// values was meant cannot be known. Nesting deeper than kMaxNesting is refused.
Json parse_strict(std::string_view text);

}  // namespace tavorin::args
