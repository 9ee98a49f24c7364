// End balances of the books for cases worked by hand, through the dispatcher:
// documents are rows or commands, the journals come from generate_gl_entries,
// and each case states what the accounts must hold afterwards.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/decimal.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;

namespace {

// A company's documents made through the commands, known in a case by its
// own names ("adv", "fin"); invoices of one line at 21 %.
struct Books : books::Books {
  std::map<std::string, std::string> id;  // the case's name → the document's id

  explicit Books(bool cash_vat = true) {
    ok("update_company", {{"id", co}, {"input", {{"cashVat", cash_vat}}}});
  }
  // A stored amount with two decimals ("210" is stored for 210.00).
  std::string amount(const std::string& sql) { return support::Decimal::parse(q_text(t, sql))->to_fixed(2); }

  // An issued invoice validated by the fake ANAF; a negative base is the credit
  // note of `storno_of` (storno_invoice, dated `date`).
  void invoice(const std::string& name, const std::string& date, const std::string& base, const std::string& vat,
               const std::string& kind = "standard", const std::string& storno_of = "") {
    if (!storno_of.empty()) {
      on(date);
      id[name] = storno(id.at(storno_of));
      EXPECT_EQ(amount("SELECT subtotal_amount FROM invoices WHERE id = '" + id[name] + "'"), base);
      EXPECT_EQ(amount("SELECT vat_amount FROM invoices WHERE id = '" + id[name] + "'"), vat);
      return;
    }
    auto inv = books::Books::invoice().line("A", base, "21").date(date).due(date);
    if (kind != "standard") inv.kind(kind);
    id[name] = inv.make();
    EXPECT_EQ(amount("SELECT vat_amount FROM invoices WHERE id = '" + id[name] + "'"), vat);
  }

  // A received invoice of one line at 21 % through the SPV inbox; an advance
  // is marked so by the user.
  void received(const std::string& name, const std::string& date, const std::string& base, const std::string& vat,
                bool advance = false) {
    id[name] = books::Books::received().number("R-" + std::to_string(id.size() + 1)).line("A", base, "21").date(date).make();
    EXPECT_EQ(amount("SELECT vat_amount FROM received_invoices WHERE id = '" + id[name] + "'"), vat);
    if (advance)
      ok("set_received_advance_flag", {{"receivedInvoiceId", id[name]}, {"companyId", co}, {"isAdvance", true}});
  }

  // A Z report typed and posted: its total, how it was paid, its VAT by rate.
  void z_report(const std::string& date, const std::string& total, const std::string& cash, const std::string& card,
                const std::string& vouchers, const std::vector<std::array<const char*, 3>>& rates) {
    auto z = books::Books::z_report().date(date).total(total).paid(cash, card, vouchers);
    for (const auto& r : rates) z.rate(r[0], r[1], r[2]);
    z.make();
  }

  cmd::Reply pay(const std::string& invoice, const std::string& amount, const std::string& date) {
    return t.call("add_payment", {{"args", {{"invoiceId", id.at(invoice)}, {"companyId", co}, {"amount", amount},
                                            {"paidAt", date}}}});
  }
  cmd::Reply pay_received(const std::string& invoice, const std::string& amount, const std::string& date) {
    return t.call("add_received_payment", {{"args", {{"receivedInvoiceId", id.at(invoice)}, {"companyId", co},
                                                     {"amount", amount}, {"paidAt", date}}}});
  }

  cmd::Reply run(const std::string& month) {
    return t.call("generate_gl_entries",
                  {{"companyId", co}, {"periodFrom", month + "-01"}, {"periodTo", month + "-28"}});
  }

