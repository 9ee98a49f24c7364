// reconcile_gl through the guard and the dispatcher: the ledger's balance and
// its VAT accounts against the documents' VAT, answered as the bridge sends it.
#include <gtest/gtest.h>

#include "commands/vat_aggregates_fixture.h"
#include "ledger/gl_reconcile.h"

using namespace tavorin;
using fixture::VatBooks;

namespace {

class ReconcileGl : public ::testing::Test {
 protected:
  fixture::TestApp t;
  VatBooks b{t};

  void SetUp() override {
    b.company("c1");
    b.contact("k-1", "c1", "RO123");
    t.sign_in("contabil");
  }
  Json march() {
    auto r = t.call("reconcile_gl", {{"companyId", "c1"}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}});
    EXPECT_TRUE(r.ok) << r.value.dump();
    return r.value;
  }
  std::vector<std::string> discrepancies() { return march()["discrepancies"].get<std::vector<std::string>>(); }
  // Documents whose VAT the ledger should hold: 190.00 collected, 38.00 deductible.
  void documents(const std::string& collected = "190.00") {
    b.invoice({.id = "i1", .company_id = "c1", .date = "2025-03-05", .total = "1190.00"});
    b.line("i1", "S", "19.00", "1000.00", collected);
    b.received({.id = "r1", .company_id = "c1", .date = "2025-03-06"});
    b.received_line("r1", "S", "19", "200.00", "38.00");
  }
  // The journals of those documents, balanced whatever their VAT lines hold.
  void ledger(const std::string& vat4427 = "190.00", const std::string& vat4426 = "38.00") {
    using support::Decimal;
    const auto plus = [](const char* a, const std::string& b) {
      return (*Decimal::parse(a) + *Decimal::parse(b)).to_fixed(2);
    };
    b.journal("c1", "INVOICE", "i1", "2025-03-05", {{"4111", plus("1000.00", vat4427), "0.00"},
                                                    {"707", "0.00", "1000.00"}, {"4427", "0.00", vat4427}});
    b.journal("c1", "RECEIVED_INVOICE", "r1", "2025-03-06", {{"607", "200.00", "0.00"}, {"4426", vat4426, "0.00"},
                                                             {"401", "0.00", plus("200.00", vat4426)}});
  }
};

TEST_F(ReconcileGl, AnEmptyPeriodIsBalancedWithZeros) {
  EXPECT_EQ(t.call_text("reconcile_gl", {{"companyId", "c1"}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}}),
            R"({"balanced":true,"totalDebit":"0.00","totalCredit":"0.00","vatCollectedGl":"0.00",)"
            R"("vatCollectedD300":"0.00","vatDeductibleGl":"0.00","vatDeductibleD300":"0.00","discrepancies":[]})");
  // An unknown company is no error either.
  auto r = t.call("reconcile_gl", {{"companyId", "nobody"}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.value["balanced"].get<bool>());
}

TEST_F(ReconcileGl, AgreeingBooksAndTheirReply) {
  documents();
  ledger();
  b.journal("c1", "MANUAL", "other-month", "2025-04-01", {{"5121", "7.00", "0.00"}});  // outside the period
  EXPECT_EQ(march().dump(),
            R"({"balanced":true,"totalDebit":"1428.00","totalCredit":"1428.00","vatCollectedGl":"190.00",)"
            R"("vatCollectedD300":"190.00","vatDeductibleGl":"38.00","vatDeductibleD300":"38.00","discrepancies":[]})");
}

TEST_F(ReconcileGl, DiscrepancyTextsAndThresholds) {
  struct Case {
    const char* name;
    const char* doc_vat;  // collected by the documents
    const char* gl_4427;
    const char* gl_4426;
    std::vector<std::string> want;
  } cases[] = {
      {"a ban is tolerated", "190.01", "190.00", "38.00", {}},
      {"two bani are not", "190.02", "190.00", "38.00", {"TVA colectata: GL 4427=190 ≠ D300=190.02"}},
      {"both VAT checks, collected first", "190.00", "180.50", "40.00",
       {"TVA colectata: GL 4427=180.5 ≠ D300=190", "TVA deductibila: GL 4426=40 ≠ D300=38"}},
  };
  for (const auto& c : cases) {
    fixture::exec(t, "DELETE FROM gl_journal; DELETE FROM invoices; DELETE FROM received_invoices;");
    documents(c.doc_vat);
    ledger(c.gl_4427, c.gl_4426);
    const Json r = march();
    EXPECT_EQ(r["discrepancies"].get<std::vector<std::string>>(), c.want) << c.name;
    EXPECT_TRUE(r["balanced"].get<bool>()) << c.name;  // the VAT checks never change it
  }
}

