// The dividend register along the dispatcher (its JSON form, its journal
// written with its lock check in one transaction, a race with a month lock),
// the D205 and D207 builders as pure functions against golden files and a
// table of cases, and both official exports through the validator's stand-in.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/settings.h"
#include "dividends/dividend_declarations.h"
#include "support/app_fixture.h"
#include "support/test_paths.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {


// The path starts from TAVORIN_SOURCE_DIR, so the golden files are found whatever directory the
// test runs in.
fs::path golden(const std::string& name) {
  return fs::path(TAVORIN_SOURCE_DIR) / "tests" / "fixtures" / "dividends" / name;
}

// Several values need normalising before they reach a declaration: the CUI with its prefix and
// inner blanks comes out as 12345674, the address loses its outer blanks, and the ampersand in the
// name must be escaped. The expected header in the D205 golden test depends on these exact
// strings.
db::Company company() {
  db::Company c;
  c.id = "co";
  c.cui = "RO 1234 5674";
  c.legal_name = "Firma Mea & Fiii SRL";
  c.address = " Str. Lungă 1 ";
  c.city = "Cluj-Napoca";
  c.county = "Cluj";
  c.legal_rep_last_name = "Popescu";
  c.legal_rep_first_name = "Maria";
  c.legal_rep_function = "Administrator unic";
  return c;
}

// Builds a PF dividend without touching the database. Amounts stay text and are not checked here,
// which lets a test hand "abc" to a builder. The id is only date plus gross, so two rows with the
// same date and amount share it.
dividends::Dividend row(const std::string& date, const std::string& gross, const std::string& tax,
                        std::optional<std::string> name, std::optional<std::string> cnp, bool resident = true) {
  dividends::Dividend d;
  d.id = date + gross;
  d.company_id = "co";
  d.distribution_date = date;
  d.gross_amount = gross;
  d.tax_amount = tax;
  d.shareholder = std::move(name);
  d.beneficiary_cnp = std::move(cnp);
  d.beneficiary_resident = resident;
  d.beneficiary_type = "PF";
  return d;
}

// Same as row() but non-resident. The foreign tax id comes before the CNP in the parameters, so a
// beneficiary known only by CNP needs an explicit std::nullopt in between.
dividends::Dividend foreign(const std::string& date, const std::string& gross, const std::string& tax,
                            std::optional<std::string> name, std::optional<std::string> country,
                            std::optional<std::string> ftid = std::nullopt, std::optional<std::string> cnp = std::nullopt) {
  auto d = row(date, gross, tax, std::move(name), std::move(cnp), false);
  d.beneficiary_country = std::move(country);
  d.beneficiary_foreign_tax_id = std::move(ftid);
  return d;
}

// Reads one attribute by plain text search, with nth counted from 0. The value comes back still
// escaped. An absent element or attribute gives a marker text instead of an exception, so a test
// can also assert that something is not there.
std::string attr(const std::string& xml, const std::string& element, int nth, const std::string& name) {
  std::size_t at = 0;
  for (int i = 0; i <= nth; ++i) {
    // The blank after the element name keeps a longer name with the same beginning from matching.
    // Each later search starts one character past the last hit, otherwise it would find the same
    // element again.
    at = xml.find("<" + element + " ", i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return "<no " + element + ">";
  }
  // The closing bracket bounds the search: an attribute found beyond it belongs to a later element
  // and counts as absent. This relies on attribute values holding no raw bracket of that kind.
  const auto end = xml.find('>', at);
  // The leading blank makes the name match whole; without it "nume_declar" would also be found
  // inside "prenume_declar".
  const auto k = xml.find(" " + name + "=\"", at);
  if (k == std::string::npos || k > end) return "<none>";
  // The 3 covers the leading blank, the equals sign and the opening quote. For "den1" the value
  // starts 4 + 3 = 7 characters after the match.
  const auto v = k + name.size() + 3;
  return xml.substr(v, xml.find('"', v) - v);
}

// Turns an expected AppError into its text, so a refusal is compared like any string. A call that
// goes through gives the marker, which matches no message; any other exception type is not caught
// here and fails the test.
std::string refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const AppError& e) {
    return e.text();
  }
  return "<no refusal>";
}

// Compared as text, these sort kCnp1, kCnp3, kCnp2. The tests on beneficiary order rely on the
// third value falling between the first two.
const char* const kCnp1 = "1800101123450";
const char* const kCnp2 = "2800202123459";
const char* const kCnp3 = "1900303123451";

// Returns the raw status of the command, so 0 means well formed. The check covers syntax only, not
// a schema, and the error output is discarded, so a non-zero status does not say why it failed.
int xmllint_ok(const fs::path& file) {
  const std::string cmd = "xmllint --noout '" + file.string() + "' 2>/dev/null";
  return std::system(cmd.c_str());
}

}  // namespace

// ---- D205 ---------------------------------------------------------------------

