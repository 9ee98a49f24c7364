// A month of a VAT payer made only through the commands and the SPV inbox:
// sales at 21 % and 11 %, zero-rated, exempt, domestic reverse charge,
// intra-Community goods and services, a sale in euro and a credit note;
// purchases at 21 %, under domestic reverse charge and two intra-Community
// acquisitions. The return's cells are checked against the figures the law
// gives (computed by hand below), the ledger against the return, and the
// other statements of the month against the same acquisitions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "fakes/anaf_fake.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/clock.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {

// The attributes of the root element of a D300 document, by name.
std::map<std::string, std::string> root_attributes(const std::string& xml) {
  std::map<std::string, std::string> out;
  // Just the opening tag is cut out, so the attributes of the XML declaration and of nested
  // elements do not get into the map.
  const auto start = xml.find("<declaratie300");
  const auto end = xml.find('>', start);
  const std::string tag = xml.substr(start, end - start);
  // The pattern is compiled once for all calls. The iterators of the loop point into both it and
  // the tag, so both must be named objects that outlive the loop.
  static const std::regex attr(R"re(([A-Za-z0-9_]+)="([^"]*)")re");
  for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attr); it != std::sregex_iterator(); ++it)
    out[(*it)[1]] = (*it)[2];
  return out;
}

// The cells of the return that hold a figure (the rows and the memo); the
// header attributes are left out.
std::map<std::string, std::string> cells_of(const std::map<std::string, std::string>& attrs) {
  // A name such as R9_1 passes, being an R followed by a digit; a header attribute that merely
  // begins with R does not. totalPlata_A is let in by name because it is worked out from the rows.
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : attrs)
    if ((k.size() > 1 && k[0] == 'R' && k[1] >= '0' && k[1] <= '9') || k == "totalPlata_A") out[k] = v;
  return out;
}

// The pro rata is the percentage of the input VAT that may be deducted: 100 deducts all of it. The
// type is L, a monthly return; the tests of other periods overwrite tipDecont in their own copy.
Json submission(double pro_rata = 100) {
  return {{"numeDeclar", ""},
          {"prenumeDeclar", ""},
          {"functieDeclar", ""},
          {"caen", books::kCaen},
          {"banca", "Banca Transilvania"},
          {"cont", "RO49AAAA1B31007593840000"},
          {"tipDecont", "L"},
          {"proRata", pro_rata}};
}

// The clock counts in UTC, so ten in the morning is noon or one o'clock in Romania: the calendar
// day is the same in both.
std::chrono::system_clock::time_point at(int y, unsigned m, unsigned d) {
  return std::chrono::sys_days{std::chrono::year{y} / m / d} + std::chrono::hours(10);
}

// The books of March 2026 (see the file's head); the clock stands on 15
// December 2026 again when it is made.
struct WorkedMonth {
  // The received documents are kept by id, one for each VAT treatment, because the tests go back
  // to their lines and rates after the month is made.
  books::Books b;
  std::string eu_customer, received_s, received_ae, received_k_goods, received_k_services;

  WorkedMonth() {
    // The customer has to exist before the two intra-Community invoices, which are addressed to it
    // by id. Its foreign code and country are what the D390 lists.
    eu_customer = b.partner().customer().name("Kunde GmbH").cui("DE123456789").country("DE")
                      .address("Hauptstraße 1", "Berlin", "").make();
    b.invoice().line("Servicii IT", "10000.00", "21").date("2026-03-02").make();
    b.invoice().line("Cărți", "2000.00", "11").date("2026-03-03").make();
    b.invoice().line("Export", "500.00", "0", "Z").date("2026-03-04").make();
    b.invoice().line("Chirie scutită", "300.00", "0", "E").date("2026-03-05").make();
    b.invoice().line("Deșeuri feroase", "4000.00", "0", "AE").date("2026-03-06").make();
    // Category K alone does not say which row a sale belongs to: revenue_kind sends this one to R1
    // as goods and the next one to R3 as a service.
    books::Line goods;
    goods.name = "Piese";
    goods.unit_price = "5000.00";
    goods.vat_rate = "0";
    goods.category = "K";
    goods.revenue_kind = "goods";
    b.invoice().line(goods).to(eu_customer).date("2026-03-09").make();
    // A copy of the goods line, so the zero rate and the category K carry over; the name, the
    // price and the kind are what differ.
    books::Line service = goods;
    service.name = "Mentenanță";
    service.unit_price = "1500.00";
    service.revenue_kind = "service";
    b.invoice().line(service).to(eu_customer).date("2026-03-10").make();
    // Worth 1000 × 5 = 5000 lei in the return, with 1050 lei of VAT at 21%: the figures are
    // declared in lei at the invoice's own rate.
    b.invoice().line("Consultanță", "1000.00", "21").currency("EUR", "5.0000").date("2026-03-11").make();
    // An invoice and its credit note, both in March.
    const std::string cancelled = b.invoice().line("Servicii anulate", "1000.00", "21").date("2026-03-12").make();
    // The credit note is given no date of its own, so the clock is moved into March first;
    // otherwise it would not fall in the month of the invoice it cancels. Each jump of the clock
    // is followed by a new sign-in, so that nothing rests on a session opened at another time.
    b.t.clock().set(at(2026, 3, 31));
    b.t.sign_in("admin");
    const Json note = b.ok("storno_invoice", {{"invoiceId", cancelled}, {"companyId", b.co}, {"reason", "Anulare"},
                                              {"dueDate", nullptr}});
    // The credit note goes the same way as an invoice: it is submitted first, then its status is
    // asked for. The second call reads the answer to the first, so their order cannot change.
    const Json doc = {{"companyId", b.co}, {"invoiceId", note["id"]}, {"testMode", false}};
    b.ok("anaf_submit_invoice", doc);
    b.ok("anaf_check_invoice_status", doc);
    // From here on it is December again, so the suppliers' documents below arrive months after
    // their March dates and are still counted in March, which has not been filed.
    b.t.clock().set(at(2026, 12, 15));
    b.t.sign_in("admin");

    received_s = b.received().line("Materiale", "3000.00", "21").date("2026-03-13").make();
    // The supplier states no VAT on a line under reverse charge, hence the rate 0. The 21% and the
    // 420 lei that the return shows for it are the buyer's own, added at intake.
    received_ae = b.received().from("RO18547290", "Colector Deșeuri SRL").line("Deșeuri", "2000.00", "0", "AE")
                      .date("2026-03-16").make();
    received_k_goods = b.received().from("DE811569869", "Lieferant GmbH").line("Componente", "1500.00", "0", "K")
                           .date("2026-03-17").make();
    received_k_services = b.received().from("FR40303265045", "Conseil SARL").line("Licență", "1000.00", "0", "K")
                              .date("2026-03-18").make();
    // The components above are left as they came and count as goods, on R5. The licence is marked
    // as services here, which puts it on R7 and R20 of the return and under S in the D390.
    b.ok("set_received_intra_eu_kind",
         {{"receivedInvoiceId", received_k_services}, {"companyId", b.co}, {"kind", "services"}});
  }

  // The cells are read from the preview, which does not freeze the month: the same books can be
  // asked for another pro rata, or again after a change, and answer with new figures.
  std::map<std::string, std::string> d300_cells(double pro_rata = 100) {
    const Json xml = b.ok("preview_d300_xml", {{"companyId", b.co},
                                               {"periodFrom", "2026-03-01"},
                                               {"periodTo", "2026-03-31"},
                                               {"submission", submission(pro_rata)}});
    return cells_of(root_attributes(xml.get<std::string>()));
  }

  // Debit minus credit of an account over March, from the ledger.
  std::string net_of(const std::string& account) {
    // Amounts are stored as text, hence the casts. An account with a debit balance, such as 4426,
    // comes out positive, and one with a credit balance, such as 4427 or 401, negative. An account
    // without entries gives "0.00" rather than null. The sum runs over all of the company's March
    // journals, whatever document they come from.
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                       "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                       "' AND e.account_code = '" + account + "' AND j.transaction_date BETWEEN '2026-03-01' AND "
                       "'2026-03-31'");
  }
};

