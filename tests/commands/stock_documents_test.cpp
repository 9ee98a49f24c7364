// Disassemblies and delivery notes through the dispatcher where a case file
// cannot reach: the owner hooks keeping the documents' journals equal to their
// re-valued stock rows, the link to an invoice (its checks, its journal, the
// invoice's own sales journal removed), a note in euro booked in lei, the
// numbering past four digits, and parallel writers of one document.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <set>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;

namespace {

// Turns an answer into one comparable string: "ok", or the whole refusal as JSON, to be matched
// with fixture::validation.
std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }

struct StockDocuments : ::testing::Test {
  books::Books b;
  // t refers into b and co is copied from it, so both must stay declared after b.
  TestApp& t = b.t;
  std::string co = b.co, g, client;
  void SetUp() override {
    g = t.call("get_default_gestiune_id", {{"companyId", co}}).value.get<std::string>();
    client = contact("Client SRL", "RO1234565");
  }
  // Throws on a refusal, which ends the test at the step that failed and names the command. Tests
  // that expect a refusal, or call from several threads, use t.call with err instead.
  Json ok(const std::string& name, const Json& args) {
    auto r = t.call(name, args);
    if (!r.ok) throw std::runtime_error(name + ": " + err(r));
    return r.value;
  }
  std::string contact(const std::string& name, const std::string& cui) { return b.partner().name(name).cui(cui).make(); }
  // The stock account given here decides which accounts the cost journals use: 371 is booked
  // against 607, 345 against 711. Valuation is set before any receipt, so every movement of the
  // product falls under CMP, the average cost.
  std::string product(const std::string& name, const std::string& account) {
    const std::string id = ok("create_product", {{"companyId", co}, {"input", {{"name", name}, {"unit", "buc"}}}})["id"];
    ok("set_stock_valuation", {{"companyId", co}, {"productId", id}, {"method", "CMP"}, {"stockAccount", account}});
    return id;
  }
  void receipt(const std::string& p, const std::string& date, const std::string& qty, const std::string& cost) {
    ok("record_stock_receipt", {{"input", {{"companyId", co}, {"productId", p}, {"entryDate", date}, {"qty", qty}, {"unitCost", cost}, {"gestiuneId", g}}}});
  }
  // Without a product the productId key is left out altogether, and such a line moves no stock
  // when its note is issued.
  Json line(const std::string& name, double qty, double price, double vat, const std::optional<std::string>& product = std::nullopt) {
    Json l = {{"name", name}, {"quantity", qty}, {"unit", "buc"}, {"unitPrice", price}, {"vatRate", vat}, {"vatCategory", "S"}};
    if (product) l["productId"] = *product;
    return l;
  }
  // The extra keys are written last, so they can replace a default as well as add a field:
  // contactId in extra takes the place of client.
  Json note_input(const Json& lines, const std::string& date = "2026-12-10", const Json& extra = Json::object()) {
    Json in = {{"companyId", co}, {"contactId", client}, {"series", "AVZ"}, {"avizDate", date}, {"lines", lines}};
    for (auto& [k, v] : extra.items()) in[k] = v;
    return in;
  }
  // Gives back the id of a draft; a test that needs the journals or the stock rows issues it
  // itself.
  std::string note(const Json& lines, const std::string& date = "2026-12-10", const Json& extra = Json::object()) {
    return ok("create_aviz", {{"input", note_input(lines, date, extra)}})["aviz"]["id"];
  }
  // An invoice line: quantity, price, rate.
  struct InvLine {
    const char* qty;
    const char* price;
    const char* rate;
  };
  // An invoice through the commands: validated by the fake ANAF, or a draft.
  std::string invoice(const std::string& date, const std::string& status = "VALIDATED", const std::string& currency = "RON",
                      const std::string& contact_id = "", const std::vector<InvLine>& lines = {{"10", "100.00", "21"}},
                      const std::string& series = "FACT") {
    // The due date equals the issue date, and an empty contact_id stands for the fixture's client,
    // the one note_input uses, so by default note and invoice agree on the customer.
    auto inv = b.invoice().series(series).date(date).due(date).to(contact_id.empty() ? client : contact_id);
    // The same rate as the euro note's, so both documents convert to the same lei.
    if (currency != "RON") inv.currency(currency, "4.9747");
    for (const auto& l : lines) {
      books::Line line;
      line.name = "Marfă";
      line.quantity = l.qty;
      line.unit_price = l.price;
      line.vat_rate = l.rate;
      inv.line(line);
    }
    // Only "DRAFT" is told apart; any other status takes the make() path.
    return status == "DRAFT" ? inv.draft() : inv.make();
  }
  // The journal of a source as "account debit credit" lines in order.
  std::string journal(const std::string& source_type, const std::string& source_id) {
    // The inner query sorts by record_id before the lines are joined, so the expected strings
    // depend on the order of booking as well as on the amounts. A source without a journal gives
    // an empty string.
    return q_text(t, "SELECT COALESCE(group_concat(x, ', '), '') FROM (SELECT e.account_code || ' ' || e.debit || ' ' || e.credit AS x "
                     "FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + co +
                     "' AND j.source_type = '" + source_type + "' AND j.source_id = '" + source_id + "' ORDER BY e.record_id)");
  }
  std::string ledger_balance(const std::string& account) {
    // Debit less credit, so a debit balance is positive; an account with no entries gives "0.00".
    return q_text(t, "SELECT printf('%.2f', COALESCE(SUM(CAST(debit AS REAL) - CAST(credit AS REAL)), 0)) FROM gl_entry e "
                     "JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + co + "' AND e.account_code = '" + account + "'");
  }
  std::string stock_value(const std::string& account) {
    // The stock side of the check against ledger_balance: the values held on the products of one
    // account, in the same two-decimal format so that the two strings compare directly.
    return q_text(t, "SELECT printf('%.2f', COALESCE(SUM(CAST(stock_value AS REAL)), 0)) FROM products WHERE company_id = '" + co +
                     "' AND stock_account = '" + account + "'");
  }
  std::string out_value(const std::string& doc) {
    // Only the exit is read, which leaves out the parts a disassembly brings in. The id is pasted
    // into the quotes as it stands, and the re-valuation test uses this to add a product condition
    // for a note with two exits.
    return q_text(t, "SELECT value FROM stock_ledger WHERE doc_ref = '" + doc + "' AND direction = 'OUT'");
  }
};

// A disassembly takes its number when it is posted, a receipt or issue by
// hand and a transfer when written without a reference: each in the
// transaction that writes it, so a refused one gives its number back.
TEST_F(StockDocuments, StockDocumentsAreNumberedWhenWrittenWithoutGaps) {
  const auto p = product("Aparat", "371"), part = product("Piesă", "371");
  // Two pieces are enough for one of the two drafts below, each of which takes 2.
  receipt(p, "2026-12-01", "2", "10");
  auto draft = [&] {
    return ok("create_dezmembrare", {{"input", {{"companyId", co}, {"dismantledProductId", p}, {"dismantledQty", 2},
                                                {"dezmembrareDate", "2026-12-12"}, {"gestiuneId", g},
                                                {"lines", Json::array({{{"productId", part}, {"qty", 1}, {"unitFairValue", 4}}})}}}})
        ["dezmembrare"];
  };
  // a is created first but b is posted first, so b getting DZM-0001 shows that the number follows
  // the posting, not the creation.
  const Json a = draft(), b = draft();
  EXPECT_EQ(a["fullNumber"], nullptr) << "a draft has no number yet";
  EXPECT_EQ(ok("post_dezmembrare", {{"companyId", co}, {"dezmembrareId", b["id"]}})["fullNumber"], "DZM-0001");
  // b has used both pieces, so 2 − 2 = 0 are left for a.
  EXPECT_EQ(err(t.call("post_dezmembrare", {{"companyId", co}, {"dezmembrareId", a["id"]}})),
            fixture::validation("Stoc insuficient la postare: disponibil 0, necesar 2."));
  EXPECT_EQ(ok("get_dezmembrare", {{"companyId", co}, {"dezmembrareId", a["id"]}})["dezmembrare"]["fullNumber"], nullptr);
  // With two more pieces a can be posted, and it gets 0002: the refused attempt has used up no
  // number.
  receipt(p, "2026-12-02", "2", "10");
  EXPECT_EQ(ok("post_dezmembrare", {{"companyId", co}, {"dezmembrareId", a["id"]}})["fullNumber"], "DZM-0002");

  // An issue refused for its quantity takes no number; a typed reference is kept.
  EXPECT_EQ(err(t.call("record_stock_issue", {{"input", {{"companyId", co}, {"productId", part}, {"entryDate", "2026-12-13"},
                                                          {"qty", "0"}, {"gestiuneId", g}}}})),
            fixture::validation("Cantitatea trebuie sa fie > 0."));
  ok("record_stock_issue", {{"input", {{"companyId", co}, {"productId", part}, {"entryDate", "2026-12-13"}, {"qty", "1"},
                                       {"docType", "BC"}, {"docRef", "BC 7"}, {"gestiuneId", g}}}});
  // No reference this time, so the issue takes the next MAN number.
  ok("record_stock_issue", {{"input", {{"companyId", co}, {"productId", part}, {"entryDate", "2026-12-14"}, {"qty", "1"},
                                       {"gestiuneId", g}}}});
  std::vector<std::string> documents;
  for (const auto& row : ok("stock_ledger", {{"companyId", co}, {"productId", part}, {"gestiuneId", nullptr}}))
    documents.push_back(row["document"]);
  // The two receipts hold 1 and 2, the refused issue and the one typed as BC 7 hold none, so the
  // last issue is 3. Had either taken a number it would read MAN-0004 or later.
  EXPECT_EQ(documents, (std::vector<std::string>{"Dezmembrare DZM-0001 din 12.12.2026", "Dezmembrare DZM-0002 din 12.12.2026",
                                                 "BC 7", "MAN-0003"}))
      << "the two receipts of the device took MAN-0001 and MAN-0002";

  const std::string depot = ok("create_gestiune", {{"companyId", co}, {"input", {{"cod", "D2"}, {"denumire", "Depozit 2"}}}})["id"];
  // The reference is passed as Json so that null, an empty text, blanks and a real reference all
  // go through the same call.
  auto transfer = [&](const Json& ref) {
    return t.call("transfer_stock", {{"companyId", co}, {"input", {{"productId", p}, {"fromGestiuneId", g}, {"toGestiuneId", depot},
                                                                   {"transferDate", "2026-12-20"}, {"qty", "1"}, {"transferRef", ref}}}});
  };
  // Both disassemblies have emptied the source: 2 + 2 − 2 − 2 = 0. The first accepted transfer
  // below still gets TR-0001.
  EXPECT_EQ(err(transfer("")), fixture::validation("Stoc insuficient în gestiunea sursă: disponibil 0, solicitat 1."));
  // Three pieces cover the three transfers of one piece each.
  receipt(p, "2026-12-19", "3", "10");
  EXPECT_EQ(transfer(nullptr).value["transferRef"], "TR-0001");
  // A typed reference does not advance the counter, so the blank one after it gets TR-0002; blanks
  // count as no reference.
  EXPECT_EQ(transfer("T/9").value["transferRef"], "T/9");
  EXPECT_EQ(transfer("  ").value["transferRef"], "TR-0002");
}

TEST_F(StockDocuments, ABackDatedReceiptRebooksTheNoteAndTheDisassemblyFromTheirNewValues) {
  const auto p = product("Aparat", "371"), fg = product("Ansamblu", "345"), part = product("Piesă", "371");
  receipt(p, "2026-12-01", "10", "10");
  receipt(fg, "2026-12-01", "4", "50");
  // Two products on different stock accounts in one note, so the journal must keep a pair of lines
  // for each account.
  const auto n = note(Json::array({line("Aparat", 2, 30, 21, p), line("Ansamblu", 1, 90, 21, fg)}));
  ok("issue_aviz", {{"companyId", co}, {"avizId", n}});
  // At the first averages: 1 × 50 for the 345 product and 2 × 10 for the 371 one.
  EXPECT_EQ(journal("AVIZ_COGS", n), "711 50.00 0.00, 345 0.00 50.00, 607 20.00 0.00, 371 0.00 20.00");
  const std::string d = ok("create_dezmembrare", {{"input", {{"companyId", co}, {"dismantledProductId", p}, {"dismantledQty", 3}, {"dezmembrareDate", "2026-12-12"},
                                                             {"lines", Json::array({{{"productId", part}, {"qty", 6}, {"unitFairValue", 4}}})}}}})["dezmembrare"]["id"];
  // 3 × 10 at the average valid before the late receipt.
  EXPECT_EQ(ok("post_dezmembrare", {{"companyId", co}, {"dezmembrareId", d}})["dismantledCarryingCost"], "30.00");

  // A receipt dated before both at a higher cost: average (10×10 + 10×20) / 20 = 15.
  receipt(p, "2026-11-30", "10", "20");
  // The text added to the id closes the quote and narrows the query to the first product's exit: 2
  // × 15 = 30. The other product had no new receipt, so its 50.00 stays.
  EXPECT_EQ(out_value(n + "' AND product_id = '" + p), "30.00");
  EXPECT_EQ(journal("AVIZ_COGS", n), "711 50.00 0.00, 345 0.00 50.00, 607 30.00 0.00, 371 0.00 30.00");
  EXPECT_EQ(out_value(d), "45.00");
  // The dismantled goods follow the new average, 3 × 15 = 45, while the parts stay at their fair
  // value, 6 × 4 = 24.
  EXPECT_EQ(journal("DEZMEMBRARE", d), "607 45.00 0.00, 371 0.00 45.00, 371 24.00 0.00, 7588 0.00 24.00");
  EXPECT_EQ(ok("get_dezmembrare", {{"companyId", co}, {"dezmembrareId", d}})["dezmembrare"]["dismantledCarryingCost"], "45.00");
  // For 371 the stock is 15 pieces × 15 = 225 plus 24 of parts, 249 in all; for 345 it is 3 × 50 =
  // 150. The ledger must show the same, which fails if an exit is re-valued without its journal.
  for (const char* account : {"371", "345"}) EXPECT_EQ(ledger_balance(account), stock_value(account)) << account;

  // With the note's month locked, a receipt that would re-value its exit is refused whole.
  ok("lock_period", {{"companyId", co}, {"period", "2026-12"}, {"note", nullptr}});
  const auto before = q_int(t, "SELECT COUNT(*) FROM stock_ledger");
  // The receipt itself falls in November, which is open; what stops it is the locked December,
  // where the exits it would re-value are booked.
  auto refused = t.call("record_stock_receipt", {{"input", {{"companyId", co}, {"productId", p}, {"entryDate", "2026-11-29"}, {"qty", "1"}, {"unitCost", "99"}, {"gestiuneId", g}}}});
  EXPECT_EQ(err(refused), fixture::validation("Perioada decembrie 2026 este blocată manual — mișcarea de stoc nu poate fi postată. "
                                              "Deblocați perioada pentru a înregistra o corecție."));
  // The receipt's own row must be gone too, not only the re-valuation.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM stock_ledger"), before);
  EXPECT_EQ(journal("AVIZ_COGS", n), "711 50.00 0.00, 345 0.00 50.00, 607 30.00 0.00, 371 0.00 30.00");
}

TEST_F(StockDocuments, TheConversionReclassifiesOnceAndTheInvoiceGetsNoSalesJournal) {
  // No product on the line, so only the sale is booked: 10 × 100 = 1000 plus 21 % VAT, 1210 in
  // all.
  const auto n = note(Json::array({line("Marfă", 10, 100, 21)}), "2025-09-10");
  ok("issue_aviz", {{"companyId", co}, {"avizId", n}});
  const auto inv = invoice("2025-09-14");
  // A sales journal generated before the link goes with it.
  ok("generate_gl_entries", {{"companyId", co}, {"periodFrom", "2025-09-01"}, {"periodTo", "2025-09-30"}});
  // Without this check the zero count after the conversion would prove nothing.
  ASSERT_EQ(q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE' AND source_id = '" + inv + "'"), 1);

  const Json a = ok("convert_aviz_to_invoice", {{"companyId", co}, {"avizId", n}, {"invoiceId", inv}});
  EXPECT_EQ(a["status"], "INVOICED");
  EXPECT_EQ(a["invoiceId"], inv);
  // The sale moves from 418 to 4111 for 1210 and its VAT from 4428 to 4427 for 210, with no
  // revenue line: the note's own journal has booked the revenue already.
  EXPECT_EQ(journal("AVIZ_RECLASS", n), "4111 1210.00 0.00, 418 0.00 1210.00, 4428 210.00 0.00, 4427 0.00 210.00");
  // Dated as the invoice, the 14th, not as the note, the 10th.
  EXPECT_EQ(q_text(t, "SELECT transaction_date FROM gl_journal WHERE source_type = 'AVIZ_RECLASS'"), "2025-09-14");
  EXPECT_EQ(q_text(t, "SELECT aviz_id FROM invoices WHERE id = '" + inv + "'"), n);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE'"), 0);

  // Time moves on so that a repeat which wrote the note again would show in updatedAt.
  t.advance(std::chrono::seconds(120));
  // Linking the same pair again is answered as a success and changes nothing: same updatedAt,
  // still one reclassification.
  const Json again = ok("convert_aviz_to_invoice", {{"companyId", co}, {"avizId", n}, {"invoiceId", inv}});
  EXPECT_EQ(again["updatedAt"], a["updatedAt"]);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'AVIZ_RECLASS'"), 1);
  // Generating the month once more must pass over the linked invoice, or its revenue would be
  // booked twice.
  ok("generate_gl_entries", {{"companyId", co}, {"periodFrom", "2025-09-01"}, {"periodTo", "2025-09-30"}});
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE'"), 0);
  EXPECT_EQ(ledger_balance("418"), "0.00");
  EXPECT_EQ(ledger_balance("4428"), "0.00");
}

TEST_F(StockDocuments, TheConversionRefusesAnInvoiceThatDoesNotCoverTheNote) {
  // Never issued, for the first case; n is the same note issued, and the other cases use it.
  const auto draft = note(Json::array({line("Marfă", 10, 100, 21)}), "2026-12-01");
  const auto n = note(Json::array({line("Marfă", 10, 100, 21)}), "2026-12-01");
  ok("issue_aviz", {{"companyId", co}, {"avizId", n}});
  const auto another_client = contact("Alt Client SRL", "RO1234573");
  const auto original = invoice("2026-12-05");
  // The customer in the other company has the same name and fiscal code, so the invoice differs by
  // its company and not by its partner.
  const auto other_co = b.company({.cui = "9999999994", .name = "Alta SRL"});
  const std::string other_client = b.ok("create_contact", {{"input", {{"companyId", other_co}, {"contactType", "CUSTOMER"},
                                                                      {"legalName", "Client SRL"}, {"cui", "RO1234565"}}}})["id"];
  const auto foreign = b.invoice().of(other_co, other_client).date("2026-12-05").line("Marfă", "100.00").marked();
  // A day no calendar has, as a file of an earlier version may hold it: no command writes one.
  const auto misdated = invoice("2026-12-05", "VALIDATED", "RON", "", {{"10", "100.00", "21"}}, "VECHI");
  exec(t, "UPDATE invoices SET issue_date = '2026-12-32' WHERE id = '" + misdated + "'");
  struct Case {
    const char* name;
    std::string aviz, invoice, refusal;
  };
  // The refusals that give a short reason share this wording; the others are written out in full.
  const auto link = [](const char* why) { return std::string("Factura nu poate fi asociată avizului: ") + why + "."; };
  // The invoices are created while this array is built, before the first conversion is tried.
  // Coverage is compared per VAT category and rate, over the rates of both documents: the invoice
  // at 11 % is reported against a note with 0,00 lei at that rate.
  const Case cases[] = {
      {"a draft note", draft, original, "Avizul are starea „Ciornă”; se poate converti la factură doar un aviz emis."},
      {"no invoice id", n, "", "Factura specificată nu există."},
      {"no such invoice", n, "nu-exista", "Factura specificată nu există."},
      {"another company's invoice", n, foreign, "Factura specificată nu există."},
      {"another customer", n, invoice("2026-12-05", "VALIDATED", "RON", another_client), link("alt client")},
      {"another currency", n, invoice("2026-12-05", "VALIDATED", "EUR"), link("altă monedă")},
      {"a draft invoice", n, invoice("2026-12-05", "DRAFT"), link("factura nu este validată")},
      {"a credit note", n, b.storno(invoice("2026-12-05")), link("factura este o stornare")},
      {"an invalid date", n, misdated, "Data facturii este invalidă (aștept formatul AAAA-LL-ZZ)."},
      // The invoice books the note's sale in its place: a tenth of it would leave 4111 and 4427 at the note's figures.
      {"a tenth of the note", n, invoice("2026-12-05", "VALIDATED", "RON", "", {{"1", "100.00", "21"}}),
       "Factura nu poate fi asociată avizului: nu acoperă liniile lui la S 21% — aviz 1.000,00 lei + TVA 210,00 lei "
       "pentru cantitatea 10, factură 100,00 lei + TVA 21,00 lei pentru cantitatea 1."},
      {"the same value in other quantities", n,
       invoice("2026-12-05", "VALIDATED", "RON", "", {{"1", "1000.00", "21"}}),
       "Factura nu poate fi asociată avizului: nu acoperă liniile lui la S 21% — aviz 1.000,00 lei + TVA 210,00 lei "
       "pentru cantitatea 10, factură 1.000,00 lei + TVA 210,00 lei pentru cantitatea 1."},
      {"another rate", n, invoice("2026-12-05", "VALIDATED", "RON", "", {{"10", "100.00", "11"}}),
       "Factura nu poate fi asociată avizului: nu acoperă liniile lui la S 11% — aviz 0,00 lei + TVA 0,00 lei "
       "pentru cantitatea 0, factură 1.000,00 lei + TVA 110,00 lei pentru cantitatea 10."},
  };
  // Every case but the first runs on the same n, which works only because a refusal leaves it
  // issued. In the case of a tenth, 1 × 100 + 21 VAT stands against the note's 10 × 100 + 210; in
  // the one after it the values match and only the quantities, 1 against 10, do not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(err(t.call("convert_aviz_to_invoice", {{"companyId", co}, {"avizId", c.aviz}, {"invoiceId", c.invoice}})),
              fixture::validation(c.refusal));
  }
  // An invoice of a month locked after it was issued.
  const auto november = invoice("2026-11-30", "VALIDATED", "RON", "", {{"10", "100.00", "21"}}, "NOV");
  ok("lock_period", {{"companyId", co}, {"period", "2026-11"}, {"note", nullptr}});
  EXPECT_EQ(err(t.call("convert_aviz_to_invoice", {{"companyId", co}, {"avizId", n}, {"invoiceId", november}})),
            fixture::validation("Perioada noiembrie 2026 este blocată manual — conversia avizului nu poate posta în ea."));
  // Checked after all the refusals together: no journal, no link on any invoice and the note still
  // issued.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'AVIZ_RECLASS'"), 0);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM invoices WHERE aviz_id IS NOT NULL"), 0);
  EXPECT_EQ(ok("get_aviz", {{"companyId", co}, {"avizId", n}})["aviz"]["status"], "ISSUED");

