// What a sales invoice sells leaves the stock: a validated invoice whose lines
// were picked from the catalogue discharges its goods in one step, on its own
// day, under its number, with the cost of goods booked as a delivery note
// books it; once; its credit note and its devalidation take it back; the
// company may have it done at validation; the draft check warns of a stock
// going below zero; a stock count names the invoices never discharged.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>

#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;

namespace {

struct Shop {
  books::Books b;
  std::string crates, gest;

  // 40 crates received on a NIR at 15.00 lei: 600.00 lei on 371.
  Shop() {
    crates = b.product().name("Lădiță mere").type("marfa").make();
    gest = b.warehouse();
    b.nir().warehouse(gest).line(crates, "40", "15.00").date("2026-03-02").make();
  }

  books::Line line_of(const std::string& product, const std::string& qty, const std::string& price,
                      const std::string& name = "Lădiță mere") {
    books::Line l;
    l.name = name;
    l.quantity = qty;
    l.unit_price = price;
    l.product_id = product;
    return l;
  }

  Json card() {
    return b.ok("stock_ledger", {{"companyId", b.co}, {"productId", crates}, {"gestiuneId", gest}, {"offset", 0},
                                 {"limit", 50}});
  }
  Json stock_of(const std::string& invoice) {
    return b.ok("get_invoice_stock", {{"companyId", b.co}, {"invoiceId", invoice}, {"gestiuneId", gest}});
  }
  Json discharge(const std::string& invoice) {
    return b.ok("discharge_invoice_stock", {{"companyId", b.co}, {"invoiceId", invoice}, {"gestiuneId", gest}});
  }
  cmd::Reply try_discharge(const std::string& invoice) {
    return b.t.call("discharge_invoice_stock", {{"companyId", b.co}, {"invoiceId", invoice}, {"gestiuneId", gest}});
  }
  // Σdebit − Σcredit of an account over every journal, with two decimals.
  std::string balance(const std::string& account) {
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(debit AS REAL) - CAST(credit AS REAL)), 0)) "
                       "FROM gl_entry WHERE account_code = '" + account + "'");
  }
  // The goods journal of an invoice: its day, text and lines.
  std::string goods_journal(const std::string& invoice) {
    return q_text(b.t, "SELECT COALESCE(group_concat(x, ' | '), '') FROM (SELECT j.transaction_date || ' ' || "
                       "j.description || ' ' || e.account_code || ' ' || e.debit || ' ' || e.credit AS x FROM "
                       "gl_journal j JOIN gl_entry e ON e.journal_pk = j.id WHERE j.source_type = 'INVOICE_COGS' "
                       "AND j.source_id = '" + invoice + "' ORDER BY e.record_id)");
  }
};

}  // namespace

