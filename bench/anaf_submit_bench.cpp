// anaf_submit_invoice of a 100-line invoice end to end against the local
// fake ANAF: claim, XML, CIUS-RO check, archive, token, upload over HTTPS,
// marking, history, audit. Each iteration sends a fresh draft.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "anaf/token_keychain.h"
#include "bench_books.h"
#include "db/pool.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"

namespace {

using namespace tavorin;

// The text may hold several statements separated by semicolons. One call uses one connection, so a
// BEGIN and its COMMIT must stand in the same text.
void exec_sql(App& app, const std::string& sql) {
  auto c = app.state()->pool->acquire();
  c->exec(sql);
}

void BM_AnafSubmitInvoice100Lines(benchmark::State& st) {
  // Declared before the books, so it is destroyed after them and is still there while the app
  // shuts down.
  fakes::FakeAnaf anaf;
  anaf.apply_env();
  // Must be in place before store_token_bundle below, which puts the bench token in it.
  platform::set_credential_store(std::make_shared<platform::MemoryCredentialStore>());
  bench::BenchBooks books("anaf-submit");
  App& app = *books.app;
  exec_sql(app,
           "INSERT INTO companies (id, cui, legal_name, address, city, county, country, vat_payer, iban, is_active) "
           "VALUES ('c-1', 'RO12345674', 'Alfa Software SRL', 'Str. Memorandumului 28', 'Cluj-Napoca', 'Cluj', 'RO', "
           "1, 'RO49AAAA1B31007593840000', 1);"
           "INSERT INTO contacts (id, company_id, contact_type, cui, legal_name, vat_payer, address, city, county, "
           "country) VALUES ('k-1', 'c-1', 'CUSTOMER', 'RO18547290', 'Beta Comerț SA', 1, 'Bd. Independenței 12', "
           "'Iași', 'Iași', 'RO');");
  // The expiry lies 86400 seconds, one day, ahead, so the token stays valid through all the
  // iterations.
  anaf::store_token_bundle({"bench-access", "bench-refresh", now_unix() + 86400}, "c-1");
  int n = 0;
  for (auto _ : st) {
    st.PauseTiming();
    ++n;
    const std::string id = "i-" + std::to_string(n);
    // The totals are those of the 100 lines below: 100 x 100.00 = 10000.00 net, 100 x 21.00 =
    // 2100.00 VAT, 12100.00 together. Change the line count, price or rate and these must follow.
    std::string sql = "BEGIN; INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, "
                      "issue_date, due_date, currency, subtotal_amount, vat_amount, total_amount, status, "
                      "payment_means_code) VALUES ('" + id + "', 'c-1', 'k-1', 'FCT', " + std::to_string(n) +
                      ", 'FCT-" + std::to_string(n) + "', '2026-12-15', '2027-01-14', 'RON', '10000.00', '2100.00', "
                      "'12100.00', 'DRAFT', '42');";
    for (int l = 1; l <= 100; ++l)
      sql += "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
             "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('" + id + "-" + std::to_string(l) +
             "', '" + id + "', " + std::to_string(l) + ", 'Servicii " + std::to_string(l) +
             "', '1', 'buc', '100', '21', 'S', '100.00', '21.00', '121.00');";
    // One transaction for the invoice and its lines, run while the clock is stopped.
    exec_sql(app, sql + "COMMIT;");
    st.ResumeTiming();
    auto r = cmd::invoke(app, "anaf_submit_invoice", {{"companyId", "c-1"}, {"invoiceId", id}, {"testMode", true}});
    // SkipWithError does not leave the loop by itself, hence the break.
    if (!r.ok) {
      st.SkipWithError(("anaf_submit_invoice: " + r.value.dump()).c_str());
      break;
    }
  }
}
BENCHMARK(BM_AnafSubmitInvoice100Lines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
