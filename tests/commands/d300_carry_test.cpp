// The D300 rows that no document of the month gives: the negative VAT the
// last filed return carried forward (row 38), what the accountant enters for
// an inspection or an earlier return (rows 35, 36, 39), and the cumulated
// balance (rows 37, 40, 41, 42); and the submission figures the form cannot
// hold, refused before anything is written, filed or locked.
#include <gtest/gtest.h>

#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"

using namespace tavorin;
using namespace tavorin::fixture;

namespace {

struct Books : books::Books {
  books::OutDir out{t, "d300-carry-out"};

  static Json submission(bool refund = false) {
    return {{"numeDeclar", ""},   {"prenumeDeclar", ""}, {"functieDeclar", ""},
            {"caen", "6201"},     {"banca", "Banca Transilvania"},
            {"cont", "RO49AAAA1B31007593840000"},        {"tipDecont", "L"},
            {"solicitRamb", refund}};
  }

  cmd::Reply file(const std::string& from, const std::string& to, const Json& sub, const std::string& name) {
    return t.call("export_d300_official", {{"companyId", co},
                                           {"periodFrom", from},
                                           {"periodTo", to},
                                           {"submission", sub},
                                           {"destPath", (out / name).string()},
                                           {"skipDukOverride", false}});
  }
  std::string preview(const std::string& from, const std::string& to, const Json& sub) {
    auto r = t.call("preview_d300_xml", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}, {"submission", sub}});
    EXPECT_TRUE(r.ok) << r.value;
    return r.ok ? r.value.get<std::string>() : std::string();
  }

  // October: 20,000.00 bought at 21 % and nothing sold, a negative VAT of
  // 4,200. November: 10,000.00 sold (2,100 VAT) and 5,000.00 bought (1,050).
  void october_and_november() {
    received().from("RO16341004", "Furnizor SRL").number("F-10").line("Marfă", "20000.00", "21").date("2026-10-05").make();
    invoice().line("Servicii", "10000.00", "21").date("2026-11-05").make();
    received().from("RO16341004", "Furnizor SRL").number("F-11").line("Marfă", "5000.00", "21").date("2026-11-06").make();
  }
};

std::string attr(const std::string& xml, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const auto at = xml.find(key);
  if (at == std::string::npos) return "(absent)";
  const auto start = at + key.size();
  return xml.substr(start, xml.find('"', start) - start);
}

