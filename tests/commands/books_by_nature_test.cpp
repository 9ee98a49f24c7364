// Every stock document is booked by the nature of what it moves: a product's
// type picks its stock, expense and income accounts (the company's mapping of
// the type, or the product's own stock account), and receptions, consumption,
// production, transfers, delivery notes and stock-taking all follow it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/decimal.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;

namespace {


// Sends stock and purchase documents through the program's commands and compares the resulting
// ledger entries with amounts worked out by hand. A product's type selects its accounts; a stock
// movement is booked in a STOCK journal under its stock row's id, while the document's own journal
// is filed under the document's id. Invoices reach the ledger when generate_ledger runs, so
// mappings, line choices and links to delivery notes are set before it. Purchases adds helpers for
// the lines of received invoices. Balances build up within a test, so adding or moving a document
// changes the figures checked after it.
struct ByNature : ::testing::Test {
  books::Books b;
  // debit − credit of an account over all the company's journals.
  std::string balance(const std::string& account) {
    // A credit balance comes out negative: 10.00 credited to 711 reads "-10.00". No date limits
    // the sum, and COALESCE turns an account without entries into "0.00", the same text as one
    // whose entries cancel out.
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                       "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                       "' AND e.account_code = '" + account + "'");
  }
  // The value on hand of the products kept on a stock account.
  std::string stock_value(const std::string& account) {
    // Reads the value kept on the product cards, not the ledger, in the same two-decimal form as
    // balance(), so the two strings can be compared directly.
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(stock_value AS REAL)), 0)) FROM products WHERE "
                       "company_id = '" + b.co + "' AND stock_account = '" + account + "'");
  }
  // The lines of one document's journal, "account debit credit" in order.
  std::vector<std::string> journal(const std::string& source_type, const std::string& source_id) {
    std::vector<std::string> out;
    // The entries are counted first and then read one at a time by record_id, because q_text
    // returns a single value. This relies on the entries being numbered from 1 without gaps. A
    // document without a journal gives a count of 0 and an empty vector, which some tests check
    // for.
    const auto n = q_int(b.t, "SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
                              "j.source_type = '" + source_type + "' AND j.source_id = '" + source_id + "'");
    for (int i = 1; i <= n; ++i)
      out.push_back(q_text(b.t, "SELECT e.account_code || ' ' || e.debit || ' ' || e.credit FROM gl_entry e JOIN "
                                "gl_journal j ON j.id = e.journal_pk WHERE j.source_type = '" + source_type +
                                "' AND j.source_id = '" + source_id + "' AND e.record_id = " + std::to_string(i)));
    return out;
  }
  // The STOCK journals of a document's stock rows, "D account C account value" each.
  std::vector<std::string> stock_journals(const std::string& doc_ref) {
    std::vector<std::string> out;
    const auto n = q_int(b.t, "SELECT COUNT(*) FROM stock_ledger WHERE doc_ref = '" + doc_ref + "'");
    for (int i = 0; i < n; ++i) {
      // A stock row's id is the source_id of its STOCK journal. Sorting by rowid keeps the order
      // in which the document's rows were written, and the expected lists depend on it.
      const std::string row = q_text(b.t, "SELECT id FROM stock_ledger WHERE doc_ref = '" + doc_ref +
                                              "' ORDER BY rowid LIMIT 1 OFFSET " + std::to_string(i));
      const auto lines = journal("STOCK", row);
      // A row whose journal is missing or has another shape still adds an entry, such as "(0
      // lines)", so the result keeps one element per stock row and the mismatch shows in the
      // failure message.
      if (lines.size() != 2) {
        out.push_back("(" + std::to_string(lines.size()) + " lines)");
        continue;
      }
      // The first line is taken as the debit and the second as the credit. "301 2000.00 0.00" and
      // "601 0.00 2000.00" become "D301 C601 2000.00", the value being the last field of the
      // second line. With the lines in the other order that field would be 0.00 and the comparison
      // would fail.
      out.push_back("D" + lines[0].substr(0, lines[0].find(' ')) + " C" + lines[1].substr(0, lines[1].find(' ')) +
                    " " + lines[1].substr(lines[1].rfind(' ') + 1));
    }
    return out;
  }
  std::string product(const std::string& name, const std::string& type) {
    return b.product().name(name).type(type).make();
  }
  // Asks the command rather than the table, so the tests see the account the program reports for
  // the product at that moment.
  std::string account_of(const std::string& product_id) {
    return b.ok("get_product", {{"id", product_id}, {"companyId", b.co}})["stockAccount"];
  }
};