TEST(DividendD205, GoldenFileIsWellFormedWithRootNamespaceAndAttributeOrder) {
  // The rows mix a CNP repeated with blanks around it, a name that needs escaping, a non-resident
  // and a dividend of the year before. They are also not in CNP order, since kCnp2 stands before
  // kCnp3.
  std::vector<dividends::Dividend> rows = {
      row("2025-09-30", "999.50", "159.92", "Ion Popescu", kCnp1),
      row("2025-06-30", "1000.50", "160.08", "I. Popescu", std::string(" ") + kCnp1 + " "),
      row("2025-05-10", "0.50", "0.05", " Ana <Ionescu> ", kCnp2),
      row("2025-04-10", "500", "50.00", "Firma SRL", kCnp3),
      foreign("2025-04-01", "700", "70.00", "Hans", "DE"),
      row("2024-12-31", "100", "8.00", "Anul trecut", kCnp1),
  };
  // row() sets PF for everyone, so the type is changed afterwards by position. Index 3 is the
  // "Firma SRL" row; a row inserted above it would shift the change to another beneficiary.
  rows[3].beneficiary_type = "PJ";
  const std::string xml = dividends::build_d205_text(company(), dividends::legal_representative_of(company()), rows,
                                                     2025, false);
  // The comparison is byte for byte, so blanks, line ends and attribute order count as much as the
  // amounts.
  EXPECT_EQ(xml, slurp(golden("d205_2025.xml")));
  TempDir tmp;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before xmllint opens it.
  std::ofstream(tmp.path() / "d205.xml", std::ios::binary) << xml;
  EXPECT_EQ(xmllint_ok(tmp.path() / "d205.xml"), 0);
  // The header is also spelled out here, so a golden file regenerated with another namespace or
  // attribute order would still fail. The text stops before the total's value, which the golden
  // comparison covers.
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<declaratie205 "
                              "xmlns=\"mfp:anaf:dgti:d205:declaratie:v3\" luna=\"12\" an=\"2025\" d_rec=\"0\" "
                              "d_succ=\"0\" cifSS=\"12345674\" cui=\"12345674\" adresa=\"Str. Lungă 1, Cluj-Napoca, Cluj\" "
                              "den=\"Firma Mea &amp; Fiii SRL\" nume_declar=\"Popescu\" prenume_declar=\"Maria\" "
                              "functie_declar=\"Administrator unic\" totalPlata_A="))
      << xml;
}