// OMFP 1802/2014, the function of account 371 "Mărfuri": the goods sold leave
// it on the sale, at their cost, against 607 "Cheltuieli privind mărfurile":
// 40 crates received at 15.00 = 600.00 and all 40 invoiced leave 371 at 0 and
// book 607 = 371 600.00 on the invoice's day (2026-03-10), under its number.
TEST(InvoiceDischarge, TheInvoicedCratesLeaveTheStockInOneStepOnTheInvoicesDayUnderItsNumber) {
  Shop s;
  const std::string inv = s.b.invoice().line(s.line_of(s.crates, "40", "25.00")).date("2026-03-10").make();
  const std::string number = s.b.number_of(inv);

  // Validated, its goods are still in stock, and its page says so.
  Json before = s.stock_of(inv);
  EXPECT_EQ(before["state"], "pending") << before;
  ASSERT_EQ(before["lines"].size(), 1u);
  EXPECT_EQ(before["lines"][0]["quantity"], "40.000000");
  EXPECT_EQ(before["lines"][0]["onHand"], "40.000000");
  EXPECT_EQ(s.card()["balanceQty"], "40.000000");

  const Json out = s.discharge(inv);
  EXPECT_EQ(out["state"], "discharged") << out;
  EXPECT_EQ(out["warning"], nullptr);
  ASSERT_EQ(out["rows"].size(), 1u);
  EXPECT_EQ(out["rows"][0]["entryDate"], "2026-03-10");
  EXPECT_EQ(out["rows"][0]["value"], "600.00");

  const Json card = s.card();
  EXPECT_EQ(card["balanceQty"], "0.000000") << card;
  EXPECT_EQ(card["balanceValue"], "0.00");
  const Json last = card["rows"].back();
  EXPECT_EQ(last["direction"], "OUT");
  EXPECT_EQ(last["entryDate"], "2026-03-10");
  EXPECT_NE(last["document"].get<std::string>().find(number), std::string::npos) << last;

  EXPECT_EQ(s.goods_journal(inv), "2026-03-10 Descărcare gestiune factură " + number + " 607 600.00 0.00 | " +
                                      "2026-03-10 Descărcare gestiune factură " + number + " 371 0.00 600.00");
  EXPECT_EQ(s.balance("371"), "0.00");
  EXPECT_EQ(s.balance("607"), "600.00");

  // The month's generation keeps it as it is, beside the sale.
  s.b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(q_int(s.b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE_COGS'"), 1);
  EXPECT_EQ(s.balance("371"), "0.00");
  EXPECT_EQ(s.balance("607"), "600.00");
  EXPECT_EQ(s.balance("707"), "-1000.00");

  // Once: a second discharge is refused and moves nothing.
  auto again = s.try_discharge(inv);
  ASSERT_FALSE(again.ok);
  EXPECT_EQ(again.value["message"], "Date invalide: Mărfurile facturii " + number +
                                        " au fost deja descărcate din gestiune.");
  EXPECT_EQ(q_int(s.b.t, "SELECT COUNT(*) FROM stock_ledger WHERE doc_type = 'INVOICE'"), 1);
  EXPECT_EQ(s.balance("607"), "600.00");
}

// The credit note brings the 40 crates back on its own day at the 600.00 they
// left with: 371 back to 600.00, 607 to 0 (the discharge in red).
// Devalidating an invoice takes its discharge away with its journal.
TEST(InvoiceDischarge, TheCreditNoteAndTheDevalidationTakeTheDischargeBack) {
  Shop s;
  const std::string sold = s.b.invoice().line(s.line_of(s.crates, "40", "25.00")).date("2026-03-10").make();
  s.discharge(sold);
  s.b.on("2026-03-15");
  const std::string note = s.b.storno(sold);
  EXPECT_EQ(s.card()["balanceQty"], "40.000000");
  EXPECT_EQ(s.card()["balanceValue"], "600.00");
  EXPECT_EQ(s.balance("371"), "600.00");
  EXPECT_EQ(s.balance("607"), "0.00");
  const std::string number = s.b.number_of(note);
  EXPECT_EQ(s.goods_journal(note), "2026-03-15 Storno descărcare gestiune factură " + number + " 607 -600.00 0.00 | " +
                                       "2026-03-15 Storno descărcare gestiune factură " + number + " 371 0.00 -600.00");
  EXPECT_EQ(s.stock_of(note)["state"], "credit_note");
  auto refused = s.try_discharge(note);
  ASSERT_FALSE(refused.ok);

  // Marked validated by hand (never sent), then devalidated.
  const std::string marked = s.b.invoice().line(s.line_of(s.crates, "10", "25.00")).date("2026-03-16").marked();
  s.discharge(marked);
  EXPECT_EQ(s.card()["balanceQty"], "30.000000");
  EXPECT_EQ(s.balance("607"), "150.00");
  s.b.ok("devalidate_invoice", {{"invoiceId", marked}, {"companyId", s.b.co}});
  EXPECT_EQ(s.card()["balanceQty"], "40.000000");
  EXPECT_EQ(s.balance("371"), "600.00");
  EXPECT_EQ(s.balance("607"), "0.00");
  EXPECT_EQ(s.goods_journal(marked), "");
  EXPECT_EQ(s.stock_of(marked)["state"], "not_validated");
}

// The company's setting discharges at validation, by ANAF's answer or by hand;
// without it the goods wait for the button.
TEST(InvoiceDischarge, TheSettingDischargesAtValidation) {
  Shop s;
  EXPECT_EQ(s.b.ok("get_stock_settings", {{"companyId", s.b.co}})["dischargeAtValidation"], false);
  const std::string waiting = s.b.invoice().line(s.line_of(s.crates, "5", "25.00")).date("2026-03-10").make();
  EXPECT_EQ(s.stock_of(waiting)["state"], "pending");

  const Json set = s.b.ok("set_stock_settings", {{"companyId", s.b.co}, {"dischargeAtValidation", true}});
  EXPECT_EQ(set["dischargeAtValidation"], true);
  const std::string by_anaf = s.b.invoice().line(s.line_of(s.crates, "10", "25.00")).date("2026-03-11").make();
  EXPECT_EQ(s.stock_of(by_anaf)["state"], "discharged");
  const std::string by_hand = s.b.invoice().line(s.line_of(s.crates, "20", "25.00")).date("2026-03-12").marked();
  EXPECT_EQ(s.stock_of(by_hand)["state"], "discharged");
  // 40 − 10 − 20 = 10 crates, 150.00 lei; 30 × 15.00 = 450.00 on 607.
  EXPECT_EQ(s.card()["balanceQty"], "10.000000");
  EXPECT_EQ(s.balance("371"), "150.00");
  EXPECT_EQ(s.balance("607"), "450.00");
  // The one validated before the setting still waits.
  EXPECT_EQ(s.stock_of(waiting)["state"], "pending");
}

// The draft check warns when the invoice would take more than is in stock; the
// discharge is then stored with the stock's warning.
TEST(InvoiceDischarge, TheDraftCheckWarnsWhenTheStockWouldGoBelowZero) {
  Shop s;
  const std::string fits = s.b.invoice().line(s.line_of(s.crates, "40", "25.00")).date("2026-03-10").draft();
  const Json ok = s.b.ok("validate_invoice_draft", {{"id", fits}, {"companyId", s.b.co}});
  for (const auto& w : ok["warnings"]) EXPECT_EQ(w.get<std::string>().find("Stocul articolului"), std::string::npos) << w;

  const std::string over = s.b.invoice().line(s.line_of(s.crates, "45", "25.00")).date("2026-03-10").draft();
  const Json check = s.b.ok("validate_invoice_draft", {{"id", over}, {"companyId", s.b.co}});
  bool warned = false;
  for (const auto& w : check["warnings"])
    if (w == "Stocul articolului „Lădiță mere” ar deveni negativ la descărcarea facturii: în stoc 40, pe factură 45.")
      warned = true;
  EXPECT_TRUE(warned) << check;
  s.b.mark_validated(over);
  const Json out = s.discharge(over);
  EXPECT_FALSE(out["warning"].is_null()) << out;
  EXPECT_EQ(s.card()["balanceQty"], "-5.000000");
}

// A stock count after invoices never discharged: the shortage line names them.
TEST(InvoiceDischarge, TheStockCountsShortageNamesTheUndischargedInvoice) {
  Shop s;
  const std::string inv = s.b.invoice().line(s.line_of(s.crates, "40", "25.00")).date("2026-03-10").make();
  const std::string number = s.b.number_of(inv);
  const std::string session =
      s.b.ok("create_inventory_session",
             {{"input", {{"companyId", s.b.co}, {"referenceDate", "2026-03-31"}, {"fiscalYear", 2026}}}})["id"];
  const Json prefilled = s.b.ok("prefill_inventory_session", {{"sessionId", session}, {"companyId", s.b.co}});
  ASSERT_EQ(prefilled.size(), 1u);
  s.b.ok("update_inventory_line_faptic", {{"input",
                                           {{"lineId", prefilled[0]["id"]},
                                            {"sessionId", session},
                                            {"companyId", s.b.co},
                                            {"qtyFaptic", "0"}}}});
  const Json lines = s.b.ok("list_inventory_lines", {{"sessionId", session}, {"companyId", s.b.co}});
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]["undischargedInvoices"].size(), 1u) << lines;
  EXPECT_EQ(lines[0]["undischargedInvoices"][0]["fullNumber"], number);
  EXPECT_EQ(lines[0]["undischargedInvoices"][0]["quantity"], "40.000000");
  EXPECT_EQ(lines[0]["shortageNote"], "Lipsa cuprinde mărfuri facturate și nedescărcate din gestiune (40): " + number +
                                          " din 10.03.2026 (40). Descărcați facturile înainte de a înregistra lipsa.");

  // Discharged, the count names it no more.
  s.discharge(inv);
  const Json after = s.b.ok("list_inventory_lines", {{"sessionId", session}, {"companyId", s.b.co}});
  EXPECT_EQ(after[0]["undischargedInvoices"].size(), 0u);
  EXPECT_EQ(after[0]["shortageNote"], nullptr);
}

