// The ledger generation of one month along the command road: 10,000 issued
// invoices of three lines, 5,000 received invoices of three lines, 8,000
// payments of issued and received invoices, the company on cash VAT, on books
// made through the program's writers (kept under build/bench-books/). The
// same month's generation is timed again on ten times the catalogue and on
// ten years of history, beside its floor. The first run writes every
// journal, the rerun replaces them all, and a rerun while three writers add
// ten payments each shows the run's time and the writers' latencies (each
// payment stored, or told the books are busy). Prints figures; asserts nothing.
//
// TAVORIN_BENCH_ANATOMY=0 leaves out where the write transactions spend their
// time (it times every statement and sync, which costs a little); with
// TAVORIN_BENCH_SAVE_DB=<file> the books of the first run beside a partner
// save are copied there once it is done (to read query plans on them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_books.h"
#include "bench_busy_month.h"
#include "bench_received.h"
#include "write_lock_probe.h"
#include "contacts/partner_batch.h"
#include "db/sqlite.h"
#include "products/product_batch.h"
#include "state/app.h"
#include "support/text.h"

using namespace tavorin;

namespace {

// The busy month's books (bench_busy_month.h): March 2026 with 10,000 issued
// invoices of three lines, 5,000 received of three lines through the SPV
// inbox and 8,000 payments of both, over a year of history, a catalogue of
// 20,000 products and 2,500 partners, the company on cash VAT (and 40,000
// received invoices of April, for the D394 bench's purchase journal: the
// same books); or the same with April as busy as March. Made through the program's writers once and
// kept under build/bench-books/; every Books is a fresh copy of them.
bench::BookShape two_busy_months() {
  bench::BookShape s;
  s.busy_months = 2;
  return s;
}

struct Books : bench::BusyMonthBooks {
  explicit Books(int months_of_documents = 1)
      : BusyMonthBooks(months_of_documents == 1 ? bench::base_shape() : two_busy_months()) {}

  // A partner of the company made through create_contact, for another client to save.
  std::string partner() {
    return ok("create_contact",
              {{"input", {{"companyId", co}, {"contactType", "CUSTOMER"}, {"legalName", "Salvat SRL"}}}})["id"];
  }

  // The generation of every busy month of the books.
  Json run() { return generate(busy_month(), busy_month() + shape.busy_months - 1); }
};

// One company per figure, so the first run starts from an empty ledger.
void BM_GenerateGlEntriesFirstRun(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<Books>();
    state.ResumeTiming();
    const Json r = b->run();
    state.PauseTiming();
    state.counters["journals"] = r["journalsInserted"].get<double>();
    state.counters["entries"] = r["entriesInserted"].get<double>();
    b.reset();  // the copy of the books goes untimed
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GenerateGlEntriesFirstRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_GenerateGlEntriesRerun(benchmark::State& state) {
  static Books b;
  static bool primed = false;
  if (!primed) b.run(), primed = true;
  for (auto _ : state) {
    const Json r = b.run();
    state.counters["replaced"] = r["journalsReplaced"].get<double>();
  }
}
BENCHMARK(BM_GenerateGlEntriesRerun)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

void BM_GenerateGlEntriesWithThreeWriters(benchmark::State& state) {
  static Books b;
  static bool primed = false;
  static int round = 0;
  static std::vector<std::string> paid;
  if (!primed) {
    b.run(), primed = true;
    paid = b.ids("SELECT id FROM invoices WHERE company_id = '" + b.co +
                 "' AND currency = 'RON' AND issue_date BETWEEN '2026-03-01' AND '2026-03-31' ORDER BY issue_date, id "
                 "LIMIT 30");
  }
  for (auto _ : state) {
    ++round;
    std::vector<double> latencies;
    std::mutex mu;
    std::atomic<int> stored{0}, busy{0}, failed{0};
    std::atomic<bool> started{false};
    std::thread run([&] {
      started = true;
      b.run();
    });
    while (!started) std::this_thread::yield();
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w)
      writers.emplace_back([&, w] {
        for (int k = 0; k < 10; ++k) {
          const auto t0 = std::chrono::steady_clock::now();
          auto r = cmd::invoke(*b.app, "add_payment",
                               {{"args", {{"invoiceId", paid.at(w * 10 + k)},
                                          {"companyId", b.co}, {"amount", "1.00"},
                                          {"paidAt", "2026-03-2" + std::to_string(round % 9)}}}});
          const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
          {
            std::lock_guard lk(mu);
            latencies.push_back(ms);
          }
          if (r.ok)
            ++stored;
          else if (r.value.value("kind", "") == "Conflict")
            ++busy;
          else
            ++failed;
        }
      });
    run.join();
    for (auto& t : writers) t.join();
    std::sort(latencies.begin(), latencies.end());
    state.counters["stored"] = stored.load();
    state.counters["busy"] = busy.load();
    state.counters["db_errors"] = failed.load();
    state.counters["writer_median_ms"] = latencies[latencies.size() / 2];
    state.counters["writer_max_ms"] = latencies.back();
  }
}
BENCHMARK(BM_GenerateGlEntriesWithThreeWriters)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

// ---- a month's generation against the catalogue, the partners and the history ----

// Books of real shape made through the program's writers: a catalogue of
// products and a list of suppliers written as an import writes them (every
// tenth supplier made on the partners' page, with a default expense account),
// received invoices with lines from 300 of those suppliers, through the fake
// ANAF's SPV inbox and the program's intake: the history before the month
// (200 a month, its ledger generated) and one month of 600. Each invoice names
// a product of the catalogue by its name, another by the seller's code, and a
// transport no product is. The month's documents are the same whatever the
// catalogue's, the list's and the history's size, so the generation's time
// should be too.
struct ShapedMonth : bench::BenchBooks {
  static constexpr int kReceivedOfMonth = 600;
  static constexpr int kSuppliersOfMonth = 300;
  static constexpr int kHistoryPerMonth = 200;
  std::string co;
  int products, partners, history_months;

