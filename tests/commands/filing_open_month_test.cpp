// A declaration filed before its month is over: every export that records a
// filing and locks months asks first, saying which declaration locks which
// months and that every document and note of them is then locked; once
// filed, a refusal on that lock names the declaration and what the user
// tried. The program's day is 15 December 2026.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {

struct FilingMonth : books::Books {
  books::OutDir out{t, "open-month"};

  Json d112(const std::string& file, std::optional<bool> confirm) {
    Json args = {{"params", {{"companyId", co}, {"year", 2026}, {"month", 12}, {"caen", books::kCaen},
                             {"destPath", (out / file).string()}, {"isRectificative", false}}},
                 {"skipDukOverride", false}};
    if (confirm) args["confirmOpenPeriod"] = *confirm;
    return ok("export_d112_xml", args);
  }

  Json d100(const std::string& file, std::optional<bool> confirm, int month = 12) {
    Json h = {{"luna", month}, {"an", 2026}, {"dAnulare", 0}, {"cui", "12345674"}, {"den", "Firma Mea SRL"},
              {"adresa", "Str. Unirii 1, Cluj-Napoca, Cluj"}, {"telefon", "0264000000"}, {"fax", ""},
              {"email", "office@firma.ro"}, {"numeDeclar", ""}, {"prenumeDeclar", ""}, {"functieDeclar", ""},
              {"obligatii", {{{"codOblig", 121}, {"codBugetar", "20470101"}, {"scadenta", "25.01.2027"},
                              {"nrEvid", 0}, {"sumaDat", "100"}, {"sumaPlata", "100"}}}}};
    Json params = {{"companyId", co}, {"header", h}, {"destPath", (out / file).string()}, {"skipDukOverride", false}};
    if (confirm) params["confirmOpenPeriod"] = *confirm;
    return ok("export_d100_xml", {{"params", params}});
  }

  std::int64_t filings() { return q_int(t, "SELECT COUNT(*) FROM declaration_filings"); }
  std::string locks() {
    return q_text(t, "SELECT COALESCE(group_concat(period || ' ' || source, ','), '') FROM (SELECT period, source "
                     "FROM period_locks ORDER BY period)");
  }
};

const char* kMonthQuestion =
    "Perioada declarată se încheie pe 31.12.2026 și nu s-a încheiat încă. Exportul înregistrează declarația D112 "
    "ca depusă și blochează luna decembrie 2026: niciun document și nicio notă contabilă a lunii (facturi emise și "
    "primite, plăți, stocuri, salarii, amortizare, note contabile) nu mai pot fi adăugate, modificate sau postate "
    "până la deblocarea ei.";

}  // namespace

TEST(FilingOpenMonth, D112AsksFirstAndItsLockNamesItAndWhatWasTried) {
  FilingMonth m;
  m.employee().name("Ion Vasile").cnp("1800101221144").salary("5000").hired("2024-02-01").make();
  m.fixed_asset().code("MF-1").name("Laptop").cost("6000.00").date("2026-10-10").months(36).make();
  m.payroll("2026-12");

  const Json asked = m.d112("d112.xml", std::nullopt);
  EXPECT_EQ(asked["written"], false) << asked;
  ASSERT_EQ(asked["issues"].size(), 1u) << asked;
  EXPECT_EQ(asked["issues"][0]["code"], "PERIOADA_NEINCHEIATA");
  EXPECT_EQ(asked["issues"][0]["message"], kMonthQuestion);
  EXPECT_EQ(asked["issues"][0]["hint"], "Confirmați dacă doriți să o depuneți acum.");
  EXPECT_FALSE(fs::exists(m.out / "d112.xml"));
  EXPECT_EQ(m.filings(), 0);
  EXPECT_EQ(m.locks(), "");

  const Json filed = m.d112("d112.xml", true);
  ASSERT_EQ(filed["written"], true) << filed;
  EXPECT_EQ(m.locks(), "2026-12 declaration:D112");

  // The month's depreciation was never posted: the refusal says it cannot be
  // posted, and which declaration locks the month.
  const auto deprec =
      m.t.call("run_depreciation", {{"companyId", m.co}, {"periodFrom", "2026-12-01"}, {"periodTo", "2026-12-31"}});
  ASSERT_FALSE(deprec.ok);
  EXPECT_EQ(deprec.value["message"],
            "Date invalide: Perioada decembrie 2026 este blocată de declarația D112 depusă — amortizarea nu poate fi postată. "
            "Deblocați perioada pentru a înregistra o corecție.");
}

TEST(FilingOpenMonth, ADepreciationPostedBeforeTheLockIsRefusedAsAPostingAgain) {
  FilingMonth m;
  m.fixed_asset().code("MF-1").name("Laptop").cost("6000.00").date("2026-10-10").months(36).make();
  m.ok("run_depreciation", {{"companyId", m.co}, {"periodFrom", "2026-11-01"}, {"periodTo", "2026-11-30"}});
  m.ok("lock_period", {{"companyId", m.co}, {"period", "2026-11"}, {"note", nullptr}});
  const auto again =
      m.t.call("run_depreciation", {{"companyId", m.co}, {"periodFrom", "2026-11-01"}, {"periodTo", "2026-11-30"}});
  ASSERT_FALSE(again.ok);
  EXPECT_EQ(again.value["message"],
            "Date invalide: Perioada noiembrie 2026 este blocată manual — amortizarea nu poate fi repostată. Deblocați perioada "
            "pentru a înregistra o corecție.");
}

// Every form that files and locks months asks the same before they are over:
// the quarter's D100 names the three months it locks; a month that has ended
// files without a question.
TEST(FilingOpenMonth, AQuartersReturnNamesTheMonthsItLocks) {
  FilingMonth m;
  const Json asked = m.d100("d100.xml", std::nullopt);
  EXPECT_EQ(asked["written"], false) << asked;
  ASSERT_EQ(asked["issues"].size(), 1u) << asked;
  EXPECT_EQ(asked["issues"][0]["message"],
            "Perioada declarată se încheie pe 31.12.2026 și nu s-a încheiat încă. Exportul înregistrează declarația "
            "D100 ca depusă și blochează lunile octombrie 2026 – decembrie 2026: niciun document și nicio notă "
            "contabilă a acestor luni (facturi emise și primite, plăți, stocuri, salarii, amortizare, note "
            "contabile) nu mai pot fi adăugate, modificate sau postate până la deblocarea lor.");
  EXPECT_EQ(m.filings(), 0);
  const Json filed = m.d100("d100.xml", true);
  ASSERT_EQ(filed["written"], true) << filed;
  EXPECT_EQ(m.locks(), "2026-10 declaration:D100,2026-11 declaration:D100,2026-12 declaration:D100");

  const Json september = m.d100("d100-t3.xml", std::nullopt, 9);
  EXPECT_EQ(september["written"], true) << september;
}
