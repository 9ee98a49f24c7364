// The cash-VAT reads on stored rows no command writes: payments ordered by
// ids and times the test picks, categories with blanks and rates stored "19"
// beside "19.00", lines whose VAT is not their rate's (0.10 on 0.53), journals
// as an earlier generation left them, month-end rates padded or unreadable.
// A received invoice made through the SPV inbox and paid by the commands is
// read in cash_vat_db_test.cpp.
#include <gtest/gtest.h>

#include "commands/vat_aggregates_fixture.h"
#include "ledger/cash_vat.h"

using namespace tavorin;
using namespace tavorin::ledger;
using tavorin::fixture::VatBooks;
using tavorin::support::Decimal;

namespace {

Decimal d(const char* s) { return *Decimal::parse(s); }

std::vector<std::string> texts(const std::vector<PaymentVatShare>& shares) {
  std::vector<std::string> out;
  for (const auto& s : shares) out.push_back(s.rate.to_string() + ":" + s.vat.to_string());
  return out;
}

std::vector<std::string> texts(const CashVatSplitMap& split) {
  std::vector<std::string> out;
  for (const auto& [k, s] : split)
    out.push_back(std::to_string(k) + ":" + s.exigible_vat.to_fixed(2) + "/" + s.deferred_vat.to_fixed(2));
  return out;
}

class CashVatDbOldRows : public ::testing::Test {
 protected:
  fixture::TestApp t;
  VatBooks b{t};
  db::Pool& pool() { return t.pool(); }

  void SetUp() override {
    b.company("c1", true);
    b.contact("k-1", "c1", "RO123");
  }

