// The import from other programs at the sizes an accountant brings over: a
// SAGA partner table of 50,000 rows staged and committed into a company that
// already holds 50,000 partners, a WinMentor package of 20,000 invoices
// with 100,000 lines, and (beside another client's saves) a package of 50,000
// invoices and a SAGA article table of 200,000 products with their stock. Printed per run: seconds of the stage and of the
// commit, the peak resident memory, and how long the commit held the write
// lock (other writers wait at most the 5 s busy timeout), as a probe on a
// connection of its own waited for it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_books.h"
#include "support/dbf_bytes.h"
#include "support/fiscal_codes.h"
#include "write_lock_probe.h"
#include "db/pool.h"

namespace {

using namespace tavorin;

std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string le32(unsigned v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string partner_dbf(int rows, long first) {
  const struct {
    const char* name;
    unsigned char len;
  } cols[] = {{"COD_FISCAL", 12}, {"DENUMIRE", 40}, {"ADRESA", 40}, {"LOCALITATE", 20}};
  unsigned rec = 1;
  for (const auto& c : cols) rec += c.len;
  std::string h(32, '\0');
  h[0] = 3;
  h.replace(4, 4, le32(static_cast<unsigned>(rows)));
  h.replace(8, 2, le16(32 + 32 * 4 + 1));
  h.replace(10, 2, le16(rec));
  for (const auto& c : cols) {
    std::string d(32, '\0');
    d.replace(0, std::strlen(c.name), c.name);
    d[11] = 'C';
    d[16] = static_cast<char>(c.len);
    h += d;
  }
  h += '\x0D';
  for (int i = 0; i < rows; ++i) {
    std::string vals[] = {fixture::valid_cui(first + i), "Firma " + std::to_string(i) + " SRL", "Str. Lungă " + std::to_string(i),
                          "Cluj"};
    h += ' ';
    for (int k = 0; k < 4; ++k) {
      vals[k].resize(cols[k].len, ' ');
      h += vals[k];
    }
  }
  h += '\x1A';
  return h;
}

// `invoices` issued invoices of `lines_each` lines in the series, to 500
// clients; dated 5 March 2024, or with `ten_years` spread over 2016-2025 in
// the order of their numbers.
std::string winmentor_package(int invoices, int lines_each, const std::string& series = "WM", bool ten_years = false) {
  std::string s = "[InfoPachet]\nTipdocument=Factura iesire\n";
  for (int i = 1; i <= invoices; ++i) {
    std::string date = "05.03.2024";
    if (ten_years) {
      const long day = (i - 1L) * 120 * 28 / invoices;  // 28 days a month, 120 months
      char d[16];
      std::snprintf(d, sizeof d, "%02ld.%02ld.%04ld", 1 + day % 28, 1 + (day / 28) % 12, 2016 + day / 28 / 12);
      date = d;
    }
    s += "[Factura_" + std::to_string(i) + "]\nNrDoc=" + std::to_string(i) + "\nSerieCarnet=" + series +
         "\nData=" + date + "\n";
    s += "CodClient=" + fixture::valid_cui(1000000 + i % 500) + "\n[Items_" + std::to_string(i) + "]\n";
    for (int l = 1; l <= lines_each; ++l)
      s += "Item_" + std::to_string(l) + "=A" + std::to_string(l) + ";buc;2;10,50;Depozit\n";
  }
  return s;
}

long peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

void run_import(benchmark::State& st, const std::string& source, const std::string& bytes, int existing) {
  for (auto _ : st) {
    st.PauseTiming();
    bench::BenchBooks books("import");
    App& app = *books.app;
    const std::string company = books.create_company();
    if (existing > 0) {
      auto c = app.state()->pool->acquire();
      c->exec("BEGIN");
      for (int i = 0; i < existing; ++i)
        c->exec("INSERT INTO contacts (id, company_id, contact_type, cui, cui_key, legal_name) VALUES ('k" +
                std::to_string(i) + "', '" + company + "', 'CUSTOMER', '" + fixture::valid_cui(2000000 + i) + "', '" +
                fixture::valid_cui(2000000 + i) + "', 'Existent " + std::to_string(i) + "')");
      c->exec("COMMIT");
    }
    const auto path = books.dir / "source.bin";
    std::ofstream(path, std::ios::binary) << bytes;
    st.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    auto staged = cmd::invoke(app, "import_wave_c_stage",
                              {{"companyId", company}, {"source", source}, {"filePaths", Json::array({path.string()})}});
    const auto t1 = std::chrono::steady_clock::now();
    if (!staged.ok) {
      st.SkipWithError(("stage: " + compact(staged.value)).c_str());
      break;
    }
    bench::WriteLockProbe probe(app.state()->pool->path());
    auto committed = cmd::invoke(app, "import_wave_c_commit", {{"companyId", company}, {"batchId", staged.value["batchId"]}});
    const auto t2 = std::chrono::steady_clock::now();
    probe.stop();
    if (!committed.ok) {
      st.SkipWithError(("commit: " + compact(committed.value)).c_str());
      break;
    }
    const double stage_s = std::chrono::duration<double>(t1 - t0).count();
    const double commit_s = std::chrono::duration<double>(t2 - t1).count();
    const double write_s = probe.longest_ms() / 1000;
    st.counters["stage_s"] = stage_s;
    st.counters["commit_s"] = commit_s;
    st.counters["write_tx_s"] = write_s;
    st.counters["peak_rss_mb"] = static_cast<double>(peak_rss_mb());
    std::printf("%s: stage %.2f s, commit %.2f s (longest write-lock hold %.2f s), peak %ld MiB\n", source.c_str(),
                stage_s, commit_s, write_s, peak_rss_mb());
  }
}

void BM_ImportSagaDbf50kPartnersInto50k(benchmark::State& st) {
  run_import(st, "SAGA_DBF", partner_dbf(50000, 3000000), 50000);
}

void BM_ImportWinmentor20kInvoices(benchmark::State& st) {
  run_import(st, "WINMENTOR_TXT", winmentor_package(20000, 5), 0);
}

// Stages the package for the company and, with `commit`, commits it: the stage's reply.
cmd::Reply stage_package(bench::BenchBooks& books, const std::string& company, const std::string& bytes,
                         bool commit = false) {
  const auto path = books.dir / "source.txt";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  auto staged = cmd::invoke(*books.app, "import_wave_c_stage",
                            {{"companyId", company}, {"source", "WINMENTOR_TXT"}, {"filePaths", Json::array({path.string()})}});
  if (staged.ok && commit) {
    auto done = cmd::invoke(*books.app, "import_wave_c_commit", {{"companyId", company}, {"batchId", staged.value["batchId"]}});
    if (!done.ok) return done;
  }
  return staged;
}

// A WinMentor package of 50,000 invoices of two lines committed while another
// client saves a partner every 250 ms: the longest write-lock hold and save.
// With `history` the books hold ten years of invoices first: 100,000 issued
// invoices of 2016-2025 of another series, brought by an earlier import, so
// the new rows go into tables and indexes of that size.
void import_beside_a_partner_save(benchmark::State& st, bool history) {
  const std::string bytes = winmentor_package(50000, 2);
  const std::string earlier = history ? winmentor_package(100000, 2, "WH", true) : std::string();
  for (auto _ : st) {
    // Where the commit's write transaction spends its time, with
    // TAVORIN_BENCH_ANATOMY=1 (it times every statement and sync, which costs
    // a little): made before the books are opened, to watch every connection.
    std::optional<bench::SaveAnatomy> anatomy;
    if (const char* a = std::getenv("TAVORIN_BENCH_ANATOMY"); a && *a == '1') anatomy.emplace();
    bench::BenchBooks books("import-writers");
    App& app = *books.app;
    const std::string company = books.create_company();
    auto k = cmd::invoke(app, "create_contact",
                         {{"input", {{"companyId", company}, {"contactType", "CUSTOMER"}, {"legalName", "Salvat SRL"}}}});
    if (history)
      if (auto h = stage_package(books, company, earlier, true); !h.ok) {
        st.SkipWithError(("ten years: " + compact(h.value)).c_str());
        break;
      }
    auto staged = stage_package(books, company, bytes);
    if (!k.ok || !staged.ok) {
      st.SkipWithError(compact(k.ok ? staged.value : k.value).c_str());
      break;
    }
    cmd::Reply committed;
    bench::print_beside_writers(st, app, company, k.value["id"], "commit of a 50,000-invoice import", [&] {
      committed = cmd::invoke(app, "import_wave_c_commit", {{"companyId", company}, {"batchId", staged.value["batchId"]}});
    }, anatomy ? &*anatomy : nullptr);
    if (!committed.ok) {
      st.SkipWithError(("commit: " + compact(committed.value)).c_str());
      break;
    }
    std::printf("created %s\n", compact(committed.value["invoices"]).c_str());
    // With TAVORIN_BENCH_SAVE_DB the books as the commit left them are copied
    // to that file, to read the plans of the statements on them.
    if (const char* target = std::getenv("TAVORIN_BENCH_SAVE_DB"); target && *target) {
      std::filesystem::remove(target);
      auto c = app.state()->pool->acquire();
      c->prepare("VACUUM INTO ?1").bind(1, target).run();
    }
  }
}

// The stage of the same package while another client saves a partner every
// 250 ms: the stage writes the batch's rows and their resolution in parts, so
// its longest write-lock hold and the longest save are those of one part.
void BM_StageWinmentor50kBesideAPartnerSave(benchmark::State& st) {
  const std::string bytes = winmentor_package(50000, 2);
  for (auto _ : st) {
    std::optional<bench::SaveAnatomy> anatomy;
    if (const char* a = std::getenv("TAVORIN_BENCH_ANATOMY"); a && *a == '1') anatomy.emplace();
    bench::BenchBooks books("stage-writers");
    App& app = *books.app;
    const std::string company = books.create_company();
    auto k = cmd::invoke(app, "create_contact",
                         {{"input", {{"companyId", company}, {"contactType", "CUSTOMER"}, {"legalName", "Salvat SRL"}}}});
    if (!k.ok) {
      st.SkipWithError(compact(k.value).c_str());
      break;
    }
    cmd::Reply staged;
    bench::print_beside_writers(st, app, company, k.value["id"], "stage of a 50,000-invoice import",
                                [&] { staged = stage_package(books, company, bytes); }, anatomy ? &*anatomy : nullptr);
    if (!staged.ok) {
      st.SkipWithError(("stage: " + compact(staged.value)).c_str());
      break;
    }
    std::printf("staged %s\n", compact(staged.value["counts"]["invoices"]).c_str());
  }
}

// A SAGA article table of `rows` products, each with a stock quantity (every
// seventh a service-like article without one).
std::string articles_dbf(int rows) {
  std::vector<std::vector<std::string>> records;
  records.reserve(rows);
  for (int i = 0; i < rows; ++i) {
    std::string q = i % 7 == 6 ? std::string() : std::to_string(i % 97 + 1) + ".5";
    q.insert(0, 12 - std::min<std::size_t>(12, q.size()), ' ');
    records.push_back({"A" + std::to_string(i), "Articol " + std::to_string(i), i % 2 ? "kg" : "buc", q});
  }
  return fixture::make_dbf({{"COD", 'C', 8}, {"DENUMIRE", 'C', 16}, {"UM", 'C', 4}, {"STOC", 'N', 12}}, records);
}

// The commit of a SAGA article table of 200,000 products (their opening stock
// with them) while another client saves a partner every 250 ms: the longest
// write-lock hold and save.
void BM_ImportSagaDbf200kProductsBesideAPartnerSave(benchmark::State& st) {
  const std::string bytes = articles_dbf(200000);
  for (auto _ : st) {
    bench::BenchBooks books("import-products");
    App& app = *books.app;
    const std::string company = books.create_company();
    auto k = cmd::invoke(app, "create_contact",
                         {{"input", {{"companyId", company}, {"contactType", "CUSTOMER"}, {"legalName", "Salvat SRL"}}}});
    const auto path = books.dir / "articole.dbf";
    std::ofstream(path, std::ios::binary) << bytes;
    auto staged = cmd::invoke(app, "import_wave_c_stage",
                              {{"companyId", company}, {"source", "SAGA_DBF"}, {"filePaths", Json::array({path.string()})}});
    if (!k.ok || !staged.ok) {
      st.SkipWithError(compact(k.ok ? staged.value : k.value).c_str());
      break;
    }
    cmd::Reply committed;
    bench::print_beside_writers(st, app, company, k.value["id"], "commit of a 200,000-product import", [&] {
      committed = cmd::invoke(app, "import_wave_c_commit", {{"companyId", company}, {"batchId", staged.value["batchId"]}});
    });
    if (!committed.ok) {
      st.SkipWithError(("commit: " + compact(committed.value)).c_str());
      break;
    }
    std::printf("created %s\n", compact(committed.value["products"]).c_str());
  }
}

void BM_ImportWinmentor50kBesideAPartnerSave(benchmark::State& st) { import_beside_a_partner_save(st, false); }
void BM_ImportWinmentor50kOnTenYearsBesideAPartnerSave(benchmark::State& st) { import_beside_a_partner_save(st, true); }

}  // namespace

BENCHMARK(BM_ImportSagaDbf50kPartnersInto50k)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ImportWinmentor20kInvoices)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_StageWinmentor50kBesideAPartnerSave)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ImportWinmentor50kBesideAPartnerSave)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ImportSagaDbf200kProductsBesideAPartnerSave)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ImportWinmentor50kOnTenYearsBesideAPartnerSave)->Unit(benchmark::kSecond)->Iterations(1);
