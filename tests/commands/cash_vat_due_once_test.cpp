// Cash VAT (TVA la încasare), Cod fiscal art. 282(3): the VAT of a sale
// becomes due once, when the customer pays, in the ledger as in the return.
// Each case is made through the commands, the months generated, and the hand
// figures read back from the ledger (4427 and 4428 by month), from the
// return (compute_d300, row 9: deliveries at 21 %), from the VAT settlement
// close_vat_period posts, and from the reconciliation of the two.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/decimal.h"

using namespace tavorin;
using fixture::q_text;

namespace {

struct Books : books::Books {
  Books() { ok("update_company", {{"id", co}, {"input", {{"cashVat", true}}}}); }

  // Debit minus credit of the accounts the journals dated in [from, to] touch.
  std::map<std::string, std::string> balances(const std::string& from = "", const std::string& to = "9999") {
    auto c = t.pool().acquire();
    auto st = c->prepare(
        "SELECT e.account_code, e.debit, e.credit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
        "WHERE j.company_id = ?1 AND j.transaction_date >= ?2 AND j.transaction_date <= ?3");
    st.bind(1, co).bind(2, from).bind(3, to);
    std::map<std::string, support::Decimal> sums;
    while (st.step())
      sums[st.get_text(0)] += *support::Decimal::parse(st.get_text(1)) - *support::Decimal::parse(st.get_text(2));
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : sums) out[k] = v.to_fixed(2);
    return out;
  }
  std::string balance(const std::string& account, const std::string& from = "", const std::string& to = "9999") {
    const auto all = balances(from, to);
    const auto it = all.find(account);
    return it == all.end() ? "0.00" : it->second;
  }

  void generate(const std::string& month) { generate_ledger(month + "-01", last_day(month)); }

  // Row 9 of the return (standard rate, 21 %): the VAT of its group, 0.00 when it has none.
  std::string row9_vat(const std::string& month) {
    const Json d = ok("compute_d300", {{"companyId", co}, {"periodFrom", month + "-01"}, {"periodTo", last_day(month)}});
    for (const auto& g : d["groups"])
      if (g.value("vatCategory", "") == "S" && support::Decimal::parse(g.value("vatRate", "")) == support::Decimal::from_int(21))
        return support::Decimal::parse(g.value("vat", "0"))->to_fixed(2);
    return "0.00";
  }

  Json close_vat(const std::string& month) {
    return ok("close_vat_period", {{"companyId", co}, {"periodFrom", month + "-01"}, {"periodTo", last_day(month)}});
  }

  Json reconcile(const std::string& month) {
    return ok("reconcile_gl", {{"companyId", co}, {"periodFrom", month + "-01"}, {"periodTo", last_day(month)}});
  }

  // What a month moved on 4427 (collected) and 4428 (not yet due), what row
  // 9 of its return says, and the reconciliation finding the two agreeing.
  struct Month {
    std::string on_4427, on_4428, row9;
  };
  void expect_month(const std::string& month, const Month& want) {
    SCOPED_TRACE(month);
    EXPECT_EQ(balance("4427", month + "-01", last_day(month)), want.on_4427);
    EXPECT_EQ(balance("4428", month + "-01", last_day(month)), want.on_4428);
    EXPECT_EQ(row9_vat(month), want.row9);
    const Json r = reconcile(month);
    EXPECT_TRUE(r["discrepancies"].empty()) << r.dump();
  }

  // The lines of the one journal of a source, "account debit credit" in line order.
  std::string journal(const std::string& source_type, const std::string& source_id) {
    return q_text(t, "SELECT group_concat(x, ' | ') FROM (SELECT e.account_code || ' ' || e.debit || ' ' || e.credit "
                     "AS x FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = '" +
                         source_type + "' AND j.source_id = '" + source_id + "' ORDER BY e.record_id)");
  }

  static std::string last_day(const std::string& month) {
    static const std::map<std::string, std::string> ends = {{"02", "28"}, {"04", "30"}, {"11", "30"}};
    const auto it = ends.find(month.substr(5, 2));
    return month + "-" + (it == ends.end() ? "31" : it->second);
  }
};

}  // namespace

