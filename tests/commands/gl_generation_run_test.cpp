// The ledger generation as one unit of work: a run whose last source fails
// stores nothing of the sources before it, and writers racing a large
// cash-VAT month wait for the run or are told to try again, never that the
// database failed, while the run keeps its pace.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/sqlite.h"
#include "ledger/journal_sources.h"
#include "support/app_fixture.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::TestApp;

namespace {

std::string sq(const std::string& s) { return "'" + s + "'"; }

std::string day(int i) {
  const int d = i % 28 + 1;
  return std::string("2025-03-") + (d < 10 ? "0" : "") + std::to_string(d);
}

// A company on cash VAT with `invoices` invoices of March, each paid in part.
struct CashVatMonth {
  TestApp t;
  std::string co;

  explicit CashVatMonth(int invoices) {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    auto c = t.pool().acquire();
    db::Transaction tx(*c);
    c->exec("UPDATE companies SET cash_vat = 1 WHERE id = " + sq(co));
    c->exec("INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES ('k-1', " + sq(co) +
            ", 'CUSTOMER', 'Client SRL', 'RO111')");
    auto inv = c->prepare(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
        "currency, subtotal_amount, vat_amount, total_amount, status) VALUES (?1, ?2, 'k-1', 'F', ?3, ?4, ?5, ?5, "
        "'RON', '100.00', '21.00', '121.00', 'VALIDATED')");
    auto line = c->prepare(
        "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
        "vat_category, subtotal_amount, vat_amount, total_amount) VALUES (?1, ?2, 1, 'A', '1', 'H87', '100', "
        "'21.00', 'S', '100.00', '21.00', '121.00')");
    auto pay = c->prepare(
        "INSERT INTO payments (id, invoice_id, company_id, amount, currency, paid_at, method) VALUES (?1, ?2, ?3, "
        "'60.50', 'RON', ?4, 'transfer')");
    for (int i = 1; i <= invoices; ++i) {
      const std::string id = "inv-" + std::to_string(i);
      inv.bind(1, id).bind(2, co).bind(3, i).bind(4, "F-" + std::to_string(i)).bind(5, day(i));
      inv.run();
      inv.reset();
      line.bind(1, id + "-l").bind(2, id);
      line.run();
      line.reset();
      pay.bind(1, "p-" + std::to_string(i)).bind(2, id).bind(3, co).bind(4, day(i + 1));
      pay.run();
      pay.reset();
    }
    tx.commit();
  }

  cmd::Reply run() {
    return t.call("generate_gl_entries", {{"companyId", co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}});
  }

  // Milliseconds of one run, which must succeed.
  double timed_run() {
    const auto start = std::chrono::steady_clock::now();
    const auto r = run();
    EXPECT_TRUE(r.ok) << compact(r.value);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
};

// A refusal that tells the user to try again: the Conflict of a busy database.
bool busy_refusal(const cmd::Reply& r) {
  return !r.ok && r.value.value("kind", "") == "Conflict" &&
         r.value.value("message", "").find("reîncercați") != std::string::npos;
}

}  // namespace

// Every document type the books post reached the program from its own folder,
// in the order the generation has always posted them.
TEST(GlGenerationRun, TheJournalSourcesAreRegisteredInTheirOrder) {
  std::vector<std::string> names, covers;
  for (const auto& s : ledger::journal_sources()) {
    names.push_back(s.name);
    for (const auto& c : s.covers) covers.push_back(c);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"sales", "aviz_reclass", "invoice_goods", "advance_settlements", "purchases",
                                             "received_settlements", "payments", "received_payments",
                                             "fiscal_receipts", "opening_stock"}));
  EXPECT_EQ(covers, (std::vector<std::string>{"INVOICE", "AVIZ_RECLASS", "INVOICE_COGS", "ADVANCE_STORNO",
                                              "ADVANCE_STORNO_UNDO", "RECEIVED_INVOICE", "ADVANCE_RECV_STORNO", "PAYMENT",
                                              "RECEIVED_PAYMENT",
                                              "FISCAL_RECEIPT"}));
  EXPECT_THROW(ledger::JournalSourceRegistrar({.name = "sales", .order = 99, .covers = {}, .build = {}}),
               std::logic_error);
}

