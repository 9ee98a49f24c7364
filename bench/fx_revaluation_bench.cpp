// The month-end revaluation of a company of ten years: 60,000 invoices in euro
// and dollars (issued and received), 5,000 of them still open, 90,000
// payments and 1,000,000 ledger lines (one in twenty on a foreign bank or cash
// account with its currency), the rates read from a local BNR fake over HTTPS
// on loopback. Timed through the dispatcher as the ledger page calls it, each
// run replacing the month's note and registers. Then the feed reader on a
// yearly archive of 255 publications of 40 rates each, as text and as the
// lookup downloads it. Prints figures (the median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_books.h"
#include "db/sqlite.h"
#include "fakes/bnr_fake.h"
#include "fx/bnr.h"
#include "state/app.h"

using namespace tavorin;
using fakes::FakeBnr;

namespace {

constexpr int kInvoices = 60000;
constexpr int kOpen = 5000;
constexpr int kLedgerLines = 1000000;
constexpr int kLinesPerJournal = 4;

// Forty currencies as the feed lists them; three quoted per 100 units.
std::vector<FakeBnr::Rate> forty_rates() {
  const char* const codes[] = {"AED", "AUD", "BGN", "BRL", "CAD", "CHF", "CNY", "CZK", "DKK", "EGP",
                               "EUR", "GBP", "HKD", "HUF", "IDR", "ILS", "INR", "ISK", "JPY", "KRW",
                               "MDL", "MXN", "MYR", "NOK", "NZD", "PHP", "PLN", "RSD", "RUB", "SEK",
                               "SGD", "THB", "TRY", "UAH", "USD", "XAU", "XDR", "ZAR", "KZT", "GEL"};
  std::vector<FakeBnr::Rate> out;
  int n = 0;
  for (const char* c : codes) {
    const std::string code = c;
    const bool per100 = code == "HUF" || code == "JPY" || code == "KRW";
    char value[16];
    std::snprintf(value, sizeof value, "%d.%04d", 1 + n % 7, 1000 + (n * 379) % 9000);
    if (code == "EUR") std::snprintf(value, sizeof value, "4.9771");
    if (code == "USD") std::snprintf(value, sizeof value, "4.3000");
    out.push_back({code, value, per100 ? 100u : 0u});
    ++n;
  }
  return out;
}

struct Feed {
  FakeBnr bnr;
  std::string archive;
  Feed() {
    auto year = FakeBnr::weekdays(2026, forty_rates(), "2026-01-05", "");
    if (year.size() > 255) year.resize(255);
    archive = FakeBnr::archive_xml(year);
    bnr.set_document(FakeBnr::archive_path(2026), archive);
    bnr.set_document(FakeBnr::daily_path(), FakeBnr::daily_xml({"2026-12-15", forty_rates()}));
    setenv("TAVORIN_BNR_BASE_URL", bnr.base().c_str(), 1);
    setenv("TAVORIN_BNR_CA_FILE", bnr.ca_file().c_str(), 1);
  }
};

Feed& feed() {
  static Feed f;
  return f;
}

std::string amount(long bani) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%02ld", bani / 100, bani % 100);
  return text;
}

std::string day(int n, int upto_month_index) {
  // One of the months from 2016-01 to 2016-01 + upto_month_index, a day 1–28.
  const int m = n % (upto_month_index + 1);
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", 2016 + m / 12, 1 + m % 12, 1 + n % 28);
  return text;
}

