// The pure rules of D394 as tables: partner kinds, rate keys and declared
// rates, art. 331 codes, declared periods, and what the sections and the
// writer make of small sets of groups.
#include <gtest/gtest.h>

#include "declarations/d394/d394.h"
#include "support/fiscal_code.h"
#include "support/app_fixture.h"

using namespace tavorin;
namespace d394 = tavorin::decl::d394;

namespace {

dates::Date day(int y, unsigned m, unsigned d) {
  return dates::Date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

// Builds a group from amounts given as text. The braces fill the fields in their declared order,
// so reordering PartnerGroup would shift these values. Registration is set to true here; a test
// that needs an unregistered partner changes it afterwards.
d394::PartnerGroup group(const char* cui, const char* cat, const char* rate, const char* base, const char* vat,
                         std::uint64_t n = 1, std::optional<std::string> code = std::nullopt) {
  d394::PartnerGroup g{cui, "Partener", cat, rate, n, base, vat, std::move(code)};
  g.vat_registered = true;
  return g;
}

// The least a submission needs in these tests: a type, monthly unless given, and an activity code.
// The rest keeps its defaults, which the writer test relies on.
d394::Submission sub(const char* tip = "L") {
  d394::Submission s;
  s.tip_d394 = tip;
  s.caen = "6201";
  return s;
}

// Shows an absent amount as "-", so the expected rows can tell it from a real 0.
std::string opt(const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : "-"; }

}  // namespace

// The kind here follows from the shape of the code alone: 1 for a Romanian code, with or without
// RO, 2 for other codes such as one with a leading zero or eleven digits, 3 for none, 4 for a
// foreign prefix. The check digit is not tested at this point: 12345678 fails it and is still kind
// 1.
TEST(D394Rules, PartnerKindsAndCodes) {
  struct Case {
    const char* cui;
    int kind;
    const char* stripped;
  } cases[] = {{"RO 12345678", 1, "12345678"}, {"ro12345678", 1, "12345678"}, {" RO12345678 ", 1, "12345678"},
               {"RO", 3, ""},                  {"", 3, ""},                   {"   ", 3, ""},
               {"R1234", 2, "R1234"},          {"1", 2, "1"},                 {"12345678901", 2, "12345678901"},
               {"0123", 2, "0123"},            {"DE123456789", 4, "DE123456789"}, {"de1", 4, "de1"},
               {"18547290", 1, "18547290"}};
  for (const auto& c : cases) {
    EXPECT_EQ(d394::partner_kind(c.cui), c.kind) << c.cui;
    EXPECT_EQ(fiscal::without_ro_prefix(c.cui), c.stripped) << c.cui;
  }
  // The prefix counts as part of the text: ten characters give seven stars and the last three
  // digits. A text of three characters has nothing left to mask.
  EXPECT_EQ(d394::masked_code("RO18547290"), "*******290");
  EXPECT_EQ(d394::masked_code("290"), "290");
}

// The form's partner types go by VAT registration: 1 a person registered for
// VAT in Romania, 2 one not registered, whatever the shape of its code.
TEST(D394Rules, SalePartnerTypeGoesByVatRegistration) {
  struct Case {
    const char* cui;
    bool registered;
    int kind;
  } cases[] = {{"RO18547290", true, 1}, {"18547290", true, 1},   {"18547290", false, 2}, {"", false, 2},
               {"0123", true, 2},       {"DE123456789", false, 4}};
  for (const auto& c : cases) {
    auto g = group(c.cui, "S", "21", "100", "21");
    g.vat_registered = c.registered;
    EXPECT_EQ(d394::sale_partner_kind(g), c.kind) << c.cui << " " << c.registered;
  }
}

TEST(D394Rules, RateKeysDeclaredRatesAndCodes) {
  // Different spellings of a rate must meet in one key, or one partner's amounts would split into
  // several groups. A value below one is read as a share, so 0.19 becomes 19, while 1 stays one
  // percent; 5.5 rounds up to 6 and unreadable text becomes 0.
  struct Key {
    const char* stored;
    const char* key;
  } keys[] = {{"19", "19"}, {"19.00", "19"}, {"19.0", "19"}, {"0.19", "19"}, {"5.5", "6"}, {"1", "1"},
              {"0", "0"},   {"abc", "0"},    {"", "0"},      {" 9 ", "9"},   {"-5", "-5"}};
  for (const auto& k : keys) EXPECT_EQ(d394::rate_key(k.stored), k.key) << k.stored;

  // A rate that cannot be used is replaced by the standard rate at the period's start, 19 in July
  // 2025 and 21 in August. fell_back is set only for a readable number that is not a declared
  // rate, such as 7; text that is no number, or overflows, takes the standard rate without the
  // flag.
  struct Rate {
    const char* text;
    dates::Date start;
    int cota;
    bool fell_back;
  } rates[] = {{"19", day(2025, 7, 1), 19, false}, {"0", day(2025, 7, 1), 0, false},
               {"7", day(2025, 7, 1), 19, true},   {"7", day(2025, 8, 1), 21, true},
               {"abc", day(2025, 8, 1), 21, false}, {"", day(2025, 7, 1), 19, false},
               {"+", day(2025, 7, 1), 19, false},  {" +24 ", day(2025, 7, 1), 24, false},
               {"99999999999999999999", day(2025, 7, 1), 19, false}};
  for (const auto& r : rates) {
    const auto got = d394::parse_vat_rate(r.text, r.start);
    EXPECT_EQ(got.cota, r.cota) << r.text;
    EXPECT_EQ(got.fell_back, r.fell_back) << r.text;
  }

  using F = d394::CodeRead::Fallback;
  // Code 22 stands in whenever no usable code is given. A missing or blank code is the normal case
  // and raises no fallback; a number outside the list and a text that is no number are told apart.
  struct Code {
    std::optional<std::string> text;
    std::int64_t code;
    F fallback;
  } codes[] = {{std::nullopt, 22, F::None}, {" ", 22, F::None},      {"25", 25, F::None},
               {"1005", 1005, F::None},     {"10086000", 10086000, F::None}, {"21", 22, F::Unlisted},
               {"x1", 22, F::Unreadable},   {"-", 22, F::Unreadable}};
  for (const auto& c : codes) {
    const auto got = d394::parse_art331_code(c.text);
    EXPECT_EQ(got.code, c.code) << c.text.value_or("(none)");
    EXPECT_EQ(got.fallback, c.fallback) << c.text.value_or("(none)");
  }
}

// A period must match the calendar bounds of its type, not just its length: April to September is
// six months but no half-year. An impossible date, such as 29 February 2025, is refused earlier
// with the format message.
TEST(D394Rules, DeclaredPeriodsAreExactlyTheTypesBounds) {
  struct Case {
    const char* tip;
    const char* from;
    const char* to;
    const char* months;  // or the refusal
  } cases[] = {
      {"L", "2025-03-01", "2025-03-31", "2025-03"},
      {"T", "2025-04-01", "2025-06-30", "2025-04 2025-05 2025-06"},
      {"S", "2025-07-01", "2025-12-31", "2025-07 2025-08 2025-09 2025-10 2025-11 2025-12"},
      {"A", "2024-01-01", "2024-12-31", "12 months"},
      {"T", "2025-04-01", "2025-04-30", "Perioada 2025-04-01 – 2025-04-30 nu corespunde tipului D394 «T»."},
      {"L", "2025-03-02", "2025-03-31", "Perioada 2025-03-02 – 2025-03-31 nu corespunde tipului D394 «L»."},
      {"S", "2025-04-01", "2025-09-30", "Perioada 2025-04-01 – 2025-09-30 nu corespunde tipului D394 «S»."},
      {"L", "2025-02-01", "2025-02-29", "period_to '2025-02-29' nu este în formatul YYYY-MM-DD."},
      {"L", "2025-13-01", "2025-02-28", "period_from '2025-13-01' nu este în formatul YYYY-MM-DD."},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      const auto m = d394::declared_months(c.tip, c.from, c.to);
      // A year is shortened to its count, which keeps the table readable; its single months are
      // not compared.
      if (m.size() == 12) {
        got = "12 months";
      } else {
        for (const auto& x : m) got += (got.empty() ? "" : " ") + x;
      }
    } catch (const AppError& e) {
      got = e.text();
    }
    EXPECT_EQ(got, c.months) << c.tip << " " << c.from;
  }
}

