#pragma once
// Compact JSON written straight into a string, byte for byte as the reply
// serialiser (nlohmann's dump without indentation, non-ASCII kept) would write
// it. For long lists: building a tree of a million small values first costs
// more than reading the rows.
#include <cstdint>
#include <string>
#include <string_view>

namespace tavorin::support {

class JsonText {
 public:
  explicit JsonText(std::string& out) : out_(out) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  // `name` is written as it is: the keys are the program's own ASCII names.
  void key(std::string_view name);
  // `v` must be valid UTF-8 (the readers check it before it gets here).
  void string(std::string_view v);
  void null();
  void boolean(bool v);
  void integer(std::int64_t v);

 private:
  void open(char c);
  void close(char c);
  void separate();
  std::string& out_;
  bool first_ = true;  // no value yet in the object or array now open
  bool after_key_ = false;
};

}  // namespace tavorin::support
