// The strict reader of request bodies, fed arbitrary bytes. Besides not
// crashing, a text it accepts must come back unchanged through its own dump,
// and reading any value as any argument type either works or is a
// DecodeError, never another fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json_args.h"

using tavorin::args::Json;
namespace args = tavorin::args;

namespace {

int depth_of(const Json& v) {
  int d = 0;
  if (v.is_structured())
    for (const auto& e : v) d = std::max(d, depth_of(e));
  return v.is_structured() ? d + 1 : 0;
}

template <class T>
void try_decode(const Json& v) {
  try {
    (void)args::decode<T>(v);
  } catch (const args::DecodeError&) {
  }
}

void read_every_way(const Json& v) {
  (void)args::describe(v);
  try_decode<std::string>(v);
  try_decode<bool>(v);
  try_decode<std::int8_t>(v);
  try_decode<std::uint8_t>(v);
  try_decode<std::int32_t>(v);
  try_decode<std::uint32_t>(v);
  try_decode<std::int64_t>(v);
  try_decode<std::uint64_t>(v);
  try_decode<double>(v);
  try_decode<std::optional<std::int64_t>>(v);
  try_decode<std::vector<std::optional<std::string>>>(v);
  try_decode<std::vector<std::vector<std::uint16_t>>>(v);
  if (v.is_object()) {
    try {
      args::expect_object(v, "Fuzz");
      (void)args::field<std::optional<std::int32_t>>(v, "id");
      (void)args::field<std::string>(v, "name");
    } catch (const args::DecodeError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Json v;
  try {
    v = args::parse_strict(text);
  } catch (const args::DecodeError&) {
    return 0;
  } catch (const Json::exception&) {
    return 0;
  }
  if (depth_of(v) > args::kMaxNesting) std::abort();
  const std::string dumped = v.dump();
  Json again;
  try {
    again = args::parse_strict(dumped);
  } catch (...) {
    std::abort();  // its own output refused
  }
  if (again != v || again.dump() != dumped) std::abort();
  read_every_way(v);
  if (v.is_structured())
    for (const auto& e : v) read_every_way(e);
  return 0;
}
