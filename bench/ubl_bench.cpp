// Writing and checking a 100-line invoice document.
#include <benchmark/benchmark.h>

#include "../tests/conformance/ubl_cases.h"
#include "ubl/cius_ro.h"
#include "ubl/reader.h"
#include "ubl/structure.h"
#include "ubl/writer.h"

namespace {

tavorin::ubl::InvoiceXmlInput hundred_lines() {
  std::vector<tavorin::testcases::LineSpec> specs;
  for (int i = 0; i < 100; ++i)
    specs.push_back({"Articol " + std::to_string(i + 1) + " — piesă de schimb & accesorii", std::to_string(1 + i % 7),
                     i % 3 ? "buc" : "kg", std::to_string(10 + i) + ".45", i % 4 ? "21" : "11", "S"});
  return tavorin::testcases::make_invoice(specs, "EUR", 4.9752);
}

void BM_UblWrite100Lines(benchmark::State& state) {
  const auto in = hundred_lines();
  for (auto _ : state) benchmark::DoNotOptimize(tavorin::ubl::build_invoice_xml(in));
}
BENCHMARK(BM_UblWrite100Lines)->Unit(benchmark::kMicrosecond);

void BM_UblCiusRoCheck100Lines(benchmark::State& state) {
  const auto in = hundred_lines();
  for (auto _ : state) benchmark::DoNotOptimize(tavorin::ubl::validate_cius_ro(in));
}
BENCHMARK(BM_UblCiusRoCheck100Lines)->Unit(benchmark::kMicrosecond);

void BM_UblStructureCheck100Lines(benchmark::State& state) {
  const std::string xml = tavorin::ubl::build_invoice_xml(hundred_lines());
  for (auto _ : state) benchmark::DoNotOptimize(tavorin::ubl::check_invoice_xml_structure(xml));
}
BENCHMARK(BM_UblStructureCheck100Lines)->Unit(benchmark::kMicrosecond);

void BM_UblRead100Lines(benchmark::State& state) {
  const std::string xml = tavorin::ubl::build_invoice_xml(hundred_lines());
  for (auto _ : state) benchmark::DoNotOptimize(tavorin::ubl::parse_received_invoice_xml(xml, "2026-12-15"));
}
BENCHMARK(BM_UblRead100Lines)->Unit(benchmark::kMicrosecond);

}  // namespace
