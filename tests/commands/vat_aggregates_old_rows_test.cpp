// The document-side VAT figures of a period read from stored forms no command
// writes: a cash-VAT window's start and end, amounts and categories with
// blanks or in lower case, a rate stored "19" beside "19.00", a foreign
// document with a zero rate, totals rewritten after their lines, a VAT of
// 0.005 and journals as an earlier run left them. The figures of documents
// the commands make are in vat_aggregates_test.cpp.
#include <gtest/gtest.h>

#include "commands/vat_aggregates_fixture.h"
#include "ledger/vat_aggregates.h"

using namespace tavorin;
using namespace tavorin::ledger;
using fixture::VatBooks;

namespace {

std::string totals(const D300VatTotals& t) { return t.collected.to_fixed(2) + " / " + t.deductible.to_fixed(2); }

std::vector<std::string> texts(const CashVatRateMap& m) {
  std::vector<std::string> out;
  for (const auto& [k, s] : m)
    out.push_back(std::to_string(k.rate_key) + k.category + ":" + s.rate.to_string() + ":" + s.base.to_fixed(2) +
                  "/" + s.vat.to_fixed(2));
  return out;
}

class VatFiguresOldRows : public ::testing::Test {
 protected:
  fixture::TestApp t;
  VatBooks b{t};
  db::Pool& pool() { return t.pool(); }

  D300VatTotals march(const std::string& company = "c1") {
    return reconcile_vat_with_d300(pool(), company, "2025-03-01", "2025-03-31");
  }
  // An issued invoice of one standard-rated line.
  void sale(const std::string& id, const std::string& company, const std::string& date, const std::string& base,
            const std::string& vat, const std::string& status = "VALIDATED") {
    b.invoice({.id = id, .company_id = company, .date = date, .status = status, .total = base});
    b.line(id, "S", "19.00", base, vat);
  }
};

TEST_F(VatFiguresOldRows, SettingsAndCashVatContacts) {
  b.company("c1", true, "2025-03-01", "");
  b.company("c2");
  EXPECT_TRUE(load_cash_vat_settings(pool(), "c1").cash_vat);
  EXPECT_EQ(load_cash_vat_settings(pool(), "c1").cash_vat_start, std::optional<std::string>("2025-03-01"));
  EXPECT_EQ(load_cash_vat_settings(pool(), "c1").cash_vat_end, std::nullopt);  // empty: still applied
  EXPECT_FALSE(load_cash_vat_settings(pool(), "nobody").cash_vat);
  EXPECT_TRUE(has_cash_vat_contacts(pool(), "c2", true));
  EXPECT_FALSE(has_cash_vat_contacts(pool(), "c2", false));
  b.contact("s-1", "c2", "RO777", true);
  EXPECT_TRUE(has_cash_vat_contacts(pool(), "c2", false));
}

TEST_F(VatFiguresOldRows, PlainCompanyCountsItsDocumentsOfThePeriod) {
  b.company("c1");
  b.contact("k-1", "c1", "RO123");
  sale("i1", "c1", "2025-03-05", "1000.00", "190.00");
  sale("i2", "c1", "2025-03-06", "100.00", "19.00", "STORNED");
  sale("i3", "c1", "2025-03-07", "500.00", "95.00", "DRAFT");      // not counted
  sale("i4", "c1", "2025-04-01", "500.00", "95.00");               // next month
  b.invoice({.id = "cn", .company_id = "c1", .date = "2025-03-20", .total = "-119.00", .storno_of = "i2"});
  b.line("cn", "S", "19.00", "-100.00", "-19.00");                 // reduces collected
  b.line("i1", "Z", "0", "50.00", "0.00");
  b.received({.id = "r1", .company_id = "c1", .date = "2025-03-03", .status = "APPROVED"});
  b.received_line("r1", "S", "19", "200.00", " 38.00 ");  // read trimmed
  b.received({.id = "r2", .company_id = "c1", .date = "2025-03-04", .status = "REJECTED"});
  b.received_line("r2", "S", "19", "200.00", "38.00");
  b.received({.id = "r3", .company_id = "c1", .date = "2025-03-05"});
  b.received_line("r3", "AE", "19", "1000.00", "190.00");  // collected and deductible
  b.received_line("r3", "ae", "19", "100.00", "19.00");    // deductible only
  b.received_line("r3", " AE", "19", "100.00", "19.00");   // deductible only
  EXPECT_EQ(totals(march()), "380.00 / 266.00");
  EXPECT_EQ(totals(march("nobody")), "0.00 / 0.00");
}

TEST_F(VatFiguresOldRows, ForeignDocumentsByTheGroupRuleOrRefused) {
  b.company("c1");
  b.contact("k-1", "c1", "RO123");
  b.invoice({.id = "e1", .company_id = "c1", .date = "2025-03-05", .currency = "EUR", .rate = "4.9763",
             .total = "119.00"});
  b.line("e1", "S", "19.00", "100.00", "19.00");  // 94.5497 → 94.55
  // Three lines of 0.10: once 0.30 × 4.9747 = 1.49, not 3 × 0.50.
  b.invoice({.id = "e2", .company_id = "c1", .date = "2025-03-06", .currency = "EUR", .rate = "4.9747",
             .total = "1.89"});
  for (int i = 0; i < 3; ++i) b.line("e2", "S", "19.00", "0.53", "0.10");
  EXPECT_EQ(totals(march()), "96.04 / 0.00");

  // Without a usable rate the document is refused by name, not counted as lei.
  b.invoice({.id = "e3", .company_id = "c1", .date = "2025-03-07", .currency = "EUR", .rate = "0",
             .total = "119.00", .number = "FCT-0009"});
  b.line("e3", "S", "19.00", "100.00", "19.00");
  b.received({.id = "r1", .company_id = "c1", .date = "2025-03-08", .currency = "USD", .series = "A",
              .number = "12"});
  b.received_line("r1", "S", "19", "10.00", "1.90");
  try {
    march();
    ADD_FAILURE() << "no refusal";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Validation);
    EXPECT_EQ(e.text(), missing_rate_text({"FCT-0009", "A12"}));
  }
  // A foreign export without VAT needs no rate.
  exec(t, "DELETE FROM invoices WHERE id = 'e3'");
  exec(t, "UPDATE received_invoice_vat_lines SET vat_category = 'E', vat_amount = '0.00' WHERE received_invoice_id = 'r1'");
  EXPECT_EQ(totals(march()), "96.04 / 0.00");
}