struct Books : bench::BenchBooks {
  std::string co;
  Books() : BenchBooks("fx-revaluation") {
    feed();
    co = create_company();
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    std::mt19937 rng(25);
    seed_customers(*c, co, 1000);
    auto issued = c->prepare(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
        "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status) VALUES (?1, ?2, ?3, 'F', ?4, ?5, "
        "?6, ?6, ?7, ?8, ?9, '0', ?9, 'VALIDATED')");
    auto received = c->prepare(
        "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, number, "
        "net_amount, vat_amount, total_amount, currency, exchange_rate, issue_date, xml_path, status) VALUES (?1, ?2, "
        "?3, ?4, 'Furnizor SRL', 'A', ?5, ?6, '0', ?6, ?7, ?8, ?9, 'x.xml', 'APPROVED')");
    auto pay = c->prepare(
        "INSERT INTO payments (id, invoice_id, company_id, amount, currency, paid_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    auto pay_received = c->prepare(
        "INSERT INTO received_invoice_payments (id, received_invoice_id, company_id, amount, currency, paid_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    int payments = 0;
    for (int n = 0; n < kInvoices; ++n) {
      const bool is_issued = n % 3 != 0;
      const bool open = n < kOpen;
      const char* currency = n % 4 == 0 ? "USD" : "EUR";
      const long total = 10000 + static_cast<long>(rng() % 1000000);
      const double rate = (currency[0] == 'U' ? 4.1 : 4.8) + static_cast<double>(rng() % 3000) / 10000.0;
      // Open ones fall in the last year, the paid ones anywhere in the ten.
      char last_year[24];
      std::snprintf(last_year, sizeof last_year, "2025-%02d-%02d", 1 + n % 12, 1 + n % 28);
      const std::string date = open ? std::string(last_year) : day(n, 119);
      const std::string id = (is_issued ? "inv-" : "ri-") + std::to_string(n);
      if (is_issued) {
        issued.bind(1, id).bind(2, co).bind(3, "k-" + std::to_string(n % 1000)).bind(4, n).bind(5, "F-" + std::to_string(n));
        issued.bind(6, date).bind(7, currency).bind(8, rate).bind(9, amount(total));
        issued.run();
        issued.reset();
      } else {
        received.bind(1, id).bind(2, co).bind(3, "dl-" + id).bind(4, "RO" + std::to_string(2000000 + n % 500));
        received.bind(5, std::to_string(n)).bind(6, amount(total)).bind(7, currency).bind(8, rate).bind(9, date);
        received.run();
        received.reset();
      }
      // Open: two part payments of a quarter each. Paid: one payment, or two halves for five in
      // eleven: 10,000 + 30,000 + 50,000 payments.
      std::vector<long> parts;
      if (open)
        parts = {total / 4, total / 4};
      else if ((n - kOpen) % 11 >= 5)
        parts = {total};
      else
        parts = {total / 2, total - total / 2};
      for (long p : parts) {
        auto& st = is_issued ? pay : pay_received;
        st.bind(1, "p-" + std::to_string(payments++)).bind(2, id).bind(3, co).bind(4, amount(p)).bind(5, currency);
        st.bind(6, date);
        st.run();
        st.reset();
      }
    }
    std::fprintf(stderr, "fx bench books: %d invoices, %d open, %d payments\n", kInvoices, kOpen, payments);

    auto journal = c->prepare(
        "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
        "description, source_type, source_id) VALUES (?1, ?2, 'BANCA', 'MANUAL', ?3, ?4, 'Extras', 'MANUAL', ?3)");
    auto entry = c->prepare(
        "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, partner_cui, currency_code, "
        "amount_fx_foreign) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    const char* const accounts[] = {"4111", "401", "5121", "601", "704", "707", "4426", "4427"};
    for (int n = 0; n < kLedgerLines / kLinesPerJournal; ++n) {
      const std::string id = "j-" + std::to_string(n);
      journal.bind(1, id).bind(2, co).bind(3, "T" + std::to_string(n)).bind(4, day(n, 120));
      journal.run();
      journal.reset();
      const long a = 100 + static_cast<long>(rng() % 1000000);
      // One journal in five moves foreign money: its first line on 5124 or 5314 with the currency.
      const bool foreign = n % 5 == 0;
      for (int k = 0; k < kLinesPerJournal; ++k) {
        const bool debit = k % 2 == 0;
        entry.bind(1, id + "-" + std::to_string(k)).bind(2, id).bind(3, k + 1);
        if (foreign && k == 0) {
          entry.bind(4, n % 10 == 0 ? "5314" : "5124").bind(8, n % 15 == 0 ? "USD" : "EUR");
          entry.bind(9, amount(a / 5));
        } else {
          entry.bind(4, accounts[rng() % 8]).bind_null(8).bind_null(9);
        }
        entry.bind(5, debit ? amount(a) : "0.00").bind(6, debit ? "0.00" : amount(a));
        if (k == 1)
          entry.bind(7, std::to_string(1000000 + n % 1000));
        else
          entry.bind_null(7);
        entry.run();
        entry.reset();
      }
    }
    tx.commit();
    c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
};

Books& books() {
  static Books b;
  return b;
}

void BM_FxRevaluationMonth(benchmark::State& st) {
  auto& b = books();
  // Another bench of the same run may have pointed the program at its own fake.
  setenv("TAVORIN_BNR_BASE_URL", feed().bnr.base().c_str(), 1);
  setenv("TAVORIN_BNR_CA_FILE", feed().bnr.ca_file().c_str(), 1);
  const std::string answer = b.time(st, "compute_fx_revaluation", {{"companyId", b.co}, {"period", "2026-01"}});
  const Json j = Json::parse(answer);
  if (!j.contains("rowsPosted")) {
    st.SkipWithError(answer.substr(0, 300).c_str());
    return;
  }
  st.counters["invoiceRows"] = j["rowsPosted"].get<double>();
  st.counters["treasuryRows"] = j["treasuryRowsPosted"].get<double>();
}
BENCHMARK(BM_FxRevaluationMonth)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// The reader alone on the archive's text: the rate of a date late in the year,
// so that every publication is read.
void BM_BnrArchiveParse(benchmark::State& st) {
  const std::string& xml = feed().archive;
  for (auto _ : st) {
    auto r = fx::parse_bnr_xml(xml, "HUF", "2026-12-31");
    benchmark::DoNotOptimize(r);
  }
  st.counters["bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_BnrArchiveParse)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// The lookup of a past date: the daily file, then the archive, over HTTPS on loopback.
void BM_BnrArchiveLookup(benchmark::State& st) {
  auto& f = feed();
  fx::BnrSource src;
  src.base_url = f.bnr.base();
  src.ca_file = f.bnr.ca_file();
  for (auto _ : st) {
    auto r = fx::bnr_rate_lookup(src, "EUR", "2026-06-30");
    benchmark::DoNotOptimize(r);
  }
  f.bnr.clear_requests();
}
BENCHMARK(BM_BnrArchiveLookup)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
