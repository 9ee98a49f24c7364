// The long writers of the books (the month's generation, the audit file's
// export, the import's commit) read and compute without the write lock and
// hold it only for their short write: another client saving a partner every
// 250 ms meanwhile is never refused and never waits for them. Each writer is
// held inside its reading (a pause point) longer than a save may wait, so a
// writer that still read under the lock shows at once.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"
#include "support/crash_reads.h"
#include "support/dbf_bytes.h"
#include "support/decimal.h"
#include "support/fiscal_codes.h"
#include "support/test_hooks.h"
#include "support/partner_saves.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;
using support::Decimal;

namespace {

// How long a save may wait for a short write at most. The writes of these
// fixtures take a few hundred milliseconds; a save waits that long plus its own
// commit, which on two loaded cores has taken past a second (1,022 and 1,136 ms
// seen), while a write of the old one-by-one kind held saves for the whole 5 s
// and had them refused. Two seconds keeps that fault found without a false alarm.
constexpr double kLongestSaveMs = 2000.0;

// Runs `writer` on a thread of its own, held at `pause` for `hold` while the
// partner is saved every 250 ms, and the saves go on until the writer ends;
// answers the writer's reply. No save waits anywhere near the hold, and none
// is refused while the writer writes.
cmd::Reply run_held(books::Books& b, const std::string& pause, const std::function<cmd::Reply()>& writer,
                    std::chrono::milliseconds hold = std::chrono::milliseconds(1500),
                    double* longest_after_ms = nullptr) {
  test_hooks::arm(pause);
  cmd::Reply reply;
  std::thread w([&] { reply = writer(); });
  const bool reached = test_hooks::wait_reached(pause, std::chrono::seconds(30));
  EXPECT_TRUE(reached) << pause;
  PartnerSaves saves(b, b.customer());
  std::this_thread::sleep_for(hold);
  const double longest_while_held = saves.longest_ms();
  const int saves_while_held = saves.saves();
  test_hooks::release(pause);
  w.join();
  saves.stop();
  if (longest_after_ms) *longest_after_ms = saves.longest_ms();
  // Saves went on while the writer read (a loaded machine makes each one slower:
  // their number is not a measure), and none waited, the one under way included.
  EXPECT_GE(saves_while_held, 2);
  EXPECT_LT(longest_while_held, 750.0) << "a partner save waited for the writer's reading";
  EXPECT_TRUE(saves.refused().empty()) << saves.refused().front();
  return reply;
}

struct Month : books::Books {
  Month() {
    for (int i = 1; i <= 12; ++i) invoice().line("A", "100.00", "21").date("2026-03-05").marked();
  }
  cmd::Reply generate() {
    return t.call("generate_gl_entries", {{"companyId", co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  }
};

}  // namespace

TEST(ShortWrites, TheMonthsGenerationReadsWithoutTheWriteLock) {
  Month m;
  const auto r = run_held(m, "ledger.generate.after_sales", [&] { return m.generate(); });
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["journalsInserted"], 12);
  EXPECT_EQ(q_int(m.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE'"), 12);
}

// A document whose journal changes while the run reads (here: a payment
// deleted) is booked as the books are at the run's write, never as the run
// read them.
TEST(ShortWrites, AJournalChangedWhileTheGenerationReadsIsTakenAsItIsAtTheWrite) {
  Month m;
  const std::string inv = m.invoice().line("B", "50.00", "21").date("2026-03-09").marked();
  const std::string pay = m.payment(inv, "60.50").date("2026-03-10").make();
  test_hooks::arm("ledger.generate.after_sales");
  cmd::Reply reply;
  std::thread w([&] { reply = m.generate(); });
  ASSERT_TRUE(test_hooks::wait_reached("ledger.generate.after_sales", std::chrono::seconds(30)));
  const auto del = m.t.call("delete_payment", {{"paymentId", pay}, {"companyId", m.co}});
  test_hooks::release("ledger.generate.after_sales");
  w.join();
  ASSERT_TRUE(del.ok) << compact(del.value);
  ASSERT_TRUE(reply.ok) << compact(reply.value);
  EXPECT_EQ(q_int(m.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'PAYMENT'"), 0);
  EXPECT_EQ(q_int(m.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE'"), 13);
}

namespace {

// The ledger section's statements agree with its elements, and the file ends.
void expect_whole(const std::string& xml) {
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(xml.c_str())) << "the file does not read to its end";
  const auto gl = d.select_node("//GeneralLedgerEntries").node();
  ASSERT_TRUE(gl);
  Decimal debit, credit;
  std::size_t lines = 0;
  for (const auto& x : d.select_nodes("//GeneralLedgerEntries/Journal/Transaction/TransactionLine")) {
    ++lines;
    debit += Decimal::parse_or_zero(x.node().child("DebitAmount").child("Amount").text().get());
    credit += Decimal::parse_or_zero(x.node().child("CreditAmount").child("Amount").text().get());
  }
  EXPECT_GT(lines, 0u);
  EXPECT_EQ(std::to_string(lines), gl.child("NumberOfEntries").text().get());
  EXPECT_EQ(debit, Decimal::parse_or_zero(gl.child("TotalDebit").text().get()));
  EXPECT_EQ(credit, Decimal::parse_or_zero(gl.child("TotalCredit").text().get()));
}

struct Export : Month {
  books::OutDir out{t, "short-writes"};
  cmd::Reply export_to(const fs::path& dest) { return books::export_saft_month(*this, 2026, 3, dest); }
};

}  // namespace

// Held in its regeneration of the month and again while it streams the file,
// the export lets every save through, and a partner added meanwhile neither
// refuses it nor leaves it partly written.
TEST(ShortWrites, TheAuditFileReadsOneSnapshotWithoutTheWriteLock) {
  Export e;
  for (const char* pause : {"ledger.generate.after_sales", "saft.export.streaming"}) {
    SCOPED_TRACE(pause);
    const fs::path dest = e.out / (std::string(pause) + ".xml");
    const auto r = run_held(e, pause, [&] {
      return e.export_to(dest);
    });
    ASSERT_TRUE(r.ok) << compact(r.value);
    ASSERT_EQ(r.value["written"], true) << r.value;
    expect_whole(slurp(dest));
    // The next export of the month meets its lock: one filing each time.
    EXPECT_EQ(e.t.call("unlock_period", {{"companyId", e.co}, {"period", "2026-03"}}).ok, true);
  }
  // A partner added while the file streams: the file stays the books of its
  // snapshot and is filed.
  test_hooks::arm("saft.export.streaming");
  cmd::Reply reply;
  const fs::path dest = e.out / "with-partner.xml";
  std::thread w([&] { reply = e.export_to(dest); });
  const bool reached = test_hooks::wait_reached("saft.export.streaming", std::chrono::seconds(30));
  const auto added = e.t.call(
      "create_contact", {{"input", {{"companyId", e.co}, {"contactType", "CUSTOMER"}, {"legalName", "Nou SRL"}}}});
  test_hooks::release("saft.export.streaming");
  w.join();
  ASSERT_TRUE(reached);
  ASSERT_TRUE(added.ok) << compact(added.value);
  ASSERT_TRUE(reply.ok) << compact(reply.value);
  EXPECT_EQ(reply.value["written"], true) << reply.value;
  expect_whole(slurp(dest));
}

namespace {

std::string write_file(TestApp& t, const std::string& name, const std::string& bytes) {
  const auto p = t.dir() / name;
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

// A WinMentor package of `invoices` issued invoices of two lines, numbered in
// one series, dated in the order of their numbers.
std::string winmentor_package(int invoices) {
  std::string s = "[InfoPachet]\r\nTipdocument=Factura iesire\r\n[ParteneriNoi_C100]\r\nCodFiscal=RO1234565\r\n"
                  "Denumire=Client Import SRL\r\n";
  for (int i = 1; i <= invoices; ++i) {
    const std::string n = std::to_string(i);
    s += "[Factura_" + n + "]\r\nNrDoc=" + n + "\r\nSerieCarnet=WM\r\nData=05.03.2024\r\nCodClient=RO1234565\r\n";
    s += "[Items_" + n + "]\r\nItem_1=A1;buc;2;10,50;Depozit\r\nItem_2=A2;buc;1;4,00;Depozit\r\n";
  }
  return s;
}

std::string stage_package(books::Books& b, int invoices) {
  const std::string path = write_file(b.t, "package.txt", winmentor_package(invoices));
  const auto staged = b.t.call("import_wave_c_stage",
                               {{"companyId", b.co}, {"source", "WINMENTOR_TXT"}, {"filePaths", Json::array({path})}});
  EXPECT_TRUE(staged.ok) << compact(staged.value);
  return staged.value.value("batchId", "");
}

cmd::Reply commit_batch(books::Books& b, const std::string& batch) {
  return b.t.call("import_wave_c_commit", {{"companyId", b.co}, {"batchId", batch}});
}

// A WinMentor package that brings `partners` new partners and as many new
// articles, and an invoice of one line to each of the first `invoices` of them.
std::string partners_package(int partners, int invoices) {
  std::string s = "[InfoPachet]\r\nTipdocument=Factura iesire\r\n";
  for (int i = 0; i < partners; ++i) {
    const std::string n = std::to_string(i);
    s += "[ParteneriNoi_P" + n + "]\r\nCodFiscal=" + fixture::valid_cui(4100000 + i) + "\r\nDenumire=Partener " + n +
         " SRL\r\nAdresa=Str. Lunga " + n + "\r\nLocalitate=Cluj-Napoca\r\n";
    s += "[ArticoleNoi_A" + n + "]\r\nDenumire=Articol " + n + "\r\nProcTVA=19\r\nPretVanzare=10,50\r\n";
  }
  for (int i = 1; i <= invoices; ++i) {
    const std::string n = std::to_string(i);
    s += "[Factura_" + n + "]\r\nNrDoc=" + n + "\r\nSerieCarnet=WP\r\nData=05.03.2024\r\nCodClient=" +
         fixture::valid_cui(4100000 + i - 1) + "\r\n[Items_" + n + "]\r\nItem_1=A" + std::to_string(i - 1) +
         ";buc;2;10,50;Depozit\r\n";
  }
  return s;
}

std::string stage_text(books::Books& b, const std::string& text) {
  const std::string path = write_file(b.t, "partners.txt", text);
  const auto staged = b.t.call("import_wave_c_stage",
                               {{"companyId", b.co}, {"source", "WINMENTOR_TXT"}, {"filePaths", Json::array({path})}});
  EXPECT_TRUE(staged.ok) << compact(staged.value);
  return staged.value.value("batchId", "");
}

// Every column of a row but its id and times, as one text.
std::string row_text(TestApp& t, const std::string& table, const std::string& id) {
  const std::string cols = q_text(t, "SELECT group_concat('quote(' || name || ')', ' || ''|'' || ') FROM "
                                     "pragma_table_info('" + table + "') WHERE name NOT IN ('id', 'created_at', "
                                     "'updated_at')");
  return q_text(t, "SELECT " + cols + " FROM " + table + " WHERE id = '" + id + "'");
}

}  // namespace

// Held after it has read and planned its batch, then committing 8,000
// invoices with the partner saved every 250 ms throughout: no save refused or
// kept waiting for the reading, none waits long for the writing (the
// invoices are written at once, not one after the other), and every invoice
// of the batch imported once.
TEST(ShortWrites, TheImportsCommitReadsItsBatchWithoutTheWriteLock) {
  books::Books b;
  const std::string batch = stage_package(b, 8000);
  double longest_ms = 0;
  const auto r = run_held(
      b, "import.commit.prepared", [&] { return commit_batch(b, batch); }, std::chrono::milliseconds(1500),
      &longest_ms);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["invoices"]["created"], 8000) << compact(r.value);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices WHERE company_id = '" + b.co + "'"), 8000);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoice_line_items l JOIN invoices i ON i.id = l.invoice_id "
                       "WHERE i.company_id = '" + b.co + "'"), 16000);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM import_staging_invoice s JOIN import_staging_invoice_link l ON "
                       "l.staging_id = s.id WHERE s.batch_id = '" + batch + "' AND l.invoice_id IN (SELECT id FROM "
                       "invoices)"), 8000);
  EXPECT_LT(longest_ms, kLongestSaveMs) << "a partner save waited for the import's write";
  // So many invoices are written with the connection's foreign keys set
  // aside: every reference they make holds all the same, and every
  // connection of the pool has its keys again.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
  std::vector<db::PooledConnection> all;
  for (int i = 0; i < 5; ++i) all.push_back(b.t.pool().acquire());
  for (auto& c : all) {
    auto st = c->prepare("PRAGMA foreign_keys");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_int(0), 1) << "a connection went back to the pool without its foreign keys";
  }
}

// The commit links each staged invoice to the invoice it made (issued or
// received) in the batch's links, and leaves the staged row as the stage
// resolved it, column for column: only a row whose resolution the commit
// changes (an invoice refused) is written. A staged invoice that matches a
// live one names it in its row, as the stage found it, and gets no link.
TEST(ShortWrites, TheCommitLinksEachInvoiceItMakesAndLeavesTheStagedRowsAsStaged) {
  books::Books b;
  books::ImportBuilder(b).issued("1", "2026-03-02", "AL").received("R1", "2026-03-02").make();
  books::ImportBuilder next(b);
  next.issued("1", "2026-03-02", "AL")   // the same invoice: matched
      .issued("1", "2026-03-09", "AL")   // its number on another day: refused
      .issued("2", "2026-03-03", "AL")   // made
      .received("R1", "2026-03-02")      // the same received invoice: matched
      .received("R2", "2026-03-04");     // made
  const std::string path = write_file(b.t, "next.xml", next.xml());
  const auto staged = b.t.call("import_wave_c_stage",
                               {{"companyId", b.co}, {"source", "SAGA_XML"}, {"filePaths", Json::array({path})}});
  ASSERT_TRUE(staged.ok) << compact(staged.value);
  const std::string batch = staged.value["batchId"];
  // Every column of the batch's staged invoices, one line each in the file's order.
  const std::string cols = q_text(b.t, "SELECT group_concat('quote(' || name || ')', ' || ''|'' || ') FROM "
                                       "pragma_table_info('import_staging_invoice')");
  auto rows = [&] {
    return q_text(b.t, "SELECT group_concat(r, char(10)) FROM (SELECT " + cols +
                           " AS r FROM import_staging_invoice WHERE batch_id = '" + batch + "' ORDER BY rowid)");
  };
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  const auto before = lines(rows());
  ASSERT_EQ(before.size(), 5u);
  const auto r = commit_batch(b, batch);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(compact(r.value["invoices"]), R"({"created":2,"matched":2,"skipped":0,"errors":1})");
  const auto after = lines(rows());
  ASSERT_EQ(after.size(), 5u);
  for (std::size_t i : {0u, 2u, 3u, 4u}) EXPECT_EQ(after[i], before[i]) << "staged invoice " << i + 1;
  EXPECT_NE(after[1].find("'ERROR'|'Există deja factura AL1 cu altă dată sau alt total.'"), std::string::npos)
      << after[1];
  // The matched rows name the live invoices the stage found.
  EXPECT_NE(before[0].find("'" + books::invoice_numbered(b, "AL1") + "'|'MATCH'"), std::string::npos) << before[0];
  const std::string first_received =
      q_text(b.t, "SELECT id FROM received_invoices WHERE company_id = '" + b.co + "' AND number = 'R1'");
  EXPECT_NE(before[3].find("'" + first_received + "'|'MATCH'"), std::string::npos) << before[3];
  // The links: the two invoices made, each of its staged row.
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(x, ', ') FROM (SELECT s.direction || ' ' || COALESCE(i.full_number, "
                        "'primită ' || ri.number) AS x FROM import_staging_invoice s JOIN import_staging_invoice_link l "
                        "ON l.staging_id = s.id LEFT JOIN invoices i ON i.id = l.invoice_id LEFT JOIN received_invoices "
                        "ri ON ri.id = l.invoice_id WHERE s.batch_id = '" + batch + "' ORDER BY s.rowid)"),
            "ISSUED AL2, RECEIVED primită R2");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM import_staging_invoice_link"), 4) << "the first batch's two, and these";
  // The batch's counts as stored are those of its staged rows.
  const Json stored = Json::parse(q_text(b.t, "SELECT counts_json FROM import_batch WHERE id = '" + batch + "'"));
  EXPECT_EQ(compact(stored["invoices"]), R"({"new":2,"matched":2,"dupInBatch":0,"review":0,"error":1})");
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(resolution || ':' || n) FROM (SELECT resolution, COUNT(*) AS n FROM "
                        "import_staging_invoice WHERE batch_id = '" + batch + "' GROUP BY resolution ORDER BY "
                        "resolution)"),
            "ERROR:1,MATCH:2,NEW:2");
}

namespace {

// A SAGA article table of `rows` articles (COD A<i>, DENUMIRE Articol <i>, UM)
// with their stock: `stock(i)` as the file writes it.
std::string articles_dbf(int rows, const std::function<std::string(int)>& stock) {
  std::vector<std::vector<std::string>> records;
  for (int i = 0; i < rows; ++i) {
    std::string q = stock(i);
    q.insert(0, 12 - std::min<std::size_t>(12, q.size()), ' ');
    records.push_back({"A" + std::to_string(i), "Articol " + std::to_string(i), i % 2 ? "kg" : "buc", q});
  }
  return fixture::make_dbf({{"COD", 'C', 8}, {"DENUMIRE", 'C', 16}, {"UM", 'C', 4}, {"STOC", 'N', 12}}, records);
}

std::string stage_articles(books::Books& b, const std::string& dbf) {
  const std::string path = write_file(b.t, "articole.dbf", dbf);
  const auto staged = b.t.call("import_wave_c_stage",
                               {{"companyId", b.co}, {"source", "SAGA_DBF"}, {"filePaths", Json::array({path})}});
  EXPECT_TRUE(staged.ok) << compact(staged.value);
  return staged.value.value("batchId", "");
}

}  // namespace

// The opening stock of the articles an import makes is written at once, and
// each row is the one a receipt of the stock page writes for the same product,
// quantity, day and location at cost 0, column for column (its note aside),
// with the same stock figures on the product; no journal, as its value is 0.
TEST(ShortWrites, TheImportsOpeningStockIsTheRowAReceiptOfTheStockPageWrites) {
  books::Books b;
  const std::vector<std::string> stock = {"12.5", "0.1234567", "7", "1000000"};
  const std::string batch = stage_articles(b, articles_dbf(4, [&](int i) { return stock[i]; }));
  const auto r = commit_batch(b, batch);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["products"]["created"], 4) << compact(r.value);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE company_id = '" + b.co + "' AND source_type = 'STOCK'"),
            0);
  const std::string cols = q_text(b.t, "SELECT group_concat('quote(' || name || ')', ' || ''|'' || ') FROM "
                                       "pragma_table_info('stock_ledger') WHERE name NOT IN ('id', 'product_id', "
                                       "'created_at', 'notes')");
  auto row_of = [&](const std::string& product) {
    return q_text(b.t, "SELECT " + cols + " FROM stock_ledger WHERE product_id = '" + product + "'");
  };
  auto cache_of = [&](const std::string& product) {
    return q_text(b.t, "SELECT quote(stock_qty) || '|' || quote(avg_cost) || '|' || quote(stock_value) FROM products "
                       "WHERE id = '" + product + "'");
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(stock[i]);
    const std::string imported = q_text(b.t, "SELECT id FROM products WHERE company_id = '" + b.co + "' AND code = 'A" +
                                                 std::to_string(i) + "'");
    EXPECT_EQ(q_text(b.t, "SELECT notes FROM stock_ledger WHERE product_id = '" + imported + "'"),
              "Stoc inițial importat");
    const auto page = b.t.call("create_product", {{"companyId", b.co},
                                                  {"input", {{"name", "Pagina " + std::to_string(i)},
                                                             {"unit", i % 2 ? "kg" : "buc"}}}});
    ASSERT_TRUE(page.ok) << compact(page.value);
    const std::string made = page.value["id"];
    const auto receipt = b.t.call(
        "record_stock_receipt",
        {{"input",
          {{"companyId", b.co},
           {"productId", made},
           {"entryDate", q_text(b.t, "SELECT entry_date FROM stock_ledger WHERE product_id = '" + imported + "'")},
           {"qty", stock[i]},
           {"unitCost", "0"},
           {"docRef", batch},
           {"gestiuneId", q_text(b.t, "SELECT gestiune_id FROM stock_ledger WHERE product_id = '" + imported + "'")}}}});
    ASSERT_TRUE(receipt.ok) << compact(receipt.value);
    EXPECT_EQ(row_of(imported), row_of(made));
    EXPECT_EQ(cache_of(imported), cache_of(made));
  }
}

