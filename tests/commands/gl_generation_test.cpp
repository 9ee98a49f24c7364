// The ledger generation through the guard and the dispatcher: the journals
// each document gets, the reply, the skipped documents, the locks, the
// removal of journals whose document left the books, and reruns.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/dates.h"
#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "fakes/bnr_fake.h"
#include "support/decimal.h"
#include "support/test_hooks.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

std::string sq(const std::string& s) { return "'" + s + "'"; }

struct Line {
  std::string category, rate, kind, base;
};

// A company with a customer and a supplier; every document through its commands.
struct Books : books::Books {
  std::string client = customer();
  std::string vendor = partner().supplier().name("Furnizor SRL").cui("RO16341004").make();

  books::InvoiceBuilder sale(const std::string& date, const std::vector<Line>& lines, const std::string& currency = "RON",
                             const std::string& rate = "") {
    auto inv = invoice().date(date).currency(currency, rate).series("F");
    for (const auto& l : lines)
      inv.line({.name = "Articol", .unit_price = l.base, .vat_rate = l.rate, .category = l.category, .revenue_kind = l.kind});
    return inv;
  }
  books::ReceivedBuilder purchase(const std::string& number, const std::string& date, const std::vector<Line>& lines,
                                  const std::string& currency = "RON", const std::string& rate = "") {
    auto ri = received().from("RO16341004", "Furnizor SRL").number(number).date(date).currency(currency, rate);
    for (const auto& l : lines) ri.line({.name = "Articol", .unit_price = l.base, .vat_rate = l.rate, .category = l.category});
    return ri;
  }

  std::string pay(const std::string& invoice, const std::string& amount, const std::string& date,
                  const std::string& method = "transfer", const std::string& rate = "") {
    return payment(invoice, amount).date(date).method(method).rate(rate).make();
  }

  std::string run(const std::string& from = "2025-03-01", const std::string& to = "2025-03-31") {
    return t.call_text("generate_gl_entries", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
  }

  // The journal of a source as lines "account debit/credit".
  std::vector<std::string> journal(const std::string& type, const std::string& id) {
    auto c = t.pool().acquire();
    auto st = c->prepare(
        "SELECT e.account_code, e.debit, e.credit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
        "WHERE j.company_id = ?1 AND j.source_type = ?2 AND j.source_id = ?3 ORDER BY e.record_id");
    st.bind(1, co).bind(2, type).bind(3, id);
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.get_text(0) + " " + st.get_text(1) + "/" + st.get_text(2));
    return out;
  }

  // The whole ledger of the company without its ids, in a fixed order.
  std::string ledger() {
    auto c = t.pool().acquire();
    auto st = c->prepare(
        "SELECT j.source_type || '|' || j.source_id || '|' || j.journal_id || '|' || j.transaction_date || '|' || "
        "COALESCE(j.description,'') || '|' || e.record_id || '|' || e.account_code || '|' || e.debit || '|' || "
        "e.credit || '|' || COALESCE(e.tax_code,'') || '|' || COALESCE(e.tax_base,'') || '|' || "
        "COALESCE(e.partner_cui,'~') FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1 "
        "ORDER BY j.source_type, j.source_id, e.record_id");
    st.bind(1, co);
    std::string out;
    while (st.step()) out += st.get_text(0) + "\n";
    return out;
  }
  std::int64_t journals() { return q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE company_id = " + sq(co)); }
  // A validated invoice that was never sent opened again for correction.
  void reopen(const std::string& id) { ok("devalidate_invoice", {{"invoiceId", id}, {"companyId", co}}); }
  void revalidate(const std::string& id) { mark_validated(id); }
};

std::string reply(int inserted, int entries, int replaced, const std::vector<std::string>& received = {},
                  const std::vector<std::string>& no_rate = {}, int removed = 0) {
  Json j = Json::object();
  j["journalsInserted"] = inserted;
  j["entriesInserted"] = entries;
  j["journalsReplaced"] = replaced;
  j["skippedReceived"] = received.size();
  j["skippedReceivedRefs"] = received;
  j["skippedNoRate"] = no_rate.size();
  j["skippedNoRateRefs"] = no_rate;
  j["journalsRemoved"] = removed;
  return compact(j);
}

const std::vector<Line> kFct7 = {{"S", "19.00", "goods", "100.00"}, {"S", "19.00", "service", "200.00"}};

}  // namespace

