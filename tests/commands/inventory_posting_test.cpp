// The posting of counted differences through the dispatcher: the note against
// 607 and the stock rows, valued by the stock engine and owned by the note, so
// the stock account and the stock stay equal through re-runs, races, locked
// months and later re-valuations.
#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "support/log.h"
#include "support/app_fixture.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }

// Helpers drive the real commands and throw when a step of the preparation fails; `post` alone
// hands back its reply. The readers below query the tables directly, so the tests compare what was
// stored and not what a command reported.
struct Posting : ::testing::Test {
  TestApp t;
  std::string co;
  void SetUp() override {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
  }
  // CMP values an issue at the average cost of the stock: 10 at 10.00 and 10 at 13.00 make 11.50.
  // The account decides which line of the note the product's difference falls on.
  std::string product(const std::string& name, const std::string& account = "371") {
    auto r = t.call("create_product", {{"companyId", co}, {"input", {{"name", name}, {"unit", "buc"}}}});
    if (!r.ok) throw std::runtime_error(err(r));
    const std::string id = r.value["id"];
    auto set = t.call("set_stock_valuation", {{"companyId", co}, {"productId", id}, {"method", "CMP"}, {"stockAccount", account}});
    if (!set.ok) throw std::runtime_error(err(set));
    return id;
  }
  void receive(const std::string& p, const std::string& date, const std::string& qty, const std::string& cost,
               const std::string& location = "") {
    Json in = {{"companyId", co}, {"productId", p}, {"entryDate", date}, {"qty", qty}, {"unitCost", cost}};
    // Without a location the field is left out, and the stock goes to the company's default one,
    // "gest-default-" plus the company id.
    if (!location.empty()) in["gestiuneId"] = location;
    auto r = t.call("record_stock_receipt", {{"input", in}});
    if (!r.ok) throw std::runtime_error(err(r));
  }
  // Call it after the receipts the count should see, because the prefill takes the stock as it
  // stands at the reference date. Fields in `extra` are added to the defaults or replace them.
  std::string session(Json extra = Json::object()) {
    Json in = {{"companyId", co}, {"referenceDate", "2025-12-31"}, {"fiscalYear", 2025}};
    for (auto& [k, v] : extra.items()) in[k] = v;
    auto r = t.call("create_inventory_session", {{"input", in}});
    if (!r.ok) throw std::runtime_error(err(r));
    const std::string id = r.value["id"];
    auto filled = t.call("prefill_inventory_session", {{"sessionId", id}, {"companyId", co}});
    if (!filled.ok) throw std::runtime_error(err(filled));
    return id;
  }
  // Finds the line by product name, so names must be unique within a session. A product left
  // uncounted adds nothing to the posting.
  void count(const std::string& s, const std::string& item, const std::string& qty, bool imputable = false) {
    const std::string line =
        q_text(t, "SELECT id FROM inventory_lines WHERE session_id = '" + s + "' AND item_name = '" + item + "'");
    Json in = {{"lineId", line}, {"sessionId", s}, {"companyId", co}, {"qtyFaptic", qty}};
    if (imputable) in["diffCause"] = "imputabil", in["imputable"] = true;
    auto r = t.call("update_inventory_line_faptic", {{"input", in}});
    if (!r.ok) throw std::runtime_error(err(r));
  }
  void finalize(const std::string& s) {
    auto r = t.call("finalize_inventory_session", {{"sessionId", s}, {"companyId", co}});
    if (!r.ok) throw std::runtime_error(err(r));
  }
  cmd::Reply post(const std::string& s) {
    return t.call("post_inventory_diffs", {{"sessionId", s}, {"companyId", co}});
  }
  // Gives the note's entries as "account debit credit", in the order of `record_id`, which is
  // expected to run from 1 without gaps. The count comes first because each query returns a single
  // text. No note gives an empty list.
  std::vector<std::string> note(const std::string& s) {
    std::vector<std::string> out;
    const auto n = q_int(t, "SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
                            "j.source_type = 'INVENTORY' AND j.source_id = '" + s + "'");
    for (int i = 1; i <= n; ++i)
      out.push_back(q_text(t, "SELECT e.account_code || ' ' || e.debit || ' ' || e.credit FROM gl_entry e JOIN "
                              "gl_journal j ON j.id = e.journal_pk WHERE j.source_type = 'INVENTORY' AND "
                              "j.source_id = '" + s + "' AND e.record_id = " + std::to_string(i)));
    return out;
  }
  // One string per stock row, sorted by product name so that the expected order does not depend on
  // the order of writing.
  std::vector<std::string> rows(const std::string& s) {
    std::vector<std::string> out;
    const auto n = q_int(t, "SELECT COUNT(*) FROM stock_ledger WHERE source_type = 'INVENTORY' AND source_id = '" + s + "'");
    for (int i = 0; i < n; ++i)
      out.push_back(q_text(t, "SELECT p.name || ' ' || s.direction || ' ' || s.qty || ' ' || s.unit_cost || ' ' || "
                              "s.value || ' ' || s.gestiune_id FROM stock_ledger s JOIN products p ON p.id = "
                              "s.product_id WHERE s.source_type = 'INVENTORY' AND s.source_id = '" + s +
                              "' ORDER BY p.name LIMIT 1 OFFSET " + std::to_string(i)));
    return out;
  }
  // The stock accounts' balance in the ledger against the stock itself.
  std::string ledger_stock(const std::string& account) {
    // Debit less credit over all the company's entries, receipts included, as text with two
    // decimals so that it can be compared directly with `stock_value`. No entries give "0.00".
    return q_text(t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                     "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + co +
                     "' AND e.account_code = '" + account + "'");
  }
  std::string stock_value(const std::string& account) {
    return q_text(t, "SELECT printf('%.2f', COALESCE(SUM(CAST(stock_value AS REAL)), 0)) FROM products WHERE "
                     "company_id = '" + co + "' AND stock_account = '" + account + "'");
  }
};