  // The same note then converts with the matching invoice, so nothing in the note itself caused
  // the refusals above.
  ok("convert_aviz_to_invoice", {{"companyId", co}, {"avizId", n}, {"invoiceId", original}});
  // An invoiced note refuses a different invoice, although repeating the conversion with its own
  // is accepted.
  EXPECT_EQ(err(t.call("convert_aviz_to_invoice", {{"companyId", co}, {"avizId", n}, {"invoiceId", invoice("2026-12-06")}})),
            fixture::validation("Avizul are starea „Facturat”; se poate converti la factură doar un aviz emis."));
}

TEST_F(StockDocuments, AEuroNoteIsBookedInLeiAndItsConversionReversesExactlyThat) {
  // Two groups of VAT, two revenue kinds, amounts whose lei are rounded once per group or kind.
  Json lines = Json::array({line("A", 3, 33.33, 21), line("B", 1, 10.01, 21), line("C", 1, 7.77, 11)});
  // Same price list, other revenue account: this line goes to 704 while the two goods lines go to
  // 707.
  lines[2]["revenueKind"] = "service";
  const auto n = note(lines, "2026-12-10", {{"currency", "EUR"}, {"exchangeRate", 4.9747}});
  ok("issue_aviz", {{"companyId", co}, {"avizId", n}});
  // goods 110.00 EUR → 547.22; service 7.77 → 38.65; VAT at 21 % 21.00 + 2.10 → 114.92, at 11 % 0.85 → 4.23,
  // each rate's VAT on a line of its own, as the invoice books it.
  EXPECT_EQ(journal("AVIZ", n), "418 705.02 0.00, 707 0.00 547.22, 704 0.00 38.65, 4428 0.00 4.23, 4428 0.00 114.92");
  const auto inv = invoice("2026-12-15", "VALIDATED", "EUR", "", {{"3", "33.33", "21"}, {"1", "10.01", "21"}, {"1", "7.77", "11"}});
  ok("convert_aviz_to_invoice", {{"companyId", co}, {"avizId", n}, {"invoiceId", inv}});
  // The reversal must repeat the lei booked at issue, rate by rate; recomputed from the euro total
  // it would leave 0.01 on 418.
  EXPECT_EQ(journal("AVIZ_RECLASS", n),
            "4111 705.02 0.00, 418 0.00 705.02, 4428 4.23 0.00, 4427 0.00 4.23, 4428 114.92 0.00, 4427 0.00 114.92");
  EXPECT_EQ(ledger_balance("418"), "0.00");
  EXPECT_EQ(ledger_balance("4428"), "0.00");
}

