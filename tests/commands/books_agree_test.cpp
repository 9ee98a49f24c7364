// What the books say in two places says the same: the inventory register and
// the stock accounts after a count, the stock card and the ledger of a
// product's opening stock, a delivery note and the invoice linked to it, a
// month's sales in the VAT summary, the sales journal, the return and the ledger.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"

using namespace tavorin;
using fixture::q_text;

namespace {

struct Agree : ::testing::Test {
  books::Books b;
  std::string balance(const std::string& account) {
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                       "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                       "' AND e.account_code = '" + account + "'");
  }
  std::string product(const std::string& name, const std::string& method, const std::string& type = "marfa") {
    const std::string id = b.product().name(name).type(type).make();
    const std::string account = b.ok("get_product", {{"id", id}, {"companyId", b.co}})["stockAccount"];
    b.ok("set_stock_valuation", {{"companyId", b.co}, {"productId", id}, {"method", method}, {"stockAccount", account}});
    return id;
  }
  void move(bool in, const std::string& p, const std::string& date, const std::string& qty,
            const std::string& cost = "") {
    Json input = {{"companyId", b.co}, {"productId", p}, {"entryDate", date}, {"qty", qty}};
    if (in) input["unitCost"] = cost;
    b.ok(in ? "record_stock_receipt" : "record_stock_issue", {{"input", input}});
  }
  // A count of every product on the date, at the quantities given (the book quantity for the others).
  std::string count(const std::string& date, const std::map<std::string, std::string>& counted) {
    const std::string s = b.ok("create_inventory_session",
                               {{"input", {{"companyId", b.co}, {"referenceDate", date}, {"fiscalYear", 2026}}}})["id"];
    for (const auto& l : b.ok("prefill_inventory_session", {{"sessionId", s}, {"companyId", b.co}})) {
      const auto it = counted.find(l["productId"].get<std::string>());
      b.ok("update_inventory_line_faptic",
           {{"input",
             {{"lineId", l["id"]}, {"sessionId", s}, {"companyId", b.co},
              {"qtyFaptic", it == counted.end() ? l["qtyScriptic"].get<std::string>() : it->second}}}});
    }
    b.ok("finalize_inventory_session", {{"sessionId", s}, {"companyId", b.co}});
    b.ok("post_inventory_diffs", {{"sessionId", s}, {"companyId", b.co}});
    return s;
  }
};

TEST_F(Agree, TheInventoryRegisterEndsWhereTheStockAccountsEnd) {
  const auto a = product("A", "CMP"), fifo = product("B", "FIFO"), lifo = product("C", "LIFO"), d = product("D", "CMP");
  const auto raw = product("E", "FIFO", "materie_prima");
  move(true, a, "2026-03-01", "3", "3.34");
  move(true, fifo, "2026-03-01", "10", "4.00");
  move(true, fifo, "2026-03-02", "10", "5.00");
  move(false, fifo, "2026-03-03", "5");
  move(true, lifo, "2026-03-01", "4", "2.50");
  move(true, d, "2026-03-01", "1", "10.00");
  move(true, d, "2026-03-02", "2", "10.01");
  move(true, raw, "2026-03-01", "2", "7.00");
  move(true, raw, "2026-03-02", "1", "8.00");
  const auto s = count("2026-03-31", {{a, "4"}, {fifo, "13"}, {d, "2"}, {raw, "2"}});

  // Each line's counted value is the stock's value once its difference is posted.
  std::map<std::string, std::string> counted;
  for (const auto& l : b.ok("list_inventory_lines", {{"sessionId", s}, {"companyId", b.co}}))
    counted[l["itemName"]] = l["valueInventar"];
  EXPECT_EQ(counted, (std::map<std::string, std::string>{
                         {"A", "13.36"}, {"B", "62.00"}, {"C", "10.00"}, {"D", "20.01"}, {"E", "15.00"}}));
  EXPECT_EQ(balance("371"), "105.37");
  EXPECT_EQ(balance("301"), "15.00");
  std::map<std::string, std::string> registered;
  for (const auto& r : b.ok("list_registru_inventar", {{"companyId", b.co}, {"fiscalYear", 2026}}))
    registered[r["recapText"]] = r["valueInventar"];
  EXPECT_EQ(registered, (std::map<std::string, std::string>{{"Stoc ct. 301 (inventariere 2026-03-31)", "15.00"},
                                                            {"Stoc ct. 371 (inventariere 2026-03-31)", "105.37"}}));
}

TEST_F(Agree, AnInitialQuantityIsAnOpeningReceiptOnTheCardAndInTheStockAccount) {
  const auto made = b.ok("create_product", {{"companyId", b.co},
                                            {"input",
                                             {{"name", "Șurub"}, {"productType", "marfa"}, {"stockQty", "2000"},
                                              {"stockUnitCost", "0.25"}, {"stockDate", "2026-03-01"}}}});
  const std::string id = made["id"];
  EXPECT_EQ(made["stockQty"], "2000.000000");
  const auto card = b.ok("stock_ledger", {{"companyId", b.co}, {"productId", id}, {"gestiuneId", nullptr}});
  ASSERT_EQ(card.size(), 1u);
  EXPECT_EQ(card[0]["docType"], "STOC_INITIAL");
  EXPECT_EQ(card[0]["value"], "500.00");
  EXPECT_EQ(balance("371"), "500.00");

  // A reception adds to it.
  b.nir().line(id, "2000", "0.30").date("2026-03-05").make();
  EXPECT_EQ(b.ok("get_product", {{"id", id}, {"companyId", b.co}})["stockQty"], "4000.000000");
  EXPECT_EQ(balance("371"), "1100.00");

  // An edit that keeps the quantity is taken; one that changes it is refused, nothing stored.
  b.ok("update_product", {{"id", id}, {"companyId", b.co}, {"input", {{"name", "Șurub M8"}, {"stockQty", "4000"}}}});
  const auto r = b.t.call("update_product", {{"id", id}, {"companyId", b.co}, {"input", {{"stockQty", "5000"}}}});
  ASSERT_FALSE(r.ok);
  EXPECT_NE(compact(r.value).find("Stoc (cantitate)"), std::string::npos) << compact(r.value);
  EXPECT_EQ(b.ok("get_product", {{"id", id}, {"companyId", b.co}})["stockQty"], "4000.000000");

  // A quantity without its cost, a negative one, or stock of a service: refused, no product made.
  const auto before = fixture::q_int(b.t, "SELECT COUNT(*) FROM products");
  for (const Json& input : {Json{{"name", "X"}, {"stockQty", "10"}},
                            Json{{"name", "X"}, {"stockQty", "-1"}, {"stockUnitCost", "1"}},
                            Json{{"name", "X"}, {"stockQty", "1e3"}, {"stockUnitCost", "1"}},
                            Json{{"name", "X"}, {"stockQty", "3"}, {"stockUnitCost", "-2"}},
                            Json{{"name", "X"}, {"productType", "serviciu"}, {"stockQty", "3"}, {"stockUnitCost", "2"}}}) {
    SCOPED_TRACE(compact(input));
    const auto refused = b.t.call("create_product", {{"companyId", b.co}, {"input", input}});
    ASSERT_FALSE(refused.ok);
    const std::string text = compact(refused.value);
    EXPECT_TRUE(text.find("Stoc (cantitate)") != std::string::npos ||
                text.find("Cost unitar stoc inițial") != std::string::npos)
        << text;
  }
  EXPECT_EQ(fixture::q_int(b.t, "SELECT COUNT(*) FROM products"), before);
}

// Linked and unlinked at random: a link refused when the invoice says
// another thing; a linked invoice opened again (devalidated), then deleted or
// validated again, or cancelled by a credit note. After every step the VAT
// the ledger collected (4427) is the VAT report's and D300's, and a note
// without its invoice keeps its VAT on 4428.
TEST_F(Agree, LinkedAndUnlinkedDeliveryNotesLeaveTheLedgerTheVatReportAndD300Agreeing) {
  std::mt19937 rng(20260315);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::string> products;
  for (int i = 0; i < 4; ++i) products.push_back(b.product().name("Articol " + std::to_string(i)).make());
  const auto agree = [&](const std::string& step) {
    SCOPED_TRACE(step);
    b.generate_ledger("2026-03-01", "2026-03-31");
    const auto report =
        b.ok("generate_vat_report", {{"companyId", b.co}, {"dateFrom", "2026-03-01"}, {"dateTo", "2026-03-31"}});
    const auto d300 = b.ok("compute_d300", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
    const auto sum = [&](const std::string& sql) { return support::parse_decimal_or_zero(q_text(b.t, sql)).to_fixed(2); };
    const std::string collected = sum(
        "SELECT printf('%.2f', COALESCE(SUM(CAST(e.credit AS REAL) - CAST(e.debit AS REAL)), 0)) FROM gl_entry e "
        "JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co + "' AND e.account_code = '4427'");
    EXPECT_EQ(support::parse_decimal_or_zero(report["totalVat"].get<std::string>()).to_fixed(2), collected);
    EXPECT_EQ(support::parse_decimal_or_zero(d300["totalVat"].get<std::string>()).to_fixed(2), collected)
        << compact(d300);
    // 4428 holds the VAT of the issued notes that no invoice covers, and nothing else.
    const std::string pending = sum("SELECT printf('%.2f', COALESCE(SUM(CAST(vat_amount AS REAL)), 0)) FROM avize WHERE "
                                    "company_id = '" + b.co + "' AND status = 'ISSUED'");
    EXPECT_EQ(sum("SELECT printf('%.2f', COALESCE(SUM(CAST(e.credit AS REAL) - CAST(e.debit AS REAL)), 0)) FROM "
                  "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                  "' AND e.account_code = '4428'"),
              pending);
  };
  // The credit notes are dated the month's last day.
  b.on("2026-03-31");
  int linked = 0, refused = 0, unlinked = 0;
  for (int pair = 0; pair < 14; ++pair) {
    SCOPED_TRACE(pair);
    const std::string day = "2026-03-" + std::string(pair + 2 < 10 ? "0" : "") + std::to_string(pair + 2);
    auto note = b.aviz().date(day);
    auto invoice = b.invoice().date(day);
    const bool differ = pick(0, 3) == 0;
    const int lines = pick(1, 3);
    for (int l = 0; l < lines; ++l) {
      const std::string qty = std::to_string(pick(1, 20));
      const int units = pick(1, 500), cents = pick(10, 99);
      const std::string price = std::to_string(units) + "." + std::to_string(cents);
      const std::string rate = pick(0, 1) ? "21" : "11";
      note.line(products[static_cast<std::size_t>(pick(0, 3))], qty, price, rate);
      books::Line il;
      il.name = "Marfă";
      il.quantity = qty;
      il.unit_price = differ && l == 0 ? std::to_string(units + 1) + "." + std::to_string(cents) : price;
      il.vat_rate = rate;
      il.unit = "H87";
      invoice.line(il);
    }
    const std::string n = note.make();
    const std::string inv = invoice.marked();
    const auto status = [&] { return b.ok("get_aviz", {{"companyId", b.co}, {"avizId", n}})["aviz"]["status"]; };
    const auto r = b.t.call("convert_aviz_to_invoice", {{"companyId", b.co}, {"avizId", n}, {"invoiceId", inv}});
    if (differ) {
      ASSERT_FALSE(r.ok);
      EXPECT_NE(compact(r.value).find("nu acoperă liniile lui"), std::string::npos) << compact(r.value);
      EXPECT_EQ(status(), "ISSUED");
      ++refused;
      agree("refused");
      continue;
    }
    ASSERT_TRUE(r.ok) << compact(r.value);
    EXPECT_EQ(status(), "INVOICED");
    ++linked;
    agree("linked");
    switch (pick(0, 4)) {
      case 0:  // stays linked
        break;
      case 1:  // opened again: the note is unlinked, its sale back on 418 / 4428
        b.ok("devalidate_invoice", {{"invoiceId", inv}, {"companyId", b.co}});
        EXPECT_EQ(status(), "ISSUED");
        ++unlinked;
        agree("devalidated");
        break;
      case 2:  // opened again and deleted
        b.ok("devalidate_invoice", {{"invoiceId", inv}, {"companyId", b.co}});
        b.ok("delete_invoice", {{"id", inv}, {"companyId", b.co}});
        EXPECT_EQ(status(), "ISSUED");
        ++unlinked;
        agree("deleted");
        break;
      case 3:  // opened again, validated again and linked again
        b.ok("devalidate_invoice", {{"invoiceId", inv}, {"companyId", b.co}});
        agree("devalidated");
        b.mark_validated(inv);
        b.ok("convert_aviz_to_invoice", {{"companyId", b.co}, {"avizId", n}, {"invoiceId", inv}});
        EXPECT_EQ(status(), "INVOICED");
        agree("linked again");
        break;
      case 4:  // cancelled by a credit note
        b.storno(inv, "Retur", false);
        agree("credited");
        break;
    }
  }
  EXPECT_GT(linked, 0);
  EXPECT_GT(refused, 0);
  EXPECT_GT(unlinked, 0);
}

// One month of sales, one figure: what the VAT summary, the sales journal (on
// the screen and in its file), the return and the ledger count are the same
// invoices in lei. An invoice still at ANAF is counted (the ledger posts it and
// the return declares it), a foreign one at its own rate, a draft nowhere.
TEST_F(Agree, OneMonthOfSalesIsOneFigureInEveryReport) {
  const std::string from = "2026-12-01", to = "2026-12-31";
  b.invoice().line("Servicii", "1000.00", "21").date("2026-12-02").make();
  const std::string at_anaf = b.invoice().line("Servicii", "1950.00", "21").date("2026-12-10").draft();
  books::submit(b, at_anaf);
  ASSERT_EQ(b.ok("get_invoice", {{"id", at_anaf}, {"companyId", b.co}})["invoice"]["status"], "SUBMITTED");
  b.invoice().to(books::eu_customer(b)).line(books::Line{"Livrare UE", "1", "950.00", "0", "K"})
      .currency("EUR", "5.0000").date("2026-12-15").make();
  b.invoice().line("Servicii", "500.00", "21").date("2026-12-20").draft();
  b.generate_ledger(from, to);

  // By hand: net 1,000.00 + 1,950.00 + 950 EUR × 5.0000 = 4,750.00 → 7,700.00;
  // VAT 21 % of 1,000.00 and of 1,950.00 (art. 291(1)(a) Cod fiscal) = 210.00 + 409.50 = 619.50;
  // the intra-Community delivery carries none (art. 294(2)(a)).
  const auto dec = [](const Json& j) { return support::parse_decimal_or_zero(j.get<std::string>()).to_fixed(2); };
  const Json summary = b.ok("generate_vat_report", {{"companyId", b.co}, {"dateFrom", from}, {"dateTo", to}});
  EXPECT_EQ(summary["invoiceCount"], 3);
  EXPECT_EQ(dec(summary["totalBase"]), "7700.00");
  EXPECT_EQ(dec(summary["totalVat"]), "619.50");
  const Json journal = b.ok("compute_sales_journal", {{"companyId", b.co}, {"dateFrom", from}, {"dateTo", to}});
  ASSERT_EQ(journal["rows"].size(), 3u) << compact(journal);
  EXPECT_EQ(journal["net"], "7700.00");
  EXPECT_EQ(journal["vat"], "619.50");
  EXPECT_EQ(journal["total"], "8319.50");
  const Json& eur = journal["rows"][2];
  EXPECT_EQ(eur["net"], "4750.00");
  EXPECT_EQ(eur["currency"], "EUR");
  EXPECT_EQ(eur["exchangeRate"], 5.0);
  EXPECT_EQ(eur["totalInCurrency"], "950.00");
  EXPECT_EQ(journal["rows"][0]["exchangeRate"], nullptr);
  EXPECT_EQ(journal["rows"][1]["status"], "SUBMITTED");
  const Json d300 = b.ok("compute_d300", {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}});
  EXPECT_EQ(dec(d300["totalBase"]), "7700.00") << compact(d300);
  EXPECT_EQ(dec(d300["totalVat"]), "619.50");
  const auto turnover = [&](const std::string& accounts) {
    return support::parse_decimal_or_zero(
               q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.credit AS REAL) - CAST(e.debit AS REAL)), 0)) "
                           "FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                           "' AND e.account_code " + accounts))
        .to_fixed(2);
  };
  EXPECT_EQ(turnover("LIKE '70%'"), "7700.00");
  EXPECT_EQ(turnover("= '4427'"), "619.50");