// The law's figures of the month, in whole lei:
//   sales 21 %: 10000 + 5000 (1000 EUR × 5) + 1000 − 1000 (the credit note) = 15000, VAT 3150   → R9
//   sales 11 %: 2000, VAT 220                                                                 → R10
//   intra-Community goods 5000 (R1), services 1500 (R3 and R3.1), zero-rated 500 (R14),
//   exempt 300 (R15), domestic reverse charge sold 4000 (R13)
//   purchases 21 %: 3000, VAT 630                                                              → R22
//   domestic reverse charge bought 2000 at 21 %: the buyer owes 420 and deducts it         → R12.1, R25.1
//   intra-Community goods 1500: 315 owed and deducted                                     → R5, R5.1, R18, R18.1
//   intra-Community services 1000: 210 owed and deducted                                   → R7, R7.1, R20, R20.1
//   R17 = 5000 + 1500 + 1500 + 1000 + 15000 + 2000 + 2000 + 4000 + 500 + 300 = 32800, VAT 315 + 210 + 3150 + 220 + 420 = 4315
//   R27 = 1500 + 1000 + 3000 + 2000 = 7500, VAT 315 + 210 + 630 + 420 = 1575
//   R28 = R32 = 1575; R34 = R37 = R41 = 4315 − 1575 = 2740
const std::map<std::string, std::string> kLawCells = {
    {"R1_1", "5000"},    {"R3_1", "1500"},    {"R3_1_1", "1500"},  {"R14_1", "500"},    {"R15_1", "300"},
    {"R9_1", "15000"},   {"R9_2", "3150"},    {"R10_1", "2000"},   {"R10_2", "220"},    {"R12_1", "2000"},
    {"R12_2", "420"},    {"R12_1_1", "2000"}, {"R12_1_2", "420"},  {"R13_1", "4000"},   {"R5_1", "1500"},
    {"R5_2", "315"},     {"R5_1_1", "1500"},  {"R5_1_2", "315"},   {"R18_1", "1500"},   {"R18_2", "315"},
    {"R18_1_1", "1500"}, {"R18_1_2", "315"},  {"R7_1", "1000"},    {"R7_2", "210"},     {"R7_1_1", "1000"},
    {"R7_1_2", "210"},   {"R20_1", "1000"},   {"R20_2", "210"},    {"R20_1_1", "1000"}, {"R20_1_2", "210"},
    {"R22_1", "3000"},   {"R22_2", "630"},    {"R25_1", "2000"},   {"R25_2", "420"},    {"R25_1_1", "2000"},
    {"R25_1_2", "420"},  {"R17_1", "32800"},  {"R17_2", "4315"},   {"R27_1", "7500"},   {"R27_2", "1575"},
    {"R28_2", "1575"},   {"R32_2", "1575"},   {"R34_2", "2740"},   {"R37_2", "2740"},   {"R41_2", "2740"},
};

// The total is a control sum over all the cells, bases and VAT alike, with rows and their sub-rows
// both counted. The figures above add up to 116140, which has nothing to do with the 2740 to pay.
// The total itself must be skipped, or it would be counted into its own value.
std::string total_of(const std::map<std::string, std::string>& cells) {
  long long sum = 0;
  for (const auto& [k, v] : cells)
    if (k != "totalPlata_A") sum += std::stoll(v);
  return std::to_string(sum);
}

TEST(VatWorkedMonth, EveryCellOfTheReturnIsTheLawsFigure) {
  WorkedMonth m;
  // Whole maps are compared, so a cell the table does not list fails the test as much as a wrong
  // figure: a row without operations must be absent, not written as 0.
  auto expected = kLawCells;
  expected["totalPlata_A"] = total_of(kLawCells);
  EXPECT_EQ(m.d300_cells(), expected);

  // The intake kept the supplier's figures and added the buyer's own VAT.
  const Json lines = m.b.ok("list_received_vat_lines", {{"id", m.received_ae}, {"companyId", m.b.co}});
  // The document came with a rate of 0 and no VAT. What is stored is what the buyer owes: 2000 ×
  // 21% = 420, with selfAssessed telling it apart from VAT that a supplier charged.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["vatCategory"], "AE");
  EXPECT_EQ(lines[0]["vatRate"], "21");
  EXPECT_EQ(lines[0]["baseAmount"], "2000.00");
  EXPECT_EQ(lines[0]["vatAmount"], "420.00");
  EXPECT_EQ(lines[0]["selfAssessed"], true);
  const Json ri = m.b.ok("get_received_invoice", {{"id", m.received_ae}, {"companyId", m.b.co}});
  // The 420 must not reach the invoice's total, or the company would appear to owe it to the
  // supplier instead of to the state.
  EXPECT_EQ(ri["totalAmount"], "2000.00") << "the supplier is owed the base only";
}

TEST(VatWorkedMonth, HalfProRataDeductsHalfAndThePayableGrowsByTheOtherHalf) {
  WorkedMonth m;
  auto cells = m.d300_cells(50);
  // 1575 × 50 % = 787.5, rounded away from zero.
  EXPECT_EQ(cells["R27_2"], "1575");
  // The pro rata acts after the total of row 27, which keeps the full 1575. Rows 28 and 32 carry
  // the reduced figure, and the payable is 4315 − 788 = 3527.
  EXPECT_EQ(cells["R28_2"], "788");
  EXPECT_EQ(cells["R32_2"], "788");
  EXPECT_EQ(cells["R34_2"], "3527");
  // The increase is 787, not 788: it is the part that is no longer deducted, 1575 − 788, and the
  // half was rounded up in favour of the deduction.
  EXPECT_EQ(std::stoll(cells["R34_2"]) - std::stoll(m.d300_cells()["R34_2"]), 787);
}