TEST(GlGeneration, InvoiceAndItsCreditNoteThenARerunReplacesBoth) {
  Books b;
  const std::string inv7 = b.sale("2025-03-05", kFct7).make();
  b.on("2025-03-06");
  const std::string inv8 = b.storno(inv7);
  EXPECT_EQ(b.run(), reply(2, 10, 0));
  EXPECT_EQ(b.journal("INVOICE", inv7),
            (std::vector<std::string>{"4111 357.00/0.00", "707 0.00/100.00", "4427 0.00/19.00", "704 0.00/200.00",
                                      "4427 0.00/38.00"}));
  EXPECT_EQ(b.journal("INVOICE", inv8),
            (std::vector<std::string>{"4111 0.00/357.00", "707 100.00/0.00", "4427 19.00/0.00", "704 200.00/0.00",
                                      "4427 38.00/0.00"}));
  EXPECT_EQ(q_text(b.t, "SELECT description FROM gl_journal WHERE source_id = " + sq(inv8)),
            "Storno factura " + b.number_of(inv8));
  EXPECT_EQ(q_text(b.t, "SELECT tax_code || ' ' || tax_base || ' ' || tax_amount FROM gl_entry e JOIN gl_journal j "
                        "ON j.id = e.journal_pk WHERE j.source_id = " + sq(inv8) + " AND e.record_id = 2"),
            "310309 -100.00 -19.00");
  const std::string before = b.ledger();
  const std::string ids = q_text(b.t, "SELECT group_concat(id) FROM gl_journal");
  EXPECT_EQ(b.run(), reply(2, 10, 2));
  EXPECT_EQ(b.ledger(), before);
  // A journal built exactly as it is stored is left in place, not written again.
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(id) FROM gl_journal"), ids);
}

TEST(GlGeneration, ForeignDocumentsAtTheirRateAndWithoutOneSkippedAndReported) {
  Books b;
  const std::vector<Line> one = {{"S", "19.00", "goods", "100.00"}};
  const std::string inv_e = b.sale("2025-03-05", one, "EUR", "4.9747").make();
  auto no_rate = b.sale("2025-03-06", one, "EUR");
  const std::string inv_x = no_rate.marked();
  const std::string ri_e = b.purchase("FE-1", "2025-03-07", {{"S", "19", "", "100.00"}}, "EUR", "4.9747").make();
  b.purchase("FE-2", "2025-03-08", {{"S", "19", "", "100.00"}}, "USD").make();
  std::string paid = b.pay(inv_x, "10.00", "2025-03-10");
  const std::string x = b.number_of(inv_x);
  EXPECT_EQ(b.run(), reply(2, 6, 0, {}, {x, "FE-2"}));
  EXPECT_EQ(b.journal("INVOICE", inv_e),
            (std::vector<std::string>{"4111 591.99/0.00", "707 0.00/497.47", "4427 0.00/94.52"}));
  EXPECT_EQ(b.journal("RECEIVED_INVOICE", ri_e),
            (std::vector<std::string>{"607 497.47/0.00", "4426 94.52/0.00", "401 0.00/591.99"}));
  EXPECT_TRUE(b.journal("INVOICE", inv_x).empty());
  EXPECT_TRUE(b.journal("PAYMENT", paid).empty());

  // Given a rate later (the payment goes, the invoice is corrected, paid
  // again), the invoice is booked; losing it again leaves it out once more.
  auto correct = [&](const std::string& rate) {
    b.ok("delete_payment", {{"paymentId", paid}, {"companyId", b.co}});
    b.reopen(inv_x);
    b.ok("update_invoice_draft",
         {{"id", inv_x}, {"companyId", b.co}, {"input", b.sale("2025-03-06", one, "EUR", rate).input()}});
    b.revalidate(inv_x);
    paid = b.pay(inv_x, "10.00", "2025-03-10");
  };
  correct("5");
  EXPECT_EQ(b.run(), reply(4, 11, 2, {}, {"FE-2"}));
  EXPECT_EQ(b.journal("PAYMENT", paid), (std::vector<std::string>{"5124 50.00/0.00", "4111 0.00/50.00"}));
  correct("");
  EXPECT_EQ(b.run(), reply(2, 6, 2, {}, {x, "FE-2"}));
  EXPECT_TRUE(b.journal("INVOICE", inv_x).empty());
  EXPECT_TRUE(b.journal("PAYMENT", paid).empty());
}

