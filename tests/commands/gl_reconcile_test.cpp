// reconcile_gl through the guard and the dispatcher: the ledger's balance and
// its VAT accounts against the documents' VAT, answered as the bridge sends it.
// The documents come through the commands (an invoice validated by the fake
// ANAF, a received one through the SPV inbox), their journals from the
// month's generation, corrections from manual notes.
#include <gtest/gtest.h>

#include "ledger/gl_reconcile.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;

namespace {

Json line(const std::string& code, const std::string& debit, const std::string& credit) {
  return {{"accountCode", code}, {"debit", debit}, {"credit", credit}};
}

struct Reconcile {
  books::Books b;
  fixture::TestApp& t = b.t;
  std::string co = b.co;

  Reconcile() {
    b.ok("seed_standard_accounts", {{"companyId", co}});
    t.sign_in("contabil");
  }
  Json march() {
    auto r = t.call("reconcile_gl", {{"companyId", co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}});
    EXPECT_TRUE(r.ok) << r.value.dump();
    return r.value;
  }
  std::vector<std::string> discrepancies() { return march()["discrepancies"].get<std::vector<std::string>>(); }
  // Documents whose VAT the ledger should hold, 190.00 collected and 38.00
  // deductible, and their journals from the month's generation.
  void documents() {
    t.sign_in("admin");
    b.invoice().line("Servicii", "1000.00", "19").date("2025-03-05").make();
    b.received().line("Marfă", "200.00", "19").date("2025-03-06").make();
    b.generate_ledger("2025-03-01", "2025-03-31");
    t.sign_in("contabil");
  }
  void note(const std::string& date, Json lines) {
    b.ok("create_manual_journal",
         {{"companyId", co}, {"date", date}, {"description", "Corecție"}, {"lines", std::move(lines)}});
  }
};

}  // namespace

TEST(ReconcileGl, AnEmptyPeriodIsBalancedWithZeros) {
  Reconcile r;
  EXPECT_EQ(r.t.call_text("reconcile_gl", {{"companyId", r.co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}}),
            R"({"balanced":true,"totalDebit":"0.00","totalCredit":"0.00","vatCollectedGl":"0.00",)"
            R"("vatCollectedD300":"0.00","vatDeductibleGl":"0.00","vatDeductibleD300":"0.00","discrepancies":[]})");
  // An unknown company is not found: its books are not "balanced".
  EXPECT_EQ(r.t.call_text("reconcile_gl", {{"companyId", "nobody"}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}}),
            fixture::kNotFound);
}

TEST(ReconcileGl, AgreeingBooksAndTheirReply) {
  Reconcile r;
  r.documents();
  r.note("2025-04-01", {line("5121", "7.00", ""), line("1012", "", "7.00")});  // outside the period
  EXPECT_EQ(r.march().dump(),
            R"({"balanced":true,"totalDebit":"1428.00","totalCredit":"1428.00","vatCollectedGl":"190.00",)"
            R"("vatCollectedD300":"190.00","vatDeductibleGl":"38.00","vatDeductibleD300":"38.00","discrepancies":[]})");
}

TEST(ReconcileGl, DiscrepancyTextsAndThresholds) {
  struct Case {
    const char* name;
    std::vector<Json> corrections;  // notes of March moving the VAT accounts away from the documents
    std::vector<std::string> want;
  } cases[] = {
      {"a ban is tolerated", {Json::array({line("4427", "0.01", ""), line("4111", "", "0.01")})}, {}},
      {"two bani are not",
       {Json::array({line("4427", "0.02", ""), line("4111", "", "0.02")})},
       {"TVA colectata: GL 4427=189.98 ≠ D300=190"}},
      {"both VAT checks, collected first",
       {Json::array({line("4427", "9.50", ""), line("4111", "", "9.50")}),
        Json::array({line("4426", "2.00", ""), line("401", "", "2.00")})},
       {"TVA colectata: GL 4427=180.5 ≠ D300=190", "TVA deductibila: GL 4426=40 ≠ D300=38"}},
  };
  for (const auto& c : cases) {
    Reconcile r;
    r.documents();
    for (const auto& n : c.corrections) r.note("2025-03-20", n);
    const Json got = r.march();
    EXPECT_EQ(got["discrepancies"].get<std::vector<std::string>>(), c.want) << c.name;
    EXPECT_TRUE(got["balanced"].get<bool>()) << c.name;  // the VAT checks never change it
  }
}

