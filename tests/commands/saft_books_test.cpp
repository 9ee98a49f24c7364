// The D406 file of a month made wholly through the user's commands: every
// stock document of the month (reception note, delivery note, disassembly,
// production, transfer, stock-taking difference, receipts and issues by hand,
// a movement document) is one StockMovement with its lines; every account,
// partner and product the file names has its master record; a payment names
// the account its journal moved; the ledger section equals the trial balance.
// The file is written to TAVORIN_SAFT_CONFORMANCE_DIR for the schema check of
// tests/conformance/declarations/run.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/decimal.h"

using namespace tavorin;
using support::Decimal;
namespace fs = std::filesystem;

namespace {

std::set<std::string> texts(const pugi::xml_document& d, const char* xpath) {
  std::set<std::string> out;
  for (const auto& n : d.select_nodes(xpath)) out.insert(n.node().text().get());
  return out;
}

Decimal num(const pugi::xml_node& n, const char* child) { return Decimal::parse_or_zero(n.child(child).text().get()); }

// A month with every kind of stock document, invoices both ways and payments
// of both sides in cash and by bank.
struct Month {
  books::Books b;
  std::string goods, material, finished, part, second, nir, aviz, dez, order, transfer, session, manual, doc;
  std::string cash_in, bank_in, cash_out, bank_out;

  Month() {
    goods = b.product().name("Marfă A").code("MA-1").unit("buc").make();
    material = b.product().name("Materie M").type("materie_prima").code("MP-1").unit("kg").make();
    finished = b.product().name("Produs F").type("produs_finit").code("PF-1").make();
    part = b.product().name("Piesă P").code("PP-1").make();
    second = b.warehouse_builder().code("MAG2").name("Depozit 2").make();

    const std::string received = b.received().number("FZ-77").date("2026-03-04").line("Marfă", "500.00").make();
    nir = b.nir().date("2026-03-05").of_received(received).line(goods, "20", "10.00").line(material, "50", "2.00").make();
    manual = b.ok("record_stock_receipt", {{"input",
                                            {{"companyId", b.co},
                                             {"productId", part},
                                             {"entryDate", "2026-03-06"},
                                             {"qty", "5"},
                                             {"unitCost", "3.00"},
                                             {"docType", "BC"},
                                             {"docRef", "BC-12"},
                                             {"gestiuneId", b.warehouse()}}}})
                 .dump();
    const std::string invoice = b.invoice().line("Servicii", "1000.00").date("2026-03-10").make();
    aviz = b.aviz().date("2026-03-12").line(goods, "3", "30.00").make();
    dez = b.ok("create_dezmembrare",
               {{"input",
                 {{"companyId", b.co},
                  {"dismantledProductId", goods},
                  {"dismantledQty", 1},
                  {"dezmembrareDate", "2026-03-13"},
                  {"gestiuneId", b.warehouse()},
                  {"lines", Json::array({{{"productId", part}, {"qty", 2}, {"unitFairValue", 4}}})}}}})["dezmembrare"]["id"];
    b.ok("post_dezmembrare", {{"companyId", b.co}, {"dezmembrareId", dez}});
    transfer = b.ok("transfer_stock", {{"companyId", b.co},
                                       {"input",
                                        {{"productId", goods},
                                         {"fromGestiuneId", b.warehouse()},
                                         {"toGestiuneId", second},
                                         {"transferDate", "2026-03-14"},
                                         {"qty", "4"}}}})["id"];
    order = b.production().product(finished).component(material, "5").quantity("2").date("2026-03-20").make();
    doc = b.ok("create_stock_movement",
               {{"companyId", b.co},
                {"input",
                 {{"movementRef", "MISC-1"},
                  {"movementDate", "2026-03-21"},
                  {"movementType", "10"},
                  {"lines", Json::array({{{"productId", part}, {"productCode", "PP-1"}, {"quantity", "1"},
                                          {"movementSubtype", "10"}}})}}}})["id"];
    // A count at the end of the month finds one unit of A missing in the main warehouse.
    session = b.ok("create_inventory_session",
                   {{"input", {{"companyId", b.co}, {"referenceDate", "2026-03-25"}, {"fiscalYear", 2026},
                               {"gestiune", b.warehouse()}}}})["id"];
    b.ok("prefill_inventory_session", {{"sessionId", session}, {"companyId", b.co}});
    const Json lines = b.ok("list_inventory_lines", {{"sessionId", session}, {"companyId", b.co}});
    for (const auto& l : lines) {
      const std::string name = l["itemName"];
      const Decimal scriptic = Decimal::parse_or_zero(l["qtyScriptic"].get<std::string>());
      const Decimal counted = name == "Marfă A" ? scriptic - Decimal::from_int(1) : scriptic;
      b.ok("update_inventory_line_faptic", {{"input", {{"lineId", l["id"]}, {"sessionId", session}, {"companyId", b.co},
                                                        {"qtyFaptic", counted.to_string()}}}});
    }
    b.ok("finalize_inventory_session", {{"sessionId", session}, {"companyId", b.co}});
    b.ok("post_inventory_diffs", {{"sessionId", session}, {"companyId", b.co}});

    cash_in = b.payment(invoice, "200.00").cash().date("2026-03-15").make();
    bank_in = b.payment(invoice, "1010.00").bank().date("2026-03-16").make();
    cash_out = b.supplier_payment(received, "100.00").cash().date("2026-03-17").make();
    bank_out = b.supplier_payment(received, "505.00").bank().date("2026-03-18").make();
  }

