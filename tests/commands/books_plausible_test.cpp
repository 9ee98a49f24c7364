// Figures a person could not mean are refused with the field they were typed
// in, and nothing is stored; what the books hold after a back-dated disposal
// or a cash payment stays what could have happened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;

namespace {

// Every test here builds its own fixture and so its own Books, which is why later checks can
// expect whole counts and balances instead of differences. The helpers split the work: refusal()
// reads what a command answered, while balance() and rows() read the database directly, so a
// refusal that left something behind is still caught.
struct Plausible : ::testing::Test {
  books::Books b;
  // Debit minus credit, so an account that is mostly credited comes out negative: five charges of
  // 100.00 on 2813 read "-500.00". COALESCE turns the NULL sum of an account without entries into
  // "0.00". The account code is pasted into the SQL, so pass literals only.
  std::string balance(const std::string& account) {
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                       "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                       "' AND e.account_code = '" + account + "'");
  }
  // The reply's message when refused; "ok" otherwise.
  std::string refusal(const std::string& command, const Json& args) {
    // A command that wrongly succeeds gives "ok", which contains no field name, so the caller's
    // search fails as it should. A refusal without a message gives the whole reply, which then
    // shows up in the test's output.
    const auto r = b.t.call(command, args);
    return r.ok ? "ok" : r.value.value("message", compact(r.value));
  }
  // Counts the whole table, not just the rows of b.co.
  std::int64_t rows(const std::string& table) { return q_int(b.t, "SELECT COUNT(*) FROM " + table); }
  // Puts cash in the box with one balanced entry: 5311, the account the cash refusals name, is
  // debited and 5121 credited by the same amount. Cash payments dated before this entry still find
  // the box empty, so the date matters to the callers.
  void cash_from_bank(const std::string& date, const std::string& amount) {
    b.ok("seed_standard_accounts", {{"companyId", b.co}});
    b.ok("create_manual_journal", {{"companyId", b.co}, {"date", date}, {"description", "Numerar din bancă"},
                                   {"lines", {{{"accountCode", "5311"}, {"debit", amount}, {"credit", ""}},
                                              {{"accountCode", "5121"}, {"debit", ""}, {"credit", amount}}}}});
  }
};

// Each case spoils one figure of an otherwise ordinary request. The later steps do the same with
// dates, where each date is a real one and only its order against another date is impossible.
TEST_F(Plausible, AbsurdFiguresAreRefusedWithTheirFieldAndNothingIsStored) {
  const auto emp = b.employee().name("Ion Popescu").make();
  const auto product = b.product().name("Marfă").make();
  // The sound line that the delivery note cases start from. They change one key each, so a refusal
  // can be laid to that key alone.
  Json aviz_line = {{"name", "Marfă"}, {"quantity", 1}, {"unit", "buc"}, {"unitPrice", 10}, {"vatRate", 21},
                    {"vatCategory", "S"}};
  // The customer is asked for while the case table is being built, before any row count is taken,
  // so it cannot disturb the comparison in the loop.
  auto aviz = [&](const std::string& date, Json line) {
    return Json{{"input",
                 {{"companyId", b.co}, {"contactId", b.customer()}, {"series", "AVZ"}, {"avizDate", date},
                  {"lines", Json::array({line})}}}};
  };
  // Takes its Json by value, so aviz_line stays as it was for the next case.
  auto with = [](Json j, const char* key, Json v) {
    j[key] = std::move(v);
    return j;
  };
  struct Case {
    const char* what;
    std::string command;
    Json args;
    // Looked for as a part of the message, not as the whole of it. The 19 % case expects a
    // different text from the -21 % and 250 % ones, so the two kinds of rate refusal are told
    // apart.
    const char* field;  // the refusal names it
    std::string table;  // and the table holds nothing new
  };
  // The sizes are chosen to get past different readers. 10^27 does not fit a signed 64-bit
  // integer; 10^12 months does, but cut to 32 bits it would become -727,379,968; 100,000,000
  // months fits 32 bits and can only be refused by a range. "1e3" would pass as 1,000 if the text
  // were read as a floating-point number.
  const std::vector<Case> cases = {
      {"a delivery note at 19 % in March 2026", "create_aviz", aviz("2026-03-10", with(aviz_line, "vatRate", 19)),
       "Cota TVA 19%", "avize"},
      {"a delivery note at -21 %", "create_aviz", aviz("2026-03-10", with(aviz_line, "vatRate", -21)), "Cotă TVA",
       "avize"},
      {"a delivery note at 250 %", "create_aviz", aviz("2026-03-10", with(aviz_line, "vatRate", 250)), "Cotă TVA",
       "avize"},
      {"a negative quantity", "create_aviz", aviz("2026-03-10", with(aviz_line, "quantity", -3)), "Cantitate",
       "avize"},
      {"a negative free line", "create_aviz", aviz("2026-03-10", with(aviz_line, "unitPrice", -50)), "Preț unitar",
       "avize"},
      {"an accrual of 10^27 lei", "create_accrual",
       {{"input",
         {{"companyId", b.co}, {"kind", "prepaid"}, {"description", "Abonament"}, {"counterAcct", "613"},
          {"totalAmount", "1000000000000000000000000000"}, {"startPeriod", "2026-01"}, {"months", 12}}}},
       "Suma", "accruals"},
      {"an accrual over 10^12 months", "create_accrual",
       {{"input",
         {{"companyId", b.co}, {"kind", "prepaid"}, {"description", "Abonament"}, {"counterAcct", "613"},
          {"totalAmount", "1200.00"}, {"startPeriod", "2026-01"}, {"months", 1000000000000}}}},
       "Numărul de luni", "accruals"},
      {"an asset life of 100,000,000 months", "create_fixed_asset",
       {{"companyId", b.co},
        {"input",
         {{"assetCode", "MF-9"}, {"description", "Strung"}, {"dateOfAcquisition", "2026-01-10"},
          {"acquisitionCost", "6000"}, {"lifeMonths", 100000000}}}},
       "Durata de amortizare", "fixed_assets"},
      {"an advance of 1e3", "create_treasury_advance",
       {{"input", {{"companyId", b.co}, {"amount", "1e3"}, {"method", "bank"}, {"grantedDate", "2026-03-02"}}}},
       "Suma avansului", "treasury_advances"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for each case, because several cases share a table and only the change made by
    // this one call matters.
    const auto before = rows(c.table);
    const std::string text = refusal(c.command, c.args);
    EXPECT_NE(text.find(c.field), std::string::npos) << text;
    EXPECT_EQ(rows(c.table), before);
  }

  // The per-diem preview with a negative grant.
  EXPECT_NE(refusal("compute_diurna", {{"companyId", b.co}, {"diurnaAcordata", "-600"}, {"zileDelegare", 5},
                                       {"salariuBrut", "4400"}, {"year", 2026}, {"month", 3}})
                .find("Diurna acordată"),
            std::string::npos);

  // An advance returned before it was granted; a 2026 report approved in 2020.
  const std::string advance = b.ok("create_treasury_advance",
                                   {{"input",
                                     {{"companyId", b.co}, {"employeeId", emp}, {"amount", "300"}, {"method", "bank"},
                                      {"grantedDate", "2026-03-02"}}}})["id"];
  EXPECT_NE(refusal("return_treasury_advance", {{"id", advance}, {"companyId", b.co}, {"returnDate", "2026-02-20"}})
                .find("Data restituirii"),
            std::string::npos);
  // The refusal alone would not show that the advance was left untouched; its status must still be
  // the one it had when granted.
  EXPECT_EQ(q_text(b.t, "SELECT status FROM treasury_advances WHERE id = '" + advance + "'"), "granted");
  const std::string report = b.ok("create_expense_report",
                                  {{"input",
                                    {{"companyId", b.co}, {"employeeId", emp}, {"reportDate", "2026-03-09"},
                                     {"lines", Json::array({{{"category", "transport"}, {"amount", "100"}}})}}}})
                                 ["report"]["id"];
  // The approval date is compared with the report's own date, 9 March 2026, which it precedes by
  // six years.
  EXPECT_NE(refusal("approve_expense_report", {{"id", report}, {"companyId", b.co}, {"approveDate", "2020-03-10"}})
                .find("Data aprobării"),
            std::string::npos);
  EXPECT_EQ(q_text(b.t, "SELECT status FROM expense_reports WHERE id = '" + report + "'"), "draft");
  (void)product;
}

// 6,000 over 60 months is 100.00 a month. Bought in May, the asset is charged from June, so the
// five runs up to October make 500.00.
TEST_F(Plausible, ABackDatedDisposalTakesBackTheLaterDepreciationAtOnce) {
  const std::string asset = b.ok("create_fixed_asset",
                                 {{"companyId", b.co},
                                  {"input",
                                   {{"assetCode", "MF-1"}, {"description", "Mașină"}, {"dateOfAcquisition", "2024-05-10"},
                                    {"acquisitionCost", "6000"}, {"lifeMonths", 60}}}})["id"];
  for (int m = 6; m <= 10; ++m) {
    const std::string month = "2024-" + std::string(m < 10 ? "0" : "") + std::to_string(m);
    // Right for June to October only, the months this loop covers; a wider range needs its own
    // month ends.
    const std::string last = m == 6 || m == 9 ? "30" : "31";
    b.ok("run_depreciation", {{"companyId", b.co}, {"periodFrom", month + "-01"}, {"periodTo", month + "-" + last}});
  }
  EXPECT_EQ(balance("2813"), "-500.00");
  EXPECT_EQ(balance("6811"), "500.00");

  // With October locked, the disposal would change it: refused whole.
  b.ok("lock_period", {{"companyId", b.co}, {"period", "2024-10"}, {"note", nullptr}});
  // Disposal in August has to take back August, September and October, 300.00 in all, and the last
  // of these is locked. The unchanged 500.00 and the missing DISPOSAL journal show that August and
  // September were not taken back on their own.
  const std::string text = refusal("dispose_asset", {{"companyId", b.co}, {"assetId", asset}, {"disposalDate", "2024-08-10"}});
  EXPECT_NE(text.find("Perioada octombrie 2024 este blocată"), std::string::npos) << text;
  EXPECT_EQ(balance("2813"), "-500.00");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'DISPOSAL'"), 0);
  // The same disposal is tried again below, so the lock must be the only thing that stood in its
  // way.
  b.ok("unlock_period", {{"companyId", b.co}, {"period", "2024-10"}});

  // Charged June and July only (not August, the month it leaves), and nothing after.
  b.ok("dispose_asset", {{"companyId", b.co}, {"assetId", asset}, {"disposalDate", "2024-08-10"}});
  // 500.00 charged less 300.00 taken back leaves 200.00 in 6811. The disposal clears that 200.00
  // from 2813 and puts the remaining 6,000 - 200 = 5,800.00 in 6583.
  EXPECT_EQ(balance("2813"), "0.00");
  EXPECT_EQ(balance("6811"), "200.00");
  EXPECT_EQ(balance("6583"), "5800.00");
  // Running the months again changes nothing.
  b.ok("run_depreciation", {{"companyId", b.co}, {"periodFrom", "2024-08-01"}, {"periodTo", "2024-08-31"}});
  b.ok("run_depreciation", {{"companyId", b.co}, {"periodFrom", "2024-09-01"}, {"periodTo", "2024-09-30"}});
  EXPECT_EQ(balance("6811"), "200.00");
}

TEST_F(Plausible, ACashPaymentBeyondTheCashBoxIsRefusedWithTheBalance) {
  const auto received = b.received().number("FZ-1").date("2026-03-03").line("Marfă", "1000.00").make();
  const auto emp = b.employee().name("Ion Popescu").make();
  // An empty cash box pays nothing.
  std::string text = refusal("create_treasury_advance",
                             {{"input",
                               {{"companyId", b.co}, {"employeeId", emp}, {"amount", "1500.00"}, {"method", "cash"},
                                {"grantedDate", "2026-03-05"}}}});
  EXPECT_EQ(text, "Date invalide: Casa (5311): plata de 1.500,00 lei din 05.03.2026 depășește soldul casei: la acea "
                  "dată casa nu are numerar.");
  EXPECT_EQ(rows("treasury_advances"), 0);

  // 1,000.00 drawn from the bank: a supplier paid 600.00 in cash, then 500.00 more is refused.
  cash_from_bank("2026-03-04", "1000.00");
  // Leaves 1,000.00 - 600.00 = 400.00 in the box, the figure the next refusal must quote.
  b.supplier_payment(received, "600.00").cash().date("2026-03-06").make();
  const auto r = b.t.call("add_received_payment", {{"args",
                                                    {{"receivedInvoiceId", received}, {"companyId", b.co},
                                                     {"amount", "500.00"}, {"paidAt", "2026-03-07"}, {"method", "cash"}}}});
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.value["message"], "Date invalide: Casa (5311): plata de 500,00 lei din 07.03.2026 depășește soldul casei "
                                "la acea dată (400,00 lei).");
  // Before the cash was drawn nothing could be paid either; by bank it can.
  EXPECT_FALSE(b.t.call("add_received_payment", {{"args",
                                                  {{"receivedInvoiceId", received}, {"companyId", b.co},
                                                   {"amount", "10.00"}, {"paidAt", "2026-03-03"}, {"method", "cash"}}}})
                   .ok);
  b.supplier_payment(received, "500.00").bank().date("2026-03-07").make();
  // The 600.00 in cash and the 500.00 by bank; neither of the two refused payments left a row.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM received_invoice_payments"), 2);
}

// The other writers that take lei out of the cash box: an expense report paid
// in cash at its approval, a refund in cash on a credit note.
TEST_F(Plausible, AnExpenseReportOrARefundBeyondTheCashBoxIsRefusedWithTheBalance) {
  const auto emp = b.employee().name("Ion Popescu").make();
  cash_from_bank("2026-03-04", "300.00");
  const auto report = b.expense_report().employee(emp).date("2026-03-18").line("transport", "450.00").make();
  EXPECT_EQ(refusal("approve_expense_report", {{"id", report}, {"companyId", b.co}, {"approveDate", "2026-03-20"}}),
            "Date invalide: Casa (5311): plata de 450,00 lei din 20.03.2026 depășește soldul casei la acea dată "
            "(300,00 lei).");
  EXPECT_EQ(q_text(b.t, "SELECT status FROM expense_reports WHERE id = '" + report + "'"), "draft");
  // Approval changes the report and posts to the ledger, so both are checked: a refusal at the
  // payment must undo or precede the other steps.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_id = '" + report + "'"), 0);

  const auto sold = b.invoice().date("2026-03-10").line("Marfă", "1000.00").make();
  b.on("2026-03-21");
  const auto credit = b.storno(sold);
  // Money given back on a credit note is passed as a positive amount, yet it takes cash out of the
  // box and so meets the same check as a supplier's payment.
  const auto refund = [&](const std::string& amount) {
    return b.t.call("add_payment", {{"args",
                                     {{"invoiceId", credit}, {"companyId", b.co}, {"amount", amount},
                                      {"paidAt", "2026-03-21"}, {"method", "cash"}}}});
  };
  const auto r = refund("1210.00");
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.value["message"], "Date invalide: Casa (5311): plata de 1.210,00 lei din 21.03.2026 depășește soldul "
                                "casei la acea dată (300,00 lei).");
  EXPECT_EQ(rows("payments"), 0);
  // Within what the box holds both go, and the box is empty after them.
  ASSERT_TRUE(refund("100.00").ok);
  // The box holds 300.00 - 100.00 = 200.00 on the 21st and nothing from the 22nd. One more ban on
  // the 21st is covered that day but would make the 22nd -0.01, so a check of the payment's own
  // day is not enough.
  const auto small = b.expense_report().employee(emp).date("2026-03-21").line("transport", "200.00").make();
  b.ok("approve_expense_report", {{"id", small}, {"companyId", b.co}, {"approveDate", "2026-03-22"}});
  // A refund dated before the report's payment would leave that later day uncovered.
  EXPECT_EQ(refund("0.01").value["message"],
            "Date invalide: Casa (5311): plata de 0,01 lei din 21.03.2026 ar lăsa casa fără acoperire la 22.03.2026 "
            "(la acea dată casa nu are numerar).");
  EXPECT_EQ(rows("payments"), 1);
}

