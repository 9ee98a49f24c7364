// Stock-taking along the bridge's road: the prefill of a session over 20,000
// products whose stock ledger holds 2,000,000 rows, the finalisation of a
// session of 20,000 lines into the register, and the posting of 2,000 counted
// differences through the stock engine. Prints figures; asserts nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;

namespace {

// Two sets of books feed three benchmarks. The larger has its products and ledger rows inserted
// straight through SQL, which keeps filling it affordable; the smaller is built by commands, so
// its receipts pass through the program. Both are static, so repetitions share them, and sessions
// are made fresh with their preparation outside the timed part. The commands called here go
// through one helper that throws with the command's name and answer on a refusal, so a failed call
// is not timed as a result.
Json ok(bench::BenchBooks& b, const char* name, Json args) {
  auto r = cmd::invoke(*b.app, name, std::move(args));
  if (!r.ok) throw std::runtime_error(std::string(name) + ": " + compact(r.value));
  return r.value;
}

constexpr int kProducts = 20000;
constexpr int kRowsPerProduct = 100;

struct Books : bench::BenchBooks {
  std::string co, location;
  // The company must exist before its default location can be asked for, and both ids are needed
  // by the inserts. All rows go into one transaction, so a throw midway leaves none of them
  // committed.
  Books() : BenchBooks("inventory") {
    co = create_company();
    location = ok(*this, "get_default_gestiune_id", {{"companyId", co}}).get<std::string>();
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    auto p = c->prepare("INSERT INTO products (id, company_id, name, unit, unit_price) VALUES (?1, ?2, ?3, 'buc', '1.00')");
    auto row = c->prepare(
        "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, seq, direction, qty, unit_cost, value, "
        "run_qty, run_value, gestiune_id) VALUES (?1, ?2, ?3, date('2025-01-01', ?4), 0, 'IN', '1.000000', '2.50', "
        "'2.50', ?5, ?6, ?7)");
    char name[32];
    for (int i = 0; i < kProducts; ++i) {
      const std::string id = new_id();
      std::snprintf(name, sizeof name, "Articol %05d", i);
      p.bind(1, id).bind(2, co).bind(3, name);
      p.run();
      p.reset();
      for (int r = 1; r <= kRowsPerProduct; ++r) {
        char qty[32], value[32];
        std::snprintf(qty, sizeof qty, "%d.000000", r);
        std::snprintf(value, sizeof value, "%d.50", r * 2 + r / 2);
        // Each row receives one unit three days after the one before, so r is also the running
        // quantity. Row 1 falls on 2025-01-04 and row 100, at +300 days, on 2025-10-28, all before
        // the sessions' default reference date.
        row.bind(1, new_id()).bind(2, co).bind(3, id).bind(4, "+" + std::to_string(r * 3) + " days");
        row.bind(5, qty).bind(6, value).bind(7, location);
        row.run();
        row.reset();
      }
    }
    tx.commit();
    // Runs after the commit, so that the query planner's statistics describe the filled tables.
    c->exec("ANALYZE");
  }
  std::string new_session(const char* date = "2025-12-31") {
    return ok(*this, "create_inventory_session",
              {{"input", {{"companyId", co}, {"referenceDate", date}, {"fiscalYear", 2025}}}})["id"];
  }
};

Books& books() {
  static Books b;
  return b;
}

// One session, opened before timing starts, is prefilled again in every iteration. The line count
// must be 20,000 each time, so a prefill that piled new lines onto the earlier ones would throw.
void BM_Prefill20000Products2MRows(benchmark::State& state) {
  auto& b = books();
  const std::string s = b.new_session();
  for (auto _ : state) {
    auto lines = ok(b, "prefill_inventory_session", {{"sessionId", s}, {"companyId", b.co}});
    if (lines.size() != kProducts) throw std::runtime_error("prefill: " + std::to_string(lines.size()) + " lines");
  }
}
BENCHMARK(BM_Prefill20000Products2MRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// Every iteration finalises a new session, whose lines are inserted directly with the timer
// paused.
void BM_Finalize20000Lines(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string s = b.new_session();
    {
      // The inner block ends the transaction and gives the connection back before the command
      // runs. The transaction is declared after the connection, so it is destroyed first.
      auto c = b.app->state()->pool->acquire();
      db::Transaction tx(*c);
      auto l = c->prepare(
          "INSERT INTO inventory_lines (id, session_id, account_code, item_name, value_contabila, value_inventar, "
          "diff_value) VALUES (?1, ?2, ?3, ?4, '10.00', '9.50', '-0.50')");
      for (int i = 0; i < kProducts; ++i) {
        // Two accounts share the lines: multiples of three go to 301 (6,667 lines), the rest to
        // 371 (13,333).
        l.bind(1, new_id()).bind(2, s).bind(3, i % 3 ? "371" : "301").bind(4, "Articol " + std::to_string(i));
        l.run();
        l.reset();
      }
      tx.commit();
    }
    state.ResumeTiming();
    ok(b, "finalize_inventory_session", {{"sessionId", s}, {"companyId", b.co}});
  }
}
// The count is fixed at one because the library otherwise picks iterations by the time measured,
// and each one would repeat the much longer untimed preparation.
BENCHMARK(BM_Finalize20000Lines)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// 2,000 products valued by the engine (ten receipts each), counted one short
// or one over, posted in one command.
struct Counted : bench::BenchBooks {
  std::string co;
  std::vector<std::string> products;
  Counted() : BenchBooks("inventory-post") {
    co = create_company();
    for (int i = 0; i < 2000; ++i) {
      products.push_back(ok(*this, "create_product", {{"companyId", co}, {"input", {{"name", "Marfă " + std::to_string(i)}}}})["id"]);
      // Ten receipts of 5 make 50 units a product, at unit costs from 10.25 to 19.25. The
      // remainder keeps the month to one digit: r = 0 to 8 give January to September, and r = 9
      // returns to January, so the last receipt is dated before those already recorded.
      for (int r = 0; r < 10; ++r)
        ok(*this, "record_stock_receipt",
           {{"input", {{"companyId", co}, {"productId", products.back()}, {"entryDate", "2025-0" + std::to_string(1 + r % 9) + "-10"},
                       {"qty", "5"}, {"unitCost", std::to_string(10 + r) + ".25"}}}});
    }
  }
};

void BM_Post2000Differences(benchmark::State& state) {
  static Counted b;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string s = ok(b, "create_inventory_session",
                             {{"input", {{"companyId", b.co}, {"referenceDate", "2025-12-31"}, {"fiscalYear", 2025}}}})["id"];
    auto lines = ok(b, "prefill_inventory_session", {{"sessionId", s}, {"companyId", b.co}});
    int i = 0;
    for (auto& l : lines) {
      // The book quantity arrives as text and is read afresh for each session, since earlier
      // repetitions posted differences into these same books.
      const double book = std::stod(l["qtyScriptic"].get<std::string>());
      // Lines alternate between one short and one over, so none is left without a difference: with
      // 50 in the books the first line is counted as 49.000000 and the second as 51.000000.
      ok(b, "update_inventory_line_faptic",
         {{"input", {{"lineId", l["id"]}, {"sessionId", s}, {"companyId", b.co}, {"qtyFaptic", std::to_string(book + (i++ % 2 ? 1 : -1))}}}});
    }
    // Finalising comes before posting and stays untimed; only the posting command is measured.
    ok(b, "finalize_inventory_session", {{"sessionId", s}, {"companyId", b.co}});
    state.ResumeTiming();
    ok(b, "post_inventory_diffs", {{"sessionId", s}, {"companyId", b.co}});
  }
}
BENCHMARK(BM_Post2000Differences)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