// A listed note is the stored one and its client as the partner is named
// now, with the fiscal code ("" without one): the notes' screen names, sorts
// and searches its rows by these without reading every partner.
TEST_F(StockDocuments, EachListedNoteCarriesItsClientsNameAndCode) {
  const std::string uncoded = b.partner().name("Ion Popescu PFA").individual().no_cui().make();
  // The notes text serves as the key of each row below, so the check does not depend on the order
  // of the list.
  note(Json::array({line("A", 1, 10, 21)}), "2026-12-10", {{"notes", "a"}});
  note(Json::array({line("A", 1, 10, 21)}), "2026-12-11", {{"notes", "b"}, {"contactId", uncoded}});
  const std::string issued = note(Json::array({line("A", 1, 10, 21)}), "2026-12-12", {{"notes", "c"}});
  ok("issue_aviz", {{"companyId", co}, {"avizId", issued}});
  // Renamed after the notes were written, one of them already issued: all of this client's rows
  // must show the new name, with the code left as it was.
  ok("update_contact", {{"id", client}, {"companyId", co}, {"input", {{"legalName", "Țesătoria Ștefan SA"}}}});

  const Json list = ok("list_avize", {{"companyId", co}});
  ASSERT_EQ(list.size(), 3u);
  std::map<std::string, std::string> named;  // notes → client's name | code
  for (const auto& row : list) {
    named[row["notes"]] = row["contactName"].get<std::string>() + "|" + row["contactCui"].get<std::string>();
    // The rest of the row is the note as get_aviz answers it.
    Json stored = row;
    // With the two added fields removed, the row must match get_aviz to the last field, so a field
    // added to only one of the two answers fails here.
    for (const char* added : {"contactName", "contactCui"}) stored.erase(added);
    EXPECT_EQ(compact(stored), compact(ok("get_aviz", {{"companyId", co}, {"avizId", row["id"]}})["aviz"])) << row["notes"];
  }
  EXPECT_EQ(named, (std::map<std::string, std::string>{
                       {"a", "Țesătoria Ștefan SA|RO1234565"}, {"b", "Ion Popescu PFA|"}, {"c", "Țesătoria Ștefan SA|RO1234565"}}));
  // A company without notes gets an empty array.
  EXPECT_EQ(ok("list_avize", {{"companyId", b.company({.cui = "RO18547290", .name = "Altă Firmă SRL"})}}), Json::array());
}

