// Delivery notes and disassemblies along the command road: a note of 50 product lines whose
// products each hold 2,000 rows in the location (100,000 in all), issued dated after every
// row; a disassembly into 10 components of 5,000 rows each, posted likewise. Each iteration
// issues or posts a fresh draft made outside the timing. Prints figures (the median among
// them); asserts nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;

namespace {

// Fresh books built once and then reused. The constructor makes count + 1 products: p-1 to p-count
// go on the document lines, and p-0 is the product a disassembly takes apart.
struct Books : bench::BenchBooks {
  std::string co, location, client;
  int products = 0;

  Books(const std::string& name, int count, int rows_each) : BenchBooks(name), products(count) {
    co = create_company();
    location = call("get_default_gestiune_id", {{"companyId", co}});
    client = call("create_contact", {{"input", {{"companyId", co}, {"contactType", "CUSTOMER"}, {"legalName", "Client"}, {"cui", "RO1234565"}}}})["id"];
    auto c = app->state()->pool->acquire();
    // One transaction covers the bulk insert. It must be committed before the valuation calls
    // below, since SQLite shows uncommitted rows only to the connection that wrote them.
    db::Transaction tx(*c);
    auto row = c->prepare(
        "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, direction, qty, unit_cost, source_type, "
        "gestiune_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'MANUAL', ?8, ?9)");
    char date[16];
    for (int p = 0; p <= count; ++p) {
      const std::string product = "p-" + std::to_string(p);
      c->exec("INSERT INTO products (id, company_id, name, stock_account) VALUES ('" + product + "', '" + co + "', 'Produs " +
              std::to_string(p) + "', '371')");
      for (int i = 0; i < rows_each; ++i) {
        // Thirty rows share a day, and a year is counted as 12 months of 28 days (336), so each
        // date is valid. Row 4999 gives d = 166, which is 2020-06-27, well before the documents'
        // 2026-12-15.
        const int d = i / 30;
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2020 + d / 336, d / 28 % 12 + 1, d % 28 + 1);
        // Receipts of 10 alternate with issues of 7.5, receipt first, so the running stock never
        // falls below zero. Each pair leaves 2.5: 2,000 rows end at 2,500 pieces and 5,000 rows at
        // 6,250.
        const bool in = i % 2 == 0;
        row.bind(1, product + "-" + std::to_string(i)).bind(2, co).bind(3, product).bind(4, std::string(date));
        row.bind(5, in ? "IN" : "OUT").bind(6, in ? "10.000000" : "7.500000");
        row.bind(7, in ? std::to_string(5 + i % 7) + ".25" : "0.00").bind(8, location);
        // Rises with i, so rows that share a date still carry distinct, increasing times.
        row.bind(9, static_cast<std::int64_t>(1700000000 + i));
        row.run();
        // SQLite refuses new bindings on a statement that has run until it is reset.
        row.reset();
      }
    }
    tx.commit();
    c->exec("ANALYZE");
    // The rows went in without value or running totals, so each card, p-0 included, is put through
    // the valuation command before anything is timed.
    for (int p = 0; p <= count; ++p)
      call("set_stock_valuation", {{"companyId", co}, {"productId", "p-" + std::to_string(p)}, {"method", "CMP"}, {"stockAccount", "371"}});
  }

  // A refused command throws with its answer, so a failure stops the run instead of being timed as
  // a quick success.
  Json call(const std::string& name, Json args) {
    auto r = cmd::invoke(*app, name, std::move(args));
    if (!r.ok) throw std::runtime_error(name + ": " + compact(r.value));
    return std::move(r.value);
  }
  // Makes a draft taking 0.5 of each product and returns its id. Nine drafts (3 iterations by 3
  // repetitions) ask for 4.5 pieces out of 2,500.
  std::string note() {
    Json lines = Json::array();
    for (int p = 1; p <= products; ++p)
      lines.push_back({{"productId", "p-" + std::to_string(p)}, {"name", "Produs"}, {"quantity", 0.5}, {"unit", "buc"}, {"unitPrice", 10}, {"vatRate", 21}, {"vatCategory", "S"}});
    return call("create_aviz", {{"input", {{"companyId", co}, {"contactId", client}, {"series", "AVZ"}, {"avizDate", "2026-12-15"}, {"gestiuneId", location}, {"lines", lines}}}})["aviz"]["id"];
  }
  // Takes 0.1 of p-0 apart into one piece of each component at 2.5, which is 25 in all for ten
  // components. The answer nests the id under "dezmembrare".
  std::string disassembly() {
    Json lines = Json::array();
    for (int p = 1; p <= products; ++p) lines.push_back({{"productId", "p-" + std::to_string(p)}, {"qty", 1}, {"unitFairValue", 2.5}});
    return call("create_dezmembrare", {{"input", {{"companyId", co}, {"gestiuneId", location}, {"dismantledProductId", "p-0"}, {"dismantledQty", 0.1}, {"dezmembrareDate", "2026-12-15"}, {"lines", lines}}}})["dezmembrare"]["id"];
  }
};

void BM_IssueANoteOf50ProductsWith2kRowsEach(benchmark::State& state) {
  // Built on the first call, before the timed loop, and kept across repetitions, so later notes
  // are issued on books that already hold the earlier ones.
  static Books b("stock-documents-aviz", 50, 2000);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string id = b.note();
    state.ResumeTiming();
    b.call("issue_aviz", {{"companyId", b.co}, {"avizId", id}});
  }
}
BENCHMARK(BM_IssueANoteOf50ProductsWith2kRowsEach)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

void BM_PostADisassemblyInto10ComponentsWith5kRowsEach(benchmark::State& state) {
  static Books b("stock-documents-dezmembrare", 10, 5000);
  for (auto _ : state) {
    // A draft can be posted once, so each iteration needs its own. The clock is stopped while it
    // is made.
    state.PauseTiming();
    const std::string id = b.disassembly();
    state.ResumeTiming();
    b.call("post_dezmembrare", {{"companyId", b.co}, {"dezmembrareId", id}});
  }
}
BENCHMARK(BM_PostADisassemblyInto10ComponentsWith5kRowsEach)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