TEST(VatWorkedMonth, TheLedgerCarriesTheSelfAssessedVatTheReturnDeclares) {
  WorkedMonth m;
  // The ledger and the return are worked out separately from the same documents, so the figures
  // below are a check of one against the other.
  m.b.generate_ledger("2026-03-01", "2026-03-31");
  // 4427: the sales' VAT (3150 + 220) and the buyer's own 420 + 315 + 210.
  EXPECT_EQ(m.net_of("4427"), "-4315.00");
  // 4426: 630 charged by the supplier and the 945 self-assessed.
  EXPECT_EQ(m.net_of("4426"), "1575.00");
  // The suppliers are owed what they invoiced: 3000 + 630, 2000, 1500, 1000.
  EXPECT_EQ(m.net_of("401"), "-8130.00");
  const Json d300 = m.b.ok("compute_d300", {{"companyId", m.b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  // The same amount as the balance of 4426 above. The command answers with two decimals, where the
  // cells of the document hold whole lei.
  EXPECT_EQ(d300["totalDeductibleVat"], "1575.00");
  EXPECT_EQ(d300["netVat"], "2740.00");
  // The flag starts as false, so a missing group fails too. The group must hold the 5000 of goods
  // alone: with the 1500 of services mixed in, its base would be 6500.
  bool goods = false;
  for (const auto& g : d300["groups"])
    if (g["vatCategory"] == "K" && g["intraEuKind"] == "goods") goods = g["base"] == "5000.00" && g["vat"] == "0.00";
  EXPECT_TRUE(goods) << d300["groups"];
}

TEST(VatWorkedMonth, TheOtherStatementsListTheAcquisitions) {
  WorkedMonth m;
  const Json d390 = m.b.ok("compute_d390", {{"companyId", m.b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  // Bases are added up by type: L and P are the goods and services supplied, A and S the goods and
  // services acquired. The comparison is of the whole map, so a domestic operation that slipped in
  // under another type would fail it.
  std::map<std::string, long long> by_tip;
  for (const auto& o : d390["operations"]) by_tip[o["tip"].get<std::string>()] += o["baza"].get<long long>();
  EXPECT_EQ(by_tip, (std::map<std::string, long long>{{"A", 1500}, {"L", 5000}, {"P", 1500}, {"S", 1000}}));

  const Json d394 = m.b.ok("preview_d394_xml", {{"companyId", m.b.co},
                                                {"periodFrom", "2026-03-01"},
                                                {"periodTo", "2026-03-31"},
                                                {"submission",
                                                 {{"tipD394", "L"}, {"caen", books::kCaen}, {"telefon", "0740000000"},
                                                  {"denR", "Ana Popescu"}, {"functieReprez", "ADMINISTRATOR"},
                                                  {"adresaR", ""}, {"denIntocmit", ""},
                                                  {"calitateIntocmit", "Reprezentant"}}}});
  // The pattern below needs tip, baza and tva in this order and within one op1 element, since
  // [^>]* cannot run past the end of the tag.
  const std::string x = d394["xml"];
  // The purchase under domestic reverse charge: type C, its base and the buyer's VAT.
  EXPECT_TRUE(std::regex_search(x, std::regex(R"(<op1 [^>]*tip="C"[^>]*baza="2000"[^>]*tva="420")"))) << x;

  // The folder stands beside the application's own directory, not in it, and borrows its name, so
  // tests with different directories do not write over each other's exports.
  const fs::path dir = m.b.t.dir().parent_path() / ("out-" + m.b.t.dir().filename().string());
  fs::create_directories(dir);
  const Json path = m.b.ok("export_purchase_journal", {{"companyId", m.b.co}, {"dateFrom", "2026-03-01"},
                                                       {"dateTo", "2026-03-31"}, {"destPath", (dir / "cumparari.csv").string()}});
  const std::string csv = slurp(path.get<std::string>());
  // The search runs from the end to reach the closing total of the period. Without such a row the
  // position would be npos, and substr would throw instead of comparing the wrong text.
  const auto total = csv.substr(csv.rfind("TOTAL PERIOADA"));
  // 21 %: 3000 / 630; TaxInv: 2000 / 420; AIC: 2500 / 525; deductible 1575.
  EXPECT_NE(total.find("3000.00,630.00"), std::string::npos) << total;
  // The two pairs are matched as one run, so the reverse-charge columns must be followed directly
  // by those of the intra-Community acquisitions: 1500 + 1000 = 2500 and 315 + 210 = 525.
  EXPECT_NE(total.find("2000.00,420.00,2500.00,525.00"), std::string::npos) << total;
  // The last column is the sum of the three VAT figures before it: 630 + 420 + 525 = 1575, the
  // same as row 27 of the return.
  EXPECT_EQ(total.substr(total.rfind(',') + 1), "1575.00") << total;
  fs::remove_all(dir);
}

TEST(VatWorkedMonth, AReducedRateChosenForAnAcquisitionRebooksItAtOnce) {
  WorkedMonth m;
  m.b.generate_ledger("2026-03-01", "2026-03-31");
  const Json lines = m.b.ok("list_received_vat_lines", {{"id", m.received_k_goods}, {"companyId", m.b.co}});
  const std::string line = lines[0]["id"];
  // The reply is returned as it is, because the same call is used for the accepted rate and for
  // those that are refused.
  auto choose = [&](std::int64_t rate) {
    return m.b.t.call("set_received_reverse_charge_rate",
                      {{"receivedInvoiceId", m.received_k_goods}, {"companyId", m.b.co}, {"lineId", line}, {"rate", rate}});
  };
  // Books at 11 %: 1500 × 11 % = 165.
  auto r = choose(11);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value[0]["vatAmount"], "165.00");
  // The ledger is not generated again: the command itself has rebooked the invoice. The VAT fell
  // from 315 to 165, so both accounts move by 150: 1575 becomes 1425 here and 4315 becomes 4165
  // below, and the amount to pay does not change.
  EXPECT_EQ(m.net_of("4426"), "1425.00");
  EXPECT_EQ(m.net_of("4427"), "-4165.00");
  auto cells = m.d300_cells();
  // The VAT owed and the VAT deducted must move together; a change on one side alone would alter
  // the payable.
  EXPECT_EQ(cells["R5_2"], "165");
  EXPECT_EQ(cells["R18_2"], "165");
  // A rate not in force in March 2026 and a line that is not reverse charge are refused, nothing changed.
  EXPECT_EQ(compact(choose(19).value), validation("Cota de 19% nu este în vigoare la data facturii (17.03.2026)."));
  // The line of the ordinary purchase at 21%. Its VAT was charged by the supplier, so the buyer
  // has no rate to choose.
  const Json s_line = m.b.ok("list_received_vat_lines", {{"id", m.received_s}, {"companyId", m.b.co}})[0]["id"];
  auto refused = m.b.t.call("set_received_reverse_charge_rate",
                            {{"receivedInvoiceId", m.received_s}, {"companyId", m.b.co}, {"lineId", s_line}, {"rate", 11}});
  EXPECT_EQ(compact(refused.value), validation("Doar liniile cu taxare inversă (AE sau K) au TVA calculată de cumpărător."));
  // Neither refusal has touched the books: the balance is still that of the 11%.
  EXPECT_EQ(m.net_of("4426"), "1425.00");
  // A locked month keeps its books.
  m.b.ok("lock_period", {{"companyId", m.b.co}, {"period", "2026-03"}, {"note", nullptr}});
  // 21 is a rate in force in March, and the line is an acquisition, so the lock is the one reason
  // left to refuse the call.
  const auto locked = choose(21);
  EXPECT_FALSE(locked.ok);
  EXPECT_NE(compact(locked.value).find("Perioada martie 2026 este blocată manual"), std::string::npos) << locked.value;
  // The stored line is checked as well as the reply, to show that the VAT at 11% is still there.
  EXPECT_EQ(m.b.ok("list_received_vat_lines", {{"id", m.received_k_goods}, {"companyId", m.b.co}})[0]["vatAmount"], "165.00");
}

}  // namespace

namespace {

// An exempt rent invoiced in euro states no VAT, so no rate can be read off it.
TEST(ReceivedExchangeRate, TheMonthComputesOnceTheRateIsSetAndTheCheckNamesItUntilThen) {
  // This test publishes no BNR feed, and the invoice names its currency without a rate, so it is
  // stored with none. The second purchase, in lei, shows that one document without a rate holds up
  // the whole month.
  books::Books b;
  const std::string rent = b.received().from("RO16341004", "Imobiliare SRL").currency("EUR")
                               .line("Chirie martie", "500.00", "0", "E").date("2026-03-02").make();
  b.received().line("Materiale", "1000.00", "21").date("2026-03-03").make();
  const Json period = {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}};
  auto computed = b.t.call("compute_d300", period);
  // The return is refused as a whole: it does not leave the rent out, nor count its 500 euro as
  // 500 lei.
  ASSERT_FALSE(computed.ok);
  EXPECT_NE(compact(computed.value).find("completați cursul de schimb"), std::string::npos) << computed.value;
  Json check = period;
  check["kind"] = "D300";
  // Answers the issue itself, or a null value when the check does not raise it, so its severity,
  // link and message can be read from the same call.
  auto has_rate_issue = [&] {
    for (const auto& i : b.ok("preflight_declaration", check))
      if (i["code"] == "CURS_LIPSA") return i;
    return Json();
  };
  const Json issue = has_rate_issue();
  ASSERT_FALSE(issue.is_null());
  EXPECT_EQ(issue["severity"], "error");
  // The link leads to the invoice that lacks the rate, the place where it can be filled in.
  EXPECT_EQ(issue["link"], "/received/" + rent);
  EXPECT_NE(issue["message"].get<std::string>().find("din 02.03.2026 este în EUR fără curs de schimb"), std::string::npos)
      << issue;

  // Refusals change nothing.
  auto set_rate = [&](const std::string& id, Json rate) {
    // Returns the reply unchecked: the calls below go from an invoice in lei, a zero, a negative
    // rate and an unknown id to the rate that is accepted.
    return b.t.call("set_received_exchange_rate", {{"receivedInvoiceId", id}, {"companyId", b.co}, {"exchangeRate", rate}});
  };
  const std::string lei = b.received().line("Birotică", "100.00", "21").date("2026-03-04").make();
  EXPECT_EQ(compact(set_rate(lei, 4.97).value), validation("Factura este în lei — nu are curs de schimb."));
  EXPECT_EQ(compact(set_rate(rent, 0).value), validation("Cursul de schimb trebuie să fie un număr mai mare decât 0."));
  EXPECT_EQ(compact(set_rate(rent, -5).value), validation("Cursul de schimb trebuie să fie un număr mai mare decât 0."));
  EXPECT_EQ(compact(set_rate("no-such-invoice", 5).value), kNotFound);

  b.generate_ledger("2026-03-01", "2026-03-31");
  // Generating the month succeeds but leaves this invoice out. Booked without a rate, it would
  // show 500 lei owed instead of 2500.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_id = '" + rent + "'"), 0) << "never booked as lei";
  auto r = set_rate(rent, 5.0);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["exchangeRate"], 5.0);
  // Booked at once: 500 EUR of rent is 2500 lei owed.
  EXPECT_EQ(q_text(b.t, "SELECT printf('%.2f', SUM(CAST(e.credit AS REAL))) FROM gl_entry e JOIN gl_journal j ON "
                        "j.id = e.journal_pk WHERE j.source_id = '" + rent + "' AND e.account_code = '401'"),
            "2500.00");
  const Json d300 = b.ok("compute_d300", period);
  // The flag stays false if the exempt group is missing. The rent is the one exempt purchase of
  // the month, so the group's base is its 500 × 5 = 2500 lei.
  bool rent_group = false;
  for (const auto& g : d300["purchaseGroups"])
    if (g["vatCategory"] == "E") rent_group = g["base"] == "2500.00";
  EXPECT_TRUE(rent_group) << d300["purchaseGroups"];
  // The same check that named the invoice earlier no longer raises the issue, so it follows the
  // stored rate.
  EXPECT_TRUE(has_rate_issue().is_null());

  // A month locked keeps the rate its books were made with.
  b.ok("lock_period", {{"companyId", b.co}, {"period", "2026-03"}, {"note", nullptr}});
  // 4.9 would be a valid rate for this invoice; what refuses it is the lock. The rate read back
  // next must still be the 5.0 the ledger was made with.
  EXPECT_FALSE(set_rate(rent, 4.9).ok);
  EXPECT_EQ(b.ok("get_received_invoice", {{"id", rent}, {"companyId", b.co}})["exchangeRate"], 5.0);
}

}  // namespace

namespace {

// Just the period: the callers add the company and whatever else their command takes.
Json march() { return {{"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}}; }

TEST(FiledMonth, StaysAsFiledAndLateDocumentsGoToTheFirstOpenMonth) {
  books::Books b;
  b.invoice().line("Servicii", "1000.00", "21").date("2026-03-10").make();
  b.received().line("Materiale", "500.00", "21").date("2026-03-12").make();
  // Sent to ANAF before the return, answered after it: one validated, one rejected.
  const std::string pending = b.invoice().line("Proiect", "500.00", "21").date("2026-03-30").draft();
  const std::string refused = b.invoice().line("Avans", "200.00", "21").date("2026-03-31").draft();
  for (const auto& id : {pending, refused})
    b.ok("anaf_submit_invoice", {{"companyId", b.co}, {"invoiceId", id}, {"testMode", false}});
  // The fake finds the answer by upload id, which is read back from the invoice, so this has to
  // come after the submission. It decides what the later status check will receive.
  b.anaf().set_state(q_text(b.t, "SELECT anaf_upload_id FROM invoices WHERE id = '" + refused + "'"), "nok",
                     {"E: [BR-RO-100] date eronate"});

  auto d300 = [&](const std::string& from, const std::string& to) {
    return b.ok("compute_d300", {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}});
  };
  // Counted from their issue, whatever ANAF has answered so far.
  const Json before = d300("2026-03-01", "2026-03-31");
  // Both invoices without an answer count: (1000 + 500 + 200) × 21% = 357, beside the 500 × 21% =
  // 105 of the purchase.
  EXPECT_EQ(before["totalVat"], "357");  // 210 + 105 + 42
  EXPECT_EQ(before["totalDeductibleVat"], "105.00");

  const fs::path dir = b.t.dir().parent_path() / ("filed-" + b.t.dir().filename().string());
  fs::create_directories(dir);
  Json exp = march();
  exp["companyId"] = b.co;
  exp["submission"] = submission();
  exp["destPath"] = (dir / "d300-2026-03.xml").string();
  exp["skipDukOverride"] = false;
  // This is the step that closes March: everything done after it must leave these figures as they
  // are.
  const Json filed = b.ok("export_d300_official", exp);
  ASSERT_EQ(filed["written"], true) << filed;
  // The filed document is kept as text, to be compared with what the preview answers once the
  // rejection and the late invoice have come in.
  const std::string filed_xml = slurp(dir / "d300-2026-03.xml");

  // ANAF answers an hour later: one validated, one rejected, after the month was filed.
  b.t.advance(std::chrono::hours(1));
  b.t.sign_in("admin");
  for (const auto& id : {pending, refused})
    b.ok("anaf_check_invoice_status", {{"companyId", b.co}, {"invoiceId", id}, {"testMode", false}});
  // Makes sure the rejection has really been recorded; otherwise the unchanged figures below would
  // prove nothing.
  EXPECT_EQ(q_text(b.t, "SELECT status FROM invoices WHERE id = '" + refused + "'"), "REJECTED");
  // A supplier's March invoice comes through the SPV in December.
  const std::string late = b.received().line("Piese", "1000.00", "21").date("2026-03-25").make();

  const Json after = d300("2026-03-01", "2026-03-31");
  ASSERT_TRUE(after.contains("filedAt"));
  // Filing adds two keys to the answer, filedAt and filedResult. They are taken out one by one,
  // and the rest must equal the answer from before the filing. Neither the 42 of VAT on the
  // rejected invoice nor the 210 on the late purchase may move it.
  Json figures = after;
  figures.erase("filedAt");
  // And the result it was filed with: 357 collected less 105 deductible, 252 to pay (row 41).
  EXPECT_EQ(figures["filedResult"], (Json{{"payable", 252}, {"recoverable", 0}}));
  figures.erase("filedResult");
  EXPECT_EQ(figures, before) << "March answers what it was filed with";
  const Json preview = b.ok("preview_d300_xml", {{"companyId", b.co}, {"periodFrom", "2026-03-01"},
                                                 {"periodTo", "2026-03-31"}, {"submission", submission()}});
  // The same text to the last character: for a filed month the preview gives back what was filed.
  EXPECT_EQ(preview.get<std::string>(), filed_xml);

  // The late purchase is booked and declared in April, with its own date kept.
  const Json ri = b.ok("get_received_invoice", {{"id", late}, {"companyId", b.co}});
  // Two dates are kept apart: issueDate stays the supplier's, while bookedOn decides the month of
  // the ledger and of the return. April is taken because it is the first month after March that
  // has not been filed, although the document arrived in December.
  EXPECT_EQ(ri["issueDate"], "2026-03-25");
  EXPECT_EQ(ri["bookedOn"], "2026-04-01");
  const Json april = d300("2026-04-01", "2026-04-30");
  // 1000 × 21% = 210, from the late invoice alone, which is also the one purchase counted.
  EXPECT_EQ(april["totalDeductibleVat"], "210.00");
  EXPECT_EQ(april["purchaseInvoiceCount"], 1);
  EXPECT_FALSE(april.contains("filedAt"));
  // The title and the body are joined with a bar, so one query gives both parts of the notice to
  // compare.
  const std::string notice = q_text(b.t, "SELECT title || ' | ' || body FROM notifications WHERE notification_type = "
                                         "'received_booked_later'");
  EXPECT_NE(notice.find("Factură primită într-o lună declarată | Factura FZ"), std::string::npos) << notice;
  EXPECT_NE(notice.find("din 25.03.2026 aparține lunii 03.2026, al cărei decont a fost deja depus. A fost "
                        "înregistrată și va fi declarată în luna 04.2026"),
            std::string::npos)
      << notice;
  b.generate_ledger("2026-04-01", "2026-04-30");
  // The journal takes the bookedOn date, not 25 March, so the ledger of the filed month keeps
  // agreeing with its return.
  EXPECT_EQ(q_text(b.t, "SELECT transaction_date FROM gl_journal WHERE source_id = '" + late + "'"), "2026-04-01");

  // The rejection after filing is named, with what to do.
  Json check = march();
  check["companyId"] = b.co;
  check["kind"] = "D300";
  // The results are joined with "or", so the code may stand anywhere among the issues. The
  // rejected invoice left the filed figures alone, and this check is where the user learns of it.
  bool named = false;
  for (const auto& i : b.ok("preflight_declaration", check)) named = named || i["code"] == "RESPINSE_DUPA_DEPUNERE";
  EXPECT_TRUE(named);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// Periods a form does not have are refused before anything is read, written,
// filed or locked.
TEST(DeclaredPeriod, ImpossiblePeriodsAreRefusedAndNothingIsFiled) {
  books::Books b;
  // The month has a sale, so a refusal cannot be put down to empty books.
  b.invoice().line("Servicii", "1000.00", "21").date("2026-03-10").make();
  const fs::path dir = b.t.dir().parent_path() / ("periods-" + b.t.dir().filename().string());
  fs::create_directories(dir);
  auto export_d300 = [&](const std::string& from, const std::string& to, const std::string& tip) {
    // The type is changed in a copy made for this call, so one case does not carry its type into
    // the next.
    Json sub = submission();
    sub["tipDecont"] = tip;
    return b.t.call("export_d300_official", {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to},
                                             {"submission", sub}, {"destPath", (dir / "d300.xml").string()},
                                             {"skipDukOverride", false}});
  };
  struct Case {
    std::string from, to, tip, refusal;
  };
  // Each period fails for a different reason. February to April is three whole months but no
  // calendar quarter; 5 to 31 March ends with the month but does not begin with it. January to
  // June would be a proper half-year, so there it is the unknown type X that is refused. Reversed
  // dates are named before the type is considered.
  const Case cases[] = {
      {"2026-03-31", "2026-03-01", "L",
       "Perioada 2026-03-31 – 2026-03-01 este inversată: data de început este după data de sfârșit."},
      {"2026-01-01", "2027-01-31", "L", "Perioada 2026-01-01 – 2027-01-31 nu corespunde tipului D300 «L»."},
      {"2026-02-01", "2026-04-30", "T", "Perioada 2026-02-01 – 2026-04-30 nu corespunde tipului D300 «T»."},
      {"2026-03-05", "2026-03-31", "L", "Perioada 2026-03-05 – 2026-03-31 nu corespunde tipului D300 «L»."},
      {"2026-01-01", "2026-06-30", "X", "Tip decont necunoscut: «X» — alegeți L, T, S sau A."},
  };
  // The preview must refuse with the same words as the export, so the user learns of a wrong
  // period before trying to file it.
  for (const auto& c : cases) {
    EXPECT_EQ(compact(export_d300(c.from, c.to, c.tip).value), validation(c.refusal)) << c.from << " " << c.to;
    Json sub = submission();
    sub["tipDecont"] = c.tip;
    EXPECT_EQ(compact(b.t.call("preview_d300_xml", {{"companyId", b.co}, {"periodFrom", c.from}, {"periodTo", c.to},
                                                    {"submission", sub}}).value),
              validation(c.refusal));
  }
  // Without a return type: any month, quarter, half-year or year, nothing else.
  auto compute = [&](const std::string& from, const std::string& to) {
    return b.t.call("compute_d300", {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}});
  };
  EXPECT_EQ(compact(compute("2026-03-31", "2026-03-01").value),
            validation("Perioada 2026-03-31 – 2026-03-01 este inversată: data de început este după data de sfârșit."));
  EXPECT_EQ(compact(compute("2026-03-01", "2026-04-15").value),
            validation("Perioada 2026-03-01 – 2026-04-15 nu este o perioadă de declarare (o lună, un trimestru, un "
                       "semestru sau un an)."));
  // One period of each accepted length: March, the second quarter, the second half and the whole
  // of 2026.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"2026-03-01", "2026-03-31"}, {"2026-04-01", "2026-06-30"}, {"2026-07-01", "2026-12-31"}, {"2026-01-01", "2026-12-31"}})
    EXPECT_TRUE(compute(from, to).ok) << from << " " << to;
  auto d390 = [&](const std::string& command, const std::string& from, const std::string& to) {
    // The three commands share the period but not the rest: just the export takes a path, and
    // computing takes no submission.
    Json args = {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}};
    if (command == "export_d390") args["destPath"] = (dir / "d390.xml").string();
    if (command != "compute_d390") args["submission"] = Json::object();
    return compact(b.t.call(command, args).value);
  };
  for (const char* command : {"compute_d390", "preview_d390_xml", "export_d390"}) {
    EXPECT_EQ(d390(command, "2026-03-31", "2026-03-01"),
              validation("Perioada 2026-03-31 – 2026-03-01 este inversată: data de început este după data de sfârșit."));
    // Both ends fall on month boundaries, and the period is still refused, because the D390 is a
    // monthly statement.
    EXPECT_EQ(d390(command, "2026-03-01", "2026-04-30"),
              validation("Perioada 2026-03-01 – 2026-04-30 nu corespunde tipului D390 «L»."));
  }
  Json check = {{"companyId", b.co}, {"kind", "D300"}, {"periodFrom", "2026-03-31"}, {"periodTo", "2026-03-01"}};
  // The check made before filing refuses reversed dates too, instead of answering with an empty
  // list of issues.
  EXPECT_FALSE(b.t.call("preflight_declaration", check).ok);

  // Checked after all the calls above, the accepted computations included: computing a period
  // files and locks nothing either.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks"), 0);
  EXPECT_FALSE(fs::exists(dir / "d300.xml"));
  EXPECT_FALSE(fs::exists(dir / "d390.xml"));
  fs::remove_all(dir);
}

// Every other declaration of the program, through its own inputs (a range, a
// month, a quarter or a year): a period its form does not have is refused
// before anything is read, written, filed or locked.
TEST(DeclaredPeriod, EveryFormRefusesAPeriodItDoesNotHave) {
  books::Books b;
  b.invoice().line("Servicii", "1000.00", "21").date("2026-03-10").make();
  const fs::path dir = b.t.dir().parent_path() / ("forms-" + b.t.dir().filename().string());
  fs::create_directories(dir);
  const std::string dest = (dir / "declaratie.xml").string();
  // The details are filled in, so that the period is what remains to be refused; the lambda below
  // changes the type in its own copy.
  const Json d394_sub = {{"tipD394", "L"}, {"caen", books::kCaen}, {"telefon", "0740000000"}, {"denR", "Ana Popescu"},
                         {"functieReprez", "ADMINISTRATOR"}, {"adresaR", ""}, {"denIntocmit", ""},
                         {"calitateIntocmit", "Reprezentant"}};
  auto d394 = [&](const std::string& from, const std::string& to, const std::string& tip) {
    Json sub = d394_sub;
    sub["tipD394"] = tip;
    return Json{{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}, {"submission", sub},
                {"destPath", dest}, {"skipDukOverride", false}};
  };
  auto d100 = [&](int luna) {
    // The header carries its own month and year instead of a range, so the cases put an impossible
    // month there and leave the rest filled in.
    return Json{{"params", {{"companyId", b.co}, {"destPath", dest}, {"header",
                {{"luna", luna}, {"an", 2026}, {"dAnulare", 0}, {"cui", "12345674"}, {"den", "Firma Mea SRL"},
                 {"adresa", "Str. 1, Cluj"}, {"numeDeclar", "Popescu"}, {"prenumeDeclar", "Ana"},
                 {"functieDeclar", "Administrator"},
                 {"obligatii", {{{"codOblig", 121}, {"codBugetar", "20470101"}, {"scadenta", "25.04.2026"},
                                 {"nrEvid", 0}, {"sumaDat", "100"}, {"sumaPlata", "100"}}}}}}}}};
  };
  auto compute_d100 = [&](const std::string& from, const std::string& to, int quarter) {
    // The range and the quarter are separate inputs, and both are checked: one case pairs the
    // proper first quarter with the number 5.
    return Json{{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}, {"quarter", quarter}, {"year", 2026},
                {"priorPayments", "0"}};
  };
  auto d301 = [&](int luna) {
    return Json{{"params", {{"companyId", b.co}, {"luna", luna}, {"an", 2026}, {"dRec", 0},
                            {"data", {{"sectiuni", Json::array()}}}, {"destPath", dest}}}};
  };
  auto saft = [&](Json month, Json quarter) {
    // A period is given either as a month or as a quarter, with the other one null. The value
    // given is outside its range in each case, and the refusal names the one that was used.
    return Json{{"params", {{"companyId", b.co}, {"year", 2026}, {"month", month}, {"quarter", quarter}, {"destPath", dest}}},
                {"skipDukOverride", false}};
  };
  auto d710 = [&](int luna) {
    // The correction takes no companyId: the taxpayer is identified by the header, which also
    // carries the month.
    return Json{{"params", {{"destPath", dest}, {"input",
                {{"header", {{"cui", "12345674"}, {"den", "Firma Mea SRL"}, {"adresa", "x"}, {"luna", luna}, {"an", 2026},
                             {"dAnulare", 0}, {"numeDeclar", "Popescu"}, {"prenumeDeclar", "Ana"},
                             {"functieDeclar", "Administrator"}}},
                 {"obligations", {{{"codOblig", 121}, {"codBugetar", "20470101"}, {"scadenta", "25.04.2026"},
                                   {"nrEvid", 0}, {"sumaDatC", "100"}}}}}}}}};
  };
  auto d112 = [&](int month) {
    return Json{{"params", {{"companyId", b.co}, {"year", 2026}, {"month", month}, {"caen", books::kCaen},
                            {"destPath", dest}, {"isRectificative", false}}},
                {"skipDukOverride", false}};
  };
  const std::string inverted =
      "Perioada 2026-03-31 – 2026-03-01 este inversată: data de început este după data de sfârșit.";
  struct Case {
    std::string command;
    Json args;
    std::string refusal;  // "" : any refusal of kind Validation
  };
  // The numbered periods are tried just past their ends: months 0 and 13, quarters 0 and 5. Ranges
  // are tried reversed, longer than a year and straddling two quarters.
  const std::vector<Case> cases = {
      {"preview_d394_xml", d394("2026-03-31", "2026-03-01", "L"), ""},
      {"export_d394_official", d394("2026-03-31", "2026-03-01", "L"), ""},
      {"export_d394_official", d394("2026-01-01", "2027-01-31", "L"), ""},
      {"export_d394_official", d394("2026-02-01", "2026-04-30", "T"), ""},
      {"compute_d100", compute_d100("2026-03-31", "2026-01-01", 1),
       "Perioada 2026-03-31 – 2026-01-01 este inversată: data de început este după data de sfârșit."},
      {"compute_d100", compute_d100("2026-02-01", "2026-04-30", 1),
       "Perioada 2026-02-01 – 2026-04-30 nu corespunde tipului D100 «T»."},
      {"compute_d100", compute_d100("2026-01-01", "2027-01-31", 1),
       "Perioada 2026-01-01 – 2027-01-31 nu corespunde tipului D100 «T»."},
      {"compute_d100", compute_d100("2026-01-01", "2026-03-31", 5), ""},
      {"export_d100_xml", d100(13), ""},
      {"export_d100_xml", d100(0), ""},
      {"export_d301_xml", d301(13), ""},
      {"preview_d301_xml", Json{{"companyId", b.co}, {"luna", 0}, {"an", 2026}, {"dRec", 0}, {"data", {{"sectiuni", Json::array()}}}},
       ""},
      {"export_saft_official", saft(13, nullptr), "Luna D406 trebuie să fie 1-12."},
      {"export_saft_official", saft(nullptr, 5), "Trimestrul D406 trebuie să fie 1-4."},
      {"export_saft_official", saft(nullptr, 0), "Trimestrul D406 trebuie să fie 1-4."},
      {"export_d710_xml", d710(13), ""},
      {"export_d112_xml", d112(13), ""},
      {"export_d112_xml", d112(0), ""},
      {"export_d205_official",
       Json{{"params", {{"companyId", b.co}, {"year", 0}, {"destPath", dest}, {"isRectificative", false}}},
            {"skipDukOverride", false}},
       ""},
      {"export_d390", Json{{"companyId", b.co}, {"periodFrom", "2026-03-31"}, {"periodTo", "2026-03-01"},
                           {"destPath", dest}, {"submission", Json::object()}},
       inverted},
  };
  for (const auto& c : cases) {
    // Several cases share a command, so the arguments are traced as well; the command alone would
    // not tell which of them failed.
    SCOPED_TRACE(c.command + " " + c.args.dump());
    const auto r = b.t.call(c.command, c.args);
    ASSERT_FALSE(r.ok) << r.value;
    // Where no text is given, the kind must still be Validation, so an internal error does not
    // pass for a refusal.
    if (c.refusal.empty())
      EXPECT_EQ(r.value["kind"], "Validation") << r.value;
    else
      EXPECT_EQ(compact(r.value), validation(c.refusal));
  }
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks"), 0);
  // All the exports are pointed at this one path, so a single look shows whether any of them wrote
  // its file.
  EXPECT_FALSE(fs::exists(dest));
  fs::remove_all(dir);
}

// December on 15 December: the export says the month has not ended and files
// only once the user agrees.
TEST(DeclaredPeriod, FilingTheRunningMonthAsksFirst) {
  books::Books b;
  b.invoice().line("Servicii", "1000.00", "21").date("2026-12-01").make();
  const fs::path dir = b.t.dir().parent_path() / ("running-" + b.t.dir().filename().string());
  fs::create_directories(dir);
  // The first call does not mention confirmOpenPeriod, as when the user has not been asked yet.
  Json args = {{"companyId", b.co}, {"periodFrom", "2026-12-01"}, {"periodTo", "2026-12-31"},
               {"submission", submission()}, {"destPath", (dir / "d300.xml").string()}, {"skipDukOverride", false}};
  // The question comes back as a successful answer with written set to false, not as an error. The
  // caller has to read that flag: success alone does not mean that a file exists.
  const Json asked = b.ok("export_d300_official", args);
  EXPECT_EQ(asked["written"], false);
  // Exactly one issue, so the unfinished period is the one thing standing between this return and
  // its filing.
  ASSERT_EQ(asked["issues"].size(), 1u);
  EXPECT_EQ(asked["issues"][0]["code"], "PERIOADA_NEINCHEIATA");
  EXPECT_EQ(asked["issues"][0]["message"],
            "Perioada declarată se încheie pe 31.12.2026 și nu s-a încheiat încă. Exportul înregistrează declarația "
            "D300 ca depusă și blochează luna decembrie 2026: niciun document și nicio notă contabilă a lunii "
            "(facturi emise și primite, plăți, stocuri, salarii, amortizare, note contabile) nu mai pot fi adăugate, "
            "modificate sau postate până la deblocarea ei.");
  // Asking leaves no trace: no file, no lock and no filing, so the user can still decline.
  EXPECT_FALSE(fs::exists(dir / "d300.xml"));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);

  // The same arguments with the agreement added: nothing has to be carried over from the first
  // call.
  args["confirmOpenPeriod"] = true;
  const Json filed = b.ok("export_d300_official", args);
  EXPECT_EQ(filed["written"], true);
  // Filing and locking go together: the export that wrote the file has also locked December.
  EXPECT_EQ(q_text(b.t, "SELECT period FROM period_locks"), "2026-12");
  // A month that has ended files without asking.
  Json november = args;
  // The agreement is taken out of the copy, otherwise this would not show that a finished month
  // files without it. These books hold no November document, and the return is filed all the same.
  november.erase("confirmOpenPeriod");
  november["periodFrom"] = "2026-11-01";
  november["periodTo"] = "2026-11-30";
  EXPECT_EQ(b.ok("export_d300_official", november)["written"], true);
  // The statement of intra-Community operations asks the same, as its refusal.
  const auto d390 = b.t.call("export_d390", {{"companyId", b.co}, {"periodFrom", "2026-12-01"}, {"periodTo", "2026-12-31"},
                                             {"destPath", (dir / "d390.xml").string()}, {"submission", Json::object()}});
  // Here the open period is a failed call, not an answer with written set to false, so a caller
  // has to handle the two exports differently.
  EXPECT_FALSE(d390.ok);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The declarations of the worked month, as the commands write them, for the
// conformance check (tests/conformance/declarations/run) to put through the
// authority's schemas; written when TAVORIN_VAT_CONFORMANCE_DIR names a folder.
TEST(VatConformance, TheWorkedMonthsDeclarations) {
  // Without the variable this is null: no file is written, but the documents are still made and
  // checked.
  const char* dir = std::getenv("TAVORIN_VAT_CONFORMANCE_DIR");
  auto keep = [&](const std::string& name, const std::string& xml) {
    EXPECT_NE(xml.find("<?xml"), std::string::npos) << name;
    // Binary mode keeps the bytes as the command gave them, with no translation of line ends. The
    // folder has to exist already, since opening a file for writing does not create it.
    if (dir) std::ofstream(fs::path(dir) / name, std::ios::binary) << xml;
  };
  const Json march_of = {{"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}};
  {
    WorkedMonth m;
    // One set of arguments serves the three forms; just the submission is replaced before each
    // call, as each form has its own.
    Json args = march_of;
    args["companyId"] = m.b.co;
    // Half pro rata, so the document put through the schemas has a deduction that differs from the
    // total: 788 on row 28 against 1575 on row 27.
    args["submission"] = submission(50);
    keep("d300_2026_03_worked.xml", m.b.ok("preview_d300_xml", args).get<std::string>());
    args["submission"] = {{"tipD394", "L"}, {"caen", books::kCaen}, {"telefon", "0740000000"}, {"denR", "Ana Popescu"},
                          {"functieReprez", "ADMINISTRATOR"}, {"adresaR", ""}, {"denIntocmit", ""},
                          {"calitateIntocmit", "Reprezentant"}};
    // This preview answers an object with the document under "xml", while those of the D300 and
    // the D390 answer the text itself.
    keep("d394_2026_03_worked.xml", m.b.ok("preview_d394_xml", args)["xml"].get<std::string>());
    args["submission"] = Json::object();
    keep("d390_2026_03_worked.xml", m.b.ok("preview_d390_xml", args).get<std::string>());
  }
  {
    // A company that is not a VAT payer declares its intra-Community acquisitions on D301.
    books::CompanyOptions o;
    o.vat_payer = false;
    books::Books b(o);
    b.received().from("DE811569869", "Lieferant GmbH").number("DE-1").line("Componente", "1000.00", "0", "K")
        .date("2026-03-17").make();
    // The rows are computed from the received invoices and passed on unchanged as the sections of
    // the document, so both commands must agree on their shape.
    const Json rows = b.ok("aggregate_d301_rows", {{"companyId", b.co}, {"luna", 3}, {"an", 2026}});
    ASSERT_EQ(rows.size(), 1u);
    // 1000 × 21% = 210, although the supplier's line carries a rate of 0.
    EXPECT_EQ(rows[0]["tva"], "210.00") << "the buyer owes the VAT";
    EXPECT_EQ(rows[0]["nrDoc"], "DE-1") << "the supplier's number, series kept";
    keep("d301_2026_03_worked.xml", b.ok("preview_d301_xml", {{"companyId", b.co}, {"luna", 3}, {"an", 2026}, {"dRec", 0},
                                                               {"data", {{"sectiuni", rows}}}})
                                         .get<std::string>());
  }
}

}  // namespace

namespace {

// A company that is not registered for VAT owes the VAT of an intra-Community
// acquisition (declared on D301) and may not deduct it: the acquisition costs
// it 1000 + 210, the 210 payable at once; nothing is collected or deducted.
TEST(NonVatPayer, OwesTheAcquisitionsVatAndCarriesItInTheCost) {
  books::CompanyOptions o;
  o.vat_payer = false;
  books::Books b(o);
  const std::string id = b.received().from("DE811569869", "Lieferant GmbH").number("DE-1")
                             .line("Componente", "1000.00", "0", "K").date("2026-03-17").make();
  b.generate_ledger("2026-03-01", "2026-03-31");
  auto net = [&](const std::string& account) {
    // Limited to the journals of this one document, unlike the month's balance in WorkedMonth, so
    // no other booking can hide a wrong amount.
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                       "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_id = '" + id +
                       "' AND e.account_code = '" + account + "'");
  };
  // The debit of 1210 is matched by the two credits below: 210 owed to the state and 1000 owed to
  // the supplier. The VAT sits in the cost because this company has no right to deduct it.
  EXPECT_EQ(net("607"), "1210.00");
  EXPECT_EQ(net("4423"), "-210.00");
  EXPECT_EQ(net("401"), "-1000.00") << "the supplier is owed the base only";
  // Zero is also what the query gives when there is no entry at all; either way nothing is
  // deducted on 4426 or collected on 4427.
  EXPECT_EQ(net("4426"), "0.00");
  EXPECT_EQ(net("4427"), "0.00");
  const Json rows = b.ok("aggregate_d301_rows", {{"companyId", b.co}, {"luna", 3}, {"an", 2026}});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["tva"], "210.00");
  // A payer books the same acquisition collected and deducted, its cost the base.
  books::Books payer;
  // The same document with the same amounts, so the VAT status of the company is all that can make
  // the entries differ.
  const std::string p = payer.received().from("DE811569869", "Lieferant GmbH").number("DE-1")
                            .line("Componente", "1000.00", "0", "K").date("2026-03-17").make();
  payer.generate_ledger("2026-03-01", "2026-03-31");
  // The inner query sorts by account, so the joined text can be compared as a whole, and an entry
  // too many shows up. Debits and credits are both 1210, and the 210 stands once on each side, so
  // the purchase costs its base of 1000.
  EXPECT_EQ(q_text(payer.t, "SELECT group_concat(e.account_code || ':' || e.debit || '/' || e.credit, ' ') FROM (SELECT "
                            "e.* FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_id = '" + p +
                            "' ORDER BY e.account_code) e"),
            "401:0.00/1000.00 4426:210.00/0.00 4427:0.00/210.00 607:1000.00/0.00");
}

}  // namespace

namespace {

// The income-tax return of a micro-enterprise's first quarter, its row computed
// from the books (compute_d100) and turned into the header the way the D100
// tab does, and a correction of it (D710) with the corrected amounts: both for
// the conformance check, written when TAVORIN_VAT_CONFORMANCE_DIR names a folder.
TEST(VatConformance, TheQuartersIncomeTaxReturnAndItsCorrection) {
  const char* dir = std::getenv("TAVORIN_VAT_CONFORMANCE_DIR");
  books::CompanyOptions o;
  // The tax regime decides how the tax is computed; for a micro-enterprise it is taken on income,
  // which is why the base below is the invoiced amount without any costs.
  o.tax_regime = "micro";
  books::Books b(o);
  b.invoice().line("Servicii IT", "10000.00", "21").date("2026-01-15").make();
  b.invoice().line("Consultanță", "1000.00", "21").currency("EUR", "5.0000").date("2026-03-11").make();
  // The base comes from the ledger, so the quarter has to be generated before the row is computed.
  b.generate_ledger("2026-01-01", "2026-03-31");
  const Json row = b.ok("compute_d100", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-03-31"},
                                         {"quarter", 1}, {"year", 2026}, {"priorPayments", "20"}});
  ASSERT_EQ(row["applicable"], true) << row;
  // 10000 + 1000 EUR × 5 = 15000 lei, without the VAT. One per cent of it is 150, and the 20
  // already paid leaves 130.
  EXPECT_EQ(row["base"], "15000");
  EXPECT_EQ(row["sumaDatorata"], "150");
  EXPECT_EQ(row["sumaDePlata"], "130");
  const Json company = b.ok("get_company", {{"id", b.co}});
  // The due date and both amounts are taken from the computed row, so an error in the computation
  // would reach the document checked below.
  const Json obligation = {{"codOblig", 121}, {"codBugetar", "20470101"}, {"scadenta", row["scadenta"]}, {"nrEvid", 0},
                           {"sumaDat", row["sumaDatorata"]}, {"sumaPlata", row["sumaDePlata"]}, {"cota", nullptr}};
  // A quarter is declared by its last month, so the first one has month 3.
  const Json header = {{"luna", 3}, {"an", 2026}, {"dAnulare", 0}, {"cui", "12345674"}, {"den", company["legalName"]},
                       {"adresa", "Str. Exemplu 1, Cluj-Napoca, Cluj"}, {"numeDeclar", "Popescu"},
                       {"prenumeDeclar", "Ana"}, {"functieDeclar", "Administrator"},
                       {"obligatii", Json::array({obligation})}};
  const std::string d100 = b.ok("preview_d100_xml", {{"header", header}});
  // The two attributes are matched side by side, so their order counts too: the tax due first,
  // then what is left to pay.
  EXPECT_NE(d100.find("suma_dat=\"150\" suma_plata=\"130\""), std::string::npos) << d100;
  const Json correction = {
      {"header", {{"cui", "12345674"}, {"den", company["legalName"]}, {"adresa", "Str. Exemplu 1, Cluj-Napoca, Cluj"},
                  {"luna", 3}, {"an", 2026}, {"dAnulare", 0}, {"rectificativa", true}, {"telefon", "0264000000"},
                  {"numeDeclar", "Popescu"}, {"prenumeDeclar", "Ana"}, {"functieDeclar", "Administrator"}}},
      {"obligations", {{{"codOblig", 121}, {"codBugetar", "20470101"}, {"scadenta", row["scadenta"]}, {"nrEvid", 0},
                        {"sumaDatI", row["sumaDatorata"]}, {"sumaDatC", "160"}, {"sumaPlataI", row["sumaDePlata"]},
                        {"sumaPlataC", "140"}}}}};
  const std::string d710 = b.ok("preview_d710_xml", {{"input", correction}});
  if (dir) {
    std::ofstream(fs::path(dir) / "d100_2026_q1_worked.xml", std::ios::binary) << d100;
    std::ofstream(fs::path(dir) / "d710_2026_q1_worked.xml", std::ios::binary) << d710;
  }
}

}  // namespace

namespace {

// A fuel receipt with the company's code, 450.00 of which 78.10 VAT, settled
// from an advance: the VAT is part of the receipt's total, booked on 4426 and
// declared in the month of the report's note.
TEST(ExpenseReceiptVat, IsPartOfTheTotalAndDeclaredWhereTheLedgerBooksIt) {
  books::Books b;
  b.received().line("Materiale", "1000.00", "21").date("2026-03-05").make();
  // The advance is larger than the receipt, so the report also has to deal with the 50 left over.
  const Json advance = b.ok("create_treasury_advance", {{"input", {{"companyId", b.co}, {"amount", "500.00"},
                                                                   {"grantedDate", "2026-03-02"}, {"method", "bank"}}}});
  const std::string report = b.expense_report().advance(advance["id"]).line("combustibil", "450.00", "78.10")
                                 .date("2026-03-20").approved("2026-03-20").make();
  const std::string journal = q_text(b.t, "SELECT group_concat(account_code || ' ' || debit || '/' || credit, ', ') FROM "
                                          "(SELECT e.* FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
                                          "j.source_id = '" + report + "' ORDER BY e.record_id)");
  // The expense is the total less its VAT: 450 − 78.10 = 371.90. The advance of 500 is closed in
  // two parts, 450 spent and 50 returned in cash, so 542 is credited twice. Debits and credits are
  // 500 each.
  EXPECT_EQ(journal, "6022 371.90/0.00, 4426 78.10/0.00, 542 0.00/450.00, 5311 50.00/0.00, 542 0.00/50.00");
  const Json d300 = b.ok("compute_d300", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  EXPECT_EQ(d300["totalDeductibleVat"], "288.10");  // 210.00 + 78.10
  // 1000 from the supplier's invoice and 371.90 from the receipt: the base is taken without VAT,
  // just as on the expense account.
  EXPECT_EQ(d300["totalDeductibleBase"], "1371.90");
  const Json rows = b.ok("preview_d300_xml", {{"companyId", b.co}, {"periodFrom", "2026-03-01"},
                                              {"periodTo", "2026-03-31"}, {"submission", submission()}});
  const auto cells = cells_of(root_attributes(rows.get<std::string>()));
  // The document is in whole lei: 1371.90 becomes 1372, and 288.10 becomes 288.
  EXPECT_EQ(cells.at("R22_1"), "1372");
  EXPECT_EQ(cells.at("R22_2"), "288");
  // The ledger's 4426 and the return's deductible VAT agree.
  b.generate_ledger("2026-03-01", "2026-03-31");
  // Taken over the whole company, so the invoice and the receipt are both in it. Generating the
  // month must not book the approved report a second time, or the balance would exceed the return
  // by 78.10.
  EXPECT_EQ(q_text(b.t, "SELECT printf('%.2f', SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL))) FROM gl_entry e "
                        "JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                        "' AND e.account_code = '4426'"),
            "288.10");
  // A receipt's VAT cannot exceed its total.
  auto refused = b.t.call("create_expense_report",
                          {{"input", {{"companyId", b.co}, {"reportDate", "2026-03-21"},
                                      {"lines", {{{"category", "combustibil"}, {"amount", "50.00"}, {"vatAmount", "60.00"}}}}}}});
  // The amounts are shown in the Romanian manner, with a decimal comma, although they were sent
  // with a point.
  EXPECT_EQ(compact(refused.value), validation("TVA-ul bonului (60,00) trebuie să fie mai mic decât suma lui (50,00): "
                                               "suma este totalul bonului, cu TVA cu tot."));
  // In April nothing of it.
  EXPECT_EQ(b.ok("compute_d300", {{"companyId", b.co}, {"periodFrom", "2026-04-01"}, {"periodTo", "2026-04-30"}})
                ["totalDeductibleVat"],
            "0");
}

}  // namespace

namespace {

// A credit note of March's supply, issued in April, belongs to a rectifying
// D390 of March, not to April's statement.
TEST(D390CreditNote, OfAnEarlierMonthGoesToThatMonthsRectifyingStatement) {
  books::Books b;
  const std::string kunde = b.partner().customer().name("Kunde GmbH").cui("DE123456789").country("DE")
                                .address("Hauptstraße 1", "Berlin", "").make();
  // One line is used for three invoices, with its price changed in between. Each invoice is made
  // before the next change, so it has the price of its own moment: 5000 and 4976 in March, 2000 in
  // April.
  books::Line goods;
  goods.name = "Piese";
  goods.vat_rate = "0";
  goods.category = "K";
  goods.revenue_kind = "goods";
  goods.unit_price = "5000.00";
  const std::string cancelled = b.invoice().line(goods).to(kunde).date("2026-03-10").make();
  goods.unit_price = "4976.00";
  b.invoice().line(goods).to(kunde).date("2026-03-11").make();
  goods.unit_price = "2000.00";
  b.invoice().line(goods).to(kunde).date("2026-04-02").make();
  // The credit note takes its date from the clock, so this is what puts it in April while the
  // invoice it cancels stays in March.
  b.t.clock().set(at(2026, 4, 10));
  b.t.sign_in("admin");
  const Json note = b.ok("storno_invoice", {{"invoiceId", cancelled}, {"companyId", b.co}, {"reason", "Retur"},
                                            {"dueDate", nullptr}});
  // The credit note is sent and its answer fetched while the clock still stands in April; then the
  // clock goes back to December for the statements.
  const Json doc = {{"companyId", b.co}, {"invoiceId", note["id"]}, {"testMode", false}};
  b.ok("anaf_submit_invoice", doc);
  b.ok("anaf_check_invoice_status", doc);
  b.t.clock().set(at(2026, 12, 15));
  b.t.sign_in("admin");

  auto statement = [&](const std::string& from, const std::string& to) {
    return b.ok("compute_d390", {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}});
  };
  const Json april = statement("2026-04-01", "2026-04-30");
  ASSERT_EQ(april["operations"].size(), 1u);
  // With the credit note taken in, April would come to 2000 − 5000 = −3000.
  EXPECT_EQ(april["operations"][0]["baza"], 2000) << "April declares April's supply only";
  // April's answer points to the month that has to be declared again and says how many credit
  // notes concern it, so the cancelled supply is not lost.
  EXPECT_EQ(april["rectify"], Json::parse(R"([{"month":"2026-03","creditNotes":1}])"));
  // 5000 + 4976 = 9976. The ordinary statement of March leaves the later credit note out; the
  // rectifying one has to be asked for with dRec.
  EXPECT_EQ(statement("2026-03-01", "2026-03-31")["operations"][0]["baza"], 9976) << "March as first declared";

  // March's rectifying statement: both supplies less the credit note.
  const auto xml = b.ok("preview_d390_xml", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"},
                                             {"submission", {{"dRec", true}}}})
                       .get<std::string>();
  // The mark of a rectifying statement. The base in it is 9976 − 5000 = 4976, what is left of the
  // customer's March supplies, and the customer's code is written without its country prefix.
  EXPECT_NE(xml.find("d_rec=\"1\""), std::string::npos);
  EXPECT_NE(xml.find("<operatie tip=\"L\" tara=\"DE\" codO=\"123456789\" denO=\"Kunde GmbH\" baza=\"4976\"/>"),
            std::string::npos)
      << xml;
}

}  // namespace

#include "fakes/bnr_fake.h"

namespace {

using fakes::FakeBnr;

// The feed as a test of a received invoice of Sunday 1 March needs it: the
// daily file holds a later publication, the archive the days around the date.
void publish_march(books::Books& b) {
  // Each publication has a rate of its own, so the value stored tells which one was taken. 5.1000
  // would mean the daily file, 4.9000 a day too early and 5.2000 the first day after the date;
  // 5.0000, of Friday 27 February, is the right one.
  b.bnr().set_document(FakeBnr::daily_path(), FakeBnr::daily_xml({"2026-03-20", {{"EUR", "5.1000"}}}));
  b.bnr().set_document(FakeBnr::archive_path(2026),
                       FakeBnr::archive_xml({{"2026-02-26", {{"EUR", "4.9000"}}},
                                             {"2026-02-27", {{"EUR", "5.0000"}}},
                                             {"2026-03-02", {{"EUR", "5.2000"}}}}));
}

double rate_of(books::Books& b, const std::string& id) {
  // A missing rate becomes −1, which cannot be mistaken for a stored one, since the command that
  // sets rates accepts just numbers above 0.
  const Json r = b.ok("get_received_invoice", {{"id", id}, {"companyId", b.co}})["exchangeRate"];
  return r.is_number() ? r.get<double>() : -1;
}

std::string owed_401(books::Books& b, const std::string& id) {
  // Just the credits of this one document, so the result is what it owes the supplier, in lei; an
  // unbooked invoice gives "0.00".
  return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.credit AS REAL)), 0)) FROM gl_entry e JOIN gl_journal j "
                     "ON j.id = e.journal_pk WHERE j.source_id = '" + id + "' AND e.account_code = '401'");
}