// OMFP 1802/2014, account 345 "Produse finite": the finished products sold
// leave it at their production cost against 711 "Venituri aferente costurilor
// stocurilor de produse": a bakery's 2,500 loaves at 0.40 = 1,000.00 lei.
// A service line and a line typed without a catalogue product move nothing.
TEST(InvoiceDischarge, FinishedProductsLeave345Against711AndServicesMoveNothing) {
  books::Books b;
  const std::string bread = b.product().name("Pâine albă").type("produs_finit").make();
  const std::string delivery = b.product().name("Transport").type("serviciu").make();
  b.ok("record_stock_receipt", {{"input",
                                 {{"companyId", b.co},
                                  {"productId", bread},
                                  {"entryDate", "2026-03-01"},
                                  {"qty", "2500"},
                                  {"unitCost", "0.40"}}}});
  books::Line loaves;
  loaves.name = "Pâine albă";
  loaves.quantity = "2500";
  loaves.unit_price = "1.20";
  loaves.product_id = bread;
  books::Line transport;
  transport.name = "Transport";
  transport.product_id = delivery;
  books::Line typed;
  typed.name = "Ambalaj";
  const std::string inv = b.invoice().line(loaves).line(transport).line(typed).date("2026-03-10").make();
  const Json before = b.ok("get_invoice_stock", {{"companyId", b.co}, {"invoiceId", inv}});
  ASSERT_EQ(before["lines"].size(), 1u) << before;
  EXPECT_EQ(before["lines"][0]["productId"], bread);
  b.ok("discharge_invoice_stock", {{"companyId", b.co}, {"invoiceId", inv}});
  auto balance = [&](const std::string& account) {
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(debit AS REAL) - CAST(credit AS REAL)), 0)) "
                       "FROM gl_entry WHERE account_code = '" + account + "'");
  };
  // The receipt booked 345 = 711 1,000.00; the sale takes it back: both end at 0.
  EXPECT_EQ(balance("345"), "0.00");
  EXPECT_EQ(balance("711"), "0.00");
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(x, ' | ') FROM (SELECT e.account_code || ' ' || e.debit || ' ' || e.credit "
                        "AS x FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id WHERE j.source_type = "
                        "'INVOICE_COGS' ORDER BY e.record_id)"),
            "711 1000.00 0.00 | 345 0.00 1000.00");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM stock_ledger WHERE doc_type = 'INVOICE'"), 1);
}

