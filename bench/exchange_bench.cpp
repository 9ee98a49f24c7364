// The exchanges at their largest: an invoices CSV file of 50,000 rows (dry
// run and the real import, which holds one write transaction for the whole
// file: its length is what other writers wait behind, against a busy timeout
// of 5 s), and the SAGA and WinMentor files of 10,000 invoices of 5 lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench_books.h"
#include "db/pool.h"

namespace {

using namespace tavorin;

// Measures bulk import and bulk export on generated data. The import benchmark feeds one CSV text
// to new books on every pass, either as a dry run or for real. The export benchmark seeds
// validated invoices with SQL once per run and then asks for one of two accounting formats. Both
// time the command with their own clock and print a line of figures beside the library's result.
void exec_sql(App& app, const std::string& sql) {
  auto c = app.state()->pool->acquire();
  c->exec(sql);
}

// Row 1 reads RO12345674;;Client 1;IMP;1 and so on: the customer is given by name only, and 500
// names repeat over the rows. The price of 10.005 has three decimals, so amounts go through more
// than plain cents.
std::string invoices_csv(int rows) {
  std::string f = "company_cui;customer_cui;customer_name;series;number;issue_date;due_date;item_name;qty;unit;"
                  "unit_price;vat_rate\n";
  // The longest row, with a five-digit number and a three-digit client, is exactly 80 bytes, so
  // 50,000 rows fit without the string growing.
  f.reserve(static_cast<std::size_t>(rows) * 80);
  for (int i = 1; i <= rows; ++i)
    f += "RO12345674;;Client " + std::to_string(i % 500) + ";IMP;" + std::to_string(i) +
         ";2026-11-15;2026-12-15;Servicii;2;buc;10.005;21\n";
  return f;
}

void BM_ImportInvoicesCsv50k(benchmark::State& st) {
  // Argument 1 selects the dry run, 0 the stored import.
  const bool dry = st.range(0) == 1;
  const std::string content = invoices_csv(50000);
  for (auto _ : st) {
    st.PauseTiming();
    // New books for each pass, made with the clock stopped, so no import meets the rows of an
    // earlier one.
    bench::BenchBooks books("exchange-import");
    const std::string co = books.create_company();
    st.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    auto r = cmd::invoke(*books.app, "import_invoices_csv", {{"content", content}, {"companyId", co}, {"dryRun", dry}});
    // Covers the command alone; the library's clock also runs while the books are torn down at the
    // end of the pass.
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!r.ok || r.value["imported"] != 50000) {
      st.SkipWithError(("import_invoices_csv: " + r.value.dump().substr(0, 300)).c_str());
      break;
    }
    st.counters["seconds"] = secs;
    std::printf("import_invoices_csv 50000 rows %s: %.2f s%s\n", dry ? "dry run" : "stored", secs,
                dry ? "" : " (one write transaction for the stored rows)");
  }
}
BENCHMARK(BM_ImportInvoicesCsv50k)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// 10,000 validated invoices of five lines each, written straight into the books.
void seed_validated(App& app, const std::string& co) {
  // The name holds double quotes and a diacritic, so the exports have to cope with both.
  exec_sql(app, "INSERT INTO contacts (id, company_id, contact_type, cui, legal_name, address, city, county) VALUES "
                "('k-1', '" + co + "', 'CUSTOMER', 'RO18547290', 'Beta \"Comerț\" SA', 'Bd. 1', 'Iași', 'IS')");
  std::string sql = "BEGIN;";
  for (int n = 1; n <= 10000; ++n) {
    const std::string id = "i-" + std::to_string(n);
    // The day is n % 28 + 1, padded below 10: n = 8 gives 2026-11-09, n = 9 gives 2026-11-10. All
    // days lie within the November range the export asks for.
    sql += "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
           "subtotal_amount, vat_amount, total_amount, status) VALUES ('" + id + "', '" + co + "', 'k-1', 'FCT', " +
           std::to_string(n) + ", 'FCT-" + std::to_string(n) + "', '2026-11-" + (n % 28 < 9 ? "0" : "") +
           std::to_string(n % 28 + 1) + "', '2026-12-30', '500.00', '95.00', '595.00', 'VALIDATED');";
    // The fifth line is at 9 percent and the other four at 21, so every invoice carries two rates.
    for (int l = 1; l <= 5; ++l)
      sql += "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
             "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('" + id + "-" + std::to_string(l) +
             "', '" + id + "', " + std::to_string(l) + ", 'L', '1', 'buc', '100', '" + (l == 5 ? "9" : "21") +
             "', 'S', '100.00', '" + (l == 5 ? "9.00" : "21.00") + "', '" + (l == 5 ? "109.00" : "121.00") + "');";
  }
  exec_sql(app, sql + "COMMIT;");
}

void BM_AccountingExport10k(benchmark::State& st) {
  // Argument 0 picks SAGA, 1 picks WinMentor.
  const char* command = st.range(0) == 0 ? "export_saga_csv" : "export_winmentor_csv";
  bench::BenchBooks books("exchange-export");
  const std::string co = books.create_company();
  seed_validated(*books.app, co);
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = cmd::invoke(*books.app, command, {{"companyId", co}, {"dateFrom", "2026-11-01"}, {"dateTo", "2026-11-30"}});
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!r.ok) {
      st.SkipWithError((std::string(command) + ": " + r.value.dump().substr(0, 300)).c_str());
      break;
    }
    std::printf("%s of 10000 invoices of 5 lines: %.2f s, %zu bytes\n", command, secs,
                r.value.get<std::string>().size());
  }
}
BENCHMARK(BM_AccountingExport10k)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
