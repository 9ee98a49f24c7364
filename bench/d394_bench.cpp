// D394 and the purchase journal of busy months: 10,000 issued invoices of three lines
// and 5,000 received invoices in March 2026 over ten years of other invoices, and
// 40,000 received invoices in April 2026. Timed through the dispatcher as the page
// calls them: the summary (compute_d394), the official export with the validator's
// stand-in (tavorin_fake_duk, beside this program), and the purchase journal, with
// the process's peak memory after it. Prints figures; asserts nothing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_books.h"
#include "db/settings.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;
namespace fs = std::filesystem;

namespace {

constexpr int kIssued = 10000;
constexpr int kLinesPerInvoice = 3;
constexpr int kReceived = 5000;
constexpr int kHistory = 60000;  // one-line invoices of 2016-2025
constexpr int kJournalReceived = 40000;

std::string amount(long bani) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld.%02ld", bani / 100, bani % 100);
  return buf;
}

std::string day_of(int year, int month, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, 1 + n % 28);
  return buf;
}

fs::path self_dir() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? fs::path(std::string(buf, static_cast<std::size_t>(n))).parent_path() : fs::current_path();
}

struct Books : bench::BenchBooks {
  std::string co;
  fs::path out;
  Books() : BenchBooks("d394") {
    co = create_company();
    out = dir.parent_path() / (dir.filename().string() + "-out");
    fs::create_directories(out);
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    std::mt19937 rng(394);
    auto contact = c->prepare(
        "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui, country) VALUES (?1, ?2, 'CUSTOMER', ?3, "
        "?4, 'RO')");
    for (int k = 0; k < 500; ++k) {
      contact.bind(1, "k-" + std::to_string(k)).bind(2, co).bind(3, "Client " + std::to_string(k));
      contact.bind(4, k % 10 == 0 ? "" : "RO" + std::to_string(1000000 + k));
      contact.run();
      contact.reset();
    }
    auto issued = c->prepare(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
        "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status) VALUES (?1, ?2, ?3, 'F', ?4, ?5, "
        "?6, ?6, ?7, ?8, ?9, ?10, ?11, 'VALIDATED')");
    auto line = c->prepare(
        "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
        "vat_category, subtotal_amount, vat_amount, total_amount, art331_code) VALUES (?1, ?2, ?3, 'A', '1', 'H87', "
        "?4, ?5, ?6, ?4, ?7, ?8, ?9)");
    const char* const cats[] = {"S", "S", "S", "S", "K", "E", "SR", "AE"};
    const char* const rates[] = {"21", "11", "21", "9"};
    auto add_invoice = [&](int n, const std::string& date, int lines) {
      const std::string id = "inv-" + std::to_string(n);
      const bool eur = n % 5 == 0;
      long sub = 0, vat = 0;
      struct L {
        long base, vat;
        const char* cat;
        const char* rate;
      } ls[kLinesPerInvoice];
      for (int k = 0; k < lines; ++k) {
        auto& l = ls[k];
        l.cat = cats[rng() % 8];
        l.rate = l.cat[0] == 'S' ? rates[rng() % 4] : "0";
        l.base = 1000 + static_cast<long>(rng() % 500000);
        l.vat = l.base * std::stol(l.rate) / 100;
        sub += l.base;
        vat += l.vat;
      }
      issued.bind(1, id).bind(2, co).bind(3, "k-" + std::to_string(n % 500)).bind(4, n).bind(5, "F-" + std::to_string(n));
      issued.bind(6, date).bind(7, eur ? "EUR" : "RON");
      if (eur)
        issued.bind(8, 4.9765);
      else
        issued.bind_null(8);
      issued.bind(9, amount(sub)).bind(10, amount(vat)).bind(11, amount(sub + vat));
      issued.run();
      issued.reset();
      for (int k = 0; k < lines; ++k) {
        line.bind(1, id + "-" + std::to_string(k)).bind(2, id).bind(3, k).bind(4, amount(ls[k].base));
        line.bind(5, ls[k].rate).bind(6, ls[k].cat).bind(7, amount(ls[k].vat)).bind(8, amount(ls[k].base + ls[k].vat));
        if (ls[k].cat[0] == 'A')
          line.bind(9, std::to_string(22 + n % 10));
        else
          line.bind_null(9);
        line.run();
        line.reset();
      }
    };
    for (int n = 0; n < kIssued; ++n) add_invoice(n, day_of(2026, 3, n), kLinesPerInvoice);
    for (int n = 0; n < kHistory; ++n) add_invoice(kIssued + n, day_of(2016 + n % 10, 1 + n % 12, n), 1);

    auto received = c->prepare(
        "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, number, "
        "net_amount, vat_amount, total_amount, currency, issue_date, xml_path, status) VALUES (?1, ?2, ?3, ?4, "
        "'Furnizor SRL', 'A', ?5, ?6, ?7, ?8, 'RON', ?9, 'x.xml', 'APPROVED')");
    auto vline = c->prepare(
        "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_rate, vat_category, base_amount, "
        "vat_amount) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    auto add_received = [&](int n, const std::string& date) {
      const std::string id = "ri-" + std::to_string(n);
      const long b1 = 1000 + static_cast<long>(rng() % 300000), b2 = 1000 + static_cast<long>(rng() % 300000);
      const long v1 = b1 * 21 / 100, v2 = b2 * 11 / 100;
      received.bind(1, id).bind(2, co).bind(3, "dl-" + id).bind(4, "RO" + std::to_string(2000000 + n % 300));
      received.bind(5, std::to_string(n)).bind(6, amount(b1 + b2)).bind(7, amount(v1 + v2));
      received.bind(8, amount(b1 + b2 + v1 + v2)).bind(9, date);
      received.run();
      received.reset();
      vline.bind(1, id + "-1").bind(2, id).bind(3, "21").bind(4, "S").bind(5, amount(b1)).bind(6, amount(v1));
      vline.run();
      vline.reset();
      vline.bind(1, id + "-2").bind(2, id).bind(3, "11").bind(4, n % 7 == 0 ? "AE" : "S").bind(5, amount(b2)).bind(6, amount(v2));
      vline.run();
      vline.reset();
    };
    for (int n = 0; n < kReceived; ++n) add_received(n, day_of(2026, 3, n));
    for (int n = 0; n < kJournalReceived; ++n) add_received(kReceived + n, day_of(2026, 4, n));
    tx.commit();
    c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const fs::path kit = out / "kit";
    fs::create_directories(kit / "duk" / "lib");
    std::ofstream(kit / "duk" / "DUKIntegrator.jar") << "jar";
    std::ofstream(kit / "duk" / "lib" / "D394Validator.jar") << "jar";
    std::ofstream(kit / "scenario") << "ok";
    db::put_setting(*app->state()->pool, "duk_root", kit.string());
    db::put_setting(*app->state()->pool, "duk_java_path", (self_dir() / "tavorin_fake_duk").string());
    std::fprintf(stderr, "d394 bench books: %d invoices × %d lines and %d received in March 2026, %d invoices of "
                 "2016-2025, %d received in April 2026\n", kIssued, kLinesPerInvoice, kReceived, kHistory,
                 kJournalReceived);
  }
  ~Books() {
    std::error_code ec;
    fs::remove_all(out, ec);
  }
};