// An import of thousands of articles with their stock, held after its plan
// while the partner is saved every 250 ms: their opening receipts go in at
// once with them, so no save waits near a second for the write.
TEST(ShortWrites, TheImportsOpeningStockOfThousandsOfArticlesIsWrittenAtOnce) {
  books::Books b;
  const int n = 10000;
  const std::string batch = stage_articles(b, articles_dbf(n, [](int i) { return std::to_string(i % 97 + 1) + ".5"; }));
  double longest_ms = 0;
  const auto r = run_held(
      b, "import.commit.prepared", [&] { return commit_batch(b, batch); }, std::chrono::milliseconds(1500),
      &longest_ms);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["products"]["created"], n) << compact(r.value["products"]);
  EXPECT_LT(longest_ms, kLongestSaveMs) << "a partner save waited for the import's write";
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM stock_ledger s JOIN products p ON p.id = s.product_id WHERE "
                       "p.company_id = '" + b.co + "' AND s.run_qty = s.qty AND p.stock_qty = s.qty AND "
                       "s.qty = (CAST(substr(p.code, 2) AS INTEGER) % 97 + 1) || '.500000'"), n);
}

// An import that brings thousands of partners and articles with its invoices,
// held after its plan while the partner is saved every 250 ms: the partners
// and products are made at once as the invoices are, so no save is refused
// and none waits near a second for the write.
TEST(ShortWrites, TheImportsCommitMakesItsPartnersAndProductsAtOnce) {
  books::Books b;
  const int n = 10000;
  const std::string batch = stage_text(b, partners_package(n, 1000));
  double longest_ms = 0;
  const auto r = run_held(
      b, "import.commit.prepared", [&] { return commit_batch(b, batch); }, std::chrono::milliseconds(1500),
      &longest_ms);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["contacts"]["created"], n) << compact(r.value["contacts"]);
  EXPECT_EQ(r.value["products"]["created"], n) << compact(r.value["products"]);
  EXPECT_EQ(r.value["invoices"]["created"], 1000) << compact(r.value["invoices"]);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM import_staging_contact s JOIN contacts k ON k.id = s.matched_id "
                       "WHERE s.batch_id = '" + batch + "' AND s.resolution = 'NEW' AND k.cui = s.cui_canonical"), n);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM import_staging_product s JOIN products p ON p.id = s.matched_id "
                       "WHERE s.batch_id = '" + batch + "' AND s.resolution = 'NEW' AND p.code = s.code"), n);
  // Each invoice is its own partner's.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices i JOIN contacts k ON k.id = i.contact_id WHERE i.company_id = '" +
                       b.co + "' AND k.legal_name = 'Partener ' || (i.number - 1) || ' SRL'"), 1000);
  EXPECT_LT(longest_ms, kLongestSaveMs) << "a partner save waited for the import's write";
  // Their search rows, made at once after them, find them as any invoice's.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoice_search"), q_int(b.t, "SELECT COUNT(*) FROM invoices"));
  const std::string number = q_text(b.t, "SELECT full_number FROM invoices WHERE company_id = '" + b.co +
                                             "' AND number = 777");
  const auto found = b.t.call("list_invoices", {{"filter", {{"companyId", b.co}, {"query", number}}}});
  ASSERT_TRUE(found.ok) << compact(found.value);
  ASSERT_EQ(found.value["items"].size(), 1u) << number << " " << compact(found.value["items"]);
  EXPECT_EQ(found.value["items"][0]["fullNumber"], number);
}

