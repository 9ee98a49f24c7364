// "Facturează avizul": an issued delivery note becomes the draft of its invoice,
// line for line, linked to the note so the sale is booked once; validated, it
// moves the note's 418 to 4111.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;

// The invoice of a note is due after its client's own payment term, as a new invoice of that
// client in the editor is, not after a fixed 30 days.
TEST(AvizInvoice, TheInvoiceIsDueAfterTheClientsPaymentTerm) {
  books::Books b;
  const std::string product = b.product().name("Cozonac").type("marfa").make();
  b.nir().line(product, "50", "12.00").date("2026-12-01").make();
  const std::string client = b.partner().customer().name("Brutăria Ștefan SRL").set("paymentTermDays", 15).make();
  const std::string note = b.aviz().to(client).line(product, "5", "20.00").date("2026-12-10").make();
  const Json inv = b.ok("invoice_from_aviz", {{"companyId", b.co}, {"avizId", note}});
  EXPECT_EQ(inv["issueDate"], "2026-12-15");
  EXPECT_EQ(inv["dueDate"], "2026-12-30");
}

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

  // Linked at once: the note shows it is invoiced and offers no second invoice.
  EXPECT_EQ(b.ok("get_aviz", {{"companyId", b.co}, {"avizId", note}})["aviz"]["status"], "INVOICED");
  EXPECT_EQ(b.ok("get_aviz", {{"companyId", b.co}, {"avizId", note}})["aviz"]["invoiceId"], inv["id"]);
  auto again = b.t.call("invoice_from_aviz", {{"companyId", b.co}, {"avizId", note}});
  ASSERT_FALSE(again.ok);
  EXPECT_EQ(again.value["message"], "Date invalide: Factura avizului a fost deja creată: " +
                                        inv["fullNumber"].get<std::string>() + ".");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices"), 1);

  // Validated by ANAF, the invoice books no second sale: the note's 418 moves
  // to 4111 and its 4428 to 4427, with no link made again by hand.
  b.validate(inv["id"]);
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE'"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'AVIZ_RECLASS'"), 1);
  // Linking it by hand to the same invoice changes nothing.
  const Json linked = b.ok("convert_aviz_to_invoice", {{"companyId", b.co}, {"avizId", note}, {"invoiceId", inv["id"]}});
  EXPECT_EQ(linked["status"], "INVOICED");
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE'"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'AVIZ_RECLASS'"), 1);
}

// The report's case: a note of 4,500.00 + VAT 21 % 945.00 = 5,445.00, invoiced
// from the note, validated and paid. Art. 319 Codul fiscal: the invoice is the
// tax document; the VAT the note held on 4428 becomes due on 4427 and the
// receivable of 418 a receivable of 4111 of the same customer, which the
// payment then settles: 4111, 418 and 4428 end at 0, read per customer too.
TEST(AvizInvoice, TheInvoiceMadeFromANoteIsBookedAndPaidWithoutALinkByHand) {
  books::Books b;
  const std::string product = b.product().name("Panou MDF").type("marfa").make();
  b.nir().line(product, "100", "30.00").date("2026-03-02").make();
  const std::string customer = b.customer();
  const std::string note = b.aviz().to(customer).line(product, "50", "90.00").date("2026-03-12").make();
  auto of_418 = [&] {
    return fixture::q_text(b.t, "SELECT COALESCE(group_concat(COALESCE(customer_id, '-') || ' ' || debit || ' ' || "
                                "credit, ' | '), '') FROM gl_entry WHERE account_code = '418'");
  };
  const std::string partner = fixture::q_text(
      b.t, "SELECT customer_id FROM gl_entry WHERE account_code = '418' AND customer_id IS NOT NULL LIMIT 1");
  EXPECT_FALSE(partner.empty()) << "the note's 418 names its customer: " << of_418();
  b.on("2026-03-20");
  const Json inv = b.ok("invoice_from_aviz", {{"companyId", b.co}, {"avizId", note}});
  EXPECT_EQ(inv["totalAmount"], "5445") << inv;
  b.validate(inv["id"]);
  b.payment(inv["id"], "5445.00").bank().date("2026-03-25").make();
  b.generate_ledger("2026-03-01", "2026-03-31");
  auto balance = [&](const std::string& account) {
    return fixture::q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(debit AS REAL) - CAST(credit AS REAL)), 0)) "
                                "FROM gl_entry WHERE account_code = '" + account + "'");
  };
  EXPECT_EQ(balance("4111"), "0.00");
  EXPECT_EQ(balance("418"), "0.00");
  EXPECT_EQ(balance("4428"), "0.00");
  EXPECT_EQ(balance("4427"), "-945.00");
  EXPECT_EQ(balance("707"), "-4500.00");
  EXPECT_EQ(of_418(), partner + " 5445.00 0.00 | " + partner + " 0.00 5445.00");
  EXPECT_EQ(fixture::q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE'"), 0);
}

TEST(AvizInvoice, OnlyAnIssuedNoteIsInvoiced) {
  books::Books b;
  const std::string product = b.product().name("Cablu").type("marfa").make();
  b.nir().line(product, "10", "5.00").date("2026-03-02").make();
  const std::string draft = b.aviz().line(product, "1", "9.00").date("2026-03-12").draft();
  auto r = b.t.call("invoice_from_aviz", {{"companyId", b.co}, {"avizId", draft}});
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.value["message"], "Date invalide: Avizul are starea „Ciornă”; se poate factura doar un aviz emis.");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices"), 0);
}

// On the client's card the invoice made from a note is listed by the invoice's
// own number and day (the reclassification is its booking on 4111), and the
// note by its own number on 418: neither borrows the other's.
TEST(AvizInvoice, ThePartnerCardListsTheNotesInvoiceByItsOwnNumber) {
  books::Books b;
  const std::string product = b.product().name("Cozonac").type("marfa").make();
  b.nir().line(product, "50", "12.00").date("2026-12-01").make();
  const std::string client = b.partner().customer().name("Brutăria Ștefan SRL").cui("RO18547290").make();
  const std::string note = b.aviz().to(client).line(product, "5", "20.00").date("2026-12-10").make();
  b.on("2026-12-15");
  const Json inv = b.ok("invoice_from_aviz", {{"companyId", b.co}, {"avizId", note}});
  b.validate(inv["id"]);
  b.generate_ledger("2026-12-01", "2026-12-31");
  const std::string invoice_number = inv["fullNumber"];
  const std::string note_number = b.ok("get_aviz", {{"companyId", b.co}, {"avizId", note}})["aviz"]["fullNumber"];

  const Json card = b.ok("partner_ledger", {{"companyId", b.co},
                                            {"partnerCui", "RO18547290"},
                                            {"periodFrom", "2026-12-01"},
                                            {"periodTo", "2026-12-31"}});
  std::map<std::string, std::vector<std::string>> by_account;
  for (const auto& a : card)
    for (const auto& e : a["entries"])
      by_account[a["accountCode"].get<std::string>()].push_back(e["document"].get<std::string>() + " | " +
                                                                 e["explanation"].get<std::string>());
  ASSERT_EQ(by_account["4111"].size(), 1u) << card;
  EXPECT_EQ(by_account["4111"][0],
            "VANZARI " + invoice_number + " | Factura " + invoice_number + " pentru avizul " + note_number);
  ASSERT_EQ(by_account["418"].size(), 2u) << card;
  EXPECT_EQ(by_account["418"][0].substr(0, 8 + note_number.size()), "VANZARI " + note_number);
  EXPECT_EQ(by_account["418"][1].substr(0, 8 + invoice_number.size()), "VANZARI " + invoice_number);
}