TEST_F(ByNature, AProductTakesItsTypesStockAccountAndFollowsItUntilItHasStock) {
  struct Case {
    const char* type;
    const char* account;
  };
  // No mapping has been set for the company yet, so these are the accounts the types start with.
  for (const Case& c : {Case{"marfa", "371"}, Case{"produs_finit", "345"}, Case{"materie_prima", "301"},
                        Case{"material_consumabil", "302"}}) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(account_of(product(std::string("P ") + c.type, c.type)), c.account);
  }

  // The company's own mapping of a type holds for new products and for those
  // without stock; a product whose stock is booked keeps its account.
  const auto booked = product("Booked", "produs_finit"), idle = product("Idle", "produs_finit");
  // This receipt is what sets the two products apart. It debits 345 and credits 711 with 10.00,
  // and it has to come before the mapping changes.
  b.ok("record_stock_receipt", {{"input",
                                 {{"companyId", b.co}, {"productId", booked}, {"entryDate", "2026-03-01"},
                                  {"qty", "1"}, {"unitCost", "10.00"}}}});
  // Its analytic accounts are added to the chart first: a mapping names only accounts of the chart.
  b.ok("seed_standard_accounts", {{"companyId", b.co}});
  for (const auto& [code, name] : {std::pair{"3451", "Produse finite — mobilier"}, std::pair{"7111", "Variația stocurilor — mobilier"}})
    b.ok("create_account", {{"companyId", b.co}, {"input", {{"accountCode", code}, {"accountName", name}}}});
  b.ok("set_account_mapping", {{"companyId", b.co},
                               {"productType", "produs_finit"},
                               {"input",
                                {{"stockAccount", "3451"}, {"expenseAccount", "7111"}, {"incomeAccount", "701"},
                                 {"usesStock", true}, {"retailCapable", false}}}});
  EXPECT_EQ(account_of(product("New", "produs_finit")), "3451");
  // This product was created before the mapping was set and still shows the new account, so
  // without stock the account is not fixed at creation.
  EXPECT_EQ(account_of(idle), "3451");
  EXPECT_EQ(account_of(booked), "345");
  // Its own account pairs by its class: 345 with 711.
  EXPECT_EQ(balance("711"), "-10.00");
  // Removing the mapping brings the product without stock back to 345.
  b.ok("reset_account_mapping", {{"companyId", b.co}, {"productType", "produs_finit"}});
  EXPECT_EQ(account_of(idle), "345");

  // A change of type moves the account while no stock row holds it.
  b.ok("update_product", {{"id", idle}, {"companyId", b.co}, {"input", {{"productType", "materie_prima"}}}});
  EXPECT_EQ(account_of(idle), "301");
  // The type changes to goods, but the product has a stock row, so its account stays 345 and not
  // 371. The 10.00 already booked stays there too.
  b.ok("update_product", {{"id", booked}, {"companyId", b.co}, {"input", {{"productType", "marfa"}}}});
  EXPECT_EQ(account_of(booked), "345");
  EXPECT_EQ(balance("345"), "10.00");
}