// A delivery note AVZ 12,000 + 2,520 issued on 18.02, its invoice of 02.03
// paid on 25.03, beside an invoice of 20,000 + 4,200 of 10.03 paid on 20.03
// and a February purchase of 40,000 + 8,400 paid in February. Art. 282(3):
// the note's 2,520 becomes due once, on 25.03, so March collects
// 2,520 + 4,200 = 6,720 on 4427, row 9 says 6,720, close_vat_period posts a
// payable of 6,720, and 8,400 − 6,720 = 1,680 stays to be recovered. The
// invoice reaches the note both ways: made from it, and made by hand and
// linked to it (whose command books the reclassification itself).
TEST(CashVatDueOnce, ADeliveryNoteInvoicedAndPaidLaterCollectsItsVatOnceOnPayment) {
  for (const bool by_hand : {false, true}) {
    SCOPED_TRACE(by_hand ? "invoice linked by hand" : "invoice made from the note");
    Books b;
    const std::string product = b.product().name("Panou MDF").type("marfa").make();
    const std::string purchase =
        b.received().number("FZ-1").line("Panou MDF", "40000.00").date("2026-02-05").due("2026-02-05").make();
    b.nir().of_received(purchase).line(product, "400", "100.00").date("2026-02-05").make();
    b.supplier_payment(purchase, "48400.00").bank().date("2026-02-10").make();
    const std::string note = b.aviz().line(product, "100", "120.00").date("2026-02-18").make();
    std::string inv;
    b.on("2026-03-02");
    if (by_hand) {
      books::Line l;
      l.name = "Panou MDF";
      l.quantity = "100";
      l.unit_price = "120.00";
      inv = b.invoice().line(l).date("2026-03-02").due("2026-03-30").make();
      b.ok("convert_aviz_to_invoice", {{"companyId", b.co}, {"avizId", note}, {"invoiceId", inv}});
      // The reclassification the link books keeps the VAT not yet due on 4428.
      EXPECT_EQ(b.journal("AVIZ_RECLASS", note), "4111 14520.00 0.00 | 418 0.00 14520.00");
    } else {
      inv = b.ok("invoice_from_aviz", {{"companyId", b.co}, {"avizId", note}})["id"];
      b.validate(inv);
    }
    const std::string other = b.invoice().line("Servicii", "20000.00").date("2026-03-10").due("2026-03-30").make();
    b.payment(other, "24200.00").bank().date("2026-03-20").make();
    b.payment(inv, "14520.00").bank().date("2026-03-25").make();
    b.generate("2026-02");
    b.generate("2026-03");

    EXPECT_EQ(b.journal("AVIZ_RECLASS", note), "4111 14520.00 0.00 | 418 0.00 14520.00");
    b.expect_month("2026-02", {.on_4427 = "0.00", .on_4428 = "-2520.00", .row9 = "0.00"});
    b.expect_month("2026-03", {.on_4427 = "-6720.00", .on_4428 = "2520.00", .row9 = "6720.00"});
    EXPECT_EQ(b.balance("4428"), "0.00");
    EXPECT_EQ(b.balance("418"), "0.00");

    const Json feb = b.close_vat("2026-02");
    EXPECT_EQ(feb["deRecuperat"], "8400.00");
    const Json mar = b.close_vat("2026-03");
    EXPECT_EQ(mar["collected"], "6720.00");
    EXPECT_EQ(mar["dePlata"], "6720.00");
    // 4424 (to recover) less 4423 (to pay): the credit that remains.
    const auto end = b.balances();
    EXPECT_EQ((*support::Decimal::parse(end.at("4424")) + *support::Decimal::parse(end.at("4423"))).to_fixed(2),
              "1680.00");
    EXPECT_EQ(b.balance("4427"), "0.00");
  }
}