  Json reconcile(const std::string& from, const std::string& to) {
    auto r = t.call("reconcile_gl", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
    EXPECT_TRUE(r.ok) << compact(r.value);
    return r.value;
  }

  // Debit minus credit of every account the company's journals dated in
  // [from, to] touch (every journal by default).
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
};

#define ASSERT_OK(r)                                  \
  do {                                                \
    const auto& reply_ = (r);                         \
    ASSERT_TRUE(reply_.ok) << compact(reply_.value);  \
  } while (0)

}  // namespace

// Advance 1,000 + 210 paid in February; the final invoice 5,000 + 1,050 of
// March settled against it (1,000 + 210); the remaining 4,840 paid. Every
// ban of the final invoice's VAT ends exigible (deductible) and 4428 at 0.
TEST(GlBooksCases, AnAdvanceUnderCashVatLeavesNothingOn4428) {
  {
    SCOPED_TRACE("issued");
    Books b;
    b.invoice("adv", "2026-02-10", "1000.00", "210.00", "advance");
    ASSERT_OK(b.pay("adv", "1210.00", "2026-02-12"));
    b.invoice("fin", "2026-03-10", "5000.00", "1050.00");
    ASSERT_OK(b.t.call("create_advance_settlement",
                       {{"input", {{"companyId", b.co}, {"finalInvoiceId", b.id.at("fin")}, {"advanceInvoiceId", b.id.at("adv")},
                                   {"advanceBase", "1000.00"}, {"advanceVat", "210.00"},
                                   {"advanceVatRate", "21.00"}}}}));
    ASSERT_OK(b.pay("fin", "4840.00", "2026-03-20"));
    ASSERT_OK(b.run("2026-02"));
    ASSERT_OK(b.run("2026-03"));
    const auto bal = b.balances();
    EXPECT_EQ(bal.at("4427"), "-1050.00");
    EXPECT_EQ(bal.at("4428"), "0.00");
    EXPECT_EQ(bal.at("4111"), "0.00");
    EXPECT_EQ(bal.at("419"), "0.00");
  }
  {
    SCOPED_TRACE("received");
    Books b;
    b.received("radv", "2026-02-10", "1000.00", "210.00", true);
    ASSERT_OK(b.pay_received("radv", "1210.00", "2026-02-12"));
    b.received("rfin", "2026-03-10", "5000.00", "1050.00");
    ASSERT_OK(b.t.call("create_advance_received_settlement",
                       {{"input", {{"companyId", b.co}, {"finalReceivedId", b.id.at("rfin")}, {"advanceReceivedId", b.id.at("radv")},
                                   {"advanceBase", "1000.00"}, {"advanceVat", "210.00"},
                                   {"advanceVatRate", "21.00"}}}}));
    ASSERT_OK(b.pay_received("rfin", "4840.00", "2026-03-20"));
    ASSERT_OK(b.run("2026-02"));
    ASSERT_OK(b.run("2026-03"));
    const auto bal = b.balances();
    EXPECT_EQ(bal.at("4426"), "1050.00");
    EXPECT_EQ(bal.at("4428"), "0.00");
    EXPECT_EQ(bal.at("401"), "0.00");
    EXPECT_EQ(bal.at("4091"), "0.00");
  }
}

// Invoice 1,210 paid, its credit note validated, the refund recorded on the
// credit note: the money goes back, 4111 and 5121 end at 0, and the credit
// note shows as paid back.
TEST(GlBooksCases, ARefundOnACreditNoteIsMoneyGoingOut) {
  Books b(false);
  b.invoice("inv", "2026-03-03", "1000.00", "210.00");
  ASSERT_OK(b.pay("inv", "1210.00", "2026-03-05"));
  b.invoice("cn", "2026-03-10", "-1000.00", "-210.00", "standard", "inv");
  ASSERT_OK(b.pay("cn", "1210.00", "2026-03-12"));
  ASSERT_OK(b.run("2026-03"));
  const auto bal = b.balances();
  EXPECT_EQ(bal.at("4111"), "0.00");
  EXPECT_EQ(bal.at("5121"), "0.00");
  const auto summary = b.t.call("get_payment_summary", {{"invoiceId", b.id.at("cn")}, {"companyId", b.co}});
  ASSERT_OK(summary);
  EXPECT_EQ(summary.value["paymentStatus"], "PAID");
  EXPECT_EQ(summary.value["paidAmount"], "1210.00");
}

// Z reports split by rate, then by means of payment: the cash desk and the
// card account receive exactly what was typed, vouchers appear only when
// there are some, every journal balances and the VAT of each rate is whole.
TEST(GlBooksCases, ZReportsPutOnCashAndCardExactlyWhatWasTyped) {
  struct Case {
    const char* name;
    const char* total;
    const char* cash;
    const char* card;
    const char* vouchers;
    std::vector<std::array<const char*, 3>> rates;  // rate, base, VAT
    std::map<std::string, std::string> want;        // account → debit minus credit
  };
  const std::vector<Case> cases = {
      {"1.20 half cash half card", "1.20", "0.60", "0.60", "0.00", {{"21", "0.99", "0.21"}},
       {{"5311", "0.60"}, {"5125", "0.60"}, {"707", "-0.99"}, {"4427", "-0.21"}}},
      {"two rates, cash, card and vouchers", "116.00", "50.00", "40.00", "26.00",
       {{"21", "50.00", "10.50"}, {"11", "50.00", "5.50"}},
       {{"5311", "50.00"}, {"5125", "40.00"}, {"5328", "26.00"}, {"707", "-100.00"}, {"4427", "-16.00"}}},
      {"cash only", "121.00", "121.00", "0.00", "0.00", {{"21", "100.00", "21.00"}},
       {{"5311", "121.00"}, {"707", "-100.00"}, {"4427", "-21.00"}}},
      {"card only at two rates", "10.00", "0.00", "10.00", "0.00", {{"21", "4.13", "0.87"}, {"11", "4.50", "0.50"}},
       {{"5125", "10.00"}, {"707", "-8.63"}, {"4427", "-1.37"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books b(false);
    b.z_report("2026-03-20", c.total, c.cash, c.card, c.vouchers, c.rates);
    ASSERT_OK(b.run("2026-03"));
    auto bal = b.balances();
    EXPECT_EQ(bal, c.want);
  }
}

// unlock_period trims like lock_period, refuses what is not a month and
// answers NotFound for a month that is not locked; only a real unlock is audited.
TEST(GlBooksCases, UnlockPeriodRefusesWhatItCannotUnlockAndAuditsNothingThen) {
  Books b;
  auto audits = [&] { return q_int(b.t, "SELECT COUNT(*) FROM audit_log WHERE action = 'PERIOD_UNLOCK'"); };
  auto unlock = [&](const std::string& p) { return b.t.call("unlock_period", {{"companyId", b.co}, {"period", p}}); };
  ASSERT_OK(b.t.call("lock_period", {{"companyId", b.co}, {"period", "2026-11"}}));
  struct Refusal {
    const char* period;
    const char* kind;
    const char* message;
  };
  const Refusal refusals[] = {
      {"xx", "Validation", "Date invalide: Perioadă invalidă: 'xx' — folosiți o lună reală (AAAA-LL)."},
      {"2026-13", "Validation", "Date invalide: Perioadă invalidă: '2026-13' — folosiți o lună reală (AAAA-LL)."},
      {"2026-10", "NotFound", "Perioada octombrie 2026 nu este blocată."},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.period);
    const auto reply = unlock(r.period);
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value.value("kind", ""), r.kind);
    EXPECT_EQ(reply.value.value("message", ""), r.message);
  }
  EXPECT_EQ(audits(), 0);
  EXPECT_EQ(b.t.call("is_period_locked", {{"companyId", b.co}, {"period", "2026-11"}}).value, true);
  // Trimmed like the lock: the month is unlocked once, audited once.
  ASSERT_OK(unlock(" 2026-11"));
  EXPECT_EQ(b.t.call("is_period_locked", {{"companyId", b.co}, {"period", "2026-11"}}).value, false);
  EXPECT_EQ(audits(), 1);
  EXPECT_EQ(unlock("2026-11").value.value("kind", ""), "NotFound");
  EXPECT_EQ(audits(), 1);
}

// A September invoice under cash VAT, 605 of its 1,210 paid in September (105
// exigible), cancelled by a credit note of 15 October. September keeps its
// 105 whichever month is generated first or again; October takes back the
// 105 exigible from 4427 and the 105 still deferred from 4428, and the
// return's figures agree with the ledger in both months.
TEST(GlBooksCases, ACreditNoteAdjustsItsOwnMonthWhateverOrderTheMonthsRunIn) {
  const std::vector<std::vector<std::string>> orders = {
      {"2026-09", "2026-10", "2026-09"}, {"2026-10", "2026-09"}, {"2026-10", "2026-09", "2026-10"}};
  for (const auto& order : orders) {
    std::string name;
    for (const auto& m : order) name += m + " ";
    SCOPED_TRACE(name);
    Books b;
    b.invoice("inv", "2026-09-10", "1000.00", "210.00");
    ASSERT_OK(b.pay("inv", "605.00", "2026-09-20"));
    b.invoice("cn", "2026-10-15", "-1000.00", "-210.00", "standard", "inv");
    for (const auto& m : order) ASSERT_OK(b.run(m));

    const auto sep = b.balances("2026-09-01", "2026-09-30");
    EXPECT_EQ(sep.at("4427"), "-105.00");
    EXPECT_EQ(sep.at("4428"), "-105.00");
    const auto oct = b.balances("2026-10-01", "2026-10-31");
    EXPECT_EQ(oct.at("4427"), "105.00");
    EXPECT_EQ(oct.at("4428"), "105.00");
    const auto all = b.balances();
    EXPECT_EQ(all.at("4427"), "0.00");
    EXPECT_EQ(all.at("4428"), "0.00");

    const Json r9 = b.reconcile("2026-09-01", "2026-09-30");
    EXPECT_EQ(r9["vatCollectedD300"], "105.00");
    EXPECT_TRUE(r9["discrepancies"].empty()) << r9.dump();
    const Json r10 = b.reconcile("2026-10-01", "2026-10-31");
    EXPECT_EQ(r10["vatCollectedD300"], "-105.00");
    EXPECT_TRUE(r10["discrepancies"].empty()) << r10.dump();
  }
}

// The document side of the reconciliation counts what the return counts: a
// Z report's VAT, and an advance's VAT once, in the advance's month, taken
// back in the month of its settlement. Advance 1,000 + 210 paid in
// September; final invoice 5,000 + 1,050 of October settled against it; the
// remaining 4,840 paid in October: October declares 840, with or without
// cash VAT, on both sides.
TEST(GlBooksCases, TheReconciliationCountsZReportsAndSettledAdvancesAsTheReturnDoes) {
  {
    SCOPED_TRACE("a Z report");
    Books b(false);
    b.z_report("2026-09-20", "121.00", "121.00", "0", "0", {{"21", "100.00", "21.00"}});
    b.invoice("inv", "2026-09-10", "1000.00", "210.00");
    ASSERT_OK(b.run("2026-09"));
    const Json r = b.reconcile("2026-09-01", "2026-09-30");
    EXPECT_EQ(r["vatCollectedGl"], "231.00");
    EXPECT_EQ(r["vatCollectedD300"], "231.00");
    EXPECT_TRUE(r["discrepancies"].empty()) << r.dump();
  }
  for (bool cash_vat : {false, true}) {
    SCOPED_TRACE(cash_vat ? "issued, cash VAT" : "issued");
    Books b(cash_vat);
    b.invoice("adv", "2026-09-10", "1000.00", "210.00", "advance");
    ASSERT_OK(b.pay("adv", "1210.00", "2026-09-12"));
    b.invoice("fin", "2026-10-10", "5000.00", "1050.00");
    ASSERT_OK(b.t.call("create_advance_settlement",
                       {{"input", {{"companyId", b.co}, {"finalInvoiceId", b.id.at("fin")}, {"advanceInvoiceId", b.id.at("adv")},
                                   {"advanceBase", "1000.00"}, {"advanceVat", "210.00"},
                                   {"advanceVatRate", "21.00"}}}}));
    ASSERT_OK(b.pay("fin", "4840.00", "2026-10-20"));
    ASSERT_OK(b.run("2026-09"));
    ASSERT_OK(b.run("2026-10"));
    const Json sep = b.reconcile("2026-09-01", "2026-09-30");
    EXPECT_EQ(sep["vatCollectedD300"], "210.00");
    EXPECT_TRUE(sep["discrepancies"].empty()) << sep.dump();
    const Json oct = b.reconcile("2026-10-01", "2026-10-31");
    EXPECT_EQ(oct["vatCollectedGl"], "840.00");
    EXPECT_EQ(oct["vatCollectedD300"], "840.00");
    EXPECT_TRUE(oct["discrepancies"].empty()) << oct.dump();
  }
  for (bool cash_vat : {false, true}) {
    SCOPED_TRACE(cash_vat ? "received, cash VAT" : "received");
    Books b(cash_vat);
    b.received("radv", "2026-09-10", "1000.00", "210.00", true);
    ASSERT_OK(b.pay_received("radv", "1210.00", "2026-09-12"));
    b.received("rfin", "2026-10-10", "5000.00", "1050.00");
    ASSERT_OK(b.t.call("create_advance_received_settlement",
                       {{"input", {{"companyId", b.co}, {"finalReceivedId", b.id.at("rfin")}, {"advanceReceivedId", b.id.at("radv")},
                                   {"advanceBase", "1000.00"}, {"advanceVat", "210.00"},
                                   {"advanceVatRate", "21.00"}}}}));
    ASSERT_OK(b.pay_received("rfin", "4840.00", "2026-10-20"));
    ASSERT_OK(b.run("2026-09"));
    ASSERT_OK(b.run("2026-10"));
    const Json oct = b.reconcile("2026-10-01", "2026-10-31");
    EXPECT_EQ(oct["vatDeductibleGl"], "840.00");
    EXPECT_EQ(oct["vatDeductibleD300"], "840.00");
    EXPECT_TRUE(oct["discrepancies"].empty()) << oct.dump();
  }
}

// A settlement takes back only the VAT of its base at its rate (one ban of
// rounding per advance line) and only of an advance that is in the books;
// a refusal stores nothing.
TEST(GlBooksCases, ASettlementRefusesAVatItsBaseDoesNotCarryAndAnAdvanceNotBooked) {
  Books b(false);
  b.invoice("adv", "2026-09-10", "100.00", "21.00", "advance");
  b.id["draft"] = b.books::Books::invoice().kind("advance").line("A", "100.00", "21").date("2026-09-11").draft();
  b.invoice("gone", "2026-09-12", "100.00", "21.00", "advance");
  b.storno(b.id.at("gone"));
  b.invoice("fin", "2026-10-10", "500.00", "105.00");
  b.received("radv", "2026-09-10", "100.00", "21.00", true);
  b.received("rrej", "2026-09-11", "100.00", "21.00", true);
  b.ok("update_received_status", {{"id", b.id.at("rrej")}, {"companyId", b.co}, {"status", "REJECTED"}});
  b.received("rfin", "2026-10-10", "500.00", "105.00");
  auto issued = [&](const char* advance, const char* base, const char* vat) {
    return b.t.call("create_advance_settlement",
                    {{"input", {{"companyId", b.co}, {"finalInvoiceId", b.id.at("fin")}, {"advanceInvoiceId", b.id.at(advance)},
                                {"advanceBase", base}, {"advanceVat", vat}, {"advanceVatRate", "21.00"}}}});
  };
  auto received = [&](const char* advance, const char* base, const char* vat) {
    return b.t.call("create_advance_received_settlement",
                    {{"input", {{"companyId", b.co}, {"finalReceivedId", b.id.at("rfin")}, {"advanceReceivedId", b.id.at(advance)},
                                {"advanceBase", base}, {"advanceVat", vat}, {"advanceVatRate", "21.00"}}}});
  };
  struct Refusal {
    const char* name;
    cmd::Reply reply;
    const char* message;
  };
  const Refusal refusals[] = {
      {"VAT of another base", issued("adv", "100.00", "900.00"),
       "TVA-ul regularizării (900,00) nu corespunde bazei 100,00 la cota 21%: TVA-ul bazei este 21,00."},
      {"two bani off", issued("adv", "100.00", "21.02"),
       "TVA-ul regularizării (21,02) nu corespunde bazei 100,00 la cota 21%: TVA-ul bazei este 21,00."},
      {"a draft advance", issued("draft", "100.00", "21.00"),
       "Se poate regulariza doar o factură de avans validată; factura de avans are starea DRAFT."},
      {"a cancelled advance", issued("gone", "100.00", "21.00"),
       "Se poate regulariza doar o factură de avans validată; factura de avans are starea STORNED."},
      {"received, VAT of another base", received("radv", "50.00", "21.00"),
       "TVA-ul regularizării (21,00) nu corespunde bazei 50,00 la cota 21%: TVA-ul bazei este 10,50."},
      {"received, rejected advance", received("rrej", "100.00", "21.00"),
       "Factura de avans primită este respinsă și nu este înregistrată în contabilitate — nu poate fi "
       "regularizată."},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    ASSERT_FALSE(r.reply.ok);
    EXPECT_EQ(r.reply.value.value("kind", ""), "Validation");
    EXPECT_EQ(r.reply.value.value("message", ""), std::string("Date invalide: ") + r.message);
  }
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM advance_invoice_settlements"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM advance_received_settlements"), 0);
  // Within a ban of the base's VAT, and the advance's own VAT for half its base.
  ASSERT_OK(issued("adv", "100.00", "21.01"));
  ASSERT_OK(received("radv", "50.00", "10.50"));
  ASSERT_OK(b.run("2026-10"));
  EXPECT_EQ(b.balances("2026-10-01", "2026-10-31").at("4426"), "94.50");  // 105 − 10.50
}
