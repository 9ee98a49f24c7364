// Stock figures valued exactly, through the dispatcher: a receipt keeps the
// value of its unit cost as given, the average is never rounded before an
// issue takes its share, no units on hand means no value on hand, and a
// stock-taking writes and posts the books' own values, taking a shortage from
// where the stock is. After every case the stock accounts hold the stock value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;

namespace {

// Stock movements, reception notes and stock-takings are sent as commands to a test app, and the
// stored rows are then read back by SQL as text and compared with figures worked out by hand.
// Exact holds the app, one company and the helpers: product and location must come before move,
// and card, cache and balance then read the ledger, the product and the general ledger. The tests
// share nothing, as each builds its own Exact. They end with expect_books_equal_stock, which sees
// the final state after any revaluation or posting.
std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }

struct Exact {
  TestApp t;
  std::string co;
  // Numbers the unnamed products, so two of them in one company get different labels.
  int next = 1;
  Exact() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
  }
  // A refused command throws, naming the command and its reply. GoogleTest reports that as a
  // failure and leaves the test body, so no later step runs on half-built data.
  Json ok(const std::string& name, const Json& args) {
    auto r = t.call(name, args);
    if (!r.ok) throw std::runtime_error(name + ": " + err(r));
    return r.value;
  }
  // The valuation is set before the product has any movement, so its whole card is valued by one
  // method. Account 371 is fixed here because expect_books_equal_stock compares that single
  // account with the value of all the company's products.
  std::string product(const std::string& method = "CMP", const std::string& name = "") {
    const std::string label = name.empty() ? "Marfa p-" + std::to_string(next++) : name;
    const std::string id = ok("create_product", {{"companyId", co}, {"input", {{"name", label}, {"unit", "kg"}}}})["id"];
    ok("set_stock_valuation", {{"companyId", co}, {"productId", id}, {"method", method}, {"stockAccount", "371"}});
    return id;
  }
  std::string location(const std::string& cod) {
    return ok("create_gestiune", {{"companyId", co}, {"input", {{"cod", cod}, {"denumire", "Depozit " + cod}}}})["id"];
  }
  // An issue carries no cost, since the engine works it out, so a cost passed with in = false is
  // ignored. An empty gest leaves the location out of the input and the command picks the default
  // one.
  void move(bool in, const std::string& p, const std::string& date, const std::string& qty,
            const std::string& cost = "", const std::string& gest = "") {
    Json input = {{"companyId", co}, {"productId", p}, {"entryDate", date}, {"qty", qty}};
    if (in) input["unitCost"] = cost;
    if (!gest.empty()) input["gestiuneId"] = gest;
    ok(in ? "record_stock_receipt" : "record_stock_issue", {{"input", input}});
  }
  // "direction qty unit_cost value run_qty run_value" per row, in ledger order.
  std::string card(const std::string& p, const std::string& gest = "") {
    // The inner query sorts and the outer one joins, so the text follows the date and not the
    // order of entry: a back-dated receipt appears in its place. Without gest the rows of all
    // locations are mixed, each with the running figures of its own location.
    return q_text(t, "SELECT group_concat(x, ' | ') FROM (SELECT direction || ' ' || qty || ' ' || unit_cost || ' ' || "
                     "value || ' ' || run_qty || ' ' || run_value AS x FROM stock_ledger WHERE product_id='" + p +
                     "'" + (gest.empty() ? "" : " AND gestiune_id='" + gest + "'") +
                     " ORDER BY entry_date, seq, created_at, rowid)");
  }
  std::string cache(const std::string& p) {
    return q_text(t, "SELECT stock_qty || ' ' || avg_cost || ' ' || stock_value FROM products WHERE id='" + p + "'");
  }
  // Debit less credit, so an account with a credit balance reads negative, as 408 does below. An
  // account without entries gives 0.00, not NULL.
  std::string balance(const std::string& account) {
    return q_text(t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                     "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + co +
                     "' AND e.account_code = '" + account + "'");
  }
  // The stock value of the company's products: what 371 must hold.
  std::string stock_value() {
    // Formatted like balance, because the two are compared as strings.
    return q_text(t, "SELECT printf('%.2f', COALESCE(SUM(CAST(stock_value AS REAL)), 0)) FROM products WHERE "
                     "company_id = '" + co + "'");
  }
  // Holds only while 371 is the stock account of all the company's products. The second check
  // looks at rows with exactly zero units; an overdrawn row keeps its negative value, such as -2
  // units at -10.00.
  void expect_books_equal_stock() {
    EXPECT_EQ(balance("371"), stock_value());
    // Each row carries the value of the rows before it: the cache is the sum of the last rows.
    EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM stock_ledger WHERE CAST(run_qty AS REAL) = 0 AND run_value <> '0.00'"),
              0);
  }
};