// The partners and products an import makes at once are the rows the
// partners and products pages make of the same details; a row the single
// path refuses is refused with its words, and the rest are made.
TEST(ShortWrites, TheImportsPartnersAndProductsAreThoseThePagesMake) {
  books::Books b;
  const std::string cui = fixture::valid_cui(4200001);
  const auto k = b.t.call("create_contact", {{"input", {{"companyId", b.co},
                                                        {"contactType", "CUSTOMER"},
                                                        {"cui", cui},
                                                        {"legalName", "Partener Egal SRL"},
                                                        {"address", "Str. Lunga 1"},
                                                        {"city", "Cluj-Napoca"},
                                                        {"country", "RO"},
                                                        {"email", "birou@egal.ro"},
                                                        {"phone", "0264 000 111"}}}});
  const auto p = b.t.call("create_product", {{"companyId", b.co},
                                             {"input", {{"name", "Articol Egal"},
                                                        {"code", "E1"},
                                                        {"unit", "buc"},
                                                        {"unitPrice", "12.50"},
                                                        {"vatRate", "21"}}}});
  ASSERT_TRUE(k.ok) << compact(k.value);
  ASSERT_TRUE(p.ok) << compact(p.value);
  const std::string contact_row = row_text(b.t, "contacts", k.value["id"]);
  const std::string product_row = row_text(b.t, "products", p.value["id"]);
  ASSERT_TRUE(b.t.call("delete_contact", {{"id", k.value["id"]}, {"companyId", b.co}}).ok);
  ASSERT_TRUE(b.t.call("delete_product", {{"id", p.value["id"]}, {"companyId", b.co}}).ok);

  const std::string batch = stage_text(
      b, "[ParteneriNoi_P1]\r\nCodFiscal=" + cui + "\r\nDenumire=Partener Egal SRL\r\nAdresa=Str. Lunga 1\r\n"
         "Localitate=Cluj-Napoca\r\nTara=RO\r\nEmail=birou@egal.ro\r\nTelefon=0264 000 111\r\n"
         "[ArticoleNoi_E1]\r\nDenumire=Articol Egal\r\nProcTVA=21\r\nPretVanzare=12,50\r\n"
         "[ArticoleNoi_E2]\r\nDenumire=Articol Cota Gresita\r\nProcTVA=7\r\nPretVanzare=1\r\n"
         "[ArticoleNoi_E3]\r\nDenumire=Articol Trei\r\nProcTVA=11\r\nPretVanzare=3\r\n");
  const auto r = commit_batch(b, batch);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["contacts"]["created"], 1) << compact(r.value);
  EXPECT_EQ(r.value["products"]["created"], 2) << compact(r.value);
  EXPECT_EQ(r.value["products"]["errors"], 1) << compact(r.value);
  EXPECT_NE(compact(r.value["errors"]).find("Cotă TVA invalidă: 7"), std::string::npos) << compact(r.value);
  const std::string made_contact = q_text(b.t, "SELECT id FROM contacts WHERE company_id = '" + b.co +
                                                   "' AND legal_name = 'Partener Egal SRL'");
  const std::string made_product = q_text(b.t, "SELECT id FROM products WHERE company_id = '" + b.co +
                                                   "' AND code = 'E1'");
  EXPECT_EQ(row_text(b.t, "contacts", made_contact), contact_row);
  EXPECT_EQ(row_text(b.t, "products", made_product), product_row);
  // The refused article's staged row names why; the others link their product.
  const std::string refused = q_text(b.t, "SELECT resolution || ' ' || error FROM import_staging_product WHERE "
                                          "batch_id = '" + batch + "' AND code = 'E2'");
  EXPECT_TRUE(refused.starts_with("ERROR ") && refused.find("Cotă TVA invalidă: 7") != std::string::npos) << refused;
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM import_staging_product s JOIN products p ON p.id = s.matched_id WHERE "
                       "s.batch_id = '" + batch + "' AND s.resolution = 'NEW'"), 2);
  EXPECT_EQ(q_text(b.t, "SELECT matched_id FROM import_staging_contact WHERE batch_id = '" + batch + "'"),
            made_contact);
}

