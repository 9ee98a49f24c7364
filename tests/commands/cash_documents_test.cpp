// Cash documents that count once: an invoice collected by one Z report only,
// an advance settled once and at its own rate, a till that never goes below
// zero whatever takes cash out of it, the Z report's rates those in force on
// its day. Every document is made through the commands a user calls.
#include <gtest/gtest.h>

#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_text;
using fixture::validation;

namespace {

std::string reply_text(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }

// The lei an account holds in the company's ledger (debit − credit).
std::string balance(books::Books& b, const std::string& account) {
  return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                     "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                     "' AND e.account_code = '" + account + "'");
}

cmd::Reply link(books::Books& b, const std::string& z, const std::string& invoice, const std::string& amount,
                const std::string& means = "CASH") {
  return b.t.call("add_fiscal_receipt_invoice_link",
                  {{"receiptId", z},
                   {"companyId", b.co},
                   {"input", {{"invoiceId", invoice}, {"amount", amount}, {"payMeans", means}}}});
}

cmd::Reply z_status(books::Books& b, const std::string& z, const char* status) {
  return b.t.call("set_fiscal_receipt_status", {{"id", z}, {"companyId", b.co}, {"status", status}});
}

// A day's Z report of 242.00 at 21 % (all in cash), left in draft.
std::string z_draft(books::Books& b, const std::string& date) {
  return b.z_report().date(date).rate("21", "200.00", "42.00").draft();
}

std::string collected_text(const std::string& left, const std::string& amount) {
  return validation("Factura este deja încasată (prin alt raport Z sau prin plăți): rămân de încasat " + left +
                    " lei, iar suma legată este " + amount + " lei.");
}

// ---- an invoice collected once -----------------------------------------------------

// One invoice of 121.00 (100 + 21 %) collected at the till: the first Z report
// that links it takes it off its sales, a second one may take only what is
// left, and what a payment collected is no longer left.
TEST(CashDocumentsOnce, AnInvoiceIsCollectedByOneZReportOnly) {
  books::Books b;
  const std::string inv = b.invoice().date("2026-03-20").line("Marfă", "100.00", "21").make();
  const std::string z1 = z_draft(b, "2026-03-20");
  const std::string z2 = z_draft(b, "2026-03-21");
  ASSERT_EQ(reply_text(link(b, z1, inv, "121.00")), "ok");
  ASSERT_EQ(reply_text(z_status(b, z1, "POSTED")), "ok");
  // The whole invoice again, on another report, and any ban of it.
  EXPECT_EQ(reply_text(link(b, z2, inv, "121.00")), collected_text("0,00", "121,00"));
  EXPECT_EQ(reply_text(link(b, z2, inv, "0.01", "CARD")), collected_text("0,00", "0,01"));
  EXPECT_EQ(fixture::q_int(b.t, "SELECT COUNT(*) FROM fiscal_receipt_invoice_links"), 1);
  // 4111 is credited once by the registers: the invoice's 121.00.
  EXPECT_EQ(q_text(b.t, "SELECT printf('%.2f', SUM(CAST(e.credit AS REAL))) FROM gl_entry e JOIN gl_journal j ON "
                        "j.id = e.journal_pk WHERE j.source_type = 'FISCAL_RECEIPT' AND e.account_code = '4111'"),
            "121.00");

  // Reversed, the first report no longer collects it: the second may.
  ASSERT_EQ(reply_text(z_status(b, z1, "STORNAT")), "ok");
  ASSERT_EQ(reply_text(link(b, z2, inv, "121.00")), "ok");
  ASSERT_EQ(reply_text(z_status(b, z2, "POSTED")), "ok");
  // And the first, back in draft with its link, cannot post it a second time.
  ASSERT_EQ(reply_text(z_status(b, z1, "DRAFT")), "ok");
  EXPECT_EQ(reply_text(z_status(b, z1, "POSTED")), collected_text("0,00", "121,00"));
  EXPECT_EQ(q_text(b.t, "SELECT status FROM fiscal_receipts WHERE id = '" + z1 + "'"), "DRAFT");
}

TEST(CashDocumentsOnce, PartsOfAnInvoiceAddUpToItsTotalAtMost) {
  books::Books b;
  const std::string inv = b.invoice().date("2026-03-20").line("Marfă", "100.00", "21").make();
  const std::string paid = b.invoice().date("2026-03-20").line("Marfă", "100.00", "21").make();
  b.payment(paid, "100.00").bank().date("2026-03-20").make();
  const std::string z1 = z_draft(b, "2026-03-20");
  const std::string z2 = z_draft(b, "2026-03-21");
  const struct {
    std::string z, invoice, amount, want;
  } cases[] = {
      {z1, inv, "60.50", "ok"},
      {z2, inv, "60.51", collected_text("60,50", "60,51")},
      {z2, inv, "60.50", "ok"},
      // A bank payment of 100.00 leaves 21.00 of the other invoice to collect.
      {z1, paid, "21.01", collected_text("21,00", "21,01")},
      {z1, paid, "21.00", "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(reply_text(link(b, c.z, c.invoice, c.amount)), c.want) << c.amount;
}

// ---- an advance settled once, at its own rate --------------------------------------

cmd::Reply settle(books::Books& b, const std::string& fin, const std::string& adv, const std::string& base,
                  const std::string& vat, const std::string& rate) {
  return b.t.call("create_advance_settlement", {{"input",
                                                 {{"companyId", b.co},
                                                  {"finalInvoiceId", fin},
                                                  {"advanceInvoiceId", adv},
                                                  {"advanceBase", base},
                                                  {"advanceVat", vat},
                                                  {"advanceVatRate", rate}}}});
}

// Art. 282 alin. (9) and art. 287 lit. d) Cod fiscal: the VAT charged on an
// advance is reversed on the final invoice at the advance's own rate. An
// advance of 1,000.00 at 21 % carries 210.00; settled "at 19 %" it would take
// 190.00 off 4427 and leave 20.00 of VAT that no document bears.
TEST(CashDocumentsOnce, AnAdvanceSettlesAtItsOwnRateAndOnce) {
  books::Books b;
  const std::string adv = b.invoice().kind("advance").date("2026-03-02").line("Avans", "1000.00", "21").make();
  const std::string fin = b.invoice().date("2026-03-20").line("Lucrări", "3000.00", "21").make();
  EXPECT_EQ(reply_text(settle(b, fin, adv, "1000.00", "190.00", "19.00")),
            validation("Cota TVA a regularizării (19%) nu este cota facturii de avans (21%) — avansul se "
                       "regularizează la cota la care a fost facturat."));
  ASSERT_EQ(reply_text(settle(b, fin, adv, "1000.00", "210.00", "21.00")), "ok");
  // The same pair again, whatever its amounts: refused, nothing stored.
  for (const auto& base : {"1000.00", "10.00"})
    EXPECT_EQ(reply_text(settle(b, fin, adv, base, "2.10", "21.00")),
              validation("Avansul a fost deja regularizat pe această factură finală — ștergeți regularizarea "
                         "existentă pentru a o înlocui."))
        << base;
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(advance_base || '/' || advance_vat || '/' || advance_vat_rate) FROM "
                        "advance_invoice_settlements"),
            "1000.00/210.00/21.00");
  // The reversal takes the advance's 210.00 off the collected VAT.
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(q_text(b.t, "SELECT printf('%.2f', SUM(CAST(e.debit AS REAL))) FROM gl_entry e JOIN gl_journal j ON "
                        "j.id = e.journal_pk WHERE j.source_type = 'ADVANCE_STORNO' AND e.account_code = '4427'"),
            "210.00");
}

// ---- the till never below zero -----------------------------------------------------

// Cash that came in and was paid out again cannot be taken back: each undo
// that would leave 5311 below zero on a later day is refused and changes
// nothing; with the cash still there it goes through.
TEST(CashDocumentsOnce, UndoingCashThatWasSpentIsRefused) {
  struct Case {
    const char* what;
    const char* spent;  // an advance in cash paid from it the next day, if any
    const char* refusal;  // empty: the undo goes through
  };
  const Case cases[] = {
      {"customer payment, all spent", "1000.00",
       "Casa (5311): ștergerea încasării de 1.000,00 lei din 10.03.2026 ar lăsa casa fără acoperire la 11.03.2026 "
       "(la acea dată casa nu are numerar)."},
      {"customer payment, partly spent", "400.00",
       "Casa (5311): ștergerea încasării de 1.000,00 lei din 10.03.2026 ar lăsa casa fără acoperire la 11.03.2026 "
       "(soldul casei la acea dată: 600,00 lei)."},
      {"customer payment, kept", nullptr, ""}};
  for (const auto& c : cases) {
    books::Books b;
    const std::string inv = b.invoice().date("2026-03-09").line("Marfă", "826.45", "21").make();  // 1,000.00
    const std::string pay = b.payment(inv, "1000.00").cash().date("2026-03-10").make();
    if (c.spent)
      b.ok("create_treasury_advance", {{"input",
                                        {{"companyId", b.co},
                                         {"amount", c.spent},
                                         {"grantedDate", "2026-03-11"},
                                         {"method", "cash"}}}});
    const auto r = b.t.call("delete_payment", {{"paymentId", pay}, {"companyId", b.co}});
    if (*c.refusal) {
      EXPECT_EQ(reply_text(r), validation(c.refusal)) << c.what;
      EXPECT_EQ(fixture::q_int(b.t, "SELECT COUNT(*) FROM payments"), 1) << c.what;
    } else {
      EXPECT_EQ(reply_text(r), "ok") << c.what;
    }
  }
}

TEST(CashDocumentsOnce, ReversingAZReportWhoseCashWasSpentIsRefused) {
  books::Books b;
  const std::string z = b.z_report().date("2026-03-10").rate("21", "413.22", "86.78").make();  // 500.00 cash
  const std::string ri = b.received().date("2026-03-11").line("Marfă", "413.22", "21").make();
  b.supplier_payment(ri, "500.00").cash().date("2026-03-12").make();
  EXPECT_EQ(reply_text(z_status(b, z, "STORNAT")),
            validation("Casa (5311): stornarea raportului Z 1 / AB (numerar 500,00 lei) din 10.03.2026 ar lăsa casa "
                       "fără acoperire la 12.03.2026 (la acea dată casa nu are numerar)."));
  EXPECT_EQ(q_text(b.t, "SELECT status FROM fiscal_receipts WHERE id = '" + z + "'"), "POSTED");
  EXPECT_EQ(balance(b, "5311"), "500.00");
  // With the cash back in the box, the report may be reversed.
  b.cash_box("2026-03-12", "500.00");
  EXPECT_EQ(reply_text(z_status(b, z, "STORNAT")), "ok");
}

// What pays out of the box checks it on its own day: an expense report paid in
// cash and a refund in cash on a credit note, with nothing in the box.
TEST(CashDocumentsOnce, CashPaidOutNeedsCashInTheBox) {
  books::Books b;
  const std::string emp = b.employee().name("Ion Popescu").salary("5000").hired("2025-01-01").make();
  const std::string report = b.expense_report().employee(emp).line("transport", "150.00").make();
  EXPECT_EQ(b.t.call_text("approve_expense_report", {{"id", report}, {"companyId", b.co}, {"approveDate", "2026-03-20"}}),
            validation("Casa (5311): plata de 150,00 lei din 20.03.2026 depășește soldul casei: la acea dată casa nu are "
                       "numerar."));
  const std::string inv = b.invoice().date("2026-03-02").line("Marfă", "100.00", "21").make();
  b.on("2026-03-05");
  const std::string note = b.storno(inv);
  const auto refund = b.t.call("add_payment", {{"args",
                                                {{"invoiceId", note},
                                                 {"companyId", b.co},
                                                 {"amount", "121.00"},
                                                 {"paidAt", "2026-03-06"},
                                                 {"method", "cash"}}}});
  EXPECT_EQ(reply_text(refund),
            validation("Casa (5311): plata de 121,00 lei din 06.03.2026 depășește soldul casei: la acea dată casa nu are "
                       "numerar."));
}

// ---- the rates of a Z report -------------------------------------------------------

// Legea 141/2025: 19 % is the standard rate up to 2025-07-31, 21 % from
// 2025-08-01. A Z report takes the rates in force on its own day, whatever the
// catalogue holds active today.
TEST(CashDocumentsOnce, AZReportTakesTheRatesInForceOnItsDay) {
  books::Books b;
  const struct {
    const char* date;
    const char* rate;
    const char* vat;
    std::string want;
  } cases[] = {
      {"2025-03-10", "19", "19.00", "ok"},
      {"2025-03-11", "21", "21.00",
       validation("Cota TVA 21% nu este în vigoare la data raportului Z (11.03.2025) — se aplică de la 01.08.2025.")},
      {"2025-07-31", "19.00", "19.00", "ok"},
      {"2025-08-01", "19", "19.00",
       validation("Cota TVA 19% nu este în vigoare la data raportului Z (01.08.2025) — se aplică până la 31.07.2025.")},
      {"2025-08-02", "21", "21.00", "ok"},
  };
  for (const auto& c : cases) {
    const std::string total = "1" + std::string(c.vat);  // 100.00 and its VAT
    const Json z = b.ok("create_fiscal_receipt", {{"companyId", b.co},
                                                  {"input",
                                                   {{"serieCasa", "AB"},
                                                    {"nrZ", 1},
                                                    {"reportDate", c.date},
                                                    {"total", total},
                                                    {"numerar", total},
                                                    {"card", "0.00"}}}});
    const auto r = b.t.call("set_fiscal_receipt_vat_lines",
                            {{"receiptId", z["id"]},
                             {"companyId", b.co},
                             {"lines", Json::array({{{"rate", c.rate}, {"baza", "100.00"}, {"tva", c.vat}}})}});
    EXPECT_EQ(reply_text(r), c.want) << c.date << " " << c.rate;
    if (r.ok) EXPECT_EQ(reply_text(z_status(b, z["id"], "POSTED")), "ok") << c.date;
  }
}

}  // namespace
