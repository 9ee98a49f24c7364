// The contract list of a company with 5,000 contracts, its template list with
// 2,000 templates of 20 lines, through the dispatcher as the pages call them;
// and the reading and pricing of a 50-line template as the daily run does it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/startup.h"
#include "commands/registry.h"
#include "contracts/template_lines.h"
#include "db/sqlite.h"
#include "invoices/lines.h"
#include "state/app.h"
#include "state/session.h"
#include "support/allocator.h"
#include "support/clock.h"
#include "support/ids.h"

using namespace tavorin;

namespace {

// Times two list commands over one temporary set of books, and a pricing run that works from text
// alone and needs no books. The first list benchmark to run builds the books and the other reuses
// them. The company and its customer go in through the dispatcher, the contracts and templates
// straight into their tables. Both list runs first check an untimed answer against the seeded
// count, so these constants are row counts and expected answer lengths at once.
constexpr int kContracts = 5000;
constexpr int kTemplates = 2000;

std::string lines_text(int n) {
  Json a = Json::array();
  for (int i = 0; i < n; ++i)
    a.push_back({{"name", "Serviciu " + std::to_string(i)}, {"quantity", 1 + i % 3}, {"unit", "buc"},
                 {"unitPrice", 10.5 + i}, {"vatRate", i % 4 == 0 ? 0 : (i % 2 ? 21 : 11)},
                 {"vatCategory", i % 4 == 0 ? "AE" : "S"}, {"cpvCode", nullptr}});
  return a.dump();
}

struct Books {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavorin-contracts-bench-" + new_id());
  std::unique_ptr<App> app;
  std::string company_id;

  // Needs a running backend and an admin session before the first command is invoked. A failed
  // command throws, so no benchmark runs on half-made books.
  Books() {
    AppConfig cfg;
    cfg.data_dir = dir;
    app = std::make_unique<App>(cfg);
    initialize_backend(*app);
    app->state()->session->start(kRoleAdmin, "bench", now_unix());
    Json company = {{"cui", "RO12345674"}, {"legalName", "Firma Mea SRL"}, {"address", "Str. 1"},
                    {"city", "Cluj"}, {"county", "Cluj"}};
    auto r = cmd::invoke(*app, "create_company", {{"input", company}});
    if (!r.ok) throw std::runtime_error("create_company: " + compact(r.value));
    company_id = r.value["id"];
    auto k = cmd::invoke(*app, "create_contact",
                         {{"input", {{"companyId", company_id}, {"contactType", "CUSTOMER"}, {"legalName", "Client"}}}});
    if (!k.ok) throw std::runtime_error("create_contact: " + compact(k.value));
    const std::string client = k.value["id"];
    const std::string lines = lines_text(20);
    auto c = app->state()->pool->acquire();
    // One transaction spans both insert loops; without it SQLite would commit each of the 7,000
    // rows on its own.
    db::Transaction tx(*c);
    auto kst = c->prepare(
        "INSERT INTO contracts (id, company_id, contact_id, number, title, start_date, status, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'active', ?7, ?7)");
    for (int i = 0; i < kContracts; ++i) {
      char date[16];
      // Days stop at 28, so the date exists in every month. For i = 13 the text is 2026-02-14.
      std::snprintf(date, sizeof date, "20%02d-%02d-%02d", 20 + i % 7, 1 + i % 12, 1 + i % 28);
      kst.bind(1, new_id()).bind(2, company_id).bind(3, client).bind(4, "C-" + std::to_string(i))
          .bind(5, "Contract de prestări servicii " + std::to_string(i)).bind(6, date).bind(7, now_unix() + i);
      kst.run();
      // SQLite wants a stepped statement reset before new values are bound to it.
      kst.reset();
    }
    auto rst = c->prepare(
        "INSERT INTO recurring_invoices (id, company_id, template_name, client_id, frequency, next_issue_date, "
        "day_of_month, series, lines_json) VALUES (?1, ?2, ?3, ?4, 'monthly', ?5, 5, 'AB', ?6)");
    for (int i = 0; i < kTemplates; ++i) {
      char date[16];
      std::snprintf(date, sizeof date, "2027-%02d-%02d", 1 + i % 12, 1 + i % 28);
      // All templates share the same 20-line text, built once before the loops.
      rst.bind(1, new_id()).bind(2, company_id).bind(3, "Abonament " + std::to_string(i)).bind(4, client)
          .bind(5, date).bind(6, lines);
      rst.run();
      rst.reset();
    }
    tx.commit();
  }
  ~Books() {
    // The App goes first because its database lives under dir; left to member destruction, it
    // would still be alive while the directory is being removed.
    app.reset();
    std::filesystem::remove_all(dir);
  }
};

Books& books() {
  // The program settles its allocator first thing in main; so does the bench.
  static const bool tuned = (support::tune_allocator(), true);
  (void)tuned;
  // Initialised after the static above, so the allocator is tuned before the books allocate
  // anything.
  static Books b;
  return b;
}

void run(benchmark::State& st, const char* name, std::size_t want) {
  auto& b = books();
  const Json args = {{"companyId", b.company_id}};
  const auto first = cmd::invoke(*b.app, name, args);
  if (!first.ok || first.value.size() != want) {
    st.SkipWithError((std::string(name) + " answered otherwise").c_str());
    return;
  }
  // The argument text is made once; the timed part is the raw call with that text and the turning
  // of its answer into wire text.
  const std::string body = compact(args);
  for (auto _ : st) {
    auto text = cmd::wire_text(cmd::invoke_raw(*b.app, name, body));
    benchmark::DoNotOptimize(text);
  }
}

void BM_ListContracts(benchmark::State& st) { run(st, "list_contracts", kContracts); }
BENCHMARK(BM_ListContracts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ListRecurringInvoices(benchmark::State& st) { run(st, "list_recurring_invoices", kTemplates); }
BENCHMARK(BM_ListRecurringInvoices)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ReadAndPriceTemplateLines(benchmark::State& st) {
  const std::string text = lines_text(50);
  for (auto _ : st) {
    // Parses the text afresh on every pass, so reading is timed along with pricing.
    const auto read = contracts::read_template_lines(text);
    auto totals = invoicing::compute_document_totals(contracts::template_line_inputs(read.kept), "2026-12-15");
    benchmark::DoNotOptimize(totals);
  }
}
BENCHMARK(BM_ReadAndPriceTemplateLines)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
