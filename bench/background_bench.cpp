// The background passes against the local fake ANAF: one status poll pass
// over 5,000 SUBMITTED invoices (total), and the SPV synchronisation of 1,000
// new messages with 50 kB archives (messages per second). Prints figures;
// asserts nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "ubl/namespaces.h"
#include "anaf/token_keychain.h"
#include "background/poll.h"
#include "background/spv.h"
#include "bench_books.h"
#include "db/pool.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"

namespace {

using namespace tavorin;

// Runs all statements of the text on one connection, so the BEGIN and COMMIT of a large seed
// belong to the same transaction.
void exec_sql(App& app, const std::string& sql) {
  auto c = app.state()->pool->acquire();
  c->exec(sql);
}

// Seeds the company, one customer and a token valid for a day. The caller must have set the memory
// credential store first, since the token is stored here.
void company(App& app) {
  exec_sql(app,
           "INSERT INTO companies (id, cui, legal_name, address, city, county, country, vat_payer, is_active) "
           "VALUES ('c-1', 'RO12345674', 'Alfa Software SRL', 'Str. 1', 'Cluj-Napoca', 'Cluj', 'RO', 1, 1);"
           "INSERT INTO contacts (id, company_id, contact_type, legal_name) VALUES ('k-1', 'c-1', 'CUSTOMER', 'Beta');");
  anaf::store_token_bundle({"bench-access", "bench-refresh", now_unix() + 86400}, "c-1");
}

void BM_PollPass5000Submitted(benchmark::State& st) {
  fakes::FakeAnaf fake;
  fake.apply_env();
  fake.set_default_state("in prelucrare");  // every pass asks about all of them again
  platform::set_credential_store(std::make_shared<platform::MemoryCredentialStore>());
  bench::BenchBooks books("poll");
  App& app = *books.app;
  company(app);
  std::string sql = "BEGIN;";
  // Builds one text of 5000 inserts. Each invoice gets its own upload id, 900001 to 905000, and a
  // submission time equal to its index, so no two rows share either.
  for (int i = 1; i <= 5000; ++i)
    sql += "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
           "subtotal_amount, vat_amount, total_amount, status, anaf_upload_id, anaf_submitted_at) VALUES ('i-" +
           std::to_string(i) + "', 'c-1', 'k-1', 'FV', " + std::to_string(i) + ", 'FV-" + std::to_string(i) +
           "', '2026-12-01', '2026-12-31', '1.00', '0.19', '1.19', 'SUBMITTED', '" + std::to_string(900000 + i) +
           "', " + std::to_string(i) + ");";
  exec_sql(app, sql + "COMMIT;");
  auto& state = *app.state();
  for (auto _ : st) {
    // The count returned is checked against the seed: a pass that left out some invoices would
    // look faster than it is, so it is reported as an error instead of a time.
    const auto n = background::poll_submitted_for_company(app, *state.pool, "c-1", *state.token_refresh_lock, false);
    if (n != 5000) {
      st.SkipWithError("not every invoice was queried");
      break;
    }
  }
  st.counters["invoices"] = 5000;
}
BENCHMARK(BM_PollPass5000Submitted)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// A supplier invoice padded to about 50 kB of archive with a note that does not compress.
std::string padded_invoice(int n, std::mt19937& rng) {
  // 26 + 26 + 10 = 62 characters, the modulus used below, which keeps the closing zero byte out of
  // the note. None of them needs escaping in XML.
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string note;
  note.reserve(60000);
  // A random pick among 62 characters carries about 5.95 bits, so 60000 of them deflate to no less
  // than about 45 kB. The rest of the archive brings it near 50 kB. The generator is passed by
  // reference, so each invoice gets another note.
  for (int i = 0; i < 60000; ++i) note.push_back(kAlphabet[rng() % 62]);
  // The amounts agree with each other: 100.00 taxable at 19 percent gives 19.00 tax and 119.00
  // payable.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + ubl::invoice_open_tag() + "<cbc:ID>F-" +
         std::to_string(n) + "</cbc:ID><cbc:IssueDate>2026-12-10</cbc:IssueDate><cbc:Note>" + note +
         "</cbc:Note><cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode><cac:AccountingSupplierParty><cac:Party>"
         "<cac:PartyTaxScheme><cbc:CompanyID>RO111</cbc:CompanyID></cac:PartyTaxScheme><cac:PartyLegalEntity>"
         "<cbc:RegistrationName>Furnizor SRL</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party>"
         "</cac:AccountingSupplierParty><cac:TaxTotal><cbc:TaxAmount currencyID=\"RON\">19.00</cbc:TaxAmount>"
         "<cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"RON\">100.00</cbc:TaxableAmount><cbc:TaxAmount "
         "currencyID=\"RON\">19.00</cbc:TaxAmount><cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent>"
         "</cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal><cac:LegalMonetaryTotal><cbc:PayableAmount "
         "currencyID=\"RON\">119.00</cbc:PayableAmount></cac:LegalMonetaryTotal></Invoice>";
}

void BM_SpvIntake1000Messages(benchmark::State& st) {
  fakes::FakeAnaf fake;
  fake.apply_env();
  platform::set_credential_store(std::make_shared<platform::MemoryCredentialStore>());
  // A fixed seed gives the same notes on every run, so archive sizes do not vary between
  // measurements.
  std::mt19937 rng(7);
  bench::BenchBooks books("spv");
  App& app = *books.app;
  company(app);
  // The fake is given the company's CUI without the RO prefix that the companies row carries. All
  // messages are queued once, before the clock starts.
  for (int i = 0; i < 1000; ++i) fake.add_received("12345674", padded_invoice(i, rng));
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    // Timed by hand as well, because the rate needs the seconds of this call alone.
    const auto n = background::sync_spv_for_company(app, *app.state()->pool, "c-1", false);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    st.counters["messages_per_s"] = static_cast<double>(n) / secs;
    if (n < 1000) st.SkipWithError("not every message was taken in");
  }
}
// A single iteration, because the messages are queued only once and a second pass would not find
// 1000 new ones. Real time is used so that waiting on the local server counts too.
BENCHMARK(BM_SpvIntake1000Messages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
