// A second window keeps saving a partner every 250 ms while the long work of
// the books runs in the first, on a catalogue of 20,000 articles: an import of
// a file of invoices (its stage, then its commit), and the month's ledger
// generation, whose received lines are matched against the catalogue and name
// no product of it. Nobody holds the write lock a second and no save is
// refused: the long writers read outside the write lock and hold it only for
// short parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/dbf_bytes.h"
#include "support/partner_saves.h"
#include "support/write_lock_probe.h"

using namespace tavorin;
using namespace tavorin::fixture;

namespace {

// How long a whole save may take. The test runs with no other test beside
// it, so what a save waits is the long work's doing, not a neighbour's CPU.
constexpr double kLongestSaveMs = 1000.0;

// `work` with the partner saved every 250 ms from before it starts until after
// it ends: nobody held the write lock a second, no save waited one, none was
// refused. Answers the work's reply.
cmd::Reply beside_saves(books::Books& b, const char* what, const std::function<cmd::Reply()>& work) {
  WriteLockProbe probe(b.t.app().db_file().string());
  PartnerSaves saves(b, b.customer());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto t0 = std::chrono::steady_clock::now();
  cmd::Reply r = work();
  const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  saves.stop();
  probe.stop();
  std::fprintf(stderr, "%s: %.0f ms, %d saves beside it, the longest %.0f ms; the write lock held at most %.0f ms\n",
               what, took, saves.saves(), saves.longest_ms(), probe.longest_ms());
  EXPECT_GE(saves.saves(), 2) << what;
  EXPECT_LT(probe.longest_ms(), 1000.0) << what << ": it held the write lock a second";
  EXPECT_LT(saves.longest_ms(), kLongestSaveMs) << what << ": a partner save waited for it";
  const auto refused = saves.refused();
  EXPECT_TRUE(refused.empty()) << what << ": " << refused.front();
  return r;
}

std::string write_file(books::Books& b, const std::string& name, const std::string& bytes) {
  const auto path = b.t.dir() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

// The stage and the commit of one file, each beside the saves.
cmd::Reply stage_and_commit(books::Books& b, const char* what, const char* source, const std::string& path) {
  auto staged = beside_saves(b, (std::string(what) + " stage").c_str(), [&] {
    return b.t.call("import_wave_c_stage", {{"companyId", b.co}, {"source", source}, {"filePaths", Json::array({path})}});
  });
  if (!staged.ok) return staged;
  return beside_saves(b, (std::string(what) + " commit").c_str(), [&] {
    return b.t.call("import_wave_c_commit", {{"companyId", b.co}, {"batchId", staged.value["batchId"]}});
  });
}

constexpr int kProducts = 20000;
constexpr int kImportedInvoices = 10000;

}  // namespace

TEST(SavesBesideLongWork, AnImportAndTheMonthsGenerationOnALargeCatalogueNeverHoldASave) {
  books::Books b;
  b.customer();

  // The catalogue, as another program's article table brings it.
  std::vector<std::vector<std::string>> articles;
  articles.reserve(kProducts);
  for (int i = 0; i < kProducts; ++i) {
    char code[16], name[40], price[16];
    std::snprintf(code, sizeof code, "A%05d", i);
    std::snprintf(name, sizeof name, "Articol catalog %05d", i);
    std::snprintf(price, sizeof price, "%d.%02d", 1 + i % 900, i % 100);
    articles.push_back({code, name, "buc", price});
  }
  const std::string catalogue = write_file(
      b, "articole.dbf",
      make_dbf({{"COD", 'C', 8}, {"DENUMIRE", 'C', 30}, {"UM", 'C', 4}, {"PRET", 'N', 10}}, articles));
  auto staged = b.t.call("import_wave_c_stage",
                          {{"companyId", b.co}, {"source", "SAGA_DBF"}, {"filePaths", Json::array({catalogue})}});
  ASSERT_TRUE(staged.ok) << compact(staged.value);
  const auto products = b.t.call("import_wave_c_commit", {{"companyId", b.co}, {"batchId", staged.value["batchId"]}});
  ASSERT_TRUE(products.ok) << compact(products.value);
  EXPECT_EQ(products.value["products"]["created"], kProducts);

  books::ImportBuilder file(b);
  for (int i = 1; i <= kImportedInvoices; ++i) file.issued("IMP " + std::to_string(i), "2026-02-10");
  const std::string invoices = write_file(b, "facturi.xml", file.xml());
  const auto imported = stage_and_commit(b, "invoice import", "SAGA_XML", invoices);
  ASSERT_TRUE(imported.ok) << compact(imported.value);
  EXPECT_EQ(imported.value["invoices"]["created"], kImportedInvoices);

  // The month: issued invoices and received ones whose lines are matched
  // against the catalogue by name and code, none of them in it.
  for (int i = 1; i <= 20; ++i) b.invoice().line("Servicii", "100.00", "21").date("2026-03-05").marked();
  for (int i = 1; i <= 40; ++i) {
    auto ri = b.received().number("FZ-" + std::to_string(i)).date("2026-03-0" + std::to_string(1 + i % 9));
    for (int k = 0; k < 3; ++k)
      ri.line(books::Line{.name = "Material nelistat " + std::to_string(i * 3 + k),
                          .unit_price = "50.00",
                          .seller_code = "F" + std::to_string(i * 3 + k)});
    ri.send();
  }
  b.sync_received();

  const auto generated = beside_saves(b, "month's generation", [&] {
    return b.t.call("generate_gl_entries", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  });
  ASSERT_TRUE(generated.ok) << compact(generated.value);
  EXPECT_EQ(generated.value["journalsInserted"], 60) << compact(generated.value);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'RECEIVED_INVOICE'"), 40);
}
