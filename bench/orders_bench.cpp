// Orders along the whole road of a command (guard, dispatcher, handler):
// creating an order of 20 lines, converting an accepted order of 20 lines into
// a draft invoice, and listing a company's 20,000 orders. Prints figures (the
// median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;

namespace {

// Prices run from 12.50 to 31.50 and quantities cycle 1 to 4, so the one reserved unit never
// exceeds a line's quantity. Seven lines (i = 0, 3, ... 18) carry 11% VAT and thirteen carry 21%.
Json twenty_lines() {
  Json lines = Json::array();
  for (int i = 0; i < 20; ++i)
    lines.push_back({{"name", "Articol " + std::to_string(i)},
                     {"quantity", 1 + i % 4},
                     {"unit", "buc"},
                     {"unitPrice", 12.5 + i},
                     {"vatRate", i % 3 ? 21 : 11},
                     {"vatCategory", "S"},
                     {"qtyReserved", 1}});
  return lines;
}

// A refused command throws with its name and reply, so a failure stops the program instead of
// passing for a very fast iteration.
Json ok(bench::BenchBooks& b, const char* name, Json args) {
  auto r = cmd::invoke(*b.app, name, std::move(args));
  if (!r.ok) throw std::runtime_error(std::string(name) + ": " + compact(r.value));
  return r.value;
}

struct Books : bench::BenchBooks {
  std::string co, client, big;
  Books() : BenchBooks("orders") {
    co = create_company();
    client = ok(*this, "create_contact",
                {{"input", {{"companyId", co}, {"contactType", "CUSTOMER"}, {"legalName", "Client SRL"}}}})["id"];
    // The listing gets a company of its own: the other benchmarks keep adding orders to co, while
    // big stays at 20,000 rows.
    big = create_company_named("9999999994", "Comenzi Multe SRL");
    // 20,000 orders of one company over two years, written straight into the table.
    auto c = app->state()->pool->acquire();
    // One transaction around the loop means one commit rather than 20,000.
    db::Transaction tx(*c);
    auto st = c->prepare(
        "INSERT INTO orders (id, company_id, contact_id, series, number, full_number, order_date, currency, "
        "subtotal_amount, vat_amount, total_amount, status, notes, created_at, updated_at) VALUES "
        "(?1, ?2, NULL, 'CMD', ?3, ?4, ?5, 'RON', '100.00', '21.00', '121.00', 'draft', 'Comandă de bench', 1, 1)");
    for (int i = 1; i <= 20000; ++i) {
      char date[16], number[16];
      // Days stop at 28 so that each month accepts them. For i = 13 this gives 2026-02-14; odd i
      // falls in 2026 and even i in 2025.
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2025 + i % 2, i % 12 + 1, i % 28 + 1);
      // The width of 4 is a minimum: 7 gives CMD-0007, while 20000 gives CMD-20000, which still
      // fits the buffer.
      std::snprintf(number, sizeof number, "CMD-%04d", i);
      st.bind(1, new_id()).bind(2, big).bind(3, i).bind(4, number).bind(5, date);
      st.run();
      // SQLite refuses new bindings on a statement that has been stepped and not reset.
      st.reset();
    }
    tx.commit();
    // The planner's statistics are gathered after the rows are in, so they describe the full
    // table.
    c->exec("ANALYZE");
  }
  std::string create_company_named(const std::string& cui, const std::string& name) {
    return ok(*this, "create_company",
              {{"input", {{"cui", cui}, {"legalName", name}, {"address", "Str. 1"}, {"city", "Cluj"}, {"county", "Cluj"}}}})
        ["id"];
  }
  std::string accepted_order() {
    const std::string id = ok(*this, "create_order",
                              {{"args",
                                {{"companyId", co},
                                 {"contactId", client},
                                 {"orderDate", "2026-12-10"},
                                 {"lines", twenty_lines()}}}})["id"];
    ok(*this, "set_order_status", {{"id", id}, {"companyId", co}, {"status", "accepted"}});
    return id;
  }
};

// Built on the first call and then shared by the three benchmarks and their repetitions. Callers
// take the reference before their timed loop, which keeps the filling out of the figures.
Books& books() {
  static Books b;
  return b;
}

void BM_CreateOrder20Lines(benchmark::State& state) {
  auto& b = books();
  const Json args = {{"args",
                      {{"companyId", b.co}, {"contactId", b.client}, {"orderDate", "2026-12-10"}, {"lines", twenty_lines()}}}};
  for (auto _ : state) benchmark::DoNotOptimize(ok(b, "create_order", args));
}
BENCHMARK(BM_CreateOrder20Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ConvertOrder20Lines(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) {
    // Each conversion gets a new accepted order, made with the clock stopped.
    state.PauseTiming();
    const std::string id = b.accepted_order();
    state.ResumeTiming();
    benchmark::DoNotOptimize(ok(b, "convert_order_to_invoice", {{"companyId", b.co}, {"orderId", id}}));
  }
}
BENCHMARK(BM_ConvertOrder20Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ListOrders20000(benchmark::State& state) {
  auto& b = books();
  // The bridge's road: the text the page receives.
  const std::string body = compact(Json{{"companyId", b.big}});
  for (auto _ : state) {
    auto text = cmd::wire_text(cmd::invoke_raw(*b.app, "list_orders", body));
    // 20,000 orders at 300 bytes or more each come to at least 6,000,000 bytes. A shorter text is
    // an error reply or a cut list, and its first 200 characters go into the exception.
    if (text.size() < 20000 * 300) throw std::runtime_error("list_orders: " + text.substr(0, 200));
  }
}
BENCHMARK(BM_ListOrders20000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
