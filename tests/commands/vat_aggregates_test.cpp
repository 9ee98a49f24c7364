// The document-side VAT figures of a period: the totals the ledger is
// reconciled with and the cash-VAT aggregates by rate, on documents made
// through the commands and the SPV inbox. Stored forms no command writes are
// read in vat_aggregates_old_rows_test.cpp.
#include <gtest/gtest.h>

#include "ledger/vat_aggregates.h"
#include "support/books/books.h"

using namespace tavorin;
using namespace tavorin::ledger;

namespace {

std::string collected_and_deductible(const D300VatTotals& t) {
  return t.collected.to_fixed(2) + " / " + t.deductible.to_fixed(2);
}

std::vector<std::string> by_rate_texts(const CashVatRateMap& m) {
  std::vector<std::string> out;
  for (const auto& [k, s] : m)
    out.push_back(std::to_string(k.rate_key) + k.category + ":" + s.base.to_fixed(2) + "/" + s.vat.to_fixed(2));
  return out;
}

D300VatTotals march_2026(books::Books& b, const std::string& company) {
  return reconcile_vat_with_d300(b.t.pool(), company, "2026-03-01", "2026-03-31");
}

TEST(VatFigures, APlainCompanyCountsItsDocumentsOfThePeriod) {
  books::Books b;
  b.invoice().line("Servicii", "1000.00", "21").line("Export", "50.00", "0", "Z").date("2026-03-05").make();
  const std::string cancelled = b.invoice().line("Servicii", "100.00", "21").date("2026-03-06").make();
  b.on("2026-03-20");
  b.storno(cancelled);  // the note takes back what the invoice collected
  b.invoice().line("Ciornă", "500.00", "21").date("2026-03-07").draft();   // not counted
  b.invoice().line("Aprilie", "500.00", "21").date("2026-04-01").make();   // next month
  const std::string approved = b.received().line("Materiale", "200.00", "21").date("2026-03-03").make();
  b.ok("update_received_status", {{"id", approved}, {"companyId", b.co}, {"status", "APPROVED"}});
  const std::string rejected = b.received().line("Materiale", "200.00", "21").date("2026-03-04").make();
  b.ok("update_received_status", {{"id", rejected}, {"companyId", b.co}, {"status", "REJECTED"}});
  // Domestic reverse charge: the buyer's own 21 % is collected and deducted.
  b.received().from("RO18547290", "Colector Deșeuri SRL").line("Deșeuri", "1000.00", "0", "AE").date("2026-03-05").make();
  EXPECT_EQ(collected_and_deductible(march_2026(b, b.co)), "420.00 / 252.00");
  EXPECT_EQ(collected_and_deductible(march_2026(b, "nobody")), "0.00 / 0.00");
}

TEST(VatFigures, ThreePaymentsSplitACashVatInvoiceExactly) {
  books::Books b;
  b.ok("update_company", {{"id", b.co}, {"input", {{"cashVat", true}}}});
  const std::string inv = b.invoice().line("Servicii", "100.00", "21").date("2026-01-10").make();
  b.payment(inv, "40.33").date("2026-01-15").make();
  b.payment(inv, "40.33").date("2026-02-15").make();
  b.payment(inv, "40.34").date("2026-03-15").make();
  std::vector<std::string> got;
  for (const auto& [from, to] : {std::pair{"2026-01-01", "2026-01-31"}, std::pair{"2026-02-01", "2026-02-28"},
                                 std::pair{"2026-03-01", "2026-03-31"}})
    for (const auto& s :
         by_rate_texts(cash_vat_collected_by_rate(b.t.pool(), b.co, from, to, std::nullopt, std::nullopt)))
      got.push_back(s);
  // 121.00 paid in three: each payment's VAT by the shares still unpaid, the three adding up to 21.00.
  EXPECT_EQ(got, (std::vector<std::string>{"2100S:33.33/7.00", "2100S:33.33/7.00", "2100S:33.34/7.00"}));
}

TEST(VatFigures, ACashVatSupplierDefersItsLinesToPayment) {
  books::Books b;  // no cash VAT of its own
  b.partner().supplier().name("Furnizor SRL").cui("RO16341004").cash_vat().make();
  const std::string deferred = b.received().line("Materiale", "1000.00", "21").line("Export", "10.00", "0", "Z")
                                   .date("2026-03-02").make();
  b.received().from("RO18547290", "Alt Furnizor SRL").line("Birotică", "100.00", "21").date("2026-03-02").make();
  EXPECT_EQ(collected_and_deductible(march_2026(b, b.co)), "0.00 / 21.00");
  b.supplier_payment(deferred, "610.00").date("2026-03-20").make();
  EXPECT_EQ(collected_and_deductible(march_2026(b, b.co)), "0.00 / 126.00");  // 610 of 1,220.00: half of 210.00
  EXPECT_EQ(by_rate_texts(cash_vat_deductible_by_rate(b.t.pool(), b.co, "2026-03-01", "2026-03-31", false,
                                                      std::nullopt, std::nullopt)),
            std::vector<std::string>{"2100S:500.00/105.00"});
}

}  // namespace
