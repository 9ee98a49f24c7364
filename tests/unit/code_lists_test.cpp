// The code lists built into the program are those of the official rule set
// that travels with the repository, and the codes the invoice writer emits
// are all in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "support/code_lists.h"
#include "ubl/primitives.h"
#include "support/test_paths.h"

using namespace tavorin;

namespace {

const std::string& rule_set() {
  static const std::string text = [] {
    std::ifstream in(std::string(TAVORIN_SOURCE_DIR) + "/tests/conformance/kit/schematron/EN16931-CIUS_RO-UBL-validation.xslt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  return text;
}

std::set<std::string> words(std::string_view s) {
  std::set<std::string> out;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) out.insert(w);
  return out;
}

// The codes a rule tests its value against: the longest quoted text, a list
// of codes separated by blanks, in the test of the rule's assertion.
std::set<std::string> rule_list(const std::string& rule) {
  const std::string& x = rule_set();
  const auto id = x.find("<xsl:attribute name=\"id\">" + rule + "</xsl:attribute>");
  if (id == std::string::npos) return {};
  const std::string marker = "<svrl:failed-assert test=\"";
  const auto at = x.rfind(marker, id) + marker.size();
  const std::string_view test = std::string_view(x).substr(at, x.find('"', at) - at);
  std::string_view longest;
  for (std::size_t open = test.find('\''); open != std::string_view::npos;) {
    const auto close = test.find('\'', open + 1);
    if (close == std::string_view::npos) break;
    if (close - open - 1 > longest.size()) longest = test.substr(open + 1, close - open - 1);
    open = test.find('\'', close + 1);
  }
  return words(longest);
}

// The codes of a variable of the rule set: select="('A','B', ...)".
std::set<std::string> variable_list(const std::string& name) {
  const std::string& x = rule_set();
  const auto at = x.find("<xsl:variable name=\"" + name + "\" select=\"(");
  if (at == std::string::npos) return {};
  const auto open = x.find('(', at), close = x.find(')', open);
  std::string inner = x.substr(open + 1, close - open - 1);
  for (char& c : inner)
    if (c == '\'' || c == ',') c = ' ';
  return words(inner);
}

template <class V, class F>
std::set<std::string> set_of(const V& v, F field) {
  std::set<std::string> out;
  for (const auto& e : v) out.insert(field(e));
  return out;
}

}  // namespace

TEST(CodeLists, AreTheListsOfTheOfficialRules) {
  ASSERT_FALSE(rule_set().empty());
  const auto self = [](const std::string& s) { return s; };
  EXPECT_EQ(set_of(codes::countries(), self), rule_list("BR-CL-14"));
  EXPECT_EQ(codes::countries().size(), rule_list("BR-CL-14").size());
  EXPECT_EQ(set_of(codes::currencies(), self), rule_list("BR-CL-04"));
  EXPECT_EQ(set_of(codes::ro_counties(), [](const auto& c) { return c.code; }), variable_list("ISO-3166-RO-CODES"));
  EXPECT_EQ(set_of(codes::bucharest_sectors(), [](const auto& c) { return c.code; }),
            variable_list("SECTOR-RO-CODES"));
  // The prefixes of VAT identifiers: the countries and Greece's EL.
  auto prefixes = rule_list("BR-CO-09");
  EXPECT_EQ(prefixes.size(), codes::countries().size() + 1);
  for (const auto& p : prefixes) EXPECT_TRUE(codes::is_vat_prefix(p)) << p;
  EXPECT_FALSE(codes::is_vat_prefix("QQ"));
}

TEST(CodeLists, TheWriterEmitsOnlyListedCodes) {
  const auto units = rule_list("BR-CL-23");
  ASSERT_GT(units.size(), 1000u);
  EXPECT_TRUE(units.count(std::string(ubl::unit_code("bucată"))));  // the default, one piece
  for (const auto& u : codes::units()) {
    EXPECT_TRUE(units.count(u.code)) << u.text << " " << u.code;
    EXPECT_EQ(ubl::unit_code(u.text), u.code) << u.text;
  }
  const auto vatex = rule_list("BR-CL-22");
  const auto categories = rule_list("BR-CL-18");
  for (const char* cat : {"S", "Z", "E", "AE", "K", "G", "O"}) {
    EXPECT_TRUE(categories.count(cat)) << cat;
    if (auto ex = ubl::vat_exemption(cat)) {
      EXPECT_TRUE(vatex.count(std::string(ex->first))) << cat;
    }
  }
  const auto means = rule_list("BR-CL-16");
  for (const char* m : {"10", "20", "30", "42", "48", "49", "57", "58", "59"}) EXPECT_TRUE(means.count(m)) << m;
}

// A county chosen in a form by its name, and a Bucharest sector, come back as
// their code when the invoice is written.
TEST(CodeLists, FormNamesOfCountiesAndSectorsGiveTheirCodes) {
  for (const auto& c : codes::ro_counties()) {
    EXPECT_EQ(ubl::county_code(c.name), c.code) << c.name;
    EXPECT_EQ(ubl::county_code(c.code), c.code);
  }
  for (const auto& s : codes::bucharest_sectors()) {
    EXPECT_EQ(ubl::county_code(s.name), "RO-B") << s.name;
    EXPECT_EQ(ubl::city_name_with_sector(s.name, "București", "", "RO-B"), s.code);
  }
  EXPECT_FALSE(codes::is_country("ro"));
  EXPECT_FALSE(codes::is_currency("LEI"));
  EXPECT_FALSE(codes::is_ro_county("RO-SI"));
}