// A listed disassembly is the stored one and its dismantled product as named
// now: the screen names, sorts and searches its rows without the catalogue.
TEST_F(StockDocuments, EachListedDisassemblyNamesItsProductAsNamedNow) {
  const auto p = product("Aparat", "371"), q = product("Motor vechi", "371"), part = product("Piesă", "371");
  receipt(p, "2026-12-01", "5", "10");
  receipt(q, "2026-12-01", "5", "10");
  // Leaves the disassembly a draft, so the list is checked without any posting.
  auto make = [&](const std::string& dismantled, const char* date) {
    return ok("create_dezmembrare", {{"input", {{"companyId", co}, {"dismantledProductId", dismantled}, {"dismantledQty", 1}, {"dezmembrareDate", date},
                                                {"lines", Json::array({{{"productId", part}, {"qty", 2}, {"unitFairValue", 4}}})}}}})["dezmembrare"]["id"]
        .get<std::string>();
  };
  make(p, "2026-12-10");
  make(q, "2026-12-11");
  make(p, "2026-12-12");
  // Only p is renamed: its two rows must change and the one for q must not.
  ok("update_product", {{"id", p}, {"companyId", co}, {"input", {{"name", "Aparat uzat"}}}});

  const Json list = ok("list_dezmembrari", {{"companyId", co}});
  ASSERT_EQ(list.size(), 3u);
  std::map<std::string, std::string> named;  // date → product's name
  for (const auto& row : list) {
    // The three dates differ, so the date can identify the row.
    named[row["dezmembrareDate"]] = row["dismantledProductName"];
    Json stored = row;
    stored.erase("dismantledProductName");
    EXPECT_EQ(compact(stored), compact(ok("get_dezmembrare", {{"companyId", co}, {"dezmembrareId", row["id"]}})["dezmembrare"])) << row["dezmembrareDate"];
  }
  EXPECT_EQ(named, (std::map<std::string, std::string>{{"2026-12-10", "Aparat uzat"}, {"2026-12-11", "Motor vechi"}, {"2026-12-12", "Aparat uzat"}}));
}

