// The conformance set: its documents are written for the official validator
// (tests/conformance/run), read back by the received-invoice reader, and judged
// by the program's own CIUS-RO checker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "conformance/ubl_cases.h"
#include "ubl/cius_ro.h"
#include "ubl/reader.h"
#include "ubl/structure.h"

using namespace tavorin;

namespace {

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

}  // namespace

// Writes the set into the folder named by TAVORIN_UBL_CONFORMANCE_DIR; the
// conformance script runs the official validator over it.
TEST(UblConformance, WriteSet) {
  const char* dir = std::getenv("TAVORIN_UBL_CONFORMANCE_DIR");
  if (!dir) GTEST_SKIP() << "TAVORIN_UBL_CONFORMANCE_DIR not set";
  std::filesystem::create_directories(dir);
  for (const auto& c : testcases::conformance_cases()) {
    std::ofstream out(std::filesystem::path(dir) / (c.name + ".xml"), std::ios::binary);
    const std::string xml = ubl::build_invoice_xml(c.input);
    out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    ASSERT_TRUE(out.good()) << c.name;
  }
}

// Cases on which the program's checker and the official rules disagree. The
// conformance script writes them with TAVORIN_UBL_DISAGREEMENT_DIR and checks
// the official verdict named in each file name; the program's verdict is
// asserted in WhereTheCheckerDiffersFromTheOfficialRules.
//  - eur_without_rate: a foreign-currency invoice without an exchange rate.
//    The official rules cannot see the rate (the RON tax total is then written
//    unconverted) and accept it; the checker refuses it (BR-RO-028). The
//    product follows its checker: such an invoice is not sent.
//  - series_with_slash: the official rules accept any invoice number text; the
//    checker refuses a series with characters other than letters, digits, '-'
//    and '_' (BR-RO-025). The product follows its checker.
std::vector<testcases::Case> disagreement_cases() {
  std::vector<testcases::Case> out;
  out.push_back({"eur_without_rate.official-accepts",
                 testcases::make_invoice({{"Consultanță", "2", "ore", "50", "21", "S"}}, "EUR", std::nullopt)});
  {
    auto c = testcases::make_invoice({{"Servicii", "1", "buc", "100", "21", "S"}});
    c.invoice.series = "F/A";
    c.invoice.full_number = "F/A-0007";
    out.push_back({"series_with_slash.official-accepts", std::move(c)});
  }
  return out;
}

TEST(UblConformance, WriteDisagreements) {
  const char* dir = std::getenv("TAVORIN_UBL_DISAGREEMENT_DIR");
  if (!dir) GTEST_SKIP() << "TAVORIN_UBL_DISAGREEMENT_DIR not set";
  std::filesystem::create_directories(dir);
  for (const auto& c : disagreement_cases()) {
    std::ofstream out(std::filesystem::path(dir) / (c.name + ".xml"), std::ios::binary);
    const std::string xml = ubl::build_invoice_xml(c.input);
    out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    ASSERT_TRUE(out.good()) << c.name;
  }
}

TEST(UblConformance, WhereTheCheckerDiffersFromTheOfficialRules) {
  auto cases = disagreement_cases();
  auto eur = ubl::validate_cius_ro(cases[0].input);
  ASSERT_EQ(eur.errors.size(), 1u);
  EXPECT_EQ(eur.errors[0].rfind("[BR-RO-028] Moneda facturii este 'EUR' (diferită de RON) dar cursul de schimb lipsește.", 0), 0u);
  auto slash = ubl::validate_cius_ro(cases[1].input);
  EXPECT_EQ(joined(slash.errors),
            "[BR-RO-025] Seria 'F/A' conține caractere invalide. Folosiți doar litere, cifre, '-' sau '_'.\n");
}

TEST(UblConformance, EveryCasePassesTheProgramsOwnChecks) {
  for (const auto& c : testcases::conformance_cases()) {
    SCOPED_TRACE(c.name);
    const std::string xml = ubl::build_invoice_xml(c.input);
    auto structure = ubl::check_invoice_xml_structure(xml);
    EXPECT_TRUE(structure.valid) << joined(structure.errors);
    auto f = ubl::validate_cius_ro(c.input);
    EXPECT_EQ(joined(f.errors), "");
  }
}
