// The VAT return of a busy month: 10,000 issued invoices of three lines and
// 5,000 received invoices in March 2026, the company on cash VAT (half the
// invoices paid in the month), over a ledger of 1,000,000 lines, one in
// twenty on 4428 with its rate. Timed through the dispatcher as the page calls
// them: the figures (compute_d300), the official export with the validator's
// stand-in (tavorin_fake_duk, beside this program), and the pre-filing checks.
// Prints figures (the median among them); asserts nothing.
#include <benchmark/benchmark.h>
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
constexpr int kLedgerLines = 1000000;
constexpr int kLinesPerJournal = 4;

std::string amount(long bani) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld.%02ld", bani / 100, bani % 100);
  return buf;
}

std::string march(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "2026-03-%02d", 1 + n % 31);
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
  Books() : BenchBooks("d300") {
    co = create_company();
    out = dir.parent_path() / (dir.filename().string() + "-out");
    fs::create_directories(out);
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    std::mt19937 rng(300);
    c->exec("UPDATE companies SET cash_vat = 1, cash_vat_start = '2025-01-01', legal_rep_last_name = 'Pop', "
            "legal_rep_first_name = 'Ana', legal_rep_function = 'Administrator' WHERE id = '" + co + "'");
    seed_customers(*c, co, 500);
    auto issued = c->prepare(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
        "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status) VALUES (?1, ?2, ?3, 'F', ?4, ?5, "
        "?6, ?6, ?7, ?8, ?9, ?10, ?11, 'VALIDATED')");
    auto line = c->prepare(
        "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
        "vat_category, subtotal_amount, vat_amount, total_amount, revenue_kind) VALUES (?1, ?2, ?3, 'A', '1', 'H87', "
        "?4, ?5, ?6, ?4, ?7, ?8, ?9)");
    auto pay = c->prepare(
        "INSERT INTO payments (id, invoice_id, company_id, amount, currency, paid_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    const char* const cats[] = {"S", "S", "S", "S", "K", "E", "Z", "AE"};
    const char* const rates[] = {"21", "11", "21", "9"};
    for (int n = 0; n < kIssued; ++n) {
      const std::string id = "inv-" + std::to_string(n);
      const bool eur = n % 5 == 0;
      long sub = 0, vat = 0;
      struct L {
        long base, vat;
        const char* cat;
        const char* rate;
      } ls[kLinesPerInvoice];
      for (auto& l : ls) {
        l.cat = cats[rng() % 8];
        l.rate = l.cat[0] == 'S' && l.cat[1] == 0 ? rates[rng() % 4] : "0";
        l.base = 1000 + static_cast<long>(rng() % 500000);
        l.vat = l.base * std::stol(l.rate) / 100;
        sub += l.base;
        vat += l.vat;
      }
      issued.bind(1, id).bind(2, co).bind(3, "k-" + std::to_string(n % 500)).bind(4, n).bind(5, "F-" + std::to_string(n));
      issued.bind(6, march(n)).bind(7, eur ? "EUR" : "RON");
      if (eur)
        issued.bind(8, 4.9765);
      else
        issued.bind_null(8);
      issued.bind(9, amount(sub)).bind(10, amount(vat)).bind(11, amount(sub + vat));
      issued.run();
      issued.reset();
      for (int k = 0; k < kLinesPerInvoice; ++k) {
        line.bind(1, id + "-" + std::to_string(k)).bind(2, id).bind(3, k).bind(4, amount(ls[k].base));
        line.bind(5, ls[k].rate).bind(6, ls[k].cat).bind(7, amount(ls[k].vat)).bind(8, amount(ls[k].base + ls[k].vat));
        line.bind(9, k == 2 ? "service" : "goods");
        line.run();
        line.reset();
      }
      if (n % 2 == 0) {
        pay.bind(1, "p-" + id).bind(2, id).bind(3, co).bind(4, amount((sub + vat) / 2)).bind(5, eur ? "EUR" : "RON");
        pay.bind(6, march(n + 7));
        pay.run();
        pay.reset();
      }
    }
    auto received = c->prepare(
        "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, number, "
        "net_amount, vat_amount, total_amount, currency, issue_date, xml_path, status) VALUES (?1, ?2, ?3, ?4, "
        "'Furnizor SRL', 'A', ?5, ?6, ?7, ?8, 'RON', ?9, 'x.xml', 'APPROVED')");
    auto vline = c->prepare(
        "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_rate, vat_category, base_amount, "
        "vat_amount) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    auto rpay = c->prepare(
        "INSERT INTO received_invoice_payments (id, received_invoice_id, company_id, amount, currency, paid_at) "
        "VALUES (?1, ?2, ?3, ?4, 'RON', ?5)");
    for (int n = 0; n < kReceived; ++n) {
      const std::string id = "ri-" + std::to_string(n);
      const long b1 = 1000 + static_cast<long>(rng() % 300000), b2 = 1000 + static_cast<long>(rng() % 300000);
      const long v1 = b1 * 21 / 100, v2 = b2 * 11 / 100;
      received.bind(1, id).bind(2, co).bind(3, "dl-" + id).bind(4, "RO" + std::to_string(2000000 + n % 300));
      received.bind(5, std::to_string(n)).bind(6, amount(b1 + b2)).bind(7, amount(v1 + v2));
      received.bind(8, amount(b1 + b2 + v1 + v2)).bind(9, march(n));
      received.run();
      received.reset();
      vline.bind(1, id + "-1").bind(2, id).bind(3, "21").bind(4, "S").bind(5, amount(b1)).bind(6, amount(v1));
      vline.run();
      vline.reset();
      vline.bind(1, id + "-2").bind(2, id).bind(3, "11").bind(4, n % 7 == 0 ? "K" : "S").bind(5, amount(b2)).bind(6, amount(v2));
      vline.run();
      vline.reset();
      if (n % 3 == 0) {
        rpay.bind(1, "rp-" + id).bind(2, id).bind(3, co).bind(4, amount(b1 + v1)).bind(5, march(n + 3));
        rpay.run();
        rpay.reset();
      }
    }
    auto journal = c->prepare(
        "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
        "description, source_type, source_id, customer_id) VALUES (?1, ?2, 'J', ?3, ?4, ?5, 'Notă', ?6, ?7, ?8)");
    auto entry = c->prepare(
        "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, tax_percentage) VALUES (?1, "
        "?2, ?3, ?4, ?5, ?6, ?7)");
    const char* const accounts[] = {"4111", "401", "5121", "601", "704", "707", "4426", "4427"};
    for (int n = 0; n < kLedgerLines / kLinesPerJournal; ++n) {
      const std::string id = "j-" + std::to_string(n);
      // One journal in five is a sale on cash VAT, its VAT line on 4428, until every
      // issued invoice has its one sales journal.
      const bool cash_vat_sale = n % 5 == 0 && n / 5 < kIssued;
      char date[32];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2017 + (n % 9), 1 + n % 12, 1 + n % 28);
      journal.bind(1, id).bind(2, co).bind(3, cash_vat_sale ? "SALES" : "MANUAL").bind(4, "T" + std::to_string(n));
      journal.bind(5, date).bind(6, cash_vat_sale ? "INVOICE" : "MANUAL");
      journal.bind(7, cash_vat_sale ? "inv-" + std::to_string(n / 5) : id).bind(8, "k-" + std::to_string(n % 500));
      journal.run();
      journal.reset();
      const long a = 100 + static_cast<long>(rng() % 1000000);
      for (int k = 0; k < kLinesPerJournal; ++k) {
        const bool debit = k % 2 == 0;
        const bool pending = cash_vat_sale && k == 1;
        entry.bind(1, id + "-" + std::to_string(k)).bind(2, id).bind(3, k + 1);
        entry.bind(4, pending ? "4428" : accounts[rng() % 8]);
        entry.bind(5, debit ? amount(a) : "0.00").bind(6, debit ? "0.00" : amount(a));
        if (pending)
          entry.bind(7, "21");
        else
          entry.bind_null(7);
        entry.run();
        entry.reset();
      }
    }
    tx.commit();
    c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    // The validator's stand-in as the kit of the settings.
    const fs::path kit = out / "kit";
    fs::create_directories(kit / "duk" / "lib");
    std::ofstream(kit / "duk" / "DUKIntegrator.jar") << "jar";
    std::ofstream(kit / "duk" / "lib" / "D300Validator.jar") << "jar";
    std::ofstream(kit / "scenario") << "ok";
    db::put_setting(*app->state()->pool, "duk_root", kit.string());
    db::put_setting(*app->state()->pool, "duk_java_path", (self_dir() / "tavorin_fake_duk").string());
    std::fprintf(stderr, "d300 bench books: %d invoices × %d lines, %d received, %d ledger lines\n", kIssued,
                 kLinesPerInvoice, kReceived, kLedgerLines);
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

const Json& submission() {
  static const Json s = {{"numeDeclar", ""}, {"prenumeDeclar", ""}, {"functieDeclar", ""}, {"caen", "6201"},
                         {"banca", "BT"},    {"cont", "RO49AAAA1B31007593840000"},         {"tipDecont", "L"}};
  return s;
}

void BM_ComputeD300(benchmark::State& st) {
  books().time(st, "compute_d300", {{"companyId", books().co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}},
      "\"cashVatMemo\"");
}
BENCHMARK(BM_ComputeD300)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ExportD300Official(benchmark::State& st) {
  auto& b = books();
  books().time(st, "export_d300_official",
      {{"companyId", b.co},
       {"periodFrom", "2026-03-01"},
       {"periodTo", "2026-03-31"},
       {"submission", submission()},
       {"destPath", (b.out / "d300.xml").string()},
       {"skipDukOverride", false}},
      "\"written\":true");
}
BENCHMARK(BM_ExportD300Official)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_PreflightDeclaration(benchmark::State& st) {
  books().time(st, "preflight_declaration",
      {{"companyId", books().co}, {"kind", "D300"}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}}, "[");
}
BENCHMARK(BM_PreflightDeclaration)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
