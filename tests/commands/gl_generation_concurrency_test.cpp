// Ledger generations racing each other, payment deletes and a month lock:
// the books end as one run over the final data would leave them, and nothing
// lands in a month locked before a run began.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/app_fixture.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::TestApp;

namespace {

struct Books {
  TestApp t;
  std::string co;
  std::vector<std::string> payments;
  Books() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES ('k-1', '" + co +
                "', 'CUSTOMER', 'Client SRL', 'RO111')");
    for (int i = 1; i <= 40; ++i) {
      const std::string id = "inv-" + std::to_string(i);
      const std::string date = "2025-03-" + std::string(i % 28 + 1 < 10 ? "0" : "") + std::to_string(i % 28 + 1);
      exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
              "currency, subtotal_amount, vat_amount, total_amount, status) VALUES ('" + id + "', '" + co +
              "', 'k-1', 'F', " + std::to_string(i) + ", 'F-" + std::to_string(i) + "', '" + date + "', '" + date +
              "', 'RON', '0', '0', '119.00', 'VALIDATED')");
      exec(t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
              "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('" + id + "-l', '" + id +
              "', 1, 'A', '1', 'H87', '100', '19.00', 'S', '100.00', '19.00', '119.00')");
      auto r = t.call("add_payment", {{"args", {{"invoiceId", id}, {"companyId", co}, {"amount", "50.00"},
                                                {"paidAt", "2025-03-28"}}}});
      EXPECT_TRUE(r.ok) << compact(r.value);
      payments.push_back(r.value["id"]);
    }
  }
  std::string run() {
    return t.call_text("generate_gl_entries",
                       {{"companyId", co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}});
  }
  std::string ledger() {
    auto c = t.pool().acquire();
    auto st = c->prepare(
        "SELECT j.source_type || j.source_id || e.record_id || e.account_code || e.debit || e.credit FROM gl_journal "
        "j JOIN gl_entry e ON e.journal_pk = j.id ORDER BY j.source_type, j.source_id, e.record_id");
    std::string out;
    while (st.step()) out += st.get_text(0) + "\n";
    return out;
  }
};

}  // namespace

TEST(GlGenerationConcurrency, RunsAndPaymentDeletesEndAsOneRunOverTheFinalData) {
  Books b;
  std::vector<std::string> answers(2);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) threads.emplace_back([&, i] { answers[i] = b.run(); });
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] {
      auto r = b.t.call("delete_payment", {{"paymentId", b.payments[i * 5]}, {"companyId", b.co}});
      EXPECT_TRUE(r.ok) << compact(r.value);
    });
  for (auto& th : threads) th.join();
  for (const auto& a : answers) EXPECT_NE(a.find("\"journalsInserted\""), std::string::npos) << a;
  const std::string after = b.ledger();
  // A quiet run over the final data leaves the same books.
  const std::string quiet = b.run();
  EXPECT_NE(quiet.find("\"journalsInserted\":74"), std::string::npos) << quiet;
  EXPECT_EQ(b.ledger(), after);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'PAYMENT'"), 34);
}

TEST(GlGenerationConcurrency, AMonthLockedBeforeARunBeganGetsNothingFromIt) {
  Books b;
  const std::string refused =
      R"({"kind":"Validation","message":"Date invalide: Perioada 2025-03 este blocată (declarație depusă) — )"
      R"(regenerarea ar modifica cifrele declarate. Deblocați perioada sau depuneți o declarație rectificativă."})";
  std::string answer, lock;
  std::thread run([&] { answer = b.run(); });
  std::thread locker([&] { lock = b.t.call_text("lock_period", {{"companyId", b.co}, {"period", "2025-03"}}); });
  run.join();
  locker.join();
  if (answer == refused) {
    // The lock came first: the run wrote nothing.
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal"), 0);
  } else {
    EXPECT_NE(answer.find("\"journalsInserted\":80"), std::string::npos) << answer;
  }
  // With the month locked every later run is refused and changes nothing.
  const std::string books = b.ledger();
  EXPECT_EQ(b.run(), refused);
  EXPECT_EQ(b.ledger(), books);
}
