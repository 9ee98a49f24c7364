// A page of the stock card costs the page: its totals come from the sums kept
// beside the card's rows. A card made through the documents a user records
// (reception notes, issues, a transfer between locations, a customer's return,
// a stock count, a back-dated reception and a change of cost method that value
// every row again): after each of them the sums kept are those made again from
// the rows, and every page of the card, of every location or of one, is its
// slice of the whole card with the whole card's count, totals and balance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/stock.h"
#include "support/decimal.h"

using namespace tavorin;
using fixture::q_text;

namespace {

struct CardPage : ::testing::Test {
  books::Books b;
  std::string product, depot, shop;

  void SetUp() override {
    product = b.product().name("Vopsea lavabilă").make();
    b.ok("set_stock_valuation", {{"companyId", b.co}, {"productId", product}, {"method", "CMP"}, {"stockAccount", "371"}});
    depot = b.warehouse();
    shop = b.warehouse_builder().code("MAG").name("Magazin").make();
  }

  void move(bool in, const std::string& date, const std::string& qty, const std::string& gest,
            const std::string& cost = "", const std::string& doc_type = "") {
    Json input = {{"companyId", b.co}, {"productId", product}, {"entryDate", date}, {"qty", qty}, {"gestiuneId", gest}};
    if (in) input["unitCost"] = cost;
    if (!doc_type.empty()) input["docType"] = doc_type;
    b.ok(in ? "record_stock_receipt" : "record_stock_issue", {{"input", input}});
  }

  // The sums kept, and the same made again from the rows, one line per location.
  std::string kept() {
    return q_text(b.t, "SELECT COALESCE(group_concat(x, '; '), '') FROM (SELECT company_id || ' ' || product_id || ' ' || "
                       "gestiune_key || ' ' || rows || ' ' || in_qty || ' ' || in_value || ' ' || out_qty || ' ' || "
                       "out_value || ' ' || irregular AS x FROM stock_card_sums WHERE rows > 0 "
                       "ORDER BY company_id, product_id, gestiune_key)");
  }
  std::string rebuilt() {
    return q_text(b.t, "SELECT COALESCE(group_concat(x, '; '), '') FROM (SELECT company_id || ' ' || product_id || ' ' || "
                       "gestiune_key || ' ' || SUM(rows) || ' ' || SUM(in_qty) || ' ' || SUM(in_value) || ' ' || "
                       "SUM(out_qty) || ' ' || SUM(out_value) || ' ' || SUM(irregular) AS x FROM stock_ledger_amounts "
                       "GROUP BY company_id, product_id, gestiune_key ORDER BY company_id, product_id, gestiune_key)");
  }

  Json card(const Json& gest, std::optional<int> offset = std::nullopt, std::optional<int> limit = std::nullopt) {
    Json args = {{"companyId", b.co}, {"productId", product}, {"gestiuneId", gest}};
    if (offset) args["offset"] = *offset;
    if (limit) args["limit"] = *limit;
    return b.ok("stock_ledger", args);
  }

  // Every page of every size of the card (of every location, then of each)
  // against the whole card read at once.
  void pages_agree() {
    for (const Json& gest : {Json(nullptr), Json(depot), Json(shop)}) {
      SCOPED_TRACE(gest.dump());
      const Json whole = card(gest);
      support::Decimal in_qty, in_value, out_qty, out_value;
      for (const auto& r : whole) {
        const bool in = r["direction"] == "IN";
        (in ? in_qty : out_qty) += support::parse_decimal_or_zero(r["qty"].get<std::string>());
        (in ? in_value : out_value) += support::parse_decimal_or_zero(r["value"].get<std::string>());
      }
      const int n = static_cast<int>(whole.size());
      for (int limit = 1; limit <= n; ++limit) {
        for (int offset = 0; offset < n; offset += limit) {
          SCOPED_TRACE("offset " + std::to_string(offset) + " limit " + std::to_string(limit));
          const Json page = card(gest, offset, limit);
          Json slice = Json::array();
          for (int i = offset; i < std::min(n, offset + limit); ++i) slice.push_back(whole[i]);
          ASSERT_EQ(page["rows"], slice);
          EXPECT_EQ(page["totalRows"], n);
          EXPECT_EQ(page["inQty"], in_qty.to_fixed(6));
          EXPECT_EQ(page["inValue"], in_value.to_fixed(2));
          EXPECT_EQ(page["outQty"], out_qty.to_fixed(6));
          EXPECT_EQ(page["outValue"], out_value.to_fixed(2));
          EXPECT_EQ(page["balanceQty"], whole.back()["runQty"]);
          EXPECT_EQ(page["balanceValue"], whole.back()["runValue"]);
        }
      }
    }
  }

  void step(const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(kept(), rebuilt());
    pages_agree();
  }
};

TEST_F(CardPage, EveryPageIsItsSliceOfTheWholeCardAfterEveryKindOfWrite) {
  b.nir().warehouse(depot).date("2026-03-02").line(product, "10", "12.50").make();
  b.nir().warehouse(depot).date("2026-03-05").line(product, "4.5", "13.10").make();
  step("two reception notes");
  move(false, "2026-03-06", "3.25", depot);
  move(false, "2026-03-09", "1", depot);
  step("two issues");
  b.transfer(product, "5").from(depot).to(shop).date("2026-03-10").make();
  step("a transfer to the shop");
  move(false, "2026-03-11", "2", shop);
  move(true, "2026-03-12", "0.5", shop, "13.10", "RETUR");
  step("a sale from the shop and its return");
  b.stock_count().date("2026-03-20").counted(product, "9").make();
  step("a stock count that finds less than the books");
  b.nir().warehouse(shop).date("2026-03-01").line(product, "2", "11.00").make();
  step("a reception dated before every row: the card valued again");
  b.ok("set_stock_valuation", {{"companyId", b.co}, {"productId", product}, {"method", "FIFO"}, {"stockAccount", "371"}});
  step("the cost method changed: every row valued again");
  EXPECT_EQ(card(nullptr, 0, 1)["totalRows"], 10);
}

}  // namespace