TEST(GlGeneration, ReceivedInvoicesWithoutVatLinesOrRejectedAreSkipped) {
  Books b;
  const std::string ri_n = b.purchase("-", "2025-03-02", {}).no_lines().no_net().make();
  b.purchase("A12", "2025-03-03", {}).no_lines().no_net().make();
  b.purchase("B7", "2025-03-04", {}).no_lines().make();
  const std::string ri_r = b.purchase("R1", "2025-03-06", {{"S", "19", "", "10.00"}}).make();
  b.ok("update_received_status", {{"id", ri_r}, {"companyId", b.co}, {"status", "REJECTED"}});
  const std::string ri_s = b.purchase("S1", "2025-03-07", {{"S", "19", "", "100.00"}}).make();
  EXPECT_EQ(b.run(), reply(1, 3, 0, {ri_n, "A12", "B7"}));
  EXPECT_EQ(b.journal("RECEIVED_INVOICE", ri_s),
            (std::vector<std::string>{"607 100.00/0.00", "4426 19.00/0.00", "401 0.00/119.00"}));
  EXPECT_EQ(q_text(b.t, "SELECT partner_cui || '|' || supplier_id FROM gl_entry WHERE account_code = '401'"),
            "RO16341004|0016341004");
}

// The supplier's document states no VAT for an intra-Community purchase (K)
// or a domestic reverse charge (AE): the buyer owes it and deducts it, at the
// line's rate, on both 4426 and 4427.
TEST(GlGeneration, ReverseChargeReceivedInvoicesSelfAssessTheBuyersVat) {
  Books b;
  const std::string ri_k =
      b.purchase("K1", "2025-03-05", {{"K", "19", "", "1000.00"}, {"AE", "19", "", "500.00"}}).make();
  EXPECT_EQ(b.run(), reply(1, 7, 0));
  EXPECT_EQ(b.journal("RECEIVED_INVOICE", ri_k),
            (std::vector<std::string>{"607 500.00/0.00", "4426 95.00/0.00", "4427 0.00/95.00", "607 1000.00/0.00",
                                      "4426 190.00/0.00", "4427 0.00/190.00", "401 0.00/1500.00"}));
}

TEST(GlGeneration, AdvanceSettlementsReverseTheAdvanceAtItsRate) {
  Books b;
  // Numbered in the order of their dates, as a series is sent.
  const std::string adv = b.sale("2025-02-10", {{"S", "19", "goods", "1000.00"}}).kind("advance").make();
  const std::string adv_e = b.sale("2025-02-11", {{"S", "19", "goods", "100.00"}}, "EUR", "4.9747").kind("advance").make();
  const std::string adv_x = b.sale("2025-02-12", {{"S", "19", "goods", "100.00"}}, "EUR").kind("advance").marked();
  const std::string fin = b.sale("2025-03-10", {{"S", "19", "goods", "2000.00"}}).make();
  const std::string fin_e = b.sale("2025-03-11", {{"S", "19", "goods", "200.00"}}, "EUR", "5.1").make();
  auto settle = [&](const std::string& final_id, const std::string& advance_id, const char* base, const char* vat) {
    return b.ok("create_advance_settlement", {{"input",
                                               {{"companyId", b.co},
                                                {"finalInvoiceId", final_id},
                                                {"advanceInvoiceId", advance_id},
                                                {"advanceBase", base},
                                                {"advanceVat", vat},
                                                {"advanceVatRate", "19"}}}})["id"]
        .get<std::string>();
  };
  const std::string set1 = settle(fin, adv, "1000.00", "190.00");
  const std::string set2 = settle(fin_e, adv_e, "100.00", "19.00");
  settle(fin_e, adv_x, "100.00", "19.00");
  const std::string x = b.number_of(adv_x);
  EXPECT_EQ(b.run(), reply(4, 12, 0, {}, {x}));
  EXPECT_EQ(b.journal("ADVANCE_STORNO", set1),
            (std::vector<std::string>{"4111 0.00/1190.00", "419 1000.00/0.00", "4427 190.00/0.00"}));
  EXPECT_EQ(b.journal("ADVANCE_STORNO", set2),
            (std::vector<std::string>{"4111 0.00/591.99", "419 497.47/0.00", "4427 94.52/0.00"}));
  // The advance month's journal of the advance on 419.
  EXPECT_EQ(b.run("2025-02-01", "2025-02-28"), reply(2, 6, 0, {}, {x}));
  EXPECT_EQ(b.journal("INVOICE", adv_e),
            (std::vector<std::string>{"4111 591.99/0.00", "419 0.00/497.47", "4427 0.00/94.52"}));
}