  // The file: lei under "Moneda" RON, the invoice's own currency, rate and total beside them.
  const auto dir = b.t.dir().parent_path() / ("out-" + b.t.dir().filename().string());
  std::filesystem::create_directories(dir);
  const std::string path = b.ok("export_sales_journal", {{"companyId", b.co}, {"dateFrom", from}, {"dateTo", to},
                                                         {"destPath", (dir / "vanzari.csv").string()}});
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string csv = bytes.str();
  std::filesystem::remove_all(dir);
  const std::string eur_line = csv.substr(csv.rfind("\r\n") + 2);
  EXPECT_NE(eur_line.find(",4750.00,0.00,4750.00,RON,EUR,5,950.00,VALIDATED"), std::string::npos) << eur_line;
  EXPECT_EQ(csv.find(",EUR,VALIDATED"), std::string::npos) << csv;
}

// The same for a month's purchases: the journal on the screen counts the
// received invoices the return deducts, a foreign one in lei at its rate.
TEST_F(Agree, OneMonthOfPurchasesIsOneFigureOnTheJournalTheReturnAndTheLedger) {
  const std::string from = "2026-12-01", to = "2026-12-31";
  b.received().number("FZ-1").line("Materiale", "500.00", "21").date("2026-12-03").make();
  b.received().from("DE123456789", "Lieferant GmbH").number("DE-7").currency("EUR", "5.0000")
      .line("Piese", "200.00", "0", "K").date("2026-12-08").make();
  b.generate_ledger(from, to);

  // By hand: bases 500.00 + 200 EUR × 5.0000 = 1,000.00 → 1,500.00; deductible VAT
  // 21 % of 500.00 = 105.00 and, on the intra-Community acquisition, the 21 % the
  // buyer self-assesses and deducts (Cod fiscal art. 307(2), art. 297) = 210.00 → 315.00.
  const Json journal = b.ok("compute_purchase_journal", {{"companyId", b.co}, {"dateFrom", from}, {"dateTo", to}});
  ASSERT_EQ(journal["rows"].size(), 2u) << compact(journal);
  EXPECT_EQ(journal["net"], "1500.00");
  EXPECT_EQ(journal["vat"], "315.00");
  EXPECT_EQ(journal["total"], "1605.00");
  const Json& eur = journal["rows"][1];
  EXPECT_EQ(eur["net"], "1000.00");
  EXPECT_EQ(eur["total"], "1000.00");
  EXPECT_EQ(eur["currency"], "EUR");
  EXPECT_EQ(eur["exchangeRate"], 5.0);
  EXPECT_EQ(eur["totalInCurrency"], "200.00");
  EXPECT_EQ(eur["unparsed"], false);
  const Json d300 = b.ok("compute_d300", {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}});
  EXPECT_EQ(support::parse_decimal_or_zero(d300["totalDeductibleVat"].get<std::string>()).to_fixed(2), "315.00")
      << compact(d300);
  EXPECT_EQ(q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                        "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                        "' AND e.account_code = '4426'"),
            "315.00");
}

}  // namespace
