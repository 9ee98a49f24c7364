// One rule decides how a purchase's VAT is declared, from where its supplier
// is established and the line's category: an EU supplier's reverse-charge
// service is an intra-Community acquisition of services (Cod fiscal art.
// 278(2), 307(2)), the domestic reverse charge (art. 331) is a Romanian
// supplier's, and a K line from a supplier of no other member state is
// flagged before filing. The VAT return, D390 and D394 all follow it.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "invoices/reverse_charge.h"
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
