// A manufacturer's October–December made only through the commands a user
// calls, its suppliers' invoices through the fake ANAF's SPV inbox: veneer
// bought from Germany in EUR and received into stock, a software licence from
// Austria, timber under the domestic reverse charge, doors produced from the
// veneer and sold at home, to Germany and to Switzerland, two employees paid
// each month, a supplier's invoice of October arriving after October's return
// was filed, every month closed with its VAT. Each figure the books and the
// returns give is checked against the hand computation beside it.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"
#include "support/decimal.h"

using namespace tavorin;
using fixture::q_text;
namespace fs = std::filesystem;

namespace {

books::CompanyOptions manufacturer() {
  books::CompanyOptions o;
  o.name = "Uși Furniruite SRL";
  o.tax_regime = "micro";
  return o;
}

struct ManufacturerQuarter : ::testing::Test {
  books::Books b{manufacturer()};
  books::OutDir out{b.t, "manufacturer-quarter-out"};
  std::string veneer, door;
  std::string veneer_invoice, licence, timber, adhesive, late;
  std::string sale_home, sale_de, sale_ch, sale_dec;

  Json ok(const std::string& name, const Json& args) { return b.ok(name, args); }
  // A working day: the clock on it, the accountant signed in again.
  void day(const std::string& date) {
    b.on(date);
    b.t.sign_in("admin");
  }

  // October's return asks the refund of its credit instead of carrying it.
  bool refund_october = false;

  static Json d300_submission(bool refund = false) {
    return {{"numeDeclar", ""},  {"prenumeDeclar", ""}, {"functieDeclar", ""},
            {"caen", "1623"},    {"banca", "Banca Transilvania"},
            {"cont", "RO49AAAA1B31007593840000"},       {"tipDecont", "L"},
            {"solicitRamb", refund}, {"proRata", 100}};
  }
  cmd::Reply file_d300(const std::string& month, const std::string& last) {
    return b.t.call("export_d300_official", {{"companyId", b.co},
                                             {"periodFrom", month + "-01"},
                                             {"periodTo", month + "-" + last},
                                             {"submission", d300_submission(refund_october && month == "2026-10")},
                                             {"destPath", (out / ("d300-" + month + ".xml")).string()},
                                             {"skipDukOverride", false}});
  }
  // The figure cells (R…) of a return's root element.
  static std::map<std::string, std::string> cells(const std::string& xml) {
    const auto start = xml.find("<declaratie300");
    const std::string tag = xml.substr(start, xml.find('>', start) - start);
    std::map<std::string, std::string> got;
    static const std::regex attr(R"re((R[0-9][A-Za-z0-9_]*)="([^"]*)")re");
    for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attr); it != std::sregex_iterator(); ++it)
      if ((*it)[2] != "0") got[(*it)[1]] = (*it)[2];
    return got;
  }
  // A return kept for the conformance runner's schema check, when it names a folder.
  static void keep(const std::string& name, const std::string& xml) {
    if (const char* dir = std::getenv("TAVORIN_VAT_CONFORMANCE_DIR"))
      std::ofstream(fs::path(dir) / name, std::ios::binary) << xml;
  }
  void rate(const std::string& received, double r) {
    ok("set_received_exchange_rate", {{"receivedInvoiceId", received}, {"companyId", b.co}, {"exchangeRate", r}});
  }
  void choose(const std::string& received, const std::string& account) {
    ok("set_received_line_account", {{"companyId", b.co}, {"id", received}, {"position", 1}, {"account", account}});
  }
  void issue(const std::string& product, const std::string& qty, const std::string& date) {
    ok("record_stock_issue", {{"input", {{"companyId", b.co}, {"productId", product}, {"entryDate", date},
                                         {"qty", qty}, {"gestiuneId", b.warehouse()}}}});
  }
  std::string sell(const std::string& to, const std::string& date, const std::string& qty, const std::string& price,
                   const std::string& vat, const std::string& category, const std::string& currency = "RON",
                   const std::string& fx = "") {
    auto inv = b.invoice().date(date).currency(currency, fx).line(books::Line{
        .name = "Ușă furniruită stejar", .quantity = qty, .unit_price = price, .vat_rate = vat,
        .category = category, .unit = "H87", .revenue_kind = "product"});
    if (!to.empty()) inv.to(to);
    return inv.make();
  }
  void close(const std::string& from, const std::string& to) {
    b.generate_ledger(from, to);
    ok("close_period", {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}});
  }

