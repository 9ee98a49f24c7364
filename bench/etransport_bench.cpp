// e-Transport against the local fake ANAF: etransport_submit end to end
// (checks, XML, fingerprint, twin check and mark, token, upload over HTTPS,
// recording), each iteration a declaration of its own vehicle; and the
// status pass over 2,000 accepted rows (one status question per row, a new
// connection per request).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "anaf/token_keychain.h"
#include "bench_books.h"
#include "db/pool.h"
#include "etransport/etransport.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"
#include "support/dates.h"

namespace {

using namespace tavorin;

// Runs e-Transport commands against a fake ANAF held in the same process. Each benchmark builds
// its own Books, which join the fake server, a temporary database, an in-memory credential store
// and a token for company c-1. Declarations differ by vehicle number, and both benchmarks send
// them through the submit command. The status benchmark uses those submissions as seed, then calls
// the pass directly instead of through the dispatcher.
void exec_sql(App& app, const std::string& sql) {
  auto c = app.state()->pool->acquire();
  c->exec(sql);
}

// Two fields of the template are overwritten: declaration(7) carries vehicle B7ABC, and the
// transport date is today's, so the declaration doesn't age with the source.
Json declaration(int n) {
  Json d = Json::parse(R"({
    "codDeclarant": "RO12345674", "codTipOperatiune": "30",
    "goods": [{"codScopOperatiune": "101", "codTarifar": "1001", "denumireMarfa": "Grâu", "cantitate": 1000,
               "codUnitateMasura": "KGM", "greutateNeta": 1000, "greutateBruta": 1020, "valoareLeiFaraTva": 15000}],
    "partner": {"codTara": "RO", "cod": "18547290", "denumire": "Beta Comerț SA"},
    "transport": {"nrVehicul": "B1ABC", "codTaraOrgTransport": "RO", "codOrgTransport": "12345674",
                  "denumireOrgTransport": "Alfa Software SRL", "dataTransport": ""},
    "locStart": {"codJudet": 12, "denumireLocalitate": "Cluj-Napoca", "denumireStrada": "Str. Memorandumului"},
    "locFinal": {"codJudet": 22, "denumireLocalitate": "Iași", "denumireStrada": "Bd. Independenței"},
    "documents": [{"tipDocument": "20", "numarDocument": "FCT-0007", "dataDocument": "2026-12-15"}]})");
  d["transport"]["nrVehicul"] = "B" + std::to_string(n) + "ABC";
  d["transport"]["dataTransport"] = dates::local_today_text();
  return d;
}

// The fake is declared before the books, so it is constructed first and outlives them on
// destruction.
struct Books {
  fakes::FakeAnaf anaf;
  bench::BenchBooks books{"etransport"};
  Books() {
    anaf.apply_env();
    // Installed before the token bundle is stored below; keep that order.
    platform::set_credential_store(std::make_shared<platform::MemoryCredentialStore>());
    exec_sql(*books.app, "INSERT INTO companies (id, cui, legal_name, address, city, county, country, is_active) VALUES "
                         "('c-1', 'RO12345674', 'Alfa Software SRL', 'Str. Memorandumului 28', 'Cluj-Napoca', 'Cluj', "
                         "'RO', 1)");
    // The access token is given a day (86,400 seconds) to live, far longer than a run. The id must
    // match the company row inserted above.
    anaf::store_token_bundle({"bench-access", "bench-refresh", now_unix() + 86400}, "c-1");
  }
};

void BM_EtransportSubmit(benchmark::State& st) {
  Books b;
  App& app = *b.books.app;
  int n = 0;
  for (auto _ : st) {
    // The counter is raised before use, so the 20 submissions of a run carry vehicles 1 to 20 and
    // none repeats an earlier one.
    auto r = cmd::invoke(app, "etransport_submit", {{"companyId", "c-1"}, {"declaration", declaration(++n)}, {"testMode", true}});
    if (!r.ok) {
      st.SkipWithError(("etransport_submit: " + r.value.dump()).c_str());
      break;
    }
  }
}
BENCHMARK(BM_EtransportSubmit)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EtransportStatusPass2000(benchmark::State& st) {
  Books b;
  App& app = *b.books.app;
  // 2,000 accepted uploads the fake knows, each SUBMITTED and due.
  for (int i = 0; i < 2000; ++i) {
    // Seeds through the real command, so that the fake has received each upload it will later be
    // asked about.
    auto r = cmd::invoke(app, "etransport_submit", {{"companyId", "c-1"}, {"declaration", declaration(i)}, {"testMode", true}});
    if (!r.ok) {
      st.SkipWithError(("seeding: " + r.value.dump()).c_str());
      return;
    }
  }
  b.anaf.set_et_default_states({"in prelucrare"});  // every row stays open, so every pass asks again
  for (auto _ : st) {
    st.PauseTiming();
    // Clears the time of the last check so that all rows are due again; done with the clock
    // stopped.
    exec_sql(app, "UPDATE etransport_declarations SET status_checked_at = NULL");
    st.ResumeTiming();
    bool quota = false;
    const auto n = etransport::status_pass_for_company(app, *app.state()->pool, *app.state()->token_refresh_lock, "c-1", quota);
    // A pass that asked about fewer rows would look faster than it is, so any other count ends the
    // run.
    if (n != 2000) {
      st.SkipWithError(("the pass asked about " + std::to_string(n) + " rows").c_str());
      break;
    }
  }
}
BENCHMARK(BM_EtransportStatusPass2000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
