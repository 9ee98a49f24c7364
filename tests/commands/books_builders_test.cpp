// The test builders themselves: each document they make goes through the
// user's commands and lands as the program writes it (validated invoices
// with their ANAF index, received ones with the VAT lines the intake reads,
// finalised notes with their stock rows), and a refused command fails the
// test with the command's own text.
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;

namespace {

// Drives the books::Books builders and reads back, by SQL or by a query command, what each one
// stored. A builder chain ends in make(), or for an invoice also in marked() or draft(), and the
// id it returns goes into the next builder or into the WHERE clause. Each test opens its own
// Books, so rows add up only inside one test and whole-table counts hold. Products, receptions and
// invoices come before the documents that use them. The row helper reads one text value, so
// several columns are joined into one string and compared at once.
std::string row(books::Books& b, const std::string& sql) { return q_text(b.t, sql); }

}  // namespace

TEST(BooksBuilders, TheCompanyCarriesItsRepresentativeAndBank) {
  books::Books b;
  auto c = b.ok("get_company", {{"id", b.co}});
  EXPECT_EQ(c["cui"], "RO12345674");
  EXPECT_EQ(c["legalRepLastName"], "Popescu");
  EXPECT_EQ(c["legalRepFirstName"], "Ana");
  EXPECT_EQ(c["legalRepFunction"], "Administrator");
  EXPECT_EQ(c["iban"], "RO49AAAA1B31007593840000");
  // The second company is made beside the one Books opens with; the different id shows that the
  // builder did not hand back b.co.
  const std::string other = b.company({.cui = "RO16341004", .name = "Alta SRL"});
  EXPECT_NE(other, b.co);
}

TEST(BooksBuilders, AnInvoiceIsValidatedByTheFakeAnafAndAMarkedOneByItsStatus) {
  books::Books b;
  // Two rates on one invoice: 1000.00 + 210.00 at 21 % and 50.00 + 5.50 at 11 % give 1265.5. The
  // trailing 1 in the expected text is the result of the IS NOT NULL test on the index.
  const std::string inv = b.invoice().line("Servicii", "1000.00", "21").line("Carte", "50.00", "11").date("2026-03-10").make();
  EXPECT_EQ(row(b, "SELECT status || ' ' || total_amount || ' ' || (anaf_index IS NOT NULL) FROM invoices WHERE id = '" +
                       inv + "'"),
            "VALIDATED 1265.5 1");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoice_line_items WHERE invoice_id = '" + inv + "'"), 2);
  // marked() ends the chain in place of make() and leaves the same VALIDATED status; this part
  // also checks that currency and exchange rate reach the row unchanged.
  const std::string marked = b.invoice().currency("EUR", "4.9765").line("Consultanță", "100.00").marked();
  EXPECT_EQ(row(b, "SELECT status || ' ' || currency || ' ' || exchange_rate FROM invoices WHERE id = '" + marked + "'"),
            "VALIDATED EUR 4.9765");
  // No line is given here, and the builder still gets a draft stored.
  const std::string draft = b.invoice().draft();
  EXPECT_EQ(row(b, "SELECT status FROM invoices WHERE id = '" + draft + "'"), "DRAFT");
}

TEST(BooksBuilders, ARefusedCommandFailsWithItsOwnText) {
  books::Books b;
  // The refusal arrives as a std::runtime_error, caught here to read its text. FAIL() records a
  // failure and returns from the test, so it does not pass through the catch. An exception of
  // another type would leave the test body and be reported by gtest as a failure.
  try {
    b.invoice().line("Servicii", "100.00", "19").date("2026-03-10").draft();
    FAIL() << "a 19 % line after August 2025 was accepted";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    // Two parts are looked for: the command's name with "refused", and the command's own message
    // about the rate.
    EXPECT_NE(what.find("create_invoice_draft refused"), std::string::npos) << what;
    EXPECT_NE(what.find("Cota TVA 19%"), std::string::npos) << what;
  }
  // The refused draft has left no row behind.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices"), 0);
}

TEST(BooksBuilders, AReceivedInvoiceComesThroughTheSpvInboxWithItsVatLines) {
  books::Books b;
  // The fourth argument of line() is the VAT category, S when left out. "FZ-77" is stored split,
  // series FZ and number 77. The total is 500.00 + 105.00 + 200.00 = 805.00: the 42.00 of VAT on
  // the AE line is not owed to the supplier and stays out of it.
  const std::string ri = b.received()
                             .from("RO16341004", "Furnizor SRL")
                             .number("FZ-77")
                             .date("2026-03-05")
                             .line("Marfă", "500.00", "21")
                             .line("Montaj", "200.00", "21", "AE")
                             .make();
  EXPECT_EQ(row(b, "SELECT issuer_cui || ' ' || issuer_name || ' ' || series || ' ' || number || ' ' || total_amount || "
                   "' ' || issue_date || ' ' || status FROM received_invoices WHERE id = '" + ri + "'"),
            "RO16341004 Furnizor SRL FZ 77 805.00 2026-03-05 NEW");
  // The inner SELECT sorts by category, so the AE line is expected before the S line although it
  // was added second.
  EXPECT_EQ(row(b, "SELECT group_concat(vat_category || ' ' || vat_rate || ' ' || base_amount || ' ' || vat_amount, ', ') "
                   "FROM (SELECT * FROM received_invoice_vat_lines WHERE received_invoice_id = '" + ri +
                   "' ORDER BY vat_category)"),
            "AE 21 200.00 42.00, S 21 500.00 105.00")
      << "the reverse-charge line carries the buyer's own VAT";
  // A second one of the same supplier gets a number of its own.
  const std::string again = b.received().line("Marfă", "10.00").make();
  EXPECT_NE(again, ri);
}