  // The quarter, month by month, as the accountant records it.
  void make_quarter() {
    veneer = b.product().name("Furnir stejar").code("FUR-ST").type("materie_prima").unit("mp").make();
    door = b.product().name("Ușă furniruită stejar").code("USA-ST").type("produs_finit").unit("buc").make();
    const std::string de = books::eu_customer(b);
    const std::string ch = b.partner().name("Türen AG").cui("CHE116281710").country("CH")
                               .address("Bahnhofstrasse 5", "Zürich", "").make();
    b.employee().name("Ion Popescu").cnp("1800101123450").salary("10000").hired("2026-01-05").make();
    b.employee().name("Maria Ionescu").cnp("2800202123459").salary("8000").hired("2026-01-05").make();

    // ---- October
    day("2026-10-06");
    veneer_invoice = b.received().from("DE811569869", "Holz Furnier GmbH").number("HF-1001").date("2026-10-05")
                         .currency("EUR")
                         .line(books::Line{.name = "Furnir stejar", .quantity = "100", .unit_price = "20.00",
                                           .vat_rate = "0", .category = "K", .unit = "MTK"})
                         .make();
    rate(veneer_invoice, 5.0);
    {
      const Json p = ok("nir_from_received_invoice", {{"companyId", b.co}, {"receivedInvoiceId", veneer_invoice}});
      const std::string nir = ok("create_nir", {{"companyId", b.co},
                                                {"input", {{"gestiuneId", b.warehouse()},
                                                           {"receivedInvoiceId", veneer_invoice},
                                                           {"nirDate", "2026-10-06"},
                                                           {"lines", p["lines"]}}}})["id"];
      ok("finalize_nir", {{"companyId", b.co}, {"nirId", nir}});
    }
    licence = b.received().from("ATU13585627", "Software GmbH").number("AT-2026-41").date("2026-10-08")
                  .line("Licență software proiectare", "1500.00", "0", "AE").make();
    choose(licence, "628");
    timber = b.received().from("RO14399840", "Cherestea Vâlcea SRL").number("CV-311").date("2026-10-12")
                 .line("Cherestea fag", "2000.00", "0", "AE").make();
    choose(timber, "602");
    adhesive = b.received().from("RO16341004", "Furnizor SRL").number("FZ-501").date("2026-10-14")
                   .line("Adeziv și lacuri", "5000.00", "21").make();
    choose(adhesive, "602");
    day("2026-10-20");
    b.supplier_payment(adhesive, "6050.00").bank().reference("OP-1").date("2026-10-20").make();
    b.production().product(door).component(veneer, "5").quantity("12").date("2026-10-22").make();
    day("2026-10-31");
    b.payroll("2026-10");
    close("2026-10-01", "2026-10-31");

    // ---- November: October's return filed on the 10th
    day("2026-11-05");
    sale_home = sell(b.customer(), "2026-11-05", "4", "6000.00", "21", "S");
    issue(door, "4", "2026-11-05");
    day("2026-11-10");
    {
      const auto r = file_d300("2026-10", "31");
      ASSERT_TRUE(r.ok) << compact(r.value);
    }
    day("2026-11-12");
    sale_de = sell(de, "2026-11-12", "3", "1200.00", "0", "K", "EUR", "5.0000");
    issue(door, "3", "2026-11-12");
    day("2026-11-19");
    sale_ch = sell(ch, "2026-11-19", "2", "6000.00", "0", "G");
    issue(door, "2", "2026-11-19");
    day("2026-11-27");
    b.payment(sale_home, "29040.00").bank().reference("OP-77").date("2026-11-27").make();
    b.payroll("2026-11");
    close("2026-11-01", "2026-11-30");

    // ---- December: November's return filed on the 10th, then an invoice
    // of October's arrives
    day("2026-12-10");
    {
      const auto r = file_d300("2026-11", "30");
      ASSERT_TRUE(r.ok) << compact(r.value);
    }
    b.partner().supplier().name("Transporturi Rapide SRL").cui("RO2451210").set("defaultExpenseAccount", "624").make();
    day("2026-12-11");
    late = b.received().from("RO2451210", "Transporturi Rapide SRL").number("TR-88").date("2026-10-28")
               .line("Transport furnir", "1000.00", "21").make();
    day("2026-12-15");
    sale_dec = sell(b.customer(), "2026-12-15", "1", "6000.00", "21", "S");
    issue(door, "1", "2026-12-15");
    day("2026-12-31");
    b.payroll("2026-12");
    b.generate_ledger("2026-12-01", "2026-12-31");
    close("2026-12-01", "2026-12-31");
  }
};

