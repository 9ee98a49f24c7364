// The D406 audit file of a busy quarter on ten years of books: 1,000,000 ledger lines,
// 30,000 invoices, 20,000 payments and 10,000 stock card lines in 2026 Q1 over a history
// of 2016-2025, exported officially (regeneration, stream, validator's stand-in absent,
// filing) through the dispatcher; the file's size, the export's time and the process's
// peak memory beside those of a 100,000-line quarter exported first; xmllint --stream of
// the big file against the official schema; the median of a 20,000-line month's export;
// and a 25 MB preview; the movement of goods of 100,000 stock documents beside 100,000 and
// 1,000,000 ledger lines. Prints figures; asserts nothing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>

#include "bench_books.h"
#include "write_lock_probe.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;
namespace fs = std::filesystem;

namespace {

long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The process's anonymous memory now (heap and stacks, without the database file
// that SQLite maps into memory, which the peak RSS above counts as it is read).
long anon_kb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::atol(line.c_str() + 8);
  return 0;
}

// The largest anonymous memory seen while `f` runs, sampled every 20 ms.
template <class F>
long anon_peak_during(F&& f) {
  std::atomic<bool> done{false};
  std::atomic<long> peak{anon_kb()};
  std::thread sampler([&] {
    while (!done) {
      const long now = anon_kb();
      if (now > peak) peak = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  f();
  done = true;
  sampler.join();
  return peak;
}

// A company with `lines` ledger lines (two per note) in the quarter, documents beside them,
// and ten years of history.
struct Quarter : bench::BenchBooks {
  std::string co;
  fs::path out;
  // `stock` card rows, `rows_per_doc` to a stock document (of the program's
  // kinds in turn when `kinds`, stamped MANUAL as the stock writer does).
  Quarter(const std::string& name, int lines, int invoices, int payments, int stock, int history_lines,
          int rows_per_doc = 4, bool kinds = false)
      : BenchBooks(name) {
    co = create_company();
    out = dir.parent_path() / (dir.filename().string() + "-out");
    fs::create_directories(out);
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    c->exec("UPDATE companies SET legal_rep_last_name = 'Pop', legal_rep_first_name = 'Ana', legal_rep_function = "
            "'Administrator' WHERE id = '" + co + "'");
    seed_customers(*c, co, 500);
    auto notes = [&](const std::string& prefix, int n, const std::string& first_day, int days) {
      c->exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n / 2 - 1) +
              ") INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
              "description, source_type, source_id) SELECT '" + prefix + "' || i, '" + co + "', 'NC', 'NC', 'NC-' || i, "
              "date('" + first_day + "', '+' || (i % " + std::to_string(days) + ") || ' days'), 'Nota ' || i, 'BENCH', '" +
              prefix + "' || i FROM n");
      c->exec("INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, customer_id, tax_type, "
              "tax_code) SELECT id || '-1', id, 1, '4111', '121.00', '0.00', '001000' || (rowid % 500), '000', '000000' "
              "FROM gl_journal WHERE source_id LIKE '" + prefix + "%'");
      c->exec("INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, tax_type, tax_code) "
              "SELECT id || '-2', id, 2, '707', '0.00', '121.00', '000', '000000' FROM gl_journal WHERE source_id LIKE '" +
              prefix + "%'");
    };
    notes("h", history_lines, "2016-01-01", 3650);
    notes("q", lines, "2026-01-01", 90);
    c->exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(invoices - 1) +
            ") INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "currency, subtotal_amount, vat_amount, total_amount, status) SELECT 'i' || i, '" + co + "', 'k-' || (i % 500), "
            "'F', i + 1, 'x', date('2026-01-01', '+' || (i % 90) || ' days'), '2026-04-30', 'RON', '100.00', '21.00', "
            "'121.00', 'VALIDATED' FROM n");
    c->exec("INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
            "vat_category, subtotal_amount, vat_amount, total_amount) SELECT id || 'l', id, 1, 'Marfa', '1', 'H87', "
            "'100', '21', 'S', '100.00', '21.00', '121.00' FROM invoices WHERE company_id = '" + co + "'");
    c->exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(payments - 1) +
            ") INSERT INTO payments (id, invoice_id, company_id, amount, currency, paid_at, method) SELECT 'p' || i, 'i' || "
            "(i % " + std::to_string(invoices) + "), '" + co + "', '121.00', 'RON', date('2026-01-05', '+' || (i % 80) || "
            "' days'), 'transfer' FROM n");
    c->exec("INSERT INTO products (id, company_id, name, unit, code) VALUES ('p-1', '" + co + "', 'Surub', 'buc', 'S1')");
    c->exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(stock - 1) +
            ") INSERT INTO stock_ledger (id, company_id, product_id, entry_date, seq, direction, qty, unit_cost, value, "
            "doc_type, doc_ref) SELECT 's' || i, '" + co + "', 'p-1', date('2026-01-01', '+' || (i % 90) || ' days'), i, " +
            std::string(kinds ? "CASE WHEN i % 2 = 0 THEN 'IN' ELSE 'OUT' END" : "'IN'") +
            ", '1.000000', '1.00', '1.00', " +
            std::string(kinds ? "CASE (i / " + std::to_string(rows_per_doc) + ") % 4 WHEN 0 THEN 'NIR' WHEN 1 THEN "
                                "'AVIZ' WHEN 2 THEN 'DEZMEMBRARE' ELSE 'PRODUCTION' END"
                              : std::string("'NIR'")) +
            ", 'doc-' || (i / " + std::to_string(rows_per_doc) + ") FROM n");
    if (kinds) c->exec("UPDATE stock_ledger SET source_type = 'MANUAL' WHERE company_id = '" + co + "'");
    tx.commit();
  }
  ~Quarter() {
    std::error_code ec;
    fs::remove_all(out, ec);
  }
  Json params(Json month, Json quarter, const std::string& dest) {
    return {{"companyId", co}, {"year", 2026}, {"month", month}, {"quarter", quarter}, {"destPath", dest}};
  }
};

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SaftOfficialQuarter(benchmark::State& st) {
  for (auto _ : st) {
    long small_peak = 0;
    {
      Quarter small("saft-small", 100000, 3000, 2000, 1000, 100000);
      const auto dest = small.out / "small.xml";
      const long before = anon_kb();
      const auto t0 = std::chrono::steady_clock::now();
      cmd::Reply r;
      small_peak = anon_peak_during([&] {
        r = cmd::invoke(*small.app, "export_saft_official",
                        {{"params", small.params(nullptr, 1, dest.string())}, {"skipDukOverride", false}});
      });
      if (!r.ok) st.SkipWithError(compact(r.value).c_str());
      std::printf("100,000-line quarter: %.2f s, %.1f MB, anonymous memory peak %ld MB (before %ld MB), "
                  "peak RSS with the mapped database %ld MB\n",
                  seconds_since(t0), fs::file_size(dest) / 1e6, small_peak / 1024, before / 1024, peak_rss_kb() / 1024);
    }
    Quarter big("saft-big", 1000000, 30000, 20000, 10000, 1000000);
    const auto dest = big.out / "big.xml";
    const long before = anon_kb();
    const auto t0 = std::chrono::steady_clock::now();
    cmd::Reply r;
    const long big_peak = anon_peak_during([&] {
      r = cmd::invoke(*big.app, "export_saft_official",
                      {{"params", big.params(nullptr, 1, dest.string())}, {"skipDukOverride", false}});
    });
    if (!r.ok) {
      st.SkipWithError(compact(r.value).c_str());
      return;
    }
    std::printf("1,000,000-line quarter: %.2f s, %.1f MB, anonymous memory peak %ld MB (before %ld MB; the "
                "100,000-line quarter's %ld MB), peak RSS with the mapped database %ld MB\n",
                seconds_since(t0), fs::file_size(dest) / 1e6, big_peak / 1024, before / 1024, small_peak / 1024,
                peak_rss_kb() / 1024);
    // The file alone, the ledger already regenerated: the annual file reads the whole
    // ledger's balances and no month is posted again.
    const auto t2 = std::chrono::steady_clock::now();
    const long stream_peak = anon_peak_during([&] {
      r = cmd::invoke(*big.app, "preview_saft_official_xml", {{"params", big.params(nullptr, 1, "")}});
    });
    std::printf("the same quarter previewed again (over the 25 MB cap: %s) after %.2f s, anonymous memory peak %ld MB\n",
                r.ok ? "no" : "refused", seconds_since(t2), stream_peak / 1024);
    // The schema beside the source tree, which holds the build folder of this program.
    const std::string xsd =
        (fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path() / "shared" / "conformance" /
         "declarations" / "Ro_SAFT_Schema_v248_20231121.xsd")
            .string();
    if (fs::exists(xsd)) {
      const std::string t = (big.out / "big.t.xml").string();
      const std::string sed = "sed 's#xmlns=\"mfp:anaf:dgti:d406:declaratie:v1\"#xmlns=\"mfp:anaf:dgti:d406t:declaratie:v1\"#' '" +
                              dest.string() + "' > '" + t + "'";
      if (std::system(sed.c_str()) == 0) {
        const auto t1 = std::chrono::steady_clock::now();
        const int rc = std::system(("xmllint --stream --noout --schema '" + xsd + "' '" + t + "' 2>/dev/null").c_str());
        std::printf("xmllint --stream of that file: %.2f s (exit %d)\n", seconds_since(t1), rc);
      }
    }
  }
}
BENCHMARK(BM_SaftOfficialQuarter)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The 1,000,000-line quarter exported while another client saves a partner
// every 250 ms: the longest write-lock hold and the longest save, and the
// export whole (written) or refused.
void BM_SaftQuarterBesideAPartnerSave(benchmark::State& st) {
  for (auto _ : st) {
    Quarter big("saft-writers", 1000000, 30000, 20000, 10000, 1000000);
    auto k = cmd::invoke(*big.app, "create_contact",
                         {{"input", {{"companyId", big.co}, {"contactType", "CUSTOMER"}, {"legalName", "Salvat SRL"}}}});
    if (!k.ok) {
      st.SkipWithError(compact(k.value).c_str());
      return;
    }
    const auto dest = big.out / "big.xml";
    cmd::Reply r;
    bench::print_beside_writers(st, *big.app, big.co, k.value["id"], "D406 of a 1,000,000-line quarter", [&] {
      r = cmd::invoke(*big.app, "export_saft_official",
                      {{"params", big.params(nullptr, 1, dest.string())}, {"skipDukOverride", false}});
    });
    std::printf("the export: %s\n", r.ok ? (r.value["written"] == true ? "written" : "not written")
                                           : compact(r.value).c_str());
  }
}
BENCHMARK(BM_SaftQuarterBesideAPartnerSave)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

