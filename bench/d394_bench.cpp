// D394 and the purchase journal of busy months, on books made through the
// program's writers (bench_busy_month.h): 10,000 issued invoices of three
// lines and 5,000 received invoices of three lines in March 2026 over a year
// of other invoices, 20,000 products and 2,500 partners, and 40,000 received
// invoices in April 2026. Timed through the dispatcher as the page calls
// them: the summary (compute_d394), the official export with the validator's
// stand-in (tavorin_fake_duk, beside this program), and the purchase journal,
// with the process's peak memory after it. The summary is timed again on ten
// times the catalogue and on ten years of history, beside its floor (the
// month's lines summed by partner and rate in plain SQL). The books are kept
// under build/bench-books/ once made. Prints figures; asserts nothing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_busy_month.h"
#include "state/app.h"

using namespace tavorin;

namespace {

bench::BookShape d394_shape() { return bench::base_shape(); }

struct Books : bench::BusyMonthBooks {
  Books() : BusyMonthBooks(d394_shape()) { use_duk_stand_in("D394Validator.jar"); }
};

Books& books() {
  static Books b;
  return b;
}

const Json kMarch = {{"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}};

Json march_of(const std::string& co) {
  Json a = kMarch;
  a["companyId"] = co;
  return a;
}

void BM_ComputeD394(benchmark::State& st) {
  books().time(st, "compute_d394", march_of(books().co), "\"purchaseUnparsedCount\"");
}
BENCHMARK(BM_ComputeD394)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ExportD394Official(benchmark::State& st) {
  auto& b = books();
  const Json sub = {{"tipD394", "L"}, {"caen", "6201"}, {"telefon", "0740000000"}, {"denR", "Ana Pop"},
                    {"functieReprez", "DIRECTOR"}, {"adresaR", ""}, {"denIntocmit", ""}};
  books().time(st, "export_d394_official",
      {{"companyId", b.co},
       {"periodFrom", "2026-03-01"},
       {"periodTo", "2026-03-31"},
       {"submission", sub},
       {"destPath", (b.out / "d394.xml").string()},
       {"skipDukOverride", false}},
      "\"written\":true");
}
BENCHMARK(BM_ExportD394Official)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ExportPurchaseJournal40k(benchmark::State& st) {
  auto& b = books();
  books().time(st, "export_purchase_journal",
      {{"companyId", b.co}, {"dateFrom", "2026-04-01"}, {"dateTo", "2026-04-30"},
       {"destPath", (b.out / "jurnal.csv").string()}},
      "jurnal.csv");
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  st.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ExportPurchaseJournal40k)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// compute_d394 of the same month on the three books, side by side, each
// beside its floor: a cost that grows with the catalogue or the history shows
// as a ratio above 1.
void BM_ComputeD394ByCatalogueAndHistory(benchmark::State& state) {
  for (auto _ : state) {
    struct Shape {
      const char* what;
      bench::BookShape shape;
      double ms = 0, floor = 0;
    };
    std::vector<Shape> shapes = {{"20,000 products, 1 year of history", d394_shape()},
                                 {"200,000 products (x10)", bench::catalogue_x10_shape()},
                                 {"10 years of history (x10)", bench::ten_year_shape()}};
    for (auto& s : shapes) {
      state.PauseTiming();
      // The first are the other benchmarks' books.
      std::unique_ptr<bench::BusyMonthBooks> other;
      if (&s != &shapes[0]) other = std::make_unique<bench::BusyMonthBooks>(s.shape);
      bench::BusyMonthBooks& on = other ? *other : books();
      state.ResumeTiming();
      const std::string body = compact(march_of(on.co));
      std::vector<double> t;
      for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = cmd::invoke_raw(*on.app, "compute_d394", body);
        benchmark::DoNotOptimize(r);
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
      std::sort(t.begin(), t.end());
      s.ms = t[2];
      s.floor = on.d394_floor(on.busy_month());
    }
    std::ifstream load("/proc/loadavg");
    std::string l1, l5, l15;
    load >> l1 >> l5 >> l15;
    std::fprintf(stderr, "\ncompute_d394 of March 2026 (10,000 issued, 5,000 received; goal < 200 ms), load %s %s %s:\n",
                 l1.c_str(), l5.c_str(), l15.c_str());
    for (const auto& s : shapes)
      std::fprintf(stderr, "  %-40s %8.1f ms (x%.2f)   floor %6.1f ms (x%.1f of it)\n", s.what, s.ms,
                   s.ms / shapes[0].ms, s.floor, s.ms / s.floor);
    state.counters["ms"] = shapes[0].ms;
    state.counters["catalogue_x10_ratio"] = shapes[1].ms / shapes[0].ms;
    state.counters["history_x10_ratio"] = shapes[2].ms / shapes[0].ms;
  }
}
BENCHMARK(BM_ComputeD394ByCatalogueAndHistory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
