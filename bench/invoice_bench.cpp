// Draft creation with 20 lines, and a page of 50 of the invoice list with its
// total count out of 100,000 invoices of one company, both through the guard
// and the dispatcher as the page calls them. Prints figures; asserts nothing.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>

#include "app/startup.h"
#include "commands/registry.h"
#include "db/sqlite.h"
#include "state/app.h"
#include "state/session.h"
#include "support/clock.h"
#include "support/ids.h"

using namespace tavorin;

namespace {

// A temporary database is filled once with two companies' invoices and then shared by every
// benchmark here. Rows are inserted through a pooled connection, while the measured work goes
// through the command dispatcher under an administrator session. The draft benchmark leaves its
// invoices in the books, and the list benchmarks differ only in the filter they hand to one common
// function. The row count below also fixes how densely the dates are spread and must agree with
// the company counter set after the inserts.
constexpr int kInvoices = 100000;

struct Ledger {
  // The new id in the name gives each run its own directory, so the destructor can delete it
  // whole.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavorin-invoice-bench-" + new_id());
  std::unique_ptr<App> app;
  std::string company_id = "bench-co";
  std::string contact_id = "bench-ct";

  Ledger() {
    AppConfig cfg;
    cfg.data_dir = dir;
    app = std::make_unique<App>(cfg);
    initialize_backend(*app);
    // The session has to be started before a benchmark invokes a command, since the calls pass
    // through the guard.
    app->state()->session->start(kRoleAdmin, "bench", now_unix());
    auto c = app->state()->pool->acquire();
    c->exec("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('bench-co', 'RO100', "
            "'Firma SRL', 'Str. 1', 'Cluj', 'Cluj')");
    c->exec("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('bench-co2', 'RO200', "
            "'Alta SRL', 'Str. 1', 'Cluj', 'Cluj')");
    c->exec("INSERT INTO contacts (id, company_id, contact_type, legal_name) VALUES ('bench-ct', 'bench-co', "
            "'CUSTOMER', 'Client SRL')");
    c->exec("INSERT INTO contacts (id, company_id, contact_type, legal_name) VALUES ('bench-ct2', 'bench-co2', "
            "'CUSTOMER', 'Client SRL')");
    db::Transaction tx(*c);
    auto st = c->prepare(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
        "subtotal_amount, vat_amount, total_amount, status, notes, created_at, updated_at) VALUES (?1, ?2, ?3, "
        "'FACT', ?4, ?5, ?6, ?6, '100.00', '21.00', '121.00', ?7, ?8, 0, 0)");
    // Picked by i % 5, so each company gets 20,000 drafts, 40,000 validated, 20,000 submitted and
    // 20,000 reversed invoices.
    const char* statuses[] = {"DRAFT", "VALIDATED", "VALIDATED", "SUBMITTED", "STORNED"};
    // Four years of invoices, about 70 a day, and a second company's as many
    // again so that the company condition has something to leave out.
    for (int company = 0; company < 2; ++company) {
      for (int i = 0; i < kInvoices; ++i) {
        // Multiplying before dividing spreads the rows evenly, and the largest product, 99,999 *
        // 1461 = 146,098,539, still fits an int. Dates therefore rise with the invoice number.
        const int day = i * 1461 / kInvoices;  // 0 .. 1460 from 2022-01-01
        const std::int64_t unix_day = 1640995200 + static_cast<std::int64_t>(day) * 86400;
        std::time_t t = static_cast<std::time_t>(unix_day);
        std::tm tm{};
        // Each value is midnight UTC, so converting to local time west of Greenwich would move the
        // invoice to the previous day.
        gmtime_r(&t, &tm);
        char date[16];
        std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
        char full[32];
        // The width is a minimum: the first number becomes FACT-0001 and the last FACT-100000.
        std::snprintf(full, sizeof full, "FACT-%04d", i + 1);
        // Parameter 6 fills both the issue and the due date. Only every third invoice carries a
        // note; the others bind an empty optional.
        st.bind(1, new_id())
            .bind(2, company == 0 ? "bench-co" : "bench-co2")
            .bind(3, company == 0 ? "bench-ct" : "bench-ct2")
            .bind(4, static_cast<std::int64_t>(i + 1))
            .bind(5, full)
            .bind(6, date)
            .bind(7, statuses[i % 5])
            .bind(8, i % 3 ? std::optional<std::string>() : std::optional<std::string>("Abonament lunar servicii"));
        st.run();
        st.reset();
      }
    }
    // Brings both companies' counters level with the numbers inserted directly. The literal has to
    // follow kInvoices if that changes.
    c->exec("UPDATE companies SET last_invoice_number = 100000");
    tx.commit();
    c->exec("ANALYZE");
  }
  // The app is released first, because as a member it would otherwise outlive this body and still
  // hold the database while its directory is removed. The error code overload keeps a failed
  // removal from throwing out of the destructor.
  ~Ledger() {
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Ledger& ledger() {
  static Ledger l;
  return l;
}

Json draft_input() {
  Json lines = Json::array();
  for (int i = 0; i < 20; ++i)
    lines.push_back({{"name", "Articol " + std::to_string(i)},
                     {"quantity", 1.5 + i},
                     {"unit", "buc"},
                     {"unitPrice", 12.34 + i},
                     {"vatRate", i % 4 ? 21 : 11},
                     {"vatCategory", "S"}});
  return {{"companyId", ledger().company_id}, {"contactId", ledger().contact_id}, {"series", "BENCH"},
          {"issueDate", "2026-03-15"}, {"dueDate", "2026-04-15"}, {"lines", lines}};
}

// The arguments are built once outside the loop, so only the command is timed. The drafts are
// dated 2026-03-15, after every seeded invoice: they lie outside the two list filters that have an
// end date, but not outside the open-ended one.
void BM_CreateInvoiceDraft20Lines(benchmark::State& state) {
  auto& l = ledger();
  const Json args = {{"input", draft_input()}};
  for (auto _ : state) {
    auto r = cmd::invoke(*l.app, "create_invoice_draft", args);
    if (!r.ok) state.SkipWithError(compact(r.value).c_str());
  }
}
BENCHMARK(BM_CreateInvoiceDraft20Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// The filter is taken by value, so the company and the first page of 50 are added to a private
// copy. The total from the last iteration is published as a counter, showing how many invoices the
// filter matched.
void list_page(benchmark::State& state, Json filter) {
  auto& l = ledger();
  filter["companyId"] = l.company_id;
  filter["page"] = {{"offset", 0}, {"limit", 50}};
  const Json args = {{"filter", filter}};
  std::int64_t total = 0;
  for (auto _ : state) {
    auto r = cmd::invoke(*l.app, "list_invoices", args);
    if (!r.ok) state.SkipWithError(compact(r.value).c_str());
    total = r.value["total"];
  }
  state.counters["total"] = static_cast<double>(total);
}

// A year of invoices: about a quarter of the company's.
void BM_ListInvoicesYear(benchmark::State& state) {
  // 2024 covers days 730 to 1095 of the seeded range, which hold 25,052 of the company's 100,000
  // invoices.
  list_page(state, {{"dateFrom", "2024-01-01"}, {"dateTo", "2024-12-31"}});
}
BENCHMARK(BM_ListInvoicesYear)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// From a date on to today: most of the company's invoices.
void BM_ListInvoicesFromDate(benchmark::State& state) { list_page(state, {{"dateFrom", "2022-06-01"}}); }
BENCHMARK(BM_ListInvoicesFromDate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ListInvoicesMonthValidated(benchmark::State& state) {
  // The narrowest filter: March 2025 holds 2,122 seeded invoices of the company, of which 850 are
  // validated.
  list_page(state, {{"dateFrom", "2025-03-01"}, {"dateTo", "2025-03-31"}, {"statuses", {"VALIDATED"}}});
}
BENCHMARK(BM_ListInvoicesMonthValidated)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
