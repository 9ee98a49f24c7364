// The partner list and the type-ahead search of one company with 50,000
// partners, through the guard and the dispatcher as the page calls them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/startup.h"
#include "commands/registry.h"
#include "db/sqlite.h"
#include "state/app.h"
#include "state/session.h"
#include "support/allocator.h"
#include "support/clock.h"
#include "support/fiscal_code.h"
#include "support/ids.h"

using namespace tavorin;

namespace {

constexpr int kPartners = 50000;

const char* const kWords[] = {"Alfa", "Delta", "Nord", "Vest", "Agro", "Construct", "Trans", "Impex", "Med", "Soft"};

struct Partners {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavorin-contacts-bench-" + new_id());
  std::unique_ptr<App> app;
  std::string company_id;
  std::set<std::string> checked;  // calls whose answer was checked

  Partners() {
    AppConfig cfg;
    cfg.data_dir = dir;
    app = std::make_unique<App>(cfg);
    initialize_backend(*app);
    app->state()->session->start(kRoleAdmin, "bench", now_unix());
    Json company = Json::object();
    company["cui"] = "RO12345674";
    company["legalName"] = "Firma Mea SRL";
    company["address"] = "Str. 1";
    company["city"] = "Cluj";
    company["county"] = "Cluj";
    auto r = cmd::invoke(*app, "create_company", {{"input", company}});
    if (!r.ok) throw std::runtime_error("create_company: " + compact(r.value));
    company_id = r.value["id"];

    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    auto st = c->prepare(
        "INSERT INTO contacts (id, company_id, contact_type, cui, cui_key, legal_name, vat_payer, address, city, "
        "county, country, email, phone, iban, created_at, updated_at) VALUES (?1, ?2, 'CUSTOMER', ?3, ?4, ?5, 1, "
        "'Str. Exemplu nr. 10', 'Cluj-Napoca', 'CJ', 'RO', ?6, '0744000000', 'RO49AAAA1B31007593840000', ?7, ?7)");
    for (int i = 0; i < kPartners; ++i) {
      const std::string n = std::to_string(1000000 + i);
      const std::string cui = (i % 2 ? "RO" : "") + n;
      const std::string name = std::string(kWords[i % 10]) + " " + kWords[(i / 10) % 10] + " " + n + " SRL";
      st.bind(1, new_id())
          .bind(2, company_id)
          .bind(3, cui)
          .bind(4, fiscal::cui_match_key(cui))
          .bind(5, name)
          .bind(6, "office" + n + "@exemplu.ro")
          .bind(7, now_unix());
      st.run();
      st.reset();
    }
    tx.commit();
  }
  ~Partners() {
    app.reset();
    std::filesystem::remove_all(dir);
  }
};

Partners& partners() {
  // The program settles its allocator first thing in main; so does the bench.
  static const bool tuned = (support::tune_allocator(), true);
  (void)tuned;
  static Partners p;
  return p;
}

// Timed on the bridge's road: the body as the page sends it, the reply as the text
// that goes back. The answer is checked once, outside the timing.
void run(benchmark::State& st, const char* name, const Json& args, std::size_t want) {
  auto& p = partners();
  const std::string body = compact(args);
  // Checked once, not at every repetition: reading 25 MB back into a tree is no part of the call.
  if (p.checked.insert(name + body).second) {
    const auto first = cmd::invoke(*p.app, name, args);
    const Json& rows = first.value.is_object() ? first.value["items"] : first.value;
    if (!first.ok || rows.size() != want) {
      st.SkipWithError((std::string(name) + " answered otherwise: " + compact(first.value).substr(0, 200)).c_str());
      return;
    }
  }
  for (auto _ : st) {
    auto text = cmd::wire_text(cmd::invoke_raw(*p.app, name, body));
    benchmark::DoNotOptimize(text);
  }
}

// A type-ahead query that a handful of partners match (by name).
void BM_SearchContactsByName(benchmark::State& st) {
  run(st, "search_contacts", {{"query", "Nord 10012"}, {"companyId", partners().company_id}}, 10);
}
BENCHMARK(BM_SearchContactsByName)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->MeasureProcessCPUTime();

// A query that matches one partner by its code.
void BM_SearchContactsByCode(benchmark::State& st) {
  run(st, "search_contacts", {{"query", "RO1049999"}, {"companyId", partners().company_id}}, 1);
}
BENCHMARK(BM_SearchContactsByCode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->MeasureProcessCPUTime();

// A picker's two letters that every partner matches ("SRL"): its page of fifty, and the
// whole match that search_contacts answered before it had a page.
void BM_SearchContactsTwoLetters(benchmark::State& st) {
  run(st, "search_contacts", {{"query", "sr"}, {"companyId", partners().company_id}, {"limit", 50}}, 50);
}
BENCHMARK(BM_SearchContactsTwoLetters)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->MeasureProcessCPUTime();

// A picker's page of fifty for a text that few partners hold: /text:0 ten names ("Nord
// 10012"), /text:1 one code ("RO1049999"), /text:2 ten names at the end of the name order
// ("Vest Soft 1049"), /text:3 none ("stefan").
void BM_SearchContactsPageFew(benchmark::State& st) {
  static const char* const kTexts[] = {"Nord 10012", "RO1049999", "Vest Soft 1049", "stefan"};
  static const std::size_t kWant[] = {10, 1, 10, 0};
  const auto i = static_cast<std::size_t>(st.range(0));
  run(st, "search_contacts", {{"query", kTexts[i]}, {"companyId", partners().company_id}, {"limit", 50}}, kWant[i]);
}
BENCHMARK(BM_SearchContactsPageFew)->ArgName("text")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->MeasureProcessCPUTime();

void BM_ListContactsTwoLetters(benchmark::State& st) {
  Json filter = Json::object();
  filter["companyId"] = partners().company_id;
  filter["query"] = "sr";
  run(st, "list_contacts", {{"filter", filter}}, kPartners);
}
BENCHMARK(BM_ListContactsTwoLetters)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->MeasureProcessCPUTime();

// The whole list of the company.
void BM_ListContacts(benchmark::State& st) {
  Json filter = Json::object();
  filter["companyId"] = partners().company_id;
  run(st, "list_contacts", {{"filter", filter}}, kPartners);
}
BENCHMARK(BM_ListContacts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