TEST(DividendD205, TotalsNamesAndRefusals) {
  const auto rep = dividends::legal_representative_of(company());
  // Company and representative are the same for each call; only the rows, the year and the
  // rectification flag vary.
  auto build = [&](const std::vector<dividends::Dividend>& rows, int year = 2025, bool rect = false) {
    return dividends::build_d205_text(company(), rep, rows, year, rect);
  };
  // One CNP, two dividends: sums first, then whole lei.
  auto x = build({row("2025-09-30", "1000.50", "160.08", "Ion", kCnp1), row("2025-03-01", "999.50", "159.92", "I", kCnp1)});
  // 1000.50 + 999.50 gives 2000.00 and so 2000, while rounding each dividend first would give 1001
  // + 1000 = 2001. The tax sums to 320.00, which leaves 1680 for divid_P.
  EXPECT_EQ(attr(x, "benef", 0, "baza1"), "2000");
  EXPECT_EQ(attr(x, "benef", 0, "imp1"), "320");
  EXPECT_EQ(attr(x, "benef", 0, "divid_D"), "2000");
  EXPECT_EQ(attr(x, "benef", 0, "divid_P"), "1680");
  EXPECT_EQ(attr(x, "benef", 0, "den1"), "Ion");  // the latest distribution names it
  // Asking for a second benef and getting the marker proves that both dividends were merged into
  // one beneficiary.
  EXPECT_EQ(attr(x, "benef", 1, "baza1"), "<no benef>");
  // Totals add rounded values.
  x = build({row("2025-01-01", "0.50", "0", "A", kCnp1), row("2025-01-01", "0.50", "0", "B", kCnp2)});
  // Each beneficiary's 0.50 rounds up to 1, so the total is 1 + 1 = 2. Rounding the exact sum of
  // 1.00 would give 1, and the total would then disagree with the lines above it.
  EXPECT_EQ(attr(x, "sect_II", 0, "Tbaza"), "2");
  // Three beneficiaries, Tbaza 10000, Timp 1600 → 3 + 10000 + 1600; numbered by CNP.
  x = build({row("2025-01-01", "5000", "800.00", "C", kCnp3), row("2025-02-01", "2000", "320.00", "B", kCnp2),
             row("2025-03-01", "3000", "480.00", "A", kCnp1)},
            2025, true);
  EXPECT_EQ(attr(x, "declaratie205", 0, "totalPlata_A"), "11603");
  EXPECT_EQ(attr(x, "declaratie205", 0, "d_rec"), "1");
  EXPECT_EQ(attr(x, "sect_II", 0, "nrben"), "3");
  EXPECT_EQ(attr(x, "benef", 0, "cifR"), kCnp1);
  EXPECT_EQ(attr(x, "benef", 1, "cifR"), kCnp3);  // "19…" before "28…"
  EXPECT_EQ(attr(x, "benef", 2, "cifR"), kCnp2);
  EXPECT_EQ(attr(x, "benef", 2, "id_inreg"), "3");
  // A name blank on the latest dividend comes from the earlier one; an amount
  // that is no number adds 0.
  x = build({row("2025-09-01", "abc", "0", "  ", kCnp1), row("2025-01-01", "12.345", "1", "Vechi", kCnp1)});
  EXPECT_EQ(attr(x, "benef", 0, "den1"), "Vechi");
  EXPECT_EQ(attr(x, "benef", 0, "baza1"), "12");

  // Each message is compared in full, counts and lists included. The first case counts dividends,
  // not people: a null and a blank CNP, both for "A", give 2. The nameless CNPs are listed in
  // sorted order although the rows come reversed. The two 2024 cases fix the order of checks:
  // without dividends the answer is that there is nobody to declare, and the schema lookup fails
  // only once there is a beneficiary.
  struct Case {
    const char* what;
    std::vector<dividends::Dividend> rows;
    int year;
    std::string message;
  } cases[] = {
      {"two of three without CNP",
       {row("2025-01-01", "1", "0", "A", std::nullopt), row("2025-01-02", "1", "0", "A", std::string("  ")),
        row("2025-01-03", "1", "0", "B", kCnp1)},
       2025,
       "D205 2025: 2 dividende rezidente fără CNP beneficiar — completați CNP-ul înainte de export (nerezidenții se "
       "raportează separat în D207)."},
      {"beneficiaries without a name",
       {row("2025-01-01", "1", "0", std::nullopt, kCnp2), row("2025-01-02", "1", "0", " ", kCnp1)},
       2025,
       "D205 2025: 2 beneficiar(i) fără nume — completați numele beneficiarului (câmp obligatoriu) înainte de export. "
       "CNP: 1800101123450, 2800202123459."},
      {"nothing to declare", {foreign("2025-01-01", "1", "0", "X", "DE")}, 2025,
       "D205: nu există beneficiari de dividende cu CNP pentru anul selectat."},
      {"2024 has no schema", {row("2024-05-01", "1", "0", "A", kCnp1)}, 2024,
       "Nu există o versiune de schemă înregistrată pentru D205 în perioada 2024-12-31 — actualizați "
       "anaf_decl::version."},
      {"2024 without dividends", {}, 2024, "D205: nu există beneficiari de dividende cu CNP pentru anul selectat."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal([&] { build(c.rows, c.year); }), c.message);
  }
  // Without a representative: refused, not signed with the company's name.
  auto no_rep = company();
  // Only the function is blanked, both names stay filled in. That is already enough for the
  // representative to count as missing.
  no_rep.legal_rep_function = "  ";
  EXPECT_EQ(refusal([&] {
              dividends::build_d205_text(no_rep, dividends::legal_representative_of(no_rep),
                                         {row("2025-01-01", "1", "0", "A", kCnp1)}, 2025, false);
            }),
            dividends::kRepresentativeMissing);
}

// ---- D207 ---------------------------------------------------------------------

TEST(DividendD207, GoldenFileIsWellFormedWithRootNamespaceAndAttributeOrder) {
  // The first and third rows are the same person, with the country written "de" and "DE". The
  // resident row belongs to the other declaration. The 2026 row has an empty name and country and
  // would be refused if it were examined, so a successful build shows that rows of other years are
  // dropped before those checks.
  const std::vector<dividends::Dividend> rows = {
      foreign("2025-11-01", "1000.00", "80.00", "Hans Müller", "de", std::nullopt, std::string("AB-12")),
      foreign("2025-10-01", "499.60", "39.97", "Anna Gruber", "AT", std::string("ATU9")),
      foreign("2025-09-01", "100.50", "10.05", "Hans M.", "DE", std::nullopt, std::string("AB-12")),
      foreign("2025-08-01", "100.49", "10.04", "Otto", "DE", std::string("9")),
      foreign("2025-07-01", "200", "20.00", "Otto 12", "DE", std::string("12")),
      row("2025-06-01", "300", "30.00", "Rezident", kCnp1),
      foreign("2026-01-01", "300", "30.00", "", ""),
  };
  const std::string xml = dividends::build_d207_text(company(), dividends::legal_representative_of(company()), rows,
                                                     2025, false);
  EXPECT_EQ(xml, slurp(golden("d207_2025.xml")));
  TempDir tmp;
  std::ofstream(tmp.path() / "d207.xml", std::ios::binary) << xml;
  EXPECT_EQ(xmllint_ok(tmp.path() / "d207.xml"), 0);
}