// The quarter's trial balance, the closing of each month left out (6/7 → 121)
// so the result accounts show what the quarter booked. By hand:
//   301  veneer received 100 mp × 20.00 EUR × 5.0000 = 10,000.00 (OMFP 1802/2014
//        pct. 82: stocks at acquisition cost, in lei at the transaction's
//        rate); 12 doors × 5 mp × 100.00 = 6,000.00 consumed → 4,000.00
//   601  the invoice 10,000.00, less the note's 10,000.00, plus the 6,000.00
//        consumed → 6,000.00
//   345/711  12 doors produced at the veneer's cost 6,000.00 (500.00 a door),
//        10 sold: 4 + 3 + 2 + 1 = 10 × 500.00 = 5,000.00 → 345 1,000.00 debit,
//        711 1,000.00 credit
//   602  timber 2,000.00 + adhesive 5,000.00 (chosen)      → 7,000.00
//   624  transport 1,000.00 (the supplier's default account)
//   628  the licence 1,500.00 (chosen, whatever its reverse charge)
//   607  nothing: every line had its account
//   641  (10,000 + 8,000) × 3 months = 54,000.00
//   646  CAM 2.25 % × 18,000 = 405.00 × 3 = 1,215.00 (Cod fiscal art. 220^2 alin. (1))
//   421  54,000 − CAS 13,500 − CASS 5,400 − tax 3,510 = 31,590.00 credit
//        CAS 25 % (art. 138 lit. a): 2,500 + 2,000 = 4,500 a month
//        CASS 10 % (art. 156): 1,000 + 800 = 1,800 a month
//        tax 10 % (art. 64, 78): (10,000 − 3,500) × 10 % = 650 and
//        (8,000 − 2,800) × 10 % = 520; no personal deduction above the
//        minimum wage + 2,000 = 6,325 (art. 77 alin. (4)) → 1,170 a month
//   4111 29,040.00 (4 × 6,000 × 1.21) paid, + 18,000.00 (3 × 1,200 EUR × 5.0000)
//        + 12,000.00 + 7,260.00 (6,000 × 1.21) → 37,260.00
//   401  10,000 + 1,500 + 2,000 + 6,050 + 1,210 = 20,760.00 credit, OP-1
//        6,050.00 paid → 14,710.00
//   5121 29,040.00 in, 6,050.00 out → 22,990.00
//   4426/4427 closed each month: collected 2,835 + 5,040 + 1,260 = 9,135.00,
//        deducted 3,885 + 0 + 210 = 4,095.00, both at zero at the end
TEST_F(ManufacturerQuarter, TheTrialBalanceHoldsWhatTheQuarterBooked) {
  ASSERT_NO_FATAL_FAILURE(make_quarter());
  const Json tb = ok("trial_balance", {{"companyId", b.co},
                                       {"periodFrom", "2026-10-01"},
                                       {"periodTo", "2026-12-31"},
                                       {"excludeSourceTypes", Json::array({"PNL_CLOSE"})}});
  std::map<std::string, std::string> got;
  for (const auto& r : tb["rows"])
    got[r["accountCode"]] = r["periodDebit"].get<std::string>() + " " + r["periodCredit"].get<std::string>() + " → " +
                            r["closingDebit"].get<std::string>() + " " + r["closingCredit"].get<std::string>();
  // account → period debit, credit → closing debit, credit
  const std::map<std::string, std::string> want = {
      {"301", "10000.00 6000.00 → 4000.00 0.00"},     {"345", "6000.00 5000.00 → 1000.00 0.00"},
      {"401", "6050.00 20760.00 → 0.00 14710.00"},    {"4111", "66300.00 29040.00 → 37260.00 0.00"},
      {"421", "22410.00 54000.00 → 0.00 31590.00"},   {"4315", "0.00 13500.00 → 0.00 13500.00"},
      {"4316", "0.00 5400.00 → 0.00 5400.00"},        {"436", "0.00 1215.00 → 0.00 1215.00"},
      {"444", "0.00 3510.00 → 0.00 3510.00"},         {"4426", "4095.00 4095.00 → 0.00 0.00"},
      {"4427", "9135.00 9135.00 → 0.00 0.00"},        {"5121", "29040.00 6050.00 → 22990.00 0.00"},
      {"601", "16000.00 10000.00 → 6000.00 0.00"},    {"602", "7000.00 0.00 → 7000.00 0.00"},
      {"624", "1000.00 0.00 → 1000.00 0.00"},         {"628", "1500.00 0.00 → 1500.00 0.00"},
      {"641", "54000.00 0.00 → 54000.00 0.00"},       {"646", "1215.00 0.00 → 1215.00 0.00"},
      {"701", "0.00 60000.00 → 0.00 60000.00"},       {"711", "5000.00 6000.00 → 0.00 1000.00"},
  };
  for (const auto& [account, figures] : want) {
    const auto it = got.find(account);
    EXPECT_EQ(it == got.end() ? std::string("(none)") : it->second, figures) << account;
  }
  EXPECT_EQ(got.count("607"), 0u);
  // The VAT the months' closings left: October 1,050.00 to recover
  // (3,885 − 2,835), November 5,040.00 and December 1,050.00 (1,260 − 210)
  // payable; the net VAT position is 5,040 + 1,050 − 1,050 = 5,040.00 owed,
  // what the returns ask (3,990 + 1,050).
  const auto net = [&](const std::string& account) {
    support::Decimal credit;
    for (const auto& r : tb["rows"])
      if (r["accountCode"] == account)
        credit = support::parse_decimal_or_zero(r["closingCredit"].get<std::string>()) -
                 support::parse_decimal_or_zero(r["closingDebit"].get<std::string>());
    return credit;
  };
  EXPECT_EQ((net("4423") + net("4424")).to_fixed(2), "5040.00");
  // October's credit, carried by November's return as its row 38 (Cod fiscal
  // art. 303 alin. (3)), is set against November's VAT to pay when November
  // is closed, 4423 = 4424 1,050.00: 4424 ends at zero and 4423 owes what the
  // returns ask, 3,990 + 1,050.
  EXPECT_EQ(got["4424"], "1050.00 1050.00 → 0.00 0.00");
  EXPECT_EQ(got["4423"], "1050.00 6090.00 → 0.00 5040.00");
  // Every journal balances: the sum of the debits above (and of the closing
  // debit balances: 4,000 + 1,000 + 37,260 + 22,990 + 6,000 + 7,000 + 1,000
  // + 1,500 + 54,000 + 1,215).
  EXPECT_EQ(tb["totalPeriodDebit"], "240845.00");
  EXPECT_EQ(tb["totalPeriodCredit"], "240845.00");
  EXPECT_EQ(tb["totalClosingDebit"], "135965.00");
  EXPECT_TRUE(tb["balanced"].get<bool>());

  // The invoice of October that came in December, after October's return
  // was filed and its month locked, is booked in the first month still open
  // (an error of the current year is corrected in the current period, OMFP
  // 1802/2014 pct. 63), as its VAT is deducted in December's return.
  EXPECT_EQ(q_text(b.t, "SELECT COALESCE(group_concat(substr(transaction_date, 1, 7)), '') FROM gl_journal WHERE "
                        "source_type = 'RECEIVED_INVOICE' AND source_id = '" + late + "'"),
            "2026-12");
}

