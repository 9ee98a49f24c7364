// Production through the dispatcher where a case file cannot reach: the planning
// estimate over an average cost the stock engine would not store, the finished
// good's receipt keeping its full cost through later re-valuations, the stock
// account equal to the stock, and parallel executions and issues.
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <vector>

#include "production/production_costs.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;

namespace {

// Turns a reply into one string, so that a success and an exact refusal can be compared in the
// same way and a worker thread can hand its outcome back through a future.
std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }

// Each test gets its own application, signed in as admin, with one company and that company's
// default location. The helpers below fill in both ids, so work for a second company has to call
// the commands directly.
struct Production : ::testing::Test {
  TestApp t;
  std::string co, g;
  void SetUp() override {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    auto r = t.call("get_default_gestiune_id", {{"companyId", co}});
    g = r.value.get<std::string>();
  }
  // Throws instead of recording a failure, so a broken setup step ends the test at once with the
  // command's name, before later figures fail for a reason that is hard to trace. Tests that
  // expect a refusal use t.call and err instead.
  Json ok(const std::string& name, const Json& args) {
    auto r = t.call(name, args);
    if (!r.ok) throw std::runtime_error(name + ": " + err(r));
    return r.value;
  }
  // The stock account is set by a second command because the balance checks below select by
  // account: a raw material on 301 and a finished good on 345 can then be compared with the ledger
  // separately.
  std::string product(const std::string& name, const std::string& account) {
    const std::string id = ok("create_product", {{"companyId", co}, {"input", {{"name", name}, {"unit", "buc"}}}})["id"];
    ok("set_stock_valuation", {{"companyId", co}, {"productId", id}, {"method", "CMP"}, {"stockAccount", account}});
    return id;
  }
  // The cost is sent for a receipt only. For an issue the parameter is ignored, and the value is
  // left to the stock engine.
  void move(bool in, const std::string& p, const std::string& date, const std::string& qty, const std::string& cost = "0") {
    Json input = {{"companyId", co}, {"productId", p}, {"entryDate", date}, {"qty", qty}, {"gestiuneId", g}};
    if (in) input["unitCost"] = cost;
    ok(in ? "record_stock_receipt" : "record_stock_issue", {{"input", input}});
  }
  // The output is the quantity one run of the recipe yields, so a line's need is its quantity
  // times the quantity produced over the output.
  std::string bom(const std::string& fg, const std::string& output, const Json& lines) {
    return ok("create_bom", {{"companyId", co}, {"input", {{"productId", fg}, {"name", "R"}, {"outputQty", output}, {"lines", lines}}}})["id"];
  }
  // The extra keys are copied last and so replace a default of the same name.
  Json produce(const std::string& b, const std::string& qty, const std::string& date, const Json& extra = Json::object()) {
    Json input = {{"bomId", b}, {"gestiuneId", g}, {"qtyProduced", qty}, {"productionDate", date}};
    for (auto& [k, v] : extra.items()) input[k] = v;
    return ok("produce", {{"companyId", co}, {"input", input}});
  }
  // The ledger's balance of an account (debit − credit) and the stock value of the
  // products kept on it (the last running value of each location).
  std::string ledger_balance(const std::string& account) {
    // COALESCE turns an account without entries into 0.00, which lets it equal an empty stock.
    // Rounding to two decimals hides the binary noise of summing REAL values.
    return q_text(t, "SELECT printf('%.2f', COALESCE(SUM(CAST(debit AS REAL) - CAST(credit AS REAL)), 0)) FROM gl_entry e "
                     "JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + co + "' AND e.account_code = '" + account + "'");
  }
  // Reads the value kept on the product rows, picked by the account they have now. Comparing it
  // with ledger_balance ties the stock figures to the journals, and a change to either side alone
  // shows up.
  std::string stock_value(const std::string& account) {
    return q_text(t, "SELECT printf('%.2f', COALESCE(SUM(CAST(stock_value AS REAL)), 0)) FROM products WHERE company_id = '" + co +
                     "' AND stock_account = '" + account + "'");
  }
};

TEST(ProductionCosts, AbsorptionAndCostsByTable) {
  using production::compute_overhead_absorption;
  using support::Decimal;
  // The result of the parse is dereferenced unchecked, so it takes well-formed literals only.
  auto d = [](const char* s) { return *Decimal::parse(s); };
  struct Case {
    const char* name;
    std::optional<Decimal> fixed, variable, capacity;
    Decimal overhead, qty;
    const char* absorbed;
    const char* unabsorbed;
  };
  // In the first case 5 of a capacity of 10 absorb 300 × 5 / 10 = 150 of the fixed part; the
  // variable 20 is added once, as an amount for the order and not per piece, giving 170. The other
  // 150 stays unabsorbed. The separate total counts only when neither a fixed nor a variable part
  // is given.
  const Case cases[] = {
      {"fixed on capacity plus variable", d("300"), d("20"), d("10"), d("0"), d("5"), "170.00", "150.00"},
      {"a third of capacity", d("100"), std::nullopt, d("3"), d("0"), d("1"), "33.33", "66.67"},
      {"above capacity absorbs the whole fixed part", d("100"), std::nullopt, d("10"), d("0"), d("20"), "100.00", "0.00"},
      {"capacity 0 absorbs it all", d("300"), std::nullopt, d("0"), d("0"), d("1"), "300.00", "0.00"},
      {"no capacity absorbs it all", d("300"), std::nullopt, std::nullopt, d("0"), d("1"), "300.00", "0.00"},
      {"a negative capacity counts as none", d("300"), std::nullopt, d("-5"), d("0"), d("1"), "300.00", "0.00"},
      {"variable alone, the total ignored", std::nullopt, d("20"), std::nullopt, d("999"), d("1"), "20.00", "0.00"},
      {"the total alone, not rounded", std::nullopt, std::nullopt, std::nullopt, d("12.345"), d("1"), "12.345", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = compute_overhead_absorption(c.overhead, c.fixed, c.variable, c.capacity, c.qty);
    // The value is compared as a Decimal and not as text; the text is only printed when the
    // comparison fails.
    EXPECT_TRUE(a.absorbed == d(c.absorbed)) << a.absorbed.to_string();
    EXPECT_TRUE(a.unabsorbed == d(c.unabsorbed)) << a.unabsorbed.to_string();
  }
  // 12.345 is written cut as 12.34, while the estimate rounds the sum to 12.35.
  const auto k = production::order_costs(Decimal(), Decimal(), d("12.345"), d("1"));
  EXPECT_EQ(k.full_cost.to_fixed(2), "12.35");
  // Materials 250 and labour 100 make 350, or 116.67 for each of 3 pieces. The plain unit cost
  // leaves the labour out: 250 / 3 = 83.33.
  const auto r = production::order_costs(d("250.00"), d("100"), Decimal(), d("3"));
  EXPECT_EQ(r.full_cost.to_fixed(2), "350.00");
  EXPECT_EQ(r.full_unit_cost.to_fixed(2), "116.67");
  EXPECT_EQ(r.unit_cost.to_fixed(2), "83.33");
  // A component named on two lines is needed once, with the quantities added: b takes 2 + 3 = 5.
  // The result is ordered by component, so a comes first although b was given first.
  const auto needs = production::component_requirements({{"b", "2"}, {"a", "1"}, {"b", "3"}}, d("1"));
  ASSERT_EQ(needs.size(), 2u);
  EXPECT_EQ(needs.begin()->first, "a");
  EXPECT_EQ(needs.at("b").to_fixed(2), "5.00");
  // The factor 10 / 3 has no exact decimal form; the need is rounded to 3.33 when it is written.
  EXPECT_EQ(production::line_requirement("1", d("10") / d("3")).to_fixed(2), "3.33");
}

TEST_F(Production, TheEstimatePricesEachLineAtTheCachedAverageCost) {
  const auto fg = product("Masă", "345"), a = product("A", "301"), b = product("B", "301");
  // In stock at an average of 10.00 and 7.33 a unit: (3 × 10.00 + 0.5 × 7.33) × 5 / 2 = 84.1625.
  move(true, a, "2026-12-01", "1", "10.00");
  // The stock is smaller than the plan needs: 5 pieces from a recipe for 2 take 7.5 of A, and 1 is
  // there. Planning must still succeed, since it does not consume.
  move(true, b, "2026-12-01", "2", "7.33");
  // Counted after the receipts, which write rows of their own, so the later comparison concerns
  // the plan alone.
  const auto ledger_rows = q_int(t, "SELECT COUNT(*) FROM stock_ledger");
  const auto journals = q_int(t, "SELECT COUNT(*) FROM gl_journal");
  const auto r = bom(fg, "2", Json::array({{{"componentProductId", a}, {"qty", "3"}, {"lineNo", 1}},
                                           {{"componentProductId", b}, {"qty", "0.5"}, {"lineNo", 2}}}));
  // The answer is a pair: the stored order first, then the estimate worked out for it.
  const Json planned = ok("create_planned_order",
                          {{"companyId", co},
                           {"input",
                            {{"bomId", r}, {"gestiuneId", g}, {"qtyProduced", "5"}, {"plannedDate", "2026-12-10"},
                             {"labourCost", "100"}, {"overheadFixed", "300"}, {"normalCapacityQty", "10"}, {"overheadVariable", "20"}}}});
  // The full cost adds 84.16 + 100.00 + 170.00 = 354.16. The unabsorbed 150.00 is reported beside
  // it and is not part of the sum.
  EXPECT_EQ(planned[1], Json({{"estimatedMaterialCost", "84.16"}, {"labourCost", "100.00"}, {"overheadAbsorbed", "170.00"},
                              {"overheadUnabsorbed", "150.00"}, {"estimatedFullCost", "354.16"}}));
  // The order already carries its absorbed overhead, but its full cost stays 0.00: the estimate is
  // answered and not written there as if it were real.
  EXPECT_EQ(planned[0]["overheadAbsorbed"], "170.00");
  EXPECT_EQ(planned[0]["fullCost"], "0.00");
  // A plan moves no stock and books nothing.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM stock_ledger"), ledger_rows);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM gl_journal"), journals);
}

TEST_F(Production, ALineWithoutUnitTakesItsComponentsOnCreateAndUpdate) {
  const auto fg = product("Masă", "345");
  const std::string glue = ok("create_product", {{"companyId", co}, {"input", {{"name", "Adeziv"}, {"unit", "kg"}}}})["id"];
  const std::string wood = ok("create_product", {{"companyId", co}, {"input", {{"name", "Lemn"}, {"unit", "mc"}}}})["id"];
  // The three lines cover a unit left out, a unit that differs from the component's, and a unit of
  // blanks. The first and the last take the product's unit; dm3 stays although the wood is kept in
  // mc.
  const Json lines = Json::array({{{"componentProductId", glue}, {"qty", "0.2"}, {"lineNo", 1}},
                                  {{"componentProductId", wood}, {"qty", "500"}, {"um", "dm3"}, {"lineNo", 2}},
                                  {{"componentProductId", wood}, {"qty", "1"}, {"um", "  "}, {"lineNo", 3}}});
  const std::string r = bom(fg, "1", lines);
  // Reads the bill back through get_bom, so the check is on the stored lines and not on what the
  // create or update command answered.
  const auto units = [&] {
    const Json stored = ok("get_bom", {{"companyId", co}, {"bomId", r}});
    Json out = Json::array();
    for (const auto& l : stored["lines"]) out.push_back(l["um"]);
    return out;
  };
  EXPECT_EQ(units(), Json::array({"kg", "dm3", "mc"}));
  // An update replaces the whole set of lines: sending the first alone leaves one line, and its
  // missing unit is filled in again.
  ok("update_bom", {{"companyId", co}, {"bomId", r}, {"input", {{"productId", fg}, {"name", "R"}, {"outputQty", "1"}, {"lines", Json::array({lines[0]})}}}});
  EXPECT_EQ(units(), Json::array({"kg"}));
}

TEST_F(Production, ABillWithoutLinesIsRefusedBeforeTheLocation) {
  const auto fg = product("Masă", "345"), a = product("A", "301");
  const auto r = bom(fg, "1", Json::array({{{"componentProductId", a}, {"qty", "1"}, {"lineNo", 1}}}));
  // The line is removed directly in the table, which leaves a bill with a header and no
  // components.
  exec(t, "DELETE FROM bom_lines WHERE bom_id = '" + r + "'");
  for (const char* cmd : {"produce", "create_planned_order"}) {
    // The location does not exist either, so the message shows which check runs first. One input
    // carries both date keys and so serves both commands.
    Json input = {{"bomId", r}, {"gestiuneId", "nu-exista"}, {"qtyProduced", "1"}, {"productionDate", "2026-12-10"},
                  {"plannedDate", "2026-12-10"}};
    auto reply = t.call(cmd, {{"companyId", co}, {"input", input}});
    EXPECT_EQ(err(reply), fixture::validation("BOM-ul nu are componente.")) << cmd;
  }
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM productie_orders"), 0);
}

TEST_F(Production, TheReceiptKeepsItsFullCostThroughLaterRevaluations) {
  const auto fg = product("Masă", "345"), a = product("Lemn", "301");
  // The recipe takes exactly these 10 units, worth 250. With 100 of labour the receipt is 350.00,
  // and account 301 must end at 0.00.
  move(true, a, "2026-12-01", "10", "25");
  const auto r = bom(fg, "3", Json::array({{{"componentProductId", a}, {"qty", "10"}, {"lineNo", 1}}}));
  const Json o = produce(r, "3", "2026-12-10", {{"labourCost", "100"}});
  EXPECT_EQ(o["fullCost"], "350.00");
  EXPECT_EQ(o["fullUnitCost"], "116.67");
  // The order's ledger rows carry its id in doc_ref; the direction separates the finished good's
  // receipt from the issue of its component.
  const std::string in_row = "SELECT value FROM stock_ledger WHERE doc_ref = '" + o["id"].get<std::string>() + "' AND direction = 'IN'";
  EXPECT_EQ(q_text(t, in_row), "350.00");
  // A receipt dated before it and an issue after it value the card again.
  move(true, fg, "2026-12-05", "2", "100");
  move(false, fg, "2026-12-11", "4");
  EXPECT_EQ(q_text(t, in_row), "350.00");
  EXPECT_EQ(q_text(t, "SELECT stock_qty FROM products WHERE id = '" + fg + "'"), "1.000000");
  EXPECT_EQ(ledger_balance("345"), stock_value("345"));
  EXPECT_EQ(ledger_balance("301"), stock_value("301"));
  EXPECT_EQ(ledger_balance("301"), "0.00");
}

TEST_F(Production, ParallelExecutionsOfOneOrderConsumeOnce) {
  const auto fg = product("Masă", "345"), a = product("Lemn", "301");
  move(true, a, "2026-12-01", "100", "5");
  const auto r = bom(fg, "1", Json::array({{{"componentProductId", a}, {"qty", "2"}, {"lineNo", 1}}}));
  const std::string order =
      ok("create_planned_order", {{"companyId", co}, {"input", {{"bomId", r}, {"gestiuneId", g}, {"qtyProduced", "3"}, {"plannedDate", "2026-12-10"}}}})[0]["id"];
  std::vector<std::future<std::string>> runs;
  // launch::async forces real threads. The default policy may defer the calls until get, which
  // would run them one after another and prove nothing about the race.
  for (int i = 0; i < 10; ++i)
    runs.push_back(std::async(std::launch::async, [&] { return err(t.call("execute_order", {{"companyId", co}, {"orderId", order}})); }));
  int done = 0, refused = 0;
  for (auto& f : runs) {
    const auto v = f.get();
    if (v == "ok") ++done;
    else if (v == fixture::validation("Ordinul este deja finalizat. Re-executarea este interzisă (ar dubla consumul).")) ++refused;
    else ADD_FAILURE() << v;
  }
  EXPECT_EQ(done, 1);
  EXPECT_EQ(refused, 9);
  // One issue and one receipt, from the single run that won. It consumed 3 × 2 = 6, which leaves
  // 94 of the 100.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM stock_ledger WHERE doc_ref = '" + order + "'"), 2);
  EXPECT_EQ(q_text(t, "SELECT stock_qty FROM products WHERE id = '" + a + "'"), "94.000000");
  EXPECT_EQ(ledger_balance("345"), stock_value("345"));
}

TEST_F(Production, ProductionRacingAnIssueGivesTheFiguresOfASerialRecompute) {
  const auto fg = product("Masă", "345"), a = product("Lemn", "301");
  move(true, a, "2026-12-01", "10", "3");
  // The second receipt has another price, so the average depends on both rows and a wrong
  // valuation order would show in the figures.
  move(true, a, "2026-12-02", "10", "4");
  const auto r = bom(fg, "1", Json::array({{{"componentProductId", a}, {"qty", "1"}, {"lineNo", 1}}}));
  std::vector<std::future<std::string>> runs;
  for (int i = 0; i < 4; ++i) {
    // The loop counter is captured by value because it moves on while the threads run; the rest is
    // captured by reference and outlives them, as the futures are collected below.
    runs.push_back(std::async(std::launch::async, [&, i] {
      return err(t.call("produce", {{"companyId", co},
                                    {"input", {{"bomId", r}, {"gestiuneId", g}, {"qtyProduced", "2"}, {"productionDate", "2026-12-0" + std::to_string(3 + i)}}}}));
    }));
    runs.push_back(std::async(std::launch::async, [&, i] {
      Json input = {{"companyId", co}, {"productId", a}, {"entryDate", "2026-12-0" + std::to_string(3 + i)}, {"qty", "1.5"}, {"gestiuneId", g}};
      return err(t.call("record_stock_issue", {{"input", input}}));
    }));
  }
  // No order of arrival can run out of stock: the productions take 4 × 2 = 8 and the issues 4 ×
  // 1.5 = 6, so 14 of 20 leave the 6 checked at the end.
  for (auto& f : runs) EXPECT_EQ(f.get(), "ok");
  // Joins id, value and running figures of the ledger rows in insertion order. q_text yields a
  // single value, hence one query per row. With the ids included, a row that was deleted and
  // written again would also be noticed.
  auto figures = [&] {
    std::string out;
    const auto n = q_int(t, "SELECT COUNT(*) FROM stock_ledger");
    for (int i = 0; i < n; ++i)
      out += q_text(t, "SELECT id || ' ' || value || ' ' || run_qty || ' ' || run_value FROM stock_ledger ORDER BY rowid LIMIT 1 OFFSET " +
                           std::to_string(i)) + "\n";
    return out;
  };
  const std::string raced = figures();
  // Valuing both cards again from their first row changes nothing.
  ok("set_stock_valuation", {{"companyId", co}, {"productId", a}, {"method", "CMP"}, {"stockAccount", "302"}});
  ok("set_stock_valuation", {{"companyId", co}, {"productId", a}, {"method", "CMP"}, {"stockAccount", "301"}});
  EXPECT_EQ(figures(), raced);
  EXPECT_EQ(q_text(t, "SELECT stock_qty FROM products WHERE id = '" + a + "'"), "6.000000");
  EXPECT_EQ(ledger_balance("301"), stock_value("301"));
  EXPECT_EQ(ledger_balance("345"), stock_value("345"));
}

// A production order is numbered in the company's series when it is made,
// planned or produced at once, in the transaction that writes it: an order
// refused gives its number back, a cancelled one keeps its own, parallel
// orders take consecutive numbers, and another company counts from 1.
TEST_F(Production, OrdersAreNumberedPerCompanyWithoutGaps) {
  const auto fg = product("Masă", "345"), a = product("Lemn", "301");
  move(true, a, "2026-12-01", "100", "5");
  const auto r = bom(fg, "1", Json::array({{{"componentProductId", a}, {"qty", "1"}, {"lineNo", 1}}}));
  auto plan = [&] {
    return ok("create_planned_order", {{"companyId", co},
                                       {"input", {{"bomId", r}, {"gestiuneId", g}, {"qtyProduced", "1"}, {"plannedDate", "2026-12-10"}}}})[0];
  };
  const Json planned = plan();
  EXPECT_EQ(planned["fullNumber"], "PRD-0001");
  EXPECT_EQ(planned["series"], "PRD");
  EXPECT_EQ(planned["number"], 1);
  EXPECT_EQ(produce(r, "2", "2026-12-03")["fullNumber"], "PRD-0002");
  // More than the stock holds: refused, and its number is not spent.
  EXPECT_EQ(err(t.call("produce", {{"companyId", co},
                                   {"input", {{"bomId", r}, {"gestiuneId", g}, {"qtyProduced", "1000"}, {"productionDate", "2026-12-03"}}}})),
            fixture::validation("Stoc insuficient: Lemn (disponibil 98, necesar 1.000)."));
  // Getting PRD-0003 here proves that the refused production gave its number back; had it been
  // spent, this order would be PRD-0004.
  const std::string cancelled = plan()["id"];
  EXPECT_EQ(ok("cancel_order", {{"companyId", co}, {"orderId", cancelled}})["fullNumber"], "PRD-0003");
  // Executing a planned order keeps the number it was given; the stock card names it by that number.
  EXPECT_EQ(ok("execute_order", {{"companyId", co}, {"orderId", planned["id"]}})["fullNumber"], "PRD-0001");
  // The finished good's card shows the two orders that were carried out, each under its own date.
  // The planned one is dated by its plan, and the cancelled one is absent because it moved no
  // stock.
  std::set<std::string> documents;
  for (const auto& row : ok("stock_ledger", {{"companyId", co}, {"productId", fg}, {"gestiuneId", nullptr}}))
    documents.insert(row["document"].get<std::string>());
  EXPECT_EQ(documents, (std::set<std::string>{"Producție PRD-0002 din 03.12.2026", "Producție PRD-0001 din 10.12.2026"}));

  std::vector<std::future<std::string>> runs;
  for (int i = 0; i < 6; ++i)
    runs.push_back(std::async(std::launch::async, [&] {
      auto reply = t.call("produce", {{"companyId", co},
                                      {"input", {{"bomId", r}, {"gestiuneId", g}, {"qtyProduced", "1"}, {"productionDate", "2026-12-04"}}}});
      // An error text is returned in place of a number, so a failed run lands in the set and
      // breaks the comparison. A number given twice would leave the set one short.
      return reply.ok ? reply.value["fullNumber"].get<std::string>() : err(reply);
    }));
  std::set<std::string> numbers;
  for (auto& f : runs) numbers.insert(f.get());
  EXPECT_EQ(numbers, (std::set<std::string>{"PRD-0004", "PRD-0005", "PRD-0006", "PRD-0007", "PRD-0008", "PRD-0009"}));
  // The company's counter stands at the last number given: three orders made one by one, then six
  // in parallel. The list below still holds nine numbers, the cancelled order's among them.
  EXPECT_EQ(q_int(t, "SELECT last_production_number FROM companies WHERE id = '" + co + "'"), 9);
  const Json listed = ok("list_productie", {{"companyId", co}});
  std::set<std::string> all;
  for (const auto& o : listed) all.insert(o["fullNumber"].get<std::string>());
  EXPECT_EQ(all.size(), 9u);

  const std::string other = t.add_company("RO18547290", "Alta Firma SRL");
  const std::string og = t.call("get_default_gestiune_id", {{"companyId", other}}).value;
  const std::string ofg = ok("create_product", {{"companyId", other}, {"input", {{"name", "Raft"}, {"unit", "buc"}}}})["id"];
  const std::string oa = ok("create_product", {{"companyId", other}, {"input", {{"name", "Placă"}, {"unit", "buc"}}}})["id"];
  // Written out in full because the helpers are tied to the first company. No stock of the
  // component is needed, since the order is only planned.
  const std::string ob = ok("create_bom", {{"companyId", other},
                                           {"input", {{"productId", ofg}, {"name", "R"}, {"outputQty", "1"},
                                                      {"lines", Json::array({{{"componentProductId", oa}, {"qty", "1"}, {"lineNo", 1}}})}}}})["id"];
  EXPECT_EQ(ok("create_planned_order", {{"companyId", other},
                                        {"input", {{"bomId", ob}, {"gestiuneId", og}, {"qtyProduced", "1"}, {"plannedDate", "2026-12-10"}}}})[0]["fullNumber"],
            "PRD-0001");
}

}  // namespace

// A listed bill of materials or production order is the stored one and its
// product as named now: the production screen names its rows by these
// without reading the whole catalogue.
TEST(ProductionLists, EachBillAndOrderNamesItsProductAsNamedNow) {
  books::Books b;
  const auto table = b.product().name("Masă").type("produs_finit").make();
  const auto chair = b.product().name("Scaun").type("produs_finit").make();
  const auto board = b.product().name("Scândură").type("materie_prima").make();
  // Each chain leaves one bill and one planned order; the table gets two of each, with different
  // quantities of board.
  b.production().product(table).component(board, "4").planned();
  b.production().product(chair).component(board, "2").planned();
  b.production().product(table).component(board, "5").planned();
  // Renamed after the orders exist, so a name copied into the bill or the order when it was made
  // would now be out of date.
  b.ok("update_product", {{"id", table}, {"companyId", b.co}, {"input", {{"name", "Masă de lucru"}}}});

  // A multiset, because the table's two bills give equal strings that a set would merge into one.
  std::multiset<std::string> bills, orders;  // product's id | name
  for (const auto& row : b.ok("list_bom", {{"companyId", b.co}})) {
    bills.insert(row["productId"].get<std::string>() + "|" + row["productName"].get<std::string>());
    // The detail answer adds the lines and the list adds the product name. With those two keys
    // removed both must be the same text, so a field that is missing or formatted differently in
    // one of them fails here.
    Json stored = b.ok("get_bom", {{"companyId", b.co}, {"bomId", row["id"]}});
    stored.erase("lines");
    Json listed = row;
    listed.erase("productName");
    EXPECT_EQ(compact(listed), compact(stored));
  }
  for (const auto& row : b.ok("list_productie", {{"companyId", b.co}})) {
    orders.insert(row["productId"].get<std::string>() + "|" + row["productName"].get<std::string>());
    // The same comparison for orders, where the detail's extra key is the consumed materials.
    Json stored = b.ok("get_productie", {{"companyId", b.co}, {"orderId", row["id"]}});
    stored.erase("consumed");
    Json listed = row;
    listed.erase("productName");
    EXPECT_EQ(compact(listed), compact(stored));
  }
  const std::multiset<std::string> expected = {table + "|Masă de lucru", chair + "|Scaun", table + "|Masă de lucru"};
  EXPECT_EQ(bills, expected);
  EXPECT_EQ(orders, expected);
}
