// The dividend register with 50,000 distributions over ten years (2016-2025):
// list_dividends and preview_d205_xml of 2025 (about 5,000 distributions of
// 2,000 beneficiaries), and create_dividend with its journal. Prints figures
// (the median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include "bench_books.h"
#include "db/pool.h"

namespace {

using namespace tavorin;

// Fills a company's dividend register with SQL and times three commands against it: the full list,
// the D205 preview of one year, and the creation of one more distribution. Each benchmark function
// makes its own books and calls this seeding before its loop, so neither is timed. The library may
// enter a function several times per result, and each entry seeds again. A failed command ends the
// run with the start of its answer as the message.
std::string register_of_50000(bench::BenchBooks& books) {
  const std::string co = books.create_company();
  cmd::invoke(*books.app, "update_company",
              {{"id", co},
               {"input", {{"legalRepLastName", "Popescu"}, {"legalRepFirstName", "Maria"}, {"legalRepFunction", "Administrator"}}}});
  auto c = books.app->state()->pool->acquire();
  // The recursive query counts i from 1 to 50,000 and derives each row from it. Row 9 is dated
  // 2025-10-10, has a gross amount of 109.09 and belongs to Asociat 9. Every fiftieth row is a
  // non-resident from DE; those i are also multiples of 10, so they all fall in 2016.
  c->exec("BEGIN;"
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
          "INSERT INTO dividends (id, company_id, distribution_date, payment_date, gross_amount, tax_rate, tax_amount, "
          "net_amount, shareholder, beneficiary_cnp, beneficiary_resident, beneficiary_type, beneficiary_country, "
          "created_at) SELECT 'd-' || i, '" + co +
          "', printf('%04d-%02d-%02d', 2016 + i % 10, 1 + i % 12, 1 + i % 28), NULL, printf('%d.%02d', 100 + i % 9000, "
          "i % 100), 10, printf('%d.%02d', 10 + i % 900, i % 100), printf('%d.00', 90 + i % 8100), 'Asociat ' || (i % 2000), "
          "printf('1%012d', i % 2000), CASE WHEN i % 50 = 0 THEN 0 ELSE 1 END, 'PF', CASE WHEN i % 50 = 0 THEN 'DE' END, "
          "i FROM n;"
          "COMMIT;");
  return co;
}

void BM_ListDividendsOf50000(benchmark::State& st) {
  bench::BenchBooks books("dividends-list");
  const std::string co = register_of_50000(books);
  for (auto _ : st) {
    auto r = cmd::invoke(*books.app, "list_dividends", {{"companyId", co}});
    // Checks the length too, so a shortened list can't pass as a fast one.
    if (!r.ok || r.value.size() != 50000) {
      st.SkipWithError(("list_dividends: " + r.value.dump().substr(0, 200)).c_str());
      break;
    }
  }
}
BENCHMARK(BM_ListDividendsOf50000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_PreviewD205Of2025Among50000(benchmark::State& st) {
  bench::BenchBooks books("dividends-d205");
  const std::string co = register_of_50000(books);
  for (auto _ : st) {
    // Rows with i % 10 = 9 fall in 2025, which leaves 5,000 of the 50,000 for this year.
    auto r = cmd::invoke(*books.app, "preview_d205_xml", {{"companyId", co}, {"year", 2025}, {"isRectificative", false}});
    if (!r.ok) {
      st.SkipWithError(("preview_d205_xml: " + r.value.dump().substr(0, 200)).c_str());
      break;
    }
  }
}
BENCHMARK(BM_PreviewD205Of2025Among50000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_CreateDividendWithItsJournal(benchmark::State& st) {
  bench::BenchBooks books("dividends-create");
  const std::string co = register_of_50000(books);
  int n = 0;
  for (auto _ : st) {
    // Varies the month and the amount: n = 8 gives 2025-09-15 and 1008.57, n = 9 gives 2025-10-15
    // without the padding zero. The register grows by one row per pass.
    ++n;
    auto r = cmd::invoke(*books.app, "create_dividend",
                         {{"input",
                           {{"companyId", co},
                            {"distributionDate", "2025-" + std::string(1 + n % 12 < 10 ? "0" : "") +
                                                     std::to_string(1 + n % 12) + "-15"},
                            {"grossAmount", std::to_string(1000 + n) + ".57"},
                            {"shareholder", "Ion"},
                            {"beneficiaryCnp", "1800101123450"}}}});
    if (!r.ok) {
      st.SkipWithError(("create_dividend: " + r.value.dump()).c_str());
      break;
    }
  }
}
BENCHMARK(BM_CreateDividendWithItsJournal)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
