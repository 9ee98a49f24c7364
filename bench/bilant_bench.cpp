// The annual financial statements over ten years of books: 1,000,000 ledger
// lines from 2016 to 2025 over a chart that feeds most statement rows. The
// export of 2025 in the full form reads the trial balance of 2025 and of 2024
// (each summing every line up to its end) and the profit and loss of 2025,
// builds the document twice (the second time inside the write transaction,
// where it must come out the same), writes the file and records the filing;
// `bilant` summarises March 2025. Timed through the guard and the dispatcher
// as the page calls them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench_books.h"
#include "commands/registry.h"
#include "db/sqlite.h"
#include "state/app.h"
#include "support/ids.h"

using namespace tavorin;

namespace {

constexpr int kLines = 1000000;
constexpr int kLinesPerJournal = 4;

// Pairs of accounts a journal moves: debit, credit.
const char* const kPairs[][2] = {
    {"4111", "704"}, {"5121", "4111"}, {"607", "401"},  {"401", "5121"},  {"641", "421"},  {"421", "5121"},
    {"2131", "404"}, {"6811", "2813"}, {"371", "401"},  {"607", "371"},   {"666", "5121"}, {"5121", "766"},
    {"691", "4411"}, {"4411", "5121"}, {"4426", "401"}, {"4111", "4427"}, {"5311", "4111"}, {"628", "5311"}};

struct Books : bench::BenchBooks {
  std::string company_id;
  std::filesystem::path out;

  Books() : BenchBooks("bilant") {
    company_id = create_company();
    auto r = cmd::invoke(*app, "update_company",
                         {{"id", company_id}, {"input", {{"legalRepFirstName", "Ion"}, {"legalRepLastName", "Pop"}}}});
    if (!r.ok) throw std::runtime_error("update_company: " + compact(r.value));
    out = dir.parent_path() / ("tavorin-bilant-bench-out-" + new_id());
    std::filesystem::create_directories(out);

    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    auto journal = c->prepare(
        "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
        "description, source_type, source_id) VALUES (?1, ?2, 'DIVERSE', 'GENERAL', ?3, ?4, 'Notă', 'MANUAL', ?3)");
    auto entry = c->prepare(
        "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, tax_type, tax_code) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, '000', '000000')");
    std::mt19937 rng(11);
    const int journals = kLines / kLinesPerJournal;
    for (int n = 0; n < journals; ++n) {
      const int month = n % 120;  // 2016-01 to 2025-12
      char date[11];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2016 + month / 12, 1 + month % 12, 1 + n % 28);
      const std::string id = new_id();
      journal.bind(1, id).bind(2, company_id).bind(3, "NC-" + std::to_string(n)).bind(4, date);
      journal.run();
      journal.reset();
      int line = 0;
      for (int k = 0; k < kLinesPerJournal / 2; ++k) {
        const auto& pair = kPairs[rng() % (sizeof kPairs / sizeof kPairs[0])];
        const long a = 100 + static_cast<long>(rng() % 1000000);
        char text[32];
        std::snprintf(text, sizeof text, "%ld.%02ld", a / 100, a % 100);
        for (int side = 0; side < 2; ++side) {
          entry.bind(1, new_id()).bind(2, id).bind(3, ++line).bind(4, pair[side]);
          entry.bind(5, side == 0 ? text : "0.00").bind(6, side == 0 ? "0.00" : text);
          entry.run();
          entry.reset();
        }
      }
    }
    tx.commit();
    c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
};

Books& books() {
  static Books b;
  return b;
}

void time_command(benchmark::State& st, const char* name, const Json& args) {
  auto& b = books();
  b.time_checked(st, name, args);
}

void BM_ExportBilantFullForm(benchmark::State& st) {
  auto& b = books();
  time_command(st, "export_bilant_xml",
               {{"companyId", b.company_id},
                {"year", 2025},
                {"caen", "6201"},
                {"avgEmployees", 60},
                {"formOverride", "BL"},
                {"destPath", (b.out / "bilant-2025.xml").string()}});
}
BENCHMARK(BM_ExportBilantFullForm)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_BilantSummaryMonth(benchmark::State& st) {
  auto& b = books();
  time_command(st, "bilant", {{"companyId", b.company_id}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}});
}
BENCHMARK(BM_BilantSummaryMonth)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
