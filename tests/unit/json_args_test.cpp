// The strict argument reader: integers against the range of their type, and
// the nesting depth a request may use.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "support/json_args.h"

using namespace tavorin;
using args::Json;

namespace {

// Accepted and refused inputs both come back as text, the decoded number or the DecodeError's
// message, so one table can hold either kind. An exception of another type is not caught here and
// fails the calling test. Narrow types print as numbers too, since std::to_string takes a
// std::uint8_t as an int.
template <class T>
std::string read_as(const std::string& text) {
  try {
    return std::to_string(args::decode<T>(args::parse_strict(text)));
  } catch (const args::DecodeError& e) {
    return e.what();
  }
}

// The depth of the text is depth times the levels that open holds, plus those of inner: nested(2,
// "[", "]") gives [[1]], two levels.
std::string nested(int depth, const char* open, const char* close, const char* inner = "1") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// An empty string stands for text that was read without error. It catches std::exception, wider
// than read_as, so a refusal is told by its message whatever its type.
std::string parse_error(const std::string& text) {
  try {
    args::parse_strict(text);
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace

// The rows stand on both sides of each type's limits. 9223372036854775808 still fits an unsigned
// 64-bit integer, so it is refused for its range; 18446744073709551616 fits none, is read as
// floating point and is refused for its type.
TEST(ArgumentReader, IntegersOutsideTheirTypeAreRefused) {
  struct Case {
    std::function<std::string(const std::string&)> read;
    const char* text;
    std::string want;
  } cases[] = {
      {read_as<std::int64_t>, "9223372036854775807", "9223372036854775807"},
      {read_as<std::int64_t>, "-9223372036854775808", "-9223372036854775808"},
      {read_as<std::int64_t>, "9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
      {read_as<std::int64_t>, "18446744073709551615", "invalid value: integer `18446744073709551615`, expected i64"},
      {read_as<std::int64_t>, "18446744073709551616", "invalid type: floating point `1.8446744073709552e+19`, expected i64"},
      {read_as<std::int64_t>, "2.0", "invalid type: floating point `2.0`, expected i64"},
      {read_as<int>, "2147483647", "2147483647"},
      {read_as<int>, "-2147483648", "-2147483648"},
      {read_as<int>, "2147483648", "invalid value: integer `2147483648`, expected i32"},
      {read_as<int>, "-2147483649", "invalid value: integer `-2147483649`, expected i32"},
      {read_as<int>, "18446744073709551615", "invalid value: integer `18446744073709551615`, expected i32"},
      {read_as<int>, "\"5\"", "invalid type: string \"5\", expected i32"},
      {read_as<std::int16_t>, "32768", "invalid value: integer `32768`, expected i16"},
      {read_as<std::int16_t>, "-32768", "-32768"},
      {read_as<std::uint8_t>, "255", "255"},
      {read_as<std::uint8_t>, "256", "invalid value: integer `256`, expected u8"},
      {read_as<std::uint8_t>, "-1", "invalid value: integer `-1`, expected u8"},
      {read_as<std::uint32_t>, "4294967295", "4294967295"},
      {read_as<std::uint32_t>, "4294967296", "invalid value: integer `4294967296`, expected u32"},
      {read_as<std::uint32_t>, "-1", "invalid value: integer `-1`, expected u32"},
      {read_as<std::uint64_t>, "18446744073709551615", "18446744073709551615"},
      {read_as<std::uint64_t>, "-9223372036854775808", "invalid value: integer `-9223372036854775808`, expected u64"},
      {read_as<std::uint64_t>, "true", "invalid type: boolean `true`, expected u64"},
      {read_as<std::size_t>, "-1", "invalid value: integer `-1`, expected u64"},
  };
  for (auto& c : cases) EXPECT_EQ(c.read(c.text), c.want) << c.text;
  // Inside optional values and sequences alike.
  EXPECT_THROW(args::decode<std::optional<int>>(args::parse_strict("4294967296")), args::DecodeError);
  // One bad element refuses the whole list, even after a good one.
  EXPECT_THROW(args::decode<std::vector<std::uint32_t>>(args::parse_strict("[1,-1]")), args::DecodeError);
  EXPECT_EQ(args::decode<std::vector<std::uint32_t>>(args::parse_strict("[0,4294967295]")),
            (std::vector<std::uint32_t>{0, 4294967295u}));
}

TEST(ArgumentReader, NestingDeeperThanTheLimitIsRefusedWhileReading) {
  const std::string refused = "recursion limit exceeded: more than 512 levels of nesting";
  // The limit itself is read, with arrays, objects and the two mixed.
  EXPECT_EQ(parse_error(nested(512, "[", "]")), "");
  // The innermost empty container counts as a level: 511 objects around one array make 512.
  EXPECT_EQ(parse_error(nested(511, "{\"a\":", "}", "[]")), "");
  // Each repeat opens two levels, so 256 of them reach 512 and the 257 below make 514.
  EXPECT_EQ(parse_error(nested(256, "[{\"k\":", "}]")), "");
  EXPECT_EQ(parse_error(nested(513, "[", "]")), refused);
  EXPECT_EQ(parse_error(nested(512, "{\"a\":", "}", "{}")), refused);
  EXPECT_EQ(parse_error(nested(257, "[{\"k\":", "}]")), refused);
  // Deep beyond any stack: refused at once, whether closed or not.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(parse_error(nested(1000000, "[", "]")), refused);
  // With no closing bracket at all, the message must still be the one about depth, not one about a
  // text that ends too early.
  EXPECT_EQ(parse_error(std::string(1000000, '[')), refused);
  EXPECT_EQ(parse_error("{\"a\":" + nested(1000000, "{\"b\":", "}")), refused);
  // The time covers building the three texts as well as refusing them.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Wide trees are not deep: many siblings at one level are fine.
  std::string wide = "[";
  // Builds [[1],[1],...], never more than two levels deep. A reader that counted containers
  // opened, and not those still open, would refuse it.
  for (int i = 0; i < 100000; ++i) wide += i ? ",[1]" : "[1]";
  EXPECT_EQ(parse_error(wide + "]"), "");
  // Duplicate keys are still found at any depth up to the limit.
  EXPECT_EQ(parse_error(nested(400, "{\"a\":", "}", "{\"x\":1,\"x\":2}")), "duplicate field `x`");
}