// An advance invoice of 1,000 + 210 issued on 20.03 and collected on 10.04,
// and one of 500 + 105 issued on 25.03 and credited on 15.04, never
// collected. Art. 282(3): the first 210 is due when collected, in April; the
// 105 never becomes due, and its credit note takes it back off 4428. March
// has nothing on 4427 (315 waits on 4428) and nothing in row 9 or to pay;
// April collects 210 on 4427, row 9 says 210 and close_vat_period posts 210.
TEST(CashVatDueOnce, AnAdvanceInvoiceCollectedLaterIsDueInTheMonthItIsCollected) {
  Books b;
  const std::string adv =
      b.invoice().kind("advance").line("Avans", "1000.00").date("2026-03-20").due("2026-04-20").make();
  const std::string cancelled =
      b.invoice().kind("advance").line("Avans", "500.00").date("2026-03-25").due("2026-04-25").make();
  b.payment(adv, "1210.00").bank().date("2026-04-10").make();
  b.on("2026-04-15");
  const std::string note = b.storno(cancelled);
  b.generate("2026-03");
  b.generate("2026-04");

  EXPECT_EQ(b.journal("INVOICE", note), "4111 0.00 605.00 | 419 500.00 0.00 | 4428 105.00 0.00");
  b.expect_month("2026-03", {.on_4427 = "0.00", .on_4428 = "-315.00", .row9 = "0.00"});
  EXPECT_EQ(b.balance("419", "2026-03-01", "2026-03-31"), "-1500.00");
  b.expect_month("2026-04", {.on_4427 = "-210.00", .on_4428 = "315.00", .row9 = "210.00"});
  EXPECT_EQ(b.close_vat("2026-03")["dePlata"], "0.00");
  EXPECT_EQ(b.close_vat("2026-04")["dePlata"], "210.00");
  EXPECT_EQ(b.balance("4427"), "0.00");
  EXPECT_EQ(b.balance("4428"), "0.00");
  EXPECT_EQ(b.balance("4423"), "-210.00");
}

// Advance 1,000 + 210 paid on 05.11; final invoice 5,000 + 1,050 of 10.12,
// the advance settled on it; December generated; the final invoice credited
// on 01.01 and December generated again. A month's books hold what happened by
// its end: on 31.12 the final invoice was in force, its VAT not yet due
// (art. 282(3)), so December books the same journals before and after the
// credit note: the final invoice's 1,050 and the storno of the advance's 210
// on 4428, nothing on 4427, and the return agrees (nothing in row 9, nothing
// to pay).
TEST(CashVatDueOnce, ACreditNoteOfTheFinalInvoiceInALaterMonthChangesNothingInTheSettlementsMonth) {
  Books b;
  const std::string adv =
      b.invoice().kind("advance").line("Avans", "1000.00").date("2026-11-05").due("2026-11-05").make();
  b.payment(adv, "1210.00").bank().date("2026-11-05").make();
  const std::string fin = b.invoice().line("Lucrare", "5000.00").date("2026-12-10").due("2026-12-30").make();
  const Json settlement = b.ok("create_advance_settlement",
                               {{"input", {{"companyId", b.co}, {"finalInvoiceId", fin}, {"advanceInvoiceId", adv},
                                           {"advanceBase", "1000.00"}, {"advanceVat", "210.00"},
                                           {"advanceVatRate", "21.00"}}}});
  const std::string sid = settlement.value("id", "");
  ASSERT_FALSE(sid.empty()) << settlement.dump();
  b.generate("2026-11");
  b.generate("2026-12");

  const std::string storno = "4111 0.00 1210.00 | 419 1000.00 0.00 | 4428 210.00 0.00";
  const std::string final_journal = "4111 6050.00 0.00 | 707 0.00 5000.00 | 4428 0.00 1050.00";
  auto december = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(b.journal("ADVANCE_STORNO", sid), storno);
    EXPECT_EQ(b.journal("INVOICE", fin), final_journal);
    EXPECT_EQ(b.balance("4427", "2026-12-01", "2026-12-31"), "0.00");
    EXPECT_EQ(b.balance("4428", "2026-12-01", "2026-12-31"), "-840.00");
    EXPECT_EQ(b.row9_vat("2026-12"), "0.00");
    const Json r = b.reconcile("2026-12");
    EXPECT_EQ(r["vatCollectedD300"], "0.00");
    EXPECT_TRUE(r["discrepancies"].empty()) << r.dump();
  };
  december("before the credit note");

  b.on("2027-01-01");
  b.t.sign_in("admin");  // the clock moved past the session's idle limit
  b.storno(fin);
  b.generate("2026-12");
  december("December generated again after the credit note of 01.01");
  EXPECT_EQ(b.balance("4427", "2026-11-01", "2026-11-30"), "-210.00");
  EXPECT_EQ(b.close_vat("2026-12")["posted"], false);
}

