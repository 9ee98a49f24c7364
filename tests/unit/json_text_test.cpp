// The JSON text written row by row for long lists must be the very bytes the
// reply serialiser writes for the same values, or the page would read another
// text for a partner in the list than on its own page.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "error/app_error.h"
#include "support/json_text.h"

using namespace tavorin;

namespace {

std::string written(const std::string& s) {
  std::string out;
  support::JsonText(out).string(s);
  return out;
}

TEST(JsonText, StringsAreEscapedAsTheReplySerialiserDoes) {
  const std::string cases[] = {
      "",
      "Firma Mea SRL",
      "Ștefan Țesătorie SRL — „ghilimele” și 😀",
      "quote \" and backslash \\",
      "\"",
      "\\",
      "tab\tnew line\nreturn\r back\b feed\f",
      std::string("nul \0 byte", 10),
      "\x01\x1f\x7f",
      "12345678\"",        // the quote just past the first eight bytes
      "1234567\\8",        // a backslash inside the first eight bytes
      "abcdefghijklmnop",  // whole words with nothing to escape
      "abcdefgh\x10ijklmnop",
      "      ] , } {      ",
  };
  for (const auto& s : cases) EXPECT_EQ(written(s), compact(Json(s))) << compact(Json(s));
}

TEST(JsonText, ObjectsArraysAndNumbersMatchTheTree) {
  std::string out;
  support::JsonText w(out);
  w.begin_array();
  w.begin_object();
  w.key("id");
  w.string("a");
  w.key("none");
  w.null();
  w.key("yes");
  w.boolean(true);
  w.key("no");
  w.boolean(false);
  w.key("min");
  w.integer(std::numeric_limits<std::int64_t>::min());
  w.key("max");
  w.integer(std::numeric_limits<std::int64_t>::max());
  w.key("zero");
  w.integer(0);
  w.key("inner");
  w.begin_array();
  w.integer(-1);
  w.begin_object();
  w.end_object();
  w.begin_array();
  w.end_array();
  w.end_array();
  w.key("after");
  w.string("b");
  w.end_object();
  w.begin_object();
  w.end_object();
  w.end_array();

  Json tree = Json::array();
  Json o = Json::object();
  o["id"] = "a";
  o["none"] = nullptr;
  o["yes"] = true;
  o["no"] = false;
  o["min"] = std::numeric_limits<std::int64_t>::min();
  o["max"] = std::numeric_limits<std::int64_t>::max();
  o["zero"] = 0;
  o["inner"] = Json::array({-1, Json::object(), Json::array()});
  o["after"] = "b";
  tree.push_back(o);
  tree.push_back(Json::object());
  EXPECT_EQ(out, compact(tree));
}

}  // namespace