// Sends a small mixed set of sales and purchases through the classification once, then checks the
// rows, counts and summaries that come from it. The expected values depend on one another, so a
// changed input group shifts several of them.
TEST(D394Rules, RowsSummariesAndTheirPresence) {
  d394::D394Data data;
  // Amounts are rounded to whole units, halves away from zero: 1000.50 becomes 1001 and -100.50
  // becomes -101. RO12345678 fails the check digit, so its sale moves to type 2 and its purchase
  // becomes an LS row at rate 0 without VAT.
  data.partners = {group("RO18547290", "S", "19", "1000.50", "190.10", 2), group("RO18547290", "S", "9", "-100.50", "-9.04"),
                   group("RO18547290", "AE", "0", "500", "0", 1, "25"), group("DE1", "AE", "0", "70", "0"),
                   group("", "Z", "0", "10", "0"), group("RO12345678", "S", "19", "100", "0.49")};
  data.purchase_partners = {group("RO18547290", "AE", "19", "60", "11.40"), group("RO12345678", "S", "19", "150", "28.5"),
                            group("", "AE", "19", "30", "5.70"), group("0123", "AE", "19", "1", "0.19")};
  data.declared_sales_invoice_count = 5;
  std::vector<decl::PreflightIssue> warnings;
  auto s = sub("T");
  s.sistem_tva = true;
  s.solicit = true;
  s.op_efectuate = true;
  s.cash_rows = {d394::CashRow{5, 100, 5}, d394::CashRow{0, 7}, d394::CashRow{9}};
  const auto x = d394::classify_d394_sections(data, s, day(2025, 5, 1), warnings);

  std::vector<std::string> rows;
  for (const auto& r : x.op1)
    rows.push_back(r.tip + " " + std::to_string(r.tip_partener) + " " + std::to_string(r.cota) + " " + r.cui_p + " " +
                   std::to_string(r.baza) + " " + opt(r.tva) + " " +
                   (r.op11.empty() ? "-" : std::to_string(r.op11[0].cod_pr) + "/" + opt(r.op11[0].tva_pr)));
  EXPECT_EQ(rows, (std::vector<std::string>{"L 1 19 18547290 1001 190 -", "L 1 9 18547290 -101 -9 -",
                                            "V 1 0 18547290 500 - 25/-", "V 4 0 DE1 70 - -",
                                            "L 2 19 12345678 100 - -", "C 1 19 18547290 60 11 22/11",
                                            "LS 2 0 12345678 150 - -", "C 3 19  30 6 -"}));
  // Z left out, the 0123 reverse charge left out, two check-digit demotions.
  ASSERT_EQ(warnings.size(), 4u);
  // The code 18547290 stands in four rows but counts once for type 1. Type 2 gives 2, although
  // both its rows carry the same code, and type 3 gives 0, its one row having none.
  EXPECT_EQ(x.nr_cui1, 1);
  EXPECT_EQ(x.nr_cui2, 2);
  EXPECT_EQ(x.nr_cui3, 0);
  EXPECT_EQ(x.nr_cui4, 1);
  // A quarterly submission reports the last month of its quarter, so a start in May gives 6.
  EXPECT_EQ(x.luna, 6);
  EXPECT_EQ(x.an, 2025);
  // 100 + 5, base plus VAT of the cash row at 5 %; the 7 entered at rate 0 is not in the sum.
  EXPECT_EQ(x.incasari_i1, 105);
  EXPECT_EQ(x.efectuat, 1);
  EXPECT_EQ(x.nr_facturi, 5);
  ASSERT_EQ(x.serie_facturi.size(), 2u);
  EXPECT_EQ(opt(x.tva_col[4]), "190");  // 19 %
  EXPECT_EQ(opt(x.tva_col[5]), "-9");   // 9 %
  EXPECT_EQ(opt(x.tva_col[0]), "-");
  EXPECT_EQ(opt(x.tva_ded[4]), "-");    // "C" rows are not deductions here

  std::vector<std::string> r1;
  for (const auto& e : x.rezumat1) {
    std::string present;
    // Only values that are present are printed, so the expected text fixes which attributes exist
    // for each partner type and rate, as well as their amounts.
    for (const auto& [name, v] : e.values)
      if (v) present += name + "=" + std::to_string(*v) + " ";
    for (const auto& d : e.detaliu)
      present += "bun" + std::to_string(d.bun) + " " + opt(d.nr_liv_v) + "," + opt(d.baza_liv_v) + "," +
                 opt(d.nr_achiz_c) + "," + opt(d.baza_achiz_c) + "," + opt(d.tva_achiz_c);
    r1.push_back(std::to_string(e.tip_partener) + "/" + std::to_string(e.cota) + ": " + present);
  }
  EXPECT_EQ(r1, (std::vector<std::string>{
                    "1/0: facturiLS=0 bazaLS=0 facturiAS=0 bazaAS=0 facturiV=1 bazaV=500 bun25 1,500,-,-,-",
                    "1/9: facturiL=1 bazaL=-101 tvaL=-9 facturiA=0 bazaA=0 tvaA=0 facturiAI=0 bazaAI=0 tvaAI=0 "
                    "facturiC=0 bazaC=0 tvaC=0 ",
                    "1/19: facturiL=2 bazaL=1001 tvaL=190 facturiA=0 bazaA=0 tvaA=0 facturiAI=0 bazaAI=0 tvaAI=0 "
                    "facturiC=1 bazaC=60 tvaC=11 bun22 -,-,1,60,11",
                    "2/0: ", "2/19: facturiL=1 bazaL=100 tvaL=0 ", "3/19: facturiL=0 bazaL=0 tvaL=0 facturiC=1 bazaC=30 tvaC=6 ",
                    "4/0: facturiLS=0 bazaLS=0 "}));
  ASSERT_EQ(x.rezumat2.size(), 3u);  // 5 (cash only), 9, 19; the zero cash row at 9 adds nothing
  EXPECT_EQ(x.rezumat2[0].cota, 5);
  EXPECT_EQ(x.rezumat2[0].cash.baza_i1, 100);
  // The summary by rate adds up the partner types: 1001 + 100 on sales. The purchases below are
  // the two reverse charges, 60 + 30; the LS purchase of 150 sits at rate 0, which has no entry
  // here.
  EXPECT_EQ(x.rezumat2[2].baza_l, 1101);
  EXPECT_EQ(x.rezumat2[2].baza_a, 90);
  // The control total adds the four partner counts to the sale and purchase bases of the summaries
  // by rate, 1094 here; VAT and cash takings stay out of it.
  EXPECT_EQ(x.total_plata_a, 1 + 2 + 0 + 1 + (-101) + 1101 + 90);
}

