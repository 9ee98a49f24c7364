// The ledger generation of one month along the command road: 10,000 issued
// invoices of three lines, 5,000 received invoices, 8,000 payments of issued
// and received invoices, the company on cash VAT. The first run writes every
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
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_books.h"
#include "bench_received.h"
#include "write_lock_probe.h"
#include "contacts/partner_batch.h"
#include "db/sqlite.h"
#include "products/product_batch.h"
#include "state/app.h"
#include "support/text.h"

using namespace tavorin;

namespace {

constexpr int kIssued = 10000;
constexpr int kReceived = 5000;
constexpr int kPayments = 8000;

// A day of March 2025, or of the `month`-th month after it.
std::string day(int i, int month = 0) {
  const int d = i % 28 + 1;
  return "2025-" + std::string(month + 3 < 10 ? "0" : "") + std::to_string(month + 3) + "-" + (d < 10 ? "0" : "") +
         std::to_string(d);
}

// Each month's documents, ids and numbers of their own after the first's.
std::string doc(const char* kind, int month, int i) {
  return std::string(kind) + (month ? std::to_string(month) + "-" : "") + std::to_string(i);
}

struct Books : bench::BenchBooks {
  std::string co;
  int months = 1;  // March, or March and April

  explicit Books(int months_of_documents = 1) : BenchBooks("gl-generation"), months(months_of_documents) {
    co = create_company();
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    c->exec("UPDATE companies SET cash_vat = 1 WHERE id = '" + co + "'");
    c->exec("INSERT INTO contacts (id, company_id, contact_type, legal_name, cui, cash_vat) VALUES ('k-1', '" + co +
            "', 'CUSTOMER', 'Client SRL', 'RO111', 0), ('k-2', '" + co +
            "', 'SUPPLIER', 'Furnizor SRL', 'RO222', 1)");
    auto inv = c->prepare(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
        "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status) VALUES (?1, ?2, 'k-1', 'F', ?3, "
        "?4, ?5, ?5, ?6, ?7, '300.00', '48.00', '348.00', 'VALIDATED')");
    auto line = c->prepare(
        "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
        "vat_category, subtotal_amount, vat_amount, total_amount, revenue_kind) VALUES (?1, ?2, ?3, 'A', '1', 'H87', "
        "'100', ?4, 'S', '100.00', ?5, '0', ?6)");
    static const char* kRates[] = {"19.00", "9.00", "21.00"};
    static const char* kVat[] = {"19.00", "9.00", "21.00"};
    static const char* kKinds[] = {"goods", "service", "product"};
    for (int m = 0; m < months; ++m) {
      for (int i = 0; i < kIssued; ++i) {
        const std::string id = doc("inv-", m, i);
        const bool eur = i % 10 == 0;
        inv.bind(1, id).bind(2, co).bind(3, m * kIssued + i + 1).bind(4, "F-" + std::to_string(m * kIssued + i + 1));
        inv.bind(5, day(i, m));
        inv.bind(6, eur ? "EUR" : "RON");
        if (eur)
          inv.bind(7, 4.9747);
        else
          inv.bind_null(7);
        inv.run();
        inv.reset();
        for (int l = 0; l < 3; ++l) {
          line.bind(1, id + "-" + std::to_string(l)).bind(2, id).bind(3, l + 1).bind(4, kRates[l]).bind(5, kVat[l]);
          line.bind(6, kKinds[l]);
          line.run();
          line.reset();
        }
      }
      auto ri = c->prepare(
          "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, number, "
          "total_amount, currency, issue_date, xml_path, net_amount) VALUES (?1, ?2, ?3, ?4, 'Furnizor SRL', 'R', ?5, "
          "'238.00', 'RON', ?6, 'x', '200.00')");
      auto vl = c->prepare(
          "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_category, vat_rate, base_amount, "
          "vat_amount) VALUES (?1, ?2, ?3, '19', '100.00', ?4)");
      for (int i = 0; i < kReceived; ++i) {
        const std::string id = doc("ri-", m, i);
        ri.bind(1, id).bind(2, co).bind(3, "dl-" + id).bind(4, i % 2 ? "RO222" : "RO333").bind(5, doc("", m, i));
        ri.bind(6, day(i, m));
        ri.run();
        ri.reset();
        vl.bind(1, id + "-s").bind(2, id).bind(3, "S").bind(4, "19.00");
        vl.run();
        vl.reset();
        vl.bind(1, id + "-k").bind(2, id).bind(3, i % 5 ? "S" : "K").bind(4, "19.00");
        vl.run();
        vl.reset();
      }
      auto pay = c->prepare(
          "INSERT INTO payments (id, invoice_id, company_id, amount, currency, paid_at, method) VALUES (?1, ?2, ?3, "
          "'100.00', ?4, ?5, ?6)");
      auto rpay = c->prepare(
          "INSERT INTO received_invoice_payments (id, received_invoice_id, company_id, amount, currency, paid_at, "
          "method) VALUES (?1, ?2, ?3, '119.00', 'RON', ?4, 'transfer')");
      for (int i = 0; i < kPayments; ++i) {
        if (i % 4 == 3) {
          rpay.bind(1, doc("rp-", m, i)).bind(2, doc("ri-", m, i % kReceived)).bind(3, co);
          rpay.bind(4, day(i + 3, m));
          rpay.run();
          rpay.reset();
          continue;
        }
        const int n = i % kIssued;
        pay.bind(1, doc("p-", m, i)).bind(2, doc("inv-", m, n)).bind(3, co);
        pay.bind(4, n % 10 == 0 ? "EUR" : "RON").bind(5, day(n + 2, m)).bind(6, i % 5 ? "transfer" : "numerar");
        pay.run();
        pay.reset();
      }
    }
    tx.commit();
    c->exec("ANALYZE");
  }

