#include <gtest/gtest.h>

#include "support/csv.h"

using namespace tavorin;

TEST(CsvFields, TextsAreGuardedAgainstFormulasAndAmountsOnlyQuoted) {
  struct Case {
    const char* text;
    const char* safe;
    const char* quoted;
  } cases[] = {
      {"Alfa SRL", "Alfa SRL", "Alfa SRL"},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\"", "\"=HYPERLINK(\"\"x\"\")\""},
      {"-12.50", "'-12.50", "-12.50"},  // an amount keeps its sign when only quoted
      {"+40", "'+40", "+40"},
      {"@cmd", "'@cmd", "@cmd"},
      {"\tx", "'\tx", "\tx"},
      {"\rx", "\"'\rx\"", "\"\rx\""},
      {"a,b", "\"a,b\"", "\"a,b\""},
      {"rând\nnou", "\"rând\nnou\"", "\"rând\nnou\""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csv::csv_safe_field(c.text), c.safe) << c.text;
    EXPECT_EQ(csv::csv_quote_field(c.text), c.quoted) << c.text;
  }
}
