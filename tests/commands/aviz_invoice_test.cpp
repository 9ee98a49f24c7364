// "Facturează avizul": an issued delivery note becomes the draft of its invoice,
// line for line, linked to the note so the sale is booked once; validated, it
// moves the note's 418 to 4111.
#include <gtest/gtest.h>

#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;

TEST(AvizInvoice, TheNoteBecomesItsInvoiceWithItsLinesAndTheSaleIsBookedOnce) {
  books::Books b;
  const std::string product = b.product().name("Cablu cupru").type("marfa").make();
  b.nir().line(product, "100", "5.00").date("2026-03-02").make();
  const std::string note = b.aviz().line(product, "4", "9.50").date("2026-03-12").make();
  b.on("2026-03-20");

  const Json inv = b.ok("invoice_from_aviz", {{"companyId", b.co}, {"avizId", note}});
  EXPECT_EQ(inv["status"], "DRAFT");
  EXPECT_EQ(inv["issueDate"], "2026-03-20");
  EXPECT_EQ(inv["dueDate"], "2026-04-19");
  EXPECT_EQ(inv["totalAmount"].get<std::string>().substr(0, 5), "45.98") << inv;
  EXPECT_EQ(inv["vatAmount"], "7.98");
  const Json note_now = b.ok("get_aviz", {{"companyId", b.co}, {"avizId", note}});
  const std::string note_number = note_now["aviz"]["fullNumber"];
  EXPECT_EQ(inv["notes"], "Conform aviz de însoțire " + note_number + " din 12.03.2026.");
  const Json got = b.ok("get_invoice", {{"id", inv["id"]}, {"companyId", b.co}});
  ASSERT_EQ(got["lines"].size(), 1u);
  EXPECT_EQ(got["lines"][0]["name"], note_now["lines"][0]["name"]);
  EXPECT_EQ(got["lines"][0]["quantity"], "4");
  EXPECT_EQ(got["lines"][0]["unitPrice"], "9.5");

  // Made once: the second press names the invoice made.
  auto again = b.t.call("invoice_from_aviz", {{"companyId", b.co}, {"avizId", note}});
  ASSERT_FALSE(again.ok);
  EXPECT_EQ(again.value["message"], "Date invalide: Factura avizului a fost deja creată: " +
                                        inv["fullNumber"].get<std::string>() + ".");

  // Validated by ANAF, the invoice books no second sale: the note's 418 moves to 4111.
  b.validate(inv["id"]);
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE'"), 0);
  const Json linked = b.ok("convert_aviz_to_invoice", {{"companyId", b.co}, {"avizId", note}, {"invoiceId", inv["id"]}});
  EXPECT_EQ(linked["status"], "INVOICED");
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE'"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'AVIZ_RECLASS'"), 1);
}

TEST(AvizInvoice, OnlyAnIssuedNoteIsInvoiced) {
  books::Books b;
  const std::string product = b.product().name("Cablu").type("marfa").make();
  b.nir().line(product, "10", "5.00").date("2026-03-02").make();
  const std::string draft = b.aviz().line(product, "1", "9.00").date("2026-03-12").draft();
  auto r = b.t.call("invoice_from_aviz", {{"companyId", b.co}, {"avizId", draft}});
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.value["message"], "Date invalide: Avizul are status 'DRAFT'; se poate factura doar un aviz emis.");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices"), 0);
}