std::string exempt_purchase_base(books::Books& b, const Json& period) {
  // Takes the first exempt group. If there is none, the groups themselves are returned as text, so
  // the failed comparison shows what was there instead.
  const Json groups = b.ok("compute_d300", period)["purchaseGroups"];
  for (const auto& g : groups)
    if (g["vatCategory"] == "E") return g["base"].get<std::string>();
  return groups.dump();
}

// A euro invoice that states no rate (an exempt rent: no VAT in lei to read
// one off) takes BNR's of its date at intake: the latest publication on or
// before it, Friday's for a Sunday, as an issued invoice's form takes it.
TEST(ReceivedExchangeRate, TheIntakeTakesTheBnrRateOfTheDocumentsDate) {
  books::Books b;
  // The feed has to be in place before the invoice arrives, because its rate is looked up during
  // the intake.
  publish_march(b);
  const std::string rent = b.received().from("RO16341004", "Imobiliare SRL").currency("EUR")
                               .line("Chirie martie", "500.00", "0", "E").date("2026-03-01").make();
  EXPECT_DOUBLE_EQ(rate_of(b, rent), 5.0);
  // A document that states its rate keeps it: the feed is not asked for it.
  b.bnr().clear_requests();
  // 4.8000 differs from all the published rates, so a value taken from the feed by mistake would
  // show.
  const std::string stated = b.received().currency("EUR", "4.8000").line("Servicii", "100.00", "21")
                                 .date("2026-03-03").make();
  EXPECT_DOUBLE_EQ(rate_of(b, stated), 4.8);
  // The list was emptied just before this invoice came in, so the requests made for the rent do
  // not count here.
  EXPECT_TRUE(b.bnr().requests().empty());

  const Json period = {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}};
  b.generate_ledger("2026-03-01", "2026-03-31");
  // 500 × 5.0 = 2500. No rate was set by hand: the one found at intake is enough for the ledger,
  // the return and the check before filing.
  EXPECT_EQ(owed_401(b, rent), "2500.00");
  EXPECT_EQ(exempt_purchase_base(b, period), "2500.00");
  Json check = period;
  check["kind"] = "D300";
  for (const auto& i : b.ok("preflight_declaration", check)) EXPECT_NE(i["code"], "CURS_LIPSA") << i;
}

