// A backup whose kept sums disagree with its rows (altered, or written by
// another program) is restored with every kept sum made again from the rows:
// the stock card's sums, what an invoice keeps of its payments, the ledger's
// monthly and yearly sums. A journal whose debits and credits differ is the
// user's own books: restored, and named, and the balance check says so.
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;

TEST(RestoreKeptSums, EveryKeptSumIsMadeAgainAndAJournalThatDoesNotBalanceIsNamed) {
  books::Books b;
  const std::string product = b.product().name("Lădiță lemn").type("marfa").make();
  b.nir().line(product, "3", "10.00").date("2026-03-02").make();
  const std::string invoice = b.invoice().line("Servicii", "100.00").date("2026-03-10").marked();
  b.payment(invoice, "50.25").bank().date("2026-03-12").make();
  b.generate_ledger("2026-03-01", "2026-03-31");
  ASSERT_TRUE(b.ok("check_gl_balances", {{"companyId", b.co}})["balanced"].get<bool>());

  // The file as an altered backup holds it: sums beside rows that say otherwise,
  // and a journal line whose debit no longer equals the credit.
  fixture::exec(b.t, "UPDATE stock_card_sums SET in_qty = in_qty + 100000000, rows = rows + 1");
  fixture::exec(b.t, "UPDATE invoices SET paid_bani = 12100, settled_on = '2026-03-12' WHERE id = '" + invoice + "'");
  fixture::exec(b.t, "UPDATE payment_plain_lei_totals SET bani = bani + 999");
  const std::string journal = q_text(b.t, "SELECT j.id FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id "
                                          "WHERE j.company_id = '" + b.co + "' AND CAST(e.debit AS REAL) > 0 LIMIT 1");
  fixture::exec(b.t, "UPDATE gl_entry SET debit = '1.00' WHERE journal_pk = '" + journal +
                         "' AND CAST(debit AS REAL) > 0 AND rowid = (SELECT MIN(rowid) FROM gl_entry WHERE journal_pk = '" +
                         journal + "' AND CAST(debit AS REAL) > 0)");
  fixture::exec(b.t, "UPDATE gl_balance SET debit_cents = debit_cents + 500");

  fixture::TempDir out;
  const std::string zip = (out.path() / "copie.zip").string();
  b.ok("export_backup", {{"destPath", zip}});
  const Json restored = b.ok("import_backup", {{"path", zip}});
  EXPECT_EQ(restored["unbalancedJournalCount"], 1) << restored;
  ASSERT_EQ(restored["unbalancedJournals"].size(), 1u) << restored;
  b.t.restart();
  b.t.sign_in("admin");

  // The stock card: 3 received, none out, as its rows say.
  const Json card = b.ok("stock_ledger", {{"companyId", b.co}, {"productId", product}, {"offset", 0}, {"limit", 50}});
  EXPECT_EQ(card["inQty"], "3.000000") << card;
  EXPECT_EQ(card["totalRows"], 1) << card;
  EXPECT_EQ(card["balanceQty"], "3.000000") << card;
  // The invoice: 121.00 owed, 50.25 paid, 70.75 left — not settled.
  EXPECT_EQ(q_int(b.t, "SELECT paid_bani FROM invoices WHERE id = '" + invoice + "'"), 5025);
  EXPECT_EQ(q_int(b.t, "SELECT settled_on IS NULL FROM invoices WHERE id = '" + invoice + "'"), 1);
  EXPECT_EQ(q_int(b.t, "SELECT bani FROM payment_plain_lei_totals WHERE company_id = '" + b.co + "'"), 5025);
  // The ledger's sums equal its lines; the journal that does not balance is named.
  const Json check = b.ok("check_gl_balances", {{"companyId", b.co}});
  EXPECT_TRUE(check["sumsMatchLines"].get<bool>()) << check;
  EXPECT_FALSE(check["journalsBalanced"].get<bool>()) << check;
  EXPECT_FALSE(check["balanced"].get<bool>()) << check;
  ASSERT_EQ(check["unbalancedJournals"].size(), 1u) << check;
  EXPECT_EQ(check["unbalancedJournals"][0]["debitCents"].get<std::int64_t>() ==
                check["unbalancedJournals"][0]["creditCents"].get<std::int64_t>(),
            false);
}
