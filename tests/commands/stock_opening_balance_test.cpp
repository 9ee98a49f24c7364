// A product's opening quantity on its stock card and in the ledger: the stock
// account against 891 "Bilanț de deschidere", never an expense or an income of
// the month it is dated in, and old books that booked it on the product's
// expense account set right by the next ledger generation.
#include <gtest/gtest.h>

#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;

namespace {

struct Opening : ::testing::Test {
  books::Books b;
  // The product with its opening quantity, made as the products page makes it.
  std::string product(const std::string& name, const std::string& type, const std::string& qty,
                      const std::string& cost, const std::string& date = "2026-03-01") {
    return b.ok("create_product", {{"companyId", b.co},
                                   {"input",
                                    {{"name", name}, {"productType", type}, {"stockQty", qty},
                                     {"stockUnitCost", cost}, {"stockDate", date}}}})["id"];
  }
  std::string row_of(const std::string& product) {
    return q_text(b.t, "SELECT id FROM stock_ledger WHERE product_id = '" + product + "' AND doc_type = 'STOC_INITIAL'");
  }
  // The row's journal as "C891 3000.00 D371 3000.00", sorted.
  std::string journal(const std::string& row) {
    return q_text(b.t, "SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT CASE WHEN e.debit <> '0.00' THEN 'D' || "
                       "e.account_code || ' ' || e.debit ELSE 'C' || e.account_code || ' ' || e.credit END AS x "
                       "FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = 'STOCK' AND "
                       "j.source_id = '" + row + "' ORDER BY x)");
  }
  // What the month's expenses and incomes leave as profit (class 7 credit less class 6 debit).
  std::string month_result(const std::string& month) {
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CASE WHEN substr(e.account_code, 1, 1) = '7' THEN "
                       "CAST(e.credit AS REAL) - CAST(e.debit AS REAL) WHEN substr(e.account_code, 1, 1) = '6' THEN "
                       "CAST(e.credit AS REAL) - CAST(e.debit AS REAL) ELSE 0 END), 0)) FROM gl_entry e JOIN "
                       "gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                       "' AND substr(j.transaction_date, 1, 7) = '" + month + "'");
  }
};

}  // namespace

// OMFP 1802/2014: the stocks a company holds when its books open are an
// opening balance (3xx = 891), not a purchase or a production of the month.
// 2,000 × 1.50 = 3,000.00 on the product type's stock account.
TEST_F(Opening, AnOpeningQuantityBooksTheStockAccountAgainstTheOpeningBalance) {
  const struct {
    const char* type;
    const char* journal;
  } cases[] = {
      {"marfa", "C891 3000.00 D371 3000.00"},
      {"materie_prima", "C891 3000.00 D301 3000.00"},
      {"produs_finit", "C891 3000.00 D345 3000.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string p = product(std::string("Articol ") + c.type, c.type, "2000", "1.50");
    EXPECT_EQ(journal(row_of(p)), c.journal);
  }
  EXPECT_EQ(month_result("2026-03"), "0.00");
  // The seeded chart names the account.
  b.ok("seed_standard_accounts", {{"companyId", b.co}});
  std::string name;
  for (const auto& a : b.ok("list_accounts", {{"companyId", b.co}}))
    if (a.value("accountCode", "") == "891") name = a.value("accountName", "");
  EXPECT_EQ(name, "Bilanț de deschidere");

  // A generation of the month keeps the opening journals as they are.
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(journal(row_of(q_text(b.t, "SELECT id FROM products WHERE name = 'Articol marfa'"))),
            "C891 3000.00 D371 3000.00");
  EXPECT_EQ(month_result("2026-03"), "0.00");
}

// A change of the card's valuation books the opening row again on 891.
TEST_F(Opening, AChangedOpeningValueIsBookedAgainOnTheOpeningBalance) {
  const std::string p = product("Cherestea", "materie_prima", "10", "2.00");
  b.ok("record_stock_issue", {{"input", {{"companyId", b.co}, {"productId", p}, {"entryDate", "2026-03-02"}, {"qty", "4"}}}});
  const std::string account = b.ok("get_product", {{"id", p}, {"companyId", b.co}})["stockAccount"];
  EXPECT_EQ(account, "301");
  b.ok("set_stock_valuation", {{"companyId", b.co}, {"productId", p}, {"method", "FIFO"}, {"stockAccount", "302"}});
  EXPECT_EQ(journal(row_of(p)), "C891 20.00 D302 20.00");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry WHERE account_code = '601' AND credit <> '0.00'"), 0);
}

// Books written before: the opening receipt booked 371 = 607, a profit of
// 3,000.00 with no sale. The next generation of its month replaces the
// journal whole with 371 = 891, and the month's result is 0 again.
TEST_F(Opening, OldBooksThatBookedTheOpeningOnTheExpenseAccountAreSetRightByTheNextGeneration) {
  const std::string p = product("Furnir", "marfa", "2000", "1.50");
  const std::string row = row_of(p);
  // Old books: the journal as the program wrote it before (the balances follow through their triggers).
  exec(b.t, "UPDATE gl_entry SET account_code = '607' WHERE account_code = '891'");
  ASSERT_EQ(journal(row), "C607 3000.00 D371 3000.00");
  ASSERT_EQ(month_result("2026-03"), "3000.00");

  const Json summary = b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(journal(row), "C891 3000.00 D371 3000.00") << compact(summary);
  EXPECT_EQ(month_result("2026-03"), "0.00");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'STOCK' AND source_id = '" + row + "'"), 1);
  // The other stock rows keep their own journals: a receipt of the month stays on 607.
  b.ok("record_stock_receipt", {{"input", {{"companyId", b.co}, {"productId", p}, {"entryDate", "2026-03-03"},
                                            {"qty", "10"}, {"unitCost", "2.00"}}}});
  const std::string receipt = q_text(
      b.t, "SELECT id FROM stock_ledger WHERE product_id = '" + p + "' AND COALESCE(doc_type, '') <> 'STOC_INITIAL'");
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(journal(receipt), "C607 20.00 D371 20.00");
  EXPECT_EQ(journal(row), "C891 3000.00 D371 3000.00");
}