TEST(ReconcileGl, AnUnbalancedLedgerIsNamedWithItsDifference) {
  Reconcile r;
  r.note("2025-03-10", {line("5121", "1500.00", ""), line("4111", "", "1500.00")});
  // Every posting refuses an unbalanced note: a damaged file's line stands in.
  fixture::exec(r.t, "UPDATE gl_entry SET debit = '1500.50' WHERE debit = '1500.00'");
  const Json got = r.march();
  EXPECT_FALSE(got["balanced"].get<bool>());
  EXPECT_EQ(got["discrepancies"].get<std::vector<std::string>>(),
            std::vector<std::string>{"Dezechilibru GL: Σdebit=1500.5 ≠ Σcredit=1500 (diferenta 0.5)"});
  // A difference of exactly one ban is an imbalance (the VAT checks tolerate it).
  fixture::exec(r.t, "UPDATE gl_entry SET debit = '1500.01' WHERE debit = '1500.50'");
  EXPECT_EQ(r.discrepancies(),
            std::vector<std::string>{"Dezechilibru GL: Σdebit=1500.01 ≠ Σcredit=1500 (diferenta 0.01)"});
}

TEST(ReconcileGl, OnlyTheExactVatAccountsAndNoClosingJournalsCount) {
  Reconcile r;
  r.documents();
  // An analytic sub-account is not 4427.
  r.b.ok("create_account", {{"companyId", r.co}, {"input", {{"accountCode", "4427.01"}, {"accountName", "TVA colectată analitic"}}}});
  r.note("2025-03-12", {line("4111", "19.00", ""), line("4427.01", "", "19.00")});
  const auto before = r.march();
  // The month's VAT closing moves 4427 and 4426 away: left out of both movements.
  r.t.sign_in("admin");
  r.b.ok("close_vat_period", {{"companyId", r.co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}});
  r.t.sign_in("contabil");
  const Json got = r.march();
  EXPECT_EQ(got["vatCollectedGl"], "190.00");
  EXPECT_EQ(got["vatDeductibleGl"], "38.00");
  // The closing counts in the totals.
  EXPECT_GT(*support::Decimal::parse(got["totalDebit"].get<std::string>()),
            *support::Decimal::parse(before["totalDebit"].get<std::string>()));
  EXPECT_EQ(got["totalDebit"], got["totalCredit"]);
  EXPECT_TRUE(got["discrepancies"].empty()) << got.dump();
}

TEST(ReconcileGl, SumsAreExactDecimalsOfTheStoredTexts) {
  Reconcile r;
  // As floating point, 99999999999999.99 (a hundred lines of the largest
  // amount a line takes, and 0.99) is 99999999999999.984375 and its sum would
  // come out a ban short; three 0.10 lines would not make 0.30 exactly.
  Json big = Json::array();
  for (int i = 0; i < 100; ++i) big.push_back(line("5121", "999999999999.99", ""));
  big.push_back(line("5121", "0.99", ""));
  for (int i = 0; i < 100; ++i) big.push_back(line("1012", "", "999999999999.99"));
  big.push_back(line("1012", "", "0.99"));
  r.note("2025-03-10", big);
  r.note("2025-03-11", {line("4426", "0.10", ""), line("4426", "0.10", ""), line("4426", "0.10", ""),
                        line("401", "", "0.30")});
  r.note("2025-03-12", {line("4426", "12.5", ""), line("401", "", "12.50")});
  const Json got = r.march();
  EXPECT_EQ(got["totalDebit"], "100000000000012.79");
  EXPECT_EQ(got["totalCredit"], "100000000000012.79");
  EXPECT_EQ(got["vatDeductibleGl"], "12.80");
}

TEST(ReconcileGl, ANegativeFigureIsWrittenWithItsSign) {
  Reconcile r;
  r.note("2025-03-10", {line("401", "12.30", ""), line("4426", "", "12.30")});
  const Json got = r.march();
  EXPECT_EQ(got["vatDeductibleGl"], "-12.30");
  EXPECT_EQ(got["discrepancies"].get<std::vector<std::string>>(),
            std::vector<std::string>{"TVA deductibila: GL 4426=-12.3 ≠ D300=0"});
}

TEST(ReconcileGl, AForeignDocumentWithoutARateIsRefusedByName) {
  Reconcile r;
  r.t.sign_in("admin");
  const std::string e1 = r.b.invoice().currency("EUR", "4.9765").line("Servicii", "100.00", "19").date("2025-03-05").make();
  // Every command asks a foreign invoice for its rate: a row of an earlier version stands in.
  fixture::exec(r.t, "UPDATE invoices SET exchange_rate = NULL WHERE id = '" + e1 + "'");
  r.t.sign_in("contabil");
  EXPECT_EQ(r.t.call_text("reconcile_gl", {{"companyId", r.co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}}),
            fixture::validation(ledger::missing_rate_text({r.b.number_of(e1)})));
}

TEST(ReconcileGl, OnlyAccountantsMayRunIt) {
  Reconcile r;
  r.t.sign_in("operator");
  EXPECT_EQ(r.t.call_text("reconcile_gl", {{"companyId", r.co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}}),
            "\"FORBIDDEN\"");
}
