// The intra-EU statements and the e-TVA statement at the sizes of a busy
// company, through the dispatcher as the page calls them: compute_d390 over a
// month of 20,000 K lines (issued and received, 400 partners, a third in EUR),
// aggregate_d301_rows over 5,000 K and AE lines, cash_vat_plafon_status over a
// year of 120,000 invoices, and etva_fetch_precompletat of a 5 MiB archive
// from the local fake ANAF. Prints figures (the median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "anaf/token_keychain.h"
#include "bench_books.h"
#include "db/sqlite.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"
#include "state/app.h"

using namespace tavorin;

namespace {

// Turns an amount in bani into text with two decimals: 123456 gives 1234.56 and 1005 gives 10.05.
// The amount must not be negative, since the remainder would bring a minus sign of its own.
std::string amount(long bani) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld.%02ld", bani / 100, bani % 100);
  return buf;
}

// The day wraps at 28, so the date exists in every month, February included: n = 27 gives day 28
// and n = 28 gives day 01 again. n must not be negative.
std::string day(int year, int month, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, 1 + n % 28);
  return buf;
}

// The codes are picked by index modulo 8, so a change in their number has to be made in those
// expressions too.
const char* const kCountries[] = {"DE", "AT", "FR", "IT", "NL", "PL", "HU", "BG"};

// Adds one company to the bench books, its id in co, and a way to call commands that must succeed.
// The base is constructed first, which is why the constructor can already use app.
struct Books : bench::BenchBooks {
  std::string co;
  explicit Books(const char* name, bool vat_payer = true) : BenchBooks(name) {
    co = create_company();
    auto c = app->state()->pool->acquire();
    c->exec("UPDATE companies SET vat_payer = " + std::string(vat_payer ? "1" : "0") +
            ", legal_rep_last_name = 'Pop', legal_rep_first_name = 'Ana', legal_rep_function = 'Administrator', "
            "bank_name = 'BT', iban = 'RO49AAAA1B31007593840000' WHERE id = '" + co + "'");
  }
  // Returns the command's value. A refusal throws with the command's name and answer, so a failing
  // call cannot be timed as a fast one.
  Json call(const char* name, const Json& args) {
    auto r = cmd::invoke(*app, name, args);
    if (!r.ok) throw std::runtime_error(std::string(name) + ": " + compact(r.value));
    return r.value;
  }
};

// 10,000 issued invoices of one K line and 10,000 received ones in March 2025.
Books& d390_books() {
  // The lambda runs once, on the first call; later repetitions get the same filled books, and the
  // seeding stays outside the timed loop.
  static std::unique_ptr<Books> b = [] {
    auto x = std::make_unique<Books>("d390");
    auto c = x->app->state()->pool->acquire();
    // One transaction around all the inserts spares a commit for each row.
    db::Transaction tx(*c);
    // The seed is fixed, so each run of the bench gets the same amounts.
    std::mt19937 rng(390);
    for (int p = 0; p < 400; ++p)
      c->exec("INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES ('k" + std::to_string(p) +
              "', '" + x->co + "', 'CUSTOMER', 'Partener " + std::to_string(p) + "', '" + kCountries[p % 8] +
              std::to_string(100000000 + p) + "')");
    // Each pass stores one issued and one received invoice with the same date and amount. The
    // amount lies between 10.00 and 10009.99.
    for (int i = 0; i < 10000; ++i) {
      const std::string id = "i" + std::to_string(i), d = day(2025, 3, i), a = amount(1000 + rng() % 1000000);
      // Every third issued invoice is in EUR and carries a rate; the others are in RON with a NULL
      // rate.
      const bool eur = i % 3 == 0;
      c->exec("INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
              "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status) VALUES ('" + id + "', '" +
              x->co + "', 'k" + std::to_string(i % 400) + "', 'F', " + std::to_string(i + 1) + ", 'F-" +
              std::to_string(i + 1) + "', '" + d + "', '" + d + "', '" + (eur ? "EUR" : "RON") + "', " +
              (eur ? "4.9755" : "NULL") + ", '" + a + "', '0', '" + a + "', 'VALIDATED')");
      // The single line carries the whole amount of its invoice. Every fourth one is a service, so
      // 2,500 are services and 7,500 goods.
      c->exec("INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
              "vat_category, subtotal_amount, vat_amount, total_amount, revenue_kind) VALUES ('" + id + "-0', '" + id +
              "', 0, 'A', '1', 'H87', '1', '0', 'K', '" + a + "', '0', '" + a + "', '" +
              (i % 4 == 0 ? "service" : "goods") + "')");
      const std::string r = "r" + std::to_string(i);
      // Issuers repeat every 400 invoices. As 400 is a multiple of 8, an issuer's number keeps its
      // country: i = 5 and i = 405 both give PL200000005. Numbering from 200000000 keeps them
      // apart from the customers' codes.
      c->exec("INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, "
              "number, total_amount, currency, issue_date, xml_path, net_amount, vat_amount, status, exchange_rate) "
              "VALUES ('" + r + "', '" + x->co + "', 'dl-" + r + "', '" + kCountries[i % 8] +
              std::to_string(200000000 + i % 400) + "', 'Furnizor', 'R', '" + std::to_string(i) + "', '" + a +
              "', 'RON', '" + d + "', 'x', '" + a + "', '0', 'NEW', NULL)");
      c->exec("INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_category, vat_rate, base_amount, "
              "vat_amount) VALUES ('" + r + "-0', '" + r + "', 'K', '0', '" + a + "', '0')");
    }
    tx.commit();
    return x;
  }();
  return *b;
}

