// One rule decides how a purchase's VAT is declared, from where its supplier
// is established and the line's category: an EU supplier's reverse-charge
// service is an intra-Community acquisition of services (Cod fiscal art.
// 278(2), 307(2)), the domestic reverse charge (art. 331) is a Romanian
// supplier's, and a K line from a supplier of no other member state is
// flagged before filing. The VAT return, D390 and D394 all follow it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include "declarations/d300.h"
#include "invoices/reverse_charge.h"
#include "support/decimal.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using invoicing::PurchaseVatTreatment;

namespace {

TEST(PurchaseVatTreatment, TheSuppliersPlaceAndTheLinesCategoryDecide) {
  struct Case {
    const char* code;
    const char* category;
    const char* kind;
    PurchaseVatTreatment want;
  };
  const Case cases[] = {
      {"ATU13585627", "AE", "goods", PurchaseVatTreatment::IntraEuServices},
      {" el 094259216 ", "AE", "", PurchaseVatTreatment::IntraEuServices},
      {"RO18547290", "AE", "goods", PurchaseVatTreatment::DomesticReverseCharge},
      {"18547290", "AE", "goods", PurchaseVatTreatment::DomesticReverseCharge},
      {"", "AE", "goods", PurchaseVatTreatment::DomesticReverseCharge},
      {"CHE116281710", "AE", "goods", PurchaseVatTreatment::ReverseChargeOutsideEu},
      {"DE811569869", "K", "goods", PurchaseVatTreatment::IntraEuGoods},
      {"DE811569869", "K", "", PurchaseVatTreatment::IntraEuGoods},
      {"FR40303265045", "K", "services", PurchaseVatTreatment::IntraEuServices},
      {"RO18547290", "K", "goods", PurchaseVatTreatment::IntraEuNotFromMemberState},
      {"18547290", "K", "services", PurchaseVatTreatment::IntraEuNotFromMemberState},
      {"US123456789", "K", "goods", PurchaseVatTreatment::IntraEuNotFromMemberState},
      {"ATU13585627", "S", "goods", PurchaseVatTreatment::SupplierVat},
      {"RO18547290", "E", "services", PurchaseVatTreatment::SupplierVat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.category + " " + c.kind);
    EXPECT_EQ(invoicing::purchase_vat_treatment(c.code, c.category, c.kind), c.want);
  }
}

// An amount as money, whatever decimals its text was written with.
std::string lei(const Json& amount) {
  return support::parse_decimal_or_zero(amount.get<std::string>()).to_fixed(2);
}
std::string lei(const std::string& amount) { return support::parse_decimal_or_zero(amount).to_fixed(2); }

Json submission() {
  return {{"numeDeclar", ""},        {"prenumeDeclar", ""}, {"functieDeclar", ""},
          {"caen", books::kCaen},    {"banca", "Banca Transilvania"},
          {"cont", "RO49AAAA1B31007593840000"}, {"tipDecont", "L"}, {"proRata", 100}};
}

// The figure cells of the month's VAT return.
std::map<std::string, std::string> d300_cells(books::Books& b) {
  const std::string xml = b.ok("preview_d300_xml", {{"companyId", b.co},
                                                    {"periodFrom", "2026-03-01"},
                                                    {"periodTo", "2026-03-31"},
                                                    {"submission", submission()}})
                              .get<std::string>();
  const auto start = xml.find("<declaratie300");
  const std::string tag = xml.substr(start, xml.find('>', start) - start);
  std::map<std::string, std::string> out;
  static const std::regex attr(R"re((R[0-9][A-Za-z0-9_]*)="([^"]*)")re");
  for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attr); it != std::sregex_iterator(); ++it)
    out[(*it)[1]] = (*it)[2];
  return out;
}

// An Austrian software licence, 1,500 under reverse charge at 21 %: 315 owed
// and deducted as an intra-Community acquisition of services (art. 278(2),
// 307(2)): rows 7, 7.1, 20 and 20.1, and D390 type S. A Romanian supplier's
// AE waste, 2,000 at 21 %: 420 under art. 331, rows 12, 12.1, 25 and 25.1,
// and D394 type C.
TEST(PurchaseVatTreatment, AnAustrianLicenceIsAnIntraCommunityServiceAndOnlyTheDomesticOneIsRow12) {
  books::Books b;
  const auto licence = b.received().from("ATU13585627", "Software GmbH").number("AT-2026-7")
                           .line("Licență software", "1500.00", "0", "AE").date("2026-03-05").make();
  b.received().from("RO18547290", "Colector Deșeuri SRL").number("CD-3")
      .line("Deșeuri", "2000.00", "0", "AE").date("2026-03-16").make();

  const auto cells = d300_cells(b);
  for (const auto& [cell, want] : std::map<std::string, std::string>{
           {"R7_1", "1500"},   {"R7_2", "315"},     {"R7_1_1", "1500"},  {"R7_1_2", "315"},
           {"R20_1", "1500"},  {"R20_2", "315"},    {"R20_1_1", "1500"}, {"R20_1_2", "315"},
           {"R12_1", "2000"},  {"R12_2", "420"},    {"R12_1_1", "2000"}, {"R12_1_2", "420"},
           {"R25_1", "2000"},  {"R25_2", "420"},    {"R25_1_1", "2000"}, {"R25_1_2", "420"},
           {"R17_2", "735"},   {"R27_2", "735"}}) {
    const auto it = cells.find(cell);
    EXPECT_EQ(it == cells.end() ? std::string("(none)") : it->second, want) << cell;
  }
  for (const char* none : {"R5_1", "R5_2", "R18_1", "R18_2"}) EXPECT_EQ(cells.count(none), 0u) << none;

  const Json d390 = b.ok("compute_d390", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  ASSERT_EQ(d390["operations"].size(), 1u) << d390;
  const auto& op = d390["operations"][0];
  EXPECT_EQ(op["tip"], "S");
  EXPECT_EQ(op["tara"], "AT");
  EXPECT_EQ(op["codO"], "U13585627");
  EXPECT_EQ(op["baza"], 1500);

  const Json d394 = b.ok("preview_d394_xml", {{"companyId", b.co},
                                              {"periodFrom", "2026-03-01"},
                                              {"periodTo", "2026-03-31"},
                                              {"submission",
                                               {{"tipD394", "L"}, {"caen", books::kCaen}, {"telefon", "0740000000"},
                                                {"denR", "Ana Popescu"}, {"functieReprez", "ADMINISTRATOR"},
                                                {"adresaR", ""}, {"denIntocmit", ""},
                                                {"calitateIntocmit", "Reprezentant"}}}});
  const std::string x = d394["xml"];
  EXPECT_TRUE(std::regex_search(x, std::regex(R"(<op1 [^>]*tip="C"[^>]*baza="2000"[^>]*tva="420")"))) << x;
  EXPECT_FALSE(std::regex_search(x, std::regex(R"(<op1 [^>]*baza="1500")"))) << x;

  // The ledger books both alike: the VAT owed and deducted at once.
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(fixture::q_text(b.t, "SELECT group_concat(line, ', ') FROM (SELECT e.account_code || ' ' || e.debit || "
                                 "' ' || e.credit AS line FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
                                 "WHERE j.source_type = 'RECEIVED_INVOICE' AND j.source_id = '" + licence +
                                 "' ORDER BY e.record_id)"),
            "607 1500.00 0.00, 4426 315.00 0.00, 4427 0.00 315.00, 401 0.00 1500.00");
}

// The return's collected VAT (row 17) is the sales' and the VAT the company
// owes as buyer on its reverse-charge purchases (art. 307(2) for the Austrian
// licence, art. 331 for the domestic waste); the VAT it deducts (row 27) holds
// the same self-assessed VAT (art. 301): sales 1,000 × 21 % = 210, the
// licence 1,500 × 21 % = 315, the waste 2,000 × 21 % = 420, a supplier's
// invoice 500 × 21 % = 105. Collected 210 + 315 + 420 = 945, deductible
// 105 + 315 + 420 = 840, payable 945 − 840 = 105 — the VAT of the sales less
// the supplier's, as a reverse charge leaves it.
TEST(PurchaseVatTreatment, TheReturnsCollectedVatCountsTheSelfAssessedAndThePayableIsTheDifference) {
  books::Books b;
  b.invoice().line("Servicii", "1000.00", "21").date("2026-03-04").make();
  b.received().from("ATU13585627", "Software GmbH").number("AT-2026-7")
      .line("Licență software", "1500.00", "0", "AE").date("2026-03-05").make();
  b.received().from("RO18547290", "Colector Deșeuri SRL").number("CD-3")
      .line("Deșeuri", "2000.00", "0", "AE").date("2026-03-16").make();
  b.received().line("Materiale", "500.00", "21").date("2026-03-20").make();

  const Json d = b.ok("compute_d300", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  for (const auto& [field, want] : std::map<std::string, std::string>{{"salesVat", "210.00"},
                                                                      {"selfAssessedVat", "735.00"},
                                                                      {"totalVat", "945.00"},
                                                                      {"totalDeductibleVat", "840.00"},
                                                                      {"netVat", "105.00"}})
    EXPECT_EQ(lei(d[field]), want) << field << " " << d;
  const auto cells = d300_cells(b);
  EXPECT_EQ(cells.at("R17_2"), "945");
  EXPECT_EQ(cells.at("R27_2"), "840");
  EXPECT_EQ(cells.at("R34_2"), "105");

  // The ledger collected the same VAT on 4427.
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(fixture::q_text(b.t, "SELECT printf('%.2f', SUM(CAST(e.credit AS REAL) - CAST(e.debit AS REAL))) FROM "
                                 "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                                 "' AND e.account_code = '4427'"),
            "945.00");

  // The informative file pays the collected VAT less the deductible, and a
  // deductible VAT typed instead of the books' is taken from the same figure.
  const auto dir = b.t.dir().parent_path() / ("d300-" + b.t.dir().filename().string());
  std::filesystem::create_directories(dir);
  const std::string dest = (dir / "d300.xml").string();
  b.ok("export_d300", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"},
                       {"destPath", dest}, {"manualDeductibleVat", "800"}});
  std::ifstream in(dest);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(xml, m, std::regex("<TotalTVAColectat>([^<]*)</TotalTVAColectat>"))) << xml;
  EXPECT_EQ(lei(m[1].str()), "945.00");
  ASSERT_TRUE(std::regex_search(xml, m, std::regex("<TVADePlata>([^<]*)</TVADePlata>"))) << xml;
  EXPECT_EQ(lei(m[1].str()), "145.00");
}

// The figures a return was filed with before the collected VAT counted the
// self-assessed: their totalVat was the sales' alone, and it reads so.
TEST(PurchaseVatTreatment, FiguresKeptBeforeReadTheirTotalAsTheSalesVat) {
  const Json kept = {{"totalBase", "1000.00"}, {"totalVat", "210.00"}, {"selfAssessedVat", "735.00"},
                     {"totalDeductibleVat", "840.00"}, {"netVat", "105.00"}};
  const auto d = decl::d300_data_from_json(kept);
  EXPECT_EQ(d.sales_vat, "210.00");
  EXPECT_EQ(lei(d.total_vat), "945.00");
  EXPECT_EQ(d.net_vat, "105.00");
  // Kept since, they read as they were written.
  const auto again = decl::d300_data_from_json(decl::d300_data_json(d));
  EXPECT_EQ(again.sales_vat, "210.00");
  EXPECT_EQ(lei(again.total_vat), "945.00");
}

// A Romanian supplier's invoice coded K cannot be an intra-Community
// acquisition: the check before filing names it, with a link to its page,
// while an EU supplier's K passes.
TEST(PurchaseVatTreatment, ARomanianSuppliersKInvoiceIsNamedBeforeFiling) {
  books::Books b;
  const auto wrong = b.received().from("RO18547290", "Furnizor Român SRL").number("FR-12")
                         .line("Componente", "1000.00", "0", "K").date("2026-03-10").make();
  b.received().from("DE811569869", "Lieferant GmbH").number("DE-1")
      .line("Componente", "1000.00", "0", "K").date("2026-03-11").make();
  for (const char* kind : {"D300", "D390"}) {
    SCOPED_TRACE(kind);
    std::vector<Json> found;
    for (const auto& i : b.ok("preflight_declaration", {{"companyId", b.co}, {"kind", kind},
                                                         {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}}))
      if (i["code"] == "ACHIZITIE_IC_FARA_STAT_MEMBRU") found.push_back(i);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["severity"], "warning");
    const std::string message = found[0]["message"];
    EXPECT_NE(message.find("FR-12"), std::string::npos) << message;
    EXPECT_NE(message.find("Furnizor Român SRL"), std::string::npos) << message;
    EXPECT_EQ(found[0]["link"], "/received/" + wrong);
  }
}

}  // namespace
