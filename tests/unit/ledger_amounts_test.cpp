// How the reports read, sum and write ledger amounts.
#include <gtest/gtest.h>

#include "ledger/posting.h"
#include "ledger/reports.h"

using namespace tavorin::ledger;
using tavorin::support::Decimal;

// The ledger cuts further digits; every other answer and file rounds half
// away from zero. Neither writes "-0.00".
TEST(LedgerAmounts, TextHasTwoDecimalsCutOrRoundedAndNoNegativeZero) {
  struct Case {
    const char* value;
    const char* cut;
    const char* rounded;
  } cases[] = {{"12.345", "12.34", "12.35"}, {"-12.349", "-12.34", "-12.35"}, {"-0.001", "0.00", "0.00"},
               {"-0.004", "0.00", "0.00"},   {"-0", "0.00", "0.00"},          {"-0.00", "0.00", "0.00"},
               {"5", "5.00", "5.00"},        {"0.5", "0.50", "0.50"},         {"1234.50", "1234.50", "1234.50"},
               {"0.005", "0.00", "0.01"}};
  for (const auto& c : cases) {
    EXPECT_EQ(gl_amount_text(*Decimal::parse(c.value)), c.cut) << c.value;
    EXPECT_EQ(tavorin::support::two_decimals(*Decimal::parse(c.value)), c.rounded) << c.value;
  }
}

TEST(LedgerAmounts, SumsAreExactWhateverTheSpelling) {
  AmountSum s;
  for (const char* t : {"0.10", "0.20", "-0.05", "12", "12.5", " 1.005 ", "", "abc", "1,50", "0.001"})
    s.add(std::string_view(t));
  s.subtract_text("0.30");
  // 0.10 + 0.20 - 0.05 + 12 + 12.5 + 1.005 + 0.001 - 0.30; the unreadable texts count as 0.
  EXPECT_EQ(s.value(), *Decimal::parse("25.456"));
  EXPECT_EQ(s.rounded().to_string(), "25.46");
  AmountSum big;
  for (int i = 0; i < 1000; ++i) big.add(std::string_view("9999999999999999.99"));
  EXPECT_EQ(big.value().to_string(), "9999999999999999990.00");
}
