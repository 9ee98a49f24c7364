// A final invoice that deducts an advance chosen while it is a draft, along
// the whole road: the advance invoiced and paid, the final invoice's totals
// net of it, its e-invoice (the reversed advance as a negative line naming
// the advance invoice, and the advance invoice as a preceding invoice), the
// ledger taking the settlement once, D394 declaring the final invoice net of
// the advance; and the settlement made after validation, which only the books
// and the declarations carry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fakes/anaf_fake.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/decimal.h"

using namespace tavorin;
using support::Decimal;

namespace {

Decimal dec(const Json& j) {
  if (j.is_string()) return Decimal::parse(j.get<std::string>()).value_or(Decimal{});
  if (j.is_number()) return Decimal::from_double(j.get<double>());
  return Decimal{};
}

struct Books : books::Books {
  std::string client = customer();  // Client SRL, RO18547290

  // An advance invoice of `base` at 21 %, validated by the fake ANAF.
  std::string advance(const std::string& date, const std::string& base) {
    return invoice().to(client).kind("advance").line("Avans conform contract", base).date(date).due(date).make();
  }
  std::string final_draft(const std::string& date, const std::string& base) {
    return invoice().to(client).line("Echipamente livrate", base).date(date).due(date).draft();
  }
  cmd::Reply deduct(const std::string& final_id, const std::string& advance_id, const std::string& base = "10000.00",
                    const std::string& vat = "2100.00") {
    return t.call("create_advance_settlement",
                  {{"input",
                    {{"companyId", co},
                     {"finalInvoiceId", final_id},
                     {"advanceInvoiceId", advance_id},
                     {"advanceBase", base},
                     {"advanceVat", vat},
                     {"advanceVatRate", "21.00"}}}});
  }
  Json invoice_row(const std::string& id) { return ok("get_invoice", {{"id", id}, {"companyId", co}})["invoice"]; }
  std::string totals(const std::string& id) {
    const Json i = invoice_row(id);
    return dec(i["subtotalAmount"]).to_fixed(2) + " / " + dec(i["vatAmount"]).to_fixed(2) + " / " +
           dec(i["totalAmount"]).to_fixed(2);
  }
  // The document the fake ANAF received for this invoice number.
  std::string sent_xml(const std::string& number) {
    for (const auto& u : anaf().uploads())
      if (u.invoice_number == number) return u.xml;
    return "";
  }
  // Debit minus credit of an account at the end of the period.
  Decimal balance(const std::string& account, const std::string& from, const std::string& to) {
    const Json tb = ok("trial_balance", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
    for (const auto& r : tb["rows"])
      if (r["accountCode"] == account) return dec(r["closingDebit"]) - dec(r["closingCredit"]);
    return Decimal{};
  }
  Json d394(const std::string& from, const std::string& to) {
    auto r = t.call("compute_d394", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
    EXPECT_TRUE(r.ok) << r.value;
    return r.value;
  }
  std::string d394_xml(const std::string& from, const std::string& to, const std::string& tip) {
    const Json sub = {{"tipD394", tip},   {"caen", "6201"},   {"telefon", "0740000000"},
                      {"denR", "Ana Pop"}, {"functieReprez", "ADMINISTRATOR"}, {"adresaR", ""},
                      {"denIntocmit", ""}, {"calitateIntocmit", "Reprezentant"}};
    auto r = t.call("preview_d394_xml",
                    {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}, {"submission", sub}});
    EXPECT_TRUE(r.ok) << r.value;
    return r.ok ? r.value["xml"].get<std::string>() : std::string();
  }
  // The return's sales group at that rate: "base / vat".
  std::string d300_group(const std::string& from, const std::string& to, const std::string& rate = "21") {
    const Json d = ok("compute_d300", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
    for (const auto& g : d["groups"])
      if (g["vatCategory"] == "S" && dec(g["vatRate"]) == Decimal::parse(rate))
        return dec(g["base"]).to_fixed(2) + " / " + dec(g["vat"]).to_fixed(2);
    return "none";
  }
  std::string d300_xml(const std::string& from, const std::string& to) {
    const Json sub = {{"numeDeclar", ""}, {"prenumeDeclar", ""}, {"functieDeclar", ""}, {"caen", "6201"},
                      {"banca", "Banca Transilvania"}, {"cont", "RO49AAAA1B31007593840000"}, {"tipDecont", "L"}};
    auto r = t.call("preview_d300_xml",
                    {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}, {"submission", sub}});
    EXPECT_TRUE(r.ok) << r.value;
    return r.ok ? r.value.get<std::string>() : std::string();
  }
  // Credit minus debit of an account's movements in (before_end, end].
  std::string moved_credit(const std::string& account, const std::string& before_end, const std::string& end) {
    return (balance(account, "2026-01-01", before_end) - balance(account, "2026-01-01", end)).to_fixed(2);
  }
  // The customer's sales group of D394 at that rate: "base / vat".
  std::string client_group(const Json& d, const std::string& rate = "21") {
    for (const auto& g : d["partners"])
      if (g["partnerCui"] == "RO18547290" && g["vatCategory"] == "S" && g["vatRate"] == rate)
        return g["base"].get<std::string>() + " / " + g["vat"].get<std::string>();
    return "none";
  }
};

bool has(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

}  // namespace

// FCT advance 10,000 + 2,100 in February, paid; the final invoice of March,
// 45,000 + 9,450, deducts it before validation. Cod fiscal art. 286(4)(a) and
// art. 287: the taxable amount of the delivery is reduced by the advance
// already taxed, so the final invoice declares and asks for 35,000 / 7,350 /
// 42,350.
TEST(AdvanceOnFinalInvoice, DeductedBeforeValidationAlongTheWholeRoad) {
  Books b;
  const std::string adv = b.advance("2026-02-10", "10000.00");
  b.payment(adv, "12100.00").bank().date("2026-02-12").make();
  const std::string adv_number = b.number_of(adv);

  const std::string fin = b.final_draft("2026-03-20", "45000.00");
  EXPECT_EQ(b.totals(fin), "45000.00 / 9450.00 / 54450.00");
  auto chosen = b.deduct(fin, adv);
  ASSERT_TRUE(chosen.ok) << compact(chosen.value);
  EXPECT_EQ(chosen.value["onInvoice"], true);
  EXPECT_EQ(b.totals(fin), "35000.00 / 7350.00 / 42350.00");
  // Editing the draft keeps the advance off its totals.
  Json in = b.invoice().to(b.client).line("Echipamente livrate", "46000.00").date("2026-03-20").due("2026-03-20").input();
  b.ok("update_invoice_draft", {{"id", fin}, {"companyId", b.co}, {"input", in}});
  EXPECT_EQ(b.totals(fin), "36000.00 / 7560.00 / 43560.00");
  in = b.invoice().to(b.client).line("Echipamente livrate", "45000.00").date("2026-03-20").due("2026-03-20").input();
  b.ok("update_invoice_draft", {{"id", fin}, {"companyId", b.co}, {"input", in}});

  b.validate(fin);
  const std::string fin_number = b.number_of(fin);
  const std::string xml = b.sent_xml(fin_number);
  ASSERT_FALSE(xml.empty());
  // BG-3: the advance invoice is the preceding invoice.
  EXPECT_TRUE(has(xml, "<cac:BillingReference><cac:InvoiceDocumentReference><cbc:ID>" + adv_number +
                           "</cbc:ID><cbc:IssueDate>2026-02-10</cbc:IssueDate></cac:InvoiceDocumentReference>"
                           "</cac:BillingReference>"))
      << xml;
  // The reversed advance: quantity -1 at its base and rate, naming it.
  EXPECT_TRUE(has(xml, "<cbc:InvoicedQuantity unitCode=\"H87\">-1.000000</cbc:InvoicedQuantity>"
                       "<cbc:LineExtensionAmount currencyID=\"RON\">-10000.00</cbc:LineExtensionAmount>"))
      << xml;
  EXPECT_TRUE(has(xml, "<cbc:Name>Storno avans factura " + adv_number + "</cbc:Name>")) << xml;
  EXPECT_TRUE(has(xml, "<cbc:ID>S</cbc:ID><cbc:Percent>21.00</cbc:Percent>")) << xml;
  EXPECT_TRUE(has(xml, "<cbc:PriceAmount currencyID=\"RON\">10000.00</cbc:PriceAmount>")) << xml;
  EXPECT_TRUE(has(xml, "<cbc:TaxableAmount currencyID=\"RON\">35000.00</cbc:TaxableAmount>"
                       "<cbc:TaxAmount currencyID=\"RON\">7350.00</cbc:TaxAmount>"))
      << xml;
  EXPECT_TRUE(has(xml, "<cbc:TaxExclusiveAmount currencyID=\"RON\">35000.00</cbc:TaxExclusiveAmount>")) << xml;
  EXPECT_TRUE(has(xml, "<cbc:PayableAmount currencyID=\"RON\">42350.00</cbc:PayableAmount>")) << xml;
  if (const char* out = std::getenv("TAVORIN_UBL_CONFORMANCE_DIR")) {
    std::filesystem::create_directories(out);
    std::ofstream(std::filesystem::path(out) / "cmd_final_invoice_deducts_advance.xml", std::ios::binary) << xml;
  }

  // The printed invoice shows the same line and asks the same amount.
  auto pdf = b.t.call("generate_invoice_pdf", {{"invoiceId", fin}, {"companyId", b.co}});
  ASSERT_TRUE(pdf.ok) << compact(pdf.value);
  std::unique_ptr<FILE, int (*)(FILE*)> p(
      popen(("pdftotext -layout '" + pdf.value.get<std::string>() + "' - 2>/dev/null").c_str(), "r"), &pclose);
  std::string text;
  char buf[4096];
  while (p && std::fgets(buf, sizeof buf, p.get())) text += buf;
  EXPECT_TRUE(has(text, "Storno avans factura " + adv_number)) << text;
  EXPECT_TRUE(has(text, "-10.000,00 RON") || has(text, "-10000.00 RON") || has(text, "-10 000,00 RON")) << text;

  // Sent, the advance goes with the document: it can no longer be taken off.
  const Json settled = b.ok("list_advance_settlements", {{"companyId", b.co}, {"finalInvoiceId", fin}});
  ASSERT_EQ(settled.size(), 1u);
  auto removed = b.t.call("delete_advance_settlement", {{"id", settled[0]["id"]}, {"companyId", b.co}});
  EXPECT_FALSE(removed.ok);
  EXPECT_TRUE(has(compact(removed.value), "nu mai este ciornă")) << compact(removed.value);

  // The ledger takes the settlement once: 4111 left with what the client
  // owes, 419 closed, 4427 the VAT of the delivery alone.
  b.generate_ledger("2026-02-01", "2026-03-31");
  EXPECT_EQ(b.balance("4111", "2026-01-01", "2026-03-31").to_fixed(2), "42350.00");
  EXPECT_EQ(b.balance("419", "2026-01-01", "2026-03-31").to_fixed(2), "0.00");
  EXPECT_EQ(b.balance("4427", "2026-01-01", "2026-03-31").to_fixed(2), "-9450.00");
  EXPECT_EQ(b.balance("707", "2026-01-01", "2026-03-31").to_fixed(2), "-45000.00");
  // The client pays what the invoice asks: it is settled in full.
  b.payment(fin, "42350.00").bank().date("2026-03-25").make();
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(b.balance("4111", "2026-01-01", "2026-03-31").to_fixed(2), "0.00");

  // D394: the advance in February, the final invoice net of it in March,
  // the quarter the delivery once.
  EXPECT_EQ(b.client_group(b.d394("2026-02-01", "2026-02-28")), "10000.00 / 2100.00");
  const Json march = b.d394("2026-03-01", "2026-03-31");
  EXPECT_EQ(b.client_group(march), "35000.00 / 7350.00");
  EXPECT_EQ(march["totalBase"], "35000.00");
  EXPECT_TRUE(has(b.d394_xml("2026-03-01", "2026-03-31", "L"), "cuiP=\"18547290\" denP=\"Client SRL\" nrFact=\"1\" "
                                                                  "baza=\"35000\" tva=\"7350\""));
  EXPECT_EQ(b.client_group(b.d394("2026-01-01", "2026-03-31")), "45000.00 / 9450.00");
  EXPECT_TRUE(has(b.d394_xml("2026-01-01", "2026-03-31", "T"), "baza=\"45000\" tva=\"9450\""));
}

// The advance chosen on a draft is taken off again while the invoice is a
// draft, and the draft's totals come back; the checks of the choice.
TEST(AdvanceOnFinalInvoice, ChoiceOnTheDraftAndItsChecks) {
  Books b;
  const std::string adv = b.advance("2026-02-10", "10000.00");
  const std::string fin = b.final_draft("2026-03-20", "45000.00");
  auto chosen = b.deduct(fin, adv);
  ASSERT_TRUE(chosen.ok) << compact(chosen.value);
  b.ok("delete_advance_settlement", {{"id", chosen.value["id"]}, {"companyId", b.co}});
  EXPECT_EQ(b.totals(fin), "45000.00 / 9450.00 / 54450.00");

  // An advance larger than the delivery would leave a negative invoice.
  const std::string small = b.final_draft("2026-03-21", "4000.00");
  auto over = b.deduct(small, adv);
  EXPECT_FALSE(over.ok);
  EXPECT_TRUE(has(compact(over.value), "depășește valoarea facturii")) << compact(over.value);
  EXPECT_EQ(b.totals(small), "4000.00 / 840.00 / 4840.00");
  EXPECT_EQ(b.ok("list_advance_settlements", {{"companyId", b.co}, {"finalInvoiceId", small}}).size(), 0u);

  // The partner of a draft that deducts an advance stays that advance's.
  ASSERT_TRUE(b.deduct(fin, adv).ok);
  const std::string other = b.partner().name("Alt Client SRL").cui("RO1234565").make();
  Json in = b.invoice().to(other).line("Echipamente livrate", "45000.00").date("2026-03-20").due("2026-03-20").input();
  auto moved = b.t.call("update_invoice_draft", {{"id", fin}, {"companyId", b.co}, {"input", in}});
  EXPECT_FALSE(moved.ok);
  EXPECT_TRUE(has(compact(moved.value), "scoateți avansul dedus")) << compact(moved.value);
  EXPECT_EQ(b.totals(fin), "35000.00 / 7350.00 / 42350.00");
}

// The settlement made after validation: the invoice already sent keeps its
// document and totals, the ledger reverses the advance once, and D394
// declares the final invoice net of it, as for an advance stated on it.
TEST(AdvanceOnFinalInvoice, SettledAfterValidationKeepsTheSentDocument) {
  Books b;
  const std::string adv = b.advance("2026-02-10", "10000.00");
  b.payment(adv, "12100.00").bank().date("2026-02-12").make();
  const std::string fin = b.final_draft("2026-03-20", "45000.00");
  b.validate(fin);
  const std::string sent = b.sent_xml(b.number_of(fin));
  auto settled = b.deduct(fin, adv);
  ASSERT_TRUE(settled.ok) << compact(settled.value);
  EXPECT_EQ(settled.value["onInvoice"], false);
  EXPECT_EQ(b.totals(fin), "45000.00 / 9450.00 / 54450.00");
  EXPECT_FALSE(has(sent, "Storno avans"));
  EXPECT_FALSE(has(sent, "BillingReference"));
  b.generate_ledger("2026-02-01", "2026-03-31");
  EXPECT_EQ(b.balance("4111", "2026-01-01", "2026-03-31").to_fixed(2), "42350.00");
  EXPECT_EQ(b.balance("419", "2026-01-01", "2026-03-31").to_fixed(2), "0.00");
  EXPECT_EQ(b.balance("4427", "2026-01-01", "2026-03-31").to_fixed(2), "-9450.00");
  EXPECT_EQ(b.client_group(b.d394("2026-03-01", "2026-03-31")), "35000.00 / 7350.00");
  // Made after validation, it can be undone as before.
  b.ok("delete_advance_settlement", {{"id", settled.value["id"]}, {"companyId", b.co}});
  EXPECT_EQ(b.client_group(b.d394("2026-03-01", "2026-03-31")), "45000.00 / 9450.00");
}

// The return of the final invoice's month and the ledger's 4427 agree on the
// settled advance. Advance 10,000 + 2,100 invoiced on 10.02 and paid on
// 12.02; final invoice 45,000 + 9,450 of 20.03, paid 42,350 on 25.03. The
// advance's VAT was declared in February; Cod fiscal art. 286(4)(a) and 287
// reduce the delivery's taxable amount by the advance already taxed, so
// March declares 45,000 − 10,000 = 35,000 and 9,450 − 2,100 = 7,350 in row 9
// (the advance's regularisation is a negative amount at its rate), which is
// what 4427 holds for March. The same whether the advance is stated on the
// invoice before validation or settled after it, and under cash VAT (art.
// 282(3)), where the advance's 2,100 fell due when it was collected in
// February and March's 7,350 when the final invoice was paid: counted once.
TEST(AdvanceOnFinalInvoice, TheFinalInvoicesReturnDeclaresTheAdvanceNegativelyAsTheLedgerDoes) {
  struct Case {
    const char* name;
    bool on_invoice, cash_vat;
  };
  for (const Case c : {Case{"stated before validation", true, false}, Case{"settled after validation", false, false},
                       Case{"stated before validation, cash VAT", true, true},
                       Case{"settled after validation, cash VAT", false, true}}) {
    SCOPED_TRACE(c.name);
    Books b;
    if (c.cash_vat) b.ok("update_company", {{"id", b.co}, {"input", {{"cashVat", true}}}});
    const std::string adv = b.advance("2026-02-10", "10000.00");
    b.payment(adv, "12100.00").bank().date("2026-02-12").make();
    const std::string fin = b.final_draft("2026-03-20", "45000.00");
    if (c.on_invoice) ASSERT_TRUE(b.deduct(fin, adv).ok);
    b.validate(fin);
    if (!c.on_invoice) ASSERT_TRUE(b.deduct(fin, adv).ok);
    b.payment(fin, "42350.00").bank().date("2026-03-25").make();
    b.generate_ledger("2026-02-01", "2026-03-31");

    EXPECT_EQ(b.d300_group("2026-02-01", "2026-02-28"), "10000.00 / 2100.00");
    EXPECT_EQ(b.moved_credit("4427", "2026-01-31", "2026-02-28"), "2100.00");
    EXPECT_EQ(b.d300_group("2026-03-01", "2026-03-31"), "35000.00 / 7350.00");
    EXPECT_EQ(b.moved_credit("4427", "2026-02-28", "2026-03-31"), "7350.00");
    EXPECT_EQ(b.balance("4428", "2026-01-01", "2026-03-31").to_fixed(2), "0.00");
    const std::string xml = b.d300_xml("2026-03-01", "2026-03-31");
    EXPECT_TRUE(has(xml, "R9_1=\"35000\"")) << xml;
    EXPECT_TRUE(has(xml, "R9_2=\"7350\"")) << xml;
    EXPECT_TRUE(has(xml, "R17_2=\"7350\"")) << xml;
    // The reconciliation of the ledger with the return finds nothing apart.
    const Json r = b.ok("reconcile_gl", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
    EXPECT_EQ(r["vatCollectedD300"], "7350.00");
    EXPECT_TRUE(r["discrepancies"].empty()) << r.dump();
  }
}

// The credit note of a final invoice that deducts an advance on its face
// reverses the invoice as issued (Cod fiscal art. 287: the correction follows
// the invoice it corrects): its goods negated and the deducted advance stated
// back, −45,000 + 10,000 = −35,000 base, −9,450 + 2,100 = −7,350 VAT,
// −42,350 to pay back to the customer who paid the invoice. The advance is
// owed to the customer again: 419 credit 10,000 comes back, its VAT stays
// collected as February declared it (4427 −2,100 over the four months, 4428
// empty), and the advance can be settled on another final invoice. April
// declares −35,000 / −7,350, as 4427 and D394 take them; under cash VAT (art.
// 282(3)) the same, the reversed advance going back through 4428 as the
// settlement did.
TEST(AdvanceOnFinalInvoice, DeductedBeforeValidationThenCreditedReversesTheInvoiceAsIssued) {
  for (const bool cash_vat : {false, true}) {
    SCOPED_TRACE(cash_vat ? "cash VAT" : "normal VAT");
    Books b;
    if (cash_vat) b.ok("update_company", {{"id", b.co}, {"input", {{"cashVat", true}}}});
    const std::string adv = b.advance("2026-02-10", "10000.00");
    b.payment(adv, "12100.00").bank().date("2026-02-12").make();
    const std::string adv_number = b.number_of(adv);
    const std::string fin = b.final_draft("2026-03-20", "45000.00");
    ASSERT_TRUE(b.deduct(fin, adv).ok);
    b.validate(fin);
    b.payment(fin, "42350.00").bank().date("2026-03-25").make();

    b.on("2026-04-06");
    b.t.sign_in("admin");
    const std::string note = b.storno(fin);
    EXPECT_EQ(b.totals(note), "-35000.00 / -7350.00 / -42350.00");

    const std::string xml = b.sent_xml(b.number_of(note));
    ASSERT_FALSE(xml.empty());
    EXPECT_TRUE(has(xml, "<cbc:Name>Storno avans factura " + adv_number + "</cbc:Name>")) << xml;
    EXPECT_TRUE(has(xml, "<cbc:InvoicedQuantity unitCode=\"H87\">1.000000</cbc:InvoicedQuantity>"
                         "<cbc:LineExtensionAmount currencyID=\"RON\">10000.00</cbc:LineExtensionAmount>"))
        << xml;
    EXPECT_TRUE(has(xml, "<cbc:PriceAmount currencyID=\"RON\">10000.00</cbc:PriceAmount>")) << xml;
    EXPECT_TRUE(has(xml, "<cbc:TaxableAmount currencyID=\"RON\">-35000.00</cbc:TaxableAmount>"
                         "<cbc:TaxAmount currencyID=\"RON\">-7350.00</cbc:TaxAmount>"))
        << xml;
    EXPECT_TRUE(has(xml, "<cbc:PayableAmount currencyID=\"RON\">-42350.00</cbc:PayableAmount>")) << xml;
    if (const char* out = std::getenv("TAVORIN_UBL_CONFORMANCE_DIR"); out && !cash_vat) {
      std::filesystem::create_directories(out);
      std::ofstream(std::filesystem::path(out) / "cmd_credit_note_of_final_invoice_deducting_advance.xml",
                    std::ios::binary)
          << xml;
    }

    b.generate_ledger("2026-02-01", "2026-04-30");
    EXPECT_EQ(b.balance("4111", "2026-01-01", "2026-04-30").to_fixed(2), "-42350.00");
    EXPECT_EQ(b.balance("419", "2026-01-01", "2026-04-30").to_fixed(2), "-10000.00");
    EXPECT_EQ(b.balance("707", "2026-01-01", "2026-04-30").to_fixed(2), "0.00");
    EXPECT_EQ(b.balance("4427", "2026-01-01", "2026-04-30").to_fixed(2), "-2100.00");
    EXPECT_EQ(b.balance("4428", "2026-01-01", "2026-04-30").to_fixed(2), "0.00");
    EXPECT_EQ(b.moved_credit("4427", "2026-03-31", "2026-04-30"), "-7350.00");
    EXPECT_EQ(b.d300_group("2026-04-01", "2026-04-30"), "-35000.00 / -7350.00");
    const Json r = b.ok("reconcile_gl", {{"companyId", b.co}, {"periodFrom", "2026-04-01"}, {"periodTo", "2026-04-30"}});
    EXPECT_EQ(r["vatCollectedD300"], "-7350.00");
    EXPECT_TRUE(r["discrepancies"].empty()) << r.dump();
    EXPECT_EQ(b.client_group(b.d394("2026-04-01", "2026-04-30")), "-35000.00 / -7350.00");

    // Owed again, the advance is deducted on the next final invoice.
    const std::string next = b.final_draft("2026-04-06", "20000.00");
    auto again = b.deduct(next, adv);
    ASSERT_TRUE(again.ok) << compact(again.value);
    EXPECT_EQ(b.totals(next), "10000.00 / 2100.00 / 12100.00");
  }
}
