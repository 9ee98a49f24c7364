// Who files which VAT form: a company not registered for VAT files no D300,
// no D394 and no D390 (Cod fiscal art. 316), unless for the D390 it holds a
// special VAT code (art. 317), as it must for the D301, which a company
// registered for VAT never files. Each refusal comes from the figures and
// from the export, before any file, filing or lock; and a D301 whose row
// carries a negative amount is refused the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "declarations/decl_forms.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"

using namespace tavorin;
using namespace tavorin::fixture;

namespace {

books::CompanyOptions not_registered() {
  books::CompanyOptions o;
  o.cui = "RO27";
  o.name = "Beta SRL";
  o.vat_payer = false;
  return o;
}

Json d300_submission() {
  return {{"numeDeclar", ""}, {"prenumeDeclar", ""}, {"functieDeclar", ""}, {"caen", "6201"},
          {"banca", "BT"},    {"cont", "RO49AAAA1B31007593840000"},          {"tipDecont", "L"}};
}
Json d394_submission() {
  return {{"tipD394", "L"}, {"caen", "6201"}, {"telefon", ""},      {"denR", ""},
          {"functieReprez", ""}, {"adresaR", ""}, {"denIntocmit", ""}};
}
Json d301_data(const Json& baza = 100, const Json& tva = 21) {
  return {{"sectiuni", Json::array({{{"tipOperatie", 4}, {"nrDoc", "100"}, {"dataDoc", "07.11.2026"},
                                     {"valValuta", 121}, {"tipValuta", "EUR"}, {"cursValutar", "5"},
                                     {"baza", baza}, {"tva", tva}}})}};
}

// Every road of the three forms, with the reason it is refused by.
struct Road {
  const char* command;
  Json args;  // without companyId
  const char* reason;
};

std::vector<Road> vat_return_roads(const books::OutDir& out) {
  const Json month = {{"periodFrom", "2026-11-01"}, {"periodTo", "2026-11-30"}};
  auto with = [&](Json extra) {
    Json a = month;
    for (auto it = extra.begin(); it != extra.end(); ++it) a[it.key()] = it.value();
    return a;
  };
  return {
      {"compute_d300", month, decl::kNotVatRegisteredD300},
      {"preview_d300_xml", with({{"submission", d300_submission()}}), decl::kNotVatRegisteredD300},
      {"export_d300_official",
       with({{"submission", d300_submission()}, {"destPath", (out / "d300.xml").string()}, {"skipDukOverride", true}}),
       decl::kNotVatRegisteredD300},
      {"export_d300", with({{"destPath", (out / "d300-extras.xml").string()}}), decl::kNotVatRegisteredD300},
      {"compute_d394", month, decl::kNotVatRegisteredD394},
      {"preview_d394_xml", with({{"submission", d394_submission()}}), decl::kNotVatRegisteredD394},
      {"export_d394_official",
       with({{"submission", d394_submission()}, {"destPath", (out / "d394.xml").string()}, {"skipDukOverride", true}}),
       decl::kNotVatRegisteredD394},
      {"export_d394", with({{"destPath", (out / "d394-extras.xml").string()}}), decl::kNotVatRegisteredD394},
      {"compute_d390", month, decl::kNoSpecialCodeD390},
      {"preview_d390_xml", month, decl::kNoSpecialCodeD390},
      {"export_d390", with({{"destPath", (out / "d390.xml").string()}, {"confirmOpenPeriod", true}}),
       decl::kNoSpecialCodeD390},
  };
}

TEST(VatFormFilers, ACompanyNotRegisteredForVatFilesNoReturn) {
  books::Books b(not_registered());
  books::OutDir out(b.t, "filers-out");
  // What would give each form its rows: a sale and a supply from another member state.
  b.invoice().line("Servicii", "1000.00", "0", "O").date("2026-11-05").make();
  for (const auto& road : vat_return_roads(out)) {
    SCOPED_TRACE(road.command);
    Json args = road.args;
    args["companyId"] = b.co;
    auto r = b.t.call(road.command, args);
    ASSERT_FALSE(r.ok) << r.value;
    EXPECT_NE(r.value.dump().find(road.reason), std::string::npos) << r.value;
  }
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks"), 0);
  // An unknown company is still not found, not refused.
  auto unknown = b.t.call("compute_d300", {{"companyId", "no-such"}, {"periodFrom", "2026-11-01"}, {"periodTo", "2026-11-30"}});
  ASSERT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.value.dump().find(decl::kNotVatRegisteredD300), std::string::npos);
}

