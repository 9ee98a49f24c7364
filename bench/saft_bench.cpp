// The D406 audit file of a busy quarter on ten years of books: 1,000,000 ledger lines,
// 30,000 invoices, 20,000 payments and 10,000 stock card lines in 2026 Q1 over a history
// of 2016-2025, exported officially (regeneration, stream, validator's stand-in absent,
// filing) through the dispatcher; the file's size, the export's time and the process's
// peak memory beside those of a 100,000-line quarter exported first; xmllint --stream of
// the big file against the official schema; the median of a 20,000-line month's export;
// and a 25 MB preview; the movement of goods of 100,000 stock documents beside 100,000 and
// 1,000,000 ledger lines. Prints figures; asserts nothing.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

// A field of /proc/self/status in kB (VmHWM, RssFile, ...).
long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return 0;
}

// The resident peak (VmHWM) set back to the resident size now, so the next
// reading is the peak of what runs after it alone.
void reset_resident_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The largest anonymous and file-backed resident memory seen while `f` runs,
// sampled every 20 ms.
struct Peaks {
  long anon = 0, file = 0;
};
template <class F>
Peaks peaks_during(F&& f) {
  std::atomic<bool> done{false};
  std::atomic<long> anon{anon_kb()}, file{status_kb("RssFile")};
  std::thread sampler([&] {
    while (!done) {
      const long a = anon_kb(), m = status_kb("RssFile");
      if (a > anon) anon = a;
      if (m > file) file = m;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  f();
  done = true;
  sampler.join();
  return {anon, file};
}
template <class F>
long anon_peak_during(F&& f) {
  return peaks_during(std::forward<F>(f)).anon;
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
    // Books of ten years are at rest when their quarter is exported: the
    // seeding's WAL (a gigabyte for the big quarter) copied into the database
    // file, as the checkpointer copies every commit's, instead of read back
    // out of the WAL by the export that follows at once.
    c->checkpoint_truncate(120000);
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

// What the file rests on read and nothing done with it: one statement per
// table (the ledger's notes with their lines, the stored monthly sums, the
// invoices with their lines, the received invoices with their VAT lines, the
// payments, the stock card, the contacts, the products) over the same rows
// the export reads, every column's bytes fetched; the ledger both in the
// file's order (the sort the file needs) and as stored. Each reading on a
// connection opened for it, as the program opens one: its mapping of the
// file starts empty, as the export's did, instead of reusing the pages a
// pooled connection (maybe the export's own) has mapped already.
struct FloorRead {
  double ordered = 0, stored = 0;
  long rows = 0;
};
// One reading of all of it, the ledger in the file's order or as stored.
double read_once(Quarter& q, bool ordered, long& rows) {
  auto c = db::Connection::open(q.app->state()->pool->path());
  db::Transaction tx(c, db::Transaction::Mode::Deferred);
  auto drain = [&](const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.raw(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(c.raw()));
    sqlite3_bind_text(st, 1, q.co.c_str(), -1, SQLITE_TRANSIENT);
    std::size_t bytes = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int i = 0; i < n; ++i) {
        benchmark::DoNotOptimize(sqlite3_column_text(st, i));
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, i));
      }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
  };
  const std::string ledger =
      "SELECT j.id, j.journal_id, j.journal_type, j.transaction_id, j.transaction_date, j.description, "
      "j.customer_id, j.supplier_id, e.record_id, e.account_code, e.debit, e.credit, e.customer_id, e.supplier_id, "
      "e.tax_type, e.tax_code, e.tax_percentage, e.tax_base, e.tax_amount FROM gl_journal j JOIN gl_entry e ON "
      "e.journal_pk = j.id WHERE j.company_id = ?1 AND j.transaction_date >= '2026-01-01' AND "
      "j.transaction_date <= '2026-03-31'";
  const std::vector<std::string> others = {
      "SELECT period, account_code, debit_cents, credit_cents FROM gl_balance WHERE company_id = ?1 AND period <= "
      "'2026-03'",
      "SELECT period, customer_id, supplier_id, debit_cents, credit_cents FROM gl_partner_balance WHERE company_id = "
      "?1 AND period <= '2026-03'",
      "SELECT i.*, l.* FROM invoices i LEFT JOIN invoice_line_items l ON l.invoice_id = i.id WHERE i.company_id = ?1 "
      "AND i.issue_date >= '2026-01-01' AND i.issue_date <= '2026-03-31' ORDER BY i.issue_date, i.id, l.position",
      "SELECT r.*, v.* FROM received_invoices r LEFT JOIN received_invoice_vat_lines v ON v.received_invoice_id = "
      "r.id WHERE r.company_id = ?1 AND r.issue_date >= '2026-01-01' AND r.issue_date <= '2026-03-31'",
      "SELECT * FROM payments WHERE company_id = ?1 AND paid_at >= '2026-01-01' AND paid_at <= '2026-03-31' "
      "ORDER BY paid_at, id",
      "SELECT * FROM stock_ledger WHERE company_id = ?1 AND entry_date >= '2026-01-01' AND entry_date <= "
      "'2026-03-31' ORDER BY entry_date, seq",
      "SELECT * FROM contacts WHERE company_id = ?1 ORDER BY legal_name, id",
      "SELECT * FROM products WHERE company_id = ?1",
  };
  const auto t0 = std::chrono::steady_clock::now();
  drain(ordered ? ledger + " ORDER BY j.journal_id, j.transaction_date, j.transaction_id, j.id, e.record_id" : ledger);
  for (const auto& sql : others) drain(sql);
  const double s = seconds_since(t0);
  tx.commit();
  return s;
}
FloorRead read_floor(Quarter& q) {
  FloorRead out;
  out.ordered = read_once(q, true, out.rows);
  long again = 0;
  out.stored = read_once(q, false, again);
  return out;
}

// A file of `bytes` written as the export writes its file: 64 KB at a time,
// synced to the disk at its end.
double write_floor(const fs::path& path, std::uintmax_t bytes) {
  const auto t0 = std::chrono::steady_clock::now();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return -1;
  std::setvbuf(f, nullptr, _IONBF, 0);
  const std::string chunk(64 * 1024, 'x');
  bool ok = true;
  for (std::uintmax_t done = 0; ok && done < bytes;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(chunk.size(), bytes - done));
    ok = std::fwrite(chunk.data(), 1, n, f) == n;
    done += n;
  }
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  const double s = seconds_since(t0);
  std::error_code ec;
  fs::remove(path, ec);
  // A full disk fails the write early: its time would be no floor at all.
  if (!ok) std::printf("  (the floor's file could not be written whole: %s)\n", path.c_str());
  return ok ? s : -1;
}

