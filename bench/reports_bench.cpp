// The management reports on ten years of books: 200,000 issued invoices (100,000 of
// them in the last year, with 300,000 lines, open, and 150,000 payments against them).
// The invoice register workbook of all of them (wall time and the peak memory it
// takes), the ageing at the end of the year and the VAT summary of the year.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;
namespace fs = std::filesystem;

namespace {

// The first kLastYear indices are dated 2026 and the rest are spread over 2017 to 2025, so the
// oldest invoices carry the highest numbers.
constexpr int kInvoices = 200000;
constexpr int kLastYear = 100000;  // issued in 2026, three lines each
// Must not exceed what the seeding loop can place: 50,000 even indices below kLastYear, three
// payments each, is exactly 150,000.
constexpr int kPayments = 150000;
constexpr int kContacts = 2000;

// Linux gives VmHWM in kB. The text after the six-character key goes to stod, which skips the
// leading blanks and stops at the unit. Returns 0 when the line can't be found.
double peak_rss_mib() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Writing 5 sets VmHWM back to the current resident size. Without it the seeding's own peak could
// hide the export's. The temporary stream is flushed and closed at the end of the statement.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Formats hundredths as a decimal text, so 12305 becomes "123.05". Expects a non-negative value,
// since the remainder would carry a sign too.
std::string amount(long bani) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld.%02ld", bani / 100, bani % 100);
  return buf;
}

// Stopping at day 28 keeps the date valid in every month. For example n = 30 in 2026 gives
// 2026-07-03.
std::string day(int year, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, 1 + n % 12, 1 + n % 28);
  return buf;
}

struct Books : bench::BenchBooks {
  std::string co;
  fs::path out;
  Books() : BenchBooks("reports") {
    co = create_company();
    out = dir.parent_path() / (dir.filename().string() + "-out");
    fs::create_directories(out);
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    // The fixed seed gives the same amounts on every run, so timings stay comparable.
    std::mt19937 rng(36);
    auto contact = c->cached(
        "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui, country, city) VALUES (?1, ?2, "
        "'CUSTOMER', ?3, ?4, 'RO', 'Cluj-Napoca')");
    for (int i = 0; i < kContacts; ++i) {
      contact.reset();
      contact.bind(1, "k" + std::to_string(i)).bind(2, co).bind(3, "Client " + std::to_string(i) + " SRL")
          .bind(4, "RO" + std::to_string(1000000 + i));
      contact.run();
    }
    auto inv = c->cached(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, currency, "
        "exchange_rate, subtotal_amount, vat_amount, total_amount, status) VALUES (?1, ?2, ?3, 'F', ?4, ?5, ?6, ?6, "
        "?7, ?8, ?9, ?10, ?11, 'VALIDATED')");
    auto line = c->cached(
        "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
        "vat_category, subtotal_amount, vat_amount, total_amount) VALUES (?1, ?2, ?3, 'Servicii', '1', 'H87', ?4, ?5, "
        "'S', ?4, ?6, '0')");
    auto pay = c->cached(
        "INSERT INTO payments (id, invoice_id, company_id, amount, paid_at) VALUES (?1, ?2, ?3, ?4, ?5)");
    int paid = 0;
    for (int i = 0; i < kInvoices; ++i) {
      const bool last_year = i < kLastYear;
      const std::string id = "i" + std::to_string(i);
      const bool eur = i % 20 == 0;
      long net = 0, vat = 0;
      // Net amounts in bani, from 1.00 to 5,000.99 for the first line. Braced initialisers are
      // evaluated left to right, so the order of the draws is fixed.
      const long part[3] = {static_cast<long>(rng() % 500000 + 100), static_cast<long>(rng() % 200000 + 100),
                            static_cast<long>(rng() % 50000 + 100)};
      const int rates[3] = {21, 11, 21};
      for (int l = 0; l < 3; ++l) {
        net += part[l];
        // VAT is truncated per line, and the line insert below repeats the same expression, so an
        // invoice's VAT equals the sum of its lines': 12345 at 21% gives 2592.
        vat += part[l] * rates[l] / 100;
      }
      inv.reset();
      // The modulo must stay within the contacts inserted above; each gets 100 invoices. ?6 fills
      // both issue and due date, so every 2026 invoice is due by 28 December.
      inv.bind(1, id).bind(2, co).bind(3, "k" + std::to_string(i % kContacts)).bind(4, i + 1)
          .bind(5, "F-" + std::to_string(i + 1)).bind(6, last_year ? day(2026, i) : day(2017 + i % 9, i))
          .bind(7, eur ? "EUR" : "RON");
      if (eur)
        inv.bind(8, 4.9755);
      else
        inv.bind_null(8);
      inv.bind(9, amount(net)).bind(10, amount(vat)).bind(11, amount(net + vat));
      inv.run();
      if (last_year) {
        for (int l = 0; l < 3; ++l) {
          line.reset();
          line.bind(1, id + "-" + std::to_string(l)).bind(2, id).bind(3, l).bind(4, amount(part[l]))
              .bind(5, std::to_string(rates[l])).bind(6, amount(part[l] * rates[l] / 100));
          line.run();
        }
        // Three invoices of every two get a payment of a third of their total.
        if (paid < kPayments && i % 2 == 0) {
          for (int p = 0; p < 3 && paid < kPayments; ++p, ++paid) {
            pay.reset();
            // Each payment is a sixth of the total, rounded down, so the three together leave
            // about half the invoice open: of 1210.00, three times 201.66 is paid.
            pay.bind(1, "p" + std::to_string(paid)).bind(2, id).bind(3, co).bind(4, amount((net + vat) / 6))
                .bind(5, day(2026, i + p));
            pay.run();
          }
        }
      }
    }
    tx.commit();
  }
  ~Books() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(out, ec);
  }
};

// Seeded once, on the first call, and shared by the three benchmarks, which call it before their
// timed loops.
Books& books() {
  static Books b;
  return b;
}

void BM_ExportInvoicesXlsx(benchmark::State& st) {
  auto& b = books();
  const fs::path file = b.out / "facturi.xlsx";
  double peak = 0, before = 0;
  for (auto _ : st) {
    reset_peak();
    // Read straight after the reset, this is the resident size at the start, so the later
    // difference is the growth during the export.
    before = peak_rss_mib();
    auto r = cmd::invoke(*b.app, "export_invoices_xlsx", {{"filter", {{"companyId", b.co}}}, {"outputPath", file.string()}});
    if (!r.ok) st.SkipWithError(compact(r.value).c_str());
    peak = std::max(peak, peak_rss_mib() - before);
  }
  st.counters["rows"] = kInvoices;
  st.counters["peak_MiB_above_start"] = peak;
  st.counters["file_MiB"] = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ExportInvoicesXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

void BM_AgingReport(benchmark::State& st) {
  auto& b = books();
  for (auto _ : st) {
    // Invoices before 2026 have no payments, so they reach the report wholly unpaid.
    auto r = cmd::invoke(*b.app, "aging_report", {{"companyId", b.co}, {"direction", "RECEIVABLE"}, {"asOf", "2026-12-31"}});
    if (!r.ok) st.SkipWithError(compact(r.value).c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_AgingReport)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_GenerateVatReportYear(benchmark::State& st) {
  auto& b = books();
  for (auto _ : st) {
    auto r = cmd::invoke(*b.app, "generate_vat_report", {{"dateFrom", "2026-01-01"}, {"dateTo", "2026-12-31"}, {"companyId", b.co}});
    if (!r.ok) st.SkipWithError(compact(r.value).c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_GenerateVatReportYear)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
