// The valued stock card through the dispatcher: the three cost methods, the
// negative-stock warning, what a movement must be, the locked months, the
// cost method setting, the stock locations, the transfers and the movement
// documents of the audit file.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <string>
#include <vector>

#include "support/app_fixture.h"

using namespace tavorin;
using fixture::exec;
using fixture::kNotFound;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

// The quotes belong to the text: move() returns the reply as JSON, where a warning is a string and
// a plain success is null.
const std::string kWarning = "\"Atentie: stocul a devenit negativ (gestiune negativa) - verificati receptiile.\"";
const std::string kLocked =
    "Perioada martie 2025 este blocată manual — mișcarea de stoc nu poate fi postată. Deblocați perioada "
    "pentru a înregistra o corecție.";

// A fresh app with two companies. `co` does the work, while `other` owns the products and
// locations that `co` must not reach, and asks for things it does not own.
struct Stock {
  TestApp t;
  std::string co, other;
  int next = 1;
  Stock() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    other = t.add_company("9999999994", "Alta SRL");
  }
  // Makes a product and sets its cost method and stock account 371, since creating it takes just a
  // name. The counter runs across both companies, so the first product is "Marfa p-1" and the next
  // "Marfa p-2". The checks are EXPECT because an ASSERT cannot stand in a function that returns a
  // value.
  std::string product(const std::string& method = "CMP", const std::string& company = "") {
    const std::string owner = company.empty() ? co : company;
    auto made = t.call("create_product", {{"companyId", owner}, {"input", {{"name", "Marfa p-" + std::to_string(next++)}}}});
    EXPECT_TRUE(made.ok) << made.value.dump();
    const std::string id = made.value["id"];
    auto set = t.call("set_stock_valuation",
                      {{"companyId", owner}, {"productId", id}, {"method", method}, {"stockAccount", "371"}});
    EXPECT_TRUE(set.ok) << set.value.dump();
    return id;
  }
  std::string location(const std::string& cod) {
    auto r = t.call("create_gestiune", {{"companyId", co}, {"input", {{"cod", cod}, {"denumire", "Depozit " + cod}}}});
    EXPECT_TRUE(r.ok) << r.value.dump();
    return r.value["id"];
  }
  // Returns the whole answer as JSON text: "null" for success, the quoted warning, or the refusal.
  // A receipt sends its cost even when that is empty, so a missing cost can be tested. An empty
  // `gest` is left out, and the movement then goes to the default location.
  std::string move(bool in, const std::string& p, const std::string& date, const std::string& qty,
                   const std::string& cost = "", const std::string& gest = "") {
    Json input = {{"companyId", co}, {"productId", p}, {"entryDate", date}, {"qty", qty}};
    if (in) input["unitCost"] = cost;
    if (!gest.empty()) input["gestiuneId"] = gest;
    return t.call_text(in ? "record_stock_receipt" : "record_stock_issue", {{"input", input}});
  }
  // direction qty unit value run_qty run_value fifo_remaining, one row per line, in ledger order.
  std::string card(const std::string& p, const std::string& gest = "") {
    // The ORDER BY sits in the inner SELECT so that group_concat receives the rows already in
    // ledger order. Without `gest` the rows of all locations are mixed by date, while each still
    // shows the running figures of its own location.
    return q_text(t, "SELECT group_concat(x, '\n') FROM (SELECT direction || ' ' || qty || ' ' || unit_cost || ' ' || "
                     "value || ' ' || run_qty || ' ' || run_value || ' ' || fifo_remaining AS x FROM stock_ledger "
                     "WHERE product_id='" + p + "'" + (gest.empty() ? "" : " AND gestiune_id='" + gest + "'") +
                     " ORDER BY entry_date, seq, created_at, rowid)");
  }
  // The totals kept on the product row: quantity, average cost and value over all locations. Tests
  // hold them against the card and the ledger, which are stored apart from them.
  std::string cache(const std::string& p) {
    return q_text(t, "SELECT stock_qty || ' ' || avg_cost || ' ' || stock_value FROM products WHERE id='" + p + "'");
  }
  // The net balance the ledger holds on the stock accounts.
  std::string booked() {
    // Matching '3%' rather than one account keeps the sum valid after a product moves from 371 to
    // 3021. COALESCE turns a ledger without entries into "0.00", and printf to two decimals hides
    // the noise of adding REAL values.
    return q_text(t, "SELECT printf('%.2f', COALESCE(SUM(CAST(debit AS REAL) - CAST(credit AS REAL)), 0)) FROM "
                     "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id='" + co +
                     "' AND e.account_code LIKE '3%'");
  }
  // Answers "null" once the month is locked. The period is written as year and month, such as
  // "2025-03".
  std::string lock(const std::string& period) {
    return t.call_text("lock_period", {{"companyId", co}, {"period", period}, {"note", nullptr}});
  }
};

// The card and the product totals expected for one cost method after the same three movements.
struct MethodCase {
  const char* method;
  const char* card;
  const char* cache;
};

