// Writing and checking a 100-line invoice document, and the draft check of a
// 300-line invoice: the rules alone, and validate_invoice_draft through the
// dispatcher (read, document, structure check and rules). Prints figures
// (the medians of five runs for the 300 lines); asserts nothing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/startup.h"
#include "commands/registry.h"
#include "state/app.h"
#include "state/session.h"
#include "support/allocator.h"
#include "support/clock.h"
#include "support/ids.h"

#include "../tests/conformance/ubl_cases.h"
#include "ubl/cius_ro.h"
#include "ubl/reader.h"
#include "ubl/structure.h"
#include "ubl/writer.h"

using namespace tavorin;

namespace {

tavorin::ubl::InvoiceXmlInput hundred_lines() {
  std::vector<tavorin::testcases::LineSpec> specs;
  for (int i = 0; i < 100; ++i)
    specs.push_back({"Articol " + std::to_string(i + 1) + " — piesă de schimb & accesorii", std::to_string(1 + i % 7),
                     i % 3 ? "buc" : "kg", std::to_string(10 + i) + ".45", i % 4 ? "21" : "11", "S"});
  return tavorin::testcases::make_invoice(specs, "EUR", 4.9752);
}

void BM_UblWrite100Lines(benchmark::State& state) {
  // Built before the loop, so only the writing is timed. DoNotOptimize keeps the compiler from
  // dropping a result nobody reads.
  const auto in = hundred_lines();
  for (auto _ : state) benchmark::DoNotOptimize(tavorin::ubl::build_invoice_xml(in));
}
BENCHMARK(BM_UblWrite100Lines)->Unit(benchmark::kMicrosecond);

void BM_UblCiusRoCheck100Lines(benchmark::State& state) {
  const auto in = hundred_lines();
  // The rules read the input structure, not the XML, so no document is written here.
  for (auto _ : state) benchmark::DoNotOptimize(tavorin::ubl::validate_cius_ro(in));
}
BENCHMARK(BM_UblCiusRoCheck100Lines)->Unit(benchmark::kMicrosecond);

void BM_UblStructureCheck100Lines(benchmark::State& state) {
  // The document is written once, ahead of the timed loop, and each pass checks the same text.
  const std::string xml = tavorin::ubl::build_invoice_xml(hundred_lines());
  for (auto _ : state) benchmark::DoNotOptimize(tavorin::ubl::check_invoice_xml_structure(xml));
}
BENCHMARK(BM_UblStructureCheck100Lines)->Unit(benchmark::kMicrosecond);

void BM_UblRead100Lines(benchmark::State& state) {
  const std::string xml = tavorin::ubl::build_invoice_xml(hundred_lines());
  for (auto _ : state) benchmark::DoNotOptimize(tavorin::ubl::parse_received_invoice_xml(xml, "2026-12-15"));
}
BENCHMARK(BM_UblRead100Lines)->Unit(benchmark::kMicrosecond);

// 300 lines at both rates, prices with up to three decimals, a Bucharest
// buyer and a foreign currency, so every rule has something to look at.
tavorin::ubl::InvoiceXmlInput three_hundred_lines() {
  std::vector<tavorin::testcases::LineSpec> specs;
  for (int i = 0; i < 300; ++i)
    specs.push_back({"Articol " + std::to_string(i + 1) + " — piesă de schimb", std::to_string(1 + i % 9),
                     i % 3 ? "buc" : "kg", std::to_string(3 + i) + "." + std::to_string(100 + i % 900), i % 4 ? "21" : "11",
                     "S"});
  auto in = tavorin::testcases::make_invoice(specs, "EUR", 4.9752);
  // The buyer is changed after make_invoice, which is given only the lines, the currency and the
  // rate.
  in.customer.address = "Calea Victoriei 1, Sector 1";
  in.customer.city = "București";
  in.customer.county = "București";
  return in;
}

void BM_UblCiusRoCheck300Lines(benchmark::State& state) {
  const auto in = three_hundred_lines();
  for (auto _ : state) benchmark::DoNotOptimize(tavorin::ubl::validate_cius_ro(in));
}
// Five repetitions are run and only their aggregates, the median among them, are printed.
BENCHMARK(BM_UblCiusRoCheck300Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What the draft check does once the records are read: the document, its
// structure check and the rules.
void BM_UblDraftCheckInMemory300Lines(benchmark::State& state) {
  const auto in = three_hundred_lines();
  // The document is written anew in each pass because its cost belongs to the figure. Both checks
  // run whatever the first one finds.
  for (auto _ : state) {
    const std::string xml = tavorin::ubl::build_invoice_xml(in);
    benchmark::DoNotOptimize(tavorin::ubl::check_invoice_xml_structure(xml));
    benchmark::DoNotOptimize(tavorin::ubl::validate_cius_ro(in));
  }
}
BENCHMARK(BM_UblDraftCheckInMemory300Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A stored 300-line draft checked as the invoice editor asks for it.
struct DraftBooks {
  // A new id in the name gives each run its own directory. The constructor hands this path to the
  // App, and the destructor deletes it.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavorin-ubl-bench-" + tavorin::new_id());
  std::unique_ptr<tavorin::App> app;
  std::string invoice_id;

  DraftBooks() {
    using namespace tavorin;
    // The program settles its allocator first thing in main; so does the bench.
    support::tune_allocator();
    // The data directory has to be in the configuration before the App is made from it. The
    // backend is then initialized and an admin session started before any command is invoked.
    AppConfig cfg;
    cfg.data_dir = dir;
    app = std::make_unique<App>(cfg);
    initialize_backend(*app);
    app->state()->session->start(kRoleAdmin, "bench", now_unix());
    {
      // The inner block ends the use of this connection before create_invoice_draft runs on the
      // same books. The company goes in first, as the contact refers to it by id.
      auto c = app->state()->pool->acquire();
      c->exec("INSERT INTO companies (id, cui, legal_name, address, city, county, country, vat_payer, iban) VALUES "
              "('bench-co', 'RO12345674', 'Alfa Software SRL', 'Str. Memorandumului 28', 'Cluj-Napoca', 'Cluj', 'RO', "
              "1, 'RO49AAAA1B31007593840000')");
      c->exec("INSERT INTO contacts (id, company_id, contact_type, cui, legal_name, vat_payer, address, city, county, "
              "country) VALUES ('bench-ct', 'bench-co', 'CUSTOMER', 'RO18547290', 'Beta Comerț SA', 1, "
              "'Calea Victoriei 1, Sector 1', 'București', 'București', 'RO')");
    }
    Json lines = Json::array();
    // The same quantities, units and rates as in three_hundred_lines, but as JSON numbers. The
    // prices differ: 3.125, 4.125 and so on, which binary floating point holds exactly.
    for (int i = 0; i < 300; ++i)
      lines.push_back({{"name", "Articol " + std::to_string(i + 1) + " — piesă de schimb"},
                       {"quantity", 1 + i % 9},
                       {"unit", i % 3 ? "buc" : "kg"},
                       {"unitPrice", 3.125 + i},
                       {"vatRate", i % 4 ? 21 : 11},
                       {"vatCategory", "S"}});
    const Json input = {{"companyId", "bench-co"}, {"contactId", "bench-ct"}, {"series", "BENCH"},
                        {"issueDate", "2026-12-15"}, {"dueDate", "2027-01-14"}, {"currency", "EUR"},
                        {"exchangeRate", 4.9752}, {"paymentMeansCode", "42"}, {"lines", lines}};
    auto r = cmd::invoke(*app, "create_invoice_draft", {{"input", input}});
    // A refused draft throws, so no check is timed without a stored invoice.
    if (!r.ok) throw std::runtime_error(compact(r.value));
    invoice_id = r.value["id"];
  }
  ~DraftBooks() {
    // The App goes before its directory is deleted, so that its files are no longer in use. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_ValidateInvoiceDraft300Lines(benchmark::State& state) {
  // Static, because the library calls this function several times: the books are set up on the
  // first call, outside the timed loop, and shared by all repetitions.
  static DraftBooks books;
  const tavorin::Json args = {{"id", books.invoice_id}, {"companyId", "bench-co"}};
  for (auto _ : state) {
    auto r = tavorin::cmd::invoke(*books.app, "validate_invoice_draft", args);
    // A refused command or an invalid draft marks the run as failed, with the answer as its
    // message, instead of passing for a normal figure.
    if (!r.ok || r.value["isValid"] != true) state.SkipWithError(compact(r.value).c_str());
  }
}
// Real time is used, so waiting and work on other threads count too, not just this thread's CPU
// time.
BENCHMARK(BM_ValidateInvoiceDraft300Lines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