struct MonthBooks {
  // 60,000 lines over the quarter: some 20,000 in January.
  Quarter q{"saft-month", 60000, 1000, 500, 200, 20000};
};

void BM_SaftMonthFile20k(benchmark::State& st) {
  static MonthBooks books_of_the_month;
  MonthBooks* books = &books_of_the_month;
  for (auto _ : st) {
    auto r = cmd::invoke(*books->q.app, "preview_saft_official_xml", {{"params", books->q.params(1, nullptr, "")}});
    if (!r.ok) st.SkipWithError(compact(r.value).c_str());
  }
}
BENCHMARK(BM_SaftMonthFile20k)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_SaftPreview25MB(benchmark::State& st) {
  // Some 70,000 lines in a month come just under the preview's cap.
  static Quarter books_under_the_cap("saft-preview", 70000, 100, 100, 100, 0);
  Quarter* books = &books_under_the_cap;
  for (auto _ : st) {
    auto r = cmd::invoke(*books->app, "preview_saft_official_xml", {{"params", books->params(1, nullptr, "")}});
    if (!r.ok) {
      st.SkipWithError(compact(r.value).c_str());
      return;
    }
    st.counters["MB"] = static_cast<double>(r.value.get<std::string>().size()) / 1e6;
  }
}
BENCHMARK(BM_SaftPreview25MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The movement of goods in the file: 100,000 stock documents of the program's
// kinds (reception notes, delivery notes, disassemblies, productions, each
// stamped MANUAL as the stock writer stamps them) in a quarter of 100,000 and
// then of 1,000,000 ledger lines. The export's time, the movements it wrote,
// and the anonymous memory peak, which stays flat as the lines grow tenfold
// (the file is streamed: one note, one movement at a time).
void BM_SaftMovementsOfGoods(benchmark::State& st) {
  for (auto _ : st) {
    long peaks[2] = {0, 0};
    int i = 0;
    for (int lines : {100000, 1000000}) {
      Quarter q("saft-mog-" + std::to_string(lines), lines, 1000, 500, 100000, 0, 1, true);
      const auto dest = q.out / "mog.xml";
      const long before = anon_kb();
      const auto t0 = std::chrono::steady_clock::now();
      cmd::Reply r;
      peaks[i] = anon_peak_during([&] {
        r = cmd::invoke(*q.app, "export_saft_official",
                        {{"params", q.params(nullptr, 1, dest.string())}, {"skipDukOverride", false}});
      });
      const double secs = seconds_since(t0);
      if (!r.ok) {
        st.SkipWithError(compact(r.value).c_str());
        return;
      }
      // The movements the file holds, counted in the file itself.
      std::ifstream in(dest);
      std::string line;
      long movements = 0;
      while (std::getline(in, line))
        if (line.find("<StockMovement>") != std::string::npos) ++movements;
      std::printf("%d ledger lines, 100,000 stock documents: %.2f s, %.1f MB, %ld StockMovement written, "
                  "anonymous memory peak %ld MB (before %ld MB), peak RSS with the mapped database %ld MB\n",
                  lines, secs, fs::file_size(dest) / 1e6, movements, peaks[i] / 1024, before / 1024,
                  peak_rss_kb() / 1024);
      ++i;
    }
    std::printf("anonymous memory peak, 1,000,000 lines against 100,000: %ld MB against %ld MB\n", peaks[1] / 1024,
                peaks[0] / 1024);
  }
}
BENCHMARK(BM_SaftMovementsOfGoods)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