TEST(StockValuation, TwoReceiptsAndAnIssueUnderEachMethod) {
  // Receipts of 10 at 5 and 10 at 6 make 20 worth 110, then 15 leave. CMP takes 15 x 5.50 = 82.50.
  // FIFO takes 10 x 5 + 5 x 6 = 80.00, shown as 5.33 a unit, and leaves 5 in the second layer.
  // LIFO takes 10 x 6 + 5 x 5 = 85.00, shown as 5.67, and leaves 5 in the first. CMP keeps no
  // layers, so its last column stays zero.
  const std::vector<MethodCase> cases = {
      {"CMP",
       "IN 10.000000 5.00 50.00 10.000000 50.00 0.000000\n"
       "IN 10.000000 6.00 60.00 20.000000 110.00 0.000000\n"
       "OUT 15.000000 5.50 82.50 5.000000 27.50 0.000000",
       "5.000000 5.50 27.50"},
      {"FIFO",
       "IN 10.000000 5.00 50.00 10.000000 50.00 0.000000\n"
       "IN 10.000000 6.00 60.00 20.000000 110.00 5.000000\n"
       "OUT 15.000000 5.33 80.00 5.000000 30.00 0.000000",
       "5.000000 6.00 30.00"},
      {"LIFO",
       "IN 10.000000 5.00 50.00 10.000000 50.00 5.000000\n"
       "IN 10.000000 6.00 60.00 20.000000 110.00 0.000000\n"
       "OUT 15.000000 5.67 85.00 5.000000 25.00 0.000000",
       "5.000000 5.00 25.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    Stock s;
    const auto p = s.product(c.method);
    // The cost is sent as "5" and expected on the card as 5.00, so the stored text has two
    // decimals whatever the input had.
    EXPECT_EQ(s.move(true, p, "2025-01-10", "10", "5"), "null");
    EXPECT_EQ(s.move(true, p, "2025-01-11", "10", "6.00"), "null");
    EXPECT_EQ(s.move(false, p, "2025-01-12", "15"), "null");
    EXPECT_EQ(s.card(p), c.card);
    EXPECT_EQ(s.cache(p), c.cache);
    // The text after the last blank of cache() is the stock value, which the stock account must
    // hold to the cent.
    EXPECT_EQ(s.booked(), s.cache(p).substr(s.cache(p).rfind(' ') + 1));
    // Each row booked once on STOCURI: receipts D371/C607, the issue D607/C371.
    EXPECT_EQ(q_text(s.t, "SELECT group_concat(x, ' ') FROM (SELECT e.account_code || ':' || e.debit || '/' || "
                          "e.credit AS x FROM gl_entry e JOIN gl_journal j ON j.id=e.journal_pk WHERE "
                          "j.source_type='STOCK' ORDER BY j.transaction_date, e.record_id)"),
              std::string("371:50.00/0.00 607:0.00/50.00 371:60.00/0.00 607:0.00/60.00 607:") +
                  (c.method[0] == 'C' ? "82.50/0.00 371:0.00/82.50" : c.method[0] == 'F' ? "80.00/0.00 371:0.00/80.00"
                                                                                          : "85.00/0.00 371:0.00/85.00"));
  }
}

// Each receipt is worth 1.5 x 3.35 = 5.025, rounded to 5.03, so 3 units are worth 10.06. Pricing
// the issue at 3 x 3.35 = 10.05 would leave 0.01 on an empty card. The issue that brings the
// quantity to zero therefore takes the whole remaining value, under all three methods.
TEST(StockValuation, TheIssueThatEmptiesTheStockTakesAllOfItsValue) {
  for (const char* method : {"CMP", "FIFO", "LIFO"}) {
    SCOPED_TRACE(method);
    Stock s;
    const auto p = s.product(method);
    s.move(true, p, "2025-01-10", "1.5", "3.35");
    s.move(true, p, "2025-01-11", "1.5", "3.35");
    s.move(false, p, "2025-01-12", "3");
    EXPECT_EQ(q_text(s.t, "SELECT value || ' ' || run_qty || ' ' || run_value FROM stock_ledger WHERE "
                          "direction='OUT'"),
              "10.06 0.000000 0.00");
    EXPECT_EQ(s.booked(), "0.00");
  }
}

TEST(StockValuation, NegativeStockKeepsItsValueAndTheNextReceiptCoversIt) {
  for (const char* method : {"CMP", "FIFO", "LIFO"}) {
    SCOPED_TRACE(method);
    Stock s;
    const auto p = s.product(method);
    EXPECT_EQ(s.move(true, p, "2025-01-10", "5", "10"), "null");
    EXPECT_EQ(s.move(false, p, "2025-01-11", "7"), kWarning);
    // The stock covers 5 units worth 50.00, and the 2 that are missing are priced at 10 as well.
    // The issue is thus worth 70.00, and the balance goes to -2 units and -20.00.
    EXPECT_EQ(q_text(s.t, "SELECT value || ' ' || run_qty || ' ' || run_value FROM stock_ledger WHERE "
                          "direction='OUT'"),
              "70.00 -2.000000 -20.00");
    // The card keeps its overdrawn issue: every later movement still warns.
    EXPECT_EQ(s.move(true, p, "2025-01-12", "5", "10"), kWarning);
    // The receipt of 5 worth 50.00 first makes good the shortage: -2 + 5 = 3 units, and -20 + 50 =
    // 30.00.
    EXPECT_EQ(s.cache(p), "3.000000 10.00 30.00");
    // Under FIFO and LIFO 2 of the 5 new units cover the shortage, so the layer is left with 3,
    // equal to the stock on hand. The first layer was used up by the issue.
    EXPECT_EQ(q_text(s.t, "SELECT printf('%.6f', SUM(CAST(fifo_remaining AS REAL))) FROM stock_ledger"),
              std::string(method) == "CMP" ? "0.000000" : "3.000000");
    EXPECT_EQ(s.booked(), "30.00");
  }
}

// Each case goes wrong in one respect, so the answer shows which rule refused it. Another
// company's product answers "not found", while another company's location gets the same message as
// one that does not exist.
TEST(StockValuation, WhatAMovementMustBe) {
  Stock s;
  const auto p = s.product();
  const auto foreign = s.product("CMP", s.other);
  struct Case {
    bool in;
    std::string product, date, qty, cost, gest, answer;
  };
  // A location that does exist, but in the other company. The case using it would pass if the
  // lookup ignored the owner.
  const std::string foreign_gest = s.t.call("get_default_gestiune_id", {{"companyId", s.other}}).value;
  // "1,5" is refused because a comma is no decimal sign here. 2025-02-30 has the right form but is
  // no day of the calendar, so checking the pattern alone would let it in.
  const std::vector<Case> cases = {
      {true, foreign, "2025-01-10", "1", "1", "", kNotFound},
      {true, p, "2025-01-10", "1,5", "1", "", validation("Cantitate invalida.")},
      {true, p, "2025-01-10", "0", "1", "", validation("Cantitatea trebuie sa fie > 0.")},
      {true, p, "2025-01-10", "1", "", "", validation("Cost unitar invalid - folositi formatul 12.34.")},
      {true, p, "2025-01-10", "1", "-1", "", validation("Costul unitar nu poate fi negativ.")},
      {true, p, "2025-02-30", "1", "1", "",
       validation("Data mișcării invalidă: '2025-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).")},
      {false, p, "2025-13-01", "1", "", "",
       validation("Data mișcării invalidă: '2025-13-01' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).")},
      {true, p, "2025-01-10", "1", "1", foreign_gest, validation("Gestiunea nu există sau nu aparține companiei.")},
      {false, p, "2025-01-10", "1", "", "nope", validation("Gestiunea nu există sau nu aparține companiei.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qty + " " + c.cost + " " + c.date);
    EXPECT_EQ(s.move(c.in, c.product, c.date, c.qty, c.cost, c.gest), c.answer);
  }
  // A refusal must leave no row behind, and every case above was one.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM stock_ledger"), 0);
  // The stored unit cost is cut, not rounded (12.345 is 12.34; 1.1234567 is
  // 1.123456; blanks trimmed), but the receipt keeps its stated value:
  // r2(1.123456 x 12.345) = 13.87, not 1.123456 x 12.34 = 13.86.
  EXPECT_EQ(s.move(true, p, " 2025-01-10 ", " 1.1234567 ", "12.345"), "null");
  EXPECT_EQ(s.card(p), "IN 1.123456 12.34 13.87 1.123456 13.87 0.000000");
  // The blanks around the date are gone, and a movement without a location lands in the default
  // one, whose id is built from the company id.
  EXPECT_EQ(q_text(s.t, "SELECT entry_date || ' ' || gestiune_id FROM stock_ledger"),
            "2025-01-10 gest-default-" + s.co);
  // An issue ignores a unit cost.
  EXPECT_EQ(s.t.call_text("record_stock_issue", {{"input", {{"companyId", s.co}, {"productId", p},
                                                            {"entryDate", "2025-01-11"}, {"qty", "1"},
                                                            {"unitCost", "99"}}}}),
            "null");
  // The issue takes its share of the exact value on hand: r2(13.87 / 1.123456).
  EXPECT_EQ(q_text(s.t, "SELECT value FROM stock_ledger WHERE direction='OUT'"), "12.35");
}

// The lock protects the figures of a month, not just its dates: a write dated elsewhere is refused
// too when it would change a row inside the locked month.
TEST(StockValuation, ALockedMonthRefusesEveryWriteThatWouldChangeIt) {
  Stock s;
  const auto p = s.product();
  s.move(true, p, "2025-03-05", "10", "5");
  s.move(true, p, "2025-03-06", "10", "6");
  s.move(false, p, "2025-03-20", "15");
  ASSERT_EQ(s.lock("2025-03"), "null");
  // Card, product totals and ledger balance are joined into one text, so a single comparison after
  // the refusals shows that none of them moved.
  const auto before = s.card(p) + "|" + s.cache(p) + "|" + s.booked();
  // Counted apart from the balance, because a journal removed and booked again, or an extra pair
  // that cancels out, could leave the sum the same.
  const auto journals = q_int(s.t, "SELECT COUNT(*) FROM gl_journal");
  EXPECT_EQ(s.move(true, p, "2025-03-25", "1", "5"), validation(kLocked));
  // February is open, but one more unit at 9 would make 21 units worth 119.00. The March issue of
  // 15 would then cost 85.00 instead of 82.50.
  EXPECT_EQ(s.move(true, p, "2025-02-10", "1", "9"), validation(kLocked));  // re-values the March issue
  // FIFO would value the March issue at 80.00 instead of 82.50, so changing the method is refused
  // like a movement.
  EXPECT_EQ(s.t.call_text("set_stock_valuation",
                          {{"companyId", s.co}, {"productId", p}, {"method", "FIFO"}, {"stockAccount", "371"}}),
            validation(kLocked));
  EXPECT_EQ(s.card(p) + "|" + s.cache(p) + "|" + s.booked(), before);
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM gl_journal"), journals);
  EXPECT_EQ(q_text(s.t, "SELECT valuation_method FROM products WHERE id='" + p + "'"), "CMP");
  // The earliest locked month is the one named.
  ASSERT_EQ(s.lock("2025-01"), "null");
  EXPECT_EQ(s.move(true, p, "2025-01-10", "1", "9"),
            validation("Perioada ianuarie 2025 este blocată manual — mișcarea de stoc nu poate fi postată. "
                       "Deblocați perioada pentru a înregistra o corecție."));
  // April is open: the receipt posts and March stays as it was.
  EXPECT_EQ(s.move(true, p, "2025-04-02", "2", "7"), "null");
  // March closed with 5 units worth 27.50. The new receipt adds 2 x 7 = 14.00, which gives 41.50
  // for 7 units, or 5.93 each after rounding.
  EXPECT_EQ(s.cache(p), "7.000000 5.93 41.50");
  // The same method and account again re-value nothing and pass.
  EXPECT_EQ(s.t.call_text("set_stock_valuation",
                          {{"companyId", s.co}, {"productId", p}, {"method", "CMP"}, {"stockAccount", "371"}}),
            "null");
}

// Changing the method or the account re-values and rebooks what is already on the card, in every
// location of the product. The four movements here span two locations so that both are seen to
// follow.
TEST(StockValuation, CostMethodAndStockAccount) {
  Stock s;
  const auto p = s.product();
  const auto depot = s.location("DEP");
  s.move(true, p, "2025-01-10", "10", "5");
  s.move(true, p, "2025-01-11", "10", "6");
  s.move(false, p, "2025-01-12", "15");
  s.move(true, p, "2025-01-10", "4", "2", depot);
  // The refused values are an empty one, one with a letter, one outside class 3, the bare class
  // digit and one with a leading blank, which shows that the account is not trimmed. All come with
  // a valid method, so the account is what gets refused.
  for (const char* bad : {"", "371a", "401", "3", " 371"})
    EXPECT_EQ(s.t.call_text("set_stock_valuation",
                            {{"companyId", s.co}, {"productId", p}, {"method", "FIFO"}, {"stockAccount", bad}}),
              validation("Cont de stoc invalid: '" + std::string(bad) + "'."));
  EXPECT_EQ(s.t.call_text("set_stock_valuation",
                          {{"companyId", s.co}, {"productId", "nope"}, {"method", "FIFO"}, {"stockAccount", "371"}}),
            kNotFound);
  EXPECT_EQ(s.t.call_text("set_stock_valuation",
                          {{"companyId", s.co}, {"productId", p}, {"method", "FIFO"}, {"stockAccount", "3021"}}),
            "null");
  // The issue was 82.50 under CMP. FIFO makes it 10 x 5 + 5 x 6 = 80.00.
  EXPECT_EQ(q_text(s.t, "SELECT value FROM stock_ledger WHERE direction='OUT'"), "80.00");
  // The first location keeps 5 units at 6 = 30.00 and the depot 4 at 2 = 8.00, together 9 units
  // worth 38.00. The average over both is 4.22.
  EXPECT_EQ(s.cache(p), "9.000000 4.22 38.00");
  // Every journal now books on 3021 against 602.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM gl_entry WHERE account_code='371'"), 0);
  // Four movements with one stock entry each: the old entries were replaced, not added to.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM gl_entry WHERE account_code='3021'"), 4);
  EXPECT_EQ(s.booked(), "38.00");
  // A method off the list (a lower-case one too) is refused, not read as CMP.
  EXPECT_EQ(s.t.call_text("set_stock_valuation",
                          {{"companyId", s.co}, {"productId", p}, {"method", "fifo"}, {"stockAccount", "3021"}}),
            validation("Metodă de evaluare: valoarea 'fifo' nu este una dintre: CMP,FIFO,LIFO."));
  // Still FIFO from the accepted change, so the refused one stored nothing.
  EXPECT_EQ(q_text(s.t, "SELECT valuation_method FROM products WHERE id='" + p + "'"), "FIFO");
}

// The later date is entered first, so a list in order of insertion would fail the checks on the
// rows below.
TEST(StockValuation, QueriesReadTheCardInLedgerOrder) {
  Stock s;
  const auto p = s.product();
  const auto depot = s.location("DEP");
  // A product without movements answers zeros as text, with six decimals for the quantity and two
  // for the value, not null.
  EXPECT_EQ(s.t.call_text("stock_on_hand", {{"companyId", s.co}, {"productId", p}, {"gestiuneId", nullptr}}),
            R"(["0.000000","0.00"])");
  EXPECT_EQ(s.t.call_text("stock_ledger", {{"companyId", s.co}, {"productId", p}}), "[]");
  s.move(true, p, "2025-01-11", "2", "3", depot);
  s.move(true, p, "2025-01-10", "1", "5");
  EXPECT_EQ(s.t.call_text("stock_on_hand", {{"companyId", s.co}, {"productId", p}, {"gestiuneId", depot}}),
            R"(["2.000000","6.00"])");
  // Leaving the location out means the same as sending null: every location together, 2 x 3 + 1 x
  // 5 = 11.00.
  EXPECT_EQ(s.t.call_text("stock_on_hand", {{"companyId", s.co}, {"productId", p}}), R"(["3.000000","11.00"])");
  auto rows = s.t.call("stock_ledger", {{"companyId", s.co}, {"productId", p}, {"gestiuneId", nullptr}}).value;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["entryDate"], "2025-01-10");
  EXPECT_EQ(rows[1]["gestiuneId"], depot);
  // Position 1 is right after the opening brace, so this holds "id" to be the first key of a row.
  // The order of the keys is part of what is tested.
  EXPECT_EQ(rows[0].dump().substr(0, 60).find("\"id\""), 1u);
  // The product is real but belongs to the other company's neighbour, so the query answers "not
  // found" and not an empty list.
  EXPECT_EQ(s.t.call_text("stock_ledger", {{"companyId", s.other}, {"productId", p}}), kNotFound);
}

// Over all locations the card's balance after each row is the stock of every
// location at that point, so its last line is the stock on hand; one
// location's card keeps that location's own balance.
TEST(StockValuation, TheAllLocationsCardEndsOnTheStockOnHand) {
  Stock s;
  const auto p = s.product();
  const auto depot = s.location("DEP"), shop = s.location("MAG");
  s.move(true, p, "2025-01-10", "7", "100", depot);
  s.move(true, p, "2025-01-11", "3", "100", shop);
  s.move(false, p, "2025-01-12", "0.5", "", depot);
  s.move(true, p, "2025-01-13", "1.25", "80", shop);
  // Joins the balances as "quantity/value" for each row. The parameter is Json so that null can be
  // passed for all locations.
  auto runs = [&](const Json& gest) {
    std::string out;
    for (const auto& r : s.t.call("stock_ledger", {{"companyId", s.co}, {"productId", p}, {"gestiuneId", gest}}).value)
      out += r["runQty"].get<std::string>() + "/" + r["runValue"].get<std::string>() + " ";
    return out;
  };
  // The third row is the depot's issue of 0.5 at 100, yet it shows 9.5 worth 950.00: the depot's
  // 6.5 and the shop's 3. A balance of the depot alone would read 6.5 worth 650.00.
  EXPECT_EQ(runs(nullptr), "7.000000/700.00 10.000000/1000.00 9.500000/950.00 10.750000/1050.00 ");
  // The shop's own rows: 3 worth 300.00, then 1.25 x 80 = 100.00 more.
  EXPECT_EQ(runs(shop), "3.000000/300.00 4.250000/400.00 ");
  EXPECT_EQ(s.t.call_text("stock_on_hand", {{"companyId", s.co}, {"productId", p}}), R"(["10.750000","1050.00"])");
}

// A page of the card is the same slice of rows the whole card lists, the
// balances across locations carried in from before the page, and beside it
// the whole card's row count, what came in and went out and its balance.
TEST(StockValuation, APageOfTheCardIsItsSliceOfTheWholeCard) {
  // Seven rows, four of them in the depot and three in the shop. Two locations move on 2025-01-12,
  // so a page has to keep the order of the whole card within one day as well.
  Stock s;
  const auto p = s.product();
  const auto depot = s.location("DEP"), shop = s.location("MAG");
  s.move(true, p, "2025-01-10", "7", "100", depot);
  s.move(true, p, "2025-01-11", "3", "100", shop);
  s.move(false, p, "2025-01-12", "0.5", "", depot);
  s.move(true, p, "2025-01-12", "1.25", "80", shop);
  s.move(false, p, "2025-01-13", "2", "", shop);
  s.move(true, p, "2025-01-14", "4", "90", depot);
  s.move(false, p, "2025-01-15", "1", "", depot);
  // Without offset and limit the query answers a plain array of rows. With them it answers an
  // object holding the rows and the totals, so the two results are read differently below.
  auto card = [&](const Json& gest, std::optional<int> offset, std::optional<int> limit) {
    Json args = {{"companyId", s.co}, {"productId", p}, {"gestiuneId", gest}};
    if (offset) args["offset"] = *offset;
    if (limit) args["limit"] = *limit;
    auto r = s.t.call("stock_ledger", args);
    EXPECT_TRUE(r.ok) << r.value.dump();
    return r.value;
  };
  // `gest` is a marker and not an id: empty asks for every location and any other text for the
  // depot.
  struct Case {
    const char* name;
    std::string gest;
    int offset, limit;
    std::size_t from, to;  // the slice of the whole card
  };
  // The middle page starts at the fourth row, after movements in both locations, so balances
  // counted from the page's own first row would be wrong. An offset past the end gives no rows,
  // and a negative one counts as 0 with the limit unchanged.
  const Case cases[] = {
      {"first page, every location", "", 0, 3, 0, 3},
      {"middle page carries both locations in", "", 3, 2, 3, 5},
      {"last page, shorter than asked", "", 5, 10, 5, 7},
      {"past the end", "", 9, 5, 7, 7},
      {"negative offset is the first row", "", -4, 2, 0, 2},
      {"one location's middle page", "depot", 1, 2, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json gest = c.gest.empty() ? Json(nullptr) : Json(depot);
    const Json whole = card(gest, std::nullopt, std::nullopt);
    const Json page = card(gest, c.offset, c.limit);
    ASSERT_TRUE(page.is_object()) << page.dump();
    Json slice = Json::array();
    // The expected rows are cut from the full answer rather than typed in, so every field is
    // compared, the running balances among them. When `from` equals `to` the slice is empty.
    for (std::size_t i = c.from; i < c.to; ++i) slice.push_back(whole[i]);
    EXPECT_EQ(page["rows"], slice);
    // The totals describe the whole card whatever the page holds, so they must also be right for
    // the page past the end, which has no row to take them from.
    EXPECT_EQ(page["totalRows"], whole.size());
    EXPECT_EQ(page["balanceQty"], whole.back()["runQty"]);
    EXPECT_EQ(page["balanceValue"], whole.back()["runValue"]);
  }
  // In: 7 x 100 + 3 x 100 + 1.25 x 80 + 4 x 90 = 1460.00 for 15.25. Out, at
  // the weighted average of their location when they left: 0.5 x 100 = 50.00
  // and 1 x 1010 / 10.5 = 96.19 from DEP, 2 x 400 / 4.25 = 188.24 from MAG,
  // 334.43 for 3.5; what is left, 11.75 worth 1125.57.
  const Json all = card(nullptr, 0, 1);
  EXPECT_EQ(all["inQty"], "15.250000");
  EXPECT_EQ(all["inValue"], "1460.00");
  EXPECT_EQ(all["outQty"], "3.500000");
  EXPECT_EQ(all["balanceQty"], "11.750000");
  EXPECT_EQ(all["outValue"], "334.43");
  EXPECT_EQ(all["balanceValue"], "1125.57");
  EXPECT_EQ(s.t.call_text("stock_on_hand", {{"companyId", s.co}, {"productId", p}}), R"(["11.750000","1125.57"])");
  // A product without movements: an empty page of an empty card.
  const Json none = s.t.call("stock_ledger", {{"companyId", s.co}, {"productId", s.product()}, {"offset", 0}, {"limit", 50}}).value;
  EXPECT_EQ(none["rows"].size(), 0u);
  EXPECT_EQ(none["totalRows"], 0);
  EXPECT_EQ(none["balanceQty"], "0.000000");
  EXPECT_EQ(none["balanceValue"], "0.00");
  EXPECT_EQ(s.t.call_text("stock_ledger", {{"companyId", s.other}, {"productId", p}, {"offset", 0}, {"limit", 50}}),
            kNotFound);
}

TEST(StockLocations, DefaultLocationCodesAndDeletes) {
  Stock s;
  // Reading the list does not create the default location; the first create_gestiune does.
  EXPECT_EQ(s.t.call_text("list_gestiuni", {{"companyId", s.co}}), "[]");
  // The blanks around the code and the name test the trimming: "  MAG1 " is stored as "MAG1".
  auto made = s.t.call("create_gestiune", {{"companyId", s.co}, {"input", {{"cod", "  MAG1 "}, {"denumire", " Magazin "}}}});
  ASSERT_TRUE(made.ok);
  EXPECT_EQ(made.value["cod"], "MAG1");
  EXPECT_EQ(made.value["tip"], "cantitativ_valorica");
  EXPECT_EQ(made.value["isDefault"], 0);
  // The default location was made first, so its code is taken.
  auto list = s.t.call("list_gestiuni", {{"companyId", s.co}}).value;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], "gest-default-" + s.co);
  EXPECT_EQ(list[0]["cod"], "PRINCIPALA");
  // Named as the migration names the default location of an older company, with its diacritic.
  EXPECT_EQ(list[0]["denumire"], "Gestiune principală");
  // " MAG1" collides because the code is trimmed before it is compared. When both fields are blank
  // the code is the one reported, so it is checked first. U+00A0 is a no-break space, which must
  // count as blank too.
  const std::vector<std::pair<Json, std::string>> refusals = {
      {{{"cod", "PRINCIPALA"}, {"denumire", "X"}}, validation("Există deja o gestiune cu codul 'PRINCIPALA'.")},
      {{{"cod", " MAG1"}, {"denumire", "X"}}, validation("Există deja o gestiune cu codul 'MAG1'.")},
      {{{"cod", " "}, {"denumire", " "}}, validation("Codul gestiunii este obligatoriu.")},
      {{{"cod", "B"}, {"denumire", "\u00a0"}}, validation("Denumirea gestiunii este obligatorie.")},
  };
  for (const auto& [input, answer] : refusals)
    EXPECT_EQ(s.t.call_text("create_gestiune", {{"companyId", s.co}, {"input", input}}), answer);
  // Codes differing only in letter case are two codes.
  EXPECT_TRUE(s.t.call("create_gestiune", {{"companyId", s.co}, {"input", {{"cod", "mag1"}, {"denumire", "m"}}}}).ok);
  EXPECT_EQ(s.t.call_text("delete_gestiune", {{"id", "gest-default-" + s.co}, {"companyId", s.co}}),
            validation("Gestiunea principală (default) nu poate fi ștearsă."));
  const std::string id = made.value["id"];
  const auto p = s.product();
  // The location could be deleted until now. This one receipt is what makes the next call refuse.
  s.move(true, p, "2025-01-10", "1", "1", id);
  EXPECT_EQ(s.t.call_text("delete_gestiune", {{"id", id}, {"companyId", s.co}}),
            validation("Gestiunea are mișcări de stoc înregistrate și nu poate fi ștearsă."));
  // The other company gets "not found" and not the message about movements, so the owner is
  // checked before the contents.
  EXPECT_EQ(s.t.call_text("delete_gestiune", {{"id", id}, {"companyId", s.other}}), kNotFound);
  // An update keeps what it is not given.
  auto up = s.t.call("update_gestiune", {{"id", id}, {"companyId", s.co},
                                         {"input", {{"cod", "MAG2"}, {"denumire", "Magazin 2"}, {"adresa", "Str. 1"}}}});
  ASSERT_TRUE(up.ok);
  EXPECT_EQ(up.value["adresa"], "Str. 1");
  // The address is left out this time and must survive, while the name is given and replaced.
  up = s.t.call("update_gestiune", {{"id", id}, {"companyId", s.co}, {"input", {{"cod", "MAG2"}, {"denumire", "M"}}}});
  EXPECT_EQ(up.value["adresa"], "Str. 1");
  // The code and the name are empty as well, yet the answer is "not found": the location is looked
  // up before its fields are checked.
  EXPECT_EQ(s.t.call_text("update_gestiune", {{"id", "nope"}, {"companyId", s.co}, {"input", {{"cod", ""}, {"denumire", ""}}}}),
            kNotFound);
}

TEST(StockLocations, TheDefaultLocationFindsAFreeCodeWhenPrincipalaIsTaken) {
  Stock s;
  // The row is written straight into the table so that the code is taken before the company has a
  // default location. Through create_gestiune the default would be made first and hold the code
  // itself.
  exec(s.t, "INSERT INTO gestiune (id, company_id, cod, denumire) VALUES ('g-old', '" + s.co +
                "', 'PRINCIPALA', 'Veche')");
  const std::string id = s.t.call("get_default_gestiune_id", {{"companyId", s.co}}).value;
  EXPECT_EQ(id, "gest-default-" + s.co);
  // The code gets a suffix, but the id keeps its fixed form, so callers that build the id from the
  // company id still find the location.
  EXPECT_EQ(q_text(s.t, "SELECT cod || ' ' || is_default FROM gestiune WHERE id='" + id + "'"), "PRINCIPALA-2 1");
  const auto p = s.product();
  EXPECT_EQ(s.move(true, p, "2025-01-10", "1", "1"), "null");
}

// Refusals come first, on an empty card, then the limit on what is available, then a transfer that
// passes and is re-valued by an earlier receipt.
TEST(StockTransfers, OneTransactionWithAReceiptWorthExactlyTheIssue) {
  Stock s;
  const auto p = s.product();
  const auto depot = s.location("DEP");
  const auto main = std::string("gest-default-") + s.co;
  auto transfer = [&](const std::string& from, const std::string& to, const std::string& qty,
                      const std::string& date = "2025-01-20") {
    return s.t.call_text("transfer_stock", {{"companyId", s.co},
                                            {"input", {{"productId", p}, {"fromGestiuneId", from}, {"toGestiuneId", to},
                                                       {"transferDate", date}, {"qty", qty}}}});
  };
  // An issue may overdraw a location and just warns. A transfer is refused instead.
  EXPECT_EQ(transfer(main, depot, "1"),
            validation("Stoc insuficient în gestiunea sursă: disponibil 0, solicitat 1."));
  // The quantity "x" is invalid too, so this also shows that the two locations are compared before
  // the quantity is read.
  EXPECT_EQ(transfer(main, main, "x"), validation("Gestiunea sursă și gestiunea destinație nu pot fi identice."));
  EXPECT_EQ(transfer(main, depot, "2,5"), validation("Cantitate invalidă."));
  EXPECT_EQ(transfer(main, depot, "-1"), validation("Cantitatea transferată trebuie să fie > 0."));
  EXPECT_EQ(transfer(main, "nope", "1"), kNotFound);
  // 2025 is not a leap year, so the 29th of February is no real date.
  EXPECT_EQ(transfer(main, depot, "1", "2025-02-29"),
            validation("Data mișcării invalidă: '2025-02-29' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."));
  s.move(true, p, "2025-01-10", "1", "3.33");
  s.move(true, p, "2025-01-10", "1", "3.33");
  s.move(true, p, "2025-01-10", "1", "3.34");  // 3 on hand, worth 10.00
  // Available is the lowest running quantity from the transfer on.
  s.move(false, p, "2025-01-25", "1");
  EXPECT_EQ(transfer(main, depot, "3"),
            validation("Stoc insuficient în gestiunea sursă: disponibil 2, solicitat 3."));
  // One more unit before the 25th lifts that day's balance to 3. The transfer of 3 now fits: the
  // source holds 0 on the 20th, 1 on the 24th and 0 on the 25th.
  s.move(true, p, "2025-01-24", "1", "3.33");
  const auto made = s.t.call("transfer_stock", {{"companyId", s.co},
                                                {"input", {{"productId", p}, {"fromGestiuneId", main},
                                                           {"toGestiuneId", depot}, {"transferDate", "2025-01-20"},
                                                           {"qty", "3"}, {"transferRef", ""}}}});
  ASSERT_TRUE(made.ok) << made.value.dump();
  // The value is the full 10.00 the three units cost. Working it out from the rounded unit cost, 3
  // x 3.33, would lose a cent.
  EXPECT_EQ(made.value["value"], "10.00");
  EXPECT_EQ(made.value["unitCost"], "3.33");
  // Written without a reference, the transfer takes the next of the company's.
  EXPECT_EQ(made.value["transferRef"], "TR-0001");
  EXPECT_EQ(made.value["notes"], nullptr);
  EXPECT_EQ(s.card(p, depot), "IN 3.000000 3.33 10.00 3.000000 10.00 0.000000");
  // A transfer books nothing: the ledger still holds the company's stock.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM gl_journal j JOIN stock_ledger l ON l.id=j.source_id WHERE "
                       "l.doc_type='TRANSFER'"),
            0);
  EXPECT_EQ(s.t.call_text("stock_on_hand", {{"companyId", s.co}, {"productId", p}}), R"(["3.000000","10.00"])");
  EXPECT_EQ(s.booked(), "10.00");
  // A receipt dated before the transfer re-values its issue: the receipt
  // and the transfer row follow, and the books still equal the stock.
  s.move(true, p, "2025-01-05", "3", "9");
  const std::string id = made.value["id"];
  const auto again = s.t.call("get_stock_transfer", {{"companyId", s.co}, {"id", id}}).value;
  // Both ledger rows of the transfer carry its id in doc_ref and differ in direction. The stored
  // transfer must agree with each of them, or value would appear or vanish between the locations.
  EXPECT_EQ(again["value"], q_text(s.t, "SELECT value FROM stock_ledger WHERE doc_ref='" + id + "' AND direction='OUT'"));
  EXPECT_EQ(again["value"], q_text(s.t, "SELECT value FROM stock_ledger WHERE doc_ref='" + id + "' AND direction='IN'"));
  EXPECT_NE(again["value"], "10.00");
  EXPECT_EQ(s.booked(), q_text(s.t, "SELECT stock_value FROM products WHERE id='" + p + "'"));
  // The refused attempts above left no transfer behind.
  EXPECT_EQ(s.t.call("list_stock_transfers", {{"companyId", s.co}}).value.size(), 1u);
  EXPECT_EQ(s.t.call_text("get_stock_transfer", {{"companyId", s.other}, {"id", id}}), kNotFound);
}

