// Ledger generations racing each other, payment deletes and a month lock:
// the books end as one run over the final data would leave them, and nothing
// lands in a month locked before a run began.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;

namespace {

// Forty invoices of March, each half paid, all made through the commands.
struct Books : books::Books {
  std::vector<std::string> payments;
  Books() {
    for (int i = 1; i <= 40; ++i) {
      // In the order of their numbers, as a series is dated.
      const int day = (i - 1) * 28 / 40 + 1;
      const std::string date = "2025-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
      // Marked validated by the user: the runs race, not the uploads.
      const std::string id = invoice().series("F").date(date).line("A", "100", "19.00").marked();
      payments.push_back(payment(id, "50.00").date("2025-03-28").make());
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
      R"({"kind":"Validation","message":"Date invalide: Perioada martie 2025 este blocată manual — )"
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

TEST(GlGenerationConcurrency, AMonthsRunNeedsOneConnectionOfThePoolFromItsSnapshotToItsWrite) {
  Books b;
  // Every connection of the pool but one held by other clients: a run that
  // took a second connection for its snapshot would wait for the pool's
  // timeout here, and several months posted side by side would wait on each
  // other.
  std::vector<db::PooledConnection> others;
  for (int i = 0; i < db::PoolOptions{}.max_connections - 1; ++i) others.push_back(b.t.pool().acquire());
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_NE(b.run().find("\"journalsInserted\":80"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  others.clear();
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal"), 80);
}