// One row of the table below. An issue leaves out the fourth string of its move.
struct CardCase {
  const char* name;
  const char* method;
  std::vector<std::vector<std::string>> moves;  // in/out, date, qty, cost
  const char* card;
  const char* cache;
};

TEST(StockExact, FiguresAreComputedFromExactValues) {
  const std::vector<CardCase> cases = {
      // A receipt keeps the value of its unit cost as given; the cost shown stays two decimals.
      {"unit cost with three decimals", "CMP", {{"in", "2025-01-10", "10000", "7.125"}},
       "IN 10000.000000 7.12 71250.00 10000.000000 71250.00", "10000.000000 7.13 71250.00"},
      {"the layer keeps it (FIFO)", "FIFO", {{"in", "2025-01-10", "10000", "7.125"}, {"out", "2025-01-11", "4000"}},
       "IN 10000.000000 7.12 71250.00 10000.000000 71250.00 | OUT 4000.000000 7.13 28500.00 6000.000000 42750.00",
       "6000.000000 7.13 42750.00"},
      // The issue takes r2(q × V / Q); a back-dated receipt is valued in its place.
      {"back-dated receipt under CMP", "CMP",
       {{"in", "2025-01-10", "10", "10.00"}, {"in", "2025-01-12", "5", "13.00"}, {"out", "2025-01-15", "8"},
        {"in", "2025-01-11", "6", "11.50"}},
       "IN 10.000000 10.00 100.00 10.000000 100.00 | IN 6.000000 11.50 69.00 16.000000 169.00 | "
       "IN 5.000000 13.00 65.00 21.000000 234.00 | OUT 8.000000 11.14 89.14 13.000000 144.86",
       "13.000000 11.14 144.86"},
      {"an average of half a ban", "CMP",
       {{"in", "2025-01-10", "10000", "0.12"}, {"in", "2025-01-11", "10000", "0.13"}, {"out", "2025-01-12", "10000"}},
       "IN 10000.000000 0.12 1200.00 10000.000000 1200.00 | IN 10000.000000 0.13 1300.00 20000.000000 2500.00 | "
       "OUT 10000.000000 0.13 1250.00 10000.000000 1250.00",
       "10000.000000 0.13 1250.00"},
      // No units, no value: the overdrawn issue is valued again at the covering receipt's cost.
      {"no units no value (CMP)", "CMP",
       {{"in", "2025-01-10", "5", "4.00"}, {"out", "2025-01-11", "7"}, {"in", "2025-01-12", "2", "5.00"}},
       "IN 5.000000 4.00 20.00 5.000000 20.00 | OUT 7.000000 4.29 30.00 -2.000000 -10.00 | "
       "IN 2.000000 5.00 10.00 0.000000 0.00",
       "0.000000 0.00 0.00"},
      {"no units no value (FIFO)", "FIFO",
       {{"in", "2025-01-10", "5", "4.00"}, {"out", "2025-01-11", "7"}, {"in", "2025-01-12", "2", "5.00"}},
       "IN 5.000000 4.00 20.00 5.000000 20.00 | OUT 7.000000 4.29 30.00 -2.000000 -10.00 | "
       "IN 2.000000 5.00 10.00 0.000000 0.00",
       "0.000000 0.00 0.00"},
      {"no units no value (LIFO), covered in two receipts", "LIFO",
       {{"in", "2025-01-10", "5", "4.00"}, {"out", "2025-01-11", "7"}, {"in", "2025-01-12", "1", "5.00"},
        {"in", "2025-01-13", "3", "6.00"}},
       "IN 5.000000 4.00 20.00 5.000000 20.00 | OUT 7.000000 4.43 31.00 -2.000000 -11.00 | "
       "IN 1.000000 5.00 5.00 -1.000000 -6.00 | IN 3.000000 6.00 18.00 2.000000 12.00",
       "2.000000 6.00 12.00"},
  };
  for (const auto& c : cases) {
    // Names the case in a failure message, as all cases share the same assertions.
    SCOPED_TRACE(c.name);
    Exact s;
    const auto p = s.product(c.method);
    // Moves are entered in table order, not by date. In the back-dated case the receipt of 11
    // January comes last, after the issue of the 15th is already stored.
    for (const auto& m : c.moves) s.move(m[0] == "in", p, m[1], m[2], m.size() > 3 ? m[3] : "");
    EXPECT_EQ(s.card(p), c.card);
    EXPECT_EQ(s.cache(p), c.cache);
    // Revalued issues must be reposted too. Before the back-dated receipt the issue's share is 8 ×
    // 165.00 / 15 = 88.00, after it 8 × 234.00 / 21 = 89.14. A journal left at 88.00 would put 371
    // at 146.00 instead of 144.86.
    s.expect_books_equal_stock();
  }
}

