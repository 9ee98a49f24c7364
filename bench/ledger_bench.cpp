// Posting one journal of 20 lines through post_gl_journal (its own
// transaction: date and lock checks, balance check, replacement, inserts) into
// books that already hold 100,000 ledger lines, as a new source and as a
// source posted again. Prints figures (the median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench_books.h"
#include "db/sqlite.h"
#include "ledger/posting.h"
#include "state/app.h"
#include "support/ids.h"

using namespace tavorin;

namespace {

struct Books : bench::BenchBooks {
  std::string company_id = "bench-co";

  Books() : BenchBooks("ledger-posting") {
    {
      auto c = app->state()->pool->acquire();
      c->exec("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('bench-co', 'RO100', "
              "'Firma SRL', 'Str. 1', 'Cluj', 'Cluj')");
    }
    // 5,000 journals of 20 lines over a year, posted as the program posts them.
    for (int i = 0; i < 5000; ++i) {
      char date[16];
      std::snprintf(date, sizeof date, "2025-%02d-%02d", i % 12 + 1, i % 28 + 1);
      ledger::post_gl_journal(*app->state()->pool, header("seed-" + std::to_string(i), date), lines(i));
    }
    auto c = app->state()->pool->acquire();
    c->exec("ANALYZE");
  }
  ledger::GlPosting header(const std::string& source, const std::string& date) const {
    return {company_id, "DIVERSE", "BENCH", "MANUAL", source, date, "Notă de bench", "RO123"};
  }
  static std::vector<ledger::GlPostingLine> lines(int seed) {
    std::vector<ledger::GlPostingLine> out;
    const char* debit_accounts[] = {"4111", "5121", "607", "628", "6022"};
    const char* credit_accounts[] = {"707", "4427", "401", "371", "704"};
    for (int i = 0; i < 10; ++i) {
      const auto amount = support::Decimal::from_int(100 + (seed * 7 + i * 13) % 9000).div100();
      out.push_back({debit_accounts[i % 5], amount, {}});
      out.push_back({credit_accounts[i % 5], {}, amount});
    }
    return out;
  }
};

Books& books() {
  static Books b;
  return b;
}

void BM_PostGlJournal20LinesNewSource(benchmark::State& state) {
  auto& b = books();
  const auto lines = Books::lines(1);
  for (auto _ : state) ledger::post_gl_journal(*b.app->state()->pool, b.header(new_id(), "2026-03-15"), lines);
}
BENCHMARK(BM_PostGlJournal20LinesNewSource)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_PostGlJournal20LinesReplacing(benchmark::State& state) {
  auto& b = books();
  const auto lines = Books::lines(2);
  for (auto _ : state) ledger::post_gl_journal(*b.app->state()->pool, b.header("again", "2026-03-15"), lines);
}
BENCHMARK(BM_PostGlJournal20LinesReplacing)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