void BM_ComputeD390Month(benchmark::State& state) {
  auto& b = d390_books();
  for (auto _ : state) {
    // The seeded dates run from 1 to 28 March, so every invoice falls within this period.
    auto r = b.call("compute_d390", {{"companyId", b.co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}});
    benchmark::DoNotOptimize(r);
  }
}
// The iterations are fixed at five, so the library does not search for a count of its own: three
// repetitions make 15 timed calls.
BENCHMARK(BM_ComputeD390Month)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_AggregateD301Rows(benchmark::State& state) {
  // These books belong to a company with vat_payer set to 0, unlike the other benchmarks here.
  static std::unique_ptr<Books> bp = [] {
    auto x = std::make_unique<Books>("d301", false);
    auto c = x->app->state()->pool->acquire();
    db::Transaction tx(*c);
    // 2,500 invoices with two VAT lines each make the 5,000 lines. Even ones are goods and odd
    // ones services.
    for (int i = 0; i < 2500; ++i) {
      const std::string r = "r" + std::to_string(i), d = day(2025, 3, i);
      c->exec("INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, "
              "number, total_amount, currency, issue_date, xml_path, net_amount, vat_amount, status, exchange_rate, "
              "intra_eu_kind) VALUES ('" + r + "', '" + x->co + "', 'dl-" + r + "', 'DE123', 'Lieferant', 'R', '" +
              std::to_string(i) + "', '119.00', 'EUR', '" + d + "', 'x', '100', '19', 'NEW', 4.97, '" +
              (i % 2 ? "services" : "goods") + "')");
      // One K line of 100.00 with 21.00 VAT and one AE line of 50.00 with 10.50, both at 21%.
      c->exec("INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_category, vat_rate, base_amount, "
              "vat_amount) VALUES ('" + r + "-0', '" + r + "', 'K', '21', '100.00', '21.00'), ('" + r + "-1', '" + r +
              "', 'AE', '21', '50.00', '10.50')");
    }
    tx.commit();
    return x;
  }();
  auto& b = *bp;
  for (auto _ : state) {
    auto r = b.call("aggregate_d301_rows", {{"companyId", b.co}, {"luna", 3}, {"an", 2025}});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_AggregateD301Rows)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_CashVatPlafonYear(benchmark::State& state) {
  static std::unique_ptr<Books> bp = [] {
    auto x = std::make_unique<Books>("plafon");
    auto c = x->app->state()->pool->acquire();
    // All the invoices below go to this one client, so it is stored before them.
    c->exec("INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES ('k', '" + x->co +
            "', 'CUSTOMER', 'Client', 'RO18547290')");
    db::Transaction tx(*c);
    std::mt19937 rng(183);
    for (int i = 0; i < 120000; ++i) {
      // The month follows i % 12 and the day i / 12, so i = 13 gives 2025-02-02 and each month
      // gets 10,000 invoices. With i itself for the day, each month would meet only 7 of the 28
      // days, since 12 and 28 share the factor 4.
      const std::string d = day(2025, 1 + i % 12, i / 12), a = amount(1000 + rng() % 500000);
      const bool eur = i % 5 == 0;
      c->exec("INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
              "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status) VALUES ('i" +
              std::to_string(i) + "', '" + x->co + "', 'k', 'F', " + std::to_string(i + 1) + ", 'F-" +
              std::to_string(i + 1) + "', '" + d + "', '" + d + "', '" + (eur ? "EUR" : "RON") + "', " +
              (eur ? "4.97" : "NULL") + ", '" + a + "', '0', '" + a + "', 'VALIDATED')");
    }
    tx.commit();
    return x;
  }();
  auto& b = *bp;
  for (auto _ : state) {
    // The last day of the year, so that no seeded invoice is dated after it.
    auto r = b.call("cash_vat_plafon_status", {{"companyId", b.co}, {"asOf", "2025-12-31"}});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CashVatPlafonYear)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_EtvaFetchFiveMiB(benchmark::State& state) {
  // Declared before the books and so destroyed after them, as statics go in reverse order. Its
  // environment is applied before the books are opened.
  static fakes::FakeAnaf anaf;
  anaf.apply_env();
  // The store in memory has to be in place before the token is stored, so that the bench's token
  // goes there. Each call of this function sets a new store, which is why the token is stored
  // again each time.
  platform::set_credential_store(std::make_shared<platform::MemoryCredentialStore>());
  static Books b("etva");
  // The time in the bundle is 36000 seconds, ten hours, ahead of now.
  anaf::store_token_bundle({"tok", "ref", now_unix() + 36000}, b.co);
  // Five JSON files of about 1 MiB each, of digits that pack as real statements do.
  std::mt19937 rng(151);
  std::vector<std::pair<std::string, std::string>> entries;
  for (int f = 0; f < 5; ++f) {
    // Records are added until the text reaches 12 << 18, that is 3,145,728 bytes, its size before
    // packing.
    std::string json = "{\"linii\":[";
    while (json.size() < (12u << 18)) json += "{\"cif\":\"" + std::to_string(rng()) + "\",\"val\":\"" + amount(rng() % 10000000) + "\"},";
    // The last character is the comma after the last record; the closing bracket takes its place,
    // so the array stays valid JSON.
    json.back() = ']';
    json += "}";
    entries.emplace_back("detalii/parte" + std::to_string(f) + ".json", json);
  }
  // The entries are handed over before the loop, so generating them is not timed.
  anaf.set_etva_entries(entries);
  for (auto _ : state) {
    auto r = b.call("etva_fetch_precompletat", {{"companyId", b.co}, {"an", 2026}, {"luna", 3}});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_EtvaFetchFiveMiB)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
