// D205 and D207 of a year with resident and non-resident beneficiaries, the
// dividends recorded through the commands: the D205 passes the authority's
// v3 schema (its attributes the Parts do not name filled as the form asks: no
// successor, the company's own code), checked here when xmllint and the
// schema are at hand and always by tests/conformance/declarations/run, which
// gets the documents in TAVORIN_D205_CONFORMANCE_DIR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/books/books.h"
#include "support/test_paths.h"

using namespace tavorin;
namespace fs = std::filesystem;

namespace {

// The authority's schemas: TAVORIN_OFFICIAL_SCHEMAS, else the shared folder beside the repository.
fs::path official_schema(const std::string& name) {
  if (const char* dir = std::getenv("TAVORIN_OFFICIAL_SCHEMAS")) return fs::path(dir) / name;
  return fs::path(test_paths::source_dir) / ".." / "shared" / "conformance" / "declarations" / name;
}

bool have_xmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

}  // namespace

TEST(DividendDeclarationsSchema, D205OfResidentsAndNonResidentsPassesItsSchema) {
  books::Books b;
  auto dividend = [&](const std::string& date, const std::string& gross, Json extra) {
    Json in = {{"companyId", b.co}, {"distributionDate", date}, {"grossAmount", gross}};
    for (auto& [k, v] : extra.items()) in[k] = v;
    b.ok("create_dividend", {{"input", in}});
  };
  dividend("2025-06-30", "10000.00", {{"shareholder", "Ion Popescu"}, {"beneficiaryCnp", "1800101123450"}});
  dividend("2025-09-30", "2500.50", {{"shareholder", "Ion Popescu"}, {"beneficiaryCnp", "1800101123450"}});
  dividend("2025-09-30", "4000.00", {{"shareholder", "Ana Ionescu & Fiii"}, {"beneficiaryCnp", "2800202123459"}});
  dividend("2025-10-15", "7000.00", {{"shareholder", "Hans Müller"}, {"beneficiaryResident", false},
                                     {"beneficiaryCountry", "DE"}, {"beneficiaryForeignTaxId", "DE811234567"}});
  dividend("2025-10-15", "3000.00", {{"shareholder", "Alfa Holding SRL"}, {"beneficiaryType", "PJ"}});
  const auto d205 = b.ok("preview_d205_xml", {{"companyId", b.co}, {"year", 2025}, {"isRectificative", false}})
                        .get<std::string>();
  const auto d207 = b.ok("preview_d207_xml", {{"companyId", b.co}, {"year", 2025}, {"isRectificative", false}})
                        .get<std::string>();
  // The header: no successor, the code it files for is the company's own.
  EXPECT_NE(d205.find(" d_rec=\"0\" d_succ=\"0\" cifSS=\"12345674\" cui=\"12345674\" "), std::string::npos) << d205;
  EXPECT_NE(d205.find("cifR=\"1800101123450\""), std::string::npos);
  EXPECT_EQ(d205.find("Hans"), std::string::npos) << "a non-resident belongs to D207";
  EXPECT_EQ(d205.find("Alfa Holding"), std::string::npos) << "a legal person is not in D205";
  EXPECT_NE(d207.find("Hans"), std::string::npos);

  const char* out = std::getenv("TAVORIN_D205_CONFORMANCE_DIR");
  if (out) {
    std::ofstream(fs::path(out) / "d205-books-2025.xml", std::ios::binary) << d205;
    std::ofstream(fs::path(out) / "d207-books-2025.xml", std::ios::binary) << d207;
  }
  const fs::path xsd = official_schema("d205_2025_v3.xsd");
  if (!fs::exists(xsd) || !have_xmllint()) return;  // the conformance run checks it
  const fs::path file = b.t.dir() / "d205.xml";
  std::ofstream(file, std::ios::binary) << d205;
  const std::string cmd = "xmllint --noout --schema '" + xsd.string() + "' '" + file.string() + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}
