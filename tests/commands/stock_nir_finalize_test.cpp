// The finalisation of reception notes through the dispatcher: the stock rows
// and the note's own journal in each case, the lines that stay out of stock,
// refusals that store nothing, locked months, ten finalisations at once, and
// the program killed in the middle of one.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <thread>
#include <vector>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
// after the fixture, which names Json
#include "stock/stock_write.h"
#include "stock/valuation.h"
#include "support/serve_process.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

// Reception notes are created as drafts, finalised by command, and checked through the stock rows
// and journals they leave. Stock rows point to their note by doc_ref; a NIR journal carries the
// note's id as its source, a STOCK journal the id of its stock row. Most tests use Books in this
// process: line builds the input, note stores the draft, finalize returns the reply unjudged, and
// journal, rows_of and status read the result. The crash test instead runs the program as its own
// process, kills it, and opens the database file directly.
constexpr const char* kAlready = "NIR-ul este deja finalizat.";

// lineNo is a placeholder that Books::note overwrites; a caller that skips note must number the
// lines itself. An empty product or markup leaves the field out of the input.
Json line(const std::string& product, const std::string& qty, const std::string& cost, const std::string& rate = "21",
          const std::string& adaos = "") {
  Json l = {{"denumire", "Marfă"}, {"qty", qty}, {"unitCost", cost}, {"vatRate", rate}, {"lineNo", 1}};
  if (!product.empty()) l["productId"] = product;
  if (!adaos.empty()) l["adaosPct"] = adaos;
  return l;
}

// Members are initialised in order of declaration, and t and co read from b, so b must stay first.
struct Books {
  books::Books b;
  TestApp& t = b.t;
  std::string co = b.co, other, gest, goods, raw, service, foreign;
  Books() {
    // A second company, needed for the product that does not belong to co and for a call made
    // under the wrong company.
    other = b.company({.cui = "9999999994", .name = "Alta SRL"});
    gest = b.warehouse();
    goods = product(co, "Marfă", "marfa");
    raw = product(co, "Materie primă", "materie_prima");
    // Raw material goes on 301 while goods stay on 371, so one note can touch two stock accounts
    // and two expense accounts.
    ok("set_stock_valuation", {{"companyId", co}, {"productId", raw}, {"method", "CMP"}, {"stockAccount", "301"}});
    service = product(co, "Transport", "serviciu");
    foreign = product(other, "Străin", "marfa");
  }
  std::string product(const std::string& company, const std::string& name, const std::string& type) {
    return ok("create_product", {{"companyId", company}, {"input", {{"name", name}, {"productType", type}}}})["id"];
  }
  Json ok(const std::string& name, const Json& args) { return b.ok(name, args); }
  // Lines are renumbered by position, so the line number in an error message is the place in the
  // array plus one. The result is the id of a draft; nothing is in stock yet.
  std::string note(Json lines, const std::string& date, bool retail = false, const std::string& invoice = "") {
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i]["lineNo"] = static_cast<int>(i) + 1;
    Json in = {{"gestiuneId", gest}, {"nirDate", date}, {"retailMode", retail}, {"lines", std::move(lines)}};
    if (!invoice.empty()) in["receivedInvoiceId"] = invoice;
    return ok("create_nir", {{"companyId", co}, {"input", in}})["id"];
  }
  // Returns the reply even when refused, unlike ok, because many tests check the refusal text.
  cmd::Reply finalize(const std::string& id) { return t.call("finalize_nir", {{"companyId", co}, {"nirId", id}}); }
  // The note's journal as "D607 100.00" / "C408 150.00", sorted.
  std::string journal(const std::string& source_type, const std::string& source_id) {
    // A line counts as credit when its debit is the text 0.00. Sorting is by text, so credits come
    // before debits and 4428 after 408. Without a journal the result is an empty string.
    return q_text(t, "SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT CASE WHEN e.debit <> '0.00' THEN 'D' || "
                     "e.account_code || ' ' || e.debit ELSE 'C' || e.account_code || ' ' || e.credit END AS x "
                     "FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = '" +
                         source_type + "' AND j.source_id = '" + source_id + "' ORDER BY x)");
  }
  std::int64_t rows_of(const std::string& nir) {
    return q_int(t, "SELECT COUNT(*) FROM stock_ledger WHERE doc_ref = '" + nir + "'");
  }
  std::string status(const std::string& nir) {
    // The dash stands for a missing finalisation time, so an untouched draft reads draft|-.
    return q_text(t, "SELECT status || '|' || COALESCE(finalized_at, '-') FROM nir_documents WHERE id = '" + nir + "'");
  }
  // A supplier's invoice through the SPV inbox: one line of 100.00 matched to no product.
  std::string received_invoice() { return b.received().date("2026-11-30").line("Marfă diversă", "100.00").make(); }
};

}  // namespace