// The bench's files kept in $TAVORIN_SAFT_BENCH_KEEP when it is set, to
// compare one build's file with another's.
void keep(const fs::path& file, const std::string& name) {
  const char* dir = std::getenv("TAVORIN_SAFT_BENCH_KEEP");
  if (!dir || !*dir) return;
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::copy_file(file, fs::path(dir) / name, fs::copy_options::overwrite_existing, ec);
  if (ec) std::printf("(%s not kept: %s)\n", name.c_str(), ec.message().c_str());
}

// The schema, in the shared folder beside the source tree (or beside the tree
// of worktrees that holds it).
std::string schema_path() {
  for (fs::path p = fs::canonical("/proc/self/exe").parent_path(); p.has_parent_path() && p != p.root_path();
       p = p.parent_path()) {
    const fs::path x = p / "shared" / "conformance" / "declarations" / "Ro_SAFT_Schema_v248_20231121.xsd";
    if (fs::exists(x)) return x.string();
  }
  return {};
}

// The export beside its floor: the same rows read (read_floor) and a file of
// the same size written (write_floor), measured right after it on the same
// books. Memory: the anonymous peak (heap, SQLite's caches and sorts, stacks:
// what the export itself holds) sampled during the export, the file-backed
// peak and the resident peak (VmHWM, set back before each export), which add
// the database's pages that the connections map into memory as they read
// them (each connection maps the file; the pages are the page cache's,
// shared and given back under pressure, and grow with what was read, not
// with what is held).
struct ExportFigures {
  double seconds = 0, floor = 0;
  std::uintmax_t bytes = 0;
  Peaks peaks;
  long before_anon = 0, resident_peak = 0;
};

bool export_quarter(benchmark::State& st, Quarter& q, const fs::path& dest, ExportFigures& x) {
  // What the allocator kept of earlier work (the seeding, an earlier export)
  // given back first, so the peak is what this export holds.
  malloc_trim(0);
  x.before_anon = anon_kb();
  reset_resident_peak();
  const auto t0 = std::chrono::steady_clock::now();
  cmd::Reply r;
  x.peaks = peaks_during([&] {
    r = cmd::invoke(*q.app, "export_saft_official",
                    {{"params", q.params(nullptr, 1, dest.string())}, {"skipDukOverride", false}});
  });
  x.seconds = seconds_since(t0);
  x.resident_peak = status_kb("VmHWM");
  if (!r.ok) {
    st.SkipWithError(compact(r.value).c_str());
    return false;
  }
  x.bytes = fs::file_size(dest);
  return true;
}