namespace {

// A SAGA file of issued invoices that name their clients without a code: the
// first `invoices` each its own ("Client Nume <number> SRL"), then `extra`
// as they are, one line each.
std::string named_clients_xml(const books::Books& b, int invoices, const std::vector<std::pair<std::string, std::string>>& extra) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Facturi>";
  auto invoice = [&](const std::string& number, const std::string& client) {
    x += "<Factura><Antet><FurnizorCIF>" + b.company_options.cui + "</FurnizorCIF><ClientNume>" + client +
         "</ClientNume><FacturaNumar>" + number + "</FacturaNumar><FacturaSerie>CN</FacturaSerie><FacturaData>"
         "05.03.2026</FacturaData></Antet><Detalii><Continut><Linie><Descriere>Servicii</Descriere><Cantitate>1"
         "</Cantitate><Pret>100</Pret><ProcTVA>21</ProcTVA></Linie></Continut></Detalii></Factura>";
  };
  for (int i = 1; i <= invoices; ++i) invoice(std::to_string(i), "Client Nume " + std::to_string(i) + " SRL");
  for (const auto& [number, client] : extra) invoice(number, client);
  return x + "</Facturi>";
}

}  // namespace

// Thousands of invoices whose clients the file names without a code, held
// after the plan while the partner is saved every 250 ms: their partners are
// made at once with them, as the page makes a partner of that name, so no
// save waits near a second for the write. A partner of the name is taken as it
// is, and a refused invoice makes none of its own.
TEST(ShortWrites, TheImportsPartnersMadeByNameAreMadeAtOnce) {
  books::Books b;
  const auto existing = b.t.call("create_contact", {{"input", {{"companyId", b.co}, {"contactType", "BOTH"},
                                                               {"legalName", "Existent Fara Cod SRL"}}}});
  ASSERT_TRUE(existing.ok) << compact(existing.value);
  const int n = 10000;
  // Refused for their numbers: one of its own client, one of a client that a
  // created invoice names too.
  const std::string path = write_file(
      b.t, "named.xml",
      named_clients_xml(b, n, {{"20001", "Existent Fara Cod SRL"}, {"fara", "Refuzat Fara Cod SRL"},
                               {"nici", "Client Nume 7 SRL"}}));
  const auto staged = b.t.call("import_wave_c_stage",
                               {{"companyId", b.co}, {"source", "SAGA_XML"}, {"filePaths", Json::array({path})}});
  ASSERT_TRUE(staged.ok) << compact(staged.value);
  double longest_ms = 0;
  const auto r = run_held(
      b, "import.commit.prepared", [&] { return commit_batch(b, staged.value["batchId"]); },
      std::chrono::milliseconds(1500), &longest_ms);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["invoices"]["created"], n + 1) << compact(r.value["invoices"]);
  EXPECT_EQ(r.value["invoices"]["errors"], 2) << compact(r.value["invoices"]);
  EXPECT_LT(longest_ms, kLongestSaveMs) << "a partner save waited for the import's write";
  const std::string of_company = "company_id = '" + b.co + "'";
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM contacts WHERE " + of_company + " AND legal_name LIKE 'Client Nume %'"), n);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM contacts WHERE " + of_company + " AND legal_name = 'Refuzat Fara Cod SRL'"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM contacts WHERE " + of_company + " AND legal_name = 'Existent Fara Cod SRL'"), 1);
  // Each invoice is its client's.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices i JOIN contacts k ON k.id = i.contact_id WHERE i." + of_company +
                       " AND k.legal_name = 'Client Nume ' || i.number || ' SRL'"), n);
  EXPECT_EQ(q_text(b.t, "SELECT contact_id FROM invoices WHERE " + of_company + " AND number = 20001"),
            existing.value["id"].get<std::string>());
  // The partner made is the row the partners page makes of that name.
  const auto page = b.t.call("create_contact", {{"input", {{"companyId", b.co}, {"contactType", "BOTH"},
                                                           {"legalName", "Client Nume 5 SRL"}, {"country", "RO"}}}});
  ASSERT_TRUE(page.ok) << compact(page.value);
  const std::string made = q_text(b.t, "SELECT contact_id FROM invoices WHERE " + of_company + " AND number = 5");
  EXPECT_EQ(row_text(b.t, "contacts", made), row_text(b.t, "contacts", page.value["id"]));
}

