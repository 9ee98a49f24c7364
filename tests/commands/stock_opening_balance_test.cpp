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

// An opening stock typed without its day stands on the first day of the
// company's books (the month of its earliest journal or stock row; this
// month's first day for books that hold nothing yet), so the movements of that
// month come after it: 50 kg × 4,20 = 210,00 lei (301 = 891), and a production
// order of the 5th taking 12,5 kg leaves 37,5 kg and 157,50 lei, never
// −12,5 kg and −52,50 lei before an opening dated the day it was typed.
TEST(OpeningDay, AnUndatedOpeningStockStandsOnTheFirstDayOfTheBooks) {
  const struct {
    const char* name;
    const char* earlier_purchase;  // a received invoice of that day, in the ledger before; "" for none
    const char* first_day;
  } cases[] = {
      {"books holding nothing yet", "", "2026-03-01"},
      {"books that began with January's purchase", "2026-01-20", "2026-01-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    books::Books b;
    b.on("2026-03-31");
    if (*c.earlier_purchase) {
      b.received().number("SV-1").line("Servicii", "100.00", "21").date(c.earlier_purchase).make();
      b.generate_ledger("2026-01-01", "2026-01-31");
    }
    EXPECT_EQ(b.ok("get_opening_stock_date", {{"companyId", b.co}})["date"], c.first_day);
    const std::string flour = b.ok("create_product", {{"companyId", b.co},
                                                      {"input",
                                                       {{"name", "Făină"}, {"productType", "materie_prima"},
                                                        {"unit", "kg"}, {"stockQty", "50"},
                                                        {"stockUnitCost", "4.20"}}}})["id"];
    EXPECT_EQ(q_text(b.t, "SELECT entry_date || ' ' || qty || ' ' || value FROM stock_ledger WHERE product_id = '" +
                              flour + "' AND doc_type = 'STOC_INITIAL'"),
              std::string(c.first_day) + " 50.000000 210.00");

    const std::string bread = b.ok("create_product", {{"companyId", b.co},
                                                      {"input", {{"name", "Pâine"}, {"productType", "produs_finit"},
                                                                 {"unit", "buc"}}}})["id"];
    const std::string store = q_text(b.t, "SELECT gestiune_id FROM stock_ledger WHERE product_id = '" + flour + "'");
    b.production().product(bread).component(flour, "12.5").quantity("1").warehouse(store).date("2026-03-05").make();
    EXPECT_EQ(q_text(b.t, "SELECT group_concat(x, ' | ') FROM (SELECT entry_date || ' ' || run_qty || ' ' || run_value "
                          "AS x FROM stock_ledger WHERE product_id = '" + flour + "' ORDER BY entry_date, seq)"),
              std::string(c.first_day) + " 50.000000 210.00 | 2026-03-05 37.500000 157.50");
  }
}

// The balance sheet leaves class 8 out (OMFP 1802/2014, the chart of
// accounts: class 8 "Conturi speciale", 891 "Bilanț de deschidere", is no item
// of the balance sheet), so an opening stock booked 301 = 891 210,00 lei
// (50 kg × 4,20) before the equity's and debts' opening balances are entered
// leaves the sheet 210,00 lei apart; the summary says so, with the amount,
// beside its unbalanced flag.
TEST_F(Opening, TheBalanceSheetSaysThatItsDifferenceIsAnOpeningBalanceNotYetMatched) {
  b.ok("seed_standard_accounts", {{"companyId", b.co}});
  product("Făină", "materie_prima", "50", "4.20", "2026-03-01");
  const auto sheet = b.ok("bilant", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-12-31"}});
  EXPECT_EQ(sheet["inventory"], "210.00");
  EXPECT_FALSE(sheet["balanced"].get<bool>());
  EXPECT_EQ(sheet["imbalance"], "210.00");
  EXPECT_EQ(sheet["openingBalanceUnmatched"], "210.00");
  EXPECT_EQ(sheet["openingBalanceNote"],
            "Contul 891 „Bilanț de deschidere” are un sold creditor de 210,00 lei: un sold inițial (stocul inițial al "
            "articolelor, mijloacele fixe preluate) nu are încă înregistrată contrapartida din soldurile de deschidere "
            "ale capitalurilor și datoriilor. Situațiile financiare lasă afară clasa 8, de aceea bilanțul diferă cu "
            "această sumă până când soldurile inițiale sunt înregistrate toate și 891 rămâne fără sold.");

  // The other side entered (891 = 1012, the capital the company opened with): nothing is left to say.
  b.ok("create_manual_journal", {{"companyId", b.co}, {"date", "2026-03-01"}, {"description", "Sold inițial capital"},
                                 {"lines", {{{"accountCode", "891"}, {"debit", "210.00"}, {"credit", ""}},
                                            {{"accountCode", "1012"}, {"debit", ""}, {"credit", "210.00"}}}}});
  const auto after = b.ok("bilant", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-12-31"}});
  EXPECT_TRUE(after["balanced"].get<bool>()) << compact(after);
  EXPECT_EQ(after["imbalance"], "0.00");
  EXPECT_EQ(after["openingBalanceNote"], "");
}
