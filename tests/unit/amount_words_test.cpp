/*
 * Checks how amounts are spelled out in Romanian, through three functions: one for lei and bani,
 * one for a bare integer and one for an invoice amount with its currency and sign. Each test is a
 * table of inputs and exact expected texts, run by one loop that goes on after a wrong row. The
 * rows are independent of each other, so new ones can go anywhere in a table.
 */
#include <gtest/gtest.h>

#include "support/amount_words.h"

namespace tavorin::support {
namespace {

// The amount is decimal text rather than a double, so a row such as 2.985 means exactly that.
struct Case {
  const char* amount;
  const char* words;
};

// The numeral agrees with what it counts (un leu, o mie, un milion; doi lei,
// două mii, două milioane; douăzeci și unu de lei, douăzeci și una de mii) and
// takes "de" from twenty up unless its last two digits are 1 to 19.
TEST(AmountInWords, LeiAndBaniAgreeWithTheirNumber) {
  // Beyond grammar, the rows fix the limits. Amounts round half up to the ban: 0.004 gives
  // nothing, 0.005 gives 1 ban, and 2.995 carries into 3 lei. From 1000000000 lei the number stays
  // in digits, also when only rounding gets it there, as with 999999999.995. The sign is dropped
  // here. Text that is no number, empty text and a number far too large all give "zero lei".
  const Case cases[] = {
      {"0", "zero lei"},
      {"0.004", "zero lei"},
      {"0.005", "zero lei și 1 ban"},
      {"0.01", "zero lei și 1 ban"},
      {"0.02", "zero lei și 2 bani"},
      {"0.07", "zero lei și 7 bani"},
      {"0.19", "zero lei și 19 bani"},
      {"0.20", "zero lei și 20 de bani"},
      {"1", "Un leu"},
      {"1.01", "Un leu și 1 ban"},
      {"2", "Doi lei"},
      {"6", "Șase lei"},
      {"12", "Doisprezece lei"},
      {"19", "Nouăsprezece lei"},
      {"20", "Douăzeci de lei"},
      {"21", "Douăzeci și unu de lei"},
      {"22", "Douăzeci și doi de lei"},
      {"100", "O sută de lei"},
      {"101", "O sută unu lei"},
      {"112", "O sută doisprezece lei"},
      {"120", "O sută douăzeci de lei"},
      {"200", "Două sute de lei"},
      {"315", "Trei sute cincisprezece lei"},
      {"1000", "O mie de lei"},
      {"1001", "O mie unu lei"},
      {"1100", "O mie o sută de lei"},
      {"2000", "Două mii de lei"},
      {"3000", "Trei mii de lei"},
      {"10000", "Zece mii de lei"},
      {"12000", "Douăsprezece mii de lei"},
      {"20000", "Douăzeci de mii de lei"},
      {"21000", "Douăzeci și una de mii de lei"},
      {"22000", "Douăzeci și două de mii de lei"},
      {"100000", "O sută de mii de lei"},
      {"101000", "O sută una mii de lei"},
      {"1000000", "Un milion de lei"},
      {"1000001", "Un milion unu lei"},
      {"2000000", "Două milioane de lei"},
      {"12000000", "Douăsprezece milioane de lei"},
      {"21000000", "Douăzeci și unu de milioane de lei"},
      {"2500000", "Două milioane cinci sute de mii de lei"},
      {"1234.56", "O mie două sute treizeci și patru de lei și 56 de bani"},
      {"10.5", "Zece lei și 50 de bani"},
      {"2.985", "Doi lei și 99 de bani"},
      {"2.995", "Trei lei"},
      {"9.995", "Zece lei"},
      {"-15.3", "Cincisprezece lei și 30 de bani"},
      {"999999999.99",
       "Nouă sute nouăzeci și nouă de milioane nouă sute nouăzeci și nouă de mii nouă sute nouăzeci și nouă de lei "
       "și 99 de bani"},
      {"999999999.995", "1000000000 de lei"},
      {"1000000000.25", "1000000000 de lei și 25 de bani"},
      {"99999999999999999999999", "zero lei"},
      {"abc", "zero lei"},
      {"", "zero lei"},
  };
  // The amount is printed on failure, since the expected words alone do not show which input went
  // wrong.
  for (const auto& c : cases) EXPECT_EQ(amount_in_words_lei(c.amount), c.words) << c.amount;
}

// A bare number counts in the masculine: unu, doi; its thousands and millions agree with mie and milion.
TEST(AmountInWords, BareNumbers) {
  // Zero gives an empty text here, not "zero". The limit for words is the same as for lei:
  // 1000000000 comes back in digits.
  const struct {
    std::uint64_t n;
    const char* words;
  } cases[] = {{0, ""}, {1, "unu"}, {2, "doi"}, {21, "douăzeci și unu"}, {2000, "două mii"},
               {20000, "douăzeci de mii"}, {2000000, "două milioane"}, {1000000000, "1000000000"}};
  for (const auto& c : cases) EXPECT_EQ(number_to_words_ro(c.n), c.words) << c.n;
}

// Unlike the plain lei form, this one keeps the sign: a negative amount starts with "minus" and
// goes on in lower case, while -0.00 counts as zero and gets no sign. Other currencies show their
// code and the fraction as hundredths, so 250.10 EUR ends in "10/100", and a whole amount has no
// fraction at all.
TEST(AmountInWords, InvoiceCurrencyAndSign) {
  const struct {
    const char* amount;
    const char* currency;
    const char* words;
  } cases[] = {
      {"1234.56", "RON", "O mie două sute treizeci și patru de lei și 56 de bani"},
      {"-61.71", "RON", "minus șaizeci și unu de lei și 71 de bani"},
      {"-0.50", "RON", "minus zero lei și 50 de bani"},
      {"-0.00", "RON", "zero lei"},
      {"250.10", "EUR", "Două sute cincizeci EUR și 10/100"},
      {"20000", "EUR", "Douăzeci de mii EUR"},
      {"-250", "EUR", "minus două sute cincizeci EUR"},
      {"0.99", "USD", "zero USD și 99/100"},
  };
  for (const auto& c : cases) EXPECT_EQ(amount_in_words_for_currency(c.amount, c.currency), c.words) << c.amount;
}

}  // namespace
}  // namespace tavorin::support