TEST(GlGenerationRun, AZReportThatCannotBeBookedLeavesTheBooksAsTheyWere) {
  CashVatMonth b(3);
  ASSERT_TRUE(b.run().ok);
  const auto journals = q_int(b.t, "SELECT COUNT(*) FROM gl_journal");
  const auto lines = q_int(b.t, "SELECT COUNT(*) FROM gl_entry");
  ASSERT_EQ(journals, 6);
  // New documents of the month, then a Z report whose VAT lines fall short of its total.
  exec(b.t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "currency, subtotal_amount, vat_amount, total_amount, status) VALUES ('inv-new', " + sq(b.co) +
            ", 'k-1', 'F', 99, 'F-99', '2025-03-20', '2025-03-20', 'RON', '100.00', '21.00', '121.00', 'VALIDATED')");
  exec(b.t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
            "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('inv-new-l', 'inv-new', 1, 'A', '1', "
            "'H87', '100', '21.00', 'S', '100.00', '21.00', '121.00')");
  exec(b.t, "DELETE FROM payments WHERE id = 'p-1'");
  exec(b.t, "INSERT INTO fiscal_receipts (id, company_id, serie_casa, nr_z, report_date, total, numerar, status) "
            "VALUES ('z-1', " + sq(b.co) + ", 'AB', 1, '2025-03-31', '500.00', '500.00', 'POSTED')");
  exec(b.t, "INSERT INTO fiscal_receipt_vat_lines (id, receipt_id, vat_category, rate, baza, tva) VALUES "
            "('zl-1', 'z-1', 'S', '21', '100.00', '21.00')");
  const auto r = b.run();
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.value.value("kind", ""), "Validation") << compact(r.value);
  // Nothing of the sources before the Z reports: no new invoice journal, the
  // removed payment's journal still there, every line as before.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal"), journals);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry"), lines);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_id IN ('inv-new', 'z-1')"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'PAYMENT' AND source_id = 'p-1'"), 1);
  // Mended, the next run posts all of it.
  exec(b.t, "UPDATE fiscal_receipts SET total = '121.00', numerar = '121.00' WHERE id = 'z-1'");
  ASSERT_TRUE(b.run().ok);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_id IN ('inv-new', 'z-1')"), 2);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_id = 'p-1'"), 0);
}

TEST(GlGenerationRun, PaymentsAndLocksDuringALargeCashVatMonthWaitOrAreToldToRetry) {
  CashVatMonth b(3000);
  ASSERT_TRUE(b.run().ok);
  const double alone = b.timed_run();

  std::atomic<bool> started{false};
  std::vector<cmd::Reply> payments(30), locks(10);
  double together = 0;
  std::thread run([&] {
    started = true;
    together = b.timed_run();
  });
  while (!started) std::this_thread::yield();
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w)
    writers.emplace_back([&, w] {
      for (int k = 0; k < 10; ++k) {
        const int n = w * 10 + k;
        payments[n] = b.t.call("add_payment", {{"args", {{"invoiceId", "inv-" + std::to_string(n + 1)},
                                                         {"companyId", b.co}, {"amount", "10.00"},
                                                         {"paidAt", "2025-03-29"}}}});
      }
    });
  std::vector<std::thread> lockers;
  for (int m = 0; m < 10; ++m)
    lockers.emplace_back([&, m] {
      locks[m] = b.t.call("lock_period",
                          {{"companyId", b.co}, {"period", "2024-" + std::string(m < 9 ? "0" : "") + std::to_string(m + 1)}});
    });
  run.join();
  for (auto& th : writers) th.join();
  for (auto& th : lockers) th.join();

  int stored = 0;
  for (const auto& p : payments) {
    EXPECT_TRUE(p.ok || busy_refusal(p)) << compact(p.value);
    stored += p.ok;
  }
  for (const auto& l : locks) EXPECT_TRUE(l.ok || busy_refusal(l)) << compact(l.value);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM payments WHERE paid_at = '2025-03-29'"), stored);
  // Generous for a shared machine, still far from a run that waits on the pool.
  EXPECT_LT(together, 2 * alone + 1000) << "alone " << alone << " ms, with writers " << together << " ms";
}