TEST(DividendD207, GroupsOrderTotalsAndRefusals) {
  const auto rep = dividends::legal_representative_of(company());
  // The company can be replaced per case, but the representative still comes from the full
  // company. A case that changes the CUI therefore cannot be refused for want of a signer.
  auto build = [&](const std::vector<dividends::Dividend>& rows, db::Company c = company()) {
    return dividends::build_d207_text(c, rep, rows, 2025, false);
  };
  auto x = build({foreign("2025-05-01", "1000.00", "80.00", "A", "GB", std::string("1")),
                  foreign("2025-04-01", "499.60", "39.97", "B", "FR", std::string("2"))});
  // 1000.00 and 499.60 become 1000 and 500, the taxes 80.00 and 39.97 become 80 and 40.
  // totalPlata_A adds the number of beneficiaries to both totals: 2 + 1500 + 120 = 1622.
  EXPECT_EQ(attr(x, "sect_II", 0, "Tbaza"), "1500");
  EXPECT_EQ(attr(x, "sect_II", 0, "Timp"), "120");
  EXPECT_EQ(attr(x, "declaratie207", 0, "totalPlata_A"), "1622");
  // de and DE, same CNP, one beneficiary written DE; AT before DE, "12" before "9".
  x = build({foreign("2025-05-01", "10", "1", "Hans", "de", std::nullopt, std::string("AB-12")),
             foreign("2025-04-01", "10", "1", "Hans", "DE", std::nullopt, std::string("AB-12")),
             foreign("2025-03-01", "1", "0", "Nine", "DE", std::string("9")),
             foreign("2025-02-01", "1", "0", "Twelve", "DE", std::string("12")),
             foreign("2025-01-01", "1", "0", "Austria", "AT", std::string("ATU1"))});
  // Five rows give four beneficiaries, because the two "Hans" rows merge once the country's letter
  // case is ignored.
  EXPECT_EQ(attr(x, "sect_II", 0, "nrben"), "4");
  EXPECT_EQ(attr(x, "benef", 0, "Stat_R"), "AT");
  // Identifiers are ordered as text, not as numbers, which puts "12" before "9" within DE.
  EXPECT_EQ(attr(x, "benef", 1, "cifS"), "12");
  EXPECT_EQ(attr(x, "benef", 2, "cifS"), "9");
  EXPECT_EQ(attr(x, "benef", 3, "Stat_R"), "DE");
  // The CNP "AB-12" is written as 12 in cifR, and cifS is left out for it; the foreign tax ids
  // above go to cifS instead. This beneficiary still comes after "9", so the order does not follow
  // the written cifR. Its base is 10 + 10 = 20.
  EXPECT_EQ(attr(x, "benef", 3, "cifR"), "12");
  EXPECT_EQ(attr(x, "benef", 3, "baza1"), "20");
  EXPECT_EQ(attr(x, "benef", 3, "cifS"), "<none>");
  // The signer comes from the representative, its function limited to 50.
  EXPECT_EQ(attr(x, "declaratie207", 0, "nume_declar"), "Popescu");
  EXPECT_EQ(attr(x, "declaratie207", 0, "functie_declar"), "Administrator unic");

  auto ro_only = company();
  // Once the prefix is removed nothing is left of this CUI, so it counts as not given.
  ro_only.cui = "RO";
  const std::vector<dividends::Dividend> none = {row("2025-01-01", "1", "0", "R", kCnp1)};
  // The two CUI cases show which check comes first. With only a resident in the list the answer is
  // that there are no non-resident beneficiaries; the CUI is complained about only when there is
  // someone to declare. The country message also shows the name with its outer blanks removed.
  struct Case {
    const char* what;
    std::vector<dividends::Dividend> rows;
    db::Company c;
    std::string message;
  } cases[] = {
      {"no name", {foreign("2025-01-01", "1", "0", " ", "DE")}, company(),
       "D207: un beneficiar nerezident nu are nume (den1) — completați-l."},
      {"no country", {foreign("2025-01-01", "1", "0", " Hans ", std::nullopt)}, company(),
       "D207: beneficiarul nerezident „Hans” nu are țara de rezidență (Stat_R) — completați codul de țară (ex. DE, "
       "FR, NL)."},
      {"no beneficiary, CUI RO", none, ro_only, "D207: nu există beneficiari nerezidenți pentru anul selectat."},
      {"a beneficiary, CUI RO", {foreign("2025-01-01", "1", "0", "Hans", "DE")}, ro_only,
       "CUI-ul declarantului este obligatoriu pentru D207."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal([&] { build(c.rows, c.c); }), c.message);
  }
  // The row itself is complete, so the absent representative is the only possible reason for the
  // refusal.
  EXPECT_EQ(refusal([&] {
              dividends::build_d207_text(company(), std::nullopt, {foreign("2025-01-01", "1", "0", "H", "DE")}, 2025,
                                         false);
            }),
            dividends::kRepresentativeMissing);
}

// ---- the register along the dispatcher --------------------------------------------

