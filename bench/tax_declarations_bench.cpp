// D100 for a quarter and D101 for a year on ten years of books: 1,000,000
// ledger lines from 2016 to 2025 over revenue, expense and balance accounts,
// for a micro-enterprise (D100 sums the quarter's revenue accounts and its
// profit and loss) and the annual sheet of 2025. Timed through the guard and
// the dispatcher as the tabs call them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench_books.h"
#include "commands/registry.h"
#include "db/sqlite.h"
#include "state/app.h"
#include "support/ids.h"

using namespace tavorin;

namespace {

// Must stay a multiple of kLinesPerJournal for the total to be exact; here it makes 250,000
// journals.
constexpr int kLines = 1000000;
constexpr int kLinesPerJournal = 4;

// The 16 entries match the rng() % 16 that picks from them below; change both together.
const char* const kAccounts[] = {"4111", "5121", "401", "4426", "4427", "601", "609", "628",
                                 "641",  "704",  "707", "711", "7411", "765", "766", "786"};

struct Books : bench::BenchBooks {
  std::string company_id;

  Books() : BenchBooks("tax-declarations") {
    company_id = create_company();
    auto c = app->state()->pool->acquire();
    c->exec("UPDATE companies SET tax_regime = 'micro' WHERE id = '" + company_id + "'");
    db::Transaction tx(*c);
    // ?3 appears twice, so the transaction and its source carry the same number, such as F-17.
    auto journal = c->prepare(
        "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
        "description, source_type, source_id) VALUES (?1, ?2, 'VANZARI', 'SALES', ?3, ?4, 'Factura', 'INVOICE', ?3)");
    auto entry = c->prepare(
        "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, tax_type, tax_code) VALUES "
        "(?1, ?2, ?3, ?4, ?5, ?6, '000', '000000')");
    // A fixed seed gives the same amounts and accounts on each run, so figures can be compared
    // between runs.
    std::mt19937 rng(11);
    for (int n = 0; n < kLines / kLinesPerJournal; ++n) {
      // Journals go round the 120 months in turn, so each month gets 2,083 or 2,084. For n = 111
      // the date is 2025-04-28. Days stop at 28, which every month has.
      const int month = n % 120;
      char date[11];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2016 + month / 12, 1 + month % 12, 1 + n % 28);
      const std::string id = new_id();
      journal.bind(1, id).bind(2, company_id).bind(3, "F-" + std::to_string(n)).bind(4, date);
      journal.run();
      journal.reset();
      // The amount is in cents, from 1.00 to 100000.99. Whole and remainder are printed apart, so
      // 12305 becomes 123.05 with no floating-point rounding.
      const long a = 100 + static_cast<long>(rng() % 10000000);
      for (int k = 0; k < kLinesPerJournal; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "%ld.%02ld", a / 100, a % 100);
        const bool debit = k % 2 == 0;
        entry.bind(1, new_id()).bind(2, id).bind(3, k + 1).bind(4, kAccounts[rng() % 16]);
        entry.bind(5, debit ? text : "0.00").bind(6, debit ? "0.00" : text);
        entry.run();
        entry.reset();
      }
    }
    tx.commit();
    // Moves the write-ahead log into the database file and empties it, so the timed reads don't
    // have to look through the log of the bulk insert. It has to come after the commit.
    c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
};

Books& books() {
  static Books b;
  return b;
}

void run(benchmark::State& st, const char* name, const Json& args) {
  auto& b = books();
  b.time_checked(st, name, args);
}

// books() is called while the arguments are made, so the books are built before any timing. The
// quarter covers 3 of the 120 months, 24,996 lines.
void BM_ComputeD100Quarter(benchmark::State& st) {
  run(st, "compute_d100",
      {{"companyId", books().company_id}, {"periodFrom", "2025-04-01"}, {"periodTo", "2025-06-30"}, {"quarter", 2},
       {"year", 2025}, {"priorPayments", "0"}});
}
BENCHMARK(BM_ComputeD100Quarter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// Reads the same books over the twelve months of 2025, 99,984 of the million lines.
void BM_ComputeD101Year(benchmark::State& st) {
  run(st, "compute_d101",
      {{"companyId", books().company_id}, {"periodFrom", "2025-01-01"}, {"periodTo", "2025-12-31"},
       {"input", {{"nonDeductibleExpenses", "1000"}, {"priorLoss", "5000"}, {"sponsorship", "400"}}}});
}
BENCHMARK(BM_ComputeD101Year)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
