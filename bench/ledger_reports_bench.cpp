// The ledger's reports over ten years of books: 1,000,000 ledger lines, of
// which March 2025 holds 20,000, and 100,000 invoices to 1,000 clients. The trial balance of 2025 sums every line up
// to its end (nine years of opening); the general ledger and the register of
// March read that month (the ledgers also sum the opening before it). Timed
// through the guard and the dispatcher as the page calls them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_books.h"
#include "commands/registry.h"
#include "db/sqlite.h"
#include "fakes/bnr_fake.h"
#include "state/app.h"
#include "state/session.h"
#include "support/allocator.h"
#include "support/clock.h"
#include "support/ids.h"

using namespace tavorin;

namespace {

constexpr int kLines = 1000000;
constexpr int kMarchLines = 20000;
constexpr int kLinesPerJournal = 5;
constexpr int kInvoices = 100000;
constexpr int kContacts = 1000;

const char* const kAccounts[] = {"101",  "121",  "371",  "401",  "4111", "4426", "4427", "5121",
                                 "5311", "601",  "607",  "628",  "641",  "704",  "707",  "766"};

struct Books : bench::BenchBooks {
  std::string company_id;

  Books() : BenchBooks("ledger-reports") {
    company_id = create_company();

    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    auto journal = c->prepare(
        "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
        "description, source_type, source_id) VALUES (?1, ?2, 'VANZARI', 'SALES', ?3, ?4, ?5, 'INVOICE', ?3)");
    auto entry = c->prepare(
        "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, partner_cui, tax_type, "
        "tax_code) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, '000', '000000')");
    std::mt19937 rng(7);
    const int march_journals = kMarchLines / kLinesPerJournal;
    const int other_journals = (kLines - kMarchLines) / kLinesPerJournal;
    for (int n = 0; n < march_journals + other_journals; ++n) {
      char date[11];
      if (n < march_journals) {
        std::snprintf(date, sizeof date, "2025-03-%02d", 1 + n % 31);
      } else {
        // 119 other months from 2016-01 to 2025-12, spread evenly.
        int k = (n - march_journals) % 119;
        int month = k >= 110 ? k + 1 : k;  // skip 2025-03 (month index 110)
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2016 + month / 12, 1 + month % 12, 1 + n % 28);
      }
      const std::string id = new_id();
      journal.bind(1, id).bind(2, company_id).bind(3, "F-" + std::to_string(n)).bind(4, date).bind(5, "Factura");
      journal.run();
      journal.reset();
      const long a = 100 + static_cast<long>(rng() % 10000000), b = static_cast<long>(rng() % static_cast<unsigned>(a));
      // Debit a, credit b and a - b, debit a, credit a: balanced, two accounts a side.
      const long amounts[kLinesPerJournal] = {a, b, a - b, a, a};
      const bool debit_side[kLinesPerJournal] = {true, false, false, true, false};
      // The first line of each journal is a partner's, one of 1,000 partners.
      const std::string partner = "RO" + std::to_string(1000000 + static_cast<int>(rng() % 1000));
      for (int k = 0; k < kLinesPerJournal; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "%ld.%02ld", amounts[k] / 100, amounts[k] % 100);
        entry.bind(1, new_id())
            .bind(2, id)
            .bind(3, k + 1)
            .bind(4, kAccounts[rng() % 16])
            .bind(5, debit_side[k] ? text : "0.00")
            .bind(6, debit_side[k] ? "0.00" : text);
        if (k == 0)
          entry.bind(7, partner);
        else
          entry.bind_null(7);
        entry.run();
        entry.reset();
      }
    }
    // Ten years of invoices, about 830 a month, to a thousand clients; one in a
    // thousand rejected by ANAF with its reason.
    auto contact = c->prepare(
        "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES (?1, ?2, 'CUSTOMER', ?3, ?4)");
    for (int k = 0; k < kContacts; ++k) {
      contact.bind(1, "k-" + std::to_string(k)).bind(2, company_id).bind(3, "Client " + std::to_string(k) + " SRL");
      contact.bind(4, std::to_string(1000000 + k));
      contact.run();
      contact.reset();
    }
    auto invoice = c->prepare(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
        "subtotal_amount, vat_amount, total_amount, status, rejection_reason) VALUES (?1, ?2, ?3, 'F', ?4, ?5, ?6, ?6, "
        "?7, ?8, ?9, ?10, ?11)");
    for (int n = 0; n < kInvoices; ++n) {
      const int month = n % 120;  // 2016-01 to 2025-12
      char date[11];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2016 + month / 12, 1 + month % 12, 1 + n % 28);
      const long net = 1000 + static_cast<long>(rng() % 5000000), vat = net * 19 / 100;
      char net_text[24], vat_text[24], total_text[24];
      std::snprintf(net_text, sizeof net_text, "%ld.%02ld", net / 100, net % 100);
      std::snprintf(vat_text, sizeof vat_text, "%ld.%02ld", vat / 100, vat % 100);
      std::snprintf(total_text, sizeof total_text, "%ld.%02ld", (net + vat) / 100, (net + vat) % 100);
      const bool rejected = n % 1000 == 999;
      invoice.bind(1, new_id()).bind(2, company_id).bind(3, "k-" + std::to_string(n % kContacts)).bind(4, n + 1);
      invoice.bind(5, "F-" + std::to_string(n + 1)).bind(6, date).bind(7, net_text).bind(8, vat_text).bind(9, total_text);
      invoice.bind(10, rejected ? "REJECTED" : "VALIDATED");
      if (rejected)
        invoice.bind(11, "Cod fiscal al cumpărătorului invalid");
      else
        invoice.bind_null(11);
      invoice.run();
      invoice.reset();
    }
    tx.commit();
    // Books kept over years live in the database file, not in the write-ahead
    // log that one large insert leaves behind.
    c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
};

