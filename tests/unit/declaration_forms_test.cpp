// The schema a declared period is written in, the JSON of an export's reply,
// and how a validator report becomes a verdict and findings.
#include <gtest/gtest.h>

#include <string>

#include "declarations/decl_forms.h"
#include "declarations/duk_runner.h"

using namespace tavorin;
using namespace tavorin::decl;

namespace {

// The parse result is dereferenced unchecked, so every literal passed here has to be a real
// calendar date. A mistyped one would not show up as a failed expectation.
dates::Date day(const char* t) { return *dates::parse_date(t); }

}  // namespace

// Most rows sit on the last or first day of a period, where an off-by-one comparison would show.
// D300 on 2025-12-31 must find v11 and on 2026-01-01 v12. The two D112 rows share one namespace,
// so there only the label tells which period was found.
TEST(DeclSchemaVersions, EachFormFindsTheRowOfItsPeriodAndNoneOutsideThem) {
  struct Case {
    DeclFormKind form;
    const char* date;
    const char* ns;  // nullptr: refused
    const char* label;
  } cases[] = {
      {DeclFormKind::D300, "2025-12-31", "mfp:anaf:dgti:d300:declaratie:v11", "D300 v11 (≤2025-12)"},
      {DeclFormKind::D300, "2026-01-01", "mfp:anaf:dgti:d300:declaratie:v12", "D300 v12 (≥2026-01)"},
      {DeclFormKind::D300, "2023-01-01", "mfp:anaf:dgti:d300:declaratie:v11", "D300 v11 (≤2025-12)"},
      {DeclFormKind::D300, "2022-12-31", nullptr, nullptr},
      {DeclFormKind::D112, "2026-06-30", "mfp:anaf:dgti:declaratie_unica:declaratie:v7", "D112 v7 (≤2026-06)"},
      {DeclFormKind::D112, "2026-07-01", "mfp:anaf:dgti:declaratie_unica:declaratie:v7",
       "D112 v7 (≥2026-07, model Ordin 605/2026)"},
      {DeclFormKind::D112, "2025-12-31", nullptr, nullptr},
      {DeclFormKind::D101, "2023-12-31", "mfp:anaf:dgti:d101:declaratie:v9", "D101 v9 (2012–2023, DUK-confirmed)"},
      {DeclFormKind::D101, "2024-01-01", "mfp:anaf:dgti:d101:declaratie:v10",
       "D101 v10 (≥2024, OPANAF 206/2025, DUK-confirmed)"},
      {DeclFormKind::D101, "2011-06-30", nullptr, nullptr},
      {DeclFormKind::D394, "2021-12-31", nullptr, nullptr},
      {DeclFormKind::D406, "2021-12-31", nullptr, nullptr},
      {DeclFormKind::D205, "2024-12-31", nullptr, nullptr},
      {DeclFormKind::D205, "2025-12-31", "mfp:anaf:dgti:d205:declaratie:v3", "D205 v3 (≥2025, OPANAF 102/2025)"},
      {DeclFormKind::D207, "2025-12-31", "mfp:anaf:dgti:d207:declaratie:v2", "D207 v2 (≥2016)"},
      {DeclFormKind::D207, "2015-12-31", nullptr, nullptr},
      {DeclFormKind::D301, "2019-12-31", nullptr, nullptr},
      {DeclFormKind::D700, "2025-12-31", nullptr, nullptr},
      {DeclFormKind::D710, "2015-12-31", nullptr, nullptr},
      {DeclFormKind::D100, "2010-12-31", nullptr, nullptr},
      {DeclFormKind::D394, "2030-01-01", "mfp:anaf:dgti:d394:declaratie:v5",
       "D394 v5 (informatii/rezumat1/rezumat2/op1/op2/op11)"},
      {DeclFormKind::D406, "2026-03-31", "mfp:anaf:dgti:d406:declaratie:v1", "SAF-T RO v2.4.9 (d406:v1)"},
      {DeclFormKind::D700, "2026-01-01", "mfp:anaf:dgti:d700:declaratie:v4", "D700 v4 (≥2026-01, OPANAF 15/2026)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(fmt_decl_form_kind(c.form)) + " " + c.date);
    if (!c.ns) {
      // The exception is caught by hand because both its kind and its full text are examined. An
      // exception of another type leaves the test body and fails the test.
      try {
        schema_version_for(c.form, day(c.date));
        // Reached when the lookup returned a version after all. The failure is recorded without
        // leaving the loop, so the remaining rows still run.
        ADD_FAILURE() << "no refusal";
      } catch (const AppError& e) {
        EXPECT_EQ(e.kind(), AppError::Kind::Validation);
        // The text repeats the date as the table spells it: D300 on 2022-12-31 has to read "pentru
        // D300 în perioada 2022-12-31".
        EXPECT_EQ(e.text(), "Nu există o versiune de schemă înregistrată pentru " +
                                std::string(fmt_decl_form_kind(c.form)) + " în perioada " + c.date +
                                " — actualizați anaf_decl::version.");
      }
      // A refused row must stop here, because its namespace and label are null and the comparisons
      // below need both.
      continue;
    }
    const auto v = schema_version_for(c.form, day(c.date));
    EXPECT_EQ(v.xml_namespace, c.ns);
    EXPECT_EQ(v.label, c.label);
    EXPECT_EQ(v.code, fmt_decl_form_kind(c.form));
    EXPECT_EQ(v.form, c.form);
  }
  // The root element does not follow from the form code: D700 uses its own code, while D406 is
  // rooted at AuditFile.
  EXPECT_EQ(schema_version_for(DeclFormKind::D700, day("2026-02-01")).root_element, "D700");
  EXPECT_EQ(schema_version_for(DeclFormKind::D406, day("2026-02-01")).root_element, "AuditFile");
  // A period still running has no end date. A closed one carries its last day, which belongs to
  // the period: 2025-12-31 is the end of v11 and also finds v11 in the table above.
  EXPECT_FALSE(schema_version_for(DeclFormKind::D300, day("2026-02-01")).valid_to);
  EXPECT_EQ(schema_version_for(DeclFormKind::D300, day("2025-02-01")).valid_to, day("2025-12-31"));
}

TEST(DeclSchemaVersions, FormCodesReadBackExactly) {
  for (auto f : {DeclFormKind::D300, DeclFormKind::D394, DeclFormKind::D406, DeclFormKind::D112, DeclFormKind::D205,
                 DeclFormKind::D301, DeclFormKind::D700, DeclFormKind::D710, DeclFormKind::D100, DeclFormKind::D101,
                 DeclFormKind::D207})
    EXPECT_EQ(parse_decl_form_kind(fmt_decl_form_kind(f)), f);
  // The parser neither trims nor folds case, so "d300" and " D300" are refused just like an
  // unlisted code or an empty text.
  for (auto bad : {"d300", "D390", "SAFT", " D300", ""}) EXPECT_FALSE(parse_decl_form_kind(bad)) << bad;
}

TEST(DeclExportReply, SerialisesFieldsInOrder) {
  DeclExportResult r;
  // The compact text is compared whole, which fixes the key order as well as the values. An
  // untouched result still writes all its keys, with issues as an empty array and not null.
  EXPECT_EQ(compact(serialize_decl_export_result(r)),
            R"({"path":"","written":false,"dukAvailable":false,"dukPassed":false,"issues":[]})");
  r.path = "/tmp/d300.xml";
  r.written = true;
  r.duk_available = true;
  r.issues.push_back({"warning", "DUK", "A: x", "h"});
  EXPECT_EQ(compact(serialize_decl_export_result(r)),
            R"({"path":"/tmp/d300.xml","written":true,"dukAvailable":true,"dukPassed":false,)"
            R"("issues":[{"severity":"warning","code":"DUK","message":"A: x","hint":"h"}]})");
  // A half moves away from zero on both sides. Rounding halves upwards would turn -209.50 into
  // -209 and break the symmetry between an amount and its reversal.
  EXPECT_EQ(to_whole_lei(*Decimal::parse("209.50")).to_string(), "210");
  EXPECT_EQ(to_whole_lei(*Decimal::parse("-209.50")).to_string(), "-210");
  EXPECT_EQ(to_whole_lei(*Decimal::parse("209.49")).to_string(), "209");
}

// Each report: whether it passed, and its findings as severity:message.
TEST(DukReport, ClassifiesLinesAndDecidesTheVerdict) {
  struct Case {
    const char* name;
    std::string report;
    bool passed;
    std::vector<std::string> issues;
  } cases[] = {
      {"without errors", "Validare fără erori\n", true, {}},
      {"ok alone", "\n  OK \r\n\n", true, {}},
      {"warning in capitals", "ATENȚIONARE: rand 5 gol\nfara erori\n", true, {"warning:ATENȚIONARE: rand 5 gol"}},
      {"cedilla warning", "Atenţionare x\nfara erori", true, {"warning:Atenţionare x"}},
      {"error despite fara erori", "fără erori de structură\nCampul cui invalid\n", false, {"error:Campul cui invalid"}},
      {"ok with errors", "OK 2 erori\n", false, {"error:OK 2 erori"}},
      {"warnings only, no ok", "A: campul x lipseste\r\nA: rand 9\r\n", true,
       {"warning:A: campul x lipseste", "warning:A: rand 9"}},
      {"E block", "E: suma nu corespunde\n", false, {"error:E: suma nu corespunde"}},
      {"F block", "f: fisier ilizibil\n", false, {"error:f: fisier ilizibil"}},
      {"E beats warnings", "A: x\nE: y\n", false, {"warning:A: x", "error:E: y"}},
      {"empty", "", false, {"error:first line of output"}},
      {"nothing recognised", "Processing...\nDone\n", false, {"error:first line of output"}},
      {"phrases", "valoarea nu se încadrează\nCNP nu este corect\n", false,
       {"error:valoarea nu se încadrează", "error:CNP nu este corect"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument is the text to fall back on. It becomes the finding when the report
    // holds nothing recognisable, as in the "empty" and "nothing recognised" rows, and must not
    // appear in the others.
    const auto v = classify_duk_report(c.report, "first line of output");
    // Availability is separate from the verdict: a report that is empty or full of errors still
    // means the validator was there.
    EXPECT_TRUE(v.available);
    EXPECT_EQ(v.passed, c.passed);
    // Findings are flattened to one text so that a single comparison covers their number, their
    // order in the report, their severity and their message.
    std::vector<std::string> got;
    for (const auto& i : v.issues) {
      EXPECT_EQ(i.code, "DUK");
      got.push_back(i.severity + ":" + i.message);
    }
    EXPECT_EQ(got, c.issues);
  }
  // With no fallback text either, a fixed message stands in, so a failed verdict still has a
  // finding to show. at(0) throws if the list is empty, which fails the test cleanly.
  EXPECT_EQ(classify_duk_report("", "").issues.at(0).message, "DUKIntegrator nu a raportat rezultatul validării.");
}