// The form's balance (rows 33–42):
//   37 = 34 + 35 + 36                         payable VAT cumulated
//   40 = 33 + 38 + 39                         negative VAT cumulated
//   41 = 37 − 40 when > 0, 42 = 40 − 37 when > 0
// October filed: 33 = 32 − 17 = 4,200 − 0 = 4,200, so 40 = 42 = 4,200.
// November by hand: 17 = 2,100, 32 = 1,050, 34 = 2,100 − 1,050 = 1,050.
TEST(D300Carried, TheLastFiledReturnsNegativeVatIsRow38) {
  struct Case {
    const char* name;
    bool october_refund;   // October asked a refund of its 4,200
    Json entered;          // November's r35, r36, r38, r39
    const char* r37;
    const char* r38;
    const char* r40;
    const char* r41;
    const char* r42;
  } cases[] = {
      // 37 = 1,050; 40 = 0 + 4,200 + 0; 42 = 4,200 − 1,050 = 3,150.
      {"carried", false, Json::object(), "1050", "4200", "4200", "(absent)", "3150"},
      // 37 = 1,050 + 100 + 50 = 1,200; 40 = 0 + 4,200 + 30 = 4,230; 42 = 3,030.
      // The entered 999 of row 38 does not stand against the filed return's.
      {"entered", false, Json{{"r35", 100}, {"r36", 50}, {"r38", 999}, {"r39", 30}}, "1200", "4200", "4230",
       "(absent)", "3030"},
      // A refund asked: nothing carried; 41 = 1,050 to pay.
      {"refunded", true, Json::object(), "1050", "(absent)", "(absent)", "1050", "(absent)"},
      // 37 = 1,050 + 5,000 = 6,050 against 40 = 4,200: 41 = 1,850.
      {"inspection", false, Json{{"r35", 5000}}, "6050", "4200", "4200", "1850", "(absent)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books b;
    b.october_and_november();
    auto oct = b.file("2026-10-01", "2026-10-31", Books::submission(c.october_refund), "oct.xml");
    ASSERT_TRUE(oct.ok) << oct.value;
    const std::string october = slurp(b.out / "oct.xml");
    EXPECT_EQ(attr(october, "R33_2"), "4200");
    EXPECT_EQ(attr(october, "R40_2"), "4200");
    EXPECT_EQ(attr(october, "R42_2"), "4200");

    Json sub = Books::submission();
    for (auto it = c.entered.begin(); it != c.entered.end(); ++it) sub[it.key()] = it.value();
    auto nov = b.file("2026-11-01", "2026-11-30", sub, "nov.xml");
    ASSERT_TRUE(nov.ok) << nov.value;
    const std::string xml = slurp(b.out / "nov.xml");
    EXPECT_EQ(attr(xml, "R34_2"), "1050");
    EXPECT_EQ(attr(xml, "R37_2"), c.r37);
    EXPECT_EQ(attr(xml, "R38_2"), c.r38);
    EXPECT_EQ(attr(xml, "R40_2"), c.r40);
    EXPECT_EQ(attr(xml, "R41_2"), c.r41);
    EXPECT_EQ(attr(xml, "R42_2"), c.r42);
    // The preview of the same return says the same.
    EXPECT_EQ(attr(b.preview("2026-11-01", "2026-11-30", sub), "R42_2"), c.r42);
    // November, filed, answers the result it was filed with (rows 41 and 42),
    // which the month's figures alone would not give.
    auto filed = b.t.call("compute_d300", {{"companyId", b.co}, {"periodFrom", "2026-11-01"}, {"periodTo", "2026-11-30"}});
    ASSERT_TRUE(filed.ok) << filed.value;
    const auto whole = [](const char* row) { return std::string(row) == "(absent)" ? 0 : std::stoll(row); };
    EXPECT_EQ(filed.value["filedResult"], (Json{{"payable", whole(c.r41)}, {"recoverable", whole(c.r42)}}))
        << filed.value;
    // The figures of December name what November carries on.
    auto dec = b.t.call("compute_d300", {{"companyId", b.co}, {"periodFrom", "2026-12-01"}, {"periodTo", "2026-12-31"}});
    ASSERT_TRUE(dec.ok) << dec.value;
    const std::string r42 = c.r42;
    EXPECT_EQ(dec.value.value("carriedNegativeVat", std::int64_t{-1}), r42 == "(absent)" ? 0 : std::stoll(r42));
  }
}

// Without a return filed here (books begun after it) the accountant's figure
// of row 38 stands; and a return filed before a later one is not the one
// carried: the return just before the period is.
TEST(D300Carried, EnteredWithoutAFilingAndTheLatestFilingBeforeThePeriod) {
  Books b;
  b.october_and_november();
  Json sub = Books::submission();
  sub["r38"] = 700;
  // No filing: 40 = 0 + 700; 34 = 1,050 → 41 = 350.
  const std::string alone = b.preview("2026-11-01", "2026-11-30", sub);
  EXPECT_EQ(attr(alone, "R38_2"), "700");
  EXPECT_EQ(attr(alone, "R41_2"), "350");
  auto c = b.t.call("compute_d300", {{"companyId", b.co}, {"periodFrom", "2026-11-01"}, {"periodTo", "2026-11-30"}});
  ASSERT_TRUE(c.ok);
  EXPECT_FALSE(c.value.contains("carriedNegativeVat"));

  // November filed first (its 41 = 1,050, nothing carried forward), then
  // October with its 4,200: December carries what November, the return just
  // before it, left, which is nothing.
  ASSERT_TRUE(b.file("2026-11-01", "2026-11-30", Books::submission(), "nov.xml").ok);
  ASSERT_TRUE(b.file("2026-10-01", "2026-10-31", Books::submission(), "oct.xml").ok);
  EXPECT_EQ(attr(b.preview("2026-12-01", "2026-12-31", Books::submission()), "R38_2"), "(absent)");
  // November's return seen again carries October's 4,200.
  EXPECT_EQ(attr(b.preview("2026-11-01", "2026-11-30", Books::submission()), "R38_2"), "4200");
}

// Figures the form cannot hold are refused before a file is written, a
// filing recorded or a month locked, the message naming the field.
TEST(D300Door, RefusesWhatTheFormCannotHold) {
  struct Case {
    const char* name;
    const char* key;
    Json value;
    const char* message_part;
  } cases[] = {
      {"caen letters", "caen", "ABCD", "caen"},
      {"caen short", "caen", "62", "caen"},
      {"regularisation of 14 digits", "regColectataBaza", 20000000000000, "regColectataBaza"},
      {"negative regularisation of 14 digits", "regDedusaTva", -10000000000000, "regDedusaTva"},
      {"row 35 of 14 digits", "r35", 10000000000000, "r35"},
      {"row 39 negative", "r39", -5, "r39"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books b;
    b.invoice().line("Servicii", "1000.00", "21").date("2026-11-05").make();
    Json sub = Books::submission();
    sub[c.key] = c.value;
    auto p = b.t.call("preview_d300_xml", {{"companyId", b.co}, {"periodFrom", "2026-11-01"}, {"periodTo", "2026-11-30"}, {"submission", sub}});
    EXPECT_FALSE(p.ok);
    auto r = b.file("2026-11-01", "2026-11-30", sub, "nov.xml");
    ASSERT_FALSE(r.ok) << r.value;
    EXPECT_NE(r.value.dump().find(c.message_part), std::string::npos) << r.value;
    EXPECT_FALSE(std::filesystem::exists(b.out / "nov.xml"));
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks"), 0);
  }
  // Thirteen digits is the cell's largest figure and is written as given.
  Books b;
  Json sub = Books::submission();
  sub["regDedusaBaza"] = 9999999999999;
  EXPECT_EQ(attr(b.preview("2026-11-01", "2026-11-30", sub), "R30_1"), "9999999999999");
}

}  // namespace