namespace {

// The company's stored monthly sums against its lines, as the repair check reads them.
void expect_sums_equal_the_lines(books::Books& b) {
  const auto check = b.t.call("check_gl_balances", {{"companyId", b.co}});
  ASSERT_TRUE(check.ok) << compact(check.value);
  EXPECT_EQ(check.value["balanced"], true) << compact(check.value);
  EXPECT_GT(check.value["lines"].get<int>(), 0);
}

}  // namespace

// The month's generation and the audit file of that month (which posts the
// month again) on 1,500 imported invoices, with the partner saved every 250 ms
// while each reads and then writes: no save is refused or waits a second for
// the write (the journals go in at once, in one short transaction), every
// invoice is booked once, and the stored sums stay those of the lines.
TEST(ShortWrites, TheMonthsGenerationAndTheAuditFileWriteInOneShortTransaction) {
  constexpr int kInvoices = 1500;
  books::Books b;
  const std::string batch = stage_package(b, kInvoices);
  const auto imported = commit_batch(b, batch);
  ASSERT_TRUE(imported.ok) << compact(imported.value);
  ASSERT_EQ(imported.value["invoices"]["created"], kInvoices) << compact(imported.value);
  // Imported as drafts: each marked validated, as the user marks them.
  std::stringstream ids(q_text(b.t, "SELECT group_concat(id) FROM invoices WHERE company_id = '" + b.co + "'"));
  for (std::string id; std::getline(ids, id, ',');) b.mark_validated(id);
  const books::OutDir out{b.t, "short-write-month"};
  const std::vector<std::pair<const char*, std::function<cmd::Reply()>>> writers = {
      {"the month's generation",
       [&] {
         return b.t.call("generate_gl_entries",
                         {{"companyId", b.co}, {"periodFrom", "2024-03-01"}, {"periodTo", "2024-03-31"}});
       }},
      {"the audit file", [&] { return books::export_saft_month(b, 2024, 3, out / "month.xml"); }},
  };
  for (const auto& [what, writer] : writers) {
    SCOPED_TRACE(what);
    double longest_ms = 0;
    const auto r = run_held(b, "ledger.generate.after_sales", writer, std::chrono::milliseconds(1000), &longest_ms);
    ASSERT_TRUE(r.ok) << compact(r.value);
    EXPECT_LT(longest_ms, kLongestSaveMs) << "a partner save waited for the write";
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE' AND company_id = '" + b.co +
                             "'"),
              kInvoices);
    expect_sums_equal_the_lines(b);
  }
}