// An invoice made from a delivery note discharges nothing: the note did.
TEST(InvoiceDischarge, AnInvoiceOfADeliveryNoteIsNotDischargedAgain) {
  Shop s;
  const std::string note = s.b.aviz().warehouse(s.gest).line(s.crates, "4", "25.00").date("2026-03-12").make();
  s.b.on("2026-03-20");
  const Json inv = s.b.ok("invoice_from_aviz", {{"companyId", s.b.co}, {"avizId", note}});
  s.b.validate(inv["id"]);
  auto r = s.try_discharge(inv["id"]);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.value["message"], "Date invalide: Mărfurile facturii " + inv["fullNumber"].get<std::string>() +
                                    " au ieșit din gestiune prin avizul de însoțire din care a fost facturată.");
  EXPECT_EQ(s.card()["balanceQty"], "36.000000");
}

// The audit file (D406) names the discharge by the invoice's number, as a sale's
// movement, never by an id of the program's.
TEST(InvoiceDischarge, TheAuditFileNamesTheDischargeByTheInvoicesNumber) {
  Shop s;
  const std::string inv = s.b.invoice().line(s.line_of(s.crates, "40", "25.00")).date("2026-03-10").make();
  s.discharge(inv);
  s.b.generate_ledger("2026-03-01", "2026-03-31");
  const std::string xml = s.b.ok("preview_saft_official_xml", {{"params",
                                                                 {{"companyId", s.b.co},
                                                                  {"year", 2026},
                                                                  {"month", 3},
                                                                  {"quarter", nullptr},
                                                                  {"destPath", ""}}}})
                              .get<std::string>();
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(xml.c_str()));
  std::vector<std::string> named;
  for (const auto& x : d.select_nodes("//MovementOfGoods/StockMovement")) {
    const auto m = x.node();
    named.push_back(std::string(m.child("MovementType").text().get()) + " " +
                    m.child("DocumentReference").child("DocumentType").text().get() + " " +
                    m.child("DocumentReference").child("DocumentNumber").text().get());
  }
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, (std::vector<std::string>{"10 NIR 1", "30 FACTURA " + s.b.number_of(inv)}));
}