TEST(BooksBuilders, AReceptionNoteIsFinalisedIntoStock) {
  books::Books b;
  const std::string goods = b.product().name("Marfă").type("marfa").make();
  // supplier() takes the name first and then the CUI, the other way round from from() on a
  // received invoice; both are strings, so the compiler does not notice a swap.
  const std::string nir = b.nir().supplier("Furnizor SRL", "RO16341004").line(goods, "10", "5.00").date("2026-03-11").make();
  EXPECT_EQ(row(b, "SELECT status FROM nir_documents WHERE id = '" + nir + "'"), "finalized");
  // Joining text with NULL gives NULL in SQL, so ifnull keeps the rest of the row readable if
  // source_type is missing. The quantity "10" is stored with six decimals.
  EXPECT_EQ(row(b, "SELECT direction || ' ' || qty || ' ' || ifnull(source_type, 'NULL') FROM stock_ledger WHERE product_id = '" + goods + "'"), "IN 10.000000 MANUAL");
}

TEST(BooksBuilders, ProductsOfEveryTypeAndTheirDocuments) {
  books::Books b;
  for (const char* type : {"marfa", "produs_finit", "materie_prima", "material_consumabil", "serviciu"}) {
    const std::string id = b.product().name(std::string("P ") + type).type(type).make();
    EXPECT_EQ(row(b, "SELECT product_type FROM products WHERE id = '" + id + "'"), type);
  }
  // The material is received on 1 March and used on the 20th: 5 pieces of 2 units take 10 of the
  // 100 in stock. The order names no finished product and is finalised all the same.
  const std::string raw = b.product().name("Făină").type("materie_prima").make();
  b.nir().line(raw, "100", "2.00").date("2026-03-01").make();
  const std::string order = b.production().component(raw, "2").quantity("5").date("2026-03-20").make();
  EXPECT_EQ(row(b, "SELECT status FROM productie_orders WHERE id = '" + order + "'"), "finalized");
  const std::string goods = b.product().name("Marfă").type("marfa").make();
  // Ten pieces come in ten days before the note delivers three, so the stock on hand covers it.
  b.nir().line(goods, "10", "5.00").date("2026-03-02").make();
  const std::string aviz = b.aviz().line(goods, "3", "8.00").date("2026-03-12").make();
  EXPECT_EQ(row(b, "SELECT status FROM avize WHERE id = '" + aviz + "'"), "ISSUED");
}

TEST(BooksBuilders, PaymentsInCashAndByBankAndAStatementByImport) {
  books::Books b;
  const std::string inv = b.invoice().line("Servicii", "100.00").date("2026-03-10").make();
  const std::string cash = b.payment(inv, "50.00").cash().date("2026-03-12").make();
  const std::string bank = b.payment(inv, "71.00").bank().date("2026-03-13").make();
  // Sorted by paid_at, the payment of the 12th comes first. bank() is stored under the method name
  // "transfer". The two amounts add up to the invoice's 121.00, which is 100.00 plus 21 %.
  EXPECT_EQ(row(b, "SELECT group_concat(method || ' ' || amount, ', ') FROM (SELECT * FROM payments ORDER BY paid_at)"),
            "cash 50.00, transfer 71.00");
  EXPECT_NE(cash, bank);
  const std::string ri = b.received().line("Marfă", "100.00").make();
  b.supplier_payment(ri, "121.00").bank().date("2026-03-14").make();
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM received_invoice_payments"), 1);
  const std::string st = b.statement().credit("2026-03-13", "71.00", "Client SRL factura").debit("2026-03-14", "121.00").make();
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM bank_transactions WHERE statement_id = '" + st + "'"), 2);
  // A Z report of two rates, paid in cash and by card: its total is their sum.
  const std::string z = b.z_report().date("2026-03-20").rate("21", "100.00", "21.00").rate("11", "50.00", "5.50")
                            .paid("100.00", "76.50").make();
  // The total is 121.00 + 55.50 = 176.50. paid() takes the cash amount first and the card amount
  // second, and 100.00 + 76.50 gives the same sum.
  EXPECT_EQ(row(b, "SELECT status || ' ' || total || ' ' || numerar || ' ' || card FROM fiscal_receipts WHERE id = '" +
                       z + "'"),
            "POSTED 176.50 100.00 76.50");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM fiscal_receipt_vat_lines WHERE receipt_id = '" + z + "'"), 2);
}

TEST(BooksBuilders, AssetsPeopleAndTheirRuns) {
  books::Books b;
  const std::string asset = b.fixed_asset().code("MF-1").cost("6000.00").months(36).date("2026-01-15").make();
  EXPECT_EQ(row(b, "SELECT acquisition_cost FROM fixed_assets WHERE id = '" + asset + "'"), "6000.00");
  const std::string emp = b.employee().name("Ion Popescu").salary("5000").hired("2025-01-01").make();
  const Json run = b.payroll("2026-03");
  // One run must leave exactly one PAYROLL journal; the command's reply is printed if the count
  // differs.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'PAYROLL'"), 1) << compact(run);
  // The cash box gets its 150.00 on 1 March, before the report for the same amount is approved on
  // the 20th.
  b.cash_box("2026-03-01", "150.00");
  const std::string report = b.expense_report().employee(emp).line("transport", "150.00").approved("2026-03-20").make();
  EXPECT_EQ(row(b, "SELECT status FROM expense_reports WHERE id = '" + report + "'"), "approved");
}