// A is 2 short at 12.50, which is 25.00; B has 1 too many at 10.00. Both are on 371, so the note
// carries the net 15.00 against 607, while the stock rows stay separate. C is 1 short but charged
// to a person, so it gets a warning and neither an entry nor a row. D is not counted, so 301 does
// not appear.
TEST_F(Posting, TheWorkedCountPostsOneNoteAndOneRowPerProductAndARerunAddsNothing) {
  const auto a = product("A"), b = product("B"), c = product("C"), d = product("D", "301");
  receive(a, "2025-12-01", "10", "12.50");
  receive(b, "2025-12-01", "5", "10.00");
  receive(c, "2025-12-01", "2", "7.00");
  receive(d, "2025-12-01", "3", "4.00");
  const auto s = session();
  count(s, "A", "8");
  count(s, "B", "6");
  count(s, "C", "1", true);

  // The counts are complete here, so only the missing finalization can be the reason for the
  // refusal.
  EXPECT_EQ(err(post(s)), validation("Postarea diferențelor este permisă doar pentru sesiuni FINALIZATE."));
  finalize(s);

  std::vector<std::string> warned;
  // Keeps only the name of the first field of each matching message. One "line_id" in the result
  // therefore means one warning, for C, that points at its line.
  const int watch = log::add_observer([&](log::Level, std::string_view target, std::string_view message,
                                          const log::Fields& f) {
    if (target == "rovendra_desktop_lib::db::inventory" && message.starts_with("INVENTORY GL: linie imputabilă"))
      warned.push_back(f.empty() ? "" : f[0].first);
  });
  ASSERT_EQ(err(post(s)), "ok");
  // The observer writes into the local `warned`, so it must not outlive this test.
  log::remove_observer(watch);
  EXPECT_EQ(warned, (std::vector<std::string>{"line_id"}));

  EXPECT_EQ(note(s), (std::vector<std::string>{"371 0.00 15.00", "607 15.00 0.00"}));
  const std::string location = "gest-default-" + co;
  EXPECT_EQ(rows(s), (std::vector<std::string>{"A OUT 2.000000 12.50 25.00 " + location,
                                               "B IN 1.000000 10.00 10.00 " + location}));
  EXPECT_EQ(q_text(t, "SELECT journal_id || ' ' || journal_type FROM gl_journal WHERE source_type = 'INVENTORY'"),
            "INV MEM");
  // 10 received for 125.00, less 2 issued for 25.00.
  EXPECT_EQ(q_text(t, "SELECT stock_qty || ' ' || stock_value FROM products WHERE id = '" + a + "'"),
            "8.000000 100.00");
  // Both sides come to 174.00: the receipts on 371 brought in 189.00 and the note took out 15.00.
  // C stays at 14.00 in both, as its shortage was not posted.
  EXPECT_EQ(ledger_stock("371"), stock_value("371"));

  // The second post succeeds but leaves the same note and the same two rows; doubling them would
  // part the ledger from the stock.
  ASSERT_EQ(err(post(s)), "ok");
  EXPECT_EQ(note(s), (std::vector<std::string>{"371 0.00 15.00", "607 15.00 0.00"}));
  EXPECT_EQ(rows(s).size(), 2u);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVENTORY'"), 1);
}

