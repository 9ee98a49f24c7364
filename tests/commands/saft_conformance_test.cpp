// The D406 files of one company that has something in every section, made
// through the commands and the SPV inbox (ledger, partners, products, a
// reception note and a stock movement, invoices both ways, a payment, assets
// and their depreciation, and a stored asset transaction): monthly, quarterly and
// annual, checked here for the agreements a reader of the file relies on (every
// partner id has its record, every sales tax code is in the tax table, every
// asset transaction names a listed asset, the totals are the sums of the
// lines, each account's closing is its opening and movements) and written to
// TAVORIN_SAFT_CONFORMANCE_DIR for the schema check of
// tests/conformance/declarations/run.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"
#include "support/decimal.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;
using support::Decimal;

namespace {

std::string q(const std::string& v) { return "'" + v + "'"; }

// A company with something in every section, made through the commands and
// the SPV inbox; only the asset transaction is written as stored, as no
// command records one.
struct Company : books::Books {
  static books::CompanyOptions fixtura() {
    books::CompanyOptions o;
    o.cui = "RO12345674";
    o.name = "Fixtura & Co SRL";
    o.rep_last = "Pop";
    o.rep_first = "Ana";
    return o;
  }
  Company() : books::Books(fixtura()) {
    const std::string client = customer();
    const std::string kunde = books::eu_customer(*this);
    partner().supplier().name("Furnizor SRL").cui("RO14399840").address("Str. Lungă 3", "Iași", "Iași").make();
    const std::string surub = product().name("Surub").code("SUR-1").make();
    const std::string cablu = product().name("Cablu").code("CAB-1").make();
    const std::string i1 = invoice().to(client).line("Surub", "100.00", "19").date("2025-04-05").make();
    invoice().to(client).line("Surub", "50.00", "9").date("2025-05-06").make();
    invoice().to(kunde).line("Surub", "100.00", "0", "K").currency("EUR", "4.9771").date("2025-06-07").make();
    payment(i1, "119.00").bank().date("2025-04-20").reference("OP-1").make();
    received().from("RO14399840", "Furnizor SRL").number("FF-12").line("Materiale", "100.00", "19")
        .date("2025-04-08").make();
    received().from("RO16341004", "Altul SRL").number("AA-3").line("Servicii", "50.00", "19").date("2025-05-09").make();
    nir().supplier("Furnizor SRL", "RO14399840").line(surub, "10", "1.00").line(cablu, "5", "2.00")
        .date("2025-04-08").make();
    ok("create_stock_movement",
       {{"companyId", co},
        {"input",
         {{"movementRef", "MAN-1"}, {"movementDate", "2025-05-09"}, {"postingDate", "2025-05-10"},
          {"movementType", "10"},
          {"lines", {{{"productCode", "SUR-1"}, {"quantity", "4"}, {"bookValue", "4.00"}, {"movementSubtype", "10"}}}}}}});
    const std::string strung =
        fixed_asset().code("MF-001").name("Strung").cost("12000.00").date("2023-12-15").months(60).make();
    fixed_asset().code("MF-002").name("Laptop").cost("6000.00").date("2025-03-10").months(36).make();
    ok("run_depreciation", {{"companyId", co}, {"periodFrom", "2025-04-01"}, {"periodTo", "2025-04-30"}});
    exec(t, "INSERT INTO asset_transactions (id, company_id, asset_id, transaction_code, transaction_type, "
            "transaction_date, description) VALUES ('at-1', " + q(co) + ", " + q(strung) + ", 'REP-1', 'transfer', "
            "'2025-07-01', 'Mutare')");
  }
  std::string file(int year, Json month, Json quarter) {
    auto r = t.call("preview_saft_official_xml",
                    {{"params", {{"companyId", co}, {"year", year}, {"month", month}, {"quarter", quarter},
                                 {"destPath", ""}}}});
    EXPECT_TRUE(r.ok) << r.value;
    return r.ok ? r.value.get<std::string>() : std::string();
  }
};

std::set<std::string> texts(const pugi::xml_document& d, const char* xpath) {
  std::set<std::string> out;
  for (const auto& n : d.select_nodes(xpath)) out.insert(n.node().text().get());
  return out;
}
Decimal num(const pugi::xml_node& n, const char* child) { return Decimal::parse_or_zero(n.child(child).text().get()); }

void check_agreements(const std::string& xml, bool annual) {
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(xml.c_str()));
  // Partners: every id of the documents and the ledger has its record; the
  // purchase invoices of an issuer without a fiscal code are the exception.
  const auto customers = texts(d, "//MasterFiles/Customers/Customer/CustomerID");
  const auto suppliers = texts(d, "//MasterFiles/Suppliers/Supplier/SupplierID");
  for (const auto& id : texts(d, "//SalesInvoices/Invoice/CustomerInfo/CustomerID"))
    EXPECT_TRUE(customers.count(id)) << "customer " << id;
  for (const auto& id : texts(d, "//PurchaseInvoices/Invoice/SupplierInfo/SupplierID"))
    EXPECT_TRUE(suppliers.count(id)) << "supplier " << id;
  for (const auto& id : texts(d, "//GeneralLedgerEntries//TransactionLine/CustomerID"))
    if (id != "0") {
      EXPECT_TRUE(customers.count(id)) << "ledger customer " << id;
    }
  for (const auto& id : texts(d, "//GeneralLedgerEntries//TransactionLine/SupplierID"))
    if (id != "0") {
      EXPECT_TRUE(suppliers.count(id)) << "ledger supplier " << id;
    }
  // Tax codes of the sales lines are in the tax table.
  const auto codes = texts(d, "//TaxTable/TaxTableEntry/TaxCodeDetails/TaxCode");
  for (const auto& c : texts(d, "//SalesInvoices/Invoice/InvoiceLine/TaxInformation/TaxCode"))
    EXPECT_TRUE(codes.count(c)) << "tax code " << c;
  // Asset transactions name listed assets.
  const auto listed = texts(d, "//MasterFiles/Assets/Asset/AssetID");
  for (const auto& a : texts(d, "//AssetTransactions/AssetTransaction/AssetID")) EXPECT_TRUE(listed.count(a)) << a;
  if (annual) {
    EXPECT_FALSE(listed.empty());
  }
  // The ledger's totals are its lines' sums, and balance.
  const auto gl = d.select_node("//GeneralLedgerEntries").node();
  if (!annual) {
    Decimal debit, credit;
    std::size_t lines = 0;
    std::map<std::string, Decimal> movement;
    for (const auto& x : d.select_nodes("//GeneralLedgerEntries/Journal/Transaction/TransactionLine")) {
      const auto l = x.node();
      ++lines;
      const Decimal dr = num(l.child("DebitAmount"), "Amount"), cr = num(l.child("CreditAmount"), "Amount");
      debit += dr;
      credit += cr;
      movement[l.child("AccountID").text().get()] += dr - cr;
    }
    EXPECT_GT(lines, 0u);
    EXPECT_EQ(std::to_string(lines), gl.child("NumberOfEntries").text().get());
    EXPECT_EQ(debit, num(gl, "TotalDebit"));
    EXPECT_EQ(credit, num(gl, "TotalCredit"));
    EXPECT_EQ(num(gl, "TotalDebit"), num(gl, "TotalCredit"));
    // Per account: opening + movements = closing.
    for (const auto& x : d.select_nodes("//GeneralLedgerAccounts/Account")) {
      const auto a = x.node();
      auto net = [&](const char* side) {
        return num(a, (std::string(side) + "DebitBalance").c_str()) -
               num(a, (std::string(side) + "CreditBalance").c_str());
      };
      EXPECT_EQ(net("Opening") + movement[a.child("AccountID").text().get()], net("Closing"))
          << a.child("AccountID").text().get();
    }
  }
}

}  // namespace

TEST(SaftConformance, MonthlyQuarterlyAndAnnualFilesOfTheFixtureCompany) {
  Company c;
  const struct {
    const char* name;
    int year;
    Json month, quarter;
    bool annual;
  } files[] = {{"d406-2025-04", 2025, 4, nullptr, false},
               {"d406-2025-T2", 2025, nullptr, 2, false},
               {"d406-2025-anual", 2025, nullptr, nullptr, true}};
  const char* dir = std::getenv("TAVORIN_SAFT_CONFORMANCE_DIR");
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string xml = c.file(f.year, f.month, f.quarter);
    check_agreements(xml, f.annual);
    if (dir) std::ofstream(fs::path(dir) / (std::string(f.name) + ".xml"), std::ios::binary) << xml;
  }
}