namespace {

// A signed-in admin with one company whose legal representative is filled in, which the
// declaration builders insist on. The constructor uses EXPECT_TRUE because the ASSERT macros
// return from the function and cannot be used in a constructor.
struct Register {
  TestApp t;
  std::string co;
  Register() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    EXPECT_TRUE(t.call("update_company", {{"id", co},
                                          {"input",
                                           {{"legalRepLastName", "Popescu"},
                                            {"legalRepFirstName", "Maria"},
                                            {"legalRepFunction", "Administrator"}}}})
                    .ok);
  }
  // Extra fields are copied over the base input last, so a test can add optional fields or replace
  // one of the three given here.
  cmd::Reply create(const std::string& date, const std::string& gross, Json extra = Json::object()) {
    Json in = {{"companyId", co}, {"distributionDate", date}, {"grossAmount", gross}};
    for (auto& [k, v] : extra.items()) in[k] = v;
    return t.call("create_dividend", {{"input", in}});
  }
  // For tests that only need the row to exist. A refusal is reported with the full reply and gives
  // an empty id, so the test carries on to its own checks.
  std::string create_id(const std::string& date, const std::string& gross, Json extra = Json::object()) {
    auto r = create(date, gross, std::move(extra));
    EXPECT_TRUE(r.ok) << compact(r.value);
    return r.ok ? r.value["id"].get<std::string>() : "";
  }
};

}  // namespace

TEST(DividendRegister, JsonFormHasItsEighteenKeysInOrder) {
  Register r;
  // The tax is 10% of 1234.57, that is 123.457, stored as 123.46, and the net is the difference,
  // 1111.11. The deadline follows the payment, not the distribution: paid in April, due on 25 May.
  auto c = r.create("2025-03-10", "1234.57",
                    {{"paymentDate", "2025-04-02"}, {"shareholder", "Ion"}, {"beneficiaryCnp", kCnp1},
                     {"note", "AGA"}});
  ASSERT_TRUE(c.ok) << compact(c.value);
  const std::string id = c.value["id"];
  // Comparing the compact text instead of parsed values makes the order of the keys part of the
  // check, along with nulls written out for absent fields.
  EXPECT_EQ(compact(c.value),
            R"({"id":")" + id + R"(","companyId":")" + r.co +
                R"(","distributionDate":"2025-03-10","paymentDate":"2025-04-02","grossAmount":"1234.57",)"
                R"("taxRate":10,"taxAmount":"123.46","netAmount":"1111.11","interim2025":false,"shareholder":"Ion",)"
                R"("beneficiaryCnp":"1800101123450","beneficiaryResident":true,"beneficiaryType":"PF",)"
                R"("beneficiaryCountry":null,"beneficiaryForeignTaxId":null,"exemptArt434":false,"note":"AGA",)"
                R"("taxDeadline":"2025-05-25"})");
  const auto list = r.t.call("list_dividends", {{"companyId", r.co}});
  ASSERT_TRUE(list.ok);
  // The list must give a dividend in exactly the form that creating it returned.
  EXPECT_EQ(compact(list.value), "[" + compact(c.value) + "]");
  // A stored interim flag of 2 reads as true; blanks around a stored payment
  // date are kept in the answer and read for the deadline.
  exec(r.t, "UPDATE dividends SET interim_2025 = 2, payment_date = ' 2025-05-02 ' WHERE id = '" + id + "'");
  const auto again = r.t.call("list_dividends", {{"companyId", r.co}});
  EXPECT_EQ(again.value[0]["interim2025"], true);
  EXPECT_EQ(again.value[0]["paymentDate"], " 2025-05-02 ");
  EXPECT_EQ(again.value[0]["taxDeadline"], "2025-06-25");
}

TEST(DividendRegister, DeleteChecksTheDistributionMonthEvenWithoutAJournal) {
  Register r;
  const auto id = r.create_id("2025-03-10", "100");
  // The journal gone (as a cleanup might leave it): the distribution's month still guards the row.
  exec(r.t, "DELETE FROM gl_journal WHERE source_id = '" + id + "'");
  // The lock has to come after the dividend is created, because creating one in a locked month is
  // itself refused.
  ASSERT_TRUE(r.t.call("lock_period", {{"companyId", r.co}, {"period", "2025-03"}}).ok);
  EXPECT_EQ(r.t.call_text("delete_dividend", {{"id", id}, {"companyId", r.co}}),
            validation("Perioada martie 2025 este blocată manual — dividendul nu poate fi șters. Deblocați "
                       "perioada pentru a înregistra o corecție."));
  EXPECT_EQ(q_int(r.t, "SELECT COUNT(*) FROM dividends"), 1);
}

TEST(DividendRegister, AFailedPostingLeavesNoRow) {
  Register r;
  // The trigger makes the insert on account 446 fail halfway through the posting. Both tables must
  // then be empty, which holds only if the dividend and its journal share one transaction. The
  // caller gets the general database error, not the text raised by the trigger.
  exec(r.t, "CREATE TRIGGER fail_446 BEFORE INSERT ON gl_entry WHEN NEW.account_code = '446' "
            "BEGIN SELECT RAISE(ABORT, 'injected'); END");
  EXPECT_EQ(r.create("2025-03-10", "100").value, Json::parse(kDatabase));
  EXPECT_EQ(q_int(r.t, "SELECT COUNT(*) FROM dividends"), 0);
  EXPECT_EQ(q_int(r.t, "SELECT COUNT(*) FROM gl_journal"), 0);
}

