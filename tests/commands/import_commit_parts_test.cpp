// A batch is committed in parts of a bounded number of staged rows, each its
// own short write transaction that records the part with what it wrote: a
// commit stopped after a part resumes at the next call from the first row no
// part committed and makes every partner, article, stock entry and invoice
// once; another client's save goes on between the parts; a second call for a
// batch whose commit is under way is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "import/commit.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/dbf_bytes.h"
#include "support/fiscal_codes.h"
#include "support/test_hooks.h"
#include "support/write_lock_probe.h"

using namespace tavorin;
using namespace tavorin::fixture;

namespace {

// The commit's part size for one test.
struct PartRows {
  explicit PartRows(std::size_t n) { imports::set_commit_part_rows(n); }
  ~PartRows() { imports::set_commit_part_rows(0); }
};

// A WinMentor package of `n` new partners and as many new articles, and an
// issued invoice of one line to each of the first `invoices` of them.
std::string package(int n, int invoices) {
  std::string s = "[InfoPachet]\r\nTipdocument=Factura iesire\r\n";
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    s += "[ParteneriNoi_P" + k + "]\r\nCodFiscal=" + valid_cui(4300000 + i) + "\r\nDenumire=Partener " + k +
         " SRL\r\nLocalitate=Cluj-Napoca\r\n";
    s += "[ArticoleNoi_A" + k + "]\r\nDenumire=Articol " + k + "\r\nProcTVA=19\r\nPretVanzare=10,50\r\n";
  }
  for (int i = 1; i <= invoices; ++i) {
    const std::string k = std::to_string(i);
    s += "[Factura_" + k + "]\r\nNrDoc=" + k + "\r\nSerieCarnet=WP\r\nData=05.03.2024\r\nCodClient=" +
         valid_cui(4300000 + i - 1) + "\r\n[Items_" + k + "]\r\nItem_1=A" + std::to_string(i - 1) +
         ";buc;2;10,50;Depozit\r\n";
  }
  return s;
}

// A SAGA article table of `n` articles, article i with i % 9 + 1 units in stock.
std::string articles(int n) {
  std::vector<std::vector<std::string>> records;
  for (int i = 0; i < n; ++i) {
    std::string q = std::to_string(i % 9 + 1);
    q.insert(0, 12 - q.size(), ' ');
    records.push_back({"A" + std::to_string(i), "Articol " + std::to_string(i), "buc", q});
  }
  return make_dbf({{"COD", 'C', 8}, {"DENUMIRE", 'C', 16}, {"UM", 'C', 4}, {"STOC", 'N', 12}}, records);
}

std::string stage(books::Books& b, const std::string& source, const std::string& bytes) {
  const auto path = b.t.dir() / (source == "SAGA_DBF" ? "articole.dbf" : "pachet.txt");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  const auto staged = b.t.call("import_wave_c_stage",
                               {{"companyId", b.co}, {"source", source}, {"filePaths", Json::array({path.string()})}});
  EXPECT_TRUE(staged.ok) << compact(staged.value);
  return staged.value.value("batchId", "");
}

cmd::Reply commit(books::Books& b, const std::string& batch) {
  return b.t.call("import_wave_c_commit", {{"companyId", b.co}, {"batchId", batch}});
}

void exec(books::Books& b, const std::string& sql) {
  auto c = b.t.pool().acquire();
  c->exec(sql);
}

std::int64_t n_of(books::Books& b, const std::string& sql) { return q_int(b.t, sql); }

// What the company holds of a batch, counted so that a row made twice shows:
// partners and articles by their code, invoices by their number, stock
// entries by their article.
struct Holdings {
  std::int64_t partners, partner_codes, products, product_codes, invoices, invoice_numbers, stock, stocked;
};
Holdings holdings(books::Books& b) {
  const std::string co = "'" + b.co + "'";
  return {n_of(b, "SELECT COUNT(*) FROM contacts WHERE company_id = " + co + " AND cui IS NOT NULL"),
          n_of(b, "SELECT COUNT(DISTINCT cui) FROM contacts WHERE company_id = " + co),
          n_of(b, "SELECT COUNT(*) FROM products WHERE company_id = " + co),
          n_of(b, "SELECT COUNT(DISTINCT COALESCE(code, name)) FROM products WHERE company_id = " + co),
          n_of(b, "SELECT COUNT(*) FROM invoices WHERE company_id = " + co),
          n_of(b, "SELECT COUNT(DISTINCT series || '-' || number) FROM invoices WHERE company_id = " + co),
          n_of(b, "SELECT COUNT(*) FROM stock_ledger s JOIN products p ON p.id = s.product_id WHERE p.company_id = " +
                      co),
          n_of(b, "SELECT COUNT(DISTINCT s.product_id) FROM stock_ledger s JOIN products p ON p.id = s.product_id "
                  "WHERE p.company_id = " + co)};
}