// A discharge into a locked month is refused as a whole: no row, no journal.
TEST(InvoiceDischarge, ALockedMonthRefusesTheDischargeAndStoresNothing) {
  Shop s;
  const std::string inv = s.b.invoice().line(s.line_of(s.crates, "40", "25.00")).date("2026-03-10").make();
  s.b.ok("lock_period", {{"companyId", s.b.co}, {"period", "2026-03"}, {"note", nullptr}});
  auto r = s.try_discharge(inv);
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.value["message"].get<std::string>().find("mișcarea de stoc nu poate fi postată"), std::string::npos)
      << r.value;
  EXPECT_EQ(q_int(s.b.t, "SELECT COUNT(*) FROM stock_ledger WHERE doc_type = 'INVOICE'"), 0);
  EXPECT_EQ(q_int(s.b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'INVOICE_COGS'"), 0);
  EXPECT_EQ(s.card()["balanceQty"], "40.000000");
  EXPECT_EQ(s.stock_of(inv)["state"], "pending");
}

// The hand road stays as it is: goods issued on the stock card under the
// invoice's number are not taken a second time, nor named by the stock count.
TEST(InvoiceDischarge, GoodsIssuedByHandUnderTheInvoicesNumberAreNotDischargedTwice) {
  Shop s;
  const std::string inv = s.b.invoice().line(s.line_of(s.crates, "40", "25.00")).date("2026-03-10").make();
  const std::string number = s.b.number_of(inv);
  s.b.ok("record_stock_issue", {{"input",
                                 {{"companyId", s.b.co},
                                  {"productId", s.crates},
                                  {"entryDate", "2026-03-10"},
                                  {"qty", "40"},
                                  {"gestiuneId", s.gest},
                                  {"docRef", " " + number + " "}}}});
  EXPECT_EQ(s.stock_of(inv)["state"], "by_hand");
  auto r = s.try_discharge(inv);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.value["message"], "Date invalide: Mărfurile facturii " + number +
                                    " au fost descărcate manual din fișa de magazie, cu numărul facturii ca document: "
                                    "ștergeți descărcarea manuală pentru a le descărca prin factură.");
  EXPECT_EQ(s.card()["balanceQty"], "0.000000");
  EXPECT_EQ(s.balance("607"), "600.00");
  const std::string session =
      s.b.ok("create_inventory_session",
             {{"input", {{"companyId", s.b.co}, {"referenceDate", "2026-03-31"}, {"fiscalYear", 2026}}}})["id"];
  s.b.ok("prefill_inventory_session", {{"sessionId", session}, {"companyId", s.b.co}});
  for (const auto& l : s.b.ok("list_inventory_lines", {{"sessionId", session}, {"companyId", s.b.co}}))
    EXPECT_EQ(l["undischargedInvoices"].size(), 0u) << l;
}