// Differences are netted within one stock account, not across accounts. A is short by 10.00 on 371
// and B over by 10.00 on 3711, so 607 nets to zero, yet it keeps a debit line and a credit line.
TEST_F(Posting, EqualShortagesAndSurplusesGiveTheCounterpartOnBothSidesOnSeparateLines) {
  // Two goods accounts share the counterpart 607.
  const auto a = product("A"), b = product("B", "3711");
  receive(a, "2025-12-01", "10", "10.00");
  receive(b, "2025-12-01", "10", "10.00");
  const auto s = session();
  count(s, "A", "9");
  count(s, "B", "11");
  finalize(s);
  ASSERT_EQ(err(post(s)), "ok");
  EXPECT_EQ(note(s), (std::vector<std::string>{"371 0.00 10.00", "3711 10.00 0.00", "607 10.00 0.00",
                                               "607 0.00 10.00"}));
}

TEST_F(Posting, ALaterRevaluationRebuildsTheNoteAndALockedMonthRefusesEverything) {
  const auto a = product("A");
  receive(a, "2025-12-01", "10", "10.00");
  receive(a, "2026-01-10", "5", "12.00");
  const auto s = session();
  // 3 short at an average of 10.00 gives 30.00. The January receipt at 12.00 comes after the
  // count's date and does not enter that average.
  count(s, "A", "7");
  finalize(s);
  ASSERT_EQ(err(post(s)), "ok");
  EXPECT_EQ(note(s), (std::vector<std::string>{"371 0.00 30.00", "607 30.00 0.00"}));
  EXPECT_EQ(ledger_stock("371"), stock_value("371"));

  // A receipt recorded late, before the count: the average of the issue
  // changes, and the note follows in the same command.
  receive(a, "2025-11-20", "10", "13.00");
  // The average is now (100.00 + 130.00) / 20 = 11.50, so the 3 missing pieces cost 34.50.
  EXPECT_EQ(note(s), (std::vector<std::string>{"371 0.00 34.50", "607 34.50 0.00"}));
  EXPECT_EQ(ledger_stock("371"), stock_value("371"));

  // With December locked, a change that would re-value the count is refused
  // whole, and so is a new posting of a count dated in it.
  ASSERT_TRUE(t.call("lock_period", {{"companyId", co}, {"period", "2025-12"}, {"note", "D300"}}).ok);
  const auto before = ledger_stock("371");
  // The receipt is dated in November, which is open. It is refused because it would change
  // December's average and with it the note in the locked month.
  EXPECT_NE(err([&] {
              return t.call("record_stock_receipt",
                            {{"input", {{"companyId", co}, {"productId", a}, {"entryDate", "2025-11-25"},
                                        {"qty", "1"}, {"unitCost", "50.00"}}}});
            }()),
            "ok");
  EXPECT_EQ(ledger_stock("371"), before);
  const auto b = product("B");
  // Accepted although December is still locked: B has no movement there that this receipt could
  // re-value.
  receive(b, "2025-10-01", "4", "5.00");
  // December is opened only while the session is made, counted and finalized, then locked again,
  // so the refusal checked below is that of the posting.
  ASSERT_TRUE(t.call("unlock_period", {{"companyId", co}, {"period", "2025-12"}}).ok);
  const auto late = session();
  count(late, "B", "3");
  finalize(late);
  ASSERT_TRUE(t.call("lock_period", {{"companyId", co}, {"period", "2025-12"}, {"note", "D300"}}).ok);
  const auto reply = err(post(late));
  EXPECT_NE(reply.find("Perioada decembrie 2025 este blocată"), std::string::npos) << reply;
  // Neither half of the posting may remain; a stock row without its note would part the stock from
  // the ledger.
  EXPECT_TRUE(rows(late).empty());
  EXPECT_TRUE(note(late).empty());
  EXPECT_EQ(ledger_stock("371"), stock_value("371"));
}

