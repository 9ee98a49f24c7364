// The cash-VAT reads on a real database, on documents made through the
// commands: the deductible VAT a supplier payment releases.
#include <gtest/gtest.h>

#include "ledger/cash_vat.h"
#include "support/books/books.h"

using namespace tavorin;
using namespace tavorin::ledger;
using tavorin::support::Decimal;

namespace {

std::vector<std::string> share_texts(const std::vector<PaymentVatShare>& shares) {
  std::vector<std::string> out;
  for (const auto& s : shares) out.push_back(s.rate.to_string() + ":" + s.vat.to_string());
  return out;
}

// 1,000.00 at 21 % and 500.00 at 11 % from a cash-VAT supplier, with a line
// under reverse charge whose VAT the buyer owes itself at once: payable
// 1,865.00, of which the reverse-charge line adds its base only. Half paid
// releases half of each rate's VAT; the rest releases the rest.
TEST(CashVatDb, SupplierPaymentsReleaseDeductibleVat) {
  books::Books b;
  b.partner().supplier().name("Furnizor SRL").cui("RO16341004").cash_vat().make();
  const std::string r = b.received().line("Materiale", "1000.00", "21").line("Cărți", "500.00", "11")
                            .line("Deșeuri", "100.00", "0", "AE").date("2026-03-01").make();
  EXPECT_EQ(b.ok("get_received_invoice", {{"id", r}, {"companyId", b.co}})["totalAmount"], "1865.00");
  const std::string first = b.supplier_payment(r, "932.50").date("2026-03-02").make();
  auto released = [&](const std::string& payment, const char* at, const char* amount) {
    return share_texts(cash_vat_deductible_on_payment(b.t.pool(), *Decimal::parse(amount), r, payment, at, "RON",
                                                      std::nullopt));
  };
  EXPECT_EQ(released(first, "2026-03-02", "932.50"), (std::vector<std::string>{"11:27.50", "21:105.00"}));
  // A later payment of the rest: the first counts as paid before it.
  EXPECT_EQ(released("later", "2026-03-03", "932.50"), (std::vector<std::string>{"11:27.50", "21:105.00"}));
}

}  // namespace