// The same advance of 1,000 + 210 collected on 05.11 and settled on the final
// invoice of 10.12; the final invoice credited on 01.01 and January generated.
// The credit note annuls the supply (Cod fiscal art. 287(a)); the advance,
// collected, stays collected, its 210 due on 4427 since November (art.
// 282(3) under cash VAT, the advance's own invoice otherwise). So the
// settlement is undone in January: the advance is again owed to the customer
// (419 at 1,000 credit) and the customer owes nothing (4111 at 0: 1,210
// invoiced and paid for the advance, 6,050 invoiced and credited).
// Under cash VAT the final invoice's 1,050, never collected, leaves 4428
// (1,050 − the storno's 210 undone: +840 in January, 0 in all) and January
// declares nothing; otherwise the credit note takes its 1,050 back off 4427
// and the undone storno gives the advance's 210 back to it (+840 in January),
// which the return counts (−1,050 + 210 = −840 in row 9, the undone
// settlement declared back at its rate). Ledger and return agree either way.
TEST(CashVatDueOnce, ACreditNoteOfTheFinalInvoiceUndoesTheSettlementAndTheAdvanceStaysCollected) {
  struct Case {
    bool cash_vat;
    const char *jan_4428, *jan_4427, *row9, *collected, *dec_4428, *dec_4427;
  };
  for (const Case& c : {Case{true, "840.00", "0.00", "0.00", "0.00", "-840.00", "0.00"},
                        Case{false, "0.00", "840.00", "-840.00", "-840.00", "0.00", "-840.00"}}) {
    SCOPED_TRACE(c.cash_vat ? "cash VAT" : "VAT on invoicing");
    Books b;
    if (!c.cash_vat) b.ok("update_company", {{"id", b.co}, {"input", {{"cashVat", false}}}});
    const std::string adv =
        b.invoice().kind("advance").line("Avans", "1000.00").date("2026-11-05").due("2026-11-05").make();
    b.payment(adv, "1210.00").bank().date("2026-11-05").make();
    const std::string fin = b.invoice().line("Lucrare", "5000.00").date("2026-12-10").due("2026-12-30").make();
    b.ok("create_advance_settlement", {{"input", {{"companyId", b.co}, {"finalInvoiceId", fin},
                                                  {"advanceInvoiceId", adv}, {"advanceBase", "1000.00"},
                                                  {"advanceVat", "210.00"}, {"advanceVatRate", "21.00"}}}});
    b.on("2027-01-01");
    b.t.sign_in("admin");  // the clock moved past the session's idle limit
    b.storno(fin);
    for (const char* month : {"2026-11", "2026-12", "2027-01"}) b.generate(month);

    // January: the credit note (4111 −6,050, 707 +5,000, its VAT +1,050) and
    // the settlement undone (4111 +1,210, 419 −1,000, the storno's VAT −210).
    EXPECT_EQ(b.balance("4428", "2027-01-01", "2027-01-31"), c.jan_4428);
    EXPECT_EQ(b.balance("4427", "2027-01-01", "2027-01-31"), c.jan_4427);
    EXPECT_EQ(b.balance("419", "2027-01-01", "2027-01-31"), "-1000.00");
    EXPECT_EQ(b.balance("4111", "2027-01-01", "2027-01-31"), "-4840.00");
    // The books after January.
    EXPECT_EQ(b.balance("4428"), "0.00");
    EXPECT_EQ(b.balance("4427"), "-210.00");
    EXPECT_EQ(b.balance("419"), "-1000.00");
    EXPECT_EQ(b.balance("4111"), "0.00");
    EXPECT_EQ(b.balance("707"), "0.00");
    // The return of January, and the ledger agreeing with it.
    EXPECT_EQ(b.row9_vat("2027-01"), c.row9);
    const Json r = b.reconcile("2027-01");
    EXPECT_EQ(r["vatCollectedD300"], c.collected);
    EXPECT_EQ(r["vatCollectedGl"], c.collected);
    EXPECT_TRUE(r["discrepancies"].empty()) << r.dump();
    // December is as it was booked: the settlement stands in its month.
    EXPECT_EQ(b.balance("4428", "2026-12-01", "2026-12-31"), c.dec_4428);
    EXPECT_EQ(b.balance("4427", "2026-12-01", "2026-12-31"), c.dec_4427);
    EXPECT_EQ(b.balance("419", "2026-12-01", "2026-12-31"), "1000.00");
  }
}