TEST_F(Posting, ACountOfOneLocationTakesItsFiguresAtTheDateAndPostsIntoIt) {
  const auto a = product("A");
  // Receipts take the location's id, returned here, while the session below is opened with its
  // code "D2".
  const std::string d2 =
      t.call("create_gestiune", {{"companyId", co}, {"input", {{"cod", "D2"}, {"denumire", "Depozit 2"}}}}).value["id"];
  receive(a, "2025-12-01", "10", "10.00");
  receive(a, "2025-12-02", "4", "20.00", d2);
  receive(a, "2026-01-03", "6", "30.00", d2);
  const auto s = session({{"gestiune", "D2"}});
  // The 6 pieces of 3 January fall after the reference date and the 10 at 10.00 lie in the default
  // location, so the line shows just the 4 at 20.00.
  EXPECT_EQ(q_text(t, "SELECT qty_scriptic || ' ' || unit_price FROM inventory_lines WHERE session_id = '" + s + "'"),
            "4.000000 20.00");
  count(s, "A", "3");
  finalize(s);
  ASSERT_EQ(err(post(s)), "ok");
  // The missing piece is valued at the location's own 20.00 and not at the 12.86 that all 14
  // pieces held in December would average.
  EXPECT_EQ(rows(s), (std::vector<std::string>{"A OUT 1.000000 20.00 20.00 " + d2}));
  EXPECT_EQ(note(s), (std::vector<std::string>{"371 0.00 20.00", "607 20.00 0.00"}));
  EXPECT_EQ(ledger_stock("371"), stock_value("371"));
}

// A is short by 10.00 and B over by 20.00, so the single note debits 371 with the net 10.00,
// however many posts run at once.
TEST_F(Posting, ParallelPostsLeaveOneNoteAndOneRowPerProduct) {
  const auto a = product("A"), b = product("B");
  receive(a, "2025-12-01", "10", "10.00");
  receive(b, "2025-12-01", "10", "10.00");
  const auto s = session();
  count(s, "A", "9");
  count(s, "B", "12");
  finalize(s);
  std::vector<std::future<std::string>> runs;
  // `std::launch::async` gives each post its own thread, so that they can overlap. They share `s`
  // and the fixture by reference, and the loop below waits for all of them before either goes
  // away.
  for (int i = 0; i < 6; ++i) runs.push_back(std::async(std::launch::async, [&] { return err(post(s)); }));
  // Every caller must get "ok", also those that find the work already done.
  for (auto& r : runs) EXPECT_EQ(r.get(), "ok");
  EXPECT_EQ(rows(s).size(), 2u);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVENTORY'"), 1);
  EXPECT_EQ(note(s), (std::vector<std::string>{"371 10.00 0.00", "607 0.00 10.00"}));
  EXPECT_EQ(ledger_stock("371"), stock_value("371"));
}

}  // namespace