  // A partner of the company made through create_contact, for another client to save.
  std::string partner() {
    auto r = cmd::invoke(*app, "create_contact",
                         {{"input", {{"companyId", co}, {"contactType", "CUSTOMER"}, {"legalName", "Salvat SRL"}}}});
    if (!r.ok) throw std::runtime_error("create_contact: " + compact(r.value));
    return r.value["id"];
  }

  // The generation of every month of the books.
  Json run() {
    auto r = cmd::invoke(*app, "generate_gl_entries",
                         {{"companyId", co}, {"periodFrom", "2025-03-01"}, {"periodTo", months == 1 ? "2025-03-31" : "2025-04-30"}});
    if (!r.ok) throw std::runtime_error("generate_gl_entries: " + compact(r.value));
    return std::move(r.value);
  }
};

// One company per figure, so the first run starts from an empty ledger.
void BM_GenerateGlEntriesFirstRun(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Books b;
    state.ResumeTiming();
    const Json r = b.run();
    state.counters["journals"] = r["journalsInserted"].get<double>();
    state.counters["entries"] = r["entriesInserted"].get<double>();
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
  if (!primed) b.run(), primed = true;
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
                               {{"args", {{"invoiceId", "inv-" + std::to_string(1 + w * 10 + k)},
                                          {"companyId", b.co}, {"amount", "1.00"},
                                          {"paidAt", "2025-03-2" + std::to_string(round % 9)}}}});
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
    auto invoices = c->prepare(
        "SELECT id, issuer_cui FROM received_invoices WHERE company_id = ?1 AND issue_date BETWEEN '2026-01-01' AND "
        "'2026-01-31'");
    auto vat = c->prepare(
        "SELECT vat_category, vat_rate, base_amount, vat_amount FROM received_invoice_vat_lines WHERE "
        "received_invoice_id = ?1");
    auto lines = c->prepare(
        "SELECT name, seller_code, line_amount, vat_rate, vat_category, product_id, expense_account FROM "
        "received_invoice_lines WHERE received_invoice_id = ?1 ORDER BY position");
    auto by_code = c->prepare(
        "SELECT id FROM products WHERE company_id = ?1 AND match_code = ?2 AND active = 1 UNION ALL "
        "SELECT id FROM products WHERE company_id = ?1 AND match_barcode = ?2 AND active = 1 LIMIT 1");
    auto by_name = c->prepare("SELECT id FROM products WHERE company_id = ?1 AND match_name = ?2 AND active = 1 LIMIT 2");
    auto supplier = c->prepare(
        "SELECT default_expense_account FROM contacts WHERE company_id = ?1 AND cui_key = ?2");
    long long rows = 0;
    invoices.bind(1, co);
    while (invoices.step()) {
      const std::string id = invoices.get_text(0), cui = invoices.get_text(1);
      vat.bind(1, id);
      while (vat.step()) ++rows;
      vat.reset();
      supplier.bind(1, co).bind(2, cui.substr(0, 2) == "RO" ? cui.substr(2) : cui);
      while (supplier.step()) ++rows;
      supplier.reset();
      lines.bind(1, id);
      while (lines.step()) {
        const std::string name = text::name_match_key(lines.get_text(0));
        const auto code = lines.opt_text(1);
        bool found = false;
        if (code) {
          by_code.bind(1, co).bind(2, text::code_match_key(*code));
          found = by_code.step();
          by_code.reset();
        }
        if (!found) {
          by_name.bind(1, co).bind(2, name);
          while (by_name.step()) ++rows;
          by_name.reset();
        }
        ++rows;
      }
      lines.reset();
    }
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

}  // namespace