// What the plan read changes while the commit waits for the lock: a month of
// its invoices locked, the partner its invoices were matched to removed. The
// write sees it and plans again under the lock, as a commit that had read
// there would: the locked month's invoices refused, the partner made anew.
TEST(ShortWrites, TheImportsCommitPlansAgainWhenTheBooksChangedMeanwhile) {
  {
    books::Books b;
    const std::string batch = stage_package(b, 3);
    test_hooks::arm("import.commit.prepared");
    cmd::Reply r;
    std::thread w([&] { r = commit_batch(b, batch); });
    ASSERT_TRUE(test_hooks::wait_reached("import.commit.prepared", std::chrono::seconds(30)));
    const auto locked = b.t.call("lock_period", {{"companyId", b.co}, {"period", "2024-03"}, {"note", nullptr}});
    test_hooks::release("import.commit.prepared");
    w.join();
    ASSERT_TRUE(locked.ok) << compact(locked.value);
    ASSERT_TRUE(r.ok) << compact(r.value);
    EXPECT_EQ(r.value["invoices"]["created"], 0) << compact(r.value);
    EXPECT_EQ(r.value["invoices"]["errors"], 3) << compact(r.value);
    EXPECT_NE(compact(r.value["errors"]).find("Perioada martie 2024 este blocată manual"), std::string::npos) << compact(r.value);
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices WHERE company_id = '" + b.co + "'"), 0);
  }
  {
    books::Books b;
    const auto partner = b.t.call("create_contact", {{"input", {{"companyId", b.co},
                                                                {"contactType", "CUSTOMER"},
                                                                {"cui", "RO1234565"},
                                                                {"legalName", "Client Existent SRL"}}}});
    ASSERT_TRUE(partner.ok) << compact(partner.value);
    const std::string batch = stage_package(b, 3);
    test_hooks::arm("import.commit.prepared");
    cmd::Reply r;
    std::thread w([&] { r = commit_batch(b, batch); });
    ASSERT_TRUE(test_hooks::wait_reached("import.commit.prepared", std::chrono::seconds(30)));
    const auto removed = b.t.call("delete_contact", {{"id", partner.value["id"]}, {"companyId", b.co}});
    test_hooks::release("import.commit.prepared");
    w.join();
    ASSERT_TRUE(removed.ok) << compact(removed.value);
    ASSERT_TRUE(r.ok) << compact(r.value);
    EXPECT_EQ(r.value["invoices"]["created"], 3) << compact(r.value);
    EXPECT_EQ(r.value["contacts"]["created"], 1) << compact(r.value);
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices i JOIN contacts k ON k.id = i.contact_id WHERE "
                         "k.legal_name = 'Client Import SRL' AND i.company_id = '" + b.co + "'"), 3);
  }
}