// Twenty creates for the same month run against one lock. No fixed number of them has to succeed;
// what must hold is that each one is either posted in full or refused with the exact lock message,
// and that none begun after the lock gets through.
TEST(DividendRegister, ParallelCreatesRacingAMonthLockEachPostOrAreRefused) {
  Register r;
  const std::string refused = validation(
      "Perioada martie 2025 este blocată manual — nota contabilă nu poate fi postată. Deblocați perioada "
      "pentru a înregistra o corecție.");
  constexpr int kCreates = 20;
  std::vector<std::string> answers(kCreates);
  std::vector<int> after_lock(kCreates, 0);  // not vector<bool>: each thread writes its own element
  std::atomic<bool> locked{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kCreates; ++i)
    threads.emplace_back([&, i] {
      // The flag is read before the command starts. A 1 means the lock was already in force, so
      // the create must be refused. A 0 proves nothing, since the lock may still arrive while the
      // command runs.
      after_lock[i] = locked.load() ? 1 : 0;
      // The days run from 01 to 20, padded to two digits: i = 8 gives 2025-03-09 and i = 9 gives
      // 2025-03-10. All of them fall in the month being locked.
      Json in = {{"companyId", r.co}, {"distributionDate", "2025-03-" + std::string(i < 9 ? "0" : "") +
                                                                   std::to_string(i + 1)},
                 {"grossAmount", std::to_string(100 + i) + ".37"}};
      answers[i] = r.t.call_text("create_dividend", {{"input", in}});
    });
  std::thread locker([&] {
    EXPECT_TRUE(r.t.call("lock_period", {{"companyId", r.co}, {"period", "2025-03"}}).ok);
    // Set only after lock_period has returned. Setting it earlier would mark creates as late while
    // they could still rightly succeed.
    locked = true;
  });
  for (auto& th : threads) th.join();
  locker.join();
  int ok = 0;
  for (int i = 0; i < kCreates; ++i) {
    // Any answer other than the exact refusal is taken for a created dividend. An unexpected error
    // has no id to read, so it fails the test in the lines below instead of passing as a refusal.
    if (answers[i] == refused) continue;
    EXPECT_FALSE(after_lock[i]) << "created after the lock: " << answers[i];
    const auto id = Json::parse(answers[i])["id"].get<std::string>();
    ++ok;
    EXPECT_EQ(q_int(r.t, "SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
                         "j.source_id = '" + id + "'"),
              3);
    // Each amount is turned into whole hundredths before summing, 100.37 into 10037, so that debit
    // minus credit can be compared with exactly 0 without floating-point remainders.
    EXPECT_EQ(q_int(r.t, "SELECT SUM(CAST(ROUND(CAST(e.debit AS REAL) * 100) AS INTEGER)) - "
                         "SUM(CAST(ROUND(CAST(e.credit AS REAL) * 100) AS INTEGER)) FROM gl_entry e JOIN gl_journal j "
                         "ON j.id = e.journal_pk WHERE j.source_id = '" + id + "'"),
              0);
  }
  // Rows and journals must both match the number of successes, which shows that the refused
  // creates left nothing behind in either table.
  EXPECT_EQ(q_int(r.t, "SELECT COUNT(*) FROM dividends"), ok);
  EXPECT_EQ(q_int(r.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'DIVIDEND'"), ok);
  // All the creates may have won the race, so one more attempt after it confirms that the lock
  // really holds.
  EXPECT_EQ(r.t.call_text("create_dividend", {{"input", {{"companyId", r.co}, {"distributionDate", "2025-03-31"},
                                                         {"grossAmount", "1"}}}}),
            refused);
}

// ---- exports ---------------------------------------------------------------------

namespace {

// The fake validator program is looked up in the directory of the running test program.
fs::path fake_java() { return fs::path(test_paths::program).parent_path() / "tavorin_fake_duk"; }

// Adds a validator kit, an output folder and two dividends to the register. Ion is a resident with
// a CNP and so belongs in D205. Hans is a non-resident with no country, so D207 is refused until a
// test gives him one.
struct Exports : Register {
  fs::path kit, out;
  Exports() {
    kit = t.dir() / "kit";
    fs::create_directories(kit / "duk" / "lib");
    std::ofstream(kit / "duk" / "DUKIntegrator.jar") << "jar";
    std::ofstream(kit / "duk" / "lib" / "D205Validator.jar") << "jar";
    // The output folder lies beside the application's directory, not inside it, which is why the
    // destructor removes it. The end of the company id keeps its name distinct between tests; the
    // id must have at least 8 characters.
    out = t.dir().parent_path() / ("div-out-" + co.substr(co.size() - 8));
    fs::create_directories(out);
    db::put_setting(t.pool(), "duk_root", kit.string());
    db::put_setting(t.pool(), "duk_java_path", fake_java().string());
    create_id("2025-03-10", "1000", {{"shareholder", "Ion"}, {"beneficiaryCnp", kCnp1}});
    create_id("2025-04-10", "500", {{"shareholder", "Hans"}, {"beneficiaryResident", false}});
  }
  // The overload with an error code is used so that a failed removal does not throw out of the
  // destructor.
  ~Exports() {
    std::error_code ec;
    fs::remove_all(out, ec);
  }
  // The word in this file decides how the fake validator answers. Opening the stream truncates the
  // file, so each call replaces the scenario before it.
  void scenario(const std::string& s) { std::ofstream(kit / "scenario") << s; }
  // skipDukOverride stands beside params in the arguments, not inside it.
  cmd::Reply d205(const std::string& dest, bool skip = false, int year = 2025) {
    return t.call("export_d205_official",
                  {{"params", {{"companyId", co}, {"year", year}, {"destPath", dest}, {"isRectificative", false}}},
                   {"skipDukOverride", skip}});
  }
  cmd::Reply d207(const std::string& dest, bool rect = false) {
    return t.call("export_d207_official",
                  {{"params", {{"companyId", co}, {"year", 2025}, {"destPath", dest}, {"isRectificative", rect}}}});
  }
  std::int64_t filings(const std::string& kind) {
    return q_int(t, "SELECT COUNT(*) FROM declaration_filings WHERE kind = '" + kind + "' AND company_id = '" + co +
                        "'");
  }
};

}  // namespace

TEST(DividendExports, D205FollowsTheValidatorAndTheOverride) {
  Exports e;
  const auto dest = (e.out / "d205.xml").string();
  e.scenario("errors");
  auto r = e.d205(dest);
  // A file rejected by the validator is still a successful command. The reply tells the outcome
  // through written, dukPassed and the issues, with an empty path, and neither a file nor a filing
  // is left.
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["written"], false);
  EXPECT_EQ(r.value["path"], "");
  EXPECT_EQ(r.value["dukAvailable"], true);
  EXPECT_EQ(r.value["dukPassed"], false);
  ASSERT_EQ(r.value["issues"].size(), 1u);
  EXPECT_FALSE(fs::exists(dest));
  EXPECT_EQ(e.filings("D205"), 0);
  const auto issues = r.value["issues"];

  // The override does not skip the validation: the file is written, but dukPassed stays false and
  // the same issues come back.
  r = e.d205(dest, true);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["written"], true);
  EXPECT_EQ(r.value["path"], dest);
  EXPECT_EQ(r.value["dukPassed"], false);
  EXPECT_EQ(r.value["issues"], issues);
  const auto preview = e.t.call("preview_d205_xml", {{"companyId", e.co}, {"year", 2025}, {"isRectificative", false}});
  ASSERT_TRUE(preview.ok);
  EXPECT_EQ(slurp(dest), preview.value.get<std::string>());  // the preview is the file, no BOM
  EXPECT_EQ(slurp(dest).substr(0, 5), "<?xml");

  e.scenario("ok");
  r = e.d205(dest);
  EXPECT_EQ(r.value["written"], true);
  EXPECT_EQ(r.value["dukPassed"], true);
  // The filings so far come from the override and from the run that passed; the rejected export
  // added none. Exporting to the same path twice still counts as two filings.
  EXPECT_EQ(e.filings("D205"), 2);
  // The period of a filing is the year alone, and the next check shows that exporting locks no
  // period.
  EXPECT_EQ(q_text(e.t, "SELECT group_concat(period, ',') FROM declaration_filings"), "2025,2025");
  EXPECT_EQ(q_int(e.t, "SELECT COUNT(*) FROM period_locks"), 0);

  // Warnings only: written, passed, the warnings in the reply.
  e.scenario("warnings");
  r = e.d205(dest);
  EXPECT_EQ(r.value["written"], true);
  EXPECT_EQ(r.value["dukPassed"], true);
  ASSERT_EQ(r.value["issues"].size(), 2u);
  EXPECT_EQ(r.value["issues"][0]["severity"], "warning");

  // Not installed: written, dukAvailable false.
  db::put_setting(e.t.pool(), "duk_root", "");
  r = e.d205((e.out / "d205b.xml").string());
  EXPECT_EQ(r.value["written"], true);
  EXPECT_EQ(r.value["dukAvailable"], false);
  EXPECT_EQ(r.value["dukPassed"], false);

  // The stand-in that never answers: its own error, nothing written.
  db::put_setting(e.t.pool(), "duk_root", e.kit.string());
  // The limit is cut to one second so the test does not wait long; the same number appears in the
  // expected message.
  db::put_setting(e.t.pool(), "duk_timeout_s", "1");
  e.scenario("endless");
  EXPECT_EQ(e.t.call_text("export_d205_official",
                          {{"params", {{"companyId", e.co}, {"year", 2025}, {"destPath", (e.out / "t.xml").string()},
                                       {"isRectificative", false}}},
                           {"skipDukOverride", false}}),
            R"({"kind":"Other","message":"DUKIntegrator nu a răspuns în 1 s."})");
  EXPECT_FALSE(fs::exists(e.out / "t.xml"));
  // 2024: the builder's refusal, no file, no filing.
  EXPECT_EQ(e.t.call_text("export_d205_official",
                          {{"params", {{"companyId", e.co}, {"year", 2024}, {"destPath", (e.out / "x.xml").string()},
                                       {"isRectificative", false}}},
                           {"skipDukOverride", false}}),
            validation("D205: nu există beneficiari de dividende cu CNP pentru anul selectat."));
  // Four filings: the override, the clean pass, the one with warnings and the one without an
  // installed validator. The rejection, the timeout and the 2024 refusal add nothing.
  EXPECT_EQ(e.filings("D205"), 4);
}