TEST_F(VatFiguresOldRows, CashVatSalesCountThroughTheirPayments) {
  b.company("c1", true, "2025-03-01");
  b.contact("k-1", "c1", "RO123");
  // Before the window: counted at issue in February, its March payment adds nothing.
  sale("feb", "c1", "2025-02-20", "1000.00", "190.00");
  b.payment("p-feb", "feb", "c1", "1190.00", "2025-03-10");
  EXPECT_EQ(totals(reconcile_vat_with_d300(pool(), "c1", "2025-02-01", "2025-02-28")), "190.00 / 0.00");
  // Inside the window, paid half in March: half its VAT; its Z line at issue.
  sale("mar", "c1", "2025-03-05", "1000.00", "190.00");
  b.line("mar", "Z", "0", "100.00", "0.00");
  exec(t, "UPDATE invoices SET total_amount = '1290.00' WHERE id = 'mar'");
  b.payment("p-mar", "mar", "c1", "645.00", "2025-03-15");
  EXPECT_EQ(totals(march()), "95.00 / 0.00");
  EXPECT_EQ(texts(cash_vat_collected_by_rate(pool(), "c1", "2025-03-01", "2025-03-31", "2025-03-01", std::nullopt)),
            std::vector<std::string>{"1900S:19.00:500.00/95.00"});
}

