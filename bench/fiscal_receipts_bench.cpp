// Z reports: posting a report of 5 VAT lines with 200 linked invoices of 5
// lines each (the sales journal rebuilt as the regeneration of a period does),
// and listing 10 years of 3 registers (about 11,000 reports) with their VAT
// columns along the bridge's road. Prints figures (the median among them);
// asserts nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_books.h"
#include "db/sqlite.h"
#include "receipts_fiscal/fiscal_receipt_posting.h"
#include "state/app.h"

using namespace tavorin;

namespace {

// Throws on a refused command with the answer's text, so a failed setup step stops the run instead
// of leaving books with less in them than the figures assume.
Json ok(bench::BenchBooks& b, const char* name, Json args) {
  auto r = cmd::invoke(*b.app, name, std::move(args));
  if (!r.ok) throw std::runtime_error(std::string(name) + ": " + compact(r.value));
  return r.value;
}

struct Key {
  const char* cat;
  const char* rate;
  const char* vat;  // of a 10.00 base
};
// The five amounts add up to 6.00 on a base of 50.00, which is the VAT and the 56.00 total written
// on each invoice below. Line p of an invoice takes entry p, so a change here must be carried into
// those literals.
constexpr Key kKeys[5] = {{"S", "21", "2.10"}, {"S", "11", "1.10"}, {"S", "9", "0.90"}, {"E", "0", "0.00"}, {"S", "19", "1.90"}};

struct Books : bench::BenchBooks {
  std::string co, receipt;
  Books() : BenchBooks("fiscal") {
    co = create_company();
    const std::string client =
        ok(*this, "create_contact", {{"input", {{"companyId", co}, {"contactType", "CUSTOMER"}, {"legalName", "Client SRL"}}}})["id"];
    // The client is saved through its command before this transaction opens. The rest is plain SQL
    // under one commit, which spares a commit for each of some 33,000 report and VAT rows.
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    // The report: 5 keys of 3000.00 base each; 200 invoices take 2000.00 of each.
    receipt = new_id();
    // The figures agree with each other: five bases of 3000.00 plus 1800.00 of VAT make 16800.00,
    // and so do the three payment columns.
    auto r = c->prepare(
        "INSERT INTO fiscal_receipts (id, company_id, serie_casa, nr_z, report_date, total, numerar, card, tichete) "
        "VALUES (?1, ?2, 'AB123', 15, '2025-01-31', '16800.00', '12000.00', '3000.00', '1800.00')");
    r.bind(1, receipt).bind(2, co);
    r.run();
    for (const auto& k : kKeys) {
      auto v = c->prepare("INSERT INTO fiscal_receipt_vat_lines (id, receipt_id, vat_category, rate, baza, tva) VALUES (?1,?2,?3,?4,'3000.00',?5)");
      // Scales the VAT of a 10.00 base by 300 in whole numbers: "2.10" gives 2 * 300 + 10 * 3 =
      // 630, stored as "630.00". It needs one digit before the point and two after it.
      const std::string vat = std::to_string(std::stoi(std::string(k.vat).substr(0, 1)) * 300 + std::stoi(std::string(k.vat).substr(2)) * 3) + ".00";
      v.bind(1, new_id()).bind(2, receipt).bind(3, k.cat).bind(4, k.rate).bind(5, vat);
      v.run();
    }
    auto inv = c->prepare(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, currency, "
        "subtotal_amount, vat_amount, total_amount, status) VALUES (?1, ?2, ?3, 'FACT', ?4, ?5, '2025-01-31', '2025-02-28', "
        "'RON', '50.00', '6.00', '56.00', 'VALIDATED')");
    auto line = c->prepare(
        "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, vat_category, "
        "subtotal_amount, vat_amount, total_amount) VALUES (?1, ?2, ?3, 'Marfă', '1', 'buc', '10.00', ?4, ?5, '10.00', ?6, '0')");
    auto link = c->prepare(
        "INSERT INTO fiscal_receipt_invoice_links (id, receipt_id, invoice_id, amount, pay_means) VALUES (?1, ?2, ?3, '56.00', ?4)");
    for (int i = 1; i <= 200; ++i) {
      const std::string id = new_id();
      char number[16];
      std::snprintf(number, sizeof number, "FACT-%04d", i);
      inv.bind(1, id).bind(2, co).bind(3, client).bind(4, i).bind(5, number);
      inv.run();
      // SQLite refuses new bindings on a statement that has been stepped until it is reset.
      inv.reset();
      for (int p = 0; p < 5; ++p) {
        line.bind(1, new_id()).bind(2, id).bind(3, p + 1).bind(4, kKeys[p].rate).bind(5, kKeys[p].cat).bind(6, kKeys[p].vat);
        line.run();
        line.reset();
      }
      // Every fourth invoice is paid by card: 50 make 2800.00 and the other 150 make 8400.00 in
      // cash, both within the report's 3000.00 card and 12000.00 cash.
      link.bind(1, new_id()).bind(2, receipt).bind(3, id).bind(4, i % 4 ? "CASH" : "CARD");
      link.run();
      link.reset();
    }
    // Ten years of three registers, two VAT lines each.
    auto z = c->prepare(
        "INSERT INTO fiscal_receipts (id, company_id, serie_casa, nr_z, report_date, total, numerar, card, tichete, status) "
        "VALUES (?1, ?2, ?3, ?4, date('2015-01-01', ?5), '221.00', '121.00', '100.00', '0.00', 'POSTED')");
    auto zl = c->prepare(
        "INSERT INTO fiscal_receipt_vat_lines (id, receipt_id, vat_category, rate, baza, tva) VALUES (?1, ?2, 'S', ?3, ?4, ?5)");
    const char* registers[3] = {"CASA1", "CASA2", "CASA3"};
    // Day 0 is 2015-01-01 and day 3659 is 2025-01-07, so these reports end before the one of
    // 2025-01-31. The number restarts at 1 for each register.
    for (int day = 0; day < 3660; ++day)
      for (int reg = 0; reg < 3; ++reg) {
        const std::string id = new_id();
        z.bind(1, id).bind(2, co).bind(3, registers[reg]).bind(4, day + 1).bind(5, "+" + std::to_string(day) + " days");
        z.run();
        z.reset();
        zl.bind(1, new_id()).bind(2, id).bind(3, "21").bind(4, "100.00").bind(5, "21.00");
        zl.run();
        zl.reset();
        // 11% of 90.09 rounds to 9.91, which brings the two lines to the report's total: 121.00 +
        // 100.00 = 221.00.
        zl.bind(1, new_id()).bind(2, id).bind(3, "11").bind(4, "90.09").bind(5, "9.91");
        zl.run();
        zl.reset();
      }
    tx.commit();
    // Gathers the planner's statistics once the tables are full, so that queries are planned for
    // these row counts.
    c->exec("ANALYZE");
  }
};

// Built at the first call and shared by both benchmarks, which call it ahead of their timed loops.
Books& books() {
  static Books b;
  return b;
}

void BM_PostFiscalReceipt5Rates200Invoices(benchmark::State& state) {
  auto& b = books();
  // Each pass posts the same report again, so only the very first one meets it unposted.
  for (auto _ : state) fiscal::post_fiscal_receipt(*b.app->state()->pool, b.co, b.receipt);
}
BENCHMARK(BM_PostFiscalReceipt5Rates200Invoices)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ListFiscalReceipts11000(benchmark::State& state) {
  auto& b = books();
  const std::string body = compact(Json{{"companyId", b.co}});
  for (auto _ : state) {
    auto text = cmd::wire_text(cmd::invoke_raw(*b.app, "list_fiscal_receipts", body));
    // Guards against timing a refusal or a short list: 10,980 reports at 300 bytes each set a
    // floor of 3,294,000 bytes, and a smaller answer throws with its first 200 characters.
    if (text.size() < 10980 * 300) throw std::runtime_error("list_fiscal_receipts: " + text.substr(0, 200));
  }
}
BENCHMARK(BM_ListFiscalReceipts11000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