TEST_F(StockDocuments, TheNumberGoesPastFourDigitsAndParallelCreationsTakeOneEach) {
  note(Json::array({line("A", 1, 1, 21)}));
  // Run while the table holds a single note, since the update touches every row; the next number
  // is then 9999 + 1.
  exec(t, "UPDATE avize SET number = 9999, full_number = 'AVZ-9999'");
  EXPECT_EQ(ok("create_aviz", {{"input", note_input(Json::array({line("A", 1, 1, 21)}))}})["aviz"]["fullNumber"], "AVZ-10000");

  std::vector<std::future<std::string>> runs;
  // The threads use err rather than ok, so a refusal comes back as text to compare instead of an
  // exception.
  for (int i = 0; i < 20; ++i)
    runs.push_back(std::async(std::launch::async, [&] { return err(t.call("create_aviz", {{"input", note_input(Json::array({line("A", 1, 1, 21)}))}})); }));
  for (auto& f : runs) EXPECT_EQ(f.get(), "ok");
  std::string numbers;
  // The 20 creations must take exactly 10001 to 10020; a number given twice or skipped changes the
  // joined string.
  for (int i = 10001; i <= 10020; ++i) numbers += (numbers.empty() ? "" : ",") + std::to_string(i);
  EXPECT_EQ(q_text(t, "SELECT group_concat(number, ',') FROM (SELECT number FROM avize WHERE number > 10000 "
                      "ORDER BY number)"),
            numbers);
}

