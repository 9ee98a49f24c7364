// The ledger's reports over ten years of books: 1,000,000 ledger lines, of
// which March 2025 holds 20,000. The trial balance of 2025 sums every line up
// to its end (nine years of opening); the general ledger and the register of
// March read that month (the ledgers also sum the opening before it). Timed
// through the guard and the dispatcher as the page calls them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_books.h"
#include "commands/registry.h"
#include "db/sqlite.h"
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
  const std::string body = compact(args);
  const auto first = cmd::invoke(*b.app, name, Json::parse(body));
  if (!first.ok) {
    st.SkipWithError((std::string(name) + ": " + compact(first.value).substr(0, 200)).c_str());
    return;
  }
  for (auto _ : st) {
    auto text = cmd::wire_text(cmd::invoke_raw(*b.app, name, body));
    benchmark::DoNotOptimize(text);
  }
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
