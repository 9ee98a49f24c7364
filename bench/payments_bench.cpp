// The payment commands along the command road (guard, dispatcher, handler):
// the summaries of 100,000 issued invoices holding 150,000 payments, one
// add_payment into those books, and one discounting of a deposited note (its
// three journals and the status change in one transaction). Prints figures
// (the median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;

namespace {

constexpr int kInvoices = 100000;
// Payment i goes to invoice i % kInvoices, so invoices 0 to 49,999 hold two payments and the rest
// hold one.
constexpr int kPayments = 150000;

struct Books : bench::BenchBooks {
  std::string co;

  Books() : BenchBooks("payments") {
    co = create_company();
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    // The contact goes in first because each invoice row below names k-1.
    c->exec("INSERT INTO contacts (id, company_id, contact_type, legal_name) VALUES ('k-1', '" + co +
            "', 'CUSTOMER', 'Client SRL')");
    // ?5 is used twice, so an invoice falls due on its issue date.
    auto inv = c->prepare(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
        "currency, subtotal_amount, vat_amount, total_amount, status) VALUES (?1, ?2, 'k-1', 'F', ?3, ?4, ?5, ?5, "
        "'RON', '100.00', '21.00', '121.00', 'VALIDATED')");
    char date[16];
    for (int i = 0; i < kInvoices; ++i) {
      std::snprintf(date, sizeof date, "2025-%02d-%02d", i % 12 + 1, i % 28 + 1);
      // Ids count from 0 and numbers from 1: inv-0 carries F-1. The payments below and
      // BM_AddPayment rebuild these ids from the same pattern.
      inv.bind(1, "inv-" + std::to_string(i)).bind(2, co).bind(3, i + 1).bind(4, "F-" + std::to_string(i + 1));
      inv.bind(5, std::string(date));
      inv.run();
      inv.reset();
    }
    auto pay = c->prepare(
        "INSERT INTO payments (id, invoice_id, company_id, amount, currency, paid_at, method, reference) VALUES "
        "(?1, ?2, ?3, ?4, 'RON', ?5, 'transfer', ?6)");
    for (int i = 0; i < kPayments; ++i) {
      std::snprintf(date, sizeof date, "2025-%02d-%02d", i % 12 + 1, i % 28 + 1);
      pay.bind(1, "pay-" + std::to_string(i)).bind(2, "inv-" + std::to_string(i % kInvoices)).bind(3, co);
      // The amounts give a mix of states against a total of 121.00. Invoice 1 gets 60.50 twice and
      // is paid in full, invoice 0 gets 121.00 and 60.50, and invoice 50,000 gets a single 60.50.
      pay.bind(4, i % 3 == 0 ? "121.00" : "60.50").bind(5, std::string(date)).bind(6, "OP " + std::to_string(i));
      pay.run();
      pay.reset();
    }
    tx.commit();
    c->exec("ANALYZE");
  }

  Json call(const std::string& name, Json args) {
    auto r = cmd::invoke(*app, name, std::move(args));
    if (!r.ok) throw std::runtime_error(name + ": " + compact(r.value));
    // A member of a local is not moved on return by itself; std::move spares a copy of the reply.
    return std::move(r.value);
  }
};

// One set of books serves all the benchmarks here, so payments and notes written by one run are
// still there for the next. Registered order is run order, which puts the summaries ahead of the
// writes.
Books& books() {
  static Books b;
  return b;
}

void BM_ListPaymentSummaries100kInvoices150kPayments(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) {
    // The raw road takes the request as text. The two raw literals close around the company id to
    // form {"companyId":"..."}, with the id put in unescaped.
    auto r = cmd::invoke_raw(*b.app, "list_payment_summaries", R"({"companyId":")" + b.co + R"("})");
    if (!r.ok) throw std::runtime_error("list_payment_summaries failed");
    benchmark::DoNotOptimize(r.text.size());
  }
}
BENCHMARK(BM_ListPaymentSummaries100kInvoices150kPayments)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_AddPayment(benchmark::State& state) {
  auto& b = books();
  int i = 0;
  for (auto _ : state) {
    // The counter moves to the next invoice each time and wraps after 100,000. It starts again at
    // inv-0 whenever the library calls the function anew.
    b.call("add_payment", {{"args",
                            {{"invoiceId", "inv-" + std::to_string(i++ % kInvoices)},
                             {"companyId", b.co},
                             {"amount", "10.00"},
                             {"paidAt", "2026-03-10"},
                             {"reference", "OP bench"}}}});
  }
}
BENCHMARK(BM_AddPayment)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_DiscountDepositedNote(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) {
    // Creating and depositing the note stay off the clock. Each discounting needs its own
    // deposited note, since the command changes the note's status.
    state.PauseTiming();
    const Json note = b.call("create_payment_instrument", {{"args",
                                                            {{"companyId", b.co},
                                                             {"kind", "BO"},
                                                             {"direction", "received"},
                                                             {"amount", "10000.00"},
                                                             {"issueDate", "2026-03-01"},
                                                             {"scadenta", "2026-06-30"},
                                                             {"partnerCui", "RO111"}}}});
    const std::string id = note["id"];
    b.call("deposit_payment_instrument", {{"id", id}, {"companyId", b.co}, {"date", "2026-04-01"}});
    state.ResumeTiming();
    // The dates follow the life of the note: issued 1 March, deposited 1 April, discounted 20 May,
    // due 30 June. Discount and commission together take 175.00 of the 10,000.00.
    b.call("discount_payment_instrument", {{"args",
                                            {{"id", id},
                                             {"companyId", b.co},
                                             {"date", "2026-05-20"},
                                             {"discountAmount", "150.00"},
                                             {"commissionAmount", "25.00"}}}});
  }
}
BENCHMARK(BM_DiscountDepositedNote)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
