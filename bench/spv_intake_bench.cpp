// The SPV intake alone: received invoices put in a local fake ANAF's SPV inbox
// and taken in by anaf_sync_spv on fresh books, as bench_received.h does for
// the ledger reports' books; the figure is messages taken in a second.
// TAVORIN_BENCH_SPV_COUNT=<n> sets how many (5,000 by default).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench_books.h"
#include "bench_received.h"

using namespace tavorin;

namespace {

int spv_count() {
  const char* v = std::getenv("TAVORIN_BENCH_SPV_COUNT");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 5000;
}

void BM_SpvIntake(benchmark::State& st) {
  for (auto _ : st) {
    bench::BenchBooks books("spv-intake");
    const std::string company = books.create_company();
    bench::ReceivedPlan plan;
    plan.count = spv_count();
    const auto r = bench::receive_through_spv(*books.app, company, "RO12345674", "Firma Mea SRL", plan);
    if (r.kept != r.messages) st.SkipWithError("not every message was kept");
    st.counters["messages"] = r.messages;
    st.counters["intake_s"] = r.sync_seconds;
    st.counters["per_s"] = r.messages / r.sync_seconds;
    std::fprintf(stderr, "  %d messages in %.1f s: %.0f a second\n", r.messages, r.sync_seconds,
                 r.messages / r.sync_seconds);
  }
}
BENCHMARK(BM_SpvIntake)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
