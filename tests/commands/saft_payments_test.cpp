// The D406 payments section holds every payment the ledger holds: the
// customers' receipts and the payments made to suppliers, each known by the
// number of its document (the payment order, the bank statement it was matched
// from, else the invoice it settles), never by an id of the program; and the
// "0" partner the lines without one name has its master record on both sides.
// The file goes to TAVORIN_SAFT_CONFORMANCE_DIR for the schema check.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {

std::set<std::string> texts(const pugi::xml_document& d, const char* xpath) {
  std::set<std::string> out;
  for (const auto& n : d.select_nodes(xpath)) out.insert(n.node().text().get());
  return out;
}

TEST(SaftPayments, EveryPaymentOfTheLedgerByItsDocumentsNumber) {
  books::Books b;
  // A supplier's invoice of 2,000.00 + 21 % paid by the order OP-1: 401 = 5121 2,420.00.
  const std::string bought = b.received().from("RO16341004", "Furnizor SRL").number("FZ-7")
                                 .line("Marfă", "2000.00", "21").date("2026-03-05").make();
  b.supplier_payment(bought, "2420.00").bank().reference("OP-1").date("2026-03-10").make();
  // A customer's invoice of 1,000.00 + 21 % cashed into the bank, matched from
  // the bank statement EXTRAS-12; another one paid in cash without a reference.
  const std::string sold = b.invoice().line("Servicii", "1000.00", "21").date("2026-03-06").make();
  const std::string cash = b.invoice().line("Servicii", "100.00", "21").date("2026-03-07").make();
  b.payment(cash, "121.00").cash().date("2026-03-13").make();
  const std::string statement = b.statement().reference("EXTRAS-12").credit("2026-03-12", "1210.00", "Incasare").make();
  const Json txns = b.ok("list_bank_transactions", {{"statementId", statement}, {"companyId", b.co}});
  ASSERT_EQ(txns.size(), 1u) << txns;
  b.ok("match_bank_txn", {{"args", {{"txnId", txns[0]["id"]}, {"companyId", b.co}, {"invoiceId", sold},
                                    {"direction", "issued"}}}});
  b.generate_ledger("2026-03-01", "2026-03-31");
  const std::string statement_ref =
      q_text(b.t, "SELECT statement_ref FROM bank_statements WHERE id = '" + statement + "'");

  auto r = b.t.call("preview_saft_official_xml",
                    {{"params", {{"companyId", b.co}, {"year", 2026}, {"month", 3}, {"quarter", nullptr}, {"destPath", ""}}}});
  ASSERT_TRUE(r.ok) << r.value;
  const std::string xml = r.value.get<std::string>();
  if (const char* dir = std::getenv("TAVORIN_SAFT_CONFORMANCE_DIR"))
    std::ofstream(fs::path(dir) / "d406-payments-2026-03.xml", std::ios::binary) << xml;
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(xml.c_str()));

  // reference → (indicator, account, customer, supplier, amount)
  std::map<std::string, std::string> payments;
  for (const auto& x : d.select_nodes("//Payments/Payment")) {
    const auto p = x.node();
    const auto l = p.child("PaymentLine");
    payments[p.child("PaymentRefNo").text().get()] =
        std::string(l.child("DebitCreditIndicator").text().get()) + " " + l.child("AccountID").text().get() + " " +
        l.child("CustomerID").text().get() + " " + l.child("SupplierID").text().get() + " " +
        l.child("PaymentLineAmount").child("Amount").text().get();
  }
  EXPECT_EQ(payments, (std::map<std::string, std::string>{
                          {"OP-1", "C 5121 0 0016341004 2420.00"},
                          {statement_ref, "D 5121 0018547290 0 1210.00"},
                          {b.number_of(cash), "D 5311 0018547290 0 121.00"},
                      }));
  EXPECT_FALSE(statement_ref.empty());
  const auto section = d.select_node("//SourceDocuments/Payments").node();
  EXPECT_EQ(std::string(section.child("NumberOfEntries").text().get()), "3");
  EXPECT_EQ(std::string(section.child("TotalDebit").text().get()), "1331.00");
  EXPECT_EQ(std::string(section.child("TotalCredit").text().get()), "2420.00");

  // Every partner the file names has its record, "0" included.
  const auto customers = texts(d, "//MasterFiles/Customers/Customer/CustomerID");
  const auto suppliers = texts(d, "//MasterFiles/Suppliers/Supplier/SupplierID");
  for (const char* xpath : {"//TransactionLine/CustomerID", "//Transaction/CustomerID", "//PaymentLine/CustomerID",
                            "//SalesInvoices//CustomerID"})
    for (const auto& id : texts(d, xpath)) EXPECT_TRUE(customers.count(id)) << xpath << " " << id;
  for (const char* xpath : {"//TransactionLine/SupplierID", "//Transaction/SupplierID", "//PaymentLine/SupplierID",
                            "//PurchaseInvoices//SupplierID"})
    for (const auto& id : texts(d, xpath)) EXPECT_TRUE(suppliers.count(id)) << xpath << " " << id;
  // No id of the program's own stands for a document.
  EXPECT_EQ(xml.find("bank_txn:"), std::string::npos);
}

}  // namespace
