// The backup road over many years of documents: invoices with their XML and
// PDF files on disk (TAVORIN_ARCHIVE_BENCH_INVOICES, 100,000 by default) and a
// ledger of 1,000,000 lines (TAVORIN_ARCHIVE_BENCH_LEDGER_LINES),
// then the backup, the integrity check over every file, the restore with its
// path rewrite (beside its floor: unzip of the archive and the stored sums
// made again in SQL), and the wipe's table step. Seconds and peak memory printed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "archive/archive_store.h"
#include "bench_books.h"

namespace {

using namespace tavorin;
namespace fs = std::filesystem;

int count_from(const char* variable, int fallback) {
  const char* v = std::getenv(variable);
  const int n = v ? std::atoi(v) : fallback;
  return n > 0 ? n : fallback;
}

long peak_rss_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

cmd::Reply call(App& app, const std::string& name, const Json& args) {
  auto r = cmd::invoke(app, name, args);
  if (!r.ok) throw std::runtime_error(name + ": " + compact(r.value));
  return r;
}

void BM_BackupRestoreOfYearsOfInvoices(benchmark::State& st) {
  const int n = count_from("TAVORIN_ARCHIVE_BENCH_INVOICES", 100000);
  const int ledger_lines = count_from("TAVORIN_ARCHIVE_BENCH_LEDGER_LINES", 1000000);
  for (auto _ : st) {
    st.PauseTiming();
    auto books = std::make_unique<bench::BenchBooks>("archive");
    App* app = books->app.get();
    const std::string company = books->create_company();
    const std::string xml(2048, 'x'), pdf(20480, 'p');
    {
      auto c = app->state()->pool->acquire();
      bench::BenchBooks::seed_customers(*c, company, 1);
      db::Transaction tx(*c);
      auto ins = c->prepare(
          "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
          "subtotal_amount, vat_amount, total_amount, status, xml_path, pdf_path) VALUES (?1, ?2, 'k-0', 'F', ?3, "
          "'F-' || ?3, ?4, ?4, '100', '21', '121', 'VALIDATED', ?5, ?6)");
      for (int i = 0; i < n; ++i) {
        // Where the program keeps them: the XML in the archive by issuer,
        // year and number, the PDF beside the database by company.
        const std::string year = std::to_string(2016 + i % 10);
        const fs::path folder = books->dir / "archive" / "sent" / "RO12345674" / year / ("F-" + std::to_string(i));
        const fs::path pdf_file = books->dir / "invoices" / company / ("i-" + std::to_string(i) + ".pdf");
        fs::create_directories(folder);
        fs::create_directories(pdf_file.parent_path());
        std::ofstream(folder / "invoice.xml", std::ios::binary) << xml;
        std::ofstream(pdf_file, std::ios::binary) << pdf;
        ins.bind(1, "i-" + std::to_string(i)).bind(2, company).bind(3, i).bind(4, year + "-06-15");
        ins.bind(5, (folder / "invoice.xml").string()).bind(6, pdf_file.string());
        ins.run();
        ins.reset();
      }
      bench::BenchBooks::seed_ledger_lines(*c, company, ledger_lines);
      tx.commit();
    }
    const fs::path zip = fs::temp_directory_path() / ("tavorin-archive-bench-" + new_id() + ".zip");
    st.ResumeTiming();

    auto t = std::chrono::steady_clock::now();
    call(*app, "export_backup", {{"destPath", zip.string()}});
    const double backup_s = seconds_since(t);
    const long backup_rss = peak_rss_mib();

    // The floor: the database alone copied by sqlite3's .backup and that copy
    // compressed by gzip -1, and the documents packed by zip -1, each timed as
    // the command-line tools do it.
    const fs::path floor_copy = fs::temp_directory_path() / ("tavorin-archive-floor-" + new_id() + ".db");
    t = std::chrono::steady_clock::now();
    const std::string db_file = app->db_file().string();
    (void)std::system(("sqlite3 '" + db_file + "' \".backup '" + floor_copy.string() + "'\"").c_str());
    const double floor_copy_s = seconds_since(t);
    t = std::chrono::steady_clock::now();
    (void)std::system(("gzip -1 -c '" + floor_copy.string() + "' > /dev/null").c_str());
    const double floor_gzip_s = seconds_since(t);
    t = std::chrono::steady_clock::now();
    (void)std::system(("cd '" + books->dir.string() + "' && tar cf - archive invoices | gzip -1 > /dev/null").c_str());
    const double floor_docs_s = seconds_since(t);
    const double db_mib = static_cast<double>(fs::file_size(floor_copy)) / (1 << 20);
    fs::remove(floor_copy);
    // The road the backup took before: VACUUM INTO and deflate at level 6.
    t = std::chrono::steady_clock::now();
    (void)std::system(("sqlite3 '" + db_file + "' \"VACUUM INTO '" + floor_copy.string() + "'\"").c_str());
    const double former_copy_s = seconds_since(t);
    t = std::chrono::steady_clock::now();
    (void)std::system(("gzip -6 -c '" + floor_copy.string() + "' > /dev/null").c_str());
    const double former_gzip_s = seconds_since(t);
    fs::remove(floor_copy);

    t = std::chrono::steady_clock::now();
    call(*app, "verify_archive_integrity", {{"companyId", company}});
    const double verify_s = seconds_since(t);

    double rewrite_s = 0;
    {
      auto c = app->state()->pool->acquire();
      db::Transaction tx(*c);
      t = std::chrono::steady_clock::now();
      archive::rewrite_restored_paths(*c, (books->dir / "archive").generic_string(), books->dir.generic_string());
      rewrite_s = seconds_since(t);
      tx.commit();
    }

    t = std::chrono::steady_clock::now();
    call(*app, "import_backup", {{"path", zip.string()}});
    const double restore_s = seconds_since(t);
    const long restore_rss = peak_rss_mib();

    // The restore's floor: the archive unpacked whole by unzip, then the
    // stored monthly sums made again from the lines in SQL alone (the lines'
    // view grouped into both tables) by sqlite3 on the unpacked database.
    const fs::path floor_dir = fs::temp_directory_path() / ("tavorin-archive-unzip-" + new_id());
    t = std::chrono::steady_clock::now();
    (void)std::system(("unzip -qq '" + zip.string() + "' -d '" + floor_dir.string() + "'").c_str());
    const double floor_unzip_s = seconds_since(t);
    t = std::chrono::steady_clock::now();
    (void)std::system(("sqlite3 '" + (floor_dir / "data.db").string() +
                       "' \"BEGIN; DELETE FROM gl_balance; DELETE FROM gl_partner_balance; "
                       "INSERT INTO gl_balance (company_id, period, account_code, debit_cents, credit_cents, irregular, "
                       "lines) SELECT company_id, period, account_code, SUM(debit_cents), SUM(credit_cents), "
                       "SUM(irregular), COUNT(*) FROM gl_entry_amounts GROUP BY 1, 2, 3; "
                       "INSERT INTO gl_partner_balance (company_id, partner_key, customer_id, supplier_id, period, "
                       "account_code, debit_cents, credit_cents, irregular, lines) SELECT company_id, partner_key, "
                       "customer_key, supplier_key, period, account_code, SUM(debit_cents), SUM(credit_cents), "
                       "SUM(irregular), COUNT(*) FROM gl_entry_amounts WHERE partner_key <> '' OR customer_key <> '' "
                       "OR supplier_key <> '' GROUP BY 1, 2, 3, 4, 5, 6; COMMIT;\"")
                          .c_str());
    const double floor_sums_s = seconds_since(t);
    {
      std::error_code ec;
      fs::remove_all(floor_dir, ec);
    }
    std::printf("restore %.2f s; its floor %.2f s: unzip %.2f s + the stored sums in SQL %.2f s (ratio %.2f)\n",
                restore_s, floor_unzip_s + floor_sums_s, floor_unzip_s, floor_sums_s,
                restore_s / (floor_unzip_s + floor_sums_s));
    std::fflush(stdout);

    // The program starts again on the restored books; the wipe's table step.
    books->app.reset();
    AppConfig cfg;
    cfg.data_dir = books->dir;
    books->app = std::make_unique<App>(cfg);
    initialize_backend(*books->app);
    double wipe_s = 0;
    {
      auto c = books->app->state()->pool->acquire();
      t = std::chrono::steady_clock::now();
      archive::empty_every_table(*c);
      wipe_s = seconds_since(t);
    }
    st.counters["backup_s"] = backup_s;
    st.counters["verify_s"] = verify_s;
    st.counters["restore_s"] = restore_s;
    st.counters["rewrite_tx_s"] = rewrite_s;
    st.counters["wipe_tx_s"] = wipe_s;
    std::printf("invoices %d (%d files), ledger lines %d: backup %.2f s (peak %ld MiB), integrity %.2f s, restore %.2f s (peak %ld MiB), "
                "rewrite transaction %.3f s, wipe transaction %.3f s, backup %.1f MiB\n",
                n, 2 * n, ledger_lines, backup_s, backup_rss, verify_s, restore_s, restore_rss, rewrite_s, wipe_s,
                static_cast<double>(fs::file_size(zip)) / (1 << 20));
    std::printf("floor: database %.1f MiB: sqlite3 .backup %.2f s + gzip -1 %.2f s; documents tar | gzip -1 %.2f s\n",
                db_mib, floor_copy_s, floor_gzip_s, floor_docs_s);
    std::printf("the former road for the database: VACUUM INTO %.2f s + gzip -6 %.2f s\n", former_copy_s, former_gzip_s);
    st.counters["restore_floor_s"] = floor_unzip_s + floor_sums_s;
    st.counters["floor_s"] = floor_copy_s + floor_gzip_s + floor_docs_s;
    st.PauseTiming();
    fs::remove(zip);
    books.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_BackupRestoreOfYearsOfInvoices)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