// A credit whose refund October's return asked is not carried (Cod fiscal
// art. 303 alin. (4)): it waits on 4424 for the money, and November pays its
// own 5,040.00 whole.
TEST_F(ManufacturerQuarter, ACreditWhoseRefundWasAskedWaitsOn4424) {
  refund_october = true;
  ASSERT_NO_FATAL_FAILURE(make_quarter());
  const Json tb = ok("trial_balance", {{"companyId", b.co},
                                       {"periodFrom", "2026-10-01"},
                                       {"periodTo", "2026-12-31"},
                                       {"excludeSourceTypes", Json::array({"PNL_CLOSE"})}});
  std::map<std::string, std::string> got;
  for (const auto& r : tb["rows"])
    got[r["accountCode"]] = r["closingDebit"].get<std::string>() + " " + r["closingCredit"].get<std::string>();
  EXPECT_EQ(got["4424"], "1050.00 0.00");
  EXPECT_EQ(got["4423"], "0.00 6090.00");
}

// October's and November's returns as filed, December's as previewed. On
// every purchase under reverse charge the buyer owes the VAT and deducts it
// in the same return (Cod fiscal art. 326 alin. (2)).
//   October
//     R5  veneer from Germany 10,000 × 21 % = 2,100 (art. 268, intra-Community goods)
//     R7  the Austrian licence 1,500 × 21 % = 315 (art. 278 alin. (2), 307 alin. (2))
//     R12 timber from a Romanian supplier 2,000 × 21 % = 420 (art. 331 alin. (2) lit. c)
//     R17 = 10,000 + 1,500 + 2,000 = 13,500 | 2,100 + 315 + 420 = 2,835
//     R18, R20, R25 the same deducted (art. 297, 299); R22 adhesive 5,000 × 21 % = 1,050
//     R27 = 18,500 | 3,885; R33 = 3,885 − 2,835 = 1,050 negative, no refund
//     asked, so R40 = R42 = 1,050 (art. 303 alin. (3))
//   November: R1 delivery to Germany 3 × 1,200 EUR × 5.0000 = 18,000 (art. 294
//     alin. (2) lit. a); R9 4 × 6,000 = 24,000 × 21 % = 5,040; R14 the export
//     to Switzerland 2 × 6,000 = 12,000 (art. 294 alin. (1) lit. a);
//     R17 = 54,000 | 5,040; R34 = R37 = 5,040; R38 = October's R42 1,050;
//     R40 = 1,050; R41 = 5,040 − 1,050 = 3,990
//   December: R9 6,000 | 1,260; the transport of October received on the
//     11th deducted now (art. 301 alin. (2)): R22 1,000 | 210;
//     R34 = R37 = R41 = 1,050; nothing carried (November was payable)
TEST_F(ManufacturerQuarter, TheVatReturnsCarryOctobersCreditIntoNovember) {
  ASSERT_NO_FATAL_FAILURE(make_quarter());
  struct Case {
    const char* month;
    std::map<std::string, std::string> cells;
  } cases[] = {
      {"2026-10",
       {{"R5_1", "10000"},   {"R5_2", "2100"},     {"R5_1_1", "10000"},  {"R5_1_2", "2100"},   {"R7_1", "1500"},
        {"R7_2", "315"},     {"R7_1_1", "1500"},   {"R7_1_2", "315"},    {"R12_1", "2000"},    {"R12_2", "420"},
        {"R12_1_1", "2000"}, {"R12_1_2", "420"},   {"R17_1", "13500"},   {"R17_2", "2835"},    {"R18_1", "10000"},
        {"R18_2", "2100"},   {"R18_1_1", "10000"}, {"R18_1_2", "2100"},  {"R20_1", "1500"},    {"R20_2", "315"},
        {"R20_1_1", "1500"}, {"R20_1_2", "315"},   {"R22_1", "5000"},    {"R22_2", "1050"},    {"R25_1", "2000"},
        {"R25_2", "420"},    {"R25_1_1", "2000"},  {"R25_1_2", "420"},   {"R27_1", "18500"},   {"R27_2", "3885"},
        {"R28_2", "3885"},   {"R32_2", "3885"},    {"R33_2", "1050"},    {"R40_2", "1050"},    {"R42_2", "1050"}}},
      {"2026-11",
       {{"R1_1", "18000"}, {"R9_1", "24000"}, {"R9_2", "5040"}, {"R14_1", "12000"}, {"R17_1", "54000"},
        {"R17_2", "5040"}, {"R34_2", "5040"}, {"R37_2", "5040"}, {"R38_2", "1050"}, {"R40_2", "1050"},
        {"R41_2", "3990"}}},
      {"2026-12",
       {{"R9_1", "6000"}, {"R9_2", "1260"}, {"R17_1", "6000"}, {"R17_2", "1260"}, {"R22_1", "1000"},
        {"R22_2", "210"}, {"R27_1", "1000"}, {"R27_2", "210"}, {"R28_2", "210"}, {"R32_2", "210"},
        {"R34_2", "1050"}, {"R37_2", "1050"}, {"R41_2", "1050"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month);
    const std::string m = c.month;
    const std::string xml =
        m == "2026-12"
            ? ok("preview_d300_xml", {{"companyId", b.co}, {"periodFrom", "2026-12-01"}, {"periodTo", "2026-12-31"},
                                      {"submission", d300_submission()}})
                  .get<std::string>()
            : fixture::slurp(out / ("d300-" + m + ".xml"));
    // Every non-zero cell, and no other.
    EXPECT_EQ(cells(xml), c.cells);
    keep("d300_" + m.substr(0, 4) + "_" + m.substr(5) + "_quarter.xml", xml);
  }
  // The filed months stay as filed: October's return once more says the same
  // though the transport of October came after it.
  EXPECT_EQ(cells(ok("preview_d300_xml", {{"companyId", b.co}, {"periodFrom", "2026-10-01"}, {"periodTo", "2026-10-31"},
                                          {"submission", d300_submission()}})
                      .get<std::string>())
                .at("R22_1"),
            "5000");
  // The return's collected VAT is the month's 4427: October 2,835, net 1,050 to recover.
  const Json oct = ok("compute_d300", {{"companyId", b.co}, {"periodFrom", "2026-10-01"}, {"periodTo", "2026-10-31"}});
  EXPECT_EQ(support::parse_decimal_or_zero(oct["totalVat"].get<std::string>()).to_fixed(2), "2835.00");
  EXPECT_EQ(support::parse_decimal_or_zero(oct["netVat"].get<std::string>()).to_fixed(2), "-1050.00");
}

// D390 (Cod fiscal art. 325): October's acquisitions — the veneer, goods (A)
// 10,000, and the licence, a service (S) 1,500, under its Austrian code
// without the country's letters; November's delivery (L) to Germany 18,000;
// December none. The export to Switzerland is no intra-Community operation.
TEST_F(ManufacturerQuarter, D390HoldsTheIntraCommunityOperationsOfEachMonth) {
  ASSERT_NO_FATAL_FAILURE(make_quarter());
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> ops;  // tip country code base
  } cases[] = {
      {"2026-10-01", "2026-10-31", {"A DE 811569869 10000", "S AT U13585627 1500"}},
      {"2026-11-01", "2026-11-30", {"L DE 123456789 18000"}},
      {"2026-12-01", "2026-12-31", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    std::vector<std::string> got;
    const Json d390 = ok("compute_d390", {{"companyId", b.co}, {"periodFrom", c.from}, {"periodTo", c.to}});
    for (const auto& op : d390["operations"])
      got.push_back(op["tip"].get<std::string>() + " " + op["tara"].get<std::string>() + " " +
                    op["codO"].get<std::string>() + " " + std::to_string(op["baza"].get<std::int64_t>()));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.ops);
    if (!c.ops.empty())
      keep(std::string("d390_") + std::string(c.from).substr(0, 4) + "_" + std::string(c.from).substr(5, 2) +
               "_quarter.xml",
           ok("preview_d390_xml", {{"companyId", b.co}, {"periodFrom", c.from}, {"periodTo", c.to},
                                   {"submission", Json::object()}})
               .get<std::string>());
  }
}

// D394 (Cod fiscal art. 325, OPANAF 3769/2015) holds the operations within
// Romania only: October the adhesive bought at 21 % (A) 5,000 | 1,050 and the
// timber under art. 331 (C) 2,000 | 420 with its code 22 (wood); November the
// doors sold at home (L) 24,000 | 5,040, not the delivery to Germany nor the
// export; December the sale 6,000 | 1,260 and the transport received (A)
// 1,000 | 210.
TEST_F(ManufacturerQuarter, D394HoldsTheDomesticOperationsAndTheirTotals) {
  ASSERT_NO_FATAL_FAILURE(make_quarter());
  const Json sub = {{"tipD394", "L"},           {"caen", "1623"},    {"telefon", "0740000000"},
                    {"denR", "Ana Popescu"},     {"functieReprez", "ADMINISTRATOR"},
                    {"adresaR", ""},             {"denIntocmit", ""}, {"calitateIntocmit", "Reprezentant"}};
  struct Case {
    const char* from;
    const char* to;
    const char* rezumat;            // facturiL bazaL tvaL facturiA bazaA tvaA facturiC bazaC tvaC
    std::vector<std::string> ops;   // tip partner base VAT
  } cases[] = {
      {"2026-10-01", "2026-10-31", "0 0 0 1 5000 1050 1 2000 420", {"A 16341004 5000 1050", "C 14399840 2000 420"}},
      {"2026-11-01", "2026-11-30", "1 24000 5040 0 0 0 0 0 0", {"L 18547290 24000 5040"}},
      {"2026-12-01", "2026-12-31", "1 6000 1260 1 1000 210 0 0 0", {"A 2451210 1000 210", "L 18547290 6000 1260"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    const std::string xml = ok("preview_d394_xml", {{"companyId", b.co}, {"periodFrom", c.from}, {"periodTo", c.to},
                                                    {"submission", sub}})["xml"];
    keep(std::string("d394_") + std::string(c.from).substr(0, 4) + "_" + std::string(c.from).substr(5, 2) +
             "_quarter.xml",
         xml);
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(xml.c_str()));
    const auto root = d.child("declaratie394");
    std::string rezumat;
    for (const auto& r : root.children("rezumat1")) {
      if (std::string(r.attribute("cota").value()) != "21") continue;
      for (const char* a : {"facturiL", "bazaL", "tvaL", "facturiA", "bazaA", "tvaA", "facturiC", "bazaC", "tvaC"})
        rezumat += (rezumat.empty() ? "" : " ") + std::string(r.attribute(a).value());
    }
    EXPECT_EQ(rezumat, c.rezumat);
    std::vector<std::string> ops;
    for (const auto& op : root.children("op1"))
      ops.push_back(std::string(op.attribute("tip").value()) + " " + op.attribute("cuiP").value() + " " +
                    op.attribute("baza").value() + " " + op.attribute("tva").value());
    std::sort(ops.begin(), ops.end());
    EXPECT_EQ(ops, c.ops);
  }
  // The timber's line names the art. 331 code of wood.
  const std::string oct = ok("preview_d394_xml", {{"companyId", b.co}, {"periodFrom", "2026-10-01"},
                                                  {"periodTo", "2026-10-31"}, {"submission", sub}})["xml"];
  EXPECT_NE(oct.find(R"(<op11 nrFactPR="1" codPR="22" bazaPR="2000" tvaPR="420"/>)"), std::string::npos) << oct;
}

// October's D406: the supplier paid by OP-1 (401 = 5121 6,050.00 = 5,000 ×
// 1.21), the veneer received (100 mp, 10,000.00 in lei) and the production
// (60 mp out at 100.00 = 6,000.00, 12 doors in at 6,000.00); November's: the
// customer's payment. The files go to the schema check of the conformance
// runner when it asks for them.
TEST_F(ManufacturerQuarter, D406HoldsEachMonthsPaymentsAndMovementsOfGoods) {
  ASSERT_NO_FATAL_FAILURE(make_quarter());
  const fs::path dest = out / "d406-2026-10.xml";
  const auto r = books::export_saft_month(b, 2026, 10, dest);
  ASSERT_TRUE(r.ok) << compact(r.value);
  const std::string xml = fixture::slurp(dest);
  if (const char* dir = std::getenv("TAVORIN_SAFT_CONFORMANCE_DIR"))
    std::ofstream(fs::path(dir) / "d406-manufacturer-2026-10.xml", std::ios::binary) << xml;
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(xml.c_str()));

  const auto payments = d.select_node("//SourceDocuments/Payments").node();
  EXPECT_EQ(std::string(payments.child("NumberOfEntries").text().get()), "1");
  EXPECT_EQ(std::string(payments.child("TotalCredit").text().get()), "6050.00");
  const auto p = payments.child("Payment");
  EXPECT_EQ(std::string(p.child("PaymentRefNo").text().get()), "OP-1");
  const auto pl = p.child("PaymentLine");
  EXPECT_EQ(std::string(pl.child("AccountID").text().get()) + " " + pl.child("SupplierID").text().get() + " " +
                pl.child("DebitCreditIndicator").text().get() + " " +
                pl.child("PaymentLineAmount").child("Amount").text().get(),
            "5121 0016341004 C 6050.00");

  const auto goods = d.select_node("//SourceDocuments/MovementOfGoods").node();
  EXPECT_EQ(std::string(goods.child("NumberOfMovementLines").text().get()), "3");
  EXPECT_EQ(support::parse_decimal_or_zero(goods.child("TotalQuantityReceived").text().get()).to_fixed(2), "112.00");
  EXPECT_EQ(support::parse_decimal_or_zero(goods.child("TotalQuantityIssued").text().get()).to_fixed(2), "60.00");
  std::vector<std::string> lines;  // type account product quantity value
  for (const auto& m : goods.children("StockMovement"))
    for (const auto& l : m.children("StockMovementLine"))
      lines.push_back(std::string(m.child("MovementType").text().get()) + " " + l.child("AccountID").text().get() + " " +
                      l.child("ProductCode").text().get() + " " +
                      support::parse_decimal_or_zero(l.child("Quantity").text().get()).to_fixed(2) + " " +
                      l.child("BookValue").text().get());
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"10 301 FUR-ST 100.00 10000.00", "50 301 FUR-ST 60.00 6000.00",
                                             "50 345 USA-ST 12.00 6000.00"}));
  // Each movement is named by its document's number as the user sees it (the
  // reception note 1, the production order PRD-0001), never by an id of the
  // program's; the note's lines name its invoice's supplier, a partner of the
  // file's suppliers.
  std::vector<std::string> named;  // reference | document type and number | suppliers of its lines
  for (const auto& m : goods.children("StockMovement")) {
    std::string suppliers;
    for (const auto& l : m.children("StockMovementLine"))
      suppliers += std::string(suppliers.empty() ? "" : " ") + l.child("SupplierID").text().get();
    named.push_back(std::string(m.child("MovementReference").text().get()) + " | " +
                    m.child("DocumentReference").child("DocumentType").text().get() + " " +
                    m.child("DocumentReference").child("DocumentNumber").text().get() + " | " + suppliers);
  }
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, (std::vector<std::string>{"1 | NIR 1 | 04DE811569869", "PRD-0001 | PRODUCTIE PRD-0001 | 0 0"}));
  bool listed = false;
  for (const auto& x : d.select_nodes("//MasterFiles/Suppliers/Supplier"))
    if (std::string(x.node().child("SupplierID").text().get()) == "04DE811569869")
      listed = std::string(x.node().child("CompanyStructure").child("Name").text().get()) == "Holz Furnier GmbH";
  EXPECT_TRUE(listed) << "the veneer's supplier has its record";
  // October's four suppliers' invoices, the transport of October received in
  // December among them no more than in the return.
  EXPECT_EQ(std::string(d.select_node("//SourceDocuments/PurchaseInvoices/NumberOfEntries").node().text().get()), "4");

  // November's: the customer's 29,040.00 (4 × 6,000 × 1.21) into the bank.
  const fs::path nov = out / "d406-2026-11.xml";
  const auto rn = books::export_saft_month(b, 2026, 11, nov);
  ASSERT_TRUE(rn.ok) << compact(rn.value);
  const std::string nov_xml = fixture::slurp(nov);
  if (const char* dir = std::getenv("TAVORIN_SAFT_CONFORMANCE_DIR"))
    std::ofstream(fs::path(dir) / "d406-manufacturer-2026-11.xml", std::ios::binary) << nov_xml;
  pugi::xml_document n;
  ASSERT_TRUE(n.load_string(nov_xml.c_str()));
  std::vector<std::string> received;
  for (const auto& x : n.select_nodes("//SourceDocuments/Payments/Payment")) {
    const auto l = x.node().child("PaymentLine");
    received.push_back(std::string(x.node().child("PaymentRefNo").text().get()) + " " +
                       l.child("AccountID").text().get() + " " + l.child("CustomerID").text().get() + " " +
                       l.child("DebitCreditIndicator").text().get() + " " +
                       l.child("PaymentLineAmount").child("Amount").text().get());
  }
  EXPECT_EQ(received, (std::vector<std::string>{"OP-77 5121 0018547290 D 29040.00"}));
}