struct StopCase {
  const char* name;
  const char* source;
  const char* first_table;  // what the batch makes first
  std::string bytes;
  int partners, products, invoices, stock;  // what the whole batch makes
};

}  // namespace

// Stopped by a failure of its second part (a disk that fills up, here a
// trigger that refuses the eleventh row of what the batch makes first), the commit
// keeps its first part only, and the batch is not committed; called again it
// goes on from the first row of the second part: every partner, article,
// opening stock entry and invoice once, the answer counting the whole batch,
// and the batch committed once.
TEST(ImportCommitParts, ACommitStoppedAfterItsFirstPartResumesAndMakesEachRecordOnce) {
  const std::vector<StopCase> cases = {
      {"partners, articles and invoices", "WINMENTOR_TXT", "contacts", package(25, 20), 25, 25, 20, 0},
      {"articles with their stock", "SAGA_DBF", "products", articles(35), 0, 35, 0, 35},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    books::Books b;
    const std::string batch = stage(b, k.source, k.bytes);
    const PartRows rows(10);
    exec(b, std::string("CREATE TRIGGER stop_second_part BEFORE INSERT ON ") + k.first_table +
                " WHEN (SELECT COUNT(*) FROM " + k.first_table +
                " WHERE company_id = NEW.company_id) >= 10 BEGIN SELECT RAISE(ABORT, 'disc plin'); END");
    const auto stopped = commit(b, batch);
    ASSERT_FALSE(stopped.ok) << compact(stopped.value);
    // The first part only: ten rows, the partners first (the articles first without them).
    const Holdings first = holdings(b);
    EXPECT_EQ(first.partners + first.products, 10) << first.partners << " " << first.products;
    EXPECT_EQ(first.invoices, 0);
    EXPECT_EQ(first.stock, k.stock ? 10 : 0);
    EXPECT_EQ(q_text(b.t, "SELECT status FROM import_batch WHERE id = '" + batch + "'"), "PARSED");
    EXPECT_EQ(n_of(b, "SELECT COUNT(*) FROM import_commit_part WHERE batch_id = '" + batch + "'"), 1);

    exec(b, "DROP TRIGGER stop_second_part");
    const auto resumed = commit(b, batch);
    ASSERT_TRUE(resumed.ok) << compact(resumed.value);
    const Holdings all = holdings(b);
    EXPECT_EQ(all.partners, k.partners);
    EXPECT_EQ(all.partner_codes, k.partners) << "a partner made twice";
    EXPECT_EQ(all.products, k.products);
    EXPECT_EQ(all.product_codes, k.products) << "an article made twice";
    EXPECT_EQ(all.invoices, k.invoices);
    EXPECT_EQ(all.invoice_numbers, k.invoices) << "an invoice made twice";
    EXPECT_EQ(all.stock, k.stock);
    EXPECT_EQ(all.stocked, k.stock) << "an opening stock entered twice";
    // The answer is the whole batch's, the part of the stopped call included.
    EXPECT_EQ(resumed.value["contacts"]["created"], k.partners) << compact(resumed.value);
    EXPECT_EQ(resumed.value["products"]["created"], k.products) << compact(resumed.value);
    EXPECT_EQ(resumed.value["invoices"]["created"], k.invoices) << compact(resumed.value);
    if (k.stock) {
      ASSERT_EQ(resumed.value["warnings"].size(), 1u) << compact(resumed.value["warnings"]);
      const std::string w = resumed.value["warnings"][0];
      EXPECT_NE(w.find("Articol 0, "), std::string::npos) << w;
      EXPECT_NE(w.find("Articol 34."), std::string::npos) << w;
    }
    // Each staged invoice linked to the one invoice it became.
    EXPECT_EQ(n_of(b, "SELECT COUNT(DISTINCT l.invoice_id) FROM import_staging_invoice s JOIN "
                      "import_staging_invoice_link l ON l.staging_id = s.id WHERE s.batch_id = '" + batch + "'"),
              k.invoices);
    EXPECT_EQ(q_text(b.t, "SELECT status FROM import_batch WHERE id = '" + batch + "'"), "COMMITTED");
    const auto again = commit(b, batch);
    EXPECT_EQ(again.value.dump(), R"({"kind":"Conflict","message":"Conflict: Lotul de import a fost deja importat."})");
    EXPECT_EQ(holdings(b).products, k.products);
  }
}

