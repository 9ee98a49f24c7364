// Production along the command road: a bill of ten components, each with 10,000
// stock rows in the location (100,000 in all), produced dated after every row
// and back-dated to the first day (which values all ten cards again and rebooks
// their issues), under CMP and under FIFO; and the order list over 20,000
// orders. Prints figures (the median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;

namespace {

constexpr int kComponents = 10;
constexpr int kRowsEach = 10000;
constexpr int kOrders = 20000;

// The same ten cards are built for either method, so the CMP and FIFO figures differ by valuation
// and not by data.
struct Books : bench::BenchBooks {
  std::string co, location, bom;

  Books(const std::string& name, const char* method) : BenchBooks(name) {
    co = create_company();
    location = call("get_default_gestiune_id", {{"companyId", co}});
    {
      // The inner block hands the connection back and ends the transaction before the commands
      // further down need the database themselves.
      auto c = app->state()->pool->acquire();
      db::Transaction tx(*c);
      c->exec("INSERT INTO products (id, company_id, name, product_type, stock_account) VALUES ('fg', '" + co +
              "', 'Produs', 'produs_finit', '345')");
      auto row = c->prepare(
          "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, direction, qty, unit_cost, "
          "source_type, gestiune_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'MANUAL', ?8, ?9)");
      char date[16];
      for (int p = 0; p < kComponents; ++p) {
        const std::string product = "c-" + std::to_string(p);
        c->exec("INSERT INTO products (id, company_id, name, product_type, stock_account) VALUES ('" + product + "', '" +
                co + "', 'Componenta " + std::to_string(p) + "', 'materie_prima', '301')");
        for (int i = 0; i < kRowsEach; ++i) {
          // 10,000 rows at 30 a day cover days 0 to 333.
          const int d = i / 30;  // 30 rows a day from 2020-01-01
          // Months count 28 days here, so 336 days make a year. Row 840 is day 28, dated
          // 2020-02-01, and the last row is day 333, dated 2020-12-26.
          std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2020 + d / 336, d / 28 % 12 + 1, d % 28 + 1);
          // Each receipt of 10 is followed by an issue of 7.5, so the running stock never drops
          // below zero and each component ends with 12,500.
          const bool in = i % 2 == 0;
          row.bind(1, product + "-" + std::to_string(i)).bind(2, co).bind(3, product).bind(4, std::string(date));
          row.bind(5, in ? "IN" : "OUT").bind(6, in ? "10.000000" : "7.500000");
          // Receipt costs vary between 5.25 and 11.25, so an average and a first-in cost really
          // differ. Issues are stored with cost 0.00.
          row.bind(7, in ? std::to_string(5 + i % 7) + ".25" : "0.00").bind(8, location);
          // The creation time rises by one second per row and tells apart the 30 rows that share a
          // date.
          row.bind(9, static_cast<std::int64_t>(1700000000 + i));
          row.run();
          row.reset();
        }
      }
      tx.commit();
      c->exec("ANALYZE");
    }
    Json lines = Json::array();
    for (int p = 0; p < kComponents; ++p) {
      // The method is set per component through the command, before the first production values
      // anything.
      call("set_stock_valuation", {{"companyId", co}, {"productId", "c-" + std::to_string(p)}, {"method", method}, {"stockAccount", "301"}});
      lines.push_back({{"componentProductId", "c-" + std::to_string(p)}, {"qty", "0.01"}, {"lineNo", p + 1}});
    }
    // The bill takes 0.01 of each component per unit made. Repeated productions therefore hardly
    // touch the stock, and later iterations meet nearly the same books.
    bom = call("create_bom", {{"companyId", co}, {"input", {{"productId", "fg"}, {"name", "R"}, {"outputQty", "1"}, {"lines", lines}}}})["id"];
  }

  Json call(const std::string& name, Json args) {
    auto r = cmd::invoke(*app, name, std::move(args));
    if (!r.ok) throw std::runtime_error(name + ": " + compact(r.value));
    return std::move(r.value);
  }
  void produce(const std::string& date) {
    call("produce", {{"companyId", co},
                     {"input", {{"bomId", bom}, {"gestiuneId", location}, {"qtyProduced", "1"}, {"productionDate", date}, {"labourCost", "3"}}}});
  }
};