TEST_F(ByNature, AManufacturersStockDocumentsAreBookedOnTheAccountsOfWhatTheyMove) {
  const auto wood = product("Lemn", "materie_prima"), glue = product("Adeziv", "material_consumabil");
  const auto goods = product("Marfă", "marfa");
  const auto table = b.product().name("Masă").type("produs_finit").price("500.00").make();

  // Reception without an invoice: stock against the type's expense, then 408.
  const auto nir = b.nir()
                       .supplier("Furnizor SRL", "RO16341004")
                       .line(wood, "100", "20.00")
                       .line(glue, "10", "5.00")
                       .line(goods, "4", "50.00")
                       .date("2026-03-02")
                       .make();
  EXPECT_EQ(stock_journals(nir), (std::vector<std::string>{"D301 C601 2000.00", "D302 C602 50.00",
                                                           "D371 C607 200.00"}));
  // The reception leaves two sets of entries: the STOCK journals debit stock and credit the
  // expense accounts, and this NIR journal debits the same expenses against 408. Together they
  // leave 601, 602 and 607 at zero and the stock owed on 408.
  const auto note = journal("NIR", nir);
  // The debit lines are compared as a multiset, so their order does not matter; just the 408 line
  // is expected in a fixed place, the last. Its amount is 2000.00 + 50.00 + 200.00.
  EXPECT_EQ(std::multiset<std::string>(note.begin(), note.end() - 1),
            (std::multiset<std::string>{"601 2000.00 0.00", "602 50.00 0.00", "607 200.00 0.00"}));
  EXPECT_EQ(note.back(), "408 0.00 2250.00");

  // Production: the materials are consumed (601 = 301, 602 = 302) and the
  // finished product enters at its cost (345 = 711).
  const auto order = b.production().product(table).component(wood, "5").component(glue, "1").quantity("4")
                         .date("2026-03-10").make();
  // Component quantities are per piece: four tables take 20 wood at 20.00 and 4 glue at 5.00, so
  // 400.00 + 20.00 = 420.00 enters on 345, or 105.00 a table. The later cost figures rest on this
  // unit cost.
  EXPECT_EQ(stock_journals(order), (std::vector<std::string>{"D601 C301 400.00", "D602 C302 20.00",
                                                             "D345 C711 420.00"}));

  // A transfer between locations moves no account.
  const auto second = b.warehouse_builder().code("MAG2").name("Depozit 2").make();
  const auto moved = b.ok("transfer_stock", {{"companyId", b.co},
                                             {"input",
                                              {{"productId", table}, {"fromGestiuneId", b.warehouse()},
                                               {"toGestiuneId", second}, {"transferDate", "2026-03-11"},
                                               {"qty", "1"}}}})["id"];
  // STOCK journals are filed under stock row ids, so the transfer's id is first turned into the
  // ids of its rows.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'STOCK' AND source_id IN (SELECT id "
                       "FROM stock_ledger WHERE doc_ref = '" + std::string(moved) + "')"),
            0);

  // A delivery note of the finished product: sold on 701, its cost out of 345 on 711.
  const auto aviz = b.aviz().line(table, "2", "500.00").date("2026-03-12").make();
  // Two tables at 500.00 make 1000.00, plus 210.00 VAT, so 418 gets 1210.00. The VAT waits on 4428
  // until an invoice covers the note.
  EXPECT_EQ(journal("AVIZ", aviz), (std::vector<std::string>{"418 1210.00 0.00", "701 0.00 1000.00",
                                                             "4428 0.00 210.00"}));
  // The cost side is a journal of its own: two tables at the 105.00 they cost to make, not at the
  // selling price.
  EXPECT_EQ(journal("AVIZ_COGS", aviz), (std::vector<std::string>{"711 210.00 0.00", "345 0.00 210.00"}));
  EXPECT_EQ(b.ok("get_aviz", {{"companyId", b.co}, {"avizId", aviz}})["lines"][0]["revenueKind"], "product");

  // Stock-taking: wood short by 5, glue over by 1, each against its own expense.
  const std::string session = b.ok("create_inventory_session", {{"input",
                                                                 {{"companyId", b.co},
                                                                  {"referenceDate", "2026-03-31"},
                                                                  {"fiscalYear", 2026}}}})["id"];
  for (const auto& l : b.ok("prefill_inventory_session", {{"sessionId", session}, {"companyId", b.co}})) {
    // The count starts as the quantity on the books, so products other than wood and glue show no
    // difference.
    std::string counted = l["qtyScriptic"];
    // The books hold 100 − 20 = 80 wood, so 75 is 5 short, worth 100.00. For glue they hold 10 − 4
    // = 6, so 7 is one over, worth 5.00.
    if (l["productId"] == wood) counted = "75";
    if (l["productId"] == glue) counted = "7";
    b.ok("update_inventory_line_faptic", {{"input",
                                           {{"lineId", l["id"]}, {"sessionId", session}, {"companyId", b.co},
                                            {"qtyFaptic", counted}}}});
  }
  // Finalising comes first and posting the differences second; the INVENTORY journal is read after
  // both.
  b.ok("finalize_inventory_session", {{"sessionId", session}, {"companyId", b.co}});
  b.ok("post_inventory_diffs", {{"sessionId", session}, {"companyId", b.co}});
  // A shortage credits stock and debits the expense, a surplus does the reverse. The lines are
  // expected in order of account code.
  EXPECT_EQ(journal("INVENTORY", session), (std::vector<std::string>{"301 0.00 100.00", "302 5.00 0.00",
                                                                     "601 100.00 0.00", "602 0.00 5.00"}));

  // Every stock account holds what its stock is worth.
  for (const char* account : {"301", "302", "345", "371"}) {
    SCOPED_TRACE(account);
    // For 302, for example, the ledger gives 50.00 − 20.00 + 5.00 = 35.00, and the 7 pieces
    // counted at 5.00 are worth the same.
    EXPECT_EQ(balance(account), stock_value(account));
  }
  // 2000.00 received, less 400.00 used in production and 100.00 missing at the count.
  EXPECT_EQ(balance("301"), "1500.00");
  // Two of the four tables are left, one of them in the second warehouse; the transfer has not
  // changed the account's total.
  EXPECT_EQ(balance("345"), "210.00");
  EXPECT_EQ(balance("711"), "-210.00");
  // The expense accounts hold what was consumed: the receptions netted out.
  EXPECT_EQ(balance("601"), "500.00");
  // 20.00 used in production less the 5.00 surplus.
  EXPECT_EQ(balance("602"), "15.00");
  EXPECT_EQ(balance("607"), "0.00");
  EXPECT_EQ(balance("408"), "-2250.00");
  EXPECT_EQ(balance("371"), "200.00");
}