// With a special VAT code the D390 and the D301 are its forms; the D300 and
// the D394 stay refused. Registered for VAT, the D301 is refused everywhere.
TEST(VatFormFilers, ASpecialVatCodeFilesTheD390AndTheD301) {
  books::Books b(not_registered());
  books::OutDir out(b.t, "filers-out");
  b.ok("update_company", {{"id", b.co}, {"input", {{"specialVatCode", true}}}});
  EXPECT_EQ(b.ok("get_company", {{"id", b.co}}).value("specialVatCode", false), true);
  const Json month = {{"companyId", b.co}, {"periodFrom", "2026-11-01"}, {"periodTo", "2026-11-30"}};
  EXPECT_TRUE(b.t.call("compute_d390", month).ok);
  auto d300 = b.t.call("compute_d300", month);
  ASSERT_FALSE(d300.ok);
  EXPECT_NE(d300.value.dump().find(decl::kNotVatRegisteredD300), std::string::npos);
  auto d394 = b.t.call("compute_d394", month);
  ASSERT_FALSE(d394.ok);
  EXPECT_NE(d394.value.dump().find(decl::kNotVatRegisteredD394), std::string::npos);
  auto d301 = b.t.call("preview_d301_xml", {{"companyId", b.co}, {"luna", 11}, {"an", 2026}, {"dRec", 0}, {"data", d301_data()}});
  ASSERT_TRUE(d301.ok) << d301.value;

  // Registered for VAT: the D301 is refused by its figures, its preview and its export.
  books::Books reg;
  books::OutDir reg_out(reg.t, "filers-out");
  const Json d301_args = {{"companyId", reg.co}, {"luna", 11}, {"an", 2026}, {"dRec", 0}, {"data", d301_data()}};
  for (const auto& [command, args] :
       {std::pair<const char*, Json>{"aggregate_d301_rows", {{"companyId", reg.co}, {"luna", 11}, {"an", 2026}}},
        std::pair<const char*, Json>{"preview_d301_xml", d301_args},
        std::pair<const char*, Json>{
            "export_d301_xml",
            {{"params", {{"companyId", reg.co}, {"luna", 11}, {"an", 2026}, {"dRec", 0}, {"data", d301_data()},
                         {"destPath", (reg_out / "d301.xml").string()}, {"skipDukOverride", true},
                         {"confirmOpenPeriod", true}}}}}}) {
    SCOPED_TRACE(command);
    auto r = reg.t.call(command, args);
    ASSERT_FALSE(r.ok) << r.value;
    EXPECT_NE(r.value.dump().find(decl::kD301VatPayer), std::string::npos) << r.value;
  }
  EXPECT_TRUE(std::filesystem::is_empty(reg_out.path()));
  EXPECT_EQ(q_int(reg.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
}

// A D301 row with a negative base or tax is refused naming the field, before
// its file is written, filed or its month locked.
TEST(VatFormFilers, AD301WithANegativeAmountIsRefused) {
  struct Case {
    const char* name;
    Json baza, tva;
    const char* field;
  } cases[] = {{"negative base", -100, 0, "baza"}, {"negative tax", 100, -21, "tva"}};
  books::Books b(not_registered());
  books::OutDir out(b.t, "filers-out");
  b.ok("update_company", {{"id", b.co}, {"input", {{"specialVatCode", true}}}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = b.t.call("export_d301_xml",
                      {{"params", {{"companyId", b.co}, {"luna", 11}, {"an", 2026}, {"dRec", 0},
                                   {"data", d301_data(c.baza, c.tva)}, {"destPath", (out / "d301.xml").string()},
                                   {"skipDukOverride", true}, {"confirmOpenPeriod", true}}}});
    ASSERT_FALSE(r.ok) << r.value;
    EXPECT_NE(r.value.dump().find(std::string("câmpul ") + c.field + " o sumă negativă"), std::string::npos) << r.value;
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks"), 0);
  }
}

}  // namespace
