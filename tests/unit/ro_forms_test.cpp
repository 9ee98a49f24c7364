#include "support/ro_forms.h"

#include <gtest/gtest.h>

namespace tavorin::support {
namespace {

// The amounts a message or a print shows: thousands point, decimal comma,
// two decimals rounded half away from zero, a zero never signed.
TEST(RoForms, WritesAmountsAsRomanianDoes) {
  const struct {
    const char *stored, *written;
  } cases[] = {
      {"0", "0,00"},
      {"-0.004", "0,00"},
      {"12", "12,00"},
      {"999.99", "999,99"},
      {"1234.5", "1.234,50"},
      {"1500.00", "1.500,00"},
      {"123456.78", "123.456,78"},
      {"1000000", "1.000.000,00"},
      {"987654321.1", "987.654.321,10"},
      {"-544.5", "-544,50"},
      {"-1500", "-1.500,00"},
      {"-1234567.891", "-1.234.567,89"},
      {"2.345", "2,35"},
      {"-2.345", "-2,35"},
      {"0.005", "0,01"},
      {"999.999", "1.000,00"},
      {" 7.1 ", "7,10"},
      {"abc", "0,00"},
      {"", "0,00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ro_amount(std::string_view(c.stored)), c.written) << c.stored;
    EXPECT_EQ(ro_lei(std::string_view(c.stored)), std::string(c.written) + " lei") << c.stored;
    if (auto d = Decimal::parse(c.stored)) EXPECT_EQ(ro_amount(*d), c.written) << c.stored;
  }
}

// Quantities and rates keep the decimals they have, without trailing zeros.
TEST(RoForms, WritesQuantitiesAndRatesWithTheirOwnDecimals) {
  const struct {
    const char *value, *written;
  } cases[] = {
      {"21.00", "21"},    {"9.5", "9,5"},       {"6.700", "6,7"},   {"1500", "1.500"},
      {"0.125", "0,125"}, {"-3.250", "-3,25"}, {"-0.000", "0"},    {"1234567.0", "1.234.567"},
  };
  for (const auto& c : cases) EXPECT_EQ(ro_number(*Decimal::parse(c.value)), c.written) << c.value;
}

}  // namespace
}  // namespace tavorin::support