TEST(GlGeneration, PaymentsOfBothSides) {
  Books b;
  const std::string inv1 = b.sale("2025-03-01", {{"S", "19", "goods", "100.00"}}).make();
  // A series of its own: dated before the first, it could not follow it in one.
  const std::string inv_e =
      b.sale("2025-02-01", {{"E", "0", "goods", "100.00"}}, "EUR", "4.9745").series("FE").marked();
  const std::string ri1 = b.purchase("R1", "2025-03-01", {{"S", "19", "", "100.00"}}).make();
  const std::string p1 = b.pay(inv1, "119.00", "2025-03-05", "Numerar");
  const std::string p2 = b.pay(inv_e, "10.00", "2025-03-06");
  const std::string p3 = b.supplier_payment(ri1, "119.00").date("2025-03-07").make();
  EXPECT_EQ(b.run(), reply(5, 13, 0));
  EXPECT_EQ(b.journal("PAYMENT", p1), (std::vector<std::string>{"5311 119.00/0.00", "4111 0.00/119.00"}));
  // A payment's journal names the invoice by its number, never by its record id.
  const auto described = [&](const std::string& payment) {
    return q_text(b.t, "SELECT journal_id || ' ' || description FROM gl_journal WHERE source_id = " + sq(payment));
  };
  EXPECT_EQ(described(p1), "CASA Incasare factura F-0001");
  EXPECT_EQ(described(p3), "BANCA Plata furnizor factura R1");
  EXPECT_EQ(b.journal("PAYMENT", p2),
            (std::vector<std::string>{"5124 49.75/0.00", "4111 0.00/49.74", "765 0.00/0.01"}));
  EXPECT_EQ(q_text(b.t, "SELECT amount_fx_foreign || ' ' || currency_code FROM gl_entry WHERE account_code = '5124'"),
            "10.00 EUR");
  EXPECT_EQ(b.journal("RECEIVED_PAYMENT", p3), (std::vector<std::string>{"401 119.00/0.00", "5121 0.00/119.00"}));

  // Deleting a payment removes its journal at once; the rerun posts the rest again.
  ASSERT_TRUE(b.t.call("delete_payment", {{"paymentId", p1}, {"companyId", b.co}}).ok);
  EXPECT_TRUE(b.journal("PAYMENT", p1).empty());
  EXPECT_EQ(b.run(), reply(4, 11, 4));
}

// Money given back on a credit note is described by the note's number.
TEST(GlGeneration, ARefundOnACreditNoteNamesTheNote) {
  Books b;
  const std::string inv = b.sale("2025-03-05", kFct7).make();
  b.on("2025-03-06");
  const std::string note = b.storno(inv);
  const std::string refund = b.pay(note, "357.00", "2025-03-07");
  b.run();
  EXPECT_EQ(b.journal("PAYMENT", refund),
            (std::vector<std::string>{"4111 357.00/0.00", "5121 0.00/357.00"}));
  EXPECT_EQ(q_text(b.t, "SELECT description FROM gl_journal WHERE source_id = " + sq(refund)),
            "Restituire client factura storno SF-0002");
}