// Between two parts no write transaction is open: a partner saved by another
// client meanwhile is saved at once, and one made with the code of a partner
// of a later part is that partner, matched by the later part instead of made
// again.
TEST(ImportCommitParts, AnotherClientsSaveGoesOnBetweenTheParts) {
  books::Books b;
  const std::string batch = stage(b, "WINMENTOR_TXT", package(30, 0));
  const PartRows rows(20);  // the partners first: 20, then 10 partners and 10 articles...
  test_hooks::arm("import.commit.between_parts");
  cmd::Reply reply;
  std::thread w([&] { reply = commit(b, batch); });
  const bool reached = test_hooks::wait_reached("import.commit.between_parts", std::chrono::seconds(30));
  EXPECT_TRUE(reached) << "the commit never stopped between two parts";
  const auto t0 = std::chrono::steady_clock::now();
  const auto saved = b.t.call("create_contact", {{"input", {{"companyId", b.co},
                                                          {"contactType", "CUSTOMER"},
                                                          {"cui", valid_cui(4300000 + 25)},
                                                          {"legalName", "Salvat Între Părți SRL"}}}});
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  test_hooks::release("import.commit.between_parts");
  w.join();
  ASSERT_TRUE(saved.ok) << compact(saved.value);
  // Well below the busy timeout a save held behind a write transaction would wait for.
  EXPECT_LT(ms, 2000.0);
  ASSERT_TRUE(reply.ok) << compact(reply.value);
  EXPECT_EQ(reply.value["contacts"]["created"], 29) << compact(reply.value["contacts"]);
  EXPECT_EQ(reply.value["contacts"]["matched"], 1) << compact(reply.value["contacts"]);
  EXPECT_EQ(n_of(b, "SELECT COUNT(*) FROM contacts WHERE company_id = '" + b.co + "' AND cui = '" +
                        valid_cui(4300000 + 25) + "'"),
            1);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM import_staging_contact s JOIN contacts k ON k.id = s.matched_id "
                       "WHERE s.batch_id = '" + batch + "' AND s.resolution = 'MATCH' AND k.legal_name = 'Salvat Între "
                       "Părți SRL'"),
            1);
}

// A second call for a batch whose commit is under way (held after planning
// its first part) is refused with its reason, and the first call commits the
// batch once.
TEST(ImportCommitParts, ASecondCallForABatchUnderWayIsRefused) {
  books::Books b;
  const std::string batch = stage(b, "WINMENTOR_TXT", package(5, 5));
  test_hooks::arm("import.commit.prepared");
  cmd::Reply first, second;
  std::thread w([&] { first = commit(b, batch); });
  const bool reached = test_hooks::wait_reached("import.commit.prepared", std::chrono::seconds(30));
  // The second call answers at once; one that waited its turn would stop at
  // the same place as the first, until the first goes on.
  auto later = std::async(std::launch::async, [&] { second = commit(b, batch); });
  const bool answered = later.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  test_hooks::release("import.commit.prepared");
  later.wait();
  w.join();
  ASSERT_TRUE(reached);
  EXPECT_TRUE(answered) << "the second call waited for the first";
  EXPECT_EQ(second.value.dump(), std::string(R"({"kind":"Conflict","message":"Conflict: )") +
                                     imports::kBatchBeingCommitted + "\"}");
  ASSERT_TRUE(first.ok) << compact(first.value);
  EXPECT_EQ(first.value["invoices"]["created"], 5);
  EXPECT_EQ(n_of(b, "SELECT COUNT(*) FROM invoices WHERE company_id = '" + b.co + "'"), 5);
}

// 4,000 articles with their stock committed in parts of 500 rows while
// another connection asks for the write lock every few milliseconds: each
// recorded part holds at most a part's rows, and no write transaction holds
// the lock for more than a small share of the commit (the whole batch in one
// transaction held it for most of it).
TEST(ImportCommitParts, NoWriteTransactionOfTheCommitHoldsTheWholeBatch) {
  books::Books b;
  const int n = 4000;
  const std::string batch = stage(b, "SAGA_DBF", articles(n));
  const PartRows rows(500);
  WriteLockProbe probe(b.t.pool().path());
  const auto t0 = std::chrono::steady_clock::now();
  const auto r = commit(b, batch);
  const double commit_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  probe.stop();
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["products"]["created"], n);
  EXPECT_EQ(holdings(b).stocked, n);
  EXPECT_LT(probe.longest_ms(), commit_ms / 4) << "one write transaction held the lock for most of the commit ("
                                               << commit_ms << " ms)";
  EXPECT_EQ(n_of(b, "SELECT COUNT(*) FROM import_commit_part WHERE batch_id = '" + batch + "'"), n / 500);
}

