// The overlap rule of the range closings: which earlier closing a new range
// collides with, read back from the source ids of the stored journals.
#include <gtest/gtest.h>

#include "ledger/closings.h"

using namespace tavorin;

TEST(ClosingRules, ARangeOverlapsAnEarlierClosingThatSharesADay) {
  const std::vector<std::string> posted = {"2025-01-01_2025-01-31", "2025-03-01_2025-03-31", "bad-id",
                                           "2025-06-30_2025-06-01", "x_y_z"};
  struct Case {
    const char* from;
    const char* to;
    const char* overlaps;  // "" for none
  } cases[] = {
      {"2025-03-01", "2025-03-31", ""},  // the same range is a re-run, not an overlap
      {"2025-02-01", "2025-02-28", ""},
      {"2025-01-31", "2025-02-28", "2025-01-01_2025-01-31"},
      {"2025-02-01", "2025-03-01", "2025-03-01_2025-03-31"},
      {"2025-01-01", "2025-03-31", "2025-01-01_2025-01-31"},
      {"2025-03-10", "2025-03-10", "2025-03-01_2025-03-31"},
      {"2025-03-31", "2025-03-01", ""},  // a reversed range holds no day
      {"2025-06-10", "2025-06-20", ""},  // nor does a reversed closing
  };
  for (const auto& c : cases) {
    const auto r = ledger::first_overlap(c.from, c.to, posted);
    EXPECT_EQ(r ? ledger::range_source_id(r->from, r->to) : "", c.overlaps) << c.from << " " << c.to;
  }
  EXPECT_EQ(ledger::overlap_refusal("2025-01-01", "2025-03-31", {"2025-03-01", "2025-03-31"}),
            "Perioada 2025-01-01 … 2025-03-31 se suprapune cu închiderea postată pentru 2025-03-01 … 2025-03-31; "
            "reluați închiderea pe aceeași perioadă.");
}
