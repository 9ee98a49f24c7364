// A month's write takes one of two roads: a small one leaves the stored sums
// and the references to the database's triggers and foreign keys, as every
// other writer of journals does, and keeps the statements its connection has
// prepared; a large one sets both aside, sums in memory and writes the sums
// once. Both keep the same stored sums and the same counts of writes.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "ledger/gl_generation_store.h"
#include "ledger/journal_sources.h"
#include "support/books/books.h"
#include "support/fiscal_codes.h"

using namespace tavorin;

namespace {

// The size from which a run's write is large, set for one test.
struct LargeFrom {
  explicit LargeFrom(std::size_t journals) : before(ledger::set_large_write_from(journals)) {}
  ~LargeFrom() { ledger::set_large_write_from(before); }
  std::size_t before;
};

struct Month : books::Books {
  std::string beta, inv1, inv2, pay1, pay2, bought;

  Month() {
    beta = partner().customer().name("Beta SRL").cui(fixture::valid_cui(4107)).make();
    inv1 = invoice().line("Servicii", "1000.00", "21").line("Carte", "200.00", "9").date("2026-03-05").marked();
    inv2 = invoice().to(beta).line("Marfă", "450.00", "21").date("2026-03-07").marked();
    pay1 = payment(inv1, "1428.00").bank().date("2026-03-10").make();
    pay2 = payment(inv2, "544.50").cash().date("2026-03-11").make();
  }

  Json generate() { return generate_ledger("2026-03-01", "2026-03-31"); }

  // The month's changes: a payment gone (its journal with it), a partner's
  // fiscal code corrected (its invoice's and payment's journals written
  // anew by the next run), an invoice added.
  void change() {
    ok("delete_payment", {{"paymentId", pay1}, {"companyId", co}});
    ok("update_contact", {{"id", beta}, {"companyId", co}, {"input", {{"cui", fixture::valid_cui(5209)}}}});
    invoice().to(beta).line("Servicii", "80.00", "21").date("2026-03-20").marked();
  }

  // The stored sums, the partners' sums and the counts of writes of the
  // company's months, but the company's id.
  std::string stored() {
    auto c = t.pool().acquire();
    std::string out;
    for (const char* sql :
         {"SELECT period, account_code, debit_cents, credit_cents, irregular, lines FROM gl_balance WHERE "
          "company_id = ?1 ORDER BY period, account_code",
          "SELECT period, account_code, partner_key, customer_id, supplier_id, debit_cents, credit_cents, irregular, "
          "lines FROM gl_partner_balance WHERE company_id = ?1 ORDER BY 1, 2, 3, 4, 5",
          "SELECT period, changes FROM gl_journal_changes WHERE company_id = ?1 ORDER BY period"}) {
      auto st = c->prepare(sql);
      st.bind(1, co);
      while (st.step()) {
        for (int i = 0; i < st.column_count(); ++i)
          out += (st.column_type(i) == SQLITE_INTEGER ? std::to_string(st.get_int(i)) : st.get_text(i)) + "|";
        out += "\n";
      }
      out += "--\n";
    }
    return out;
  }

  void expect_sums_equal_the_lines() {
    const Json check = ok("check_gl_balances", {{"companyId", co}});
    EXPECT_EQ(check["balanced"], true) << compact(check);
  }
};

// How many times a statement kept by each of the pool's five connections
// (held at once) was prepared again, stepped now: a change of a connection's
// schema or settings since its last step expires it, with every other
// statement that connection keeps. Each connection is given the generation's
// staged tables first (made once per connection, that too expires them).
std::int64_t expiries(books::Books& b) {
  std::vector<db::PooledConnection> all;
  for (int i = 0; i < 5; ++i) all.push_back(b.t.pool().acquire());
  std::int64_t n = 0;
  for (auto& c : all) {
    { ledger::glstore::StagedJournals tables(*c); }
    c->cached("SELECT 'kept'").step();
    for (sqlite3_stmt* st = sqlite3_next_stmt(c->raw(), nullptr); st; st = sqlite3_next_stmt(c->raw(), st))
      if (std::string(sqlite3_sql(st)) == "SELECT 'kept'") n += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
  }
  return n;
}

}  // namespace

// The same month written on either road, first and again after it changed:
// the same stored sums, partners' sums and counts of writes, each the sums of
// the lines.
TEST(GlGenerationRoads, BothRoadsKeepTheSameStoredSums) {
  std::vector<std::string> roads[2];
  for (int large = 0; large < 2; ++large) {
    SCOPED_TRACE(large ? "set aside" : "by the triggers");
    LargeFrom from(large ? 1 : 1000000);
    Month m;
    EXPECT_EQ(m.generate()["journalsInserted"], 4);
    m.expect_sums_equal_the_lines();
    roads[large].push_back(m.stored());
    m.change();
    const Json again = m.generate();
    EXPECT_EQ(again["journalsReplaced"], 3) << compact(again);
    roads[large].push_back(compact(again));
    m.expect_sums_equal_the_lines();
    roads[large].push_back(m.stored());
  }
  EXPECT_EQ(roads[0], roads[1]);
}

// A small run leaves every statement the pool's connections keep as it was
// prepared; a large one has them prepared again (which the figure read here
// sees).
TEST(GlGenerationRoads, ASmallRunKeepsTheConnectionsStatementsPrepared) {
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "large" : "small");
    LargeFrom from(large ? 1 : 1000000);
    Month m;
    m.generate();
    m.change();
    const std::int64_t before = expiries(m);
    const Json r = m.generate();
    ASSERT_EQ(r["journalsReplaced"], 3) << compact(r);
    const std::int64_t after = expiries(m);
    if (large)
      EXPECT_GT(after, before);
    else
      EXPECT_EQ(after, before);
  }
}