// The statements at the year's end: the profit and loss of the quarter with
// the micro-enterprise tax, equal to the D100's, and the balance sheet with
// every month's VAT closed.
//   revenue 701 60,000 + 711 1,000 = 61,000; expenses 6,000 + 7,000 + 1,000
//   + 1,500 + 54,000 + 1,215 = 70,715; gross result −9,715
//   micro tax (Cod fiscal art. 53 alin. (1): revenue without 711; art. 51:
//   1 %) = 1 % × 60,000 = 600
//   assets: stocks 4,000 + 1,000 = 5,000; bank 22,990
// November's doors leave stock by issues recorded by hand with no document of
// their own: each is named in the audit file by the number it was given,
// never by an id of the program's.
TEST_F(ManufacturerQuarter, D406NamesTheIssuesByHandByTheirNumbers) {
  ASSERT_NO_FATAL_FAILURE(make_quarter());
  const fs::path dest = out / "d406-2026-11.xml";
  const auto r = books::export_saft_month(b, 2026, 11, dest);
  ASSERT_TRUE(r.ok) << compact(r.value);
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(fixture::slurp(dest).c_str()));
  const std::regex id("[0-9a-f]{8}-?[0-9a-f]{4}-?[0-9a-f]{4}");
  std::vector<std::string> named;  // reference | document type and number | quantity
  for (const auto& x : d.select_nodes("//MovementOfGoods/StockMovement")) {
    const auto m = x.node();
    const std::string ref = m.child("MovementReference").text().get();
    const std::string number = m.child("DocumentReference").child("DocumentNumber").text().get();
    EXPECT_FALSE(std::regex_search(ref, id) || std::regex_search(number, id)) << ref << " " << number;
    named.push_back(ref + " | " + m.child("DocumentReference").child("DocumentType").text().get() + " " + number + " | " +
                    support::parse_decimal_or_zero(m.child("StockMovementLine").child("Quantity").text().get()).to_fixed(0));
  }
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, (std::vector<std::string>{"MAN-0001 | MANUAL MAN-0001 | 4", "MAN-0002 | MANUAL MAN-0002 | 3",
                                             "MAN-0003 | MANUAL MAN-0003 | 2"}));
}