// The month is locked before its file is read: a document of the period
// saved while the file streams (an invoice validated, a payment made) is
// refused with the filing's reason, and the file, of the month as it is
// locked, is filed.
TEST(ShortWrites, ADocumentOfThePeriodSavedWhileTheFileStreamsIsRefusedAndTheFileFiled) {
  Export e;
  const std::string paid = e.invoice().line("P", "10.00", "21").date("2026-03-11").marked();
  const std::vector<std::pair<const char*, std::function<void()>>> meanwhile = {
      {"an invoice validated", [&] { e.invoice().line("N", "70.00", "21").date("2026-03-20").marked(); }},
      {"a payment made", [&] { e.payment(paid, "12.10").date("2026-03-21").make(); }},
  };
  for (const auto& [what, change] : meanwhile) {
    SCOPED_TRACE(what);
    const auto invoices = q_int(e.t, "SELECT COUNT(*) FROM invoices WHERE status = 'VALIDATED'");
    const auto payments = q_int(e.t, "SELECT COUNT(*) FROM payments");
    test_hooks::arm("saft.export.streaming");
    cmd::Reply reply;
    const fs::path dest = e.out / (std::string(what) + ".xml");
    std::thread w([&] { reply = e.export_to(dest); });
    ASSERT_TRUE(test_hooks::wait_reached("saft.export.streaming", std::chrono::seconds(30)));
    std::string refused;
    try {
      change();
    } catch (const std::exception& x) {
      refused = x.what();
    }
    test_hooks::release("saft.export.streaming");
    w.join();
    EXPECT_NE(refused.find("Perioada martie 2026 este blocată de declarația SAFT depusă"), std::string::npos)
        << refused;
    EXPECT_EQ(q_int(e.t, "SELECT COUNT(*) FROM invoices WHERE status = 'VALIDATED'"), invoices);
    EXPECT_EQ(q_int(e.t, "SELECT COUNT(*) FROM payments"), payments);
    ASSERT_TRUE(reply.ok) << compact(reply.value);
    EXPECT_EQ(reply.value["written"], true) << compact(reply.value);
    expect_whole(slurp(dest));
    EXPECT_EQ(q_int(e.t, "SELECT COUNT(*) FROM period_locks WHERE period = '2026-03'"), 1);
    EXPECT_EQ(e.t.call("unlock_period", {{"companyId", e.co}, {"period", "2026-03"}}).ok, true);
  }
}