Books& books() {
  static Books b;
  return b;
}

void run(benchmark::State& st, const char* name, const char* from, const char* to, const char* partner = nullptr) {
  auto& b = books();
  Json args{{"companyId", b.company_id}, {"periodFrom", from}, {"periodTo", to}};
  if (partner) args["partnerCui"] = partner;
  b.time_checked(st, name, args);
}

void BM_TrialBalanceYear(benchmark::State& st) { run(st, "trial_balance", "2025-01-01", "2025-12-31"); }
BENCHMARK(BM_TrialBalanceYear)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_GeneralLedgerMonth(benchmark::State& st) { run(st, "general_ledger", "2025-03-01", "2025-03-31"); }
BENCHMARK(BM_GeneralLedgerMonth)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_JournalRegisterMonth(benchmark::State& st) { run(st, "journal_register", "2025-03-01", "2025-03-31"); }
BENCHMARK(BM_JournalRegisterMonth)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// One partner of a thousand: its lines of ten years make the opening.
void BM_PartnerLedgerMonth(benchmark::State& st) {
  run(st, "partner_ledger", "2025-03-01", "2025-03-31", "RO1000007");
}
BENCHMARK(BM_PartnerLedgerMonth)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

namespace {

// The overview's ledger figures of one month, as a cold load asks them: the
// trial balance without the VAT closings, the profit and loss of the month and
// of the month before, and one per month of the six-month trend. Counters:
// the commands issued and the bytes of their answers.
void BM_DashboardLedgerFigures(benchmark::State& st) {
  auto& b = books();
  std::vector<std::pair<std::string, std::string>> calls;
  auto range = [&](const char* name, const char* from, const char* to, bool exclude = false) {
    Json args{{"companyId", b.company_id}, {"periodFrom", from}, {"periodTo", to}};
    if (exclude) args["excludeSourceTypes"] = Json::array({"VAT_CLOSE"});
    calls.emplace_back(name, compact(args));
  };
  range("trial_balance", "2025-03-01", "2025-03-31", true);
  range("profit_and_loss", "2025-03-01", "2025-03-31");
  range("profit_and_loss", "2025-02-01", "2025-02-28");
  const char* const trend[][2] = {{"2024-10-01", "2024-10-31"}, {"2024-11-01", "2024-11-30"},
                                  {"2024-12-01", "2024-12-31"}, {"2025-01-01", "2025-01-31"},
                                  {"2025-02-01", "2025-02-28"}, {"2025-03-01", "2025-03-31"}};
  for (const auto& m : trend) range("profit_and_loss", m[0], m[1]);
  std::size_t bytes = 0;
  for (auto _ : st) {
    bytes = 0;
    for (const auto& [name, body] : calls) {
      auto text = cmd::wire_text(cmd::invoke_raw(*b.app, name, body));
      bytes += text.size();
      benchmark::DoNotOptimize(text);
    }
  }
  st.counters["commands"] = static_cast<double>(calls.size());
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DashboardLedgerFigures)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

namespace {

// The central bank's rate of the ceilings, from a local fake over HTTPS on
// loopback: the daily file of the bench's "today" and the archive of 2024.
struct CeilingFeed {
  fakes::FakeBnr bnr;
  CeilingFeed() {
    bnr.set_document(fakes::FakeBnr::archive_path(2024),
                     fakes::FakeBnr::archive_xml(fakes::FakeBnr::weekdays(2024, {{"EUR", "4.9741"}}, "2024-01-03", "")));
    bnr.set_document(fakes::FakeBnr::daily_path(), fakes::FakeBnr::daily_xml({"2025-03-31", {{"EUR", "4.9765"}}}));
  }
};

// A cold load of the overview on a day of March 2025, every command the page
// starts when nothing is cached, all at once as the page starts them (the
// ceiling's status waits for its rate). Timed until the last answer is in,
// which is when the last card can fill; the page's own rendering is not in
// the figure. Counters: the commands issued and the bytes of their answers.
// The balance sheet, the ages and Intrastat are later parts: the page does
// not ask for them yet.
void BM_DashboardColdLoad(benchmark::State& st) {
  auto& b = books();
  static CeilingFeed feed;
  setenv("TAVORIN_BNR_BASE_URL", feed.bnr.base().c_str(), 1);
  setenv("TAVORIN_BNR_CA_FILE", feed.bnr.ca_file().c_str(), 1);
  const std::string& co = b.company_id;
  using Call = std::pair<std::string, std::string>;
  std::vector<Call> calls;
  auto add = [&](const char* name, Json args) { calls.emplace_back(name, compact(args)); };
  auto range = [&](const char* name, const char* from, const char* to) {
    add(name, {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
  };
  add("list_companies", Json::object());
  add("list_invoices", {{"filter", {{"companyId", co}, {"page", {{"offset", 0}, {"limit", 10}}}}}});
  add("list_invoices",
      {{"filter", {{"companyId", co}, {"statuses", Json::array({"REJECTED"})}, {"page", {{"offset", 0}, {"limit", 1}}}}}});
  add("list_notifications", {{"onlyUnread", false}});
  add("list_contacts", {{"filter", {{"companyId", co}}}});
  add("vat_registration_status", {{"companyId", co}, {"year", 2025}});
  add("trial_balance", {{"companyId", co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"},
                        {"excludeSourceTypes", Json::array({"VAT_CLOSE"})}});
  range("profit_and_loss", "2025-03-01", "2025-03-31");
  range("profit_and_loss", "2025-02-01", "2025-02-28");
  const char* const trend[][2] = {{"2024-10-01", "2024-10-31"}, {"2024-11-01", "2024-11-30"},
                                  {"2024-12-01", "2024-12-31"}, {"2025-01-01", "2025-01-31"},
                                  {"2025-02-01", "2025-02-28"}, {"2025-03-01", "2025-03-31"}};
  for (const auto& m : trend) range("profit_and_loss", m[0], m[1]);
  const std::string rate_args = compact(Json{{"currency", "EUR"}, {"date", "2024-12-31"}});
  for (const auto& [name, body] : calls) {
    auto r = cmd::invoke_raw(*b.app, name, body);
    if (!r.ok) {
      st.SkipWithError((name + ": " + cmd::wire_text(std::move(r)).substr(0, 200)).c_str());
      return;
    }
  }
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::vector<std::future<std::size_t>> answers;
    for (const auto& [name, body] : calls)
      answers.push_back(std::async(std::launch::async, [&b, name = name, body = body] {
        return cmd::wire_text(cmd::invoke_raw(*b.app, name, body)).size();
      }));
    // The rate, then the micro-enterprise ceiling at that rate.
    answers.push_back(std::async(std::launch::async, [&b, &rate_args, &co] {
      const std::string rate = cmd::wire_text(cmd::invoke_raw(*b.app, "fetch_bnr_rate", rate_args));
      const std::string status = cmd::wire_text(cmd::invoke_raw(
          *b.app, "tax_regime_status", compact(Json{{"companyId", co}, {"year", 2025}, {"eurRon", Json::parse(rate)}})));
      return rate.size() + status.size();
    }));
    bytes = 0;
    for (auto& a : answers) bytes += a.get();
  }
  st.counters["commands"] = static_cast<double>(calls.size() + 2);
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DashboardColdLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
