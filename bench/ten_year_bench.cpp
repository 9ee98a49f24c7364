// Ten years of a company's books, made through the program's writers (see
// bench_busy_month.h): 20,000 products, 2,500 partners, 100,000 issued and
// 50,000 received invoices of three lines over 2016-2026 with most of them
// paid, their ledger generated, a stock card of 5,000 movements, and a busy
// month (March 2026) of 23,000 documents. The first run makes the books and
// keeps them under build/bench-books/ (it takes a long while); later runs
// copy them and measure. Every figure is printed beside its floor, the same
// reads in plain SQL on the same file, and the goal, with the load average.
//
// TAVORIN_TEN_YEAR_TRIAL=1 makes small books of the same shape (one year of
// a tenth of the documents), to try the bench itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_busy_month.h"

using namespace tavorin;

namespace {

std::string load_average() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

bench::BookShape ten_year_shape() {
  // 90,000 issued and 45,000 received over the history, 10,000 and 5,000 in the busy month.
  bench::BookShape s = bench::ten_year_shape();
  const char* trial = std::getenv("TAVORIN_TEN_YEAR_TRIAL");
  if (trial && *trial == '1') {
    s.products = 2000;
    s.customers = s.suppliers = 125;
    s.history_months = 12;
    s.issued_per_month = 75;
    s.received_per_month = 37;
    s.busy_issued = 1000;
    s.busy_received = 500;
    s.busy_payments = 800;
    s.stock_card_movements = 500;
  }
  return s;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The median of `runs` calls of `f`, in milliseconds.
double median_ms(int runs, const std::function<void()>& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    t.push_back(ms_since(t0));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// A plain-SQL read on the books' file: its rows counted, in milliseconds (the median of three).
double sql_floor(bench::BusyMonthBooks& b, const std::string& sql, const std::vector<std::string>& params) {
  return median_ms(3, [&] {
    auto c = b.app->state()->pool->acquire();
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    auto st = c->prepare(sql);
    for (std::size_t i = 0; i < params.size(); ++i) st.bind(static_cast<int>(i + 1), params[i]);
    long long rows = 0;
    while (st.step()) ++rows;
    tx.commit();
    benchmark::DoNotOptimize(rows);
  });
}

struct Figure {
  std::string what;
  double ms = 0, floor = 0, goal = 0;
  std::string load, note;
};

// Every call on the books, beside its floor.
std::vector<Figure> measure(bench::BusyMonthBooks& b) {
  {
    const std::string co = b.co;
    const int busy = b.busy_month(), ordinary = b.ordinary_month();
    std::vector<Figure> figures;
    {
      const long long issued = b.count("SELECT COUNT(*) FROM invoices WHERE company_id = '" + co + "'");
      const long long received = b.count("SELECT COUNT(*) FROM received_invoices WHERE company_id = '" + co + "'");
      const long long products = b.count("SELECT COUNT(*) FROM products WHERE company_id = '" + co + "'");
      const long long partners = b.count("SELECT COUNT(*) FROM contacts WHERE company_id = '" + co + "'");
      const long long payments = b.count("SELECT (SELECT COUNT(*) FROM payments WHERE company_id = '" + co +
                                         "') + (SELECT COUNT(*) FROM received_invoice_payments WHERE company_id = '" +
                                         co + "')");
      std::fprintf(stderr,
                   "books %s: %lld issued and %lld received invoices, %lld payments, %lld products, %lld "
                   "partners, %.0f MB%s\n",
                   b.shape.key().c_str(), issued, received, payments, products, partners,
                   static_cast<double>(std::filesystem::file_size(b.dir / "data.db")) / 1e6,
                   b.built_now ? (" (made in " + std::to_string(static_cast<int>(b.build_seconds)) + " s)").c_str()
                               : "");
    }
    auto generate = [&](int month, const char* what, double goal) {
      const std::string load = load_average();
      auto t0 = std::chrono::steady_clock::now();
      const Json r = b.generate(month, month);
      const double first = ms_since(t0);
      const double floor = b.generation_floor(month);
      figures.push_back({std::string(what) + ", first run", first, floor, goal, load,
                         compact(r).substr(0, 90)});
      t0 = std::chrono::steady_clock::now();
      b.generate(month, month);
      figures.push_back({std::string(what) + ", rerun", ms_since(t0), floor, goal, load_average(), ""});
    };
    generate(ordinary, "generation of an ordinary month (2026-02)", 500);
    generate(busy, "generation of the 23,000-document month", 2600);
    const long long lines = b.count("SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
                                    "j.company_id = '" + co + "'");
    std::fprintf(stderr, "the ledger holds %lld lines\n", lines);

    auto time_call = [&](const std::string& what, const char* command, const Json& args, double floor, double goal) {
      const std::string load = load_average();
      auto first = cmd::invoke(*b.app, command, args);
      if (!first.ok) {
        figures.push_back({what, -1, floor, goal, load, "refused: " + compact(first.value).substr(0, 120)});
        return;
      }
      const std::string body = compact(args);
      const double ms = median_ms(5, [&] {
        auto r = cmd::invoke_raw(*b.app, command, body);
        benchmark::DoNotOptimize(r);
      });
      figures.push_back({what, ms, floor, goal, load, ""});
    };

    const std::string busy_from = bench::month_day(busy, 1), busy_to = bench::month_end(busy);
    // The dashboard of the busy month: the month's sales and purchases, their
    // six-month trend and what is open, in plain SQL.
    const double dash_floor =
        sql_floor(b,
                  "SELECT substr(issue_date, 1, 7), SUM(total_amount) FROM invoices WHERE company_id = ?1 AND "
                  "issue_date BETWEEN ?2 AND ?3 GROUP BY 1 UNION ALL SELECT substr(issue_date, 1, 7), "
                  "SUM(total_amount) FROM received_invoices WHERE company_id = ?1 AND issue_date BETWEEN ?2 AND ?3 "
                  "GROUP BY 1 UNION ALL SELECT account_code, SUM(debit_cents) - SUM(credit_cents) FROM gl_balance WHERE "
                  "company_id = ?1 AND account_code IN ('4111', '401', '5121', '5311') GROUP BY 1",
                  {co, bench::month_day(busy - 5, 1), busy_to});
    time_call("get_dashboard_figures (March 2026)", "get_dashboard_figures",
              {{"companyId", co}, {"month", busy_from.substr(0, 7)}, {"trendTo", busy_from.substr(0, 7)}}, dash_floor,
              100);

    const long long moves =
        b.card_product.empty() ? 0 : b.count("SELECT COUNT(*) FROM stock_ledger WHERE product_id = '" + b.card_product + "'");
    if (moves > 0) {
      const std::string card_sql =
          "SELECT entry_date, direction, qty, unit_cost, value, run_qty, run_value FROM stock_ledger WHERE "
          "company_id = ?1 AND product_id = ?2 ORDER BY entry_date, seq LIMIT 100 OFFSET " ;
      time_call("stock_ledger, first page of " + std::to_string(moves) + " movements", "stock_ledger",
                {{"companyId", co}, {"productId", b.card_product}, {"gestiuneId", nullptr}, {"offset", 0},
                 {"limit", 100}},
                sql_floor(b, card_sql + "0", {co, b.card_product}), 100);
      time_call("stock_ledger, middle page", "stock_ledger",
                {{"companyId", co}, {"productId", b.card_product}, {"gestiuneId", nullptr}, {"offset", moves / 2},
                 {"limit", 100}},
                sql_floor(b, card_sql + std::to_string(moves / 2), {co, b.card_product}), 100);
    }

    const std::string ledger_page_sql =
        "SELECT j.transaction_date, j.description, e.debit, e.credit FROM gl_entry e JOIN gl_journal j ON j.id = "
        "e.journal_pk WHERE j.company_id = ?1 AND e.account_code = ?2 AND j.transaction_date BETWEEN ?3 AND ?4 "
        "ORDER BY j.transaction_date, j.id LIMIT 100";
    time_call("general_ledger of 4111, year 2025, first page", "general_ledger",
              {{"companyId", co}, {"periodFrom", "2025-01-01"}, {"periodTo", "2025-12-31"}, {"accountCode", "4111"},
               {"offset", 0}, {"limit", 100}},
              sql_floor(b, ledger_page_sql, {co, "4111", "2025-01-01", "2025-12-31"}), 100);
    const std::string register_sql =
        "SELECT j.transaction_date, j.description, e.account_code, e.debit, e.credit FROM gl_journal j JOIN gl_entry "
        "e ON e.journal_pk = j.id WHERE j.company_id = ?1 AND j.transaction_date BETWEEN ?2 AND ?3 ORDER BY "
        "j.transaction_date, j.id, e.record_id LIMIT 100";
    time_call("journal_register of March 2026, first page", "journal_register",
              {{"companyId", co}, {"periodFrom", busy_from}, {"periodTo", busy_to}, {"offset", 0}, {"limit", 100}},
              sql_floor(b, register_sql, {co, busy_from, busy_to}), 100);
    time_call("compute_d394 of March 2026 (" + std::to_string(b.shape.busy_issued) + " issued, " +
                  std::to_string(b.shape.busy_received) + " received)",
              "compute_d394",
              {{"companyId", co}, {"periodFrom", busy_from}, {"periodTo", busy_to}}, b.d394_floor(busy), 200);
    time_call("trial_balance of 2025", "trial_balance",
              {{"companyId", co}, {"periodFrom", "2025-01-01"}, {"periodTo", "2025-12-31"}},
              sql_floor(b,
                        "SELECT e.account_code, SUM(e.debit), SUM(e.credit) FROM gl_entry e JOIN gl_journal j ON "
                        "j.id = e.journal_pk WHERE j.company_id = ?1 AND j.transaction_date BETWEEN ?2 AND ?3 GROUP "
                        "BY 1",
                        {co, "2025-01-01", "2025-12-31"}),
              100);
    return figures;
  }
}

// The ten-year books, then the books of one year of history (the same busy
// month, catalogue and partners): beside each figure of the ten years, the
// one-year figure and their ratio, which shows a cost that grows with the
// history.
void BM_TenYearBooks(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Figure> ten, one;
    {
      // TAVORIN_TEN_YEAR_PROFILE_SHAPE=catalogue: on the books of ten times the catalogue.
      const char* other = std::getenv("TAVORIN_TEN_YEAR_PROFILE_SHAPE");
      bench::BusyMonthBooks b(other && std::string(other) == "catalogue" ? bench::catalogue_x10_shape()
                                                                          : ten_year_shape());
      // TAVORIN_TEN_YEAR_PROFILE=<n>: only n generations of the ordinary
      // month (the first and n - 1 reruns), for a profiler to watch.
      // TAVORIN_TEN_YEAR_PROFILE_MONTH=busy: of the busy month instead.
      if (const char* n = std::getenv("TAVORIN_TEN_YEAR_PROFILE"); n && *n) {
        const char* which = std::getenv("TAVORIN_TEN_YEAR_PROFILE_MONTH");
        const bool busy = which && std::string(which) == "busy";
        const int month = busy ? b.busy_month() : b.ordinary_month();
        std::fprintf(stderr, "the books are open; the generations start in 3 s\n");
        std::this_thread::sleep_for(std::chrono::seconds(3));
        for (int i = 0, runs = std::atoi(n); i < runs; ++i) {
          const auto t0 = std::chrono::steady_clock::now();
          b.generate(month, month);
          std::fprintf(stderr, "generation of the %s month: %.1f ms\n", busy ? "busy" : "ordinary", ms_since(t0));
        }
        std::fprintf(stderr, "the generations are done\n");
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return;
      }
      ten = measure(b);
    }
    const char* trial = std::getenv("TAVORIN_TEN_YEAR_TRIAL");
    if (!(trial && *trial == '1')) {
      bench::BusyMonthBooks b(bench::base_shape());
      one = measure(b);
    }
    std::fprintf(stderr, "\n%-58s %10s %10s %8s %7s %10s %7s  %s\n", "call on the ten-year books", "ms", "floor ms",
                 "goal", "", "1 year ms", "ratio", "load average");
    for (const auto& f : ten) {
      const Figure* o = nullptr;
      for (const auto& g : one)
        if (g.what == f.what) o = &g;
      char goal[16] = "", year[24] = "-", ratio[16] = "-";
      if (f.goal > 0) std::snprintf(goal, sizeof goal, "<%.0f", f.goal);
      if (o) std::snprintf(year, sizeof year, "%.1f", o->ms);
      if (o && o->ms > 0) std::snprintf(ratio, sizeof ratio, "x%.2f", f.ms / o->ms);
      std::fprintf(stderr, "%-58s %10.1f %10.1f %8s %7s %10s %7s  %s %s\n", f.what.c_str(), f.ms, f.floor, goal,
                   f.goal > 0 ? (f.ms >= 0 && f.ms < f.goal ? "met" : "MISSED") : "", year, ratio, f.load.c_str(),
                   f.note.c_str());
    }
  }
}
BENCHMARK(BM_TenYearBooks)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
