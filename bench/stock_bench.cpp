// The stock card along the command road: a product with 10,000 rows in one
// location (receipts and issues, valued and booked), then a receipt dated
// after all of them and a receipt back-dated to the first day, which values
// the whole card again and rebooks every issue. Then the stock card as the
// products screen reads it, on a catalogue of 20,000 products made through
// create_product and one product with 5,000 movements in two locations made
// through record_stock_receipt and record_stock_issue (TAVORIN_BENCH_SCALE=10:
// 50,000): the whole card as the screen read it before, against one page of
// a hundred rows at the start and in the middle of the history, beside the
// floor (the page's rows read by sqlite3 through the database layer). Prints
// figures (the median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

// ---- the stock card on a real catalogue ------------------------------------------------------

int card_scale() {
  const char* v = std::getenv("TAVORIN_BENCH_SCALE");
  return v && std::atoi(v) == 10 ? 10 : 1;
}

constexpr int kCatalogue = 20000;
constexpr int kCardMovements = 5000;

struct CardBooks : bench::BenchBooks {
  std::string co, product, depot, shop;
  int movements = 0;

  CardBooks() : BenchBooks("stock-card") {
    co = create_company();
    for (int i = 0; i < kCatalogue; ++i) {
      char name[64], code[32];
      std::snprintf(name, sizeof name, "Articol %05d %s", i, i % 7 == 0 ? "Șurub" : "Piesă");
      std::snprintf(code, sizeof code, "ART-%05d", i);
      auto r = cmd::invoke(*app, "create_product", {{"companyId", co}, {"input", {{"name", name}, {"code", code}}}});
      if (!r.ok) throw std::runtime_error("create_product: " + compact(r.value));
      if (i == kCatalogue / 2) product = r.value["id"];
    }
    depot = location("DEP");
    shop = location("MAG");
    movements = kCardMovements * card_scale();
    // Receipts and issues in the order of their dates over ten years from
    // 2016, three a day (thirty at 10x) in one location a day: two receipts of
    // 10 for one issue of 12.5.
    for (int i = 0; i < movements; ++i) {
      const int day = i / (3 * card_scale());
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2016 + day / 336, day / 28 % 12 + 1, day % 28 + 1);
      const bool in = i % 3 != 2;
      Json input = {{"companyId", co}, {"productId", product}, {"entryDate", date},
                    {"qty", in ? "10" : "12.5"}, {"gestiuneId", day % 2 == 0 ? depot : shop},
                    {"docType", in ? "NIR" : "BC"}, {"docRef", (in ? "NIR " : "BC ") + std::to_string(i)}};
      if (in) input["unitCost"] = std::to_string(5 + i % 7) + ".25";
      auto r = cmd::invoke(*app, in ? "record_stock_receipt" : "record_stock_issue", {{"input", input}});
      if (!r.ok) throw std::runtime_error("movement: " + compact(r.value));
    }
    std::printf("stock card books: %d products, %d movements of one product\n", kCatalogue, movements);
  }

  std::string location(const std::string& cod) {
    auto r = cmd::invoke(*app, "create_gestiune", {{"companyId", co}, {"input", {{"cod", cod}, {"denumire", "Depozit " + cod}}}});
    if (!r.ok) throw std::runtime_error("create_gestiune: " + compact(r.value));
    return r.value["id"];
  }
};

CardBooks& card_books() {
  static CardBooks b;
  return b;
}

// The whole card, every location, as the screen read it before it paged.
void BM_StockCardWhole(benchmark::State& st) {
  auto& b = card_books();
  const std::string answer = b.time(st, "stock_ledger", {{"companyId", b.co}, {"productId", b.product}}, "runQty");
  st.counters["bytes"] = static_cast<double>(answer.size());
}
BENCHMARK(BM_StockCardWhole)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// A page of 100 rows: /0 the first of every location, /1 the middle of the
// history of every location, /2 the middle of one location's.
void BM_StockCardPage(benchmark::State& st) {
  auto& b = card_books();
  Json args = {{"companyId", b.co}, {"productId", b.product}, {"limit", 100}};
  args["offset"] = st.range(0) == 0 ? 0 : (st.range(0) == 1 ? b.movements / 2 : b.movements / 4);
  args["gestiuneId"] = st.range(0) == 2 ? Json(b.depot) : Json(nullptr);
  const std::string answer = b.time(st, "stock_ledger", args, "balanceQty");
  st.counters["bytes"] = static_cast<double>(answer.size());
}
BENCHMARK(BM_StockCardPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// The floor of the page: its 100 rows in ledger order, and the card's rows
// counted, read by sqlite3 without the command's work. /0 /1 /2 as above.
void BM_FloorStockCardPage(benchmark::State& st) {
  auto& b = card_books();
  auto c = b.app->state()->pool->acquire();
  const std::int64_t offset = st.range(0) == 0 ? 0 : (st.range(0) == 1 ? b.movements / 2 : b.movements / 4);
  const bool one = st.range(0) == 2;
  const std::string where = std::string("company_id = ?1 AND product_id = ?2") + (one ? " AND gestiune_id = ?4" : "");
  long long rows = 0;
  for (auto _ : st) {
    rows = 0;
    auto page = c->prepare("SELECT * FROM stock_ledger WHERE " + where +
                           " ORDER BY entry_date, seq, created_at, rowid LIMIT 100 OFFSET ?3");
    page.bind(1, b.co).bind(2, b.product).bind(3, offset);
    if (one) page.bind(4, b.depot);
    while (page.step()) ++rows;
    auto count = c->prepare("SELECT COUNT(*) FROM stock_ledger WHERE " + where);
    count.bind(1, b.co).bind(2, b.product);
    if (one) count.bind(4, b.depot);
    while (count.step()) ++rows;
  }
  st.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_FloorStockCardPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