  // 1,000.00 + 190.00 at 19 %, and its sales journal deferring the VAT.
  void deferred_invoice(const std::string& id, const std::string& date) {
    b.invoice({.id = id, .company_id = "c1", .date = date, .total = "1190.00"});
    b.line(id, "S", "19.00", "1000.00", "190.00");
    b.journal("c1", "INVOICE", id, date, {{"4111", "1190.00", "0.00"}, {"707", "0.00", "1000.00"},
                                          {"4428", "0.00", "190.00"}});
  }
};

TEST_F(CashVatDbOldRows, SharesCountEarlierPaymentsByDayThenId) {
  b.invoice({.id = "i1", .company_id = "c1", .date = "2025-03-01", .total = "119.00"});
  b.line("i1", " S ", "19", "100.00", "19.00");
  // Same day: "p-a" counts before "p-b" whatever the time of day.
  b.payment("p-b", "i1", "c1", "39.67", "2025-03-10T08:00:00");
  b.payment("p-a", "i1", "c1", "39.67", "2025-03-10T23:00:00");
  b.payment("p-c", "i1", "c1", "39.66", "2025-03-11");
  b.payment("p-0", "i1", "c1", "-20.00", "2025-03-01");  // a refund counts 0 before the others
  auto shares = [&](const char* id, const char* paid_at, const char* amount) {
    return texts(payment_cash_vat_shares(pool(), d(amount), "i1", id, paid_at, "RON", std::nullopt));
  };
  EXPECT_EQ(shares("p-a", "2025-03-10T23:00:00", "39.67"), std::vector<std::string>{"19:6.33"});
  EXPECT_EQ(shares("p-b", "2025-03-10T08:00:00", "39.67"), std::vector<std::string>{"19:6.34"});
  EXPECT_EQ(shares("p-c", "2025-03-11", "39.66"), std::vector<std::string>{"19:6.33"});
  EXPECT_TRUE(shares("p-0", "2025-03-01", "-20.00").empty());
  EXPECT_TRUE(shares("p-z", "2025-03-12", "10.00").empty());  // paid in full already

  b.invoice({.id = "i2", .company_id = "c1", .date = "2025-03-01"});
  b.line("i2", "AE", "19", "100.00", "0.00");
  b.line("i2", "K", "0", "100.00", "0.00");
  EXPECT_TRUE(payment_cash_vat_shares(pool(), d("10"), "i2", "p", "2025-03-10", "RON", std::nullopt).empty());
}

TEST_F(CashVatDbOldRows, AForeignInvoicePaidInFullReleasesItsJournalsVat) {
  // Three EUR lines of 0.10 VAT at 4.9747: the group rule defers 1.49 lei.
  b.invoice({.id = "e1", .company_id = "c1", .date = "2025-03-01", .currency = "EUR", .rate = "4.9747"});
  for (int i = 0; i < 3; ++i) b.line("e1", "S", "19.00", "0.53", "0.10");
  b.payment("pa", "e1", "c1", "1.00", "2025-03-05");
  b.payment("pb", "e1", "c1", "0.89", "2025-03-06");
  const auto r = usable_rate(4.9747);
  Decimal released;
  for (const auto& [id, at, amount] : {std::tuple{"pa", "2025-03-05", "1.00"}, std::tuple{"pb", "2025-03-06", "0.89"}})
    for (const auto& s : payment_cash_vat_shares(pool(), amount_in_ron(d(amount), "EUR", r), "e1", id, at, "EUR", r))
      released += s.vat;
  EXPECT_EQ(released.to_string(), "1.49");
  EXPECT_EQ(invoice_vat_by_rate(pool(), "e1", "EUR", r).at(1900).to_string(), "1.49");
}

TEST_F(CashVatDbOldRows, CreditNoteSplitsOfTheWorkedInvoice) {
  struct Case {
    const char* name;
    const char* paid;  // nullptr: no payment
    const char* cn_vat;
    const char* cn_date;
    std::vector<std::string> want;
  } cases[] = {
      {"after half paid", "595.00", "-190.00", "2025-03-20", {"1900:95.00/95.00"}},
      {"before any payment", nullptr, "-190.00", "2025-03-20", {"1900:0.00/190.00"}},
      {"partial after payment", "595.00", "-95.00", "2025-03-20", {"1900:0.00/95.00"}},
      {"payment after the note", "595.00", "-190.00", "2025-03-05", {"1900:0.00/190.00"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string inv = "inv" + std::to_string(++n), cn = "cn" + std::to_string(n);
    deferred_invoice(inv, "2025-02-10");
    if (c.paid) b.payment("pay" + std::to_string(n), inv, "c1", c.paid, "2025-03-10");
    b.invoice({.id = cn, .company_id = "c1", .date = c.cn_date, .total = "-1190.00", .storno_of = inv});
    b.line(cn, "S", "19.00", "-1000.00", c.cn_vat);
    EXPECT_EQ(texts(credit_note_cash_vat_split(pool(), "c1", cn, c.cn_date, "RON", inv, std::nullopt)),
              c.want)
        << c.name;
  }
}

TEST_F(CashVatDbOldRows, NoSplitWhereTheNoteIsReversedTheOrdinaryWay) {
  // Cancelled within its own month: none; the same note for an invoice of an
  // earlier month: a split.
  deferred_invoice("in-range", "2025-03-02");
  exec(t, "UPDATE invoices SET status='STORNED' WHERE id='in-range'");
  deferred_invoice("before", "2025-02-02");
  exec(t, "UPDATE invoices SET status='STORNED' WHERE id='before'");
  // An advance invoice defers its VAT as any other (Cod fiscal art. 282(3)):
  // its note splits alike.
  deferred_invoice("plain", "2025-02-02");
  exec(t, "UPDATE invoices SET invoice_kind='advance' WHERE id='plain'");
  // A note without standard-rated VAT.
  deferred_invoice("zero", "2025-02-02");
  for (const char* inv : {"in-range", "before", "plain", "zero"}) {
    const std::string cn = std::string("cn-") + inv;
    b.invoice({.id = cn, .company_id = "c1", .date = "2025-03-20", .total = "-1190.00", .storno_of = inv});
    b.line(cn, std::string(inv) == "zero" ? "Z" : "S", "19.00", "-1000.00", "-190.00");
  }
  auto split = [&](const char* inv) {
    return texts(
        credit_note_cash_vat_split(pool(), "c1", std::string("cn-") + inv, "2025-03-20", "RON", inv, std::nullopt));
  };
  EXPECT_TRUE(split("in-range").empty());
  EXPECT_EQ(split("before"), std::vector<std::string>{"1900:0.00/190.00"});
  EXPECT_EQ(split("plain"), std::vector<std::string>{"1900:0.00/190.00"});
  EXPECT_TRUE(split("zero").empty());
  EXPECT_TRUE(texts(credit_note_cash_vat_split(pool(), "c1", "cn-before", "2025-03-20", "RON", "missing", std::nullopt))
                  .empty());
}

TEST_F(CashVatDbOldRows, AForeignCreditNoteSplitEqualsItsJournalsVat) {
  // A EUR invoice of three 0.10 VAT lines and the note that cancels it: the
  // split adds up to the note's VAT by the group rule (1.49), the amount its
  // journal debits, so the journal balances.
  b.invoice({.id = "e1", .company_id = "c1", .date = "2025-02-01", .currency = "EUR", .rate = "4.9747",
             .total = "1.89"});
  for (int i = 0; i < 3; ++i) b.line("e1", "S", "19.00", "0.53", "0.10");
  b.journal("c1", "INVOICE", "e1", "2025-02-01", {{"4111", "9.40", "0.00"}, {"4428", "0.00", "1.49"}});
  b.payment("pa", "e1", "c1", "1.00", "2025-03-05");
  b.invoice({.id = "ecn", .company_id = "c1", .date = "2025-03-20", .currency = "EUR", .rate = "4.9747",
             .storno_of = "e1"});
  for (int i = 0; i < 3; ++i) b.line("ecn", "S", "19.00", "-0.53", "-0.10");
  const auto r = usable_rate(4.9747);
  const auto split = credit_note_cash_vat_split(pool(), "c1", "ecn", "2025-03-20", "EUR", "e1", r);
  ASSERT_EQ(split.size(), 1u);
  const auto& s = split.at(1900);
  EXPECT_EQ((s.exigible_vat + s.deferred_vat).to_string(), "1.49");
  EXPECT_EQ(s.exigible_vat.to_string(), "0.79");  // 497 × 149 / 940 bani
}

TEST_F(CashVatDbOldRows, CarryingRateIsTheLatestRevaluationBeforeTheMonth) {
  auto reval = [&](const char* id, const char* period, const char* kind, const char* rate) {
    exec(t, std::string("INSERT INTO fx_revaluation (id, company_id, period, invoice_id, invoice_kind, currency, "
                        "foreign_outstanding, month_end_rate, prior_rate, revalued_lei, prior_lei, diff_lei) VALUES ('") +
                id + "', 'c1', '" + period + "', 'inv', '" + kind + "', 'EUR', '100', '" + rate +
                "', '4.9', '0', '0', '0')");
  };
  reval("f1", "2025-01", "ISSUED", "4.97");
  reval("f2", "2025-02", "ISSUED", " 5.1 ");
  reval("f3", "2025-03", "ISSUED", "5.3");
  reval("f4", "2025-02", "RECEIVED", "oops");
  const Decimal fallback = d("4.9745");
  EXPECT_EQ(last_month_end_rate(pool(), "c1", "inv", FxInvoiceKind::Issued, "2025-03", fallback).to_string(), "5.1");
  EXPECT_EQ(last_month_end_rate(pool(), "c1", "inv", FxInvoiceKind::Issued, "2025-02", fallback).to_string(), "4.97");
  EXPECT_EQ(last_month_end_rate(pool(), "c1", "inv", FxInvoiceKind::Issued, "2025-01", fallback), fallback);
  EXPECT_EQ(last_month_end_rate(pool(), "c1", "inv", FxInvoiceKind::Received, "2025-03", fallback), fallback);
  exec(t, "DROP TABLE fx_revaluation");  // a failing read is dropped
  EXPECT_EQ(last_month_end_rate(pool(), "c1", "inv", FxInvoiceKind::Issued, "2025-03", fallback), fallback);
}

}  // namespace
