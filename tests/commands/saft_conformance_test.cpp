// The D406 files of one company that has something in every section
// (ledger, partners, products, stock documents, invoices both ways,
// payments, assets and their stored transactions): monthly, quarterly and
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
#include "support/decimal.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;
using support::Decimal;

namespace {

std::string q(const std::string& v) { return "'" + v + "'"; }

struct Company {
  TestApp t;
  std::string co;
  Company() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Fixtura & Co SRL");
    exec(t, "UPDATE companies SET legal_rep_last_name = 'Pop', legal_rep_first_name = 'Ana', legal_rep_function = "
            "'Administrator', iban = 'RO49AAAA1B31007593840000' WHERE id = " + q(co));
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui, city, county, country) VALUES "
            "('k-c', " + q(co) + ", 'CUSTOMER', 'Client SRL', 'RO18547290', 'Cluj', 'CJ', 'RO'), "
            "('k-s', " + q(co) + ", 'SUPPLIER', 'Furnizor SRL', 'RO14399840', 'Iasi', 'IS', 'RO'), "
            "('k-f', " + q(co) + ", 'CUSTOMER', 'Kunde GmbH', 'DE811234567', 'Berlin', '', 'DE')");
    exec(t, "INSERT INTO products (id, company_id, name, unit, code) VALUES ('p-1', " + q(co) +
                ", 'Surub', 'buc', 'SUR-1'), ('p-2', " + q(co) + ", 'Cablu', 'm', 'CAB-1')");
    int n = 0;
    auto invoice = [&](const std::string& contact, const std::string& date, const std::string& currency,
                       const std::string& rate, const std::string& net, const std::string& vat, const char* cat,
                       const char* pct) {
      const std::string id = "inv-" + std::to_string(++n);
      const auto total = (Decimal::parse_or_zero(net) + Decimal::parse_or_zero(vat)).to_string();
      exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
              "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status) VALUES (" + q(id) + ", " +
                  q(co) + ", " + q(contact) + ", 'FACT', " + std::to_string(n) + ", 'x', " + q(date) + ", " + q(date) +
                  ", " + q(currency) + ", " + rate + ", " + q(net) + ", " + q(vat) + ", " + q(total) + ", 'VALIDATED')");
      exec(t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
              "vat_category, subtotal_amount, vat_amount, total_amount) VALUES (" + q(id + "-1") + ", " +
                  q(id) + ", 1, 'Surub', '2', 'buc', '1', " + q(pct) + ", " + q(cat) + ", " + q(net) + ", " + q(vat) +
                  ", " + q(total) + ")");
      return id;
    };
    const auto i1 = invoice("k-c", "2025-04-05", "RON", "NULL", "100.00", "19.00", "S", "19");
    invoice("k-c", "2025-05-06", "RON", "NULL", "50.00", "4.50", "S", "9");
    invoice("k-f", "2025-06-07", "EUR", "4.9771", "100.00", "0.00", "K", "0");
    exec(t, "INSERT INTO payments (id, invoice_id, company_id, amount, currency, paid_at, method, reference) VALUES "
            "('pay-1', " + q(i1) + ", " + q(co) + ", '119.00', 'RON', '2025-04-20', 'transfer', 'OP-1')");
    exec(t, "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, number, "
            "total_amount, currency, issue_date, xml_path, net_amount, vat_amount, status) VALUES "
            "('ri-1', " + q(co) + ", 'dl-1', 'RO14399840', 'Furnizor SRL', 'FF', '12', '119.00', 'RON', '2025-04-08', "
            "'x', '100.00', '19.00', 'APPROVED'), ('ri-2', " + q(co) + ", 'dl-2', 'RO40000001', 'Altul SRL', 'AA', "
            "'3', '60.50', 'RON', '2025-05-09', 'x', '50.00', '10.50', 'APPROVED')");
    exec(t, "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_category, vat_rate, base_amount, "
            "vat_amount) VALUES ('rv-1', 'ri-1', 'S', '19', '100.00', '19.00'), ('rv-2', 'ri-2', 'S', '21', "
            "'50.00', '10.50')");
    exec(t, "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, seq, direction, qty, unit_cost, value, "
            "doc_type, doc_ref) VALUES ('s1', " + q(co) + ", 'p-1', '2025-04-08', 0, 'IN', '10.000000', '1.00', "
            "'10.00', 'NIR', 'nir-1'), ('s2', " + q(co) + ", 'p-2', '2025-04-08', 1, 'IN', '5.000000', '2.00', "
            "'10.00', 'NIR', 'nir-1')");
    exec(t, "INSERT INTO stock_movements (id, company_id, movement_ref, movement_date, posting_date) VALUES "
            "('m-1', " + q(co) + ", 'MAN-1', '2025-05-09', '2025-05-10')");
    exec(t, "INSERT INTO stock_movement_lines (id, movement_id, product_code, quantity, book_value) VALUES "
            "('ml-1', 'm-1', 'SUR-1', '4', '4.00')");
    exec(t, "INSERT INTO fixed_assets (id, company_id, asset_code, description, date_of_acquisition, start_up_date, "
            "acquisition_cost, life_months, supplier_id, supplier_name) VALUES ('fa-1', " + q(co) + ", 'MF-001', "
            "'Strung', '2023-12-15', '2023-12-15', '12000.00', 60, '0014399840', 'Furnizor SRL'), ('fa-2', " + q(co) +
            ", 'MF-002', 'Laptop', '2025-03-10', '2025-03-10', '6000.00', 36, '0', '')");
    exec(t, "INSERT INTO asset_depreciation (id, company_id, asset_id, period, amount, accumulated, book_value, "
            "expense_acct, amort_acct) VALUES ('d-1', " + q(co) + ", 'fa-2', '2025-04', '166.67', '166.67', "
            "'5833.33', '6811', '2814')");
    exec(t, "INSERT INTO asset_transactions (id, company_id, asset_id, transaction_code, transaction_type, "
            "transaction_date, description) VALUES ('at-1', " + q(co) + ", 'fa-1', 'REP-1', 'transfer', "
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
