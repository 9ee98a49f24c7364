// The period-end postings over a year of books: 200,000 ledger lines, of which
// March 2025 holds 20,000. The closing of March, its VAT settlement and its
// income tax estimate each sum the month's lines and write a new journal in
// place of the one posted the run before; the carry-forward sums 121 over the
// year. Timed through the guard and the dispatcher as the page calls them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench_books.h"
#include "commands/registry.h"
#include "db/sqlite.h"
#include "state/app.h"
#include "state/session.h"
#include "support/clock.h"
#include "support/ids.h"

using namespace tavorin;

namespace {

constexpr int kLines = 200000;
constexpr int kMarchLines = 20000;
constexpr int kLinesPerJournal = 4;

// The fill picks from this list with `rng() % 10`, so a change in its length must be matched
// there. One account can land on both the debit and the credit side.
const char* const kAccounts[] = {"121", "4426", "4427", "601", "607", "628", "641", "704", "707", "766"};

struct ClosingBooks : bench::BenchBooks {
  std::string company_id;

  ClosingBooks() : BenchBooks("closings") {
    company_id = create_company();

    // A single transaction covers all the inserts; without it SQLite would commit each of the
    // 250,000 rows separately.
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    auto journal = c->prepare(
        "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
        "source_type, source_id) VALUES (?1, ?2, 'DIVERSE', 'TEST', ?3, ?4, 'MANUAL', ?3)");
    auto entry = c->prepare(
        "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, tax_type, tax_code) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, '000', '000000')");
    // The fixed seed makes mt19937 give the same amounts and accounts on each run, so timings
    // compare over equal data.
    std::mt19937 rng(11);
    // Counted in journals, not lines: 20,000 / 4 = 5,000 for March out of 200,000 / 4 = 50,000.
    const int march = kMarchLines / kLinesPerJournal, all = kLines / kLinesPerJournal;
    for (int n = 0; n < all; ++n) {
      char date[11];
      // The remainder 0 to 10 maps to the eleven other months: 0 and 1 give January and February,
      // 2 gives 1 + 3 = April, 10 gives December. March therefore keeps exactly its 20,000 lines.
      const int month = n < march ? 3 : 1 + (n % 11 >= 2 ? n % 11 + 1 : n % 11);  // March only from the first
      // Days stop at 28, so the date is valid in February too.
      std::snprintf(date, sizeof date, "2025-%02d-%02d", month, 1 + n % 28);
      const std::string id = new_id();
      journal.bind(1, id).bind(2, company_id).bind(3, "D-" + std::to_string(n)).bind(4, date);
      journal.run();
      journal.reset();
      const long a = 100 + static_cast<long>(rng() % 10000000);
      const long amounts[kLinesPerJournal] = {a, a, a, a};
      // Two debits and two credits of one amount keep the journal balanced: 123.45 gives 246.90 on
      // each side.
      const bool debit_side[kLinesPerJournal] = {true, false, true, false};
      for (int k = 0; k < kLinesPerJournal; ++k) {
        char text[32];
        // The amount is held in whole hundredths and split by integer arithmetic, so 100005
        // becomes "1000.05" with no rounding.
        std::snprintf(text, sizeof text, "%ld.%02ld", amounts[k] / 100, amounts[k] % 100);
        entry.bind(1, new_id())
            .bind(2, id)
            .bind(3, k + 1)
            .bind(4, kAccounts[rng() % 10])
            .bind(5, debit_side[k] ? text : "0.00")
            .bind(6, debit_side[k] ? "0.00" : text);
        entry.run();
        // SQLite takes no new bindings on a stepped statement until it is reset.
        entry.reset();
      }
    }
    tx.commit();
  }
};

// Built on first use and then shared, so the four benchmarks work on the same database.
ClosingBooks& closing_books() {
  static ClosingBooks b;
  return b;
}

// `args` is a copy because the company is added to it; the shared `kMarch` stays as it is.
// Fetching the books first keeps their filling out of the timed call.
void run(benchmark::State& st, const char* name, Json args) {
  auto& b = closing_books();
  args["companyId"] = b.company_id;
  b.time_checked(st, name, args);
}

const Json kMarch = {{"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}};

void BM_ClosePeriodMonth(benchmark::State& st) { run(st, "close_period", kMarch); }
BENCHMARK(BM_ClosePeriodMonth)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_CloseVatPeriodMonth(benchmark::State& st) { run(st, "close_vat_period", kMarch); }
BENCHMARK(BM_CloseVatPeriodMonth)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_PostIncomeTaxEstimateMonth(benchmark::State& st) { run(st, "post_income_tax", kMarch); }
BENCHMARK(BM_PostIncomeTaxEstimateMonth)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_PostAnnualCloseYear(benchmark::State& st) { run(st, "post_annual_close", {{"year", 2025}}); }
BENCHMARK(BM_PostAnnualCloseYear)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
