// Folder names of the archive made from outside texts.
#include <gtest/gtest.h>

#include "anaf/submit.h"

namespace {

using tavorin::anaf::sanitize_path_component;
using tavorin::anaf::usable_path_component;

struct Case {
  const char* in;
  std::string out;
  bool usable;
};

TEST(ArchivePathComponent, KeepsLettersDigitsAndThreeMarksOfAnyScript) {
  const Case cases[] = {
      {"FV-0007", "FV-0007", true},
      {"FV/2026 12", "FV202612", true},             // slash and blank dropped
      {"RO12345678", "RO12345678", true},
      {"Știință_ăâîț.x", "Știință_ăâîț.x", true},   // Romanian letters are letters
      {"Ωμέγα٣", "Ωμέγα٣", true},                   // other scripts, Arabic-Indic digit
      {"../../etc", "....etc", true},               // the separators go, the dots stay in one name
      {"..", "..", false},
      {".", ".", false},
      {"/./", ".", false},
      {"", "", false},
      {"//\\ \t", "", false},
      {"a\xff\xfe" "b", "ab", true},               // bytes that are not UTF-8 are dropped
      {"€$%", "", false},
  };
  for (const auto& c : cases) {
    const std::string got = sanitize_path_component(c.in);
    EXPECT_EQ(got, c.out) << c.in;
    EXPECT_EQ(usable_path_component(got), c.usable) << c.in;
  }
}

TEST(ArchivePathComponent, StopsAfterSixtyFourKeptCharacters) {
  const std::string eighty(80, 'A');
  EXPECT_EQ(sanitize_path_component(eighty), std::string(64, 'A'));
  std::string spaced;
  for (int i = 0; i < 70; ++i) spaced += "ă ";
  std::string want;
  for (int i = 0; i < 64; ++i) want += "ă";
  EXPECT_EQ(sanitize_path_component(spaced), want);  // counted in characters, not bytes
}

}  // namespace
