/*
 * Runs text cells through the CSV writer's helpers and compares the exact bytes. Quoting wraps a
 * cell that holds a comma, a quote or a line break and doubles its inner quotes; guarding puts an
 * apostrophe before a first character that a spreadsheet could take for a formula. The safe form
 * guards first and quotes second, so the apostrophe ends up inside the quotes.
 */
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

// Only the first character matters to the guard: " =1" and "12-3" pass unchanged. A semicolon is
// no separator here, so "a;b" stays bare.
TEST(CsvFields, TheThreeCellFunctionsOnTheirTable) {
  struct Case {
    const char* in;
    const char* quoted;
    const char* guarded;
    const char* safe;
  } cases[] = {
      {"", "", "", ""},
      {"a,b", "\"a,b\"", "a,b", "\"a,b\""},
      {"He said \"hi\"", "\"He said \"\"hi\"\"\"", "He said \"hi\"", "\"He said \"\"hi\"\"\""},
      {"a;b", "a;b", "a;b", "a;b"},
      {"=SUM(A1:A3)", "=SUM(A1:A3)", "'=SUM(A1:A3)", "'=SUM(A1:A3)"},
      {"=1,2", "\"=1,2\"", "'=1,2", "\"'=1,2\""},
      {"-12.50", "-12.50", "'-12.50", "'-12.50"},
      {"@x", "@x", "'@x", "'@x"},
      {" =1", " =1", " =1", " =1"},
      {"12-3", "12-3", "12-3", "12-3"},
      {"\"x\"", "\"\"\"x\"\"\"", "\"x\"", "\"\"\"x\"\"\""},
      {"\tx", "\tx", "'\tx", "'\tx"},          // a tab is guarded, never quoted
      {"\rx", "\"\rx\"", "'\rx", "\"'\rx\""},  // the apostrophe inside the quotes
      {"\nx", "\"\nx\"", "\nx", "\"\nx\""},    // a line feed is quoted, never guarded
      {"Șoim", "Șoim", "Șoim", "Șoim"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csv::csv_quote_field(c.in), c.quoted) << c.in;
    EXPECT_EQ(csv::formula_guard(c.in), c.guarded) << c.in;
    EXPECT_EQ(csv::csv_safe_field(c.in), c.safe) << c.in;
  }
}