TEST(StockExact, AReceptionNoteLineEntersStockAtTheValueTheNoteBooks) {
  Exact s;
  const std::string gest = s.location("MAG1");
  // Created without set_stock_valuation, so this also covers a product left on its default method
  // and account.
  const std::string p =
      s.ok("create_product", {{"companyId", s.co}, {"input", {{"name", "Marfă"}, {"productType", "marfa"}}}})["id"];
  Json line = {{"denumire", "Marfă"}, {"qty", "10"}, {"unitCost", "12.345"}, {"vatRate", "21"}, {"lineNo", 1},
               {"productId", p}};
  const std::string nir = s.ok("create_nir", {{"companyId", s.co},
                                              {"input", {{"gestiuneId", gest}, {"nirDate", "2025-03-10"},
                                                         {"retailMode", false}, {"lines", Json::array({line})}}}})["id"];
  s.ok("finalize_nir", {{"companyId", s.co}, {"nirId", nir}});
  // 10 × 12.345 is 123.45, though the row shows a cost of 12.34, which would give 123.40.
  EXPECT_EQ(s.card(p), "IN 10.000000 12.34 123.45 10.000000 123.45");
  EXPECT_EQ(s.balance("371"), "123.45");
  EXPECT_EQ(s.balance("408"), "-123.45");
  // The note debits 607 and the stock row credits it. It returns to zero only if both use the same
  // 123.45; a rounding difference between them would stay here.
  EXPECT_EQ(s.balance("607"), "0.00");
  s.expect_books_equal_stock();
}

