// The fiscal-code rules every part of the program shares: the check of a
// Romanian code and the key two spellings of one code are compared by.
#include <gtest/gtest.h>

#include "error/app_error.h"
#include "support/fiscal_code.h"

using namespace tavorin;

namespace {

constexpr const char* kControl = "CUI invalid (cifra de control nu corespunde).";
std::string format_msg(const std::string& arg) {
  return "CUI invalid: '" + arg + "'. Format așteptat: 2-10 cifre, cu sau fără prefix RO.";
}

// "" when accepted, else the refusal's text.
std::string check(const std::string& cui) {
  try {
    fiscal::validate_cui(cui);
    return "";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Validation);
    return e.text();
  }
}

TEST(FiscalCode, ValidateCuiTable) {
  struct Case {
    const char* cui;
    std::string want;  // "" accepted
  } cases[] = {
      {"1234565", ""},
      {"RO1234565", ""},
      {"ro1234565", ""},
      {"  RO 1234565  ", ""},
      {"\u00A0Ro1234565\u2003", ""},  // Unicode blanks around the code
      {"19", ""},                      // shortest form, one body digit
      {"230", ""},                     // remainder 10 taken as 0
      {"00", ""},
      {"0000000000", ""},
      {"9999999994", ""},  // all nine weights
      {"1234566", kControl},
      {" ro1234566 ", kControl},  // passes the form, fails the digit
      {"12345678901", format_msg("12345678901")},
      {"RO", format_msg("RO")},
      {"R", format_msg("R")},
      {"RO1", format_msg("RO1")},
      {"", format_msg("")},
      {"12 34565", format_msg("12 34565")},
      {"RO-1234565", format_msg("RO-1234565")},
      {"RORO1234565", format_msg("RORO1234565")},
      {"١٢٣٤٥٦٥", format_msg("١٢٣٤٥٦٥")},  // digits of another script
      {" ro12a ", format_msg(" ro12a ")},  // quoted as passed
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.cui), c.want) << "cui [" << c.cui << "]";
}

TEST(FiscalCode, MatchKeyTable) {
  struct Case {
    const char* in;
    const char* key;
  } cases[] = {
      {"RO12345678", "12345678"},   {" ro 12345678 ", "12345678"}, {"12345678", "12345678"},
      {"RORO123", "RO123"},         {"de123456789", "DE123456789"}, {"RO", ""},
      {"   ", ""},                   {"12 34-5", "12 34-5"},          {"straße", "STRASSE"},
      {"rș1", "RȘ1"},
  };
  for (const auto& c : cases) EXPECT_EQ(fiscal::cui_match_key(c.in), c.key) << "in [" << c.in << "]";
}

// The forms (D300, D390, D394, e-TVA, e-Transport), the upload addresses and
// the invoice's supplier VAT code all drop the prefix by this one rule.
TEST(FiscalCode, WithoutRoPrefixTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"RO 12345678", "12345678"}, {" ro12345674 ", "12345674"}, {"Ro123", "123"},     {"rO123", "123"},
      {"RORO123", "RO123"},        {"RO", ""},                   {"   ", ""},           {"R1234", "R1234"},
      {"DE123456789", "DE123456789"}, {"de1", "de1"},            {"18547290", "18547290"}, {"12 34-5", "12 34-5"},
  };
  for (const auto& c : cases) EXPECT_EQ(fiscal::without_ro_prefix(c.in), c.out) << "in [" << c.in << "]";
}

}  // namespace