// Goods on 371 and raw material on 301 in retail mode, without an invoice:
// each stock row books itself, the note books the 408 side and the retail
// surplus.
TEST(NirFinalize, RetailNoteWithoutInvoicePostsItsJournal) {
  Books b;
  const std::string nir = b.note(Json::array({line(b.goods, "10", "10.00", "19", "30"), line(b.raw, "5", "10.00", "19", "0")}),
                                 "2025-06-10", true);
  const Json d = b.finalize(nir).value;
  ASSERT_EQ(d["status"], "finalized") << compact(d);
  EXPECT_EQ(d["finalizedAt"], fixture::kStartUnix);
  // Goods cost 100.00 and raw material 50.00, together 150.00 on 408. The 30% markup on goods is
  // 30.00 on 378. VAT at 19% is 24.70 on 130.00 and 9.50 on 50.00, together 34.20 on 4428. So 371
  // gets 30.00 + 24.70 = 54.70 and 301 gets 9.50. Both sides add up to 214.20.
  EXPECT_EQ(b.journal("NIR", nir), "C378 30.00 C408 150.00 C4428 34.20 D301 9.50 D371 54.70 D601 50.00 D607 100.00");
  EXPECT_EQ(q_text(b.t, "SELECT description || '|' || journal_id || '|' || transaction_date FROM gl_journal "
                        "WHERE source_type = 'NIR'"),
            "Recepție NIR 1|NIR|2025-06-10");
  EXPECT_EQ(b.rows_of(nir), 2);
  // Sorted as numbers, since as text 100.00 would come before 50.00.
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(doc_type || ':' || direction || ':' || qty || ':' || value, ' ') FROM "
                        "(SELECT * FROM stock_ledger ORDER BY CAST(value AS REAL))"),
            "NIR:IN:5.000000:50.00 NIR:IN:10.000000:100.00");
  const std::string row_goods = q_text(b.t, "SELECT id FROM stock_ledger WHERE product_id = '" + b.goods + "'");
  const std::string row_raw = q_text(b.t, "SELECT id FROM stock_ledger WHERE product_id = '" + b.raw + "'");
  // These credits cancel the note's debits on 607 and 601. With the surplus, 371 ends at 154.70,
  // which is 130.00 plus 19% VAT.
  EXPECT_EQ(b.journal("STOCK", row_goods), "C607 100.00 D371 100.00");
  EXPECT_EQ(b.journal("STOCK", row_raw), "C601 50.00 D301 50.00");

  // A second finalisation changes nothing.
  EXPECT_EQ(compact(b.finalize(nir).value), validation(kAlready));
  EXPECT_EQ(b.rows_of(nir), 2);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'NIR'"), 1);
}