  std::string file() {
    return b.ok("preview_saft_official_xml",
                {{"params", {{"companyId", b.co}, {"year", 2026}, {"month", 3}, {"quarter", nullptr}, {"destPath", ""}}}})
        .get<std::string>();
  }
};

}  // namespace

TEST(SaftBooks, AMonthOfEveryStockDocumentIsWholeAndEveryIdHasItsRecord) {
  Month m;
  const std::string xml = m.file();
  if (const char* dir = std::getenv("TAVORIN_SAFT_CONFORMANCE_DIR"))
    std::ofstream(fs::path(dir) / "d406-books-2026-03.xml", std::ios::binary) << xml;
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(xml.c_str()));

  // Every stock document of the month, one movement each, with its lines.
  std::map<std::string, std::vector<std::string>> movements;  // document type → line counts
  for (const auto& x : d.select_nodes("//MovementOfGoods/StockMovement")) {
    const auto s = x.node();
    const std::string type = s.child("DocumentReference").child("DocumentType").text().get();
    std::size_t lines = 0;
    for (auto l = s.child("StockMovementLine"); l; l = l.next_sibling("StockMovementLine")) ++lines;
    movements[type.empty() ? s.child("MovementReference").text().get() : type].push_back(std::to_string(lines));
  }
  const std::map<std::string, std::vector<std::string>> want = {
      {"NIR", {"2"}},       {"BC", {"1"}},       {"AVIZ", {"1"}},      {"DEZMEMBRA", {"2"}},
      {"TRANSFER", {"2"}},  {"PRODUCTIE", {"2"}}, {"MISC-1", {"1"}},   {"INVENTORY", {"1"}}};
  EXPECT_EQ(movements, want);
  const auto mog = d.select_node("//MovementOfGoods").node();
  EXPECT_EQ(mog.child("NumberOfMovementLines").text().get(), std::string("12"));
  // The reception note names its number; the manual receipt its own type and reference.
  EXPECT_TRUE(texts(d, "//StockMovement/DocumentReference/DocumentNumber").count("BC-12"));
  // The delivery note names its customer, the other documents none.
  EXPECT_EQ(texts(d, "//StockMovementLine/CustomerID"), (std::set<std::string>{"0", "0018547290"}));
  EXPECT_TRUE(texts(d, "//StockMovement/DocumentReference/DocumentNumber").count("AVZ-0001")) << "the note's number";

  // Every id the file names has its master record.
  const auto accounts = texts(d, "//MasterFiles/GeneralLedgerAccounts/Account/AccountID");
  for (const char* xpath : {"//TransactionLine/AccountID", "//StockMovementLine/AccountID", "//PaymentLine/AccountID",
                            "//InvoiceLine/AccountID", "//SalesInvoices/Invoice/AccountID",
                            "//PurchaseInvoices/Invoice/AccountID"})
    for (const auto& a : texts(d, xpath)) EXPECT_TRUE(accounts.count(a)) << xpath << " " << a;
  EXPECT_TRUE(accounts.count("408")) << "the reception note's account";
  const auto customers = texts(d, "//MasterFiles/Customers/Customer/CustomerID");
  const auto suppliers = texts(d, "//MasterFiles/Suppliers/Supplier/SupplierID");
  for (const char* xpath : {"//TransactionLine/CustomerID", "//Transaction/CustomerID", "//PaymentLine/CustomerID",
                            "//StockMovementLine/CustomerID", "//SalesInvoices//CustomerID"})
    for (const auto& id : texts(d, xpath))
      if (id != "0") EXPECT_TRUE(customers.count(id)) << xpath << " " << id;
  for (const char* xpath : {"//TransactionLine/SupplierID", "//Transaction/SupplierID", "//PaymentLine/SupplierID",
                            "//StockMovementLine/SupplierID", "//PurchaseInvoices//SupplierID"})
    for (const auto& id : texts(d, xpath))
      if (id != "0") EXPECT_TRUE(suppliers.count(id)) << xpath << " " << id;
  const auto products = texts(d, "//MasterFiles/Products/Product/ProductCode");
  for (const auto& p : texts(d, "//StockMovementLine/ProductCode")) EXPECT_TRUE(products.count(p)) << p;
  // A customer's receipt names no supplier, a payment to a supplier no
  // customer; "0" is a partner of the file on both sides.
  for (const auto& x : d.select_nodes("//Payments/Payment/PaymentLine")) {
    const auto l = x.node();
    const std::string side = l.child("DebitCreditIndicator").text().get();
    EXPECT_EQ(std::string(l.child(side == "D" ? "SupplierID" : "CustomerID").text().get()), "0") << side;
  }
  EXPECT_TRUE(customers.count("0"));
  EXPECT_TRUE(suppliers.count("0"));

  // Each payment names the account its journal moved: the cash one the cash desk.
  std::map<std::string, std::string> paid;
  for (const auto& x : d.select_nodes("//Payments/Payment")) {
    const auto p = x.node();
    paid[p.child("PaymentMethod").text().get()] = p.child("PaymentLine").child("AccountID").text().get();
  }
  EXPECT_EQ(paid, (std::map<std::string, std::string>{{"01", "5311"}, {"03", "5121"}}));

  // The ledger section is the trial balance of the month: its totals, and
  // each account's closing balance.
  const Json tb = m.b.ok("trial_balance", {{"companyId", m.b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  const auto gl = d.select_node("//GeneralLedgerEntries").node();
  EXPECT_EQ(gl.child("TotalDebit").text().get(), tb["totalPeriodDebit"].get<std::string>());
  EXPECT_EQ(gl.child("TotalCredit").text().get(), tb["totalPeriodCredit"].get<std::string>());
  std::map<std::string, Decimal> closing;
  for (const auto& x : d.select_nodes("//GeneralLedgerAccounts/Account")) {
    const auto a = x.node();
    closing[a.child("AccountID").text().get()] = num(a, "ClosingDebitBalance") - num(a, "ClosingCreditBalance");
    // Zero balances are written like every other amount.
    for (const char* e : {"OpeningDebitBalance", "ClosingDebitBalance"})
      if (a.child(e) && num(a, e).is_zero()) EXPECT_EQ(a.child(e).text().get(), std::string("0.00"));
  }
  ASSERT_FALSE(tb["rows"].empty());
  for (const auto& row : tb["rows"]) {
    const std::string code = row["accountCode"];
    ASSERT_TRUE(closing.count(code)) << code;
    EXPECT_EQ(closing[code], Decimal::parse_or_zero(row["closingDebit"].get<std::string>()) -
                                 Decimal::parse_or_zero(row["closingCredit"].get<std::string>()))
        << code;
  }
}

// Every stock movement of the file is named by its document's number as the
// user sees it, never by an id of the program's: the disassembly and the count
// by the numbers they were given, a receipt by hand by its typed reference,
// and an issue recorded with no reference by a number of its own.
TEST(SaftBooks, EveryMovementIsNamedByItsDocumentsNumber) {
  Month m;
  m.b.ok("record_stock_issue", {{"input", {{"companyId", m.b.co}, {"productId", m.part}, {"entryDate", "2026-03-27"},
                                           {"qty", "1"}, {"gestiuneId", m.b.warehouse()}}}});
  // A product brought in with its stock, as the products page makes it: its
  // opening stock by the product's code, not the product's id.
  m.b.ok("create_product", {{"companyId", m.b.co},
                            {"input",
                             {{"name", "Lac mobilă"}, {"code", "LAC-7"}, {"productType", "marfa"}, {"stockQty", "4"},
                              {"stockUnitCost", "25.00"}, {"stockDate", "2026-03-02"}}}});
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(m.file().c_str()));
  std::vector<std::string> named;  // reference | document type and number
  for (const auto& x : d.select_nodes("//MovementOfGoods/StockMovement")) {
    const auto s = x.node();
    named.push_back(std::string(s.child("MovementReference").text().get()) + " | " +
                    s.child("DocumentReference").child("DocumentType").text().get() + " " +
                    s.child("DocumentReference").child("DocumentNumber").text().get());
  }
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, (std::vector<std::string>{"1 | NIR 1", "AVZ-0001 | AVIZ AVZ-0001", "BC-12 | BC BC-12",
                                             "DZM-0001 | DEZMEMBRA DZM-0001", "INV-0001 | INVENTORY INV-0001",
                                             "MAN-0001 | MANUAL MAN-0001", "MISC-1 |  ", "PRD-0001 | PRODUCTIE PRD-0001",
                                             "Stoc inițial LAC-7 | STOC_INIT Stoc inițial LAC-7",
                                             "TR-0001 | TRANSFER TR-0001"}));
}