Books& books() {
  static Books b;
  return b;
}

void BM_ComputeD394(benchmark::State& st) {
  books().time(st, "compute_d394", {{"companyId", books().co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}},
      "\"purchaseUnparsedCount\"");
}
BENCHMARK(BM_ComputeD394)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ExportD394Official(benchmark::State& st) {
  auto& b = books();
  const Json sub = {{"tipD394", "L"}, {"caen", "6201"}, {"telefon", "0740000000"}, {"denR", "Ana Pop"},
                    {"functieReprez", "DIRECTOR"}, {"adresaR", ""}, {"denIntocmit", ""}};
  books().time(st, "export_d394_official",
      {{"companyId", b.co},
       {"periodFrom", "2026-03-01"},
       {"periodTo", "2026-03-31"},
       {"submission", sub},
       {"destPath", (b.out / "d394.xml").string()},
       {"skipDukOverride", false}},
      "\"written\":true");
}
BENCHMARK(BM_ExportD394Official)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ExportPurchaseJournal40k(benchmark::State& st) {
  auto& b = books();
  books().time(st, "export_purchase_journal",
      {{"companyId", b.co}, {"dateFrom", "2026-04-01"}, {"dateTo", "2026-04-30"},
       {"destPath", (b.out / "jurnal.csv").string()}},
      "jurnal.csv");
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  st.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ExportPurchaseJournal40k)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
