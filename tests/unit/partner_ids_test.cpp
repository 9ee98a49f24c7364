// The partner identifier every ledger line, master file and document shares.
#include <gtest/gtest.h>

#include <string>

#include "ledger/partner_ids.h"

using tavorin::ledger::saft_partner_id;

TEST(SaftPartnerId, FiscalCodeFallbackAndNothing) {
  const std::string forty(40, 'a');
  struct Case {
    std::string tax_code, fallback, want;
  } cases[] = {
      {"  ro 123  ", "", "00123"},
      {"RO123", "", "00123"},
      {"123", "x", "00123"},
      {"rO 0044", "", "000044"},
      {"RO", "", "0"},
      {"RO   ", "", "0"},
      {"RO", "abc-1", "04abc1"},
      {"R", "", "04R"},
      {"Ro-123", "", "04123"},
      {"de 811 234", "", "04de811234"},
      {"RO12A", "", "0412A"},  // the prefix goes before the form is chosen
      {forty, "", "04" + forty.substr(0, 33)},
      {"-./", "", "0"},
      {"-./", "ç-9", "049"},
      {"", "123", "04123"},
      {"", "RO123", "04RO123"},
      {"", " \t ", "0"},
      {"", "***", "0"},
      {"", "01890a6e-7b1c-7cde-8f00-1234567890ab", "0401890a6e7b1c7cde8f001234567890ab"},
      {"\xC8\x98" "tefan", "", "04tefan"},  // non-ASCII letters are dropped
  };
  for (const auto& c : cases) EXPECT_EQ(saft_partner_id(c.tax_code, c.fallback), c.want) << c.tax_code << "|" << c.fallback;
}