// A company whose chart was never seeded still gets an account record for
// every line: the standard chart's, named as the plan of accounts names it.
TEST(SaftBooks, ACompanyWithoutAChartListsTheAccountsOfItsLines) {
  books::Books b;
  const std::string goods = b.product().name("Marfă A").code("MA-1").make();
  b.nir().date("2026-03-05").line(goods, "2", "10.00").make();
  b.invoice().line("Servicii", "100.00").date("2026-03-10").make();
  const std::string xml = b.ok("preview_saft_official_xml", {{"params", {{"companyId", b.co}, {"year", 2026}, {"month", 3},
                                                                         {"quarter", nullptr}, {"destPath", ""}}}})
                              .get<std::string>();
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(xml.c_str()));
  std::map<std::string, std::string> names;
  for (const auto& x : d.select_nodes("//GeneralLedgerAccounts/Account"))
    names[x.node().child("AccountID").text().get()] = x.node().child("AccountDescription").text().get();
  const auto used = texts(d, "//TransactionLine/AccountID");
  ASSERT_FALSE(used.empty());
  for (const auto& a : used) EXPECT_TRUE(names.count(a)) << a;
  EXPECT_EQ(names["408"], "Furnizori - facturi nesosite");
  EXPECT_EQ(names["4111"], "Clienți");
}