// A transfer, as made and as listed, is the stored one and its product as
// named now, with its code and unit: the transfers' list and printed slip show
// them without reading the whole catalogue.
TEST(StockTransfers, EachTransferNamesItsProductAsNamedNow) {
  Stock s;
  const auto p = s.product(), q = s.product();
  const auto depot = s.location("DEP");
  const auto main = std::string("gest-default-") + s.co;
  s.move(true, p, "2025-01-10", "5", "2");
  s.move(true, q, "2025-01-10", "5", "2");
  // Only the code and the unit are sent, and the name "Marfa p-2" stays, as the list below shows.
  ASSERT_TRUE(s.t.call("update_product", {{"id", q}, {"companyId", s.co}, {"input", {{"code", "MZ-7"}, {"unit", "kg"}}}}).ok);
  auto transfer = [&](const std::string& product, const char* date) {
    const auto made = s.t.call("transfer_stock", {{"companyId", s.co},
                                                  {"input", {{"productId", product}, {"fromGestiuneId", main}, {"toGestiuneId", depot},
                                                             {"transferDate", date}, {"qty", "1"}}}});
    EXPECT_TRUE(made.ok) << made.value.dump();
    return made.value;
  };
  const Json first = transfer(p, "2025-01-20");
  transfer(q, "2025-01-21");
  transfer(p, "2025-01-22");
  // A product without a code answers null, not an empty text, and its unit is "buc" although none
  // was given.
  EXPECT_EQ(compact(Json{first["productName"], first["productCode"], first["productUnit"]}), R"(["Marfa p-1",null,"buc"])");
  // The rename comes after the transfers, so a name copied when a transfer was made would show up
  // as the old one.
  ASSERT_TRUE(s.t.call("update_product", {{"id", p}, {"companyId", s.co}, {"input", {{"name", "Țiglă roșie"}}}}).ok);

  const Json list = s.t.call("list_stock_transfers", {{"companyId", s.co}}).value;
  ASSERT_EQ(list.size(), 3u);
  // Keyed by date because the three dates differ. The comparison then does not depend on the order
  // in which the list comes.
  std::map<std::string, std::string> named;  // date → name | code | unit
  for (const auto& row : list) {
    named[row["transferDate"]] = compact(Json{row["productName"], row["productCode"], row["productUnit"]});
    // The rest of the row is the transfer as get_stock_transfer answers it.
    EXPECT_EQ(compact(row), compact(s.t.call("get_stock_transfer", {{"companyId", s.co}, {"id", row["id"]}}).value)) << row["transferDate"];
  }
  // Both transfers of the first product show the new name, while the second product keeps its own
  // name, code and unit.
  EXPECT_EQ(named, (std::map<std::string, std::string>{{"2025-01-20", R"(["Țiglă roșie",null,"buc"])"},
                                                       {"2025-01-21", R"(["Marfa p-2","MZ-7","kg"])"},
                                                       {"2025-01-22", R"(["Țiglă roșie",null,"buc"])"}}));
}

