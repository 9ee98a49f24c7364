// The products screen on a catalogue of 20,000 products made through
// create_product: the whole list as the screen asked it before (list_products)
// against one page of fifty with its counts (list_products_paged), unfiltered
// and with a search that matches a few; beside them the floor, the page's rows
// read by sqlite3 through the database layer; and a picker's search of two
// letters and of texts that few products hold. Counter: the answer's bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;

namespace {

constexpr int kProducts = 20000;

struct Books : bench::BenchBooks {
  std::string co;
  Books() : BenchBooks("products") {
    co = create_company();
    for (int i = 0; i < kProducts; ++i) {
      char name[64], code[32];
      std::snprintf(name, sizeof name, "Articol %05d %s", i, i % 7 == 0 ? "Șurub" : "Piesă");
      std::snprintf(code, sizeof code, "ART-%05d", i);
      Json in = {{"name", name}, {"code", code}, {"unitPrice", "12.50"}};
      if (i % 10 == 0) in["active"] = false;
      auto r = cmd::invoke(*app, "create_product", {{"companyId", co}, {"input", in}});
      if (!r.ok) throw std::runtime_error("create_product: " + compact(r.value));
    }
  }
};

Books& books() {
  static Books b;
  return b;
}

void run(benchmark::State& st, const char* command, const Json& args) {
  auto& b = books();
  const std::string answer = b.time(st, command, args);
  st.counters["bytes"] = static_cast<double>(answer.size());
}

void BM_ProductsWholeList(benchmark::State& st) { run(st, "list_products", {{"companyId", books().co}}); }
BENCHMARK(BM_ProductsWholeList)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// /search:0 the first page, /search:1 the first page of "surub 0001" (diacritics aside).
void BM_ProductsPage(benchmark::State& st) {
  Json args = {{"companyId", books().co}, {"activeOnly", false}, {"offset", 0}, {"limit", 50}};
  args["query"] = st.range(0) != 0 ? Json("surub 0001") : Json(nullptr);
  run(st, "list_products_paged", args);
}
BENCHMARK(BM_ProductsPage)->ArgName("search")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

void BM_FloorProductsPage(benchmark::State& st) {
  auto& b = books();
  auto c = b.app->state()->pool->acquire();
  for (auto _ : st) {
    auto q = c->prepare("SELECT * FROM products WHERE company_id = ?1 ORDER BY name, id LIMIT 50");
    q.bind(1, b.co);
    while (q.step()) {
    }
    auto n = c->prepare("SELECT COUNT(*), SUM(active <> 0) FROM products WHERE company_id = ?1");
    n.bind(1, b.co);
    n.step();
  }
}
BENCHMARK(BM_FloorProductsPage)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// A picker's two letters: "ar" is in every product's name ("Articol"), "su" in one in seven
// ("Șurub"). /palette:0 the picker's page of fifty, /palette:1 the command palette's five;
// BM_ProductsTwoLettersWholeMatch is what search_products answered before it had a page.
void BM_ProductsPickerSearch(benchmark::State& st) {
  const char* text = st.range(0) == 0 ? "ar" : "su";
  run(st, "search_products", {{"companyId", books().co}, {"query", text}, {"limit", st.range(1) != 0 ? 5 : 50}});
}
BENCHMARK(BM_ProductsPickerSearch)->ArgNames({"su", "palette"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ProductsTwoLettersWholeMatch(benchmark::State& st) {
  run(st, "list_products", {{"companyId", books().co}, {"query", st.range(0) == 0 ? "ar" : "su"}});
}
BENCHMARK(BM_ProductsTwoLettersWholeMatch)->ArgName("su")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// A picker's text that few products hold, its page of fifty: /text:0 "00123" (one name and
// one code), /text:1 "ol 1999" (the last ten names of the catalogue, so a walk in name order
// reads it all), /text:2 "ART-0001" (ten codes), /text:3 "surub 0001" (none: no name holds it);
// BM_ProductsFewWholeMatch is the same text asked alone, every match in one array.
const char* few_text(std::int64_t i) {
  static const char* const kTexts[] = {"00123", "ol 1999", "ART-0001", "surub 0001"};
  return kTexts[i];
}
void BM_ProductsPickerFew(benchmark::State& st) {
  run(st, "search_products", {{"companyId", books().co}, {"query", few_text(st.range(0))}, {"limit", 50}});
}
BENCHMARK(BM_ProductsPickerFew)->ArgName("text")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ProductsFewWholeMatch(benchmark::State& st) {
  run(st, "search_products", {{"companyId", books().co}, {"query", few_text(st.range(0))}});
}
BENCHMARK(BM_ProductsFewWholeMatch)->ArgName("text")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