// The postal codes typed for the company and for a partner reach both files
// that carry an address: the invoice (the seller's and the buyer's PostalZone)
// and the audit file (the company's and the customer's PostalCode).
TEST(SaftBooks, ThePostalCodesTypedAreWrittenInTheInvoiceAndTheAuditFile) {
  books::Books b;
  b.ok("update_company", {{"id", b.co}, {"input", {{"postalCode", "400001"}}}});
  b.ok("update_contact", {{"id", b.customer()}, {"companyId", b.co}, {"input", {{"postalCode", "700259"}}}});
  const std::string invoice = b.invoice().line("Servicii", "100.00").date("2026-03-10").make();

  const std::string xml =
      fixture::slurp(b.ok("generate_invoice_xml", {{"invoiceId", invoice}, {"companyId", b.co}}).get<std::string>());
  pugi::xml_document ubl;
  ASSERT_TRUE(ubl.load_string(xml.c_str()));
  EXPECT_STREQ(ubl.select_node("//*[local-name()='AccountingSupplierParty']//*[local-name()='PostalZone']")
                   .node().text().get(), "400001");
  EXPECT_STREQ(ubl.select_node("//*[local-name()='AccountingCustomerParty']//*[local-name()='PostalZone']")
                   .node().text().get(), "700259");

  const std::string file = b.ok("preview_saft_official_xml", {{"params", {{"companyId", b.co}, {"year", 2026}, {"month", 3},
                                                                          {"quarter", nullptr}, {"destPath", ""}}}})
                               .get<std::string>();
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(file.c_str()));
  EXPECT_EQ(texts(d, "//*[local-name()='Header']/*[local-name()='Company']/*[local-name()='Address']/*[local-name()='PostalCode']"),
            std::set<std::string>{"400001"});
  EXPECT_EQ(texts(d, "//*[local-name()='Customer']//*[local-name()='Address']/*[local-name()='PostalCode']"),
            std::set<std::string>{"700259"});
}