TEST_F(ManufacturerQuarter, TheStatementsShowTheMicroTaxOfD100AndNoOpenVat) {
  ASSERT_NO_FATAL_FAILURE(make_quarter());
  const Json range = {{"companyId", b.co}, {"periodFrom", "2026-10-01"}, {"periodTo", "2026-12-31"}};
  const Json pnl = ok("profit_and_loss", range);
  EXPECT_EQ(pnl["cifraAfaceri"], "60000.00");
  EXPECT_EQ(pnl["totalRevenue"], "61000.00");
  EXPECT_EQ(pnl["totalExpense"], "70715.00");
  EXPECT_EQ(pnl["grossResult"], "-9715.00");
  EXPECT_EQ(pnl["incomeTax"], "600.00");
  const auto d100 = b.t.call("compute_d100", {{"companyId", b.co}, {"periodFrom", "2026-10-01"},
                                              {"periodTo", "2026-12-31"}, {"quarter", 4}, {"year", 2026},
                                              {"priorPayments", "0"}});
  ASSERT_TRUE(d100.ok) << compact(d100.value);
  EXPECT_EQ(d100.value["base"], "60000");
  EXPECT_EQ(d100.value["sumaDatorata"], "600");
  EXPECT_EQ(d100.value["scadenta"], "25.01.2027");
  const Json obligation = {{"codOblig", 121}, {"codBugetar", "20470101"}, {"scadenta", d100.value["scadenta"]},
                           {"nrEvid", 0}, {"sumaDat", d100.value["sumaDatorata"]},
                           {"sumaPlata", d100.value["sumaDePlata"]}, {"cota", nullptr}};
  const std::string d100_xml = ok("preview_d100_xml", {{"header", {{"luna", 12}, {"an", 2026}, {"dAnulare", 0},
                                                                   {"cui", "12345674"}, {"den", "Uși Furniruite SRL"},
                                                                   {"adresa", "Str. Memorandumului 28, Cluj-Napoca, CJ"},
                                                                   {"numeDeclar", "Popescu"}, {"prenumeDeclar", "Ana"},
                                                                   {"functieDeclar", "Administrator"},
                                                                   {"obligatii", Json::array({obligation})}}}});
  EXPECT_NE(d100_xml.find(R"(suma_dat="600" suma_plata="600")"), std::string::npos) << d100_xml;
  keep("d100_2026_q4_quarter.xml", d100_xml);
  // The quarter's tax is an expense of the quarter, booked on 31.12 698 = 4418
  // (OMFP 1802/2014), though October's and November's VAT returns are filed
  // and lock their months.
  const Json tax = ok("post_income_tax", range);
  EXPECT_EQ(tax["amount"], "600.00");
  EXPECT_EQ(tax["expenseAccount"], "698");
  EXPECT_EQ(tax["payableAccount"], "4418");
  EXPECT_EQ(tax["entryDate"], "2026-12-31");

  const Json bil = ok("bilant", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-12-31"}});
  EXPECT_EQ(bil["openVatMonths"], Json::array());
  EXPECT_EQ(bil["inventory"], "5000.00");
  EXPECT_EQ(bil["cashBank"], "22990.00");
  EXPECT_TRUE(bil["balanced"].get<bool>());
  // Equity: the quarter's gross result −9,715 less the tax 600. October's
  // credit, used by November's return, is no receivable: receivables are
  // 4111's 37,260; debts 14,710 + 31,590 + 13,500 + 5,400 + 1,215 + 3,510
  // + 4423's 5,040 + 4418's 600 = 75,565; assets 5,000 + 37,260 + 22,990.
  EXPECT_EQ(bil["equity"], "-10315.00");
  EXPECT_EQ(bil["receivables"], "37260.00");
  EXPECT_EQ(bil["currentLiabilities"], "75565.00");
  EXPECT_EQ(bil["totalAssets"], "65250.00");
}

}  // namespace