// Writes the same company and submission twice, first with empty sections and then with rows, so
// any difference in the output comes from the sections.
TEST(D394Rules, WriterLayout) {
  db::Company c;
  c.cui = " ro12345678 ";
  c.legal_name = std::string(250, 'N');
  c.address = "Str. 1";
  c.county = "Cluj";
  const auto version = decl::schema_version_for(decl::DeclFormKind::D394, day(2025, 3, 1));
  d394::Sections s;
  s.luna = 3;
  s.an = 2025;
  const std::string empty = d394::write_d394_official_xml(s, sub(), c, version);
  EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 4);
  EXPECT_TRUE(empty.ends_with("</declaratie394>\n"));
  EXPECT_NE(empty.find(" cui=\"12345678\" "), std::string::npos);
  // A name of 250 characters is cut to 200 in the file.
  EXPECT_NE(empty.find(" den=\"" + std::string(200, 'N') + "\" "), std::string::npos);
  EXPECT_NE(empty.find(" adresa=\"Str. 1, Cluj\" "), std::string::npos);
  EXPECT_NE(empty.find(" adresaR=\"Str. 1, Cluj\" "), std::string::npos);
  EXPECT_NE(empty.find(" op_efectuate=\"0\" "), std::string::npos);
  EXPECT_EQ(empty.find("calitate_intocmit"), std::string::npos);

  d394::Rezumat2 r24, r21;
  r24.cota = 24;
  r21.cota = 21;
  s.rezumat2 = {r21, r24};
  d394::Op1Row row;
  row.tip = "C";
  row.den_p = "A & <B>";
  row.tva = 0;
  row.op11 = {d394::Op11{0, 1, 25, 10}};
  s.op1 = {row};
  const std::string x = d394::write_d394_official_xml(s, sub(), c, version);
  // The cash attributes are written for rate 21 even when zero, but not for rate 24, whose element
  // goes straight from tvaAI to bazaL_PF.
  EXPECT_NE(x.find("<rezumat2 cota=\"21\""), std::string::npos);
  EXPECT_NE(x.find("baza_incasari_i1=\"0\" tva_incasari_i1=\"0\" baza_incasari_i2=\"0\" tva_incasari_i2=\"0\" "
                   "bazaL_PF=\"0\" tvaL_PF=\"0\"/>\n  <rezumat2 cota=\"24\""),
            std::string::npos);
  EXPECT_NE(x.find("tvaAI=\"0\" bazaL_PF=\"0\" tvaL_PF=\"0\"/>\n  <op1"), std::string::npos);
  // The row has no partner code, so its attribute is left out instead of being written empty. VAT
  // was set to 0, not left unset, and therefore appears.
  EXPECT_NE(x.find("  <op1 tip=\"C\" tip_partener=\"1\" cota=\"0\" denP=\"A &amp; &lt;B&gt;\" nrFact=\"0\" baza=\"0\" "
                   "tva=\"0\">\n    <op11 nrFactPR=\"1\" codPR=\"25\" bazaPR=\"10\" tvaPR=\"0\"/>\n  </op1>\n"),
            std::string::npos)
      << x;
  // The submission is the same one that gave 0 above; filled sections are enough to turn the flag
  // to 1.
  EXPECT_NE(x.find(" op_efectuate=\"1\" "), std::string::npos);
}