TEST(DividendExports, DestinationsAreRefusedBeforeAnyRead) {
  Exports e;
  // Each path breaks one rule. Joining paths does not normalise them, so the ".." in the last case
  // reaches the command as written.
  struct Case {
    std::string dest;
    std::string message;
  } cases[] = {
      {(e.out / "d.pdf").string(), "Extensie fișier nepermisă: .pdf. Permise: csv, xlsx, xml, txt, zip."},
      {"d205.xml", "Calea trebuie să fie absolută."},
      {"//server/share/d205.xml", "Locațiile de rețea (UNC/SMB) nu sunt permise."},
      {(e.out / ".." / "d205.xml").string(), "Calea nu poate conține componente '..'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dest);
    // Both commands must refuse with the same texts. Hans still has no country, so getting the
    // path message for D207 shows that the path is checked before the declaration is built.
    for (const char* cmd : {"export_d205_official", "export_d207_official"}) {
      Json args = {{"params",
                    {{"companyId", e.co}, {"year", 2025}, {"destPath", c.dest}, {"isRectificative", false}}}};
      if (std::string(cmd) == "export_d205_official") args["skipDukOverride"] = false;
      EXPECT_EQ(e.t.call_text(cmd, args), validation(c.message)) << cmd;
    }
  }
  EXPECT_EQ(q_int(e.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
}

TEST(DividendExports, D207IsWrittenUnvalidatedAndFiledOncePerExport) {
  Exports e;
  const auto dest = (e.out / "d207.xml").string();
  // Without a country the builder refuses: no file, no filing.
  EXPECT_EQ(e.t.call_text("export_d207_official",
                          {{"params", {{"companyId", e.co}, {"year", 2025}, {"destPath", dest}, {"isRectificative", false}}}}),
            validation("D207: beneficiarul nerezident „Hans” nu are țara de rezidență (Stat_R) — completați codul de "
                       "țară (ex. DE, FR, NL)."));
  EXPECT_FALSE(fs::exists(dest));
  const auto list = e.t.call("list_dividends", {{"companyId", e.co}});
  // Hans has the later distribution and comes first in the list.
  const std::string hans = list.value[0]["id"];
  ASSERT_TRUE(e.t.call("update_dividend_beneficiary",
                       {{"update", {{"id", hans}, {"companyId", e.co}, {"beneficiaryCountry", "de"}}}})
                  .ok);
  // An older file already stands at the destination. The comparison with the preview further down
  // shows that it is replaced entirely.
  std::ofstream(dest) << "vechi";
  auto r = e.d207(dest, true);
  ASSERT_TRUE(r.ok) << compact(r.value);
  // The kit is installed, yet dukAvailable is false: D207 is written without going through the
  // validator.
  EXPECT_EQ(compact(r.value), R"({"path":")" + dest + R"(","written":true,"dukAvailable":false,"dukPassed":false,"issues":[]})");
  const auto preview = e.t.call("preview_d207_xml", {{"companyId", e.co}, {"year", 2025}, {"isRectificative", true}});
  EXPECT_EQ(slurp(dest), preview.value.get<std::string>());
  EXPECT_NE(slurp(dest).find("d_rec=\"1\""), std::string::npos);
  // The country was entered as "de" and is written in capitals.
  EXPECT_NE(slurp(dest).find("Stat_R=\"DE\""), std::string::npos);
  r = e.d207(dest);
  EXPECT_EQ(e.filings("D207"), 2);
  // Two exports in quick succession can carry the same time, so rowid settles their order.
  EXPECT_EQ(q_text(e.t, "SELECT group_concat(period || ':' || is_rectificative, ',') FROM (SELECT * FROM "
                        "declaration_filings ORDER BY filed_at, rowid)"),
            "2025:1,2025:0");
  EXPECT_EQ(q_int(e.t, "SELECT COUNT(*) FROM period_locks"), 0);
}