// The income account of a type's mapping is the note's revenue account as it
// stands on the card, whatever revenue kind it falls under: an analytic 7015
// for finished products, 708 for goods. The invoice that covers the note then
// moves only 418 and 4428.
TEST_F(ByNature, ADeliveryNoteSellsOnTheIncomeAccountOfItsProductsTypeMapping) {
  b.ok("seed_standard_accounts", {{"companyId", b.co}});
  b.ok("create_account", {{"companyId", b.co}, {"input", {{"accountCode", "7015"}, {"accountName", "Venituri din vânzarea mobilierului"}}}});
  // The stock and expense accounts are the ones the type has anyway; the income account is what
  // this mapping changes.
  b.ok("set_account_mapping", {{"companyId", b.co},
                               {"productType", "produs_finit"},
                               {"input",
                                {{"stockAccount", "345"}, {"expenseAccount", "711"}, {"incomeAccount", "7015"},
                                 {"usesStock", true}, {"retailCapable", false}}}});
  b.ok("set_account_mapping", {{"companyId", b.co},
                               {"productType", "marfa"},
                               {"input",
                                {{"stockAccount", "371"}, {"expenseAccount", "607"}, {"incomeAccount", "708"},
                                 {"usesStock", true}, {"retailCapable", true}}}});
  const auto table = b.product().name("Masă").type("produs_finit").price("500.00").make();
  const auto goods = b.product().name("Marfă").type("marfa").price("100.00").make();
  // Five pieces of each come in, enough for the two and three delivered below, at unit costs well
  // under the selling prices so that cost and revenue cannot be confused.
  for (const auto& [p, cost] : {std::pair{table, "105.00"}, std::pair{goods, "60.00"}})
    b.ok("record_stock_receipt", {{"input",
                                   {{"companyId", b.co}, {"productId", p}, {"entryDate", "2026-03-01"},
                                    {"qty", "5"}, {"unitCost", cost}, {"gestiuneId", b.warehouse()}}}});
  const auto note = b.aviz().line(table, "2", "500.00").line(goods, "3", "100.00").date("2026-03-12").make();
  // The net amounts are 1000.00 and 300.00, VAT at 21 % is 273.00, and 418 takes the sum, 1573.00.
  EXPECT_EQ(journal("AVIZ", note), (std::vector<std::string>{"418 1573.00 0.00", "708 0.00 300.00",
                                                             "7015 0.00 1000.00", "4428 0.00 273.00"}));
  // Costs follow the receipts: 2 × 105.00 = 210.00 for the tables and 3 × 60.00 = 180.00 for the
  // goods, each pair on its own type's accounts.
  EXPECT_EQ(journal("AVIZ_COGS", note), (std::vector<std::string>{"711 210.00 0.00", "345 0.00 210.00",
                                                                  "607 180.00 0.00", "371 0.00 180.00"}));
  // Quantities and prices repeat the note's, so that the invoice clears 418 and 4428 exactly. The
  // revenue kinds are the general ones, product and goods, which makes the zero balances on 701
  // and 707 at the end meaningful.
  books::Line tables{.name = "Masă", .quantity = "2", .unit_price = "500.00", .revenue_kind = "product"};
  books::Line sold{.name = "Marfă", .quantity = "3", .unit_price = "100.00", .revenue_kind = "goods"};
  const auto invoice = b.invoice().line(tables).line(sold).date("2026-03-13").make();
  // The invoice is tied to the note before the ledger is generated, so the generation can book it
  // against the note's 418 and 4428 instead of as new revenue.
  b.ok("convert_aviz_to_invoice", {{"companyId", b.co}, {"avizId", note}, {"invoiceId", invoice}});
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(balance("4111"), "1573.00");
  EXPECT_EQ(balance("418"), "0.00");
  EXPECT_EQ(balance("4428"), "0.00");
  // The 273.00 of VAT has moved from 4428 to 4427, and the customer's debt from 418 to 4111.
  EXPECT_EQ(balance("4427"), "-273.00");
  EXPECT_EQ(balance("7015"), "-1000.00");
  EXPECT_EQ(balance("708"), "-300.00");
  for (const char* account : {"701", "707"}) EXPECT_EQ(balance(account), "0.00") << account;
}

