// The finalisation of a reception note along the whole road of a command
// (guard, dispatcher, handler): a note of 50 lines, one per product, each
// product already holding 5,000 stock rows in the location. Prints figures
// (the median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"
#include "support/dates.h"

using namespace tavorin;

namespace {

constexpr int kProducts = 50;
constexpr int kRowsPerProduct = 5000;

// Takes the base type so that the constructor of Books, the draft and the timed loop can share it.
// It throws when a command is refused.
Json ok(bench::BenchBooks& b, const char* name, Json args) {
  auto r = cmd::invoke(*b.app, name, std::move(args));
  if (!r.ok) throw std::runtime_error(std::string(name) + ": " + compact(r.value));
  return r.value;
}

struct Books : bench::BenchBooks {
  std::string co, gest = "gest-bench";
  std::vector<std::string> products;
  // Products come from the real command and their history from plain SQL. The SQL must therefore
  // also write the running totals and the product totals that it bypasses the commands for.
  Books() : BenchBooks("stock-nir") {
    co = create_company();
    for (int i = 0; i < kProducts; ++i)
      products.push_back(ok(*this, "create_product",
                            {{"companyId", co}, {"input", {{"name", "Marfă " + std::to_string(i)}}}})["id"]);
    // The history, written straight into the table: receipts of one piece at
    // 10.00, valued as the engine values them, eight a day from 2024-01-01 on.
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    // Inserted in the same transaction, ahead of the stock rows that name it.
    c->exec("INSERT INTO gestiune (id, company_id, cod, denumire) VALUES ('" + gest + "', '" + co +
            "', 'BENCH', 'Gestiune bench')");
    auto st = c->prepare(
        "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, seq, direction, qty, unit_cost, value, "
        "run_qty, run_value, fifo_remaining, doc_type, source_type, created_at, gestiune_id) VALUES "
        "(?1, ?2, ?3, ?4, 0, 'IN', '1.000000', '10.00', '10.00', ?5, ?6, '0.000000', 'RECEPTIE', 'MANUAL', 1, ?7)");
    const auto first = std::chrono::sys_days{std::chrono::year{2024} / 1 / 1};
    for (const auto& p : products) {
      for (int k = 1; k <= kRowsPerProduct; ++k) {
        // k starts at 1, so k = 1 to 8 fall on the first day and k = 9 on the second. The last
        // row, k = 5000, is 624 days on, 2025-09-16, which keeps the whole history before the
        // note's 2026-12-10.
        const dates::Date day{first + std::chrono::days{(k - 1) / 8}};
        // Columns 5 and 6 are the balance after this row: at 10.00 a piece, k = 3 gives 3.000000
        // and 30.00. Changing the quantity or cost in the SQL above means changing these too.
        st.bind(1, new_id())
            .bind(2, co)
            .bind(3, p)
            .bind(4, dates::to_text(day))
            .bind(5, std::to_string(k) + ".000000")
            .bind(6, std::to_string(k * 10) + ".00")
            .bind(7, gest);
        st.run();
        st.reset();
      }
      // The totals on the product must equal its last ledger row: 5000.000000 pieces worth
      // 50000.00, an average of 10.00.
      auto cache = c->prepare("UPDATE products SET stock_qty = ?1, stock_value = ?2, avg_cost = '10.00' WHERE id = ?3");
      cache.bind(1, std::to_string(kRowsPerProduct) + ".000000")
          .bind(2, std::to_string(kRowsPerProduct * 10) + ".00")
          .bind(3, p)
          .run();
    }
    tx.commit();
    c->exec("ANALYZE");
  }
  // One line per product, 2 pieces at 10.50, so a note brings in 100 pieces worth 1,050.00 before
  // VAT. The cost differs from the 10.00 in stock, so the average cannot simply stay as it was.
  std::string draft() {
    Json lines = Json::array();
    for (int i = 0; i < kProducts; ++i)
      lines.push_back({{"productId", products[i]},
                       {"denumire", "Marfă " + std::to_string(i)},
                       {"um", "buc"},
                       {"qty", "2"},
                       {"unitCost", "10.50"},
                       {"vatRate", "21"},
                       {"lineNo", i + 1}});
    return ok(*this, "create_nir",
              {{"companyId", co}, {"input", {{"gestiuneId", gest}, {"nirDate", "2026-12-10"}, {"lines", lines}}}})["id"];
  }
};

// Built on first use, before the timed loop starts, and shared by the repetitions: 15 notes in all
// are finalised on the same books.
Books& books() {
  static Books b;
  return b;
}

void BM_FinalizeNir50LinesAt5000RowsPerProduct(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) {
    // Creating the draft is left out of the figure; only its finalisation is timed.
    state.PauseTiming();
    const std::string id = b.draft();
    state.ResumeTiming();
    benchmark::DoNotOptimize(ok(b, "finalize_nir", {{"companyId", b.co}, {"nirId", id}}));
  }
}
BENCHMARK(BM_FinalizeNir50LinesAt5000RowsPerProduct)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
