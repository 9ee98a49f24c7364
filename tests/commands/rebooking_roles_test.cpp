// Who may change what rewrites posted journals or the company's VAT status:
// the accountant and the administrator, as for every re-booking command; an
// operator keeps the rest of the company card.
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;

namespace {

std::string answer(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }

}  // namespace

TEST(RebookingRoles, AnOperatorNeitherRebooksAPurchaseNorSwitchesTheVatStatus) {
  books::Books b;
  const std::string received = b.received().number("FZ-12").line("Avans marfă", "1000.00").make();
  auto flag = [&](bool advance) {
    return b.t.call("set_received_advance_flag", {{"receivedInvoiceId", received}, {"companyId", b.co}, {"isAdvance", advance}});
  };
  auto company = [&](Json input) { return b.t.call("update_company", {{"id", b.co}, {"input", std::move(input)}}); };
  const auto vat_payer = [&] { return q_int(b.t, "SELECT vat_payer FROM companies WHERE id = '" + b.co + "'"); };
  const auto advance = [&] { return q_int(b.t, "SELECT COALESCE(is_advance, 0) FROM received_invoices WHERE id = '" + received + "'"); };
  const std::string vat_refusal =
      R"({"kind":"Validation","message":"Date invalide: Doar contabilul sau administratorul poate schimba statutul )"
      R"(de TVA al companiei (plătitor de TVA, TVA la încasare)."})";

  b.t.sign_in("operator", "user-op");
  EXPECT_EQ(answer(flag(true)), R"("FORBIDDEN")");
  EXPECT_EQ(advance(), 0);
  EXPECT_EQ(answer(company({{"vatPayer", false}})), vat_refusal);
  EXPECT_EQ(answer(company({{"cashVat", true}})), vat_refusal);
  EXPECT_EQ(vat_payer(), 1);
  // The rest of the card is the operator's, the VAT status given unchanged included.
  EXPECT_EQ(answer(company({{"phone", "0722 000 111"}, {"vatPayer", true}})), "ok");

  for (const char* role : {"contabil", "admin"}) {
    SCOPED_TRACE(role);
    b.t.sign_in(role, std::string("user-") + role);
    EXPECT_EQ(answer(flag(true)), "ok");
    EXPECT_EQ(advance(), 1);
    EXPECT_EQ(answer(flag(false)), "ok");
    EXPECT_EQ(answer(company({{"vatPayer", false}})), "ok");
    EXPECT_EQ(vat_payer(), 0);
    EXPECT_EQ(answer(company({{"vatPayer", true}})), "ok");
  }
}
