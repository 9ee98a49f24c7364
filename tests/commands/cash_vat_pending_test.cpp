// Cash VAT (TVA la încasare) between issue and payment: what waits on 4428
// and what the return's memo of VAT not yet due reads of it, and the payment
// of a supplier's invoice the books hold back for review.
#include <gtest/gtest.h>

#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_text;

namespace {

struct CashVatBooks {
  books::Books b;
  CashVatBooks() {
    b.ok("update_company", {{"id", b.co}, {"input", {{"cashVat", true}}}});
    b.ok("seed_standard_accounts", {{"companyId", b.co}});
  }
  Json ok(const std::string& name, const Json& args) { return b.ok(name, args); }
  void day(const std::string& date) {
    b.on(date);
    b.t.sign_in("admin");
  }
  std::string balance(const std::string& account, const std::string& from = "", const std::string& to = "9999") {
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                       "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                           "' AND e.account_code = '" + account + "' AND j.transaction_date >= '" + from +
                           "' AND j.transaction_date <= '" + to + "'");
  }
  std::string journal(const std::string& source_type, const std::string& source_id) {
    return q_text(b.t, "SELECT COALESCE(group_concat(x, ' | '), '') FROM (SELECT e.account_code || ' ' || e.debit || ' ' "
                       "|| e.credit AS x FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = '" +
                           source_type + "' AND j.source_id = '" + source_id + "' ORDER BY j.transaction_date, e.record_id)");
  }
  Json d300(const std::string& from, const std::string& to) {
    return ok("compute_d300", {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}});
  }
};

// A delivery note of 100 × 70.00 at 21 % issued on 20.01 (7,000 | 1,470 on
// 4428), invoiced on 05.02 and paid in half on 25.02 (4,235.00). Cash VAT,
// Cod fiscal art. 282(3): the VAT is due as the invoice is paid, so 735.00 of
// it became due and 735.00 still waits on 4428 at the end of March. The
// return's rows A and A1 (VAT not yet due on the invoices of the last six
// months) hold 3,500 | 735.
TEST(CashVatPending, ADeliveryNotesVatWaitsOn4428AtItsRateUntilItsInvoiceIsPaid) {
  CashVatBooks c;
  auto& b = c.b;
  c.day("2026-01-02");
  const std::string opening = c.ok("get_opening_stock_date", {{"companyId", b.co}}).value("date", "");
  const std::string coffee =
      c.ok("create_product", {{"companyId", b.co},
                              {"input", {{"name", "Cafea boabe 1 kg"}, {"productType", "marfa"}, {"unit", "buc"},
                                         {"stockQty", "200"}, {"stockUnitCost", "40.00"}, {"stockDate", opening}}}})["id"];
  const std::string store = c.ok("list_gestiuni", {{"companyId", b.co}})[0]["id"];
  c.day("2026-01-20");
  const std::string note = b.aviz().warehouse(store).line(coffee, "100", "70.00").date("2026-01-20").make();
  c.day("2026-02-05");
  const std::string invoice = c.ok("invoice_from_aviz", {{"companyId", b.co}, {"avizId", note}})["id"];
  b.validate(invoice);
  c.day("2026-02-25");
  b.payment(invoice, "4235.00").bank().date("2026-02-25").make();
  b.generate_ledger("2026-01-01", "2026-03-31");

  EXPECT_EQ(c.journal("AVIZ", note), "418 8470.00 0.00 | 707 0.00 7000.00 | 4428 0.00 1470.00");
  EXPECT_EQ(q_text(b.t, "SELECT e.tax_percentage FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
                        "j.source_type = 'AVIZ' AND j.source_id = '" + note + "' AND e.account_code = '4428'"),
            "21.00");
  EXPECT_EQ(c.balance("4427"), "-735.00");
  EXPECT_EQ(c.balance("4428"), "-735.00");
  const Json memo = c.d300("2026-01-01", "2026-03-31")["cashVatMemo"];
  EXPECT_EQ(memo["aBase"], 3500) << memo;
  EXPECT_EQ(memo["aVat"], 735) << memo;
  EXPECT_EQ(memo["a1Base"], 3500) << memo;
  EXPECT_EQ(memo["a1Vat"], 735) << memo;
  EXPECT_EQ(memo["bVat"], 0) << memo;
  // Paid in full on 10.03, nothing waits: the rows stand at nothing.
  c.day("2026-03-10");
  b.payment(invoice, "4235.00").bank().date("2026-03-10").make();
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(c.balance("4428"), "0.00");
  const Json paid = c.d300("2026-01-01", "2026-03-31")["cashVatMemo"];
  EXPECT_EQ(paid["aBase"], 0) << paid;
  EXPECT_EQ(paid["aVat"], 0) << paid;
}

// FZ-7 of 500.00 + 105.00 VAT states a payable of 9,999.00: the books hold it
// back for review, no purchase journal, no VAT on 4428. Paid 605.00 on 20.03,
// the payment settles the supplier (401 = 5121 605.00) and moves no VAT: under
// cash VAT the right to deduct arises as the supplier is paid (Cod fiscal art.
// 297(3)) but is exercised on the invoice the books hold (art. 299(1)(a)), and
// 4428 holds nothing of it to move. March's 4426 and the return's row 22 stay
// at nothing. Reviewed and approved, the invoice is booked (4428 105.00) and
// the month's next generation deducts its 105.00 by the payment: 4426 105.00,
// 4428 nothing left, row 22 500 | 105.
TEST(CashVatPending, APaymentOfAnInvoiceHeldBackForReviewMovesNoVatUntilTheInvoiceIsBooked) {
  CashVatBooks c;
  auto& b = c.b;
  c.day("2026-03-18");
  const std::string held =
      b.received().number("FZ-7").date("2026-03-18").line("Materiale ambalare", "500.00").payable("9999.00").make();
  c.day("2026-03-20");
  const std::string payment = b.supplier_payment(held, "605.00").bank().date("2026-03-20").make();
  b.generate_ledger("2026-03-01", "2026-03-31");

  EXPECT_EQ(c.journal("RECEIVED_INVOICE", held), "");
  EXPECT_EQ(c.journal("RECEIVED_PAYMENT", payment), "401 605.00 0.00 | 5121 0.00 605.00");
  EXPECT_EQ(c.balance("4426"), "0.00");
  EXPECT_EQ(c.balance("4428"), "0.00");
  const Json before = c.d300("2026-03-01", "2026-03-31");
  EXPECT_EQ(before["totalDeductibleVat"], "0") << before;
  EXPECT_EQ(before["totalDeductibleBase"], "0") << before;

  c.ok("update_received_status", {{"id", held}, {"companyId", b.co}, {"status", "APPROVED"}});
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(c.balance("4426"), "105.00");
  EXPECT_EQ(c.balance("4428"), "0.00");
  EXPECT_EQ(c.balance("401"), "0.00");
  const Json after = c.d300("2026-03-01", "2026-03-31");
  EXPECT_EQ(after["totalDeductibleVat"], "105.00") << after;
  EXPECT_EQ(after["totalDeductibleBase"], "500.00") << after;
}

}  // namespace
