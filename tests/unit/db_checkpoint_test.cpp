// The pool's checkpoints run beside the requests, never inside one: a long
// WAL (a big write, a long read that kept it from being copied) is copied into
// the database file by the pool's checkpointer, while the next small commit
// only appends its own pages. The checkpointer is held at its pause point where
// a test must see what a commit does alone; SQLite's automatic checkpoint would
// have copied the whole WAL inside that commit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "db/pool.h"
#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/test_hooks.h"

using namespace tavorin;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPause = "db.checkpoint.before";

std::uintmax_t size_of(const fs::path& p) {
  std::error_code ec;
  const auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

std::int64_t rows(db::Connection& c) {
  auto st = c.prepare("SELECT COUNT(*) FROM t");
  EXPECT_TRUE(st.step());
  return st.get_int(0);
}

// Some 12 MB of pages in one commit: three thousand frames, past the 1000 that wake a checkpoint.
void big_write(db::Connection& c) {
  db::Transaction tx(c);
  c.exec("INSERT INTO t (b) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
         "SELECT randomblob(3900) FROM n");
  tx.commit();
}

void small_write(db::Connection& c) {
  db::Transaction tx(c);
  c.exec("INSERT INTO t (b) VALUES (x'01')");
  tx.commit();
}

template <class F>
bool eventually(F&& f, std::chrono::seconds within = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!f()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class Checkpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.path() / "t.db";
    pool = db::Pool::open(db::PoolOptions{path.string()});
    pool->acquire()->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, b BLOB)");
  }
  void TearDown() override { test_hooks::release_all(); }
  fs::path wal() const { return fs::path(path).concat("-wal"); }

  fixture::TempDir dir;
  fs::path path;
  db::PoolPtr pool;
};

// The fault a partner's save met after a month's generation under a long
// export: the first commit once the reader let go paid for copying and syncing
// every page of the WAL. Now that commit leaves the database file as it was,
// and the checkpointer copies the WAL and empties it with no commit to wake it
// again (the reader's end wakes nobody).
TEST_F(Checkpoints, ACommitAfterALongReadLeavesTheCopyToTheCheckpointer) {
  test_hooks::arm(kPause);
  auto reader = pool->acquire();
  auto writer = pool->acquire();
  {
    db::Transaction snapshot(*reader, db::Transaction::Mode::Deferred);
    EXPECT_EQ(rows(*reader), 0);
    big_write(*writer);
    EXPECT_TRUE(test_hooks::wait_reached(kPause, std::chrono::seconds(10)));
    EXPECT_EQ(rows(*reader), 0) << "the snapshot stays the one it took";
    snapshot.commit();
  }
  const auto before = size_of(path);
  small_write(*writer);
  EXPECT_EQ(size_of(path), before) << "the commit copied the WAL into the database file itself";
  EXPECT_GT(size_of(wal()), 10'000'000u);

  test_hooks::release(kPause);
  EXPECT_TRUE(eventually([&] { return pool->checkpointer().counts().truncated >= 1; }));
  EXPECT_EQ(size_of(wal()), 0u);
  EXPECT_GT(size_of(path), 10'000'000u);
  EXPECT_EQ(rows(*writer), 3001);
}

// While a reader holds its snapshot only what it does not need is copied; the
// rest waits for it, and goes once it ends.
TEST_F(Checkpoints, AReadersSnapshotKeepsTheWalUntilItEnds) {
  auto reader = pool->acquire();
  auto writer = pool->acquire();
  db::Transaction snapshot(*reader, db::Transaction::Mode::Deferred);
  EXPECT_EQ(rows(*reader), 0);
  big_write(*writer);
  EXPECT_TRUE(eventually([&] { return pool->checkpointer().counts().runs >= 3; }));
  EXPECT_GT(size_of(wal()), 10'000'000u) << "the WAL the reader stands on was emptied";
  EXPECT_EQ(rows(*reader), 0);
  snapshot.commit();
  EXPECT_TRUE(eventually([&] { return size_of(wal()) == 0; })) << "WAL left at " << size_of(wal());
  EXPECT_EQ(rows(*reader), 3000);
}

// A closed pool leaves the database whole in its own file: a backup or a
// restore that takes the file alone takes every committed row, the
// checkpointer's connection closed with the others.
TEST_F(Checkpoints, AClosedPoolLeavesNoWalBehind) {
  test_hooks::arm(kPause);
  big_write(*pool->acquire());
  small_write(*pool->acquire());
  ASSERT_TRUE(test_hooks::wait_reached(kPause, std::chrono::seconds(10)));
  test_hooks::release(kPause);
  pool->close();
  EXPECT_EQ(pool->open_count(), 0);
  EXPECT_EQ(size_of(wal()), 0u);
  const fs::path alone = dir.path() / "alone.db";
  fs::copy_file(path, alone);
  auto c = db::Connection::open(alone.string());
  EXPECT_EQ(rows(c), 3001);
}

// The explicit checkpoint of a backup or a restore waits out the
// checkpointer's round instead of answering busy, and empties the WAL.
TEST_F(Checkpoints, AnExplicitTruncateEmptiesTheWalBesideTheCheckpointer) {
  auto c = pool->acquire();
  for (int i = 0; i < 3; ++i) {
    big_write(*c);
    EXPECT_TRUE(c->checkpoint_truncate());
    EXPECT_EQ(size_of(wal()), 0u);
  }
  EXPECT_EQ(rows(*c), 9000);
}

}  // namespace