TEST(StockExact, TheInventoryRegisterWritesTheBookValuesAndTheDifferencesPosted) {
  Exact s;
  const auto a = s.product("CMP", "A");
  const auto b = s.product("CMP", "B");
  s.move(true, a, "2025-12-01", "10", "4.00");
  s.move(true, a, "2025-12-02", "5", "6.00");  // 15 kg worth 70.00 (4.67 a kg, shown)
  s.move(true, b, "2025-12-01", "4", "7.00");
  // 3 × 7.346667 is 22.04 after rounding, which with 28.00 makes 50.04. The shown average, 7.15,
  // times 7 would give 50.05, so the check on B tells the two ways apart.
  s.move(true, b, "2025-12-02", "3", "7.346667");  // 7 kg worth 50.04
  EXPECT_EQ(s.balance("371"), "120.04");
  const std::string session = s.ok("create_inventory_session",
                                    {{"input", {{"companyId", s.co}, {"referenceDate", "2025-12-31"}, {"fiscalYear", 2025}}}})["id"];
  s.ok("prefill_inventory_session", {{"sessionId", session}, {"companyId", s.co}});
  // Lines are found by item name, which is why the products are named explicitly, and they exist
  // only after the prefill.
  auto line_of = [&](const std::string& item) {
    return q_text(s.t, "SELECT id FROM inventory_lines WHERE session_id = '" + session + "' AND item_name = '" + item + "'");
  };
  auto figures = [&](const std::string& item) {
    return q_text(s.t, "SELECT unit_price || ' ' || value_contabila || ' ' || value_inventar || ' ' || diff_value FROM "
                       "inventory_lines WHERE id = '" + line_of(item) + "'");
  };
  // Right after the prefill the counted value equals the book value, so the difference is zero.
  EXPECT_EQ(figures("A"), "4.67 70.00 70.00 0.00");
  EXPECT_EQ(figures("B"), "7.15 50.04 50.04 0.00");
  // 2 kg of A missing: its share of the value on hand, as the engine issues it.
  s.ok("update_inventory_line_faptic",
       {{"input", {{"lineId", line_of("A")}, {"sessionId", session}, {"companyId", s.co}, {"qtyFaptic", "13"}}}});
  s.ok("update_inventory_line_faptic",
       {{"input", {{"lineId", line_of("B")}, {"sessionId", session}, {"companyId", s.co}, {"qtyFaptic", "6"}}}});
  // 2 × 70.00 / 15 is 9.33, leaving 60.67. Two units at the shown 4.67 would take 9.34.
  EXPECT_EQ(figures("A"), "4.67 70.00 60.67 -9.33");
  // One of 7 units takes 50.04 / 7 = 7.15 and leaves 42.89.
  EXPECT_EQ(figures("B"), "7.15 50.04 42.89 -7.15");
  s.ok("finalize_inventory_session", {{"sessionId", session}, {"companyId", s.co}});
  // Run once after finalising and again after posting, so it shows that posting keeps the register
  // in step with the ledger.
  auto reg = [&] {
    return q_text(s.t, "SELECT value_contabila || ' ' || value_inventar || ' ' || diff_value FROM "
                       "registru_inventar_entries WHERE source_session_id = '" + session + "'");
  };
  EXPECT_EQ(reg(), "120.04 103.56 -16.48");
  s.ok("post_inventory_diffs", {{"sessionId", session}, {"companyId", s.co}});
  // The register and the lines say what the rows were posted at.
  const std::string posted = q_text(
      s.t, "SELECT printf('%.2f', -SUM(CAST(value AS REAL))) FROM stock_ledger WHERE source_id = '" + session + "'");
  // Ledger values of issues are positive, hence the minus sign in the query: 9.33 + 7.15 becomes
  // -16.48.
  EXPECT_EQ(posted, "-16.48");
  EXPECT_EQ(reg(), "120.04 103.56 " + posted);
  EXPECT_EQ(s.balance("371"), "103.56");
  s.expect_books_equal_stock();
}

