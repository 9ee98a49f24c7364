// The program's writers of one file take the write lock in the order they
// asked for it: many clients writing at once are all served within their busy
// timeout, and a writer that gives up leaves the others their places.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "db/pool.h"
#include "db/sqlite.h"
#include "db/write_queue.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using namespace tavorin::fixture;
using namespace std::chrono_literals;

namespace {

// Waits (a bounded while) until `n` writers wait behind the one holding the turn.
bool until_waiting(const db::WriteQueue& q, std::size_t n) {
  for (int i = 0; i < 2000; ++i) {
    if (q.waiting() == n) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

}  // namespace

// Five writers on connections of their own ask, one after the other, while a
// sixth holds the lock; one of them has a busy timeout shorter than its wait.
// Each of the others begins in the order it asked, and the one that gave up
// is refused as busy without taking anyone's place.
TEST(WriteQueue, WritersBeginInTheOrderTheyAskedAndOneThatGivesUpLeavesTheLine) {
  TempDir dir;
  const std::string path = (dir.path() / "q.db").string();
  auto holder = db::Connection::open(path, 5000);
  holder.exec("CREATE TABLE t (n INTEGER)");
  const auto& q = holder.write_queue();
  ASSERT_NE(q, nullptr);

  std::optional<db::Transaction> held(std::in_place, holder);
  std::mutex mu;
  std::vector<int> order;
  std::atomic<int> refused{-1};
  std::vector<std::thread> writers;
  // On any road out the holder lets go and every writer ends.
  struct Ends {
    std::optional<db::Transaction>& held;
    std::vector<std::thread>& writers;
    ~Ends() {
      held.reset();
      for (auto& w : writers)
        if (w.joinable()) w.join();
    }
  } ends{held, writers};
  for (int i = 0; i < 5; ++i) {
    writers.emplace_back([&, i] {
      // The third gives up long before the holder lets go.
      auto c = db::Connection::open(path, i == 2 ? 1500 : 20000);
      try {
        db::Transaction tx(c);
        c.prepare("INSERT INTO t VALUES (?1)").bind(1, i).run();
        {
          std::lock_guard lk(mu);
          order.push_back(i);
        }
        tx.commit();
      } catch (const db::Error& e) {
        if ((e.code() & 0xff) == SQLITE_BUSY) refused = i;
      }
    });
    ASSERT_TRUE(until_waiting(*q, static_cast<std::size_t>(i + 1))) << "writer " << i << " never queued";
  }
  // The third leaves the line on its own timeout; the others keep their places.
  for (int i = 0; i < 2000 && refused < 0; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(q->waiting(), 4u);
  held->commit();
  held.reset();
  for (auto& w : writers) w.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(q->waiting(), 0u);
}

// A thread that holds the turn and begins another write on a second
// connection of the same file is not queued behind itself (it would wait
// forever): SQLite refuses it as busy after its timeout, as it always did.
TEST(WriteQueue, ASecondWriteOfTheThreadHoldingTheTurnIsRefusedAsBusyNotHung) {
  TempDir dir;
  const std::string path = (dir.path() / "q.db").string();
  auto a = db::Connection::open(path, 5000);
  a.exec("CREATE TABLE t (n INTEGER)");
  auto b = db::Connection::open(path, 100);
  db::Transaction outer(a);
  const auto t0 = std::chrono::steady_clock::now();
  try {
    db::Transaction inner(b);
    FAIL() << "the second write began";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.code() & 0xff, SQLITE_BUSY) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
  outer.commit();
  db::Transaction after(b);  // the turn is free again
  after.commit();
}

// Eight clients creating products at once, each waiting at most 400 ms for the
// write lock: SQLite's own busy wait, which serves whoever happens to try when
// the lock is let go, refused a few of them after their whole wait while later
// ones passed. In the queue each waits only for those before it.
TEST(WriteQueue, EightClientsCreatingProductsAtOnceAreNoneRefused) {
  books::Books b;
  b.t.shorten_busy_timeout(100ms);
  constexpr int kClients = 8, kEach = 150;
  std::atomic<int> refused{0};
  std::string first_refusal;
  std::mutex mu;
  std::vector<std::thread> clients;
  for (int k = 0; k < kClients; ++k)
    clients.emplace_back([&, k] {
      for (int i = 0; i < kEach; ++i) {
        const auto r = b.t.call("create_product",
                                {{"companyId", b.co},
                                 {"input", {{"name", "Produs " + std::to_string(k) + "-" + std::to_string(i)},
                                            {"productType", "goods"},
                                            {"unitPrice", "10.00"},
                                            {"vatRate", "21"}}}});
        if (!r.ok) {
          std::lock_guard lk(mu);
          if (refused++ == 0) first_refusal = compact(r.value);
        }
      }
    });
  for (auto& c : clients) c.join();
  EXPECT_EQ(refused, 0) << first_refusal;
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM products WHERE company_id = '" + b.co + "' AND name LIKE 'Produs %'"),
            kClients * kEach);
}

namespace {

template <class Pred>
bool until(Pred p) {
  for (int i = 0; i < 2000; ++i) {
    if (p()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

}  // namespace

// A connection given back goes to the first who waited for it, not to a
// caller that arrives at that moment: woken callers lost the connection to
// fresh ones again and again (eight clients saving: a few calls of thousands
// waited up to 13 s in the pool while no write lasted 200 ms).
TEST(ConnectionPool, AConnectionGivenBackGoesToTheFirstWhoWaited) {
  TempDir dir;
  db::PoolOptions o{(dir.path() / "p.db").string()};
  o.max_connections = 1;
  auto pool = db::Pool::open(o);
  std::optional<db::PooledConnection> held(pool->acquire());
  std::mutex mu;
  std::vector<std::string> order;
  std::thread first([&] {
    auto c = pool->acquire();
    {
      std::lock_guard lk(mu);
      order.push_back("first");
    }
    std::this_thread::sleep_for(30ms);
  });
  ASSERT_TRUE(until([&] { return pool->waiting() == 1; }));
  // Given back, then asked for again at once by a newcomer.
  held.reset();
  {
    auto c = pool->acquire();
    std::lock_guard lk(mu);
    order.push_back("newcomer");
  }
  first.join();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "newcomer"}));
}

// Writers waiting for their turn hold no connection: with every connection of
// the pool but one taken by writers waiting behind a long write, a read still
// gets a connection at once, and the writers each get theirs when their turn
// comes.
TEST(ConnectionPool, WritersWaitingTheirTurnHoldNoConnection) {
  TempDir dir;
  db::PoolOptions o{(dir.path() / "p.db").string()};
  o.max_connections = 2;
  o.acquire_timeout = 300ms;
  auto pool = db::Pool::open(o);
  db::with_transaction(*pool, [](db::Connection& c) { c.exec("CREATE TABLE t (n INTEGER)"); });
  auto long_write = pool->acquire_for_write();
  std::optional<db::Transaction> tx(std::in_place, *long_write);
  const auto& q = long_write->write_queue();
  std::atomic<int> written{0}, failed{0};
  std::vector<std::thread> writers;
  // On any road out the long write ends and every writer is waited for.
  struct Ends {
    std::optional<db::Transaction>& tx;
    std::vector<std::thread>& writers;
    ~Ends() {
      tx.reset();
      for (auto& w : writers)
        if (w.joinable()) w.join();
    }
  } ends{tx, writers};
  for (int i = 0; i < 4; ++i)
    writers.emplace_back([&, i] {
      try {
        db::with_transaction(*pool, [&](db::Connection& c) { c.prepare("INSERT INTO t VALUES (?1)").bind(1, i).run(); });
        ++written;
      } catch (const db::Error&) {
        ++failed;
      }
    });
  ASSERT_TRUE(until([&] { return q->waiting() == 4; })) << "the writers never queued for their turn";
  {
    auto reader = pool->acquire();  // within the pool's 300 ms, or it throws
    auto st = reader->prepare("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_int(0), 0);
  }
  tx->commit();
  tx.reset();
  { auto done = std::move(long_write); }
  for (auto& w : writers) w.join();
  EXPECT_EQ(written, 4);
  EXPECT_EQ(failed, 0);
}

// Eight, sixteen and thirty-two clients saving at once through the commands:
// each waits only for the saves before it, so none waits over a second and
// none is refused. Alike (every one a new product) and mixed: half save a new
// invoice draft, whose save takes a connection and then its turn to write,
// half rename a partner, whose save takes its turn first and then a
// connection; the writer whose turn it is never waits behind those holding
// every connection while they wait for their turn (they waited out the whole
// busy timeout, 5 s, and were refused).
TEST(ConnectionPool, ManyClientsSavingAtOnceWaitNoneOverASecond) {
  enum class Saves { Products, DraftsAndRenames };
  for (const Saves saves : {Saves::Products, Saves::DraftsAndRenames})
    for (const int clients : {8, 16, 32}) {
      SCOPED_TRACE(std::to_string(clients) + (saves == Saves::Products ? " clients saving products"
                                                                         : " clients saving drafts and renames"));
      books::Books b;
      b.t.restart_with_the_programs_workers();
      b.t.sign_in("admin");
      const std::string partner = b.customer();
      const Json draft = {{"input", b.invoice().to(partner).input()}};
      const int each = 480 / clients;
      std::atomic<int> refused{0};
      std::atomic<long long> slowest_us{0};
      std::vector<std::thread> threads;
      for (int k = 0; k < clients; ++k)
        threads.emplace_back([&, k] {
          for (int i = 0; i < each; ++i) {
            const std::string n = std::to_string(k) + "-" + std::to_string(i);
            const auto t0 = std::chrono::steady_clock::now();
            const auto r =
                saves == Saves::Products
                    ? b.t.call("create_product", {{"companyId", b.co},
                                                  {"input", {{"name", "Articol " + n},
                                                             {"productType", "goods"},
                                                             {"unitPrice", "10.00"},
                                                             {"vatRate", "21"}}}})
                : (k + i) % 2 == 0 ? b.t.call("create_invoice_draft", draft)
                                   : b.t.call("update_contact", {{"id", partner},
                                                                 {"companyId", b.co},
                                                                 {"input", {{"legalName", "Client " + n + " SRL"}}}});
            const long long us =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
            long long seen = slowest_us.load();
            while (us > seen && !slowest_us.compare_exchange_weak(seen, us)) {
            }
            if (!r.ok) ++refused;
          }
        });
      for (auto& t : threads) t.join();
      EXPECT_EQ(refused, 0);
      EXPECT_LT(slowest_us.load(), 1'000'000) << "slowest save " << slowest_us.load() / 1000 << " ms";
    }
}