TEST_F(StockDocuments, ParallelIssuesAndPostingsOfOneDocumentMoveStockOnce) {
  const auto p = product("Aparat", "371"), part = product("Piesă", "371");
  receipt(p, "2026-12-01", "10", "10");
  const auto n = note(Json::array({line("Aparat", 2, 30, 21, p)}));
  const std::string d = ok("create_dezmembrare", {{"input", {{"companyId", co}, {"dismantledProductId", p}, {"dismantledQty", 1}, {"dezmembrareDate", "2026-12-12"},
                                                             {"lines", Json::array({{{"productId", part}, {"qty", 2}, {"unitFairValue", 3}}})}}}})["dezmembrare"]["id"];
  std::vector<std::future<std::string>> runs;
  // Ten attempts at each document run side by side, both drawing on the same product, so they
  // compete for its stock as well as for the document's status.
  for (int i = 0; i < 10; ++i) {
    runs.push_back(std::async(std::launch::async, [&] { return err(t.call("issue_aviz", {{"companyId", co}, {"avizId", n}})); }));
    runs.push_back(std::async(std::launch::async, [&] { return err(t.call("post_dezmembrare", {{"companyId", co}, {"dezmembrareId", d}})); }));
  }
  // Which attempt wins is not fixed, so the answers are counted by text rather than compared in
  // order.
  std::multiset<std::string> answers;
  for (auto& f : runs) answers.insert(f.get());
  // One success for each document; the other 9 + 9 attempts must be refused for the status, which
  // accounts for all 20.
  EXPECT_EQ(answers.count("ok"), 2u);
  EXPECT_EQ(answers.count(fixture::validation("Avizul are starea „Emis”; doar avizele în starea „Ciornă” pot fi emise.")), 9u);
  EXPECT_EQ(answers.count(fixture::validation("Dezmembrarea are deja starea „Postată”. Doar bonurile în starea „Ciornă” pot fi postate.")), 9u);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM stock_ledger WHERE doc_ref = '" + n + "'"), 1);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM stock_ledger WHERE doc_ref = '" + d + "'"), 2);
  // Two journals for the note, the sale and the cost, and one for the disassembly.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_id IN ('" + n + "', '" + d + "')"), 3);
  // 10 − 2 for the note − 1 for the disassembly.
  EXPECT_EQ(q_text(t, "SELECT stock_qty FROM products WHERE id = '" + p + "'"), "7.000000");
  // 7 × 10 of the product plus 2 × 3 of parts: 76 on both sides.
  EXPECT_EQ(ledger_balance("371"), stock_value("371"));
}

}  // namespace
