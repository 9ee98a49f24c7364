// A fixed asset is in the books from the day it is acquired: the card books
// its acquisition as it says the asset came (from a supplier outside the
// program against 404, brought in with the opening balances against 891), or
// leaves it to the purchase whose received-invoice line is booked on the
// asset's account, so the balance sheet holds the cost its depreciation
// lowers. The books are made through the commands.
#include <gtest/gtest.h>

#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/decimal.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;

namespace {

struct Acquisition : ::testing::Test {
  books::Books b;

  std::string lines(const std::string& source_type, const std::string& source_id) {
    return q_text(b.t, "SELECT COALESCE(GROUP_CONCAT(x, ' | '), '') FROM (SELECT e.account_code || ' ' || e.debit || "
                       "' ' || e.credit AS x FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
                       "j.company_id = '" + b.co + "' AND j.source_type = '" + source_type + "' AND j.source_id = '" +
                           source_id + "' ORDER BY e.record_id)");
  }
  std::string date_of(const std::string& source_id) {
    return q_text(b.t, "SELECT COALESCE(MAX(transaction_date), '') FROM gl_journal WHERE source_type = 'ASSET_ACQ' "
                       "AND source_id = '" + source_id + "'");
  }
  std::string balance(const std::string& account) {
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                       "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                           "' AND e.account_code = '" + account + "'");
  }
};

TEST_F(Acquisition, TheCardBooksTheAcquisitionAsItSaysTheAssetCame) {
  const struct {
    const char* name;
    const char* source;        // acquisitionSource sent, "" for none
    const char* supplier;      // supplierName sent, "" for none
    const char* lines;
  } cases[] = {
      {"bought outside the program", "furnizor", "", "2131 6000.00 0.00 | 404 0.00 6000.00"},
      {"brought in with the opening balances", "preluare", "", "2131 6000.00 0.00 | 891 0.00 6000.00"},
      {"a card naming its supplier", "", "Utilaje SRL", "2131 6000.00 0.00 | 404 0.00 6000.00"},
      {"a card naming nothing", "", "", "2131 6000.00 0.00 | 891 0.00 6000.00"},
      {"bought on a received invoice", "factura", "Utilaje SRL", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto asset = b.fixed_asset().code("MF-" + std::to_string(++n)).cost("6000.00").date("2026-01-15");
    if (*c.source) asset.set("acquisitionSource", c.source);
    if (*c.supplier) asset.set("supplierName", c.supplier);
    const std::string id = asset.make();
    EXPECT_EQ(lines("ASSET_ACQ", id), c.lines);
    if (*c.lines) EXPECT_EQ(date_of(id), "2026-01-15");
  }
  const auto r = b.t.call("create_fixed_asset", {{"companyId", b.co},
                                                 {"input", {{"assetCode", "MF-9"}, {"description", "Strung"},
                                                            {"dateOfAcquisition", "2026-01-15"},
                                                            {"acquisitionCost", "100.00"},
                                                            {"acquisitionSource", "donatie"}}}});
  EXPECT_EQ(compact(r.value),
            fixture::validation("Proveniență invalidă: 'donatie'. Valori acceptate: factura, furnizor, preluare."));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM fixed_assets WHERE asset_code = 'MF-9'"), 0);
}

// The cost changed on the card moves its acquisition; a deleted card takes
// it away; the balance sheet shows the cost less its depreciation.
TEST_F(Acquisition, TheBalanceSheetHoldsTheCostLessItsDepreciationAndFollowsTheCard) {
  const std::string id = b.fixed_asset().code("MF-1").cost("6000.00").date("2026-01-15").months(36)
                             .set("acquisitionSource", "furnizor").make();
  const auto run = b.ok("run_depreciation", {{"companyId", b.co}, {"periodFrom", "2026-02-01"}, {"periodTo", "2026-02-28"}});
  const auto summary = b.ok("bilant", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-12-31"}});
  const auto charged = support::parse_decimal_or_zero(run["totalAmount"].get<std::string>());
  ASSERT_FALSE(charged.is_zero());
  EXPECT_EQ(summary["immobilizedAssets"], (support::parse_decimal_or_zero("6000.00") - charged).to_fixed(2));
  EXPECT_TRUE(summary["balanced"].get<bool>());

  for (const auto& card : b.ok("list_fixed_assets", {{"companyId", b.co}}))
    if (card["id"] == id) EXPECT_EQ(card["acquisitionSource"], "furnizor");

  const std::string other = b.fixed_asset().code("MF-2").cost("1000.00").date("2026-03-02").make();
  b.ok("update_fixed_asset", {{"companyId", b.co}, {"id", other},
                              {"input", {{"assetCode", "MF-2"}, {"description", "Laptop"}, {"accountId", "214"},
                                         {"dateOfAcquisition", "2026-03-05"}, {"acquisitionCost", "1200.00"},
                                         {"acquisitionSource", "furnizor"}}}});
  EXPECT_EQ(lines("ASSET_ACQ", other), "214 1200.00 0.00 | 404 0.00 1200.00");
  EXPECT_EQ(date_of(other), "2026-03-05");
  b.ok("delete_fixed_asset", {{"companyId", b.co}, {"id", other}});
  EXPECT_EQ(lines("ASSET_ACQ", other), "");
  EXPECT_EQ(balance("214"), "0.00");
}

// Bought on a received invoice: the purchase's line booked on 2131 is the
// acquisition, and the card adds nothing to it.
TEST_F(Acquisition, AnAssetBoughtOnAReceivedInvoiceIsBookedOnceByThePurchase) {
  const std::string ri = b.received().number("UT-1").line("Strung", "10000.00", "21").date("2026-02-03").make();
  const auto ls = b.ok("list_received_invoice_lines", {{"companyId", b.co}, {"id", ri}});
  ASSERT_FALSE(ls.empty());
  b.ok("set_received_line_account",
       {{"companyId", b.co}, {"id", ri}, {"position", ls[0]["position"]}, {"account", "2131"}});
  b.fixed_asset().code("MF-1").name("Strung").cost("10000.00").date("2026-02-03")
      .set("acquisitionSource", "factura").set("supplierName", "Furnizor SRL").make();
  b.generate_ledger("2026-02-01", "2026-02-28");
  EXPECT_EQ(balance("2131"), "10000.00");
}

// The asset of a received invoice: the supplier's invoice (through the SPV)
// has its line booked on 2131, and the card is tied to that line. OMFP
// 1802/2014, pct. 86 alin. (1) lit. a) (a good bought enters the books at its
// acquisition cost, on the day it comes in — once): 2131 = 401 30.000,00 from
// the purchase and nothing from the card, so 404 is never opened; after one
// month of the card's straight-line depreciation over 30 months
// (30.000 / 30 = 1.000,00, 6811 = 2813) the balance sheet's fixed assets read
// 29.000,00 and the sheet balances.
TEST_F(Acquisition, ACardTiedToItsInvoiceLineBooksTheAcquisitionOnce) {
  const std::string ri =
      b.received().from("RO18547290", "Utilaje Industriale SRL").number("UI-204").line("Strung CNC", "30000.00", "21")
          .date("2026-02-03").make();
  b.ok("set_received_line_account", {{"companyId", b.co}, {"id", ri}, {"position", 1}, {"account", "2131"}});
  const Json card = b.ok("create_fixed_asset",
                         {{"companyId", b.co},
                          {"input", {{"assetCode", "MF-10"}, {"description", "Strung CNC"},
                                     {"supplierName", "Utilaje Industriale SRL"}, {"dateOfAcquisition", "2026-02-03"},
                                     {"acquisitionCost", "30000.00"}, {"lifeMonths", 30}, {"receivedInvoiceId", ri},
                                     {"receivedLinePosition", 1}}}});
  EXPECT_EQ(card["acquisitionSource"], "factura");
  EXPECT_EQ(card["accountId"], "2131");  // the account the invoice booked it on, the form's 213 being the default
  EXPECT_EQ(card["acquisitionCost"], "30000.00");
  EXPECT_EQ(card["receivedInvoiceId"], ri);
  EXPECT_EQ(card["receivedLinePosition"], 1);
  const std::string id = card["id"];
  EXPECT_EQ(lines("ASSET_ACQ", id), "");

  b.generate_ledger("2026-02-01", "2026-02-28");
  b.ok("run_depreciation", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  EXPECT_EQ(balance("2131"), "30000.00");
  EXPECT_EQ(balance("404"), "0.00");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" +
                           b.co + "' AND e.account_code = '404'"),
            0);
  const auto sheet = b.ok("bilant", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-12-31"}});
  EXPECT_EQ(sheet["immobilizedAssets"], "29000.00");
  EXPECT_TRUE(sheet["balanced"].get<bool>()) << compact(sheet);

  // The line has its card: a second card on it is refused, nothing stored.
  const auto again = b.t.call("create_fixed_asset",
                              {{"companyId", b.co},
                               {"input", {{"assetCode", "MF-11"}, {"description", "Strung CNC"},
                                          {"dateOfAcquisition", "2026-02-03"}, {"acquisitionCost", ""},
                                          {"receivedInvoiceId", ri}, {"receivedLinePosition", 1}}}});
  EXPECT_EQ(compact(again.value),
            fixture::validation("Linia 1 a facturii primite UI-204 are deja fișa de mijloc fix MF-10."));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM fixed_assets WHERE asset_code = 'MF-11'"), 0);

  // The tied line keeps the card's account: moved to an expense, the card
  // would depreciate an asset the books no longer hold.
  const auto moved = b.t.call("set_received_line_account",
                              {{"companyId", b.co}, {"id", ri}, {"position", 1}, {"account", "607"}});
  EXPECT_EQ(compact(moved.value),
            fixture::validation("Linia 1 a facturii primite UI-204 are fișa de mijloc fix MF-10, în contul 2131: linia "
                                "rămâne în acest cont cât timp fișa este legată de ea. Ștergeți întâi fișa, sau "
                                "legați-o de altă linie."));
  EXPECT_EQ(b.ok("list_received_invoice_lines", {{"companyId", b.co}, {"id", ri}})[0]["account"], "2131");
  EXPECT_EQ(balance("2131"), "30000.00");
}

// A card that would book its own acquisition (2131 = 404) while a received
// invoice's line already books the same cost on the same account says so and
// books nothing; tied to that line instead, or confirmed as another asset, it
// is saved. An existing card bought "from a supplier" tied to the line later
// has its 404 acquisition taken back.
TEST_F(Acquisition, ACardThatWouldRepeatAnAcquisitionInTheBooksSaysSoBeforeItBooks) {
  const std::string ri =
      b.received().from("RO18547290", "Utilaje Industriale SRL").number("UI-205").line("Strung CNC", "30000.00", "21")
          .date("2026-02-03").make();
  b.ok("set_received_line_account", {{"companyId", b.co}, {"id", ri}, {"position", 1}, {"account", "2131"}});
  const Json input = {{"assetCode", "MF-20"}, {"description", "Strung CNC"}, {"accountId", "2131"},
                      {"supplierName", "Utilaje Industriale SRL"}, {"dateOfAcquisition", "2026-02-10"},
                      {"acquisitionCost", "30000.00"}, {"acquisitionSource", "furnizor"}};
  const std::string said =
      "Achiziția este deja în contabilitate: linia 1 „Strung CNC” a facturii primite UI-205 din 03.02.2026 de la "
      "Utilaje Industriale SRL este înregistrată în contul 2131 cu 30.000,00 lei. Fișa ar înregistra a doua intrare "
      "2131 = 404 30.000,00 lei. Legați fișa de linia facturii (proveniență „factura”), sau confirmați că este alt "
      "mijloc fix.";

  // Refused whether the source is typed or defaulted from the supplier's name,
  // and for the synthetic account the form offers (213).
  const struct {
    const char* name;
    Json input;
  } refused[] = {
      {"typed source", input},
      {"source defaulted from the supplier", [&] { Json j = input; j.erase("acquisitionSource"); return j; }()},
      {"the synthetic account", [&] { Json j = input; j["accountId"] = "213"; return j; }()},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    const auto res = b.t.call("create_fixed_asset", {{"companyId", b.co}, {"input", r.input}});
    EXPECT_NE(compact(res.value).find("Achiziția este deja în contabilitate: linia 1"), std::string::npos)
        << compact(res.value);
    if (res.ok) b.ok("delete_fixed_asset", {{"companyId", b.co}, {"id", res.value["id"]}});
  }
  EXPECT_EQ(compact(b.t.call("create_fixed_asset", {{"companyId", b.co}, {"input", input}}).value),
            fixture::validation(said));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM fixed_assets WHERE asset_code = 'MF-20'"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'ASSET_ACQ'"), 0);
  // The form asks the same before it saves.
  const auto found = b.ok("check_fixed_asset_acquisition", {{"companyId", b.co}, {"input", input}});
  EXPECT_EQ(found["message"], said);
  ASSERT_EQ(found["lines"].size(), 1u);
  EXPECT_EQ(found["lines"][0]["receivedInvoiceId"], ri);
  EXPECT_EQ(found["lines"][0]["amount"], "30000.00");

  // Another cost, or another supplier, is another acquisition.
  {
    Json other = input;
    other["assetCode"] = "MF-21";
    other["acquisitionCost"] = "29999.99";
    const std::string id = b.ok("create_fixed_asset", {{"companyId", b.co}, {"input", other}})["id"];
    EXPECT_EQ(lines("ASSET_ACQ", id), "2131 29999.99 0.00 | 404 0.00 29999.99");
    b.ok("delete_fixed_asset", {{"companyId", b.co}, {"id", id}});
  }

  // Confirmed as another asset: booked against 404.
  Json confirmed = input;
  confirmed["confirmOtherAcquisition"] = true;
  const std::string id = b.ok("create_fixed_asset", {{"companyId", b.co}, {"input", confirmed}})["id"];
  EXPECT_EQ(lines("ASSET_ACQ", id), "2131 30000.00 0.00 | 404 0.00 30000.00");

  // Tied to the line afterwards: the card's own acquisition goes.
  Json tie = input;
  tie.erase("acquisitionSource");
  tie["receivedInvoiceId"] = ri;
  tie["receivedLinePosition"] = 1;
  const Json card = b.ok("update_fixed_asset", {{"companyId", b.co}, {"id", id}, {"input", tie}});
  EXPECT_EQ(card["acquisitionSource"], "factura");
  EXPECT_EQ(lines("ASSET_ACQ", id), "");
  b.generate_ledger("2026-02-01", "2026-02-28");
  EXPECT_EQ(balance("2131"), "30000.00");
  EXPECT_EQ(balance("404"), "0.00");
}

// A card is tied only to a line the purchase books on a fixed-asset account
// (OMFP 1802/2014: 203–208, 211–217), and takes that account.
TEST_F(Acquisition, ACardIsTiedOnlyToALineBookedOnAFixedAssetAccount) {
  const std::string ri = b.received().from("RO18547290", "Utilaje Industriale SRL").number("UI-206")
                             .line("Strung CNC", "30000.00", "21").line("Transport", "500.00", "21")
                             .date("2026-02-03").make();
  b.ok("set_received_line_account", {{"companyId", b.co}, {"id", ri}, {"position", 1}, {"account", "2131"}});
  const struct {
    const char* name;
    const char* account;
    std::int64_t position;
    const char* refusal;
  } cases[] = {
      {"a line booked on an expense account", nullptr, 2,
       "Linia 2 a facturii primite UI-206 este înregistrată în contul 607, nu într-un cont de imobilizări (203–208, "
       "211–217). Alegeți contul liniei pe pagina facturii primite."},
      {"another fixed-asset account on the card", "214", 1,
       "Linia 1 a facturii primite UI-206 este înregistrată în contul 2131, iar fișa în contul 214 — mijlocul fix se "
       "amortizează din contul în care l-a înregistrat factura."},
      {"a line the invoice has not", nullptr, 3, "Factura primită UI-206 nu are linia 3."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json in = {{"assetCode", "MF-30"}, {"description", "Strung"}, {"dateOfAcquisition", "2026-02-03"},
               {"acquisitionCost", ""}, {"receivedInvoiceId", ri}, {"receivedLinePosition", c.position}};
    if (c.account) in["accountId"] = c.account;
    const auto r = b.t.call("create_fixed_asset", {{"companyId", b.co}, {"input", in}});
    EXPECT_EQ(compact(r.value), fixture::validation(c.refusal));
  }
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM fixed_assets"), 0);
  const auto line = b.ok("get_received_line_for_fixed_asset",
                         {{"companyId", b.co}, {"receivedInvoiceId", ri}, {"position", 1}});
  EXPECT_EQ(line["account"], "2131");
  EXPECT_EQ(line["amount"], "30000.00");
  EXPECT_EQ(line["supplierName"], "Utilaje Industriale SRL");
  EXPECT_EQ(line["assetCode"], nullptr);

  // Neither cost nor account typed: the card takes the line's.
  const Json card = b.ok("create_fixed_asset", {{"companyId", b.co},
                                                {"input", {{"assetCode", "MF-31"}, {"description", "Strung"},
                                                           {"dateOfAcquisition", "2026-02-03"}, {"acquisitionCost", ""},
                                                           {"receivedInvoiceId", ri}, {"receivedLinePosition", 1}}}});
  EXPECT_EQ(card["accountId"], "2131");
  EXPECT_EQ(card["acquisitionCost"], "30000.00");
  EXPECT_EQ(card["supplierName"], "Utilaje Industriale SRL");
}

}  // namespace