  static std::string padded(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "%06d", i);
    return b;
  }

  // The history's months end with December 2025; the month is January 2026.
  ShapedMonth(int product_count, int partner_count, int months_of_history)
      : BenchBooks("gl-generation-shaped"),
        products(product_count),
        partners(partner_count),
        history_months(months_of_history) {
    co = create_company();
    auto c = app->state()->pool->acquire();
    {
      db::ProductBatch batch(*c, co);
      static const char* kTypes[] = {"marfa", "materie_prima", "material_consumabil", "marfa"};
      for (int i = 0; i < products; ++i) {
        db::ProductInput in;
        in.name = "Produs " + padded(i);
        in.code = "P" + padded(i);
        in.unit_price = "10.00";
        in.vat_rate = "21";
        in.product_type = kTypes[i % 4];
        if (!batch.add(*c, in).id) throw std::runtime_error("product refused: " + in.name);
      }
      db::Transaction tx(*c);
      batch.write(*c);
      tx.commit();
      db::ProductBatch::write_search_rows(*c, co);
    }
    {
      for (int k = 0; k < partners; k += 10) {
        auto r = cmd::invoke(*app, "create_contact",
                             {{"input",
                               {{"companyId", co}, {"contactType", "SUPPLIER"},
                                {"legalName", "Furnizor " + std::to_string(k) + " SRL"},
                                {"cui", "RO" + fixture::valid_cui(2000000 + k)}, {"defaultExpenseAccount", "628"}}}});
        if (!r.ok) throw std::runtime_error("create_contact: " + compact(r.value));
      }
      db::PartnerBatch batch(*c, co);
      for (int k = 0; k < partners; ++k) {
        if (k % 10 == 0) continue;
        db::NewPartner p;
        p.company_id = co;
        p.contact_type = "SUPPLIER";
        p.cui = "RO" + fixture::valid_cui(2000000 + k);
        p.legal_name = "Furnizor " + std::to_string(k) + " SRL";
        if (!batch.add(*c, p).id) throw std::runtime_error("partner refused: " + p.legal_name);
      }
      db::Transaction tx(*c);
      batch.write(*c);
      tx.commit();
      db::PartnerBatch::write_search_rows(*c, co);
    }
    const int catalogue = products;
    const int history = kHistoryPerMonth * history_months;
    const int first_month = 2026 * 12 - history_months;  // months since year 0, January as 0
    bench::receive_through_spv(
        *app, co, "RO12345674", "Firma Mea SRL",
        {.count = history + kReceivedOfMonth,
         .suppliers = kSuppliersOfMonth,
         .lines =
             [catalogue](int n, books::ReceivedBuilder& d) {
               d.line("Produs " + padded((n * 7) % catalogue), "120.00", "21");
               books::Line coded{.name = "Articol furnizor", .unit_price = "80.00",
                                 .seller_code = "P" + padded((n * 13 + 5) % catalogue)};
               d.line(coded);
               d.line("Transport marfă", "35.00", "21");
             },
         .date = [history, first_month](int n) {
           const int m = n < history ? first_month + n % (history / kHistoryPerMonth) : 2026 * 12;
           char b[11];
           std::snprintf(b, sizeof b, "%04d-%02d-%02d", m / 12, 1 + m % 12, 1 + n % 28);
           return std::string(b);
         }});
    if (history_months > 0) {
      char from[11];
      std::snprintf(from, sizeof from, "%04d-%02d-01", first_month / 12, 1 + first_month % 12);
      auto r = cmd::invoke(*app, "generate_gl_entries",
                           {{"companyId", co}, {"periodFrom", from}, {"periodTo", "2025-12-31"}});
      if (!r.ok) throw std::runtime_error("generate_gl_entries of the history: " + compact(r.value));
    }
    c->exec("ANALYZE");
    c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    app->state()->session->start(kRoleAdmin, "bench", now_unix());
  }

