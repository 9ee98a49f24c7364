// run_accruals for a month with 2,000 accruals due over a ledger of 1,000,000
// lines, and record_capital_good_adjustment with its note. Prints figures (the
// median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include "bench_books.h"
#include "db/pool.h"

namespace {

using namespace tavorin;

// The whole script runs on one connection, which fill_books relies on: its BEGIN and COMMIT must
// reach the same one.
void exec_sql(App& app, const std::string& sql) {
  auto c = app.state()->pool->acquire();
  c->exec(sql);
}

// 100,000 manual journals of 10 lines each, dated over 2024, and 2,000
// prepaid accruals spread over 2025.
void fill_books(App& app, const std::string& co) {
  exec_sql(app,
           "BEGIN;"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
           "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
           "description, source_type, source_id) SELECT 'j-' || i, '" + co +
               "', 'NC', 'MANUAL', 'NC-' || i, printf('2024-%02d-%02d', 1 + i % 12, 1 + i % 28), 'Bench', "
               "'MANUAL', 'm-' || i FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
               "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, tax_type, tax_code) "
               "SELECT 'e-' || i, 'j-' || (1 + (i - 1) / 10), 1 + (i - 1) % 10, CASE WHEN i % 2 = 1 THEN '628' ELSE "
               "'401' END, CASE WHEN i % 2 = 1 THEN '10.00' ELSE '0.00' END, CASE WHEN i % 2 = 1 THEN '0.00' ELSE "
               "'10.00' END, '000', '000000' FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
               "INSERT INTO accruals (id, company_id, kind, description, counter_acct, total_amount, start_period, "
               "months, created_at, updated_at) SELECT 'a-' || i, '" + co +
               "', CASE WHEN i % 3 = 0 THEN 'deferred' ELSE 'prepaid' END, 'Abonament ' || i, CASE WHEN i % 3 = 0 "
               "THEN '706' ELSE '613' END, printf('%d.%02d', 100 + i, i % 100), '2025-01', 12, i, i FROM n;"
               "COMMIT;");
}

// The books are filled before the loop and so are not timed, but they are filled again each time
// the library calls the function.
void BM_RunAccrualsOf2000OverAMillionLines(benchmark::State& st) {
  bench::BenchBooks books("accruals");
  const std::string co = books.create_company();
  fill_books(*books.app, co);
  int m = 0;
  for (auto _ : st) {
    // Months below 10 need the zero: m = 8 gives 2025-09 and m = 9 gives 2025-10. At m = 12 the
    // year starts over, and those months have been run already.
    const std::string period = "2025-" + std::string(m % 12 < 9 ? "0" : "") + std::to_string(1 + m % 12);
    ++m;
    auto r = cmd::invoke(*books.app, "run_accruals", {{"companyId", co}, {"period", period}});
    if (!r.ok) {
      st.SkipWithError(("run_accruals: " + r.value.dump()).c_str());
      // SkipWithError marks the run as failed but does not leave the loop; the break does that.
      break;
    }
  }
}
BENCHMARK(BM_RunAccrualsOf2000OverAMillionLines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// One good serves the whole run, so the adjustments pile up on it.
void BM_RecordCapitalGoodAdjustmentWithItsNote(benchmark::State& st) {
  bench::BenchBooks books("capital-goods");
  const std::string co = books.create_company();
  auto g = cmd::invoke(*books.app, "create_capital_good",
                       {{"input",
                         {{"companyId", co},
                          {"description", "Hală"},
                          {"kind", "immovable"},
                          {"acquisitionDate", "2024-03-01"},
                          {"baseValue", "1000000"},
                          {"vatDeducted", "210000"}}}});
  const std::string good = g.value["id"];
  int n = 0;
  for (auto _ : st) {
    ++n;
    // n starts at 1, so the years go 2, 3, ... 20, 1 and round again. Even years get 50.0 and odd
    // years 33.3; since 20 is even, a year that comes back gets the same percentage as before.
    auto r = cmd::invoke(*books.app, "record_capital_good_adjustment",
                         {{"input",
                           {{"companyId", co},
                            {"capitalGoodId", good},
                            {"year", 1 + n % 20},
                            {"newDeductionPct", n % 2 ? 50.0 : 33.3},
                            {"period", "2025-06"}}}});
    if (!r.ok) {
      st.SkipWithError(("record_capital_good_adjustment: " + r.value.dump()).c_str());
      break;
    }
  }
}
BENCHMARK(BM_RecordCapitalGoodAdjustmentWithItsNote)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