void print_export(const char* what, ExportFigures& x, Quarter& q) {
  std::printf("%s: %.2f s, %.1f MB, anonymous memory peak %ld MB (before %ld MB), file-backed resident peak %ld MB, "
              "resident peak (VmHWM) %ld MB\n",
              what, x.seconds, x.bytes / 1e6, x.peaks.anon / 1024, x.before_anon / 1024, x.peaks.file / 1024,
              x.resident_peak / 1024);
  const FloorRead rd = read_floor(q);
  const double wr = write_floor(q.out / "floor.bin", x.bytes);
  x.floor = rd.ordered + wr;
  std::printf("  floor: %ld rows read in %.2f s (the ledger in the file's order; %.2f s as stored) + %.1f MB "
              "written in %.2f s = %.2f s; the export is %.2fx the floor\n",
              rd.rows, rd.ordered, rd.stored, x.bytes / 1e6, wr, rd.ordered + wr, x.seconds / (rd.ordered + wr));
}

void BM_SaftOfficialQuarter(benchmark::State& st) {
  for (auto _ : st) {
    {
      Quarter small("saft-small", 100000, 3000, 2000, 1000, 100000);
      const auto dest = small.out / "small.xml";
      ExportFigures x;
      if (!export_quarter(st, small, dest, x)) return;
      print_export("100,000-line quarter", x, small);
      keep(dest, "small.xml");
    }
    Quarter big("saft-big", 1000000, 30000, 20000, 10000, 1000000);
    const auto dest = big.out / "big.xml";
    ExportFigures x;
    if (!export_quarter(st, big, dest, x)) return;
    print_export("1,000,000-line quarter", x, big);
    keep(dest, "big.xml");
    // The file alone: exported again, its months locked by the filing, so no
    // month is posted again and the export is the file's reading and writing.
    {
      const auto again = big.out / "again.xml";
      ExportFigures y;
      if (!export_quarter(st, big, again, y)) return;
      std::printf("the same quarter exported again, its months locked (nothing regenerated): %.2f s, anonymous "
                  "memory peak %ld MB (before %ld MB), resident peak (VmHWM) %ld MB; %.2fx the floor above\n",
                  y.seconds, y.peaks.anon / 1024, y.before_anon / 1024, y.resident_peak / 1024,
                  y.seconds / x.floor);
      std::error_code ec;
      fs::remove(again, ec);
    }
    // The preview of the same quarter: refused at its cap.
    const auto t2 = std::chrono::steady_clock::now();
    cmd::Reply r;
    const long stream_peak = anon_peak_during([&] {
      r = cmd::invoke(*big.app, "preview_saft_official_xml", {{"params", big.params(nullptr, 1, "")}});
    });
    std::printf("the same quarter previewed again (over the 25 MB cap: %s) after %.2f s, anonymous memory peak %ld MB\n",
                r.ok ? "no" : "refused", seconds_since(t2), stream_peak / 1024);
    const std::string xsd = schema_path();
    if (!xsd.empty()) {
      const std::string t = (big.out / "big.t.xml").string();
      const std::string sed = "sed 's#xmlns=\"mfp:anaf:dgti:d406:declaratie:v1\"#xmlns=\"mfp:anaf:dgti:d406t:declaratie:v1\"#' '" +
                              dest.string() + "' > '" + t + "'";
      if (std::system(sed.c_str()) == 0) {
        const auto t1 = std::chrono::steady_clock::now();
        const int rc = std::system(("xmllint --stream --noout --schema '" + xsd + "' '" + t + "' 2>/dev/null").c_str());
        std::printf("xmllint --stream of that file: %.2f s (exit %d)\n", seconds_since(t1), rc);
      }
    } else {
      std::printf("xmllint --stream of that file: not run, the schema is not beside the source tree\n");
    }
  }
}
BENCHMARK(BM_SaftOfficialQuarter)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The 1,000,000-line quarter exported while another client saves a partner
// every 250 ms: the longest write-lock hold and the longest save, and the
// export whole (written) or refused.
void BM_SaftQuarterBesideAPartnerSave(benchmark::State& st) {
  for (auto _ : st) {
    bench::SaveAnatomy anatomy;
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
    }, &anatomy);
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