TEST(NirFinalize, LinkedInvoiceMovesOnlyOtherExpenseAccountsOnto607) {
  Books b;
  const std::string ri = b.received_invoice();
  const std::string mixed = b.note(Json::array({line(b.goods, "1", "100"), line(b.raw, "2", "25")}), "2026-12-10", false, ri);
  ASSERT_TRUE(b.finalize(mixed).ok);
  // The invoice charged its whole amount to 607, so the 2 × 25.00 of raw material moves to 601.
  // There is no 408 line, because the supplier's debt came with the invoice.
  EXPECT_EQ(b.journal("NIR", mixed), "C607 50.00 D601 50.00");
  // Goods on 371 only, not retail: the invoice already holds 607, nothing is left to book.
  const std::string goods = b.note(Json::array({line(b.goods, "1", "100")}), "2026-12-10", false, ri);
  ASSERT_TRUE(b.finalize(goods).ok);
  // The goods still enter stock; only the note's own journal is absent.
  EXPECT_EQ(b.rows_of(goods), 1);
  EXPECT_EQ(b.journal("NIR", goods), "");
  EXPECT_EQ(q_text(b.t, "SELECT stock_qty FROM products WHERE id = '" + b.goods + "'"), "2.000000");
}

TEST(NirFinalize, ServiceLinesStayOutOfStockAndLinesWithoutProductAreRefused) {
  Books b;
  // A note with only services finalises normally but leaves no stock row and no journal.
  const std::string nir = b.note(Json::array({line(b.service, "1", "50")}), "2026-12-10");
  const Json d = b.finalize(nir).value;
  EXPECT_EQ(d["status"], "finalized") << compact(d);
  EXPECT_EQ(b.rows_of(nir), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal"), 0);

  // Goods named by text alone would be received on paper only: the line is named and nothing is stored.
  const std::string loose = b.note(Json::array({line(b.goods, "1", "10"), line("", "2", "10")}), "2026-12-10");
  EXPECT_EQ(compact(b.finalize(loose).value),
            validation("Linia 2 („Marfă”) nu are articol: alegeți articolul din catalog, altfel marfa nu intră în "
                       "stoc."));
  EXPECT_EQ(b.status(loose), "draft|-");
  EXPECT_EQ(b.rows_of(loose), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal"), 0);
}

// A refusal leaves the note a draft that owns nothing, whatever line it met.
TEST(NirFinalize, RefusalsStoreNothing) {
  Books b;
  // The line to be refused is the third, after two valid ones on different accounts, so the counts
  // below would catch anything stored on the way.
  const std::string foreign = b.note(Json::array({line(b.raw, "1", "10"), line(b.goods, "1", "10"), line(b.goods, "1", "10")}),
                                     "2026-12-10");
  // A line an earlier version stored with another company's product (creation refuses it now).
  exec(b.t, "UPDATE nir_lines SET product_id = '" + b.foreign + "' WHERE nir_id = '" + foreign + "' AND line_no = 3");
  EXPECT_EQ(compact(b.finalize(foreign).value),
            validation("Linia 3 („Marfă”): produsul ales nu există sau nu aparține companiei."));
  EXPECT_EQ(b.status(foreign), "draft|-");
  EXPECT_EQ(b.rows_of(foreign), 0);

  // A stored figure that does not read (written outside the program).
  const std::string bad = b.note(Json::array({line(b.goods, "1", "10")}), "2026-12-10");
  // A decimal comma is not read as a number. The refusal names the line and the field and quotes
  // the stored text.
  exec(b.t, "UPDATE nir_lines SET unit_cost = '1,5' WHERE nir_id = '" + bad + "'");
  EXPECT_EQ(compact(b.finalize(bad).value), validation("Linia 1 cost unitar: valoare numerică invalidă: '1,5'"));

  // Under another company the note is not found, and the reply does not mention its bad line.
  EXPECT_EQ(compact(b.t.call("finalize_nir", {{"companyId", b.other}, {"nirId", foreign}}).value), fixture::kNotFound);
  // These totals cover all three refusals above at once.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM stock_ledger"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal"), 0);
  // NULL means the product has never been valued; even a zero here would show that a refused note
  // had touched it.
  EXPECT_EQ(q_text(b.t, "SELECT COALESCE(stock_qty, 'NULL') FROM products WHERE id = '" + b.goods + "'"), "NULL");
}

// A note dated in a locked month is refused whole; once the month is open
// again it finalises.
TEST(NirFinalize, LockedMonthRefusesTheWholeNote) {
  Books b;
  const std::string nir = b.note(Json::array({line(b.goods, "2", "10"), line(b.raw, "1", "10")}), "2026-11-10");
  // The month is locked after the draft is stored, so the refusal comes from the finalisation and
  // not from the creation.
  ASSERT_TRUE(b.t.call("lock_period", {{"companyId", b.co}, {"period", "2026-11"}, {"note", nullptr}}).ok);
  EXPECT_EQ(compact(b.finalize(nir).value),
            validation("Perioada noiembrie 2026 este blocată manual — mișcarea de stoc nu poate fi postată. "
                       "Deblocați perioada pentru a înregistra o corecție."));
  EXPECT_EQ(b.status(nir), "draft|-");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM stock_ledger"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal"), 0);
  ASSERT_TRUE(b.t.call("unlock_period", {{"companyId", b.co}, {"period", "2026-11"}}).ok);
  // The same draft is used again, which shows that the refusal left it in a state that can still
  // be finalised.
  ASSERT_TRUE(b.finalize(nir).ok);
  EXPECT_EQ(b.rows_of(nir), 2);
}

