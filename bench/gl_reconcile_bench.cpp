// reconcile_gl over a year of books: 1,000,000 ledger lines dated in 2025
// (200,000 journals of five lines, VAT lines among them, and each month's VAT
// closing), with 6,000 issued invoices of three lines and 3,000 received
// invoices behind the document side. Timed through the guard and the
// dispatcher as the reconciliation tab calls it, once for the year and once
// for a month.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench_books.h"
#include "commands/registry.h"
#include "db/sqlite.h"
#include "support/ids.h"

using namespace tavorin;

namespace {

// Fills one set of books on first use and times the same reconciliation request against it for two
// periods. The Books constructor writes everything in one transaction: the contact, the journals
// with their entries, then the documents. Both benchmarks go through run, which reaches the shared
// instance through books(), makes one untimed call to catch a failure, and then loops over the raw
// text path. Amounts are generated as whole cents and turned into decimal text only when bound.
constexpr int kJournals = 200000;
constexpr int kInvoices = 6000;
constexpr int kReceived = 3000;

// The sign is written apart from the digits because integer division drops it for small amounts:
// -5 gives 0 whole units and 5 cents, printed as "-0.05", and 12345 gives "123.45".
std::string money(long cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%ld.%02ld", cents < 0 ? "-" : "", std::labs(cents) / 100, std::labs(cents) % 100);
  return text;
}

struct Books : bench::BenchBooks {
  std::string company_id;

  Books() : BenchBooks("gl-reconcile") {
    company_id = create_company();
    auto c = app->state()->pool->acquire();
    // One transaction spans all the inserts; without it SQLite would commit each statement on its
    // own, over a million times.
    db::Transaction tx(*c);
    c->exec("INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES ('bench-k', '" + company_id +
            "', 'CUSTOMER', 'Client', 'RO123')");
    auto journal = c->prepare(
        "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
        "source_type, source_id) VALUES (?1, ?2, 'VANZARI', 'SALES', ?3, ?4, ?5, ?3)");
    auto entry = c->prepare(
        "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit) VALUES (?1, ?2, ?3, ?4, ?5, "
        "?6)");
    // The fixed seed yields the same amounts on every run, so timings compare like with like.
    std::mt19937 rng(11);
    auto add_journal = [&](const std::string& source_type, const std::string& source_id, const char* date,
                           const std::vector<std::tuple<const char*, long, long>>& lines) {
      // The generated id ties the entries to their journal, while source_id fills both
      // transaction_id and source_id through ?3.
      const std::string id = new_id();
      journal.bind(1, id).bind(2, company_id).bind(3, source_id).bind(4, date).bind(5, source_type);
      journal.run();
      journal.reset();
      // record_id restarts at 1 in each journal.
      int k = 0;
      for (const auto& [account, debit, credit] : lines) {
        entry.bind(1, new_id()).bind(2, id).bind(3, ++k).bind(4, account).bind(5, money(debit)).bind(6, money(credit));
        entry.run();
        entry.reset();
      }
    };
    char date[11];
    for (int n = 0; n < kJournals; ++n) {
      // Days stop at 28, so every month accepts them. Since 12 is even, the month keeps the parity
      // of n: sales (even n) fall in odd months and purchases in even ones, so March holds only
      // sales besides its VAT closing.
      std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + n % 12, 1 + n % 28);
      const long base = 100 + static_cast<long>(rng() % 1000000);
      // The division truncates, but each journal still balances because the gross is the sum base
      // + vat. A base of 10050 cents gives vat 1909; 4111 is debited 119.59 and credited 100.50,
      // leaving the 19.09 of VAT open.
      const long vat = base * 19 / 100;
      if (n % 2 == 0)  // a sale: 4111 / 707, 4427, a collection 5121 / 4111
        add_journal("INVOICE", "F-" + std::to_string(n), date,
                    {{"4111", base + vat, 0}, {"707", 0, base}, {"4427", 0, vat}, {"5121", base, 0}, {"4111", 0, base}});
      else  // a purchase: 607, 4426 / 401, a payment 401 / 5121
        add_journal("RECEIVED_INVOICE", "R-" + std::to_string(n), date,
                    {{"607", base, 0}, {"4426", vat, 0}, {"401", 0, base + vat}, {"401", base, 0}, {"5121", 0, base}});
    }
    for (int m = 1; m <= 12; ++m) {
      std::snprintf(date, sizeof date, "2025-%02d-28", m);
      add_journal("VAT_CLOSE", "REGTVA-" + std::string(date), date, {{"4427", 1000, 0}, {"4426", 0, 1000}});
    }