// ---- purchases --------------------------------------------------------------------

struct Purchases : ByNature {
  // Gives one "name account source" group per line, joined by commas. The last word tells where
  // the account came from: product, supplier, default or chosen.
  std::string lines_of(const std::string& received) {
    std::string out;
    for (const auto& l : b.ok("list_received_invoice_lines", {{"id", received}, {"companyId", b.co}}))
      out += std::string(out.empty() ? "" : ", ") + l["name"].get<std::string>() + " " +
             l["account"].get<std::string>() + " " + l["accountSource"].get<std::string>();
    return out;
  }
  // Returns the reply as it is, refused or not, because some tests check the refusal; b.ok would
  // fail the test there. Positions count from 1.
  cmd::Reply choose(const std::string& received, int position, const Json& account) {
    return b.t.call("set_received_line_account",
                    {{"companyId", b.co}, {"id", received}, {"position", position}, {"account", account}});
  }
};

TEST_F(Purchases, EachLineIsBookedOnItsProductTheSuppliersAccountOrTheOneChosenOnThePage) {
  // The product exists before the invoice arrives, and the line with the same name is then booked
  // on its account.
  const auto wood = product("Lemn", "materie_prima");
  const auto landlord = b.partner().supplier().name("Imobiliara SRL").cui("RO14399840")
                            .set("defaultExpenseAccount", " 612 ").make();
  // The account was entered with spaces around it and is stored without them.
  EXPECT_EQ(b.ok("get_contact", {{"id", landlord}, {"companyId", b.co}})["defaultExpenseAccount"], "612");

  // The third line is at 11 % and the others at 21 %, so the journal must keep two VAT groups
  // apart.
  const auto mixed = b.received().number("FZ-1").date("2026-03-03")
                         .line("Lemn", "1000.00").line("Transport marfă", "200.00").line("Diverse", "50.00", "11")
                         .make();
  const auto rent = b.received().from("RO14399840", "Imobiliara SRL").number("CH-3").date("2026-03-04")
                        .line("Chirie martie", "3000.00").make();
  EXPECT_EQ(lines_of(mixed), "Lemn 601 product, Transport marfă 607 default, Diverse 607 default");
  EXPECT_EQ(lines_of(rent), "Chirie martie 612 supplier");

  // The page's choice, before the month is generated: the generation books it.
  ASSERT_TRUE(choose(mixed, 2, "624").ok);
  b.generate_ledger("2026-03-01", "2026-03-31");
  // The 11 % group comes first: 50.00 with 5.50 VAT. The 21 % group follows, with 252.00 on
  // 1000.00 + 200.00. The supplier is owed 1250.00 + 257.50 = 1507.50, and the transport already
  // stands on the chosen 624.
  EXPECT_EQ(journal("RECEIVED_INVOICE", mixed),
            (std::vector<std::string>{"607 50.00 0.00", "4426 5.50 0.00", "601 1000.00 0.00", "624 200.00 0.00",
                                      "4426 252.00 0.00", "401 0.00 1507.50"}));
  EXPECT_EQ(journal("RECEIVED_INVOICE", rent),
            (std::vector<std::string>{"612 3000.00 0.00", "4426 630.00 0.00", "401 0.00 3630.00"}));

  // A choice after the generation books the invoice again at once.
  ASSERT_TRUE(choose(mixed, 3, "628").ok);
  // Element 0 is the 11 % line, which moved from 607 to 628 without another call to
  // generate_ledger.
  EXPECT_EQ(journal("RECEIVED_INVOICE", mixed)[0], "628 50.00 0.00");
  EXPECT_EQ(lines_of(mixed), "Lemn 601 product, Transport marfă 624 chosen, Diverse 628 chosen");

  // Accounts no purchase is booked on, or that the chart lacks, are refused with the field's name.
  for (const char* bad : {"401", "5311", "7xx", "6999"}) {
    SCOPED_TRACE(bad);
    const auto r = choose(mixed, 3, bad);
    ASSERT_FALSE(r.ok);
    EXPECT_NE(compact(r.value).find("Cont de cheltuială"), std::string::npos) << compact(r.value);
  }
  // The four refusals have left the earlier booking as it was.
  EXPECT_EQ(journal("RECEIVED_INVOICE", mixed)[0], "628 50.00 0.00");

  // With March locked the choice is refused and nothing changes.
  ASSERT_TRUE(b.t.call("lock_period", {{"companyId", b.co}, {"period", "2026-03"}, {"note", "D300"}}).ok);
  const auto r = choose(mixed, 2, "625");
  ASSERT_FALSE(r.ok);
  EXPECT_NE(compact(r.value).find("Perioada martie 2026 este blocată"), std::string::npos) << compact(r.value);
  // The refused 625 was not stored on the line either, so a later generation would not pick it up.
  EXPECT_EQ(lines_of(mixed), "Lemn 601 product, Transport marfă 624 chosen, Diverse 628 chosen");
}