TEST_F(Plausible, InvoicesOfASeriesAreDatedInTheOrderOfTheirNumbers) {
  b.invoice().series("BMA").date("2026-12-01").make();
  b.invoice().series("BMA").date("2026-12-05").make();
  const auto number = [&](const std::string& id) {
    return b.ok("get_invoice", {{"id", id}, {"companyId", b.co}})["invoice"]["fullNumber"].get<std::string>();
  };
  const auto date = [&](const std::string& id) {
    return q_text(b.t, "SELECT issue_date FROM invoices WHERE id = '" + id + "'");
  };
  // Shared by the create and the update below. Both can name BMA-0003 only because the refused
  // creation gives its number back for the next draft to take.
  const std::string before_second = "Date invalide: Data facturii BMA-0003 (10.11.2026) este anterioară facturii "
                                    "BMA-0002 din 05.12.2026 — facturile unei serii se datează în ordinea numerelor.";

  // Numbered: the new number is refused a date before the last one's, and is given back.
  auto late = b.invoice().series("BMA").date("2026-11-10");
  EXPECT_EQ(refusal("create_invoice_draft", {{"input", late.input()}}), before_second);
  EXPECT_EQ(rows("invoices"), 2);
  const auto third = b.invoice().series("BMA").date("2026-12-06").draft();
  // Stops the test here if the number differs, since the messages below are written out with fixed
  // numbers.
  ASSERT_EQ(number(third), "BMA-0003");
  // A draft's date changed to one before the previous number's.
  EXPECT_EQ(refusal("update_invoice_draft", {{"id", third}, {"companyId", b.co}, {"input", late.input()}}), before_second);
  EXPECT_EQ(date(third), "2026-12-06");

  // Drafts may be numbered out of their dates' order while their dates are typed;
  // the first of them that leaves its draft fixes the order for the other.
  const auto fourth = b.invoice().series("BMA").date("2026-12-20").draft();
  const auto fifth = b.invoice().series("BMA").date("2026-12-15").draft();
  // Passes although BMA-0004 is dated later, because that one is still a draft and drafts do not
  // bind the others.
  b.ok("set_invoice_status", {{"id", fifth}, {"companyId", b.co}, {"status", "QUEUED"}});
  const std::string after_fifth = "Date invalide: Data facturii BMA-0004 (20.12.2026) este ulterioară facturii "
                                  "BMA-0005 din 15.12.2026 — facturile unei serii se datează în ordinea numerelor.";
  EXPECT_EQ(refusal("set_invoice_status", {{"id", fourth}, {"companyId", b.co}, {"status", "QUEUED"}}), after_fifth);
  // Submission is a second way out of the draft state and must meet the same rule as the status
  // change.
  EXPECT_EQ(refusal("anaf_submit_invoice", {{"companyId", b.co}, {"invoiceId", fourth}, {"testMode", false}}),
            after_fifth);
  // Validation reports the problem in a successful reply, with isValid false and the text among
  // the errors, so it is called through ok() and not refusal().
  const Json check = b.ok("validate_invoice_draft", {{"id", fourth}, {"companyId", b.co}});
  EXPECT_FALSE(check["isValid"].get<bool>());
  EXPECT_NE(compact(check["errors"]).find("este ulterioară facturii BMA-0005 din 15.12.2026"), std::string::npos)
      << compact(check);
  EXPECT_EQ(q_text(b.t, "SELECT status FROM invoices WHERE id = '" + fourth + "'"), "DRAFT");
  // Dated again between its neighbours, it goes.
  auto mended = b.invoice().series("BMA").date("2026-12-10");
  b.ok("update_invoice_draft", {{"id", fourth}, {"companyId", b.co}, {"input", mended.input()}});
  b.ok("set_invoice_status", {{"id", fourth}, {"companyId", b.co}, {"status", "QUEUED"}});
  // The two invoices made at the start. The refused submission of BMA-0004 has left no upload id
  // on it.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices WHERE anaf_upload_id IS NOT NULL"), 2);
}