TEST(StockExact, ACountOfAllLocationsTakesAShortageFromWhereTheStockIs) {
  Exact s;
  const auto p = s.product("CMP", "Faina");
  const auto dep_b = s.location("B");
  const auto dep_c = s.location("C");
  s.move(true, p, "2025-12-01", "5", "2.00", dep_b);
  s.move(true, p, "2025-12-01", "1", "3.00", dep_c);
  // No location is given, so the count covers B and C together and the product gets one line of 6
  // kg.
  const std::string session = s.ok("create_inventory_session",
                                    {{"input", {{"companyId", s.co}, {"referenceDate", "2025-12-31"}, {"fiscalYear", 2025}}}})["id"];
  s.ok("prefill_inventory_session", {{"sessionId", session}, {"companyId", s.co}});
  const std::string line =
      q_text(s.t, "SELECT id FROM inventory_lines WHERE session_id = '" + session + "' AND item_name = 'Faina'");
  EXPECT_EQ(q_text(s.t, "SELECT qty_scriptic || ' ' || value_contabila FROM inventory_lines WHERE id = '" + line + "'"),
            "6.000000 13.00");
  // 6 kg on the books, 3 counted: the 3 missing leave B, the largest holder, first.
  s.ok("update_inventory_line_faptic",
       {{"input", {{"lineId", line}, {"sessionId", session}, {"companyId", s.co}, {"qtyFaptic", "3"}}}});
  s.ok("finalize_inventory_session", {{"sessionId", session}, {"companyId", s.co}});
  s.ok("post_inventory_diffs", {{"sessionId", session}, {"companyId", s.co}});
  // The shortage costs 3 × 2.00 = 6.00, B's own cost. The average over both locations, 13.00 / 6,
  // would have taken 6.50.
  EXPECT_EQ(s.card(p, dep_b), "IN 5.000000 2.00 10.00 5.000000 10.00 | OUT 3.000000 2.00 6.00 2.000000 4.00");
  EXPECT_EQ(s.card(p, dep_c), "IN 1.000000 3.00 3.00 1.000000 3.00");
  // Taking all 3 kg from C, which holds 1, would leave a row at -2.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM stock_ledger WHERE CAST(run_qty AS REAL) < 0"), 0);
  EXPECT_EQ(q_text(s.t, "SELECT value_inventar || ' ' || diff_value FROM inventory_lines WHERE id = '" + line + "'"),
            "7.00 -6.00");
  EXPECT_EQ(s.balance("371"), "7.00");
  s.expect_books_equal_stock();
}

TEST(StockExact, AnAllLocationsShortageLargerThanOneLocationLeavesEachAtItsValue) {
  Exact s;
  const auto p = s.product("CMP", "Zahar");
  const auto dep_b = s.location("B");
  s.move(true, p, "2025-12-01", "5", "2.00", dep_b);
  // The default location is looked up, not created, so its card can be read apart from B's.
  const std::string def = q_text(s.t, "SELECT id FROM gestiune WHERE company_id = '" + s.co + "' AND is_default = 1");
  s.move(true, p, "2025-12-01", "2", "4.00");  // the default location
  const std::string session = s.ok("create_inventory_session",
                                    {{"input", {{"companyId", s.co}, {"referenceDate", "2025-12-31"}, {"fiscalYear", 2025}}}})["id"];
  s.ok("prefill_inventory_session", {{"sessionId", session}, {"companyId", s.co}});
  const std::string line = q_text(s.t, "SELECT id FROM inventory_lines WHERE session_id = '" + session + "'");
  s.ok("update_inventory_line_faptic",
       {{"input", {{"lineId", line}, {"sessionId", session}, {"companyId", s.co}, {"qtyFaptic", "1"}}}});
  s.ok("finalize_inventory_session", {{"sessionId", session}, {"companyId", s.co}});
  s.ok("post_inventory_diffs", {{"sessionId", session}, {"companyId", s.co}});
  // 6 of 7 kg are missing. B gives all its 5 kg for 10.00 and ends at exactly zero, and the
  // default location gives the sixth for 4.00, hence the -14.00 below.
  EXPECT_EQ(s.card(p, dep_b), "IN 5.000000 2.00 10.00 5.000000 10.00 | OUT 5.000000 2.00 10.00 0.000000 0.00");
  const std::string def_card = s.card(p, def);
  EXPECT_EQ(def_card, "IN 2.000000 4.00 8.00 2.000000 8.00 | OUT 1.000000 4.00 4.00 1.000000 4.00");
  EXPECT_EQ(q_text(s.t, "SELECT diff_value FROM inventory_lines WHERE id = '" + line + "'"), "-14.00");
  EXPECT_EQ(s.balance("371"), "4.00");
  s.expect_books_equal_stock();
}

}  // namespace
