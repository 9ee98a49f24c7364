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

}  // namespace