TEST_F(Plausible, IbansAreCheckedAndStoredCompactAndAVatPartnersCodeHasOneForm) {
  // ISO 13616: the check digits of this account are 49, not 48.
  for (const char* command : {"update_company", "create_contact"}) {
    SCOPED_TRACE(command);
    // The two commands wrap their input differently, but the refusal must be the same to the
    // letter. The name is made a std::string first, as comparing the bare pointers would not
    // compare the text.
    const Json args = std::string(command) == "update_company"
                          ? Json{{"id", b.co}, {"input", {{"iban", "RO48 AAAA 1B31 0075 9384 0000"}}}}
                          : Json{{"input",
                                  {{"companyId", b.co}, {"contactType", "SUPPLIER"}, {"legalName", "Furnizor Nou SRL"},
                                   {"iban", "RO48 AAAA 1B31 0075 9384 0000"}}}};
    // The message quotes the IBAN as typed, spaces included. The check takes the whole number
    // modulo 97 and wants 1; with 48 in place of 49 the remainder is 0.
    EXPECT_EQ(refusal(command, args),
              "Date invalide: IBAN invalid: 'RO48 AAAA 1B31 0075 9384 0000' — verificați cifrele de control (ISO 13616).");
  }
  EXPECT_EQ(rows("contacts"), 0);
  b.ok("update_company", {{"id", b.co}, {"input", {{"iban", "ro49 aaaa 1b31 0075 9384 0000"}}}});
  EXPECT_EQ(b.ok("get_company", {{"id", b.co}})["iban"], "RO49AAAA1B31007593840000");

  // A VAT-paying Romanian customer typed without "RO" is stored as invoices write it, and its invoice is sent.
  const auto client = b.partner().name("Client Plătitor SRL").cui("18547290").vat_payer(true).make();
  EXPECT_EQ(b.ok("get_contact", {{"id", client}, {"companyId", b.co}})["cui"], "RO18547290");
  const auto sent = b.invoice().to(client).date("2026-12-10").make();
  // Goes one step past the stored form: the invoice written with that code is also accepted when
  // sent.
  EXPECT_EQ(q_text(b.t, "SELECT status FROM invoices WHERE id = '" + sent + "'"), "VALIDATED");
}

}  // namespace