// Rows that an interrupted finalisation of an older version left behind are
// taken back with their journals before the note is stocked afresh.
TEST(NirFinalize, LeftoversOfAnOlderInterruptedFinalisationAreReplaced) {
  Books b;
  const std::string first = b.note(Json::array({line(b.goods, "3", "10")}), "2026-12-01");
  ASSERT_TRUE(b.finalize(first).ok);
  const std::string nir = b.note(Json::array({line(b.goods, "2", "10")}), "2026-12-05");
  // A copy of the first note's row, claimed by the draft, as an old crash left it.
  exec(b.t, "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, seq, direction, qty, unit_cost, value, "
            "run_qty, run_value, fifo_remaining, doc_type, doc_ref, source_type, gestiune_id) SELECT 'stale', company_id, "
            "product_id, entry_date, seq, direction, qty, unit_cost, value, run_qty, run_value, fifo_remaining, doc_type, '" +
                nir + "', source_type, gestiune_id FROM stock_ledger WHERE doc_ref = '" + first + "'");
  ASSERT_TRUE(b.finalize(nir).ok);
  EXPECT_EQ(b.rows_of(nir), 1);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM stock_ledger WHERE id = 'stale'"), 0);
  // 3 from the first note plus 2 from this one. Had the stale copy been counted, the quantity
  // would be 8.
  EXPECT_EQ(q_text(b.t, "SELECT stock_qty FROM products WHERE id = '" + b.goods + "'"), "5.000000");
}

TEST(NirConcurrency, TenFinalisationsAtOnceLeaveOneSetOfRows) {
  Books b;
  const std::string nir = b.note(Json::array({line(b.goods, "4", "10"), line(b.raw, "2", "5")}), "2026-12-10");
  // Holds the threads back until all ten exist, so their calls overlap as much as possible.
  std::atomic<bool> go{false};
  // Sized before the threads start: each writes only its own element, so no lock is needed, and
  // the vector is read after the joins.
  std::vector<cmd::Reply> replies(10);
  std::vector<std::thread> workers;
  for (int i = 0; i < 10; ++i)
    workers.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      replies[i] = b.finalize(nir);
    });
  go = true;
  for (auto& w : workers) w.join();
  int done = 0;
  for (const auto& r : replies) {
    if (r.ok) {
      ++done;
      continue;
    }
    // The nine others must get the ordinary refusal, not a database error from the contention.
    EXPECT_EQ(compact(r.value), validation(kAlready));
  }
  EXPECT_EQ(done, 1);
  EXPECT_EQ(b.rows_of(nir), 2);
  // One journal for each of the two stock rows; a second finalisation that slipped through would
  // double them.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'STOCK'"), 2);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'NIR'"), 1);
  EXPECT_EQ(q_text(b.t, "SELECT stock_qty || '|' || stock_value FROM products WHERE id = '" + b.goods + "'"),
            "4.000000|40.00");
}

// ---- crash ------------------------------------------------------------------------------

