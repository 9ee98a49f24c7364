// Fixed assets along the bridge's road: the monthly run over 5,000 assets with
// ten years of register rows (600,000), the register list of those assets, and
// the revaluation and disposal of an asset with 120 register rows. Prints
// figures (the median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;

namespace {

Json ok(bench::BenchBooks& b, const char* name, Json args) {
  auto r = cmd::invoke(*b.app, name, std::move(args));
  if (!r.ok) throw std::runtime_error(std::string(name) + ": " + compact(r.value));
  return r.value;
}

std::string period(int index) {  // month index from January 2015
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d", 2015 + index / 12, index % 12 + 1);
  return buf;
}

struct Books : bench::BenchBooks {
  std::string co;
  std::vector<std::string> ids;
  Books() : BenchBooks("assets") {
    co = create_company();
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    auto asset = c->prepare(
        "INSERT INTO fixed_assets (id, company_id, asset_code, account_id, description, date_of_acquisition, "
        "start_up_date, acquisition_cost, life_months) VALUES (?1, ?2, ?3, ?4, ?5, '2014-12-10', '2014-12-10', ?6, 600)");
    auto row = c->prepare(
        "INSERT INTO asset_depreciation (id, company_id, asset_id, period, amount, accumulated, book_value, amort_acct) "
        "VALUES (?1, ?2, ?3, ?4, '10.00', ?5, '0.00', '2813')");
    for (int i = 0; i < 5000; ++i) {
      const std::string id = new_id();
      ids.push_back(id);
      char code[48];
      std::snprintf(code, sizeof code, "MF-%05d", i);
      asset.bind(1, id).bind(2, co).bind(3, code).bind(4, i % 3 ? "2131" : "2121").bind(5, "Activ de test").bind(6, "6000.00");
      asset.run();
      asset.reset();
      for (int m = 0; m < 120; ++m) {
        row.bind(1, new_id()).bind(2, co).bind(3, id).bind(4, period(m)).bind(5, std::to_string(10 * (m + 1)) + ".00");
        row.run();
        row.reset();
      }
    }
    tx.commit();
    c->exec("ANALYZE");
  }
};

Books& books() {
  static Books b;
  return b;
}

void BM_RunDepreciationOver5000AssetsWith600000Rows(benchmark::State& state) {
  auto& b = books();
  const Json args = {{"companyId", b.co}, {"periodFrom", "2025-01-01"}, {"periodTo", "2025-01-31"}};
  for (auto _ : state) benchmark::DoNotOptimize(ok(b, "run_depreciation", args));
}
BENCHMARK(BM_RunDepreciationOver5000AssetsWith600000Rows)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_ListFixedAssetsOf5000(benchmark::State& state) {
  auto& b = books();
  const Json args = {{"companyId", b.co}};
  for (auto _ : state) benchmark::DoNotOptimize(ok(b, "list_fixed_assets", args));
}
BENCHMARK(BM_ListFixedAssetsOf5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// Each iteration revalues another asset with 120 rows (a repeat would answer the stored row).
void BM_RevalueAnAssetWith120Rows(benchmark::State& state) {
  auto& b = books();
  static std::size_t next = 0;
  for (auto _ : state) {
    const Json args = {{"companyId", b.co}, {"assetId", b.ids[next++ % 2000]}, {"fairValue", "5000"}, {"revaluationDate", "2025-02-28"}};
    benchmark::DoNotOptimize(ok(b, "revalue_fixed_asset", args));
  }
}
// Forty a repetition, so no asset is revalued twice (a repeat answers the stored row).
BENCHMARK(BM_RevalueAnAssetWith120Rows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_DisposeAnAssetWith120Rows(benchmark::State& state) {
  auto& b = books();
  static std::size_t next = 2000;
  for (auto _ : state) {
    const Json args = {{"companyId", b.co}, {"assetId", b.ids[next++ % 5000]}, {"disposalDate", "2025-03-31"}};
    benchmark::DoNotOptimize(ok(b, "dispose_asset", args));
  }
}
BENCHMARK(BM_DisposeAnAssetWith120Rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
