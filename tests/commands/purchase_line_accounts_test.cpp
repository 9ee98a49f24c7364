// A received line is booked on the account chosen for it, else its product's,
// else its supplier's default, else 607, whatever its VAT category: a
// reverse-charge line (which states 0 % while the buyer self-assesses the VAT
// at the day's rate) keeps its account like a taxed one, and a raw material
// bought under reverse charge with its reception note leaves 601 at zero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;

namespace {

struct PurchaseLineAccounts : ::testing::Test {
  books::Books b;
  // debit − credit of an account over all the company's journals.
  std::string balance(const std::string& account) {
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                       "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                       "' AND e.account_code = '" + account + "'");
  }
  // The lines of a received invoice's journal, "account debit credit" in order.
  std::vector<std::string> journal(const std::string& received) {
    std::vector<std::string> out;
    const auto n = q_int(b.t, "SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
                              "j.source_type = 'RECEIVED_INVOICE' AND j.source_id = '" + received + "'");
    for (int i = 1; i <= n; ++i)
      out.push_back(q_text(b.t, "SELECT e.account_code || ' ' || e.debit || ' ' || e.credit FROM gl_entry e JOIN "
                                "gl_journal j ON j.id = e.journal_pk WHERE j.source_type = 'RECEIVED_INVOICE' AND "
                                "j.source_id = '" + received + "' AND e.record_id = " + std::to_string(i)));
    return out;
  }
  void choose(const std::string& received, int position, const std::string& account) {
    b.ok("set_received_line_account",
         {{"companyId", b.co}, {"id", received}, {"position", position}, {"account", account}});
  }
};

// Each source of the account on a line of each category: the self-assessed VAT
// of a reverse-charge line is 21 % of its base (Cod fiscal art. 331 and 307(2)),
// 1,500.00 × 21 % = 315.00, debited on 4426 and credited on 4427.
TEST_F(PurchaseLineAccounts, EveryCategoryKeepsTheChosenTheProductsOrTheSuppliersAccount) {
  b.product().name("Lemn").type("materie_prima").make();
  b.partner().supplier().name("Consultanță SRL").cui("RO14399840").set("defaultExpenseAccount", "622").make();
  struct Case {
    const char* what;
    const char* supplier;
    const char* category;
    const char* line;
    const char* chosen;  // "" none
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"taxed, chosen", "RO16341004", "S", "Licență", "628",
       {"628 1500.00 0.00", "4426 315.00 0.00", "401 0.00 1815.00"}},
      {"domestic reverse charge, chosen", "RO16341004", "AE", "Licență", "628",
       {"628 1500.00 0.00", "4426 315.00 0.00", "4427 0.00 315.00", "401 0.00 1500.00"}},
      {"intra-Community, chosen", "ATU13585627", "K", "Licență", "628",
       {"628 1500.00 0.00", "4426 315.00 0.00", "4427 0.00 315.00", "401 0.00 1500.00"}},
      {"reverse charge, the product's", "RO16341004", "AE", "Lemn", "",
       {"601 1500.00 0.00", "4426 315.00 0.00", "4427 0.00 315.00", "401 0.00 1500.00"}},
      {"intra-Community, the product's", "ATU13585627", "K", "Lemn", "",
       {"601 1500.00 0.00", "4426 315.00 0.00", "4427 0.00 315.00", "401 0.00 1500.00"}},
      {"reverse charge, the supplier's", "RO14399840", "AE", "Consultanță", "",
       {"622 1500.00 0.00", "4426 315.00 0.00", "4427 0.00 315.00", "401 0.00 1500.00"}},
      {"the chosen before the product's", "ATU13585627", "K", "Lemn", "602",
       {"602 1500.00 0.00", "4426 315.00 0.00", "4427 0.00 315.00", "401 0.00 1500.00"}},
      {"the chosen before the supplier's", "RO14399840", "AE", "Consultanță", "628",
       {"628 1500.00 0.00", "4426 315.00 0.00", "4427 0.00 315.00", "401 0.00 1500.00"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string category = c.category;
    const auto received = b.received()
                              .from(c.supplier, "Furnizor SRL")
                              .number("FZ-" + std::to_string(++n))
                              .date("2026-03-05")
                              .line(c.line, "1500.00", category == "S" ? "21" : "0", category)
                              .make();
    if (*c.chosen) choose(received, 1, c.chosen);
    b.generate_ledger("2026-03-01", "2026-03-31");
    EXPECT_EQ(journal(received), c.want);
  }
}

// Raw material bought under reverse charge, received with its note: the
// invoice debits 601 and the note's stock row credits it, so 601 ends the
// month at zero and the stock holds the cost.
TEST_F(PurchaseLineAccounts, AReverseChargeRawMaterialWithItsNoteLeaves601AtZero) {
  const auto wood = b.product().name("Lemn").type("materie_prima").make();
  const auto glue = b.product().name("Adeziv").type("materie_prima").make();
  const auto eu = b.received().from("ATU13585627", "Holz GmbH").number("AT-7").date("2026-03-03")
                      .line("Lemn", "1000.00", "0", "K").make();
  const auto ro = b.received().from("RO16341004", "Furnizor SRL").number("FZ-8").date("2026-03-04")
                      .line("Adeziv", "360.00", "0", "AE").make();
  b.nir().of_received(eu).line(wood, "50", "20.00").date("2026-03-03").make();
  b.nir().of_received(ro).line(glue, "12", "30.00").date("2026-03-04").make();
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(balance("601"), "0.00");
  EXPECT_EQ(balance("607"), "0.00");
  EXPECT_EQ(balance("301"), "1360.00");
  EXPECT_EQ(balance("401"), "-1360.00");
}

}  // namespace
