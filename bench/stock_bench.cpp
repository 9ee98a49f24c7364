// The stock card along the command road: a product with 10,000 rows in one
// location (receipts and issues, valued and booked), then a receipt dated
// after all of them and a receipt back-dated to the first day, which values
// the whole card again and rebooks every issue. Prints figures (the median
// among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;

namespace {

constexpr int kRows = 10000;

struct Books : bench::BenchBooks {
  std::string co;

  Books() : BenchBooks("stock") {
    co = create_company();
    const std::string main = call("get_default_gestiune_id", {{"companyId", co}});
    {
      auto c = app->state()->pool->acquire();
      db::Transaction tx(*c);
      c->exec("INSERT INTO products (id, company_id, name) VALUES ('p-1', '" + co + "', 'Marfa')");
      auto row = c->prepare(
          "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, direction, qty, unit_cost, "
          "source_type, gestiune_id, created_at) VALUES (?1, ?2, 'p-1', ?3, ?4, ?5, ?6, 'MANUAL', ?7, ?8)");
      char date[16];
      for (int i = 0; i < kRows; ++i) {
        const int d = i / 30;  // 30 rows a day from 2020-01-01
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2020 + d / 336, d / 28 % 12 + 1, d % 28 + 1);
        const bool in = i % 2 == 0;
        row.bind(1, "r-" + std::to_string(i)).bind(2, co).bind(3, std::string(date)).bind(4, in ? "IN" : "OUT");
        row.bind(5, in ? "10.000000" : "7.500000").bind(6, in ? std::to_string(5 + i % 7) + ".25" : "0.00");
        row.bind(7, main).bind(8, static_cast<std::int64_t>(1700000000 + i));
        row.run();
        row.reset();
      }
      tx.commit();
      c->exec("ANALYZE");
    }
    // One pass values and books the whole card.
    call("set_stock_valuation", {{"companyId", co}, {"productId", "p-1"}, {"method", "CMP"}, {"stockAccount", "371"}});
  }

  Json call(const std::string& name, Json args) {
    auto r = cmd::invoke(*app, name, std::move(args));
    if (!r.ok) throw std::runtime_error(name + ": " + compact(r.value));
    return std::move(r.value);
  }
  void receipt(const std::string& date) {
    call("record_stock_receipt", {{"input",
                                   {{"companyId", co},
                                    {"productId", "p-1"},
                                    {"entryDate", date},
                                    {"qty", "1"},
                                    {"unitCost", "9.99"}}}});
  }
};

Books& books() {
  static Books b;
  return b;
}

void BM_ReceiptDatedTodayOn10kRows(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) b.receipt("2026-12-15");
}
BENCHMARK(BM_ReceiptDatedTodayOn10kRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_ReceiptBackDatedToTheFirstDayOn10kRows(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) b.receipt("2020-01-01");
}
BENCHMARK(BM_ReceiptBackDatedToTheFirstDayOn10kRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
