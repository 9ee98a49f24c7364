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
#include "support/decimal.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;

namespace {

std::string sq(const std::string& s) { return "'" + s + "'"; }

struct Books {
  TestApp t;
  std::string co;
  int next = 1;

  explicit Books(bool cash_vat = true) {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    exec(t, "UPDATE companies SET cash_vat = " + std::string(cash_vat ? "1" : "0") + " WHERE id = " + sq(co));
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES "
            "('k-1', " + sq(co) + ", 'CUSTOMER', 'Client SRL', 'RO111'), "
            "('k-2', " + sq(co) + ", 'SUPPLIER', 'Furnizor SRL', 'RO222')");
  }

  // An issued invoice of one line at 21 %.
  void invoice(const std::string& id, const std::string& date, const std::string& base, const std::string& vat,
               const std::string& kind = "standard", const std::string& storno_of = "") {
    const auto total = (*support::Decimal::parse(base) + *support::Decimal::parse(vat)).to_fixed(2);
    const int n = next++;
    exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "currency, subtotal_amount, vat_amount, total_amount, status, storno_of_invoice_id, invoice_kind) VALUES (" +
                sq(id) + ", " + sq(co) + ", 'k-1', 'F', " + std::to_string(n) + ", 'F-" + std::to_string(n) + "', " +
                sq(date) + ", " + sq(date) + ", 'RON', " + sq(base) + ", " + sq(vat) + ", " + sq(total) +
                ", 'VALIDATED', " + (storno_of.empty() ? "NULL" : sq(storno_of)) + ", " + sq(kind) + ")");
    exec(t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
            "vat_category, subtotal_amount, vat_amount, total_amount) VALUES (" + sq(id + "-l") + ", " + sq(id) +
                ", 1, 'A', '1', 'H87', " + sq(base) + ", '21.00', 'S', " + sq(base) + ", " + sq(vat) + ", " +
                sq(total) + ")");
  }

  // A received invoice of one VAT line at 21 %.
  void received(const std::string& id, const std::string& date, const std::string& base, const std::string& vat,
                bool advance = false) {
    const auto total = (*support::Decimal::parse(base) + *support::Decimal::parse(vat)).to_fixed(2);
    exec(t, "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, "
            "number, total_amount, currency, issue_date, xml_path, net_amount, is_advance) VALUES (" + sq(id) + ", " +
                sq(co) + ", " + sq("dl-" + id) + ", 'RO222', 'Furnizor SRL', 'R', " + sq(id) + ", " + sq(total) +
                ", 'RON', " + sq(date) + ", 'x.xml', " + sq(base) + ", " + (advance ? "1" : "0") + ")");
    exec(t, "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_category, vat_rate, base_amount, "
            "vat_amount) VALUES (" + sq(id + "-v") + ", " + sq(id) + ", 'S', '21', " + sq(base) + ", " + sq(vat) + ")");
  }

  cmd::Reply pay(const std::string& invoice, const std::string& amount, const std::string& date) {
    return t.call("add_payment", {{"args", {{"invoiceId", invoice}, {"companyId", co}, {"amount", amount},
                                            {"paidAt", date}}}});
  }
  cmd::Reply pay_received(const std::string& invoice, const std::string& amount, const std::string& date) {
    return t.call("add_received_payment", {{"args", {{"receivedInvoiceId", invoice}, {"companyId", co},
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
    b.invoice("adv", "2025-02-10", "1000.00", "210.00", "advance");
    ASSERT_OK(b.pay("adv", "1210.00", "2025-02-12"));
    b.invoice("fin", "2025-03-10", "5000.00", "1050.00");
    ASSERT_OK(b.t.call("create_advance_settlement",
                       {{"input", {{"companyId", b.co}, {"finalInvoiceId", "fin"}, {"advanceInvoiceId", "adv"},
                                   {"advanceBase", "1000.00"}, {"advanceVat", "210.00"},
                                   {"advanceVatRate", "21.00"}}}}));
    ASSERT_OK(b.pay("fin", "4840.00", "2025-03-20"));
    ASSERT_OK(b.run("2025-02"));
    ASSERT_OK(b.run("2025-03"));
    const auto bal = b.balances();
    EXPECT_EQ(bal.at("4427"), "-1050.00");
    EXPECT_EQ(bal.at("4428"), "0.00");
    EXPECT_EQ(bal.at("4111"), "0.00");
    EXPECT_EQ(bal.at("419"), "0.00");
  }
  {
    SCOPED_TRACE("received");
    Books b;
    b.received("radv", "2025-02-10", "1000.00", "210.00", true);
    ASSERT_OK(b.pay_received("radv", "1210.00", "2025-02-12"));
    b.received("rfin", "2025-03-10", "5000.00", "1050.00");
    ASSERT_OK(b.t.call("create_advance_received_settlement",
                       {{"input", {{"companyId", b.co}, {"finalReceivedId", "rfin"}, {"advanceReceivedId", "radv"},
                                   {"advanceBase", "1000.00"}, {"advanceVat", "210.00"},
                                   {"advanceVatRate", "21.00"}}}}));
    ASSERT_OK(b.pay_received("rfin", "4840.00", "2025-03-20"));
    ASSERT_OK(b.run("2025-02"));
    ASSERT_OK(b.run("2025-03"));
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
  b.invoice("inv", "2025-03-03", "1000.00", "210.00");
  ASSERT_OK(b.pay("inv", "1210.00", "2025-03-05"));
  exec(b.t, "UPDATE invoices SET status = 'STORNED' WHERE id = 'inv'");
  b.invoice("cn", "2025-03-10", "-1000.00", "-210.00", "standard", "inv");
  ASSERT_OK(b.pay("cn", "1210.00", "2025-03-12"));
  ASSERT_OK(b.run("2025-03"));
  const auto bal = b.balances();
  EXPECT_EQ(bal.at("4111"), "0.00");
  EXPECT_EQ(bal.at("5121"), "0.00");
  const auto summary = b.t.call("get_payment_summary", {{"invoiceId", "cn"}, {"companyId", b.co}});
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
    exec(b.t, "INSERT INTO fiscal_receipts (id, company_id, serie_casa, nr_z, report_date, total, numerar, card, "
              "tichete, status) VALUES ('z', " + sq(b.co) + ", 'AB', 1, '2025-03-20', " + sq(c.total) + ", " +
                  sq(c.cash) + ", " + sq(c.card) + ", " + sq(c.vouchers) + ", 'POSTED')");
    int n = 0;
    for (const auto& r : c.rates)
      exec(b.t, "INSERT INTO fiscal_receipt_vat_lines (id, receipt_id, vat_category, rate, baza, tva) VALUES (" +
                    sq("zl-" + std::to_string(++n)) + ", 'z', 'S', " + sq(r[0]) + ", " + sq(r[1]) + ", " + sq(r[2]) +
                    ")");
    ASSERT_OK(b.run("2025-03"));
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
      {"xx", "Validation", "Date invalide: Perioadă invalidă: 'xx' — folosiți formatul AAAA-LL."},
      {"2026-13", "Validation", "Date invalide: Perioadă invalidă: '2026-13' — folosiți formatul AAAA-LL."},
      {"2026-10", "NotFound", "Perioada 2026-10 nu este blocată."},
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
      {"2025-09", "2025-10", "2025-09"}, {"2025-10", "2025-09"}, {"2025-10", "2025-09", "2025-10"}};
  for (const auto& order : orders) {
    std::string name;
    for (const auto& m : order) name += m + " ";
    SCOPED_TRACE(name);
    Books b;
    b.invoice("inv", "2025-09-10", "1000.00", "210.00");
    ASSERT_OK(b.pay("inv", "605.00", "2025-09-20"));
    b.invoice("cn", "2025-10-15", "-1000.00", "-210.00", "standard", "inv");
    exec(b.t, "UPDATE invoices SET status = 'STORNED' WHERE id = 'inv'");
    for (const auto& m : order) ASSERT_OK(b.run(m));

    const auto sep = b.balances("2025-09-01", "2025-09-30");
    EXPECT_EQ(sep.at("4427"), "-105.00");
    EXPECT_EQ(sep.at("4428"), "-105.00");
    const auto oct = b.balances("2025-10-01", "2025-10-31");
    EXPECT_EQ(oct.at("4427"), "105.00");
    EXPECT_EQ(oct.at("4428"), "105.00");
    const auto all = b.balances();
    EXPECT_EQ(all.at("4427"), "0.00");
    EXPECT_EQ(all.at("4428"), "0.00");

    const Json r9 = b.reconcile("2025-09-01", "2025-09-30");
    EXPECT_EQ(r9["vatCollectedD300"], "105.00");
    EXPECT_TRUE(r9["discrepancies"].empty()) << r9.dump();
    const Json r10 = b.reconcile("2025-10-01", "2025-10-31");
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
    exec(b.t, "INSERT INTO fiscal_receipts (id, company_id, serie_casa, nr_z, report_date, total, numerar, card, "
              "tichete, status) VALUES ('z', " + sq(b.co) + ", 'AB', 1, '2025-09-20', '121.00', '121.00', '0', '0', "
              "'POSTED')");
    exec(b.t, "INSERT INTO fiscal_receipt_vat_lines (id, receipt_id, vat_category, rate, baza, tva) VALUES "
              "('zl', 'z', 'S', '21', '100.00', '21.00')");
    b.invoice("inv", "2025-09-10", "1000.00", "210.00");
    ASSERT_OK(b.run("2025-09"));
    const Json r = b.reconcile("2025-09-01", "2025-09-30");
    EXPECT_EQ(r["vatCollectedGl"], "231.00");
    EXPECT_EQ(r["vatCollectedD300"], "231.00");
    EXPECT_TRUE(r["discrepancies"].empty()) << r.dump();
  }
  for (bool cash_vat : {false, true}) {
    SCOPED_TRACE(cash_vat ? "issued, cash VAT" : "issued");
    Books b(cash_vat);
    b.invoice("adv", "2025-09-10", "1000.00", "210.00", "advance");
    ASSERT_OK(b.pay("adv", "1210.00", "2025-09-12"));
    b.invoice("fin", "2025-10-10", "5000.00", "1050.00");
    ASSERT_OK(b.t.call("create_advance_settlement",
                       {{"input", {{"companyId", b.co}, {"finalInvoiceId", "fin"}, {"advanceInvoiceId", "adv"},
                                   {"advanceBase", "1000.00"}, {"advanceVat", "210.00"},
                                   {"advanceVatRate", "21.00"}}}}));
    ASSERT_OK(b.pay("fin", "4840.00", "2025-10-20"));
    ASSERT_OK(b.run("2025-09"));
    ASSERT_OK(b.run("2025-10"));
    const Json sep = b.reconcile("2025-09-01", "2025-09-30");
    EXPECT_EQ(sep["vatCollectedD300"], "210.00");
    EXPECT_TRUE(sep["discrepancies"].empty()) << sep.dump();
    const Json oct = b.reconcile("2025-10-01", "2025-10-31");
    EXPECT_EQ(oct["vatCollectedGl"], "840.00");
    EXPECT_EQ(oct["vatCollectedD300"], "840.00");
    EXPECT_TRUE(oct["discrepancies"].empty()) << oct.dump();
  }
  for (bool cash_vat : {false, true}) {
    SCOPED_TRACE(cash_vat ? "received, cash VAT" : "received");
    Books b(cash_vat);
    b.received("radv", "2025-09-10", "1000.00", "210.00", true);
    ASSERT_OK(b.pay_received("radv", "1210.00", "2025-09-12"));
    b.received("rfin", "2025-10-10", "5000.00", "1050.00");
    ASSERT_OK(b.t.call("create_advance_received_settlement",
                       {{"input", {{"companyId", b.co}, {"finalReceivedId", "rfin"}, {"advanceReceivedId", "radv"},
                                   {"advanceBase", "1000.00"}, {"advanceVat", "210.00"},
                                   {"advanceVatRate", "21.00"}}}}));
    ASSERT_OK(b.pay_received("rfin", "4840.00", "2025-10-20"));
    ASSERT_OK(b.run("2025-09"));
    ASSERT_OK(b.run("2025-10"));
    const Json oct = b.reconcile("2025-10-01", "2025-10-31");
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
  b.invoice("adv", "2025-09-10", "100.00", "21.00", "advance");
  b.invoice("draft", "2025-09-11", "100.00", "21.00", "advance");
  b.invoice("gone", "2025-09-12", "100.00", "21.00", "advance");
  exec(b.t, "UPDATE invoices SET status = 'DRAFT' WHERE id = 'draft'");
  exec(b.t, "UPDATE invoices SET status = 'STORNED' WHERE id = 'gone'");
  b.invoice("fin", "2025-10-10", "500.00", "105.00");
  b.received("radv", "2025-09-10", "100.00", "21.00", true);
  b.received("rrej", "2025-09-11", "100.00", "21.00", true);
  exec(b.t, "UPDATE received_invoices SET status = 'REJECTED' WHERE id = 'rrej'");
  b.received("rfin", "2025-10-10", "500.00", "105.00");
  auto issued = [&](const char* advance, const char* base, const char* vat) {
    return b.t.call("create_advance_settlement",
                    {{"input", {{"companyId", b.co}, {"finalInvoiceId", "fin"}, {"advanceInvoiceId", advance},
                                {"advanceBase", base}, {"advanceVat", vat}, {"advanceVatRate", "21.00"}}}});
  };
  auto received = [&](const char* advance, const char* base, const char* vat) {
    return b.t.call("create_advance_received_settlement",
                    {{"input", {{"companyId", b.co}, {"finalReceivedId", "rfin"}, {"advanceReceivedId", advance},
                                {"advanceBase", base}, {"advanceVat", vat}, {"advanceVatRate", "21.00"}}}});
  };
  struct Refusal {
    const char* name;
    cmd::Reply reply;
    const char* message;
  };
  const Refusal refusals[] = {
      {"VAT of another base", issued("adv", "100.00", "900.00"),
       "TVA-ul regularizării (900.00) nu corespunde bazei 100.00 la cota 21%: TVA-ul bazei este 21.00."},
      {"two bani off", issued("adv", "100.00", "21.02"),
       "TVA-ul regularizării (21.02) nu corespunde bazei 100.00 la cota 21%: TVA-ul bazei este 21.00."},
      {"a draft advance", issued("draft", "100.00", "21.00"),
       "Se poate regulariza doar o factură de avans validată; factura de avans are starea DRAFT."},
      {"a cancelled advance", issued("gone", "100.00", "21.00"),
       "Se poate regulariza doar o factură de avans validată; factura de avans are starea STORNED."},
      {"received, VAT of another base", received("radv", "50.00", "21.00"),
       "TVA-ul regularizării (21.00) nu corespunde bazei 50.00 la cota 21%: TVA-ul bazei este 10.50."},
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
  ASSERT_OK(b.run("2025-10"));
  EXPECT_EQ(b.balances("2025-10-01", "2025-10-31").at("4426"), "94.50");  // 105 − 10.50
}
