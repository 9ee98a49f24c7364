// Random stock cards: the figures are a function of the rows in date order
// (any insertion order of rows with distinct dates gives the same card), the
// running figures add up, the layers hold the quantity on hand, an emptying
// issue leaves no value, and the ledger holds what the stock is worth. Also
// parallel movements on one product against the same movements made one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/decimal.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_text;
using fixture::TestApp;
using support::Decimal;

namespace {

// Day 0 is 2024-01-01, and sys_days carries month ends and the leap day, so day(59) gives
// "2024-02-29". The zero-padded text sorts as the dates do, which every ORDER BY entry_date here
// relies on.
std::string day(int i) {
  using namespace std::chrono;
  const year_month_day d{sys_days{year{2024} / 1 / 1} + days{i}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

// `cost` counts for In alone. A Transfer leaves `location` unread, because apply() sends it from
// main to depot whatever it holds.
struct Move {
  enum Kind { In, Out, Transfer } kind;
  int date;
  std::string qty, cost;
  int location;  // 0 main, 1 depot (source of a transfer: 0)
};

// A company with one product and two locations in a TestApp of its own. The SELECTs on products
// carry no WHERE, so adding a second product would break cards() and the last check of
// check_invariants().
struct Books {
  TestApp t;
  std::string co, product, main, depot;
  explicit Books(const std::string& method) {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    product = t.call("create_product", {{"companyId", co}, {"input", {{"name", "Marfa"}}}}).value["id"];
    t.call("set_stock_valuation", {{"companyId", co}, {"productId", product}, {"method", method}, {"stockAccount", "371"}});
    main = t.call("get_default_gestiune_id", {{"companyId", co}}).value;
    depot = t.call("create_gestiune", {{"companyId", co}, {"input", {{"cod", "DEP"}, {"denumire", "Depozit"}}}})
                .value["id"];
  }
  cmd::Reply apply(const Move& m) {
    if (m.kind == Move::Transfer)
      return t.call("transfer_stock", {{"companyId", co},
                                       {"input", {{"productId", product}, {"fromGestiuneId", main},
                                                  {"toGestiuneId", depot}, {"transferDate", day(m.date)},
                                                  {"qty", m.qty}}}});
    Json in = {{"companyId", co}, {"productId", product}, {"entryDate", day(m.date)}, {"qty", m.qty},
               {"gestiuneId", m.location ? depot : main}};
    if (m.kind == Move::In) in["unitCost"] = m.cost;
    return t.call(m.kind == Move::In ? "record_stock_receipt" : "record_stock_issue", {{"input", in}});
  }
  // The card of both locations by date: what must not depend on the insertion order.
  std::string cards() {
    // Two Books have ids of their own, so the location is printed as M or D and no id or seq
    // appears. That is what lets the text of one book be compared with that of another.
    return q_text(t, "SELECT group_concat(x, '\n') FROM (SELECT entry_date || ' ' || CASE gestiune_id WHEN '" + main +
                         "' THEN 'M' ELSE 'D' END || ' ' || direction || ' ' || qty || ' ' || unit_cost || ' ' || "
                         "value || ' ' || run_qty || ' ' || run_value || ' ' || fifo_remaining AS x FROM stock_ledger "
                         "ORDER BY entry_date, gestiune_id, direction)") +
           "\n" + q_text(t, "SELECT stock_qty || ' ' || avg_cost || ' ' || stock_value FROM products") + "\n" +
           q_text(t, "SELECT group_concat(value || '/' || unit_cost, ' ') FROM (SELECT * FROM stock_transfers ORDER "
                     "BY transfer_date)");
  }
};

// I1–I4 on every (product, location), and I2 against the ledger.
void check_invariants(Books& b, bool layers) {
  auto c = b.t.pool().acquire();
  std::map<std::string, Decimal> q, v, remaining;
  auto st = c->prepare(
      "SELECT gestiune_id, direction, qty, value, run_qty, run_value, fifo_remaining FROM stock_ledger ORDER BY "
      "gestiune_id, entry_date, seq, created_at, rowid");
  std::map<std::string, Decimal> last_q;
  while (st.step()) {
    const std::string g = st.get_text(0);
    const bool in = st.get_text(1) == "IN";
    const Decimal qty = Decimal::parse_or_zero(st.get_text(2)), value = Decimal::parse_or_zero(st.get_text(3));
    q[g] = in ? q[g] + qty : q[g] - qty;
    v[g] = in ? v[g] + value : v[g] - value;
    const Decimal run_q = Decimal::parse_or_zero(st.get_text(4)), run_v = Decimal::parse_or_zero(st.get_text(5));
    ASSERT_EQ(run_q, q[g]) << "I1 at " << st.get_text(4);
    ASSERT_EQ(run_v, v[g]) << "I2 at " << st.get_text(5);
    if (!in && run_q.is_zero()) {
      ASSERT_TRUE(run_v.is_zero()) << "I4";
    }
    // Receipts carry the layers, so an issue's own fifo_remaining is left out of the sum.
    if (in) remaining[g] = remaining[g] + Decimal::parse_or_zero(st.get_text(6));
    last_q[g] = run_q;
  }
  Decimal total;
  // A transfer is an issue in one location and a receipt in the other, so equal values cancel here
  // and the total can match a ledger that has no entry for it.
  for (const auto& [g, value] : v) total = total + value;
  if (layers) {
    for (const auto& [g, rq] : last_q) {
      // An overdrawn location has no layers left: a balance of -2 expects a sum of zero, not -2.
      EXPECT_EQ(remaining[g], rq.is_negative() ? Decimal() : rq) << "I3 in " << g;
    }
  }
  auto booked = c->prepare(
      "SELECT e.debit, e.credit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE e.account_code = "
      "'371'");
  Decimal ledger;
  while (booked.step()) {
    ledger = ledger + Decimal::parse_or_zero(booked.get_text(0)) - Decimal::parse_or_zero(booked.get_text(1));
  }
  EXPECT_EQ(ledger, total) << "I2 against the ledger";
  EXPECT_EQ(Decimal::parse_or_zero(q_text(b.t, "SELECT stock_value FROM products")), total);
}

// Gives n moves with the first receipt counted in. The index serves as the date, so no two moves
// share a day.
std::vector<Move> random_moves(std::mt19937& rng, int n) {
  std::vector<Move> out;
  // A first receipt in the main location large enough for every issue and
  // transfer from it, so no order of insertion meets a refusal.
  out.push_back({Move::In, 0, "1000", "4.37", 0});
  std::uniform_int_distribution<int> kind(0, 9), whole(1, 9), frac(0, 999), cents(1, 2500);
  for (int i = 1; i < n; ++i) {
    // Of the ten values, 0-3 are receipts (0 and 2 main, 1 and 3 depot), 4-6 issues (5 from the
    // depot) and 7-9 transfers.
    const int k = kind(rng);
    // Quantities run from 1.0 to 9.999, with one to three decimals.
    const std::string qty = std::to_string(whole(rng)) + "." + std::to_string(frac(rng));
    const std::string cost = std::to_string(cents(rng) / 100) + "." + std::to_string(cents(rng) % 100);
    if (k < 4)
      out.push_back({Move::In, i, qty, cost, k % 2});
    else if (k < 7)
      out.push_back({Move::Out, i, qty, "", k % 2});  // the depot may go below zero
    else
      out.push_back({Move::Transfer, i, qty, "", 0});
  }
  return out;
}

TEST(StockProperties, AnyInsertionOrderGivesTheSameCardAndTheInvariantsHold) {
  struct Run {
    const char* method;
    unsigned seed;
    int n;
  };
  // A seed repeats its moves under the same standard library only: the standard fixes the output
  // of mt19937, but not that of the distributions or of std::shuffle.
  for (const Run& run : {Run{"CMP", 1, 120}, Run{"FIFO", 2, 120}, Run{"LIFO", 3, 120}, Run{"CMP", 4, 300},
                         Run{"FIFO", 5, 300}, Run{"LIFO", 6, 300}}) {
    SCOPED_TRACE(std::string(run.method) + " seed " + std::to_string(run.seed));
    std::mt19937 rng(run.seed);
    const auto moves = random_moves(rng, run.n);
    Books ordered(run.method), shuffled(run.method);
    for (const auto& m : moves) ASSERT_TRUE(ordered.apply(m).ok);
    auto mixed = moves;
    // The first element stays in place. Without the opening receipt of 1000, a transfer shuffled
    // to the front would be refused for lack of stock.
    std::shuffle(mixed.begin() + 1, mixed.end(), rng);
    for (const auto& m : mixed) {
      auto r = shuffled.apply(m);
      ASSERT_TRUE(r.ok) << r.value.dump();
    }
    EXPECT_EQ(ordered.cards(), shuffled.cards());
    // A full recompute of the card (the same method set again) changes nothing.
    const auto before = shuffled.cards();
    ASSERT_TRUE(shuffled.t.call("set_stock_valuation", {{"companyId", shuffled.co}, {"productId", shuffled.product},
                                                        {"method", run.method}, {"stockAccount", "371"}})
                    .ok);
    EXPECT_EQ(shuffled.cards(), before);
    // Under CMP the card keeps fifo_remaining at zero, so the layers can be held against the
    // quantity on hand for FIFO and LIFO only.
    const bool layers = std::string(run.method) != "CMP";
    check_invariants(ordered, layers);
    check_invariants(shuffled, layers);
  }
}

TEST(StockProperties, ParallelMovementsOnOneProductEqualTheSerialRecompute) {
  for (const char* method : {"CMP", "FIFO"}) {
    SCOPED_TRACE(method);
    std::mt19937 rng(42);
    // The opening receipt and 20 more moves, one thread for each of those. The transfers become
    // issues from main, since random_moves() gives them location 0.
    auto moves = random_moves(rng, 21);
    for (auto& m : moves)
      if (m.kind == Move::Transfer) m.kind = Move::Out;
    Books parallel(method), serial(method);
    // Posted before a thread starts, so each parallel movement finds the opening stock.
    ASSERT_TRUE(parallel.apply(moves[0]).ok);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // `i` is captured by value because the loop goes on changing it while the threads run. The
    // moves are only read, and the shared counter is atomic.
    for (std::size_t i = 1; i < moves.size(); ++i)
      threads.emplace_back([&, i] {
        if (!parallel.apply(moves[i]).ok) ++failures;
      });
    // Joining comes before the counter and the card are read, and a std::thread destroyed while
    // still joinable would end the program.
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    for (const auto& m : moves) ASSERT_TRUE(serial.apply(m).ok);
    EXPECT_EQ(parallel.cards(), serial.cards());
    const auto before = parallel.cards();
    ASSERT_TRUE(parallel.t.call("set_stock_valuation", {{"companyId", parallel.co}, {"productId", parallel.product},
                                                        {"method", method}, {"stockAccount", "371"}})
                    .ok);
    EXPECT_EQ(parallel.cards(), before);
    check_invariants(parallel, std::string(method) != "CMP");
  }
}

}  // namespace