TEST(StockMovementDocuments, CreationChecksWhatItStores) {
  Stock s;
  const auto p = s.product();
  const auto foreign = s.product("CMP", s.other);
  // Sends a document with a single line and returns the answer as text. The type is fixed, so a
  // case varies just the reference, the date or the line.
  auto doc = [&](const std::string& ref, const std::string& date, Json line) {
    return s.t.call_text("create_stock_movement",
                         {{"companyId", s.co},
                          {"input", {{"movementRef", ref}, {"movementDate", date}, {"movementType", "10"},
                                     {"lines", Json::array({line})}}}});
  };
  const Json good = {{"productId", p}, {"productCode", "A1"}, {"quantity", "2.5"}, {"movementSubtype", "10"}};
  // Works on a copy of the valid line and replaces one field, so each refusal has one cause.
  auto with = [&](const char* k, const std::string& v) {
    Json l = good;
    l[k] = v;
    return l;
  };
  auto made = s.t.call("create_stock_movement", {{"companyId", s.co},
                                                 {"input", {{"movementRef", "NIR-001"}, {"movementDate", "2025-01-10"},
                                                            {"movementType", "10"}, {"lines", Json::array({good})}}}});
  ASSERT_TRUE(made.ok) << made.value.dump();
  // Neither a posting date nor a direction was sent: the first is taken from the movement date,
  // and type "10" answers as IN.
  EXPECT_EQ(made.value["postingDate"], "2025-01-10");
  EXPECT_EQ(made.value["direction"], "IN");
  EXPECT_EQ(made.value["lines"][0]["accountId"], "371");
  // The quantity is kept as written, unlike the stock card, which pads it to six decimals.
  EXPECT_EQ(made.value["lines"][0]["quantity"], "2.5");
  ASSERT_EQ(s.lock("2025-03"), "null");
  // The calls run while this list is being built, so NIR-001 must already exist and March must
  // already be locked. The last case repeats NIR-001 without lines, and its answer shows that the
  // missing lines are checked before the reference.
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {doc("NIR-001", "2025-01-10", good), validation("Există deja o mișcare cu referința 'NIR-001' pentru această companie.")},
      {doc("X", "2025-02-30", good),
       validation("Data mișcării invalidă: '2025-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).")},
      {doc("X", "2025-03-10", good),
       validation("Perioada martie 2025 este blocată manual — mișcarea de stoc nu poate fi înregistrată. "
                  "Deblocați perioada pentru a înregistra o corecție.")},
      {doc("X", "2025-01-10", with("quantity", "1,5")),
       validation("Linia 1: cantitatea nu este un număr zecimal valid: '1,5'.")},
      {doc("X", "2025-01-10", with("bookValue", "abc")),
       validation("Linia 1: valoarea contabilă nu este un număr zecimal valid: 'abc'.")},
      {doc("X", "2025-01-10", with("productId", foreign)),
       validation("Linia 1: produsul nu există sau nu aparține companiei.")},
      {s.t.call_text("create_stock_movement", {{"companyId", s.co}, {"input", {{"movementRef", "NIR-001"},
                                                                                {"movementDate", "2025-01-10"},
                                                                                {"movementType", "10"},
                                                                                {"lines", Json::array()}}}}),
       validation("O mișcare de stoc trebuie să aibă cel puțin o linie.")},
  };
  for (const auto& [got, want] : refusals) EXPECT_EQ(got, want);
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM stock_movements"), 1);
  // A movement document does not touch the stock card: even the accepted one wrote no ledger row.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM stock_ledger"), 0);
  // Both ends of the range are the document's own date, so both are inclusive.
  EXPECT_EQ(s.t.call("list_stock_movements", {{"companyId", s.co}, {"dateFrom", "2025-01-10"}, {"dateTo", "2025-01-10"}})
                .value.size(),
            1u);
  const std::string id = made.value["id"];
  // The wrong company is tried first, while the document still exists, so "not found" here comes
  // from the owner. After the real delete the same answer means that it is gone.
  EXPECT_EQ(s.t.call_text("delete_stock_movement", {{"id", id}, {"companyId", s.other}}), kNotFound);
  EXPECT_EQ(s.t.call_text("delete_stock_movement", {{"id", id}, {"companyId", s.co}}), "null");
  EXPECT_EQ(s.t.call_text("delete_stock_movement", {{"id", id}, {"companyId", s.co}}), kNotFound);
}

}  // namespace