namespace {

// A SAGA article table of ten articles whose key is `column` (COD, COD_BARE,
// or none: the name with its unit).
std::string keyed_articles(const std::string& column) {
  std::vector<DbfColumn> cols = {{"DENUMIRE", 'C', 16}, {"UM", 'C', 4}};
  if (!column.empty()) cols.push_back({column, 'C', 13});
  std::vector<std::vector<std::string>> records;
  for (int i = 0; i < 10; ++i) {
    std::vector<std::string> r = {"Articol " + std::to_string(i), "buc"};
    if (column == "COD") r.push_back("A" + std::to_string(i));
    if (column == "COD_BARE") r.push_back("594000000000" + std::to_string(i));
    for (std::size_t k = 0; k < r.size(); ++k) r[k].resize(cols[k].length, ' ');
    records.push_back(r);
  }
  return make_dbf(cols, records);
}

}  // namespace

// An article made by another client with the key of a staged article while
// the commit's part is planned (held after its plan) is found by the part's
// check of what it read, whichever key it bears: the part is planned again
// and matches it, instead of refusing the staged one or making it twice.
TEST(ImportCommitParts, AnArticleMadeWhileThePartIsPlannedIsMatched) {
  struct Case {
    const char* key;
    std::string column;
    Json product;
  };
  const std::vector<Case> cases = {
      {"code", "COD", {{"name", "Alt Nume"}, {"code", "A5"}, {"unit", "buc"}}},
      {"bar code", "COD_BARE", {{"name", "Alt Nume"}, {"barcode", "5940000000005"}, {"unit", "buc"}}},
      {"name and unit", "", {{"name", "Articol 5"}, {"unit", "buc"}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.key);
    books::Books b;
    const std::string batch = stage(b, "SAGA_DBF", keyed_articles(k.column));
    test_hooks::arm("import.commit.prepared");
    cmd::Reply r;
    std::thread w([&] { r = commit(b, batch); });
    const bool reached = test_hooks::wait_reached("import.commit.prepared", std::chrono::seconds(30));
    const auto made = b.t.call("create_product", {{"companyId", b.co}, {"input", k.product}});
    test_hooks::release("import.commit.prepared");
    w.join();
    ASSERT_TRUE(reached);
    ASSERT_TRUE(made.ok) << compact(made.value);
    ASSERT_TRUE(r.ok) << compact(r.value);
    EXPECT_EQ(compact(r.value["products"]), R"({"created":9,"matched":1,"skipped":0,"errors":0})");
    EXPECT_EQ(n_of(b, "SELECT COUNT(*) FROM products WHERE company_id = '" + b.co + "'"), 10);
    EXPECT_EQ(q_text(b.t, "SELECT matched_id FROM import_staging_product WHERE batch_id = '" + batch +
                              "' AND name = 'Articol 5'"),
              made.value["id"].get<std::string>());
  }
}

// An invoice refused in a later part is named by its place in the whole file,
// as the report of a batch in one part names it.
TEST(ImportCommitParts, AnInvoiceOfALaterPartIsNamedByItsPlaceInTheFile) {
  books::Books b;
  std::string text = package(12, 12);
  const std::string bad = "[Factura_11]\r\nNrDoc=11\r\n";
  text.replace(text.find(bad), bad.size(), "[Factura_11]\r\nNrDoc=unsprezece\r\n");
  const std::string batch = stage(b, "WINMENTOR_TXT", text);
  const PartRows rows(6);
  const auto r = commit(b, batch);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_GE(n_of(b, "SELECT COUNT(*) FROM import_commit_part WHERE batch_id = '" + batch + "'"), 3);
  EXPECT_EQ(r.value["invoices"]["created"], 11) << compact(r.value);
  ASSERT_EQ(r.value["errors"].size(), 1u) << compact(r.value);
  const std::string e = r.value["errors"][0];
  EXPECT_TRUE(e.starts_with("Factura 11 din fișier")) << e;
}
