// A supplier's credit note (a UBL CreditNote, its amounts written positive
// as the standard has them) reduces the buyer's purchases: through the SPV
// inbox it is kept with negative figures, and the VAT return deducts less.
#include <gtest/gtest.h>

#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using namespace tavorin::fixture;

namespace {

Json purchases(books::Books& b) {
  auto r = b.t.call("compute_d300", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  EXPECT_TRUE(r.ok) << r.value;
  return r.value["purchaseGroups"];
}

}  // namespace

TEST(ReceivedCreditNote, ACreditNoteThroughTheSpvReducesThePurchasesAndTheDeductibleVat) {
  books::Books b;
  b.received().number("F-100").line("Materiale", "1000.00", "21").date("2026-03-05").make();
  const std::string credit =
      b.received().credit_note().number("CN-7").line("Retur materiale", "100.00", "21").date("2026-03-20").make();

  EXPECT_EQ(q_text(b.t, "SELECT total_amount FROM received_invoices WHERE id = '" + credit + "'"), "-121.00");
  EXPECT_EQ(q_text(b.t, "SELECT base_amount || ' ' || vat_amount FROM received_invoice_vat_lines WHERE "
                        "received_invoice_id = '" + credit + "'"),
            "-100.00 -21.00");
  const Json g = purchases(b);
  ASSERT_EQ(g.size(), 1u) << g.dump();
  EXPECT_EQ(g[0]["base"], "900.00");
  EXPECT_EQ(g[0]["vat"], "189.00");

  // Booked, the credit note takes back its VAT and its debt to the supplier.
  ASSERT_TRUE(b.t.call("generate_gl_entries", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}}).ok);
  auto balance = [&](const char* account) {
    return q_text(b.t, std::string("SELECT printf('%.2f', TOTAL(CAST(debit AS REAL)) - TOTAL(CAST(credit AS REAL))) FROM "
                                   "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '") +
                           b.co + "' AND e.account_code = '" + account + "'");
  };
  EXPECT_EQ(balance("4426"), "189.00");
  EXPECT_EQ(balance("401"), "-1089.00");
}