// Each method has its own static books, filled on first use. The back-dated benchmark reuses them
// after the one dated today, so those productions are already on the cards.
Books& cmp() {
  static Books b("production-cmp", "CMP");
  return b;
}
Books& fifo() {
  static Books b("production-fifo", "FIFO");
  return b;
}

void BM_ProduceTodayTenComponentsOf10kRows_Cmp(benchmark::State& state) {
  auto& b = cmp();
  // The date lies after the last stock row, 2020-12-26, so no existing row follows the new issues.
  for (auto _ : state) b.produce("2026-12-15");
}
BENCHMARK(BM_ProduceTodayTenComponentsOf10kRows_Cmp)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ProduceBackDatedToTheFirstDay_Cmp(benchmark::State& state) {
  auto& b = cmp();
  // This is the date of the earliest rows, so nearly the whole of each card comes after the new
  // issue.
  for (auto _ : state) b.produce("2020-01-01");
}
// A single iteration per repetition is enough for such a long operation, and it adds only three
// back-dated documents to the books.
BENCHMARK(BM_ProduceBackDatedToTheFirstDay_Cmp)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ProduceTodayTenComponentsOf10kRows_Fifo(benchmark::State& state) {
  auto& b = fifo();
  for (auto _ : state) b.produce("2026-12-15");
}
BENCHMARK(BM_ProduceTodayTenComponentsOf10kRows_Fifo)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ProduceBackDatedToTheFirstDay_Fifo(benchmark::State& state) {
  auto& b = fifo();
  for (auto _ : state) b.produce("2020-01-01");
}
BENCHMARK(BM_ProduceBackDatedToTheFirstDay_Fifo)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// The orders are written straight into their table without stock movements, since only the listing
// is measured.
struct OrderBooks : bench::BenchBooks {
  std::string co;
  OrderBooks() : BenchBooks("production-list") {
    co = create_company();
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    c->exec("INSERT INTO products (id, company_id, name) VALUES ('fg', '" + co + "', 'Produs')");
    c->exec("INSERT INTO bom (id, company_id, product_id, name, output_qty, created_at) VALUES ('b', '" + co +
            "', 'fg', 'R', '1.000000', 0)");
    const std::string g = "gest-default-" + co;
    // The location may exist already under this id; OR IGNORE then keeps the existing row, and the
    // orders refer to it either way.
    c->exec("INSERT OR IGNORE INTO gestiune (id, company_id, cod, denumire) VALUES ('" + g + "', '" + co + "', 'P', 'P')");
    auto row = c->prepare(
        "INSERT INTO productie_orders (id, company_id, bom_id, product_id, gestiune_id, qty_produced, production_date, "
        "total_material_cost, unit_cost, status, created_at) VALUES (?1, ?2, 'b', 'fg', ?3, '1.000000', ?4, '10.00', "
        "'10.00', 'finalized', ?5)");
    char date[16];
    for (int i = 0; i < kOrders; ++i) {
      // 4,000 orders fall in each year from 2020 to 2024, and the month changes every 300 orders.
      // Order 4000 is dated 2021-02-25.
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2020 + i / 4000, i / 300 % 12 + 1, i % 28 + 1);
      row.bind(1, "o-" + std::to_string(i)).bind(2, co).bind(3, g).bind(4, std::string(date));
      row.bind(5, static_cast<std::int64_t>(1700000000 + i));
      row.run();
      row.reset();
    }
    tx.commit();
    c->exec("ANALYZE");
  }
};

void BM_ListProductieOver20kOrders(benchmark::State& state) {
  // The books are static because listing adds no orders, so the repetitions can share them.
  static OrderBooks b;
  for (auto _ : state) {
    auto r = cmd::invoke(*b.app, "list_productie", {{"companyId", b.co}});
    // The count is part of the check: a list cut short would otherwise be timed as if it were
    // complete.
    if (!r.ok || r.value.size() != kOrders) throw std::runtime_error("list_productie");
  }
}
BENCHMARK(BM_ListProductieOver20kOrders)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