TEST_F(Purchases, AMatchedRawMaterialIsBoughtOn601AndItsReceptionNeedsNoReclassification) {
  const auto wood = product("Lemn", "materie_prima");
  const auto goods = product("Marfă", "marfa");
  const auto invoice = b.received().number("FZ-9").date("2026-03-03")
                           .line("Lemn", "1000.00").line("Cuie", "100.00").make();
  // "Cuie" is no product of the company until the user says it is the goods.
  ASSERT_TRUE(b.t.call("set_received_line_product",
                       {{"companyId", b.co}, {"id", invoice}, {"position", 2}, {"productId", goods}}).ok);
  // of_received ties the note to the invoice. Its values match the invoice lines: 50 × 20.00 =
  // 1000.00 and 10 × 10.00 = 100.00.
  const auto nir = b.nir().of_received(invoice).line(wood, "50", "20.00").line(goods, "10", "10.00")
                       .date("2026-03-03").make();
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(journal("RECEIVED_INVOICE", invoice),
            (std::vector<std::string>{"601 1000.00 0.00", "607 100.00 0.00", "4426 231.00 0.00",
                                      "401 0.00 1331.00"}));
  EXPECT_EQ(stock_journals(nir), (std::vector<std::string>{"D301 C601 1000.00", "D371 C607 100.00"}));
  // The invoice already debits 601 and 607 against 401, so the note adds no entries on 408. The
  // stock journals then credit those expenses, which is why 601 ends at zero below.
  EXPECT_TRUE(journal("NIR", nir).empty());
  EXPECT_EQ(balance("301"), "1000.00");
  EXPECT_EQ(balance("601"), "0.00");
  EXPECT_EQ(balance("401"), "-1331.00");
}