// The journal register names each document by its number and day and its
// partner by name, whatever id the journal keeps as its source; a document
// without a number is named by its journal alone, never by its id.
TEST(GlGeneration, TheJournalRegisterNamesDocumentsByTheirNumbers) {
  Books b;
  const std::string inv1 = b.sale("2025-03-01", {{"S", "19", "goods", "100.00"}}).make();
  const std::string ri1 = b.purchase("FZ-77", "2025-03-02", {{"S", "19", "", "100.00"}}).make();
  b.purchase("-", "2025-03-03", {{"S", "19", "", "10.00"}}).make();
  b.pay(inv1, "119.00", "2025-03-05", "Numerar");
  b.supplier_payment(ri1, "119.00").date("2025-03-07").make();
  b.run();
  auto r = b.t.call("journal_register", {{"companyId", b.co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  // One row per document: its first line.
  std::map<std::string, Json> first;
  const std::regex id(R"([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})");
  for (const auto& row : r.value["rows"]) {
    first.emplace(row["document"].get<std::string>() + " " + row["date"].get<std::string>(), row);
    for (const char* key : {"document", "explanation", "partner"})
      EXPECT_FALSE(std::regex_search(row[key].get<std::string>(), id)) << compact(row);
  }
  const std::string f1 = b.number_of(inv1);
  struct Want {
    std::string document, date, document_date, explanation, partner;
  };
  const Want want[] = {
      {"VANZARI " + f1, "2025-03-01", "2025-03-01", "Factura " + f1, "Client SRL"},
      {"CUMPARARI FZ-77", "2025-03-02", "2025-03-02", "Factura primită FZ-77", "Furnizor SRL"},
      {"CUMPARARI", "2025-03-03", "2025-03-03", "Factura primită", "Furnizor SRL"},
      {"CASA " + f1, "2025-03-05", "2025-03-05", "Încasare factura " + f1, "Client SRL"},
      {"BANCA FZ-77", "2025-03-07", "2025-03-07", "Plată furnizor factura FZ-77", "Furnizor SRL"},
  };
  ASSERT_EQ(first.size(), std::size(want)) << compact(r.value["rows"]);
  for (const auto& w : want) {
    SCOPED_TRACE(w.document);
    const auto it = first.find(w.document + " " + w.date);
    ASSERT_NE(it, first.end());
    EXPECT_EQ(it->second["documentDate"], w.document_date);
    EXPECT_EQ(it->second["explanation"], w.explanation);
    EXPECT_EQ(it->second["partner"], w.partner);
  }
}

TEST(GlGeneration, DatesAreCheckedAndTrimmedBeforeAnythingIsRead) {
  Books b;
  b.sale("2025-03-01", {{"S", "19", "goods", "100.00"}}).make();
  auto bad = [](const std::string& label, const std::string& v) {
    return validation(label + " invalidă: '" + v + "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
  };
  EXPECT_EQ(b.run("2025-02-30", "2025-03-31"), bad("Data de început", "2025-02-30"));
  EXPECT_EQ(b.run("2025-03-01", "2025-3-31"), bad("Data de sfârșit", "2025-3-31"));
  EXPECT_EQ(b.journals(), 0);
  EXPECT_EQ(b.run(" 2025-03-01", "2025-03-31 "), reply(1, 3, 0));
  // A range whose last day is before its first is no range; a company that
  // does not exist is not found (neither once answered success with 0 journals).
  EXPECT_EQ(b.run("2025-03-31", "2025-03-01"), validation("Data de sfârșit nu poate fi înaintea datei de început."));
  EXPECT_EQ(b.t.call_text("generate_gl_entries",
                          {{"companyId", "nope"}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}}),
            fixture::kNotFound);
}

TEST(GlGeneration, LockedMonthsRefuseTheRunAndTheReplacementOfTheirJournals) {
  Books b;
  b.sale("2025-02-10", {{"S", "19", "goods", "100.00"}}).make();
  b.sale("2025-03-10", {{"S", "19", "goods", "100.00"}}).make();
  ASSERT_EQ(b.run("2025-02-01", "2025-03-31"), reply(2, 6, 0));
  const std::string before = b.ledger();
  auto lock = [&](const std::string& p) {
    ASSERT_TRUE(b.t.call("lock_period", {{"companyId", b.co}, {"period", p}}).ok);
  };
  lock("2025-04");
  lock("2025-02");
  auto locked = [](const std::string& m) {
    return validation("Perioada " + tavorin::dates::month_in_words(m) +
                      " este blocată manual — regenerarea ar modifica cifrele declarate. Deblocați "
                      "perioada sau depuneți o declarație rectificativă.");
  };
  EXPECT_EQ(b.run("2025-01-01", "2025-05-31"), locked("2025-02"));
  // Dates given with blanks around them find the locks all the same.
  EXPECT_EQ(b.run(" 2025-02-01", "2025-02-28\t"), locked("2025-02"));
  EXPECT_EQ(b.ledger(), before);
}

TEST(GlGeneration, JournalsOfDocumentsThatLeftTheBooksAreRemoved) {
  Books b;
  const std::string inv1 = b.sale("2025-03-01", {{"S", "19", "goods", "100.00"}}).marked();
  const std::string inv2 = b.sale("2025-03-02", {{"S", "19", "goods", "100.00"}}).marked();
  // Of another series, so the second can move past it.
  const std::string inv3 = b.sale("2025-03-03", {{"S", "19", "goods", "100.00"}}).series("G").make();
  const std::string ri1 = b.purchase("R1", "2025-03-01", {{"S", "19", "", "100.00"}}).make();
  b.purchase("R2", "2025-03-02", {{"S", "19", "", "100.00"}}).make();
  std::string p = b.pay(inv3, "10.00", "2025-03-20");
  ASSERT_EQ(b.run(), reply(6, 17, 0));
  // Opened again (its journal goes with the devalidation), moved to April,
  // rejected, paid in April instead.
  b.reopen(inv1);
  b.reopen(inv2);
  b.ok("update_invoice_draft",
       {{"id", inv2}, {"companyId", b.co}, {"input", b.sale("2025-04-02", {{"S", "19", "goods", "100.00"}}).input()}});
  b.revalidate(inv2);
  b.ok("update_received_status", {{"id", ri1}, {"companyId", b.co}, {"status", "REJECTED"}});
  b.ok("delete_payment", {{"paymentId", p}, {"companyId", b.co}});
  p = b.pay(inv3, "10.00", "2025-04-01");
  EXPECT_EQ(b.run(), reply(2, 6, 2, {}, {}, 1));
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(source_id) FROM (SELECT source_id FROM gl_journal WHERE company_id = " +
                            sq(b.co) + " ORDER BY source_type)"),
            inv3 + "," + q_text(b.t, "SELECT id FROM received_invoices WHERE number = '2'"));
  // A journal outside the range is not looked at.
  EXPECT_EQ(b.run("2025-04-01", "2025-04-30"), reply(2, 5, 0));
}

TEST(GlGeneration, PostedFiscalReceiptsArePostedAfterTheCommit) {
  Books b;
  auto report = [&](int z, const char* date) {
    const std::string id = b.ok("create_fiscal_receipt", {{"companyId", b.co},
                                                          {"input",
                                                           {{"serieCasa", "AB"},
                                                            {"nrZ", z},
                                                            {"reportDate", date},
                                                            {"total", "121.00"},
                                                            {"numerar", "121.00"},
                                                            {"card", "0.00"}}}})["id"];
    b.ok("set_fiscal_receipt_vat_lines",
         {{"receiptId", id},
          {"companyId", b.co},
          {"lines", Json::array({{{"vatCategory", "S"}, {"rate", "21"}, {"baza", "100.00"}, {"tva", "21.00"}}})}});
    return id;
  };
  // The catalogue takes the rates in force today only: reports of the 21 % months.
  const std::string z1 = report(1, "2025-09-30");
  report(2, "2025-09-29");
  b.ok("set_fiscal_receipt_status", {{"id", z1}, {"companyId", b.co}, {"status", "POSTED"}});
  EXPECT_EQ(b.run("2025-09-01", "2025-09-30"), reply(1, 0, 0));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FISCAL_RECEIPT'"), 1);
  EXPECT_EQ(b.run("2025-09-01", "2025-09-30"), reply(1, 0, 0));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FISCAL_RECEIPT' AND source_id = " + sq(z1)),
            1);
}

TEST(GlGeneration, ARunThatCannotTakeTheWriteLockIsRefusedInRomanian) {
  Books b;
  b.sale("2025-03-01", {{"S", "19", "goods", "100.00"}}).make();
  // The run gives up after the busy timeout: 300 ms here, not the program's 5 s.
  b.t.shorten_busy_timeout(std::chrono::milliseconds(300));
  auto other = db::Connection::open(b.t.pool().path(), 100);
  other.exec("BEGIN IMMEDIATE");
  EXPECT_EQ(b.run(), R"({"kind":"Conflict","message":"Conflict: O altă generare a notelor contabile este în curs — reîncercați peste câteva secunde."})");
  other.exec("ROLLBACK");
  EXPECT_EQ(b.run(), reply(1, 3, 0));
}

TEST(GlGeneration, CashVatTransfersWithEachPaymentAndSplitsACreditNote) {
  Books b;
  b.ok("update_company", {{"id", b.co}, {"input", {{"cashVat", true}}}});
  auto vat_lines = [&](const std::string& type, const std::string& id) {
    std::vector<std::string> out;
    for (const auto& l : b.journal(type, id))
      if (l.rfind("442", 0) == 0) out.push_back(l);
    return out;
  };
  // Three payments release 6.33, 6.34 and 6.33 of 19.00.
  const std::string inv_a = b.sale("2025-03-01", {{"S", "19.00", "goods", "100.00"}}).make();
  std::vector<std::string> pays = {b.pay(inv_a, "39.67", "2025-03-05"), b.pay(inv_a, "39.67", "2025-03-06"),
                                   b.pay(inv_a, "39.66", "2025-03-07")};
  // One payment of an invoice at two rates releases each rate's part, lower rate first.
  const std::string inv_b =
      b.sale("2025-03-01", {{"S", "19.00", "goods", "1000.00"}, {"S", "9.00", "goods", "500.00"}}).make();
  const std::string pb = b.pay(inv_b, "100.00", "2025-03-08");
  ASSERT_NE(b.run().find("\"journalsInserted\":6"), std::string::npos);
  EXPECT_EQ(vat_lines("INVOICE", inv_a), (std::vector<std::string>{"4428 0.00/19.00"}));
  const char* want[] = {"6.33", "6.34", "6.33"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(vat_lines("PAYMENT", pays[i]),
              (std::vector<std::string>{std::string("4428 ") + want[i] + "/0.00", std::string("4427 0.00/") + want[i]}));
  EXPECT_EQ(vat_lines("PAYMENT", pb), (std::vector<std::string>{"4428 2.59/0.00", "4427 0.00/2.59", "4428 10.95/0.00",
                                                                "4427 0.00/10.95"}));

  // An invoice of February half paid, then cancelled in full in March: half
  // of its VAT was exigible, half still deferred.
  // In a series of its own: series F already sent March's invoices.
  const std::string inv_c = b.sale("2025-02-10", {{"S", "19.00", "goods", "1000.00"}}).series("FB").make();
  b.pay(inv_c, "595.00", "2025-02-20");
  ASSERT_NE(b.run("2025-02-01", "2025-02-28").find("\"journalsInserted\":2"), std::string::npos);
  b.on("2025-03-10");
  const std::string inv_d = b.storno(inv_c);
  b.run();
  EXPECT_EQ(b.journal("INVOICE", inv_d),
            (std::vector<std::string>{"4111 0.00/1190.00", "707 1000.00/0.00", "4427 95.00/0.00", "4428 95.00/0.00"}));
}

TEST(GlGeneration, SupplierOnCashVatAndARevaluedForeignInvoice) {
  Books b;
  b.ok("update_contact", {{"id", b.vendor}, {"companyId", b.co}, {"input", {{"cashVat", true}}}});
  const std::string ri1 = b.purchase("R1", "2025-03-01", {{"AE", "19", "", "500.00"}, {"S", "19", "", "100.00"}}).make();
  const std::string p = b.supplier_payment(ri1, "309.50").date("2025-03-07").make();
  // An EUR invoice booked at 4.9 and revalued at the end of February to 5.1, paid in March at 5.0.
  const std::string inv_e = b.sale("2025-02-03", {{"E", "0.00", "goods", "100.00"}}, "EUR", "4.9").marked();
  b.bnr().set_document(fakes::FakeBnr::archive_path(2025),
                       fakes::FakeBnr::archive_xml(fakes::FakeBnr::weekdays(2025, {{"EUR", "5.1000"}}, "2025-01-03", "")));
  b.ok("compute_fx_revaluation", {{"companyId", b.co}, {"period", "2025-02"}});
  const std::string pe = b.pay(inv_e, "100.00", "2025-03-15", "transfer", "5.0");
  b.run();
  EXPECT_EQ(b.journal("RECEIVED_INVOICE", ri1),
            (std::vector<std::string>{"607 500.00/0.00", "4426 95.00/0.00", "4427 0.00/95.00", "607 100.00/0.00",
                                      "4428 19.00/0.00", "401 0.00/619.00"}));
  EXPECT_EQ(b.journal("RECEIVED_PAYMENT", p), (std::vector<std::string>{"401 309.50/0.00", "5121 0.00/309.50",
                                                                        "4426 9.50/0.00", "4428 0.00/9.50"}));
  EXPECT_EQ(b.journal("PAYMENT", pe),
            (std::vector<std::string>{"5124 500.00/0.00", "4111 0.00/510.00", "665 10.00/0.00"}));
}

// The month's run reads only the journals of the types it generates: a manual
// note and the month's FX revaluation beside them stay exactly as they were
// written (ids, lines), through the first run and a rerun that adds, replaces
// and removes generated journals.
TEST(GlGeneration, ManualAndRevaluationNotesOfTheMonthAreLeftAsTheyAre) {
  Books b;
  const std::string inv_e = b.sale("2025-02-03", {{"E", "0.00", "goods", "100.00"}}, "EUR", "4.9").marked();
  const std::string gone = b.sale("2025-02-10", kFct7).marked();
  b.cash_box("2025-02-12", "250.00");
  b.bnr().set_document(fakes::FakeBnr::archive_path(2025),
                       fakes::FakeBnr::archive_xml(fakes::FakeBnr::weekdays(2025, {{"EUR", "5.1000"}}, "2025-01-03", "")));
  b.ok("compute_fx_revaluation", {{"companyId", b.co}, {"period", "2025-02"}});
  auto others = [&] {
    return q_text(b.t,
                  "SELECT group_concat(r, ';') FROM (SELECT j.id || '|' || j.source_type || '|' || j.transaction_date || "
                  "'|' || e.rowid || '|' || e.account_code || '|' || e.debit || '|' || e.credit AS r FROM gl_journal j "
                  "JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = " + sq(b.co) +
                  " AND j.source_type NOT IN ('INVOICE', 'PAYMENT') ORDER BY j.id, e.rowid)");
  };
  const std::string before = others();
  ASSERT_NE(before.find("|MANUAL|"), std::string::npos) << before;
  ASSERT_NE(before.find("|FX_REVAL|"), std::string::npos) << before;

  EXPECT_EQ(b.run("2025-02-01", "2025-02-28"), reply(2, 7, 0));
  EXPECT_EQ(others(), before);
  // The rerun: one invoice reopened (its journal gone with it), one payment came in, the EUR invoice kept.
  b.reopen(gone);
  const std::string pe = b.pay(inv_e, "100.00", "2025-02-20", "transfer", "5.0");
  EXPECT_EQ(b.run("2025-02-01", "2025-02-28"), reply(2, 5, 1));
  EXPECT_EQ(b.journal("INVOICE", gone), std::vector<std::string>{});
  EXPECT_FALSE(b.journal("PAYMENT", pe).empty());
  EXPECT_EQ(others(), before);
}

// A range of two months is written month by month, each in its own
// transaction, with an event after each. A lock committed between the two
// writes refuses the second month only: the first stays written, and the
// refusal says so.
TEST(GlGeneration, EachMonthOfARangeIsItsOwnWriteAndALaterRefusalNamesTheMonthsWritten) {
  Books b;
  b.sale("2025-02-10", {{"S", "19", "goods", "100.00"}}).make();
  b.sale("2025-03-10", {{"S", "19", "goods", "100.00"}}).make();
  auto events = b.t.app().events().subscribe();

  test_hooks::arm("ledger.generate.month_written");
  std::string answer;
  std::thread run([&] { answer = b.run("2025-02-01", "2025-03-31"); });
  ASSERT_TRUE(test_hooks::wait_reached("ledger.generate.month_written", std::chrono::seconds(20)));
  // February is committed: another connection sees it while the run waits.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE substr(transaction_date, 1, 7) = '2025-02'"), 1);
  ASSERT_TRUE(b.t.call("lock_period", {{"companyId", b.co}, {"period", "2025-03"}}).ok);
  test_hooks::release("ledger.generate.month_written");
  run.join();
  EXPECT_EQ(answer, validation("Notele contabile ale lunii februarie 2025 au fost generate și rămân înregistrate; luna "
                               "martie 2025 nu a fost generată: Perioada martie 2025 este blocată manual — "
                               "regenerarea ar modifica cifrele declarate. Deblocați perioada sau depuneți o "
                               "declarație rectificativă."));
  EXPECT_EQ(b.journals(), 1);
  std::vector<std::string> told;
  while (auto e = events->next(std::chrono::milliseconds(0)))
    if (e->name == "gl_generation_progress") told.push_back(compact(e->payload));
  EXPECT_EQ(told, std::vector<std::string>{R"({"companyId":")" + b.co +
                                           R"(","month":"2025-02","monthsDone":1,"monthsTotal":2})"});

  // Unlocked, the range is written whole, a month at a time, the counts added up.
  ASSERT_TRUE(b.t.call("unlock_period", {{"companyId", b.co}, {"period", "2025-03"}}).ok);
  EXPECT_EQ(b.run("2025-02-15", "2025-03-31"), reply(1, 3, 0));
  EXPECT_EQ(b.run("2025-02-01", "2025-03-31"), reply(2, 6, 2));
  EXPECT_EQ(b.journals(), 2);
  told.clear();
  while (auto e = events->next(std::chrono::milliseconds(0)))
    if (e->name == "gl_generation_progress") told.push_back(e->payload["month"].get<std::string>() + " " +
                                                            std::to_string(e->payload["monthsDone"].get<int>()));
  EXPECT_EQ(told, (std::vector<std::string>{"2025-02 1", "2025-03 2", "2025-02 1", "2025-03 2"}));
}
