#include <gtest/gtest.h>

#include "support/amount_words.h"

namespace tavorin::support {
namespace {

struct Case {
  const char* amount;
  const char* words;
};

TEST(AmountInWords, LeiAndBaniTable) {
  const Case cases[] = {
      {"0", "zero lei"},
      {"0.004", "zero lei"},
      {"0.005", "zero lei și 1 bani"},
      {"0.07", "zero lei și 7 bani"},
      {"1", "Unu lei"},
      {"2", "Doi lei"},
      {"6", "Șase lei"},
      {"12", "Doisprezece lei"},
      {"16", "Șaisprezece lei"},
      {"20", "Douăzeci lei"},
      {"21", "Douăzeci și unu lei"},
      {"100", "O sută lei"},
      {"101", "O sută unu lei"},
      {"200", "Două sute lei"},
      {"315", "Trei sute cincisprezece lei"},
      {"1000", "O mie lei"},
      {"1001", "O mie unu lei"},
      {"1100", "O mie o sută lei"},
      {"2000", "Două mii lei"},
      {"3000", "Trei mii lei"},
      {"21000", "Douăzeci și unu mii lei"},
      {"100000", "O sută mii lei"},
      {"1000000", "Un milion lei"},
      {"2500000", "Doi milioane cinci sute mii lei"},
      {"1234.56", "O mie două sute treizeci și patru lei și 56 bani"},
      {"10.5", "Zece lei și 50 bani"},
      {"2.985", "Doi lei și 99 bani"},
      {"2.995", "Trei lei"},
      {"9.995", "Zece lei"},
      {"-15.3", "Cincisprezece lei și 30 bani"},
      {"999999999.99",
       "Nouă sute nouăzeci și nouă milioane nouă sute nouăzeci și nouă mii nouă sute nouăzeci și nouă lei și 99 bani"},
      {"999999999.995", "1000000000 lei"},
      {"1000000000", "1000000000 lei"},
      {"1000000000.25", "1000000000 lei și 25 bani"},
      {"99999999999999999999999", "zero lei"},
      {"abc", "zero lei"},
      {"", "zero lei"},
  };
  for (const auto& c : cases) EXPECT_EQ(amount_in_words_lei(c.amount), c.words) << c.amount;
}

TEST(AmountInWords, InvoiceCurrencyAndSign) {
  const struct {
    const char* amount;
    const char* currency;
    const char* words;
  } cases[] = {
      {"1234.56", "RON", "O mie două sute treizeci și patru lei și 56 bani"},
      {"-61.71", "RON", "minus șaizeci și unu lei și 71 bani"},
      {"-0.50", "RON", "minus zero lei și 50 bani"},
      {"-0.00", "RON", "zero lei"},
      {"250.10", "EUR", "Două sute cincizeci EUR și 10/100"},
      {"-250", "EUR", "minus două sute cincizeci EUR"},
      {"0.99", "USD", "zero USD și 99/100"},
  };
  for (const auto& c : cases) EXPECT_EQ(amount_in_words_for_currency(c.amount, c.currency), c.words) << c.amount;
}

}  // namespace
}  // namespace tavorin::support