// An amount beyond the eighteen digits (two of them decimals) of the file's
// monetary elements refuses the file with the element's name; nothing is
// written or filed. Eleven notes of a thousand lines each, every line within
// the largest amount a line takes.
TEST(SaftBooks, AnAmountTooLargeForTheSchemaIsRefusedByName) {
  books::Books b;
  b.ok("seed_standard_accounts", {{"companyId", b.co}});
  Json lines = Json::array();
  for (int i = 0; i < 1000; ++i) lines.push_back({{"accountCode", "5121"}, {"debit", "999999999999.99"}, {"credit", ""}});
  for (int i = 0; i < 1000; ++i) lines.push_back({{"accountCode", "1012"}, {"debit", ""}, {"credit", "999999999999.99"}});
  for (int i = 0; i < 11; ++i)
    b.ok("create_manual_journal", {{"companyId", b.co}, {"date", "2026-03-0" + std::to_string(1 + i % 9)},
                                   {"description", "Aport"}, {"lines", lines}});
  const Json params = {{"companyId", b.co}, {"year", 2026}, {"month", 3}, {"quarter", nullptr}, {"destPath", ""}};
  const std::string refusal = fixture::validation(
      "Suma din câmpul ClosingCreditBalance (10999999999999890.00) depășește 16 cifre, cât are câmpul în formular. "
      "Verificați sumele înregistrate.");
  EXPECT_EQ(compact(b.t.call("preview_saft_official_xml", {{"params", params}}).value), refusal);
  fixture::TempDir out;
  Json exported = params;
  exported["destPath"] = (out.path() / "d406.xml").string();
  EXPECT_EQ(compact(b.t.call("export_saft_official", {{"params", exported}, {"skipDukOverride", true}}).value), refusal);
  EXPECT_FALSE(fs::exists(out.path() / "d406.xml"));
  EXPECT_EQ(fixture::q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
}

// A received invoice known by its own lines is stated by them: each with its
// quantity, price, description and the account the books debit, its base and
// VAT its share of its rate's group; the supplier's address is its partner's.
// One known only by its VAT breakdown keeps a line per rate. The file goes to
// the schema check with the others.
TEST(SaftBooks, APurchaseStatesTheInvoicesOwnLinesAndTheSuppliersAddress) {
  books::Books b;
  b.partner().supplier().name("Furnizor SRL").cui("RO16341004").address("Str. Lungă 3", "Iași", "Iași").make();
  auto line = [](const char* name, const char* qty, const char* price) {
    books::Line l;
    l.name = name;
    l.quantity = qty;
    l.unit_price = price;
    return l;
  };
  const std::string fz90 = b.received().number("FZ-90").date("2026-03-04")
      .line(line("Șuruburi", "1000", "0.50")).line(line("Piulițe", "300", "1.00")).line(line("Șaibe", "200", "0.25"))
      .make();
  // The washers are consumables: the books debit them on 602, and so does the file.
  b.ok("set_received_line_account", {{"companyId", b.co}, {"id", fz90}, {"position", 3}, {"account", "602"}});
  b.received().from("RO18547290", "Altul SRL").number("AA-4").date("2026-03-06").totals_only()
      .line("Servicii", "100.00").make();
  const std::string file = b.ok("preview_saft_official_xml",
                                {{"params", {{"companyId", b.co}, {"year", 2026}, {"month", 3}, {"quarter", nullptr},
                                             {"destPath", ""}}}})
                               .get<std::string>();
  if (const char* dir = std::getenv("TAVORIN_SAFT_CONFORMANCE_DIR"))
    std::ofstream(fs::path(dir) / "d406-2026-03-purchase-lines.xml", std::ios::binary) << file;
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(file.c_str()));
  auto invoice = [&](const char* number) {
    for (const auto& x : d.select_nodes("//*[local-name()='PurchaseInvoices']/*[local-name()='Invoice']"))
      if (std::string(x.node().child("InvoiceNo").text().get()) == number) return x.node();
    return pugi::xml_node();
  };
  auto lines_of = [](const pugi::xml_node& inv) {
    std::vector<std::string> out;
    for (const auto& l : inv.children("InvoiceLine")) {
      const auto tax = l.child("TaxInformation");
      out.push_back(std::string(l.child("LineNumber").text().get()) + " " + l.child("AccountID").text().get() + " " +
                    l.child("Quantity").text().get() + " × " + l.child("UnitPrice").text().get() + " " +
                    l.child("Description").text().get() + " = " + l.child("InvoiceLineAmount").child("Amount").text().get() +
                    " TVA " + tax.child("TaxAmount").child("Amount").text().get());
    }
    return out;
  };
  const auto fz = invoice("FZ-90");
  ASSERT_TRUE(fz) << file;
  // 1,000 × 0.50 + 300 × 1.00 + 200 × 0.25 = 850 lei at 21 %: VAT 178.50,
  // 105.00 of it on the first line, 63.00 on the second, 10.50 on the third.
  EXPECT_EQ(lines_of(fz), (std::vector<std::string>{
                              "1 607 1000.000000 × 0.50 Șuruburi = 500.00 TVA 105.00",
                              "2 607 300.000000 × 1.00 Piulițe = 300.00 TVA 63.00",
                              "3 602 200.000000 × 0.25 Șaibe = 50.00 TVA 10.50"}));
  const auto address = fz.child("SupplierInfo").child("BillingAddress");
  EXPECT_STREQ(address.child("StreetName").text().get(), "Str. Lungă 3");
  EXPECT_STREQ(address.child("City").text().get(), "Iași");
  EXPECT_STREQ(address.child("Country").text().get(), "RO");
  EXPECT_STREQ(address.child("AddressType").text().get(), "BillingAddress");

  // Known only by its VAT breakdown, from a supplier without a partner record.
  const auto aa = invoice("AA-4");
  ASSERT_TRUE(aa) << file;
  EXPECT_EQ(lines_of(aa), (std::vector<std::string>{"1 607 1.000000 × 100.00 Achiziție = 100.00 TVA 21.00"}));
  EXPECT_STREQ(aa.child("SupplierInfo").child("BillingAddress").child("City").text().get(), "N/A");
}