// ---- one manufacturer's month ------------------------------------------------------

TEST_F(Purchases, AManufacturersMonthLandsEachFigureOnItsOwnAccount) {
  const auto wood = product("Lemn", "materie_prima");
  const auto goods = b.product().name("Marfă").type("marfa").price("100.00").make();
  const auto table = b.product().name("Masă").type("produs_finit").price("500.00").make();
  b.partner().supplier().name("Imobiliara SRL").cui("RO14399840").set("defaultExpenseAccount", "612").make();

  // Bought: raw material and goods (matched to their products by name), and a transport chosen on the page.
  const auto bought = b.received().number("FZ-1").date("2026-03-02")
                          .line("Lemn", "2000.00").line("Marfă", "400.00").line("Transport marfă", "200.00").make();
  // The choice is made before the ledger is generated, so the transport lands on 624 and not on
  // the default 607.
  ASSERT_TRUE(choose(bought, 3, "624").ok);
  const auto rent = b.received().from("RO14399840", "Imobiliara SRL").number("CH-3").date("2026-03-03")
                        .line("Chirie martie", "3000.00").make();
  // The transport line is not received into stock: 2000.00 of wood and 400.00 of goods are.
  b.nir().of_received(bought).line(wood, "100", "20.00").line(goods, "8", "50.00").date("2026-03-02").make();

  // Made: four tables of five pieces of wood each.
  b.production().product(table).component(wood, "5").quantity("4").date("2026-03-10").make();
  // Delivered and invoiced: two tables and three goods.
  const auto note = b.aviz().line(table, "2", "500.00").line(goods, "3", "100.00").date("2026-03-12").make();
  books::Line tables{.name = "Masă", .quantity = "2", .unit_price = "500.00", .revenue_kind = "product"};
  books::Line sold{.name = "Marfă", .quantity = "3", .unit_price = "100.00", .revenue_kind = "goods"};
  const auto invoice = b.invoice().line(tables).line(sold).date("2026-03-13").make();
  // As in the test of the income mapping, the link comes before the generation; 418 and 4428 must
  // end at zero.
  b.ok("convert_aviz_to_invoice", {{"companyId", b.co}, {"avizId", note}, {"invoiceId", invoice}});
  b.generate_ledger("2026-03-01", "2026-03-31");

  std::map<std::string, std::string> closing;
  const auto tb = b.ok("trial_balance", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  for (const auto& r : tb["rows"]) {
    // The decimal type keeps the subtraction exact. Debit minus credit gives the same sign rule as
    // balance().
    const auto d = support::parse_decimal_or_zero(r["closingDebit"].get<std::string>());
    const auto c = support::parse_decimal_or_zero(r["closingCredit"].get<std::string>());
    closing[r["accountCode"]] = (d - c).to_fixed(2);
  }
  // Four tables use 20 wood, 400.00, so a table costs 100.00: 301 keeps 1600.00, 345 two tables
  // and 371 five goods at 50.00. On 401 stand 2600.00 + 546.00 and 3000.00 + 630.00, together
  // 6776.00. The 150.00 on 607 is the cost of the three goods sold.
  const std::map<std::string, std::string> want = {
      {"301", "1600.00"},  {"345", "200.00"},   {"371", "250.00"},  {"401", "-6776.00"}, {"4111", "1573.00"},
      {"4426", "1176.00"}, {"4427", "-273.00"}, {"601", "400.00"},  {"607", "150.00"},   {"612", "3000.00"},
      {"624", "200.00"},   {"701", "-1000.00"}, {"707", "-300.00"}, {"711", "-200.00"}};
  // Looking up a code the trial balance lacks gives an empty string, so a missing account fails
  // the comparison under its own name.
  for (const auto& [account, figure] : want) EXPECT_EQ(closing[account], figure) << account;
  // An account at zero may be absent from the trial balance or listed with 0.00; both are
  // accepted.
  EXPECT_EQ(closing.count("418") ? closing["418"] : "0.00", "0.00");
  EXPECT_EQ(closing.count("4428") ? closing["4428"] : "0.00", "0.00");
  EXPECT_TRUE(tb["balanced"].get<bool>());
  // The stock is worth what its accounts hold.
  EXPECT_EQ(q_text(b.t, "SELECT printf('%.2f', SUM(CAST(stock_value AS REAL))) FROM products WHERE company_id = '" +
                            b.co + "'"),
            "2050.00");

  // Revenue and expense lines go into one map by account code, so it does not matter in which list
  // 711 appears. The amounts are expected as positive figures: the −200.00 closing balance of 711
  // reads 200.00 here.
  const auto pnl = b.ok("profit_and_loss", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  std::map<std::string, std::string> lines;
  for (const auto& l : pnl["revenueLines"]) lines[l["code"]] = l["amount"];
  for (const auto& l : pnl["expenseLines"]) lines[l["code"]] = l["amount"];
  for (const auto& [code, amount] : std::map<std::string, std::string>{{"701", "1000.00"}, {"707", "300.00"},
                                                                        {"711", "200.00"}, {"601", "400.00"},
                                                                        {"607", "150.00"}, {"612", "3000.00"},
                                                                        {"624", "200.00"}})
    EXPECT_EQ(lines[code], amount) << code;

  const auto saft = b.t.call("preview_saft_official_xml",
                             {{"params", {{"companyId", b.co}, {"year", 2026}, {"month", 3}, {"quarter", nullptr}, {"destPath", ""}}}});
  // On a refusal the value need not be the XML text, so the test stops here before reading it as a
  // string.
  ASSERT_TRUE(saft.ok) << compact(saft.value);
  const std::string xml = saft.value.get<std::string>();
  // The code is searched together with its enclosing element, so the same digits inside an amount
  // or a longer account code do not count as a match.
  for (const char* account : {"301", "345", "371", "601", "607", "612", "624", "701", "707", "711"})
    EXPECT_NE(xml.find(std::string("<AccountID>") + account + "</AccountID>"), std::string::npos) << account;
  (void)rent;
}

}  // namespace
