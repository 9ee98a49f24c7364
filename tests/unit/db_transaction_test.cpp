// A transaction begins and ends through statements its connection keeps
// prepared: each is run and reset at once, a COMMIT that finds the database
// busy leaves the transaction open as before, and a rollback works on a
// connection whose statements were expired or whose transaction SQLite ended.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "db/sqlite.h"
#include "support/app_fixture.h"

using namespace tavorin;

namespace {

std::int64_t rows(db::Connection& c) {
  auto st = c.prepare("SELECT COUNT(*) FROM t");
  EXPECT_TRUE(st.step());
  return st.get_int(0);
}

struct Kept {
  std::int64_t runs = 0, reprepares = 0;
  bool busy = false;
};

// The statements the connection holds prepared, by their text.
std::map<std::string, Kept> kept(db::Connection& c) {
  std::map<std::string, Kept> out;
  for (sqlite3_stmt* st = sqlite3_next_stmt(c.raw(), nullptr); st; st = sqlite3_next_stmt(c.raw(), st)) {
    Kept& k = out[sqlite3_sql(st)];
    k.runs += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_RUN, 0);
    k.reprepares += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
    k.busy = k.busy || sqlite3_stmt_busy(st);
  }
  return out;
}

class Transactions : public ::testing::Test {
 protected:
  void SetUp() override {
    path = (dir.path() / "t.db").string();
    c.exec("CREATE TABLE t (x INTEGER)");
  }
  fixture::TempDir dir;
  std::string path;
  db::Connection c = db::Connection::open((dir.path() / "t.db").string(), 25);
};

// Each way in and out, three times over: the same kept statements run each
// time, none is prepared again, none is left stepped, and the row stays only
// when committed.
TEST_F(Transactions, BeginAndEndRunKeptStatementsResetAfterEachStep) {
  enum class End { Commit, Rollback, Destructor };
  struct Case {
    db::Transaction::Mode mode;
    End end;
    const char* begin;
    const char* ending;
  };
  const Case cases[] = {
      {db::Transaction::Mode::Immediate, End::Commit, "BEGIN IMMEDIATE", "COMMIT"},
      {db::Transaction::Mode::Deferred, End::Commit, "BEGIN", "COMMIT"},
      {db::Transaction::Mode::Immediate, End::Rollback, "BEGIN IMMEDIATE", "ROLLBACK"},
      {db::Transaction::Mode::Deferred, End::Destructor, "BEGIN", "ROLLBACK"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.begin) + " … " + k.ending);
    for (int round = 0; round < 3; ++round) {
      const auto before = kept(c);
      const std::int64_t n = rows(c);
      {
        db::Transaction tx(c, k.mode);
        c.exec("INSERT INTO t VALUES (1)");
        if (k.end == End::Commit) tx.commit();
        if (k.end == End::Rollback) tx.rollback();
      }
      EXPECT_FALSE(c.in_transaction());
      EXPECT_EQ(rows(c), n + (k.end == End::Commit ? 1 : 0));
      auto after = kept(c);
      for (const char* sql : {k.begin, k.ending}) {
        const std::int64_t was = before.count(sql) ? before.at(sql).runs : 0;
        ASSERT_TRUE(after.count(sql)) << sql << " is not kept";
        EXPECT_EQ(after[sql].runs, was + 1) << sql;
      }
      for (const auto& [sql, s] : after) {
        EXPECT_EQ(s.reprepares, 0) << sql;
        EXPECT_FALSE(s.busy) << sql << " was left stepped";
      }
    }
  }
}

// A COMMIT that must wait for a reader (a file in rollback-journal mode, whose
// commit needs every reader gone) answers busy after the timeout and leaves
// the transaction open: committed again once the reader is gone, or rolled
// back by the transaction's end.
TEST_F(Transactions, ACommitThatFindsTheDatabaseBusyLeavesTheTransactionOpen) {
  c.exec("PRAGMA journal_mode = DELETE");
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  auto read = [&] {
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
  };
  auto end_read = [&] { ASSERT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK); };
  for (const bool again : {true, false}) {
    SCOPED_TRACE(again ? "committed again" : "left to its end");
    read();
    {
      db::Transaction tx(c);
      c.exec("INSERT INTO t VALUES (7)");
      try {
        tx.commit();
        ADD_FAILURE() << "the commit did not wait for the reader";
      } catch (const db::Error& e) {
        EXPECT_EQ(e.code() & 0xff, SQLITE_BUSY) << e.what();
        EXPECT_STREQ(e.what(), "database is locked");
      }
      EXPECT_TRUE(c.in_transaction());
      end_read();
      if (again) tx.commit();
    }
    EXPECT_FALSE(c.in_transaction());
    EXPECT_EQ(rows(c), 1) << "only the transaction committed again keeps its row";
    for (const auto& [sql, s] : kept(c)) EXPECT_FALSE(s.busy) << sql;
  }
  sqlite3_close(reader);
  // The connection writes on as before.
  db::Transaction tx(c);
  c.exec("INSERT INTO t VALUES (8)");
  tx.commit();
  EXPECT_EQ(rows(c), 2);
}

// A schema change inside the transaction expires every kept statement (the
// ROLLBACK too, prepared again when it runs), with a read still stepped; and a
// transaction SQLite already ended (as it does after a full disk) is told as
// a fault by rollback() and left quietly by the destructor.
TEST_F(Transactions, ARollbackWorksAfterTheSchemaChangedAndAfterSQLiteEndedTheTransaction) {
  for (int round = 0; round < 2; ++round) {
    auto pending = c.cached("SELECT x FROM t");
    db::Transaction tx(c);
    c.exec("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)");
    EXPECT_TRUE(pending.step());
    c.exec("CREATE TABLE u (y INTEGER)");
  }
  EXPECT_FALSE(c.in_transaction());
  EXPECT_EQ(rows(c), 0);
  auto tables = c.prepare("SELECT COUNT(*) FROM sqlite_master WHERE name = 'u'");
  ASSERT_TRUE(tables.step());
  EXPECT_EQ(tables.get_int(0), 0);

  {
    db::Transaction tx(c);
    c.exec("INSERT INTO t VALUES (3)");
    ASSERT_EQ(sqlite3_exec(c.raw(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THROW(tx.rollback(), db::Error);
  }
  {
    db::Transaction tx(c);
    c.exec("INSERT INTO t VALUES (4)");
    ASSERT_EQ(sqlite3_exec(c.raw(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  EXPECT_FALSE(c.in_transaction());
  db::Transaction tx(c);
  c.exec("INSERT INTO t VALUES (5)");
  tx.commit();
  EXPECT_EQ(rows(c), 1);
}

}  // namespace
