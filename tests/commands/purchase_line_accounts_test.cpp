// A received line is booked on the account chosen for it, else its product's,
// else its supplier's default, else 607, whatever its VAT category: a
// reverse-charge line (which states 0 % while the buyer self-assesses the VAT
// at the day's rate) keeps its account like a taxed one, and a raw material
// bought under reverse charge with its reception note leaves 601 at zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "invoices/purchase_accounts.h"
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
  // "position account source prefill prefill-source" of each line, as the page reads them.
  std::vector<std::string> lines(const std::string& received) {
    std::vector<std::string> out;
    for (const auto& l : b.ok("list_received_invoice_lines", {{"id", received}, {"companyId", b.co}}))
      out.push_back(std::to_string(l["position"].get<int>()) + " " + l["account"].get<std::string>() + " " +
                    l["accountSource"].get<std::string>() + " " + l["prefillAccount"].get<std::string>() + " " +
                    l["prefillSource"].get<std::string>());
    return out;
  }
  // The numbers of the invoices offered for a reception note, newest first.
  std::vector<std::string> reception_sources() {
    const Json ids = b.ok("list_nir_sources", {{"companyId", b.co}});
    std::vector<std::string> out;
    const Json listed = b.ok("list_received_invoices", {{"filter", {{"companyId", b.co}}}});
    for (const auto& r : listed["items"])
      if (std::find(ids.begin(), ids.end(), r["id"]) != ids.end()) out.push_back(r["documentNumber"].get<std::string>());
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

// The supplier's default (301 for a raw-material supplier) and the product
// only pre-fill a line: transport on the same invoice is chosen as 624 and
// booked there, and clearing the choice gives the pre-filled account back.
TEST_F(PurchaseLineAccounts, TheProductAndTheSupplierPrefillALineTheChoiceDecides) {
  b.product().name("Lemn").type("materie_prima").make();
  b.partner().supplier().name("Depozit Lemn SRL").cui("RO14399840").set("defaultExpenseAccount", "301").make();
  const auto received = b.received().from("RO14399840", "Depozit Lemn SRL").number("DL-1").date("2026-03-05")
                            .line("Lemn", "1000.00", "21").line("Transport", "450.00", "21").make();
  EXPECT_EQ(lines(received), (std::vector<std::string>{"1 601 product 601 product", "2 301 supplier 301 supplier"}));

  choose(received, 1, "602");
  choose(received, 2, "624");
  EXPECT_EQ(lines(received), (std::vector<std::string>{"1 602 chosen 601 product", "2 624 chosen 301 supplier"}));
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(journal(received), (std::vector<std::string>{"602 1000.00 0.00", "624 450.00 0.00", "4426 304.50 0.00",
                                                         "401 0.00 1754.50"}));

  choose(received, 2, "");
  EXPECT_EQ(lines(received)[1], "2 301 supplier 301 supplier");
}

// A line goes only to an account a purchase debits: fixed assets but not
// their amortisation, stocks bought, advances to suppliers, deductible VAT,
// and the expenses a supplier bills — never exchange differences, profit tax
// or payroll. A refused account leaves the line as it was.
TEST_F(PurchaseLineAccounts, ALineGoesOnlyToAnAccountAPurchaseDebits) {
  struct Case {
    const char* code;
    bool may_debit;
  };
  const Case cases[] = {
      {"201", true},   {"205", true},   {"2131", true},  {"214", true},   {"231", true},  {"2803", false},
      {"281", false},  {"2812", false}, {"2814", false}, {"2913", false}, {"261", false}, {"301", true},
      {"302", true},   {"371", true},   {"381", true},   {"331", false},  {"345", false}, {"391", false},
      {"4091", true},  {"4426", true},  {"471", true},   {"401", false},  {"4427", false}, {"5121", false},
      {"601", true},   {"6022", true},  {"604", true},   {"624", true},   {"628", true},  {"635", true},
      {"666", true},   {"609", false},  {"641", false},  {"646", false},  {"654", false}, {"655", false},
      {"665", false},  {"667", false},  {"6583", false}, {"6811", false}, {"691", false}, {"698", false},
      {"707", false},  {"1012", false}, {"62", false},   {"62a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(invoicing::purchase_may_debit(c.code), c.may_debit) << c.code;

  const auto received = b.received().number("FZ-1").date("2026-03-05").line("Servicii", "100.00", "21").make();
  choose(received, 1, "628");
  for (const char* code : {"2813", "665", "691", "698", "641", "4427"}) {
    const auto r = b.t.call("set_received_line_account",
                            {{"companyId", b.co}, {"id", received}, {"position", 1}, {"account", code}});
    ASSERT_FALSE(r.ok) << code;
    EXPECT_NE(r.value.dump().find("nu se poate folosi pentru o achiziție"), std::string::npos) << r.value;
  }
  // A purchase's account, but not in this company's chart.
  const auto r = b.t.call("set_received_line_account",
                          {{"companyId", b.co}, {"id", received}, {"position", 1}, {"account", "6059"}});
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.value.dump().find("nu există în planul de conturi"), std::string::npos) << r.value;
  EXPECT_EQ(lines(received)[0], "1 628 chosen 607 default");
  choose(received, 1, "213");
  EXPECT_EQ(lines(received)[0], "1 213 chosen 607 default");
}

// What a line is booked on decides whether its invoice is offered for a
// reception note: a line left on 607 or on its supplier's 301 brings goods,
// the same line chosen as maintenance (611) or transport (624) on the page
// does not, and its invoice is no longer offered.
TEST_F(PurchaseLineAccounts, ALineChosenAsAServiceTakesItsInvoiceOutOfTheReceptionOffer) {
  b.product().name("Lemn").type("materie_prima").make();
  b.partner().supplier().name("Curierat SRL").cui("RO14399840").set("defaultExpenseAccount", "624").make();
  b.partner().supplier().name("Depozit Lemn SRL").cui("RO18547290").set("defaultExpenseAccount", "301").make();
  b.received().number("LEMN-1").date("2026-03-02").line("Lemn", "1000.00", "21").make();
  b.received().from("RO14399840", "Curierat SRL").number("CUR-1").date("2026-03-03")
      .line("Transport", "200.00", "21").make();
  const auto freight = b.received().from("RO18547290", "Depozit Lemn SRL").number("DL-1").date("2026-03-04")
                           .line("Transport", "450.00", "21").make();
  const auto service = b.received().number("SRV-1").date("2026-03-05").line("Mentenanță", "300.00", "21").make();

  EXPECT_EQ(reception_sources(), (std::vector<std::string>{"SRV-1", "DL-1", "LEMN-1"}));
  choose(service, 1, "611");
  choose(freight, 1, "624");
  EXPECT_EQ(reception_sources(), (std::vector<std::string>{"LEMN-1"}));
}

}  // namespace