namespace {

// The stored figures of every (product, location) equal what the engine makes
// of its rows afresh.
void expect_figures_recompute(db::Connection& c) {
  auto pairs = c.prepare("SELECT DISTINCT s.product_id, s.gestiune_id, COALESCE(p.valuation_method, 'CMP') "
                         "FROM stock_ledger s JOIN products p ON p.id = s.product_id");
  while (pairs.step()) {
    // Running figures depend on the rows before them, so the rows must be read in the engine's own
    // order.
    auto rows = c.prepare(std::string("SELECT id, direction, qty, unit_cost, run_qty, run_value FROM stock_ledger "
                                      "WHERE product_id = ?1 AND gestiune_id = ?2 ORDER BY ") +
                          stock::kRowOrder);
    rows.bind(1, pairs.get_text(0)).bind(2, pairs.get_text(1));
    std::vector<stock::LedgerMovement> in;
    std::vector<std::pair<std::string, std::string>> stored;
    while (rows.step()) {
      stock::LedgerMovement m;
      m.id = rows.get_text(0);
      m.is_out = rows.get_text(1) == "OUT";
      m.qty = support::Decimal::parse_or_zero(rows.get_text(2));
      m.unit_cost = support::Decimal::parse_or_zero(rows.get_text(3));
      in.push_back(m);
      stored.emplace_back(rows.get_text(4), rows.get_text(5));
    }
    const auto valued = stock::value_movements(in, stock::method_of(pairs.get_text(2)));
    // Stops this helper on a size mismatch, as the loop below indexes both lists together.
    ASSERT_EQ(valued.size(), stored.size());
    for (std::size_t i = 0; i < valued.size(); ++i) {
      EXPECT_EQ(stock::qty_text(valued[i].run_qty), stored[i].first);
      EXPECT_EQ(stock::money_text(valued[i].run_value), stored[i].second);
    }
  }
}

// Meant for a file whose process has ended. SQLite discards an unfinished transaction when the
// file is next opened, so what is read here is the last committed state.
void expect_sound_file(const std::filesystem::path& db_path) {
  auto c = db::Connection::open(db_path.string());
  auto integrity = c.prepare("PRAGMA integrity_check");
  ASSERT_TRUE(integrity.step());
  EXPECT_EQ(integrity.get_text(0), "ok");
  auto fk = c.prepare("PRAGMA foreign_key_check");
  EXPECT_FALSE(fk.step());
  auto owned = c.prepare("SELECT COUNT(*) FROM stock_ledger s JOIN nir_documents n ON n.id = s.doc_ref "
                         "WHERE n.status = 'draft'");
  ASSERT_TRUE(owned.step());
  EXPECT_EQ(owned.get_int(0), 0) << "a draft note owns stock rows";
  auto journals = c.prepare("SELECT COUNT(*) FROM gl_journal j JOIN nir_documents n ON n.id = j.source_id "
                            "WHERE j.source_type = 'NIR' AND n.status = 'draft'");
  ASSERT_TRUE(journals.step());
  EXPECT_EQ(journals.get_int(0), 0) << "a draft note has a journal";
  expect_figures_recompute(c);
}

std::string body(const Json& j) { return compact(j); }

}  // namespace