  // The generation of the month, in milliseconds.
  double run() {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = cmd::invoke(*app, "generate_gl_entries",
                         {{"companyId", co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-01-31"}});
    if (!r.ok) throw std::runtime_error("generate_gl_entries: " + compact(r.value));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }

  // The floor of the month's purchases, in milliseconds: what the month's
  // documents need read, in plain SQL on the same file and in one read — each
  // invoice of the month with its VAT lines and lines, each line's candidate
  // products through the products' keys (its code, its name), each supplier's
  // default account through its code's key — and nothing else (no journal is
  // built or written). The generation's time beside it is what the program
  // adds to the reads the documents cannot do without.
  double floor() {
    auto c = app->state()->pool->acquire();
    const auto t0 = std::chrono::steady_clock::now();
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    const long long rows = bench::purchases_floor_rows(*c, co, "2026-01-01", "2026-01-31");
    tx.commit();
    benchmark::DoNotOptimize(rows);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
};

// The month's generation (first run and rerun) on 20,000 products, 2,500
// partners and a year of history, then on ten times the catalogue, ten times
// the partner list and ten times the history (ten years), side by side, each
// beside its floor: a cost that grows with the catalogue, the list or the
// history shows as a ratio above 1.
void BM_GenerateAMonthByCataloguePartnersAndHistory(benchmark::State& state) {
  for (auto _ : state) {
    struct Shape {
      const char* what;
      int products, partners, history_months;
      double first = 0, rerun = 0, floor = 0;
    };
    std::vector<Shape> shapes = {{"20,000 products, 2,500 partners, 1 year", 20000, 2500, 12},
                                 {"200,000 products (x10)", 200000, 2500, 12},
                                 {"25,000 partners (x10)", 20000, 25000, 12},
                                 {"10 years of history (x10)", 20000, 2500, 120}};
    // TAVORIN_BENCH_SHAPES=1,4 builds only those (the first is the others' measure).
    const char* only = std::getenv("TAVORIN_BENCH_SHAPES");
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      auto& s = shapes[i];
      if (only && *only && ("," + std::string(only) + ",").find("," + std::to_string(i + 1) + ",") == std::string::npos)
        continue;
      state.PauseTiming();
      ShapedMonth books(s.products, s.partners, s.history_months);
      std::fprintf(stderr, "the books of \"%s\" are made; the month's generation runs\n", s.what);
      state.ResumeTiming();
      s.first = books.run();
      s.rerun = books.run();
      s.floor = books.floor();
    }
    std::fprintf(stderr, "\nthe generation of a month of %d received invoices of three lines (200 a month before it):\n",
                 ShapedMonth::kReceivedOfMonth);
    for (const auto& s : shapes)
      if (s.first > 0)
        std::fprintf(stderr,
                   "  %-40s first run %8.1f ms (x%.2f)   rerun %8.1f ms (x%.2f)   floor %6.1f ms (first run x%.1f "
                   "of it)\n",
                   s.what, s.first, s.first / shapes[0].first, s.rerun, s.rerun / shapes[0].rerun, s.floor,
                   s.first / s.floor);
    state.counters["first_ms"] = shapes[0].first;
    state.counters["floor_ms"] = shapes[0].floor;
    state.counters["catalogue_x10_ratio"] = shapes[1].first / shapes[0].first;
    state.counters["partners_x10_ratio"] = shapes[2].first / shapes[0].first;
    state.counters["history_x10_ratio"] = shapes[3].first / shapes[0].first;
  }
}
BENCHMARK(BM_GenerateAMonthByCataloguePartnersAndHistory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The first run and a rerun of the 23,000-document month while another client
// saves a partner every 250 ms: the longest write-lock hold and the longest save.
// Each write transaction of 0.2 s or more is printed with its commit's time.
bool anatomy_wanted() {
  const char* a = std::getenv("TAVORIN_BENCH_ANATOMY");
  return !a || *a != '0';
}

void BM_GenerateGlEntriesBesideAPartnerSave(benchmark::State& state) {
  for (auto _ : state) {
    // Made before the books are opened, to watch every connection.
    std::optional<bench::SaveAnatomy> anatomy;
    if (anatomy_wanted()) anatomy.emplace();
    Books b;
    const std::string partner = b.partner();
    bench::print_beside_writers(state, *b.app, b.co, partner, "generation of a 23,000-document month, first run",
                                [&] { b.run(); }, anatomy ? &*anatomy : nullptr);
    if (const char* target = std::getenv("TAVORIN_BENCH_SAVE_DB"); target && *target) {
      auto c = b.app->state()->pool->acquire();
      std::filesystem::remove(target);
      c->exec("VACUUM INTO '" + std::string(target) + "'");
    }
    bench::print_beside_writers(state, *b.app, b.co, partner, "generation of a 23,000-document month, rerun",
                                [&] { b.run(); }, anatomy ? &*anatomy : nullptr);
  }
}
BENCHMARK(BM_GenerateGlEntriesBesideAPartnerSave)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The first run over two such months (March and April) beside the partner
// saves: each month is its own write, so the longest hold is one month's.
void BM_GenerateGlEntriesOfTwoMonthsBesideAPartnerSave(benchmark::State& state) {
  for (auto _ : state) {
    // Made before the books are opened, to watch every connection.
    std::optional<bench::SaveAnatomy> anatomy;
    if (anatomy_wanted()) anatomy.emplace();
    Books b(2);
    const std::string partner = b.partner();
    bench::print_beside_writers(state, *b.app, b.co, partner, "generation of two 23,000-document months, first run",
                                [&] { b.run(); }, anatomy ? &*anatomy : nullptr);
  }
}
BENCHMARK(BM_GenerateGlEntriesOfTwoMonthsBesideAPartnerSave)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The 23,000-document month's generation (first run and rerun) on the busy
// month's books, on ten times the catalogue and on the ten-year books, side
// by side, each beside its floor (goal: under 2.6 s, the same on all three).
void BM_GenerateTheBusyMonthByCatalogueAndHistory(benchmark::State& state) {
  for (auto _ : state) {
    struct Shape {
      const char* what;
      bench::BookShape shape;
      double first = 0, rerun = 0, floor = 0;
      std::string load;
    };
    std::vector<Shape> shapes = {{"20,000 products, 1 year of history", bench::base_shape()},
                                 {"200,000 products (x10)", bench::catalogue_x10_shape()},
                                 {"10 years of history (x10)", bench::ten_year_shape()}};
    for (auto& s : shapes) {
      state.PauseTiming();
      bench::BusyMonthBooks b(s.shape);
      state.ResumeTiming();
      std::ifstream load("/proc/loadavg");
      std::string l1, l5, l15;
      load >> l1 >> l5 >> l15;
      s.load = l1 + " " + l5 + " " + l15;
      auto t0 = std::chrono::steady_clock::now();
      b.generate(b.busy_month(), b.busy_month());
      s.first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      t0 = std::chrono::steady_clock::now();
      b.generate(b.busy_month(), b.busy_month());
      s.rerun = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      s.floor = b.generation_floor(b.busy_month());
    }
    std::fprintf(stderr, "\nthe generation of the 23,000-document month (goal < 2,600 ms):\n");
    for (const auto& s : shapes)
      std::fprintf(stderr,
                   "  %-36s first run %8.1f ms (x%.2f)   rerun %8.1f ms (x%.2f)   floor %6.1f ms (first run x%.1f "
                   "of it)   load %s\n",
                   s.what, s.first, s.first / shapes[0].first, s.rerun, s.rerun / shapes[0].rerun, s.floor,
                   s.first / s.floor, s.load.c_str());
    state.counters["first_ms"] = shapes[0].first;
    state.counters["catalogue_x10_ratio"] = shapes[1].first / shapes[0].first;
    state.counters["history_x10_ratio"] = shapes[2].first / shapes[0].first;
  }
}
BENCHMARK(BM_GenerateTheBusyMonthByCatalogueAndHistory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// ---- the busy month's books under load ------------------------------------

// The machine's load averages (1, 5, 15 min), printed beside each figure: on
// a shared machine a figure means little without them.
std::string machine_load() {
  std::ifstream load("/proc/loadavg");
  std::string l1, l5, l15;
  load >> l1 >> l5 >> l15;
  return l1 + " " + l5 + " " + l15;
}

double ms_of(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// `n` clients saving while `work` runs, each on a thread of its own through
// the commands, a save every 100 ms: in turn a partner renamed, a product
// made and an invoice draft of April. Every call is timed; a refused one
// counts, whatever its reason.
struct SavesFigure {
  std::size_t calls = 0;
  int refused = 0;
  double p99_ms = 0, slowest_ms = 0, work_ms = 0;
  std::string first_refusal;
};

SavesFigure clients_saving(Books& b, int n, const std::function<void()>& work) {
  std::vector<std::string> partners;
  for (int k = 0; k < n; ++k)
    partners.push_back(b.ok("create_contact", {{"input", {{"companyId", b.co}, {"contactType", "CUSTOMER"},
                                                          {"legalName", "Client salvat " + std::to_string(k) + " SRL"}}}})["id"]);
  const std::string customer = partners.front();
  std::mutex mu;
  std::vector<double> ms;
  SavesFigure out;
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (int k = 0; k < n; ++k)
    clients.emplace_back([&, k] {
      for (int i = 0; !stop; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        Json args;
        const char* command = nullptr;
        switch ((k + i) % 3) {
          case 0:
            command = "update_contact";
            args = {{"id", partners[k]}, {"companyId", b.co},
                    {"input", {{"legalName", "Client salvat " + std::to_string(k) + "-" + std::to_string(i) + " SRL"}}}};
            break;
          case 1:
            command = "create_product";
            args = {{"companyId", b.co},
                    {"input", {{"name", "Articol " + std::to_string(k) + "-" + std::to_string(i)}, {"productType", "marfa"},
                               {"unitPrice", "12.50"}, {"vatRate", "21"}}}};
            break;
          default:
            command = "create_invoice_draft";
            args = {{"input", {{"companyId", b.co}, {"contactId", customer}, {"series", "LOAD"},
                               {"issueDate", "2026-04-10"}, {"dueDate", "2026-05-10"}, {"currency", "RON"},
                               {"lines", Json::array({{{"name", "Servicii"}, {"quantity", 1}, {"unit", "buc"},
                                                       {"unitPrice", 50}, {"vatRate", 21}, {"vatCategory", "S"}}})}}}};
        }
        auto r = cmd::invoke(*b.app, command, args);
        const double took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        {
          std::lock_guard lk(mu);
          ms.push_back(took);
          if (!r.ok && out.refused++ == 0) out.first_refusal = std::string(command) + ": " + compact(r.value).substr(0, 200);
        }
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(100));
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  out.work_ms = ms_of(work);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  stop = true;
  for (auto& t : clients) t.join();
  std::sort(ms.begin(), ms.end());
  out.calls = ms.size();
  if (!ms.empty()) {
    out.p99_ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    out.slowest_ms = ms.back();
  }
  return out;
}

// The figures of the busy month's books in one run, each printed with the
// machine's load beside it: the ordinary month's (February 2026) and the
// 23,000-document month's generation, first run and again, each beside its
// floor; 8, 16 and 32 clients saving while the busy month is generated again
// (slowest call, p99, refused); and the longest write-lock hold of a backup
// and of the busy month's official D406, a partner saved every 250 ms beside
// each.
void BM_TheBusyMonthsBooksUnderLoad(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Books b;
    b.ok("update_company", {{"id", b.co},
                            {"input", {{"legalRepLastName", "Pop"}, {"legalRepFirstName", "Ana"},
                                       {"legalRepFunction", "Administrator"}}}});
    state.ResumeTiming();
    std::printf("\nthe busy month's books (%s)\n", b.shape.key().c_str());
    for (const auto& m : {std::pair<const char*, int>{"ordinary month (February 2026)", b.ordinary_month()},
                          {"23,000-document month (March 2026)", b.busy_month()}}) {
      const char* what = m.first;
      const int month = m.second;
      const std::string load = machine_load();
      const double first = ms_of([&] { b.generate(month, month); });
      const double again = ms_of([&] { b.generate(month, month); });
      const double floor = b.generation_floor(month);
      std::printf("  generation of the %-36s first run %8.1f ms  again %8.1f ms  floor %6.1f ms  load %s\n", what,
                  first, again, floor, load.c_str());
    }
    for (int n : {8, 16, 32})
      for (const bool beside : {false, true}) {
        const std::string load = machine_load();
        const auto f = clients_saving(b, n, [&] {
          if (beside)
            b.generate(b.busy_month(), b.busy_month());
          else
            std::this_thread::sleep_for(std::chrono::seconds(2));
        });
        std::printf("  %2d clients saving %s (%.0f ms): %zu calls, p99 %.0f ms, slowest %.0f ms, refused %d%s%s  "
                    "load %s\n",
                    n, beside ? "beside the busy month's generation" : "alone", f.work_ms, f.calls, f.p99_ms,
                    f.slowest_ms, f.refused, f.refused ? "; first " : "", f.first_refusal.c_str(), load.c_str());
        std::fflush(stdout);
        state.counters[std::string(beside ? "beside_" : "alone_") + "slowest_ms_" + std::to_string(n)] = f.slowest_ms;
      }
    const std::string partner = b.partner();
    const std::filesystem::path out = b.dir.parent_path() / (b.dir.filename().string() + "-out");
    std::filesystem::create_directories(out);
    std::printf("  load %s\n", machine_load().c_str());
    bench::print_beside_writers(state, *b.app, b.co, partner, "  backup of the books", [&] {
      auto r = cmd::invoke(*b.app, "export_backup", {{"destPath", (out / "copie.zip").string()}});
      if (!r.ok) std::printf("  the backup was refused: %s\n", compact(r.value).substr(0, 300).c_str());
    });
    std::printf("  load %s\n", machine_load().c_str());
    bench::print_beside_writers(state, *b.app, b.co, partner, "  official D406 of the 23,000-document month", [&] {
      auto r = cmd::invoke(*b.app, "export_saft_official",
                           {{"params", {{"companyId", b.co}, {"year", 2026}, {"month", 3}, {"quarter", nullptr},
                                        {"destPath", (out / "d406.xml").string()}}},
                            {"skipDukOverride", false}});
      if (!r.ok || r.value["written"] != true)
        std::printf("  the D406 was not written: %s\n", compact(r.value).substr(0, 300).c_str());
    });
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
  }
}
BENCHMARK(BM_TheBusyMonthsBooksUnderLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
