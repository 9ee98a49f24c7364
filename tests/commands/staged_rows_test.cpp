// The temporary tables the batch writers stage their rows in stay on their
// connection: making or dropping one changes the connection's schema, and
// SQLite then prepares again every statement the connection keeps.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contacts/partner_batch.h"
#include "contacts/partner_writes.h"
#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/imports.h"

using namespace tavorin;

namespace {

std::int64_t one_int(db::Connection& c, const std::string& sql) {
  auto st = c.prepare(sql);
  EXPECT_TRUE(st.step()) << sql;
  return st.get_int(0);
}

// Every statement the connection holds prepared: how many times SQLite
// prepared them again since they were made.
std::int64_t reprepares(db::Connection& c) {
  std::int64_t n = 0;
  for (sqlite3_stmt* st = sqlite3_next_stmt(c.raw(), nullptr); st; st = sqlite3_next_stmt(c.raw(), st))
    n += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
  return n;
}

}  // namespace

// Two imports (partners, products, accounts, drafts under the source's
// numbers, the staged rows' outcomes) and two generations of the ledger: no
// connection of the pool ever dropped a temporary table (each creation and
// each drop counts one in the temp schema's version, so with no drop the
// version is the number of tables it has), and every table left is empty.
TEST(StagedRows, TheBatchWritersKeepTheirTemporaryTablesAndLeaveThemEmpty) {
  books::Books b;
  b.customer();  // made first: the imports find them by their codes
  b.supplier();
  for (int round = 0; round < 2; ++round) {
    const std::string n = std::to_string(round + 1);
    books::ImportBuilder(b).issued(n, "2026-03-0" + n, "AL").received("R" + n, "2026-03-0" + n).make();
    b.invoice().line("Servicii", "100.00", "21").date("2026-03-1" + n).make();
    b.generate_ledger("2026-03-01", "2026-03-31");
  }
  std::vector<db::PooledConnection> all;
  for (int i = 0; i < 5; ++i) all.push_back(b.t.pool().acquire());
  int with_tables = 0;
  for (auto& c : all) {
    const std::int64_t tables = one_int(*c, "SELECT COUNT(*) FROM temp.sqlite_master WHERE type = 'table'");
    EXPECT_EQ(one_int(*c, "PRAGMA temp.schema_version"), tables) << "a temporary table was dropped";
    if (tables > 0) ++with_tables;
    auto names = c->prepare("SELECT name FROM temp.sqlite_master WHERE type = 'table'");
    while (names.step())
      EXPECT_EQ(one_int(*c, "SELECT COUNT(*) FROM temp." + names.get_text(0)), 0) << names.get_text(0);
  }
  EXPECT_GT(with_tables, 0);
}

// A batch that never wrote (its writer failed before the write, and its end
// did not run) leaves its rows on the connection: the next batch there writes
// only its own, and the statements the connection keeps are not prepared again.
TEST(StagedRows, ABatchLeftWithRowsGivesNoneToTheNextAndKeepsTheConnectionsStatements) {
  books::Books b;
  auto c = b.t.pool().acquire();
  auto partner = [&](const char* name) {
    db::NewPartner p;
    p.company_id = b.co;
    p.contact_type = "CUSTOMER";
    p.legal_name = name;
    return p;
  };
  auto count = [&] {
    return one_int(*c, "SELECT COUNT(*) FROM contacts WHERE company_id = '" + b.co + "' AND legal_name LIKE 'Lot %'");
  };
  {
    db::PartnerBatch first(*c, b.co);
    ASSERT_TRUE(first.add(*c, partner("Lot Unu SRL")).id);
  }
  {
    db::PartnerBatch left(*c, b.co);
    ASSERT_TRUE(left.add(*c, partner("Lot Doi SRL")).id);
    ASSERT_TRUE(left.add(*c, partner("Lot Trei SRL")).id);
  }
  // The transaction's own kept statements, expired when the first batch made
  // its table, are prepared again at their next run: that run comes first.
  db::Transaction(*c).commit();
  const std::int64_t before = reprepares(*c);
  db::PartnerBatch next(*c, b.co);
  ASSERT_TRUE(next.add(*c, partner("Lot Patru SRL")).id);
  {
    db::Transaction tx(*c);
    EXPECT_TRUE(next.write(*c).empty());
    tx.commit();
  }
  db::PartnerBatch::discard(*c);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(one_int(*c, "SELECT COUNT(*) FROM contacts WHERE legal_name = 'Lot Patru SRL'"), 1);
  EXPECT_EQ(reprepares(*c), before);
}