// Killed at each step of a finalisation (a handful of kills, one per pause
// point), the program restarts with the note still a draft that owns nothing;
// finalised afterwards, its figures are those the engine computes afresh.
TEST(NirCrash, KilledMidFinalisationLeavesADraftThatOwnsNothing) {
  // The process is stopped once at each of these points, in the order in which the finalisation
  // reaches them.
  const char* points[] = {"nir.finalize.before_valuation", "nir.finalize.after_stock", "nir.finalize.before_commit"};
  fixture::TempDir dir;
  const auto data = dir.path() / "data";
  // The folder is prepared once and kept for all rounds, so each round values its note on top of
  // the earlier ones.
  fixture::migrated_data_folder(data);
  std::string co, goods, raw, gest;
  {
    fixture::Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    auto c = s.post("/ipc/create_company", R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL",)"
                                           R"("address":"Str. 1","city":"Cluj","county":"Cluj"}})");
    co = Json::parse(c.second)["id"];
    auto product = [&](const char* name) {
      auto p = s.post("/ipc/create_product", body({{"companyId", co}, {"input", {{"name", name}}}}));
      return Json::parse(p.second)["id"].get<std::string>();
    };
    goods = product("Marfă");
    raw = product("Materie");
    auto g = s.post("/ipc/create_gestiune", body({{"companyId", co}, {"input", {{"cod", "MAG1"}, {"denumire", "Magazin 1"}}}}));
    ASSERT_EQ(g.first, 200) << g.second;
    gest = Json::parse(g.second)["id"];
    // FIFO for the raw material, while the goods keep the default method, so the recomputation
    // covers both.
    auto v = s.post("/ipc/set_stock_valuation",
                    body({{"companyId", co}, {"productId", raw}, {"method", "FIFO"}, {"stockAccount", "301"}}));
    ASSERT_EQ(v.first, 200) << v.second;
    // Even the setup ends with a kill, so the company and products used below must already have
    // been committed.
    kill(s.pid, SIGKILL);
    s.wait_exit();
  }
  // Also serves as the quantity of goods and the day of the note: 1, 2 and 3.
  int round = 0;
  for (const char* point : points) {
    SCOPED_TRACE(point);
    ++round;
    std::string nir;
    {
      fixture::Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0) << s.first_line;
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      Json lines = Json::array({line(goods, std::to_string(round), "10.00"), line(raw, "2", "3.33")});
      // The lines do not pass through Books::note here, so the second one is numbered by hand.
      lines[1]["lineNo"] = 2;
      auto made = s.post("/ipc/create_nir", body({{"companyId", co},
                                                  {"input",
                                                   {{"gestiuneId", gest},
                                                    {"nirDate", "2026-12-0" + std::to_string(round)},
                                                    {"lines", lines}}}}));
      ASSERT_EQ(made.first, 200) << made.second;
      nir = Json::parse(made.second)["id"];
      // Set before the finalisation is sent; otherwise the call could run past the point before
      // the pause exists.
      ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + point + R"("})").first, 200);
      // The call blocks at the pause, so it needs its own thread. Its reply is not checked, as the
      // kill cuts the connection, and its timeout is longer than the 20 seconds allowed for
      // reaching the pause.
      std::thread finaliser([&] {
        s.post("/ipc/finalize_nir", body({{"companyId", co}, {"nirId", nir}}), std::chrono::seconds(30));
      });
      auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + point + R"(","timeoutMs":20000})");
      // A plain EXPECT, so the kill and the join still run after a failure. Leaving the block with
      // the thread unjoined would end the whole test program.
      EXPECT_EQ(reached.second, std::string(R"({"name":")") + point + R"(","reached":true})");
      kill(s.pid, SIGKILL);
      EXPECT_EQ(s.wait_exit(), -SIGKILL);
      finaliser.join();
    }
    // Checked before the next start, so the result cannot be owed to any repair made at startup.
    expect_sound_file(data / "data.db");
    {
      fixture::Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0);
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      // The same note is finalised by a new process, which shows that the kill left it usable.
      auto done = s.post("/ipc/finalize_nir", body({{"companyId", co}, {"nirId", nir}}));
      EXPECT_EQ(done.first, 200) << done.second;
      EXPECT_EQ(Json::parse(done.second)["status"], "finalized");
      kill(s.pid, SIGKILL);
      s.wait_exit();
    }
    expect_sound_file(data / "data.db");
  }
  auto c = db::Connection::open((data / "data.db").string());
  auto rows = c.prepare("SELECT COUNT(*), (SELECT stock_qty FROM products WHERE id = ?1) FROM stock_ledger");
  rows.bind(1, goods);
  ASSERT_TRUE(rows.step());
  // Three rounds of two lines make 6 rows; rows left by a killed attempt would raise the count.
  // The goods quantity is also 6, from 1 + 2 + 3.
  EXPECT_EQ(rows.get_int(0), 6);
  EXPECT_EQ(rows.get_text(1), "6.000000");
}