    auto invoice = c->prepare(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
        "subtotal_amount, vat_amount, total_amount, status) VALUES (?1, ?2, 'bench-k', 'FCT', ?3, ?4, ?5, ?5, '0', "
        "'0', ?6, 'VALIDATED')");
    auto line = c->prepare(
        "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
        "vat_category, subtotal_amount, vat_amount, total_amount) VALUES (?1, ?2, ?3, 'Marfă', '1', 'H87', ?4, "
        "'19.00', 'S', ?4, ?5, '0')");
    for (int n = 0; n < kInvoices; ++n) {
      std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + n % 12, 1 + n % 28);
      const std::string id = new_id();
      // 357.00 is three lines of 100.00 plus 19.00 each, matching the rows inserted below.
      invoice.bind(1, id).bind(2, company_id).bind(3, n + 1).bind(4, "FCT-" + std::to_string(n + 1)).bind(5, date)
          .bind(6, "357.00");
      invoice.run();
      invoice.reset();
      for (int k = 1; k <= 3; ++k) {
        line.bind(1, new_id()).bind(2, id).bind(3, k).bind(4, "100.00").bind(5, "19.00");
        line.run();
        line.reset();
      }
    }
    auto received = c->prepare(
        "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, total_amount, "
        "currency, issue_date, xml_path, status) VALUES (?1, ?2, ?1, 'RO999', 'Furnizor', '238.00', 'RON', ?3, "
        "'a.xml', 'APPROVED')");
    auto vat_line = c->prepare(
        "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_rate, vat_category, base_amount, "
        "vat_amount) VALUES (?1, ?2, '19', 'S', '200.00', '38.00')");
    // Each received invoice gets a single VAT row, whose 200.00 and 38.00 add up to its 238.00
    // total.
    for (int n = 0; n < kReceived; ++n) {
      std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + n % 12, 1 + n % 28);
      const std::string id = new_id();
      received.bind(1, id).bind(2, company_id).bind(3, date);
      received.run();
      received.reset();
      vat_line.bind(1, new_id()).bind(2, id);
      vat_line.run();
      vat_line.reset();
    }
    tx.commit();
    // Runs after the commit, since a checkpoint cannot complete inside the open write transaction;
    // it moves the WAL into the database file and empties it before timing starts.
    c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
};

Books& books() {
  // Built at the first call and kept until exit, so both benchmarks and their repetitions share
  // one fill.
  static Books b;
  return b;
}

void run(benchmark::State& st, const char* from, const char* to) {
  auto& b = books();
  const std::string body = compact(Json{{"companyId", b.company_id}, {"periodFrom", from}, {"periodTo", to}});
  // This call stays outside the timing and also supplies the label.
  const auto first = cmd::invoke(*b.app, "reconcile_gl", Json::parse(body));
  if (!first.ok) {
    st.SkipWithError(("reconcile_gl: " + compact(first.value).substr(0, 200)).c_str());
    return;
  }
  for (auto _ : st) {
    // Request parsing and reply serialisation are part of the measured time.
    auto text = cmd::wire_text(cmd::invoke_raw(*b.app, "reconcile_gl", body));
    benchmark::DoNotOptimize(text);
  }
  st.SetLabel(compact(first.value["discrepancies"]).substr(0, 120));
}

void BM_ReconcileGlYear(benchmark::State& st) { run(st, "2025-01-01", "2025-12-31"); }
BENCHMARK(BM_ReconcileGlYear)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ReconcileGlMonth(benchmark::State& st) { run(st, "2025-03-01", "2025-03-31"); }
BENCHMARK(BM_ReconcileGlMonth)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