TEST_F(ReconcileGl, AnUnbalancedLedgerIsNamedWithItsDifference) {
  b.journal("c1", "MANUAL", "m1", "2025-03-10", {{"5121", "1500.50", "0.00"}, {"4111", "0.00", "1500.00"}});
  const Json r = march();
  EXPECT_FALSE(r["balanced"].get<bool>());
  EXPECT_EQ(r["discrepancies"].get<std::vector<std::string>>(),
            std::vector<std::string>{"Dezechilibru GL: Σdebit=1500.5 ≠ Σcredit=1500 (diferenta 0.5)"});
  // A difference of exactly one ban is an imbalance (the VAT checks tolerate it).
  fixture::exec(t, "UPDATE gl_entry SET debit = '1500.01' WHERE debit = '1500.50'");
  EXPECT_EQ(discrepancies(),
            std::vector<std::string>{"Dezechilibru GL: Σdebit=1500.01 ≠ Σcredit=1500 (diferenta 0.01)"});
}

TEST_F(ReconcileGl, OnlyTheExactVatAccountsAndNoClosingJournalsCount) {
  documents();
  ledger();
  // An analytic sub-account is not 4427.
  b.journal("c1", "MANUAL", "m1", "2025-03-12", {{"4111", "19.00", "0.00"}, {"4427.01", "0.00", "19.00"}});
  // The month's VAT closing moves 4427 and 4426 away: left out of both movements.
  b.journal("c1", "VAT_CLOSE", "REGTVA-2025-03-31", "2025-03-31",
            {{"4427", "190.00", "0.00"}, {"4426", "0.00", "38.00"}, {"4423", "0.00", "152.00"}});
  const Json r = march();
  EXPECT_EQ(r["vatCollectedGl"], "190.00");
  EXPECT_EQ(r["vatDeductibleGl"], "38.00");
  EXPECT_EQ(r["totalDebit"], "1637.00");  // the closing counts in the totals
  EXPECT_TRUE(r["discrepancies"].empty()) << r.dump();
}

TEST_F(ReconcileGl, SumsAreExactDecimalsOfTheStoredTexts) {
  // As floating point, 99999999999999.99 is 99999999999999.984375 and its sum
  // would come out a ban short; three 0.10 lines would not make 0.30 exactly.
  b.journal("c1", "MANUAL", "big", "2025-03-10",
            {{"5121", "99999999999999.99", "0.00"}, {"1012", "0.00", "99999999999999.99"}});
  b.journal("c1", "MANUAL", "tenths", "2025-03-11",
            {{"4426", "0.10", "0.00"}, {"4426", "0.10", "0.00"}, {"4426", "0.10", "0.00"}, {"401", "0.00", "0.30"}});
  b.journal("c1", "MANUAL", "odd", "2025-03-12", {{"4426", " 12.5", "0.00"}, {"401", "0.00", "12.50"}});
  const Json r = march();
  EXPECT_EQ(r["totalDebit"], "100000000000012.79");
  EXPECT_EQ(r["totalCredit"], "100000000000012.79");
  EXPECT_EQ(r["vatDeductibleGl"], "12.80");
}

TEST_F(ReconcileGl, ANegativeFigureIsWrittenWithItsSign) {
  b.journal("c1", "MANUAL", "m1", "2025-03-10", {{"401", "12.30", "0.00"}, {"4426", "0.00", "12.30"}});
  const Json r = march();
  EXPECT_EQ(r["vatDeductibleGl"], "-12.30");
  EXPECT_EQ(r["discrepancies"].get<std::vector<std::string>>(),
            std::vector<std::string>{"TVA deductibila: GL 4426=-12.3 ≠ D300=0"});
}

TEST_F(ReconcileGl, AForeignDocumentWithoutARateIsRefusedByName) {
  b.invoice({.id = "e1", .company_id = "c1", .date = "2025-03-05", .currency = "EUR", .total = "119.00",
             .number = "FCT-0009"});
  b.line("e1", "S", "19.00", "100.00", "19.00");
  EXPECT_EQ(t.call_text("reconcile_gl", {{"companyId", "c1"}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}}),
            fixture::validation(ledger::missing_rate_text({"FCT-0009"})));
}

TEST_F(ReconcileGl, OnlyAccountantsMayRunIt) {
  t.sign_in("operator");
  EXPECT_EQ(t.call_text("reconcile_gl", {{"companyId", "c1"}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}}),
            "\"FORBIDDEN\"");
}

}  // namespace
