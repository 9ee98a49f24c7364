// Closing a month closes its VAT: 4427 against 4426, the rest to 4423 "TVA de
// plată" or 4424 "TVA de recuperat", so the year's balance sheet shows the
// net position instead of the two accounts side by side, and the check made
// before the statements are filed names every month still open. The books are
// made through the commands: invoices validated by the fake ANAF, received
// ones through its SPV inbox, the ledger generated as the page generates it.
#include <gtest/gtest.h>

#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;

namespace {

struct MonthClosing : ::testing::Test {
  books::Books b;

  Json close(const std::string& from, const std::string& to) {
    return b.ok("close_period", {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}});
  }
  Json summary() {
    return b.ok("bilant", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-12-31"}});
  }
  // The VAT closing of one month, "account debit credit" in line order.
  std::string vat_lines(const std::string& source_id) {
    return q_text(b.t, "SELECT COALESCE(GROUP_CONCAT(x, ' | '), '') FROM (SELECT e.account_code || ' ' || e.debit || "
                       "' ' || e.credit AS x FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
                       "j.company_id = '" + b.co + "' AND j.source_type = 'VAT_CLOSE' AND j.source_id = '" +
                           source_id + "' ORDER BY e.record_id)");
  }
  std::string balance(const std::string& account) {
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                       "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                           "' AND e.account_code = '" + account + "'");
  }
};

// Hand figures, Codul fiscal art. 303 alin. (1)-(2): the VAT payable of a
// month is the VAT collected less the VAT deducted; a negative difference is
// VAT to recover.
//   November: collected 1,000.00 × 21 % = 210.00; deducted 2,000.00 × 21 % = 420.00
//             → 4424 "TVA de recuperat" 210.00
//   December: collected 10,000.00 × 21 % = 2,100.00; deducted 4,000.00 × 21 % = 840.00
//             → 4423 "TVA de plată" 1,260.00
TEST_F(MonthClosing, EachMonthsVatGoesToPayableOrRecoverableAndTheStatementsNameTheMonthsLeftOpen) {
  b.invoice().line("Servicii", "1000.00", "21").date("2026-11-10").make();
  b.received().number("FZ-11").line("Materiale", "2000.00", "21").date("2026-11-05").make();
  b.invoice().line("Servicii", "10000.00", "21").date("2026-12-10").make();
  b.received().number("FZ-12").line("Materiale", "4000.00", "21").date("2026-12-05").make();
  b.generate_ledger("2026-11-01", "2026-12-31");

  // Before any closing: 4426 sits among the receivables, 4427 among the
  // debts, and the check names both months.
  auto s = summary();
  EXPECT_EQ(s["openVatMonths"], Json::array({"2026-11", "2026-12"}));
  EXPECT_EQ(s["openVatNote"],
            "TVA neînchisă pe noiembrie 2026, decembrie 2026: conturile 4426/4427 au încă sold. Închideți luna (regularizarea TVA "
            "4427 = 4426, diferența în 4423 sau 4424) înainte de depunerea situațiilor financiare.");
  EXPECT_EQ(s["receivables"], "14570.00");          // 4111 13,310.00 + 4426 1,260.00
  EXPECT_EQ(s["currentLiabilities"], "9570.00");    // 401 7,260.00 + 4427 2,310.00

  const auto nov = close("2026-11-01", "2026-11-30");
  EXPECT_EQ(compact(nov["vat"]),
            R"([{"collected":"210.00","deductible":"420.00","netVat":"-210.00","dePlata":"0.00","deRecuperat":"210.00","entryDate":"2026-11-30","posted":true,"month":"2026-11"}])");
  EXPECT_EQ(vat_lines("2026-11-01_2026-11-30"), "4427 210.00 0.00 | 4426 0.00 420.00 | 4424 210.00 0.00");
  EXPECT_EQ(summary()["openVatMonths"], Json::array({"2026-12"}));

  const auto dec = close("2026-12-01", "2026-12-31");
  EXPECT_EQ(dec["vat"][0]["dePlata"], "1260.00");
  EXPECT_EQ(vat_lines("2026-12-01_2026-12-31"), "4427 2100.00 0.00 | 4426 0.00 840.00 | 4423 0.00 1260.00");
  // Closed again, the month's VAT closing is replaced whole, not doubled.
  close("2026-12-01", "2026-12-31");
  EXPECT_EQ(vat_lines("2026-12-01_2026-12-31"), "4427 2100.00 0.00 | 4426 0.00 840.00 | 4423 0.00 1260.00");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'VAT_CLOSE'"), 2);

  EXPECT_EQ(balance("4426"), "0.00");
  EXPECT_EQ(balance("4427"), "0.00");
  EXPECT_EQ(balance("4423"), "-1260.00");
  EXPECT_EQ(balance("4424"), "210.00");
  s = summary();
  EXPECT_EQ(s["openVatMonths"], Json::array());
  EXPECT_EQ(s["openVatNote"], "");
  EXPECT_EQ(s["receivables"], "13520.00");        // 4111 13,310.00 + 4424 210.00
  EXPECT_EQ(s["currentLiabilities"], "8520.00");  // 401 7,260.00 + 4423 1,260.00
  EXPECT_TRUE(s["balanced"].get<bool>());

  // A document of a closed month opens it again until the month is closed anew.
  b.invoice().line("Servicii", "100.00", "21").date("2026-12-20").make();
  b.generate_ledger("2026-12-01", "2026-12-31");
  EXPECT_EQ(summary()["openVatMonths"], Json::array({"2026-12"}));
  EXPECT_EQ(close("2026-12-01", "2026-12-31")["vat"][0]["dePlata"], "1281.00");  // 2,121.00 − 840.00

  // A locked month refuses its closing, VAT included, and keeps what it had.
  b.ok("lock_period", {{"companyId", b.co}, {"period", "2026-12"}, {"note", nullptr}});
  const auto r = b.t.call("close_period", {{"companyId", b.co}, {"periodFrom", "2026-12-01"}, {"periodTo", "2026-12-31"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(vat_lines("2026-12-01_2026-12-31"), "4427 2121.00 0.00 | 4426 0.00 840.00 | 4423 0.00 1281.00");
}

// A range of months closes each month's VAT on its own; a month inside a
// settlement of a longer range (a quarter settled at once) is left to it.
TEST_F(MonthClosing, ARangeClosesTheVatOfEveryWholeMonthItHoldsAndLeavesAQuarterSettlementAlone) {
  b.invoice().line("Servicii", "1000.00", "21").date("2026-01-10").make();
  b.invoice().line("Servicii", "2000.00", "21").date("2026-02-10").make();
  b.invoice().line("Servicii", "3000.00", "21").date("2026-04-10").make();
  b.generate_ledger("2026-01-01", "2026-04-30");
  b.ok("close_vat_period", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-03-31"}});

  const auto out = close("2026-01-01", "2026-04-30");
  ASSERT_EQ(out["vat"].size(), 1u) << compact(out);
  EXPECT_EQ(out["vat"][0]["month"], "2026-04");
  EXPECT_EQ(vat_lines("2026-04-01_2026-04-30"), "4427 630.00 0.00 | 4423 0.00 630.00");
  EXPECT_EQ(vat_lines("2026-01-01_2026-03-31"), "4427 630.00 0.00 | 4423 0.00 630.00");
  EXPECT_EQ(summary()["openVatMonths"], Json::array());
}

}  // namespace