namespace {

TEST(StockValuation, RowsWrittenWithoutAPassAreValuedByTheNextMovement) {
  Stock s;
  const auto p = s.product();
  const std::string main = s.t.call("get_default_gestiune_id", {{"companyId", s.co}}).value;
  // The rows are inserted with SQL and carry no value or running figures, and the issue has a unit
  // cost of 0.00. Values for them can come from the next movement's pass over the card alone.
  exec(s.t, "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, direction, qty, unit_cost, "
            "source_type, gestiune_id) VALUES ('old-1', '" + s.co + "', '" + p +
            "', '2025-01-10', 'IN', '10.000000', '5.00', 'MANUAL', '" + main + "'), ('old-2', '" + s.co + "', '" + p +
            "', '2025-01-11', 'OUT', '4.000000', '0.00', 'MANUAL', '" + main + "')");
  EXPECT_EQ(s.move(true, p, "2025-01-12", "2", "8"), "null");
  // The pass starts at the oldest row: 10 x 5 = 50.00, then the issue of 4 at the average of 5 =
  // 20.00, replacing its 0.00, and last the new 2 x 8 = 16.00.
  EXPECT_EQ(s.card(p),
            "IN 10.000000 5.00 50.00 10.000000 50.00 0.000000\n"
            "OUT 4.000000 5.00 20.00 6.000000 30.00 0.000000\n"
            "IN 2.000000 8.00 16.00 8.000000 46.00 0.000000");
  // The ledger holds 50.00 - 20.00 + 16.00, so the two older rows were booked as well, not just
  // the new receipt.
  EXPECT_EQ(s.booked(), "46.00");
}

}  // namespace
