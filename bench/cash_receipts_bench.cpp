// Cash receipts along the bridge's road: printing one receipt (the PDF laid
// out, written and recorded) and issuing a receipt in a series that already
// holds 100,000. Prints figures (the median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;

namespace {

Json ok(bench::BenchBooks& b, const char* name, Json args) {
  auto r = cmd::invoke(*b.app, name, std::move(args));
  if (!r.ok) throw std::runtime_error(std::string(name) + ": " + compact(r.value));
  return r.value;
}

struct Books : bench::BenchBooks {
  std::string co, contact, receipt;
  Books() : BenchBooks("receipts") {
    co = create_company();
    contact = ok(*this, "create_contact",
                 {{"input", {{"companyId", co}, {"contactType", "CUSTOMER"}, {"legalName", "Țesătoria Ștefan SRL"}}}})["id"];
    receipt = ok(*this, "create_receipt",
                 {{"companyId", co},
                  {"input",
                   {{"amount", "1234.50"},
                    {"issueDate", "2026-12-15"},
                    {"contactId", contact},
                    {"notes", "Avans pentru lucrările de amenajare, conform contractului nr. 12"}}}})["id"];
    // The series of the issuing bench: 100,000 receipts before the first one timed.
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    auto ins = c->prepare(
        "INSERT INTO receipts (id, company_id, series, number, amount, currency, issue_date, payer_name, created_at) "
        "VALUES (?1, ?2, 'BIG', ?3, '100.00', 'RON', '2026-12-15', 'Plătitor', ?4)");
    for (int i = 1; i <= 100000; ++i) {
      ins.bind(1, new_id()).bind(2, co).bind(3, i).bind(4, 1700000000 + i);
      ins.run();
      ins.reset();
    }
    tx.commit();
    c->exec("ANALYZE");
  }
};

Books& books() {
  static Books b;
  return b;
}

void BM_GenerateReceiptPdf(benchmark::State& state) {
  auto& b = books();
  const Json args = {{"id", b.receipt}, {"companyId", b.co}};
  for (auto _ : state) benchmark::DoNotOptimize(ok(b, "generate_receipt_pdf", args));
}
BENCHMARK(BM_GenerateReceiptPdf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_CreateReceiptInASeriesOf100000(benchmark::State& state) {
  auto& b = books();
  const Json args = {{"companyId", b.co},
                     {"input", {{"amount", "250.00"}, {"issueDate", "2026-12-15"}, {"series", "BIG"}, {"contactId", b.contact}}}};
  for (auto _ : state) benchmark::DoNotOptimize(ok(b, "create_receipt", args));
}
BENCHMARK(BM_CreateReceiptInASeriesOf100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The same issue in a series of its own that starts empty: beside the figure
// above it shows what the 100,000 receipts before it cost (the rest is the
// commit reaching the disk).
void BM_CreateReceiptInASmallSeries(benchmark::State& state) {
  auto& b = books();
  const Json args = {{"companyId", b.co},
                     {"input", {{"amount", "250.00"}, {"issueDate", "2026-12-15"}, {"series", "MIC"}, {"contactId", b.contact}}}};
  for (auto _ : state) benchmark::DoNotOptimize(ok(b, "create_receipt", args));
}
BENCHMARK(BM_CreateReceiptInASmallSeries)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