TEST_F(VatFiguresOldRows, CollectedByRateFollowsThePayments) {
  b.company("c1", true);
  b.contact("k-1", "c1", "RO123");
  auto march_rates = [&] {
    return texts(cash_vat_collected_by_rate(pool(), "c1", "2025-03-01", "2025-03-31", std::nullopt, std::nullopt));
  };
  sale("a", "c1", "2025-02-01", "1000.00", "190.00");
  b.payment("a1", "a", "c1", "595.00", "2025-02-15");  // before the period: paid before only
  b.payment("a2", "a", "c1", "595.00", "2025-03-15");
  b.payment("a3", "a", "c1", "-50.00", "2025-03-16");  // a refund changes nothing
  EXPECT_EQ(march_rates(), std::vector<std::string>{"1900S:19.00:500.00/95.00"});

  sale("b", "c1", "2025-03-01", "100.00", "19.00");
  b.line("b", "S", "9", "100.00", "9.00");
  b.line("b", "S", "19", "0.00", "0.00");  // same key as 19.00: one entry, first rate
  exec(t, "UPDATE invoices SET total_amount = '228.00' WHERE id = 'b'");
  b.payment("b1", "b", "c1", " 114.00", "2025-03-02");  // read trimmed: half of it
  EXPECT_EQ(march_rates(), (std::vector<std::string>{"900S:9:50.00/4.50", "1900S:19.00:550.00/104.50"}));

  // Only K/AE lines, and a STORNED invoice cancelled within the period: nothing.
  b.invoice({.id = "k", .company_id = "c1", .date = "2025-03-01", .total = "100.00"});
  b.line("k", "K", "0", "100.00", "0.00");
  b.payment("k1", "k", "c1", "100.00", "2025-03-05");
  sale("s", "c1", "2025-03-01", "100.00", "19.00", "STORNED");
  b.invoice({.id = "s-cn", .company_id = "c1", .date = "2025-03-30", .total = "-119.00", .storno_of = "s"});
  b.payment("s1", "s", "c1", "119.00", "2025-03-05");
  EXPECT_EQ(march_rates(), (std::vector<std::string>{"900S:9:50.00/4.50", "1900S:19.00:550.00/104.50"}));
  // ... while one whose credit note comes after the period end is still in force.
  exec(t, "UPDATE invoices SET issue_date = '2025-04-02' WHERE id = 's-cn'");
  EXPECT_EQ(march_rates(), (std::vector<std::string>{"900S:9:50.00/4.50", "1900S:19.00:650.00/123.50"}));
}

TEST_F(VatFiguresOldRows, CreditNotesGiveBackTheirDeferredPart) {
  b.company("c1", true);
  b.contact("k-1", "c1", "RO123");
  sale("a", "c1", "2025-02-10", "1000.00", "190.00", "STORNED");
  b.journal("c1", "INVOICE", "a", "2025-02-10", {{"4111", "1190.00", "0.00"}, {"707", "0.00", "1000.00"},
                                                  {"4428", "0.00", "190.00"}});
  b.payment("a1", "a", "c1", "595.00", "2025-03-05");
  b.invoice({.id = "cn", .company_id = "c1", .date = "2025-03-20", .total = "-1190.00", .storno_of = "a"});
  b.line("cn", "S", "19.00", "-1000.00", "-190.00");
  const auto storno = cash_vat_storno_by_rate(pool(), "c1", "2025-03-01", "2025-03-31");
  ASSERT_EQ(storno.size(), 1u);
  EXPECT_EQ(storno.at(1900).to_string(), "95.00");
  // The payment's 95.00 fell due before the note (a February invoice keeps its
  // deferral whatever comes later); the note's −190.00 at issue, and back the
  // 95.00 that was still deferred: March nets to zero, as its journals do.
  EXPECT_EQ(totals(march()), "0.00 / 0.00");
}

TEST_F(VatFiguresOldRows, TotalsRoundHalfAwayFromZero) {
  b.company("c1");
  b.contact("k-1", "c1", "RO123");
  sale("a", "c1", "2025-03-05", "0.05", "0.005");
  b.received({.id = "r1", .company_id = "c1", .date = "2025-03-02"});
  b.received_line("r1", "S", "19", "-0.05", "-0.005");
  EXPECT_EQ(totals(march()), "0.01 / -0.01");
}

}  // namespace