// A feed that cannot answer (down, or holding its reply back) never costs the
// SPV message: the invoice is stored without a rate within the intake's time
// limit, the pre-filing check names it, and the page's BNR button sets it.
TEST(ReceivedExchangeRate, AFeedThatCannotAnswerLeavesTheInvoiceWithoutARate) {
  // The same steps are run for both kinds of failure: an error answered at once, and a reply that
  // is held back. The second is the one that could keep the intake waiting.
  for (const auto delivery : {FakeBnr::Reply::Delivery::Whole, FakeBnr::Reply::Delivery::Stall}) {
    SCOPED_TRACE(delivery == FakeBnr::Reply::Delivery::Whole ? "HTTP 503" : "stalled");
    books::Books b;
    // The feed is published first and the failure is laid over its daily file, so removing the
    // script later brings the published document back.
    publish_march(b);
    FakeBnr::Reply down;
    down.status = 503;
    down.body = "<html>Service Unavailable</html>";
    down.content_type = "text/html";
    down.delivery = delivery;
    b.bnr().script(FakeBnr::daily_path(), down);
    // The steady clock measures real time, which the test's own clock does not affect.
    const auto started = std::chrono::steady_clock::now();
    const std::string rent = b.received().from("RO16341004", "Imobiliare SRL").currency("EUR")
                                 .line("Chirie martie", "500.00", "0", "E").date("2026-03-01").make();
    // A generous limit for a slow machine; its purpose is to catch an intake that waits for the
    // stalled reply without end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_DOUBLE_EQ(rate_of(b, rent), -1) << "stored, without a rate";
    // Only the daily file was asked: a feed that is down is not asked twice.
    EXPECT_EQ(b.bnr().requests(), std::vector<std::string>{FakeBnr::daily_path()});

    const Json period = {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}};
    Json check = period;
    check["kind"] = "D300";
    auto named = [&] {
      // The link is compared as well as the code, so the issue has to be about this invoice.
      for (const auto& i : b.ok("preflight_declaration", check))
        if (i["code"] == "CURS_LIPSA" && i["link"] == "/received/" + rent) return true;
      return false;
    };
    EXPECT_TRUE(named());
    // The missing rate stops the return too, so the invoice cannot be left out of a filing
    // unnoticed.
    EXPECT_FALSE(b.t.call("compute_d300", period).ok);

    // The feed is back: the page's button asks it for the document's date and saves the answer.
    b.bnr().unscript(FakeBnr::daily_path());
    // The date asked for is the document's, not today's, so the answer is Friday's 5.0, the same
    // rate the intake would have taken had the feed been up.
    const Json fetched = b.ok("fetch_bnr_rate", {{"currency", "EUR"}, {"date", "2026-03-01"}});
    ASSERT_TRUE(fetched.is_number()) << fetched;
    b.ok("set_received_exchange_rate", {{"receivedInvoiceId", rent}, {"companyId", b.co}, {"exchangeRate", fetched}});
    EXPECT_DOUBLE_EQ(rate_of(b, rent), 5.0);
    EXPECT_FALSE(named());
    // This test does not generate the ledger, so the 2500 lei owed here was booked by setting the
    // rate.
    EXPECT_EQ(owed_401(b, rent), "2500.00");
    EXPECT_EQ(exempt_purchase_base(b, period), "2500.00");
  }
}

}  // namespace
