// Advance settlements of issued and received invoices through the guard and
// the dispatcher: how the amounts are read and stored, the checks of the two
// invoices, the ceiling of an advance, the repeated pair, the removal of a
// settlement with its reversal journal and the locks of its month, the
// journals of a final invoice that leaves the books, and overlapping creates.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "ledger/posting.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/test_hooks.h"

using namespace tavorin;
using fixture::exec;
using fixture::kNotFound;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

std::string opt(const std::string& v) { return v == "NULL" ? "NULL" : "'" + v + "'"; }

// The VAT of a base at a rate, the VAT a settlement must carry when none is given.
std::string vat_at(const std::string& base, const std::string& rate) {
  const auto b = support::Decimal::parse(base), r = support::Decimal::parse(rate);
  if (!b || !r) return "0.00";
  return support::Decimal::divide(*b * *r, support::Decimal::from_int(100), 2).to_fixed(2);
}

// A company with two customers; its invoices made through the invoice commands
// and the SPV inbox.
struct Books {
  books::Books bk;
  TestApp& t = bk.t;
  std::string co = bk.co, other;
  std::map<std::string, std::string> partners;  // "k-1" → its contact id
  int next = 1;
  Books() {
    other = bk.company({.cui = "9999999994", .name = "Alta SRL"});
    partners["k-1"] = bk.partner().name("Client SRL").cui("RO18547290").make();
    partners["k-2"] = bk.partner().name("Alt Client SRL").cui("RO1234565").make();
    partners["k-3"] = bk.ok("create_contact", {{"input", {{"companyId", other}, {"contactType", "CUSTOMER"},
                                                          {"legalName", "Client Alt"}, {"cui", "RO18547290"}}}})["id"];
  }
  // An invoice of one line of `subtotal` at 21 %, validated unless "DRAFT". A
  // currency or subtotal the commands do not store (" eur ", none, "abc") is
  // written over the made invoice, as earlier versions stored them.
  std::string invoice(const std::string& kind, const std::string& subtotal = "500.00",
                      const std::string& contact = "k-1", const std::string& currency = "RON",
                      const std::string& status = "VALIDATED", const std::string& company = "") {
    const bool stored_form = currency != "RON" && currency != "EUR";
    const bool readable = support::Decimal::parse(subtotal).has_value();
    auto inv = bk.invoice()
                   .of(company.empty() ? co : company, partners.at(contact))
                   .date("2026-03-01")
                   .due("2026-03-31")
                   .line("Lucrări", readable ? subtotal : "1.00");
    if (kind != "standard") inv.kind(kind);
    if (currency == "EUR") inv.currency("EUR", "4.9747");
    const std::string id = status == "DRAFT" ? inv.draft() : inv.marked();
    if (stored_form)
      exec(t, "UPDATE invoices SET currency = " + opt(currency) + " WHERE id = '" + id + "'");
    if (!readable) exec(t, "UPDATE invoices SET subtotal_amount = '" + subtotal + "' WHERE id = '" + id + "'");
    return id;
  }
  // A supplier's invoice of `net` and `vat` through the SPV inbox (one line, at
  // 21 % or, without VAT, exempt), marked an advance when `advance`. A currency
  // the intake does not store (" Ron ", "") is written over it, as earlier
  // versions stored one.
  std::string received(bool advance, const std::string& net = "1000.00", const std::string& vat = "210.00",
                       const std::string& cui = "RO222", const std::string& currency = "RON",
                       const std::string& category = "") {
    const bool vat_free = support::Decimal::parse(vat).value_or(support::Decimal{}).is_zero();
    const bool stored_form = currency != "RON" && currency != "EUR";
    const std::string id = bk.received()
                               .from(cui, "Furnizor SRL")
                               .date("2026-03-01")
                               .currency(stored_form ? "RON" : currency)
                               .line("Marfă", net, vat_free ? "0" : "21", !category.empty() ? category : vat_free ? "E" : "S")
                               .make();
    if (stored_form)
      exec(t, "UPDATE received_invoices SET currency = " + opt(currency) + " WHERE id = '" + id + "'");
    if (advance) bk.ok("set_received_advance_flag", {{"receivedInvoiceId", id}, {"companyId", co}, {"isAdvance", true}});
    return id;
  }
  // A received invoice as an earlier version stored it: its net, VAT and total
  // as texts of any form (NULL for none), and VAT lines added by vat_line.
  std::string stored_received(bool advance, const std::string& net, const std::string& vat,
                              const std::string& total) {
    const std::string cui = "RO222", currency = "RON";
    const std::string id = "ri-" + std::to_string(next++);
    exec(t, "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, "
            "number, net_amount, vat_amount, total_amount, currency, issue_date, xml_path, status, is_advance) "
            "VALUES ('" + id + "', '" + co + "', 'dl-" + id + "', '" + cui + "', 'Furnizor SRL', 'A', '" + id +
            "', " + opt(net) + ", " + opt(vat) + ", '" + total + "', " + opt(currency) +
            ", '2026-03-01', 'x.xml', 'APPROVED', " + (advance ? "1" : "0") + ")");
    return id;
  }
  void vat_line(const std::string& received_id, const std::string& base, const std::string& category = "S") {
    exec(t, "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_rate, vat_category, base_amount, "
            "vat_amount) VALUES ('vl-" + std::to_string(next++) + "', '" + received_id + "', '21', '" + category +
            "', '" + base + "', '0')");
  }
  cmd::Reply settle(const std::string& fin, const std::string& adv, const std::string& base,
                    const std::string& vat = "", const std::string& rate = "21.00", std::string company = "") {
    return t.call("create_advance_settlement",
                  {{"input",
                    {{"companyId", company.empty() ? co : company},
                     {"finalInvoiceId", fin},
                     {"advanceInvoiceId", adv},
                     {"advanceBase", base},
                     {"advanceVat", vat.empty() ? vat_at(base, rate) : vat},
                     {"advanceVatRate", rate}}}});
  }
  cmd::Reply settle_received(const std::string& fin, const std::string& adv, const std::string& base,
                             const std::string& vat = "", const std::string& rate = "21.00") {
    return t.call("create_advance_received_settlement", {{"input",
                                                          {{"companyId", co},
                                                           {"finalReceivedId", fin},
                                                           {"advanceReceivedId", adv},
                                                           {"advanceBase", base},
                                                           {"advanceVat", vat.empty() ? vat_at(base, rate) : vat},
                                                           {"advanceVatRate", rate}}}});
  }
  static std::string err(const cmd::Reply& r) { return r.ok ? "ok " + compact(r.value) : compact(r.value); }
  std::string lock(const std::string& period) {
    return t.call_text("lock_period", {{"companyId", co}, {"period", period}, {"note", nullptr}});
  }
  // A reversal journal as the ledger generation leaves it for a settlement.
  void journal(const std::string& source_type, const std::string& source_id, const std::string& date) {
    ledger::post_gl_journal(t.pool(), {co, "VANZARI", "SALES", source_type, source_id, date, "Storno avans", std::nullopt},
                            {{"419", support::Decimal::parse_or_zero("10"), {}},
                             {"4111", {}, support::Decimal::parse_or_zero("10")}});
  }
  std::int64_t journals(const std::string& source_type, const std::string& source_id) {
    return q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = '" + source_type + "' AND source_id = '" +
                        source_id + "'");
  }
  std::int64_t count(const std::string& table) { return q_int(t, "SELECT COUNT(*) FROM " + table); }
};

std::string over(const std::string& side, const std::string& already, const std::string& add,
                 const std::string& base) {
  return validation("Regularizare peste valoarea avansului" + side + ": deja regularizat " + already + " + " + add +
                    " > baza avans " + base + ".");
}

}  // namespace

// ---- issued: amounts -------------------------------------------------------------

TEST(AdvanceSettlements, AmountsAreReadStrictlyAndStoredInTheirOwnForm) {
  Books b;
  const std::string adv = b.invoice("advance", "100000.00");
  struct Case {
    std::string base, vat, rate, want;  // want: a refusal text, or "=" and the stored base|vat|rate
  };
  const std::vector<Case> cases = {
      {"1e3", "0", "21", "advance_base nu este un număr valid"},
      {" 5", "0", "21", "advance_base nu este un număr valid"},
      {"5 ", "0", "21", "advance_base nu este un număr valid"},
      {"", "0", "21", "advance_base nu este un număr valid"},
      {"+-5", "0", "21", "advance_base nu este un număr valid"},
      {"1,5", "0", "21", "advance_base nu este un număr valid"},
      {"5", "x", "21", "advance_vat nu este un număr valid"},
      {"5", "0", "", "advance_vat_rate nu este un număr valid"},
      // Reading comes before the sign test.
      {"x", "-1", "21", "advance_base nu este un număr valid"},
      {"-1", "-1", "21", "advance_base trebuie să fie pozitiv"},
      {"5", "-0.01", "21", "advance_vat trebuie să fie pozitiv"},
      {"5", "0", "-21", "Cota TVA a avansului: nu poate fi negativă."},
      {"+5", "+1.05", "21.00", "=5|1.05|21.00"},
      {"100.50", "21.11", "21", "=100.50|21.11|21"},
      {"0", "0", "21", "=0|0|21"},
      {"-0.00", "0.0", "21.00", "=0.00|0.0|21.00"},
  };
  for (const auto& c : cases) {
    const std::string fin = b.invoice("standard");
    auto r = b.settle(fin, adv, c.base, c.vat, c.rate);
    if (c.want[0] == '=') {
      ASSERT_TRUE(r.ok) << c.base << ": " << compact(r.value);
      EXPECT_EQ(r.value["advanceBase"].get<std::string>() + "|" + r.value["advanceVat"].get<std::string>() + "|" +
                    r.value["advanceVatRate"].get<std::string>(),
                c.want.substr(1))
          << c.base;
    } else {
      EXPECT_EQ(compact(r.value), validation(c.want)) << "base " << c.base << " vat " << c.vat;
    }
  }
  EXPECT_EQ(b.count("advance_invoice_settlements"), 4);
}

TEST(AdvanceSettlements, ReplyHasTheRecordsKeysInOrderAndTheArrayFormIsAccepted) {
  Books b;
  const std::string adv = b.invoice("advance");
  const std::string fin = b.invoice("standard");
  auto r = b.t.call("create_advance_settlement",
                    {{"input", Json::array({b.co, fin, adv, "100.00", "21.00", "21.00"})}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  const std::string id = r.value["id"];
  EXPECT_EQ(compact(r.value), "{\"id\":\"" + id + "\",\"companyId\":\"" + b.co + "\",\"finalInvoiceId\":\"" + fin +
                                  "\",\"advanceInvoiceId\":\"" + adv +
                                  "\",\"advanceBase\":\"100.00\",\"advanceVat\":\"21.00\",\"advanceVatRate\":\"21.00\","
                                  "\"createdAt\":" + std::to_string(fixture::kStartUnix) + ",\"onInvoice\":false}");
  EXPECT_EQ(compact(b.t.call("get_advance_settlement", {{"id", id}, {"companyId", b.co}}).value), compact(r.value));
  EXPECT_EQ(compact(b.t.call("get_advance_settlement", {{"id", id}, {"companyId", b.other}}).value), kNotFound);
  auto l = b.t.call("list_advance_settlements", {{"companyId", b.co}, {"finalInvoiceId", fin}});
  EXPECT_EQ(compact(l.value), "[" + compact(r.value) + "]");
  EXPECT_EQ(compact(b.t.call("list_advance_settlements", {{"companyId", b.co}, {"finalInvoiceId", "nope"}}).value),
            "[]");
  // A short array names its length; a missing key is refused before the body.
  auto shortr = b.t.call("create_advance_settlement", {{"input", Json::array({b.co, fin, adv})}});
  EXPECT_FALSE(shortr.ok);
  EXPECT_NE(compact(shortr.value).find("invalid length 3"), std::string::npos) << compact(shortr.value);
  auto missing = b.t.call("create_advance_settlement", {{"input", {{"companyId", b.co}}}});
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(compact(missing.value).find("missing field `finalInvoiceId`"), std::string::npos);
}

// ---- issued: the two invoices ------------------------------------------------------

TEST(AdvanceSettlements, TheTwoInvoicesAreCheckedInOrder) {
  Books b;
  const std::string adv = b.invoice("advance");
  const std::string fin = b.invoice("standard");
  const std::string std2 = b.invoice("standard");
  const std::string adv2 = b.invoice("advance");
  const std::string other_partner = b.invoice("standard", "500.00", "k-2");
  const std::string foreign_adv = b.invoice("advance", "500.00", "k-3", "RON", "VALIDATED", b.other);
  const std::string eur_fin = b.invoice("standard", "500.00", "k-1", "EUR");
  const std::string eur_adv = b.invoice("advance", "500.00", "k-1", " eur ");
  const std::string null_cur_fin = b.invoice("standard", "500.00", "k-1", "");
  const std::string draft_fin = b.invoice("standard", "500.00", "k-1", "ron", "DRAFT");
  struct Case {
    std::string fin, adv, want;  // "ok" or the refusal as sent
  };
  const std::string kFinalIsAdvance = validation("Factura finală nu poate fi ea însăși o factură de avans");
  const std::vector<Case> cases = {
      {fin, "nope", kNotFound},
      {fin, foreign_adv, kNotFound},
      {fin, std2, validation("Factura indicată nu este de tip avans (invoice_kind != 'advance')")},
      {"nope", adv, kNotFound},
      {adv2, adv, kFinalIsAdvance},
      {adv, adv, kFinalIsAdvance},
      {other_partner, adv, validation("Avansul și factura finală trebuie să fie pentru același partener.")},
      {eur_fin, adv, validation("Avansul și factura finală trebuie să fie în aceeași monedă.")},
      {fin, eur_adv, validation("Avansul și factura finală trebuie să fie în aceeași monedă.")},
      // Trimmed, any case: " eur " is EUR; an empty currency is RON.
      {eur_fin, eur_adv, "ok"},
      {null_cur_fin, adv, "ok"},
      // The status of the final invoice is not looked at.
      {draft_fin, adv, "ok"},
  };
  for (const auto& c : cases) {
    auto r = b.settle(c.fin, c.adv, "1.00");
    EXPECT_EQ(r.ok ? "ok" : compact(r.value), c.want) << c.fin << " / " << c.adv;
  }
  EXPECT_EQ(b.count("advance_invoice_settlements"), 3);
}

// ---- issued: the ceiling and the repeated pair -----------------------------------

TEST(AdvanceSettlements, TheBasesOfOneAdvanceNeverExceedItsSubtotal) {
  Books b;
  const std::string adv = b.invoice("advance", "500.00");
  ASSERT_TRUE(b.settle(b.invoice("standard"), adv, "300.00").ok);
  ASSERT_TRUE(b.settle(b.invoice("standard"), adv, "200.00").ok);  // equal is allowed
  EXPECT_EQ(compact(b.settle(b.invoice("standard"), adv, "0.01").value), over("", "500,00", "0,01", "500,00"));
  // A zero base still fits.
  EXPECT_TRUE(b.settle(b.invoice("standard"), adv, "0").ok);

  const std::string fresh = b.invoice("advance", "500.00");
  EXPECT_EQ(compact(b.settle(b.invoice("standard"), fresh, "500.01").value), over("", "0,00", "500,01", "500,00"));
  // A subtotal that cannot be read caps at zero.
  const std::string broken = b.invoice("advance", "abc");
  EXPECT_EQ(compact(b.settle(b.invoice("standard"), broken, "0.01").value), over("", "0,00", "0,01", "0,00"));
  // An earlier base that cannot be read counts as nothing settled.
  exec(b.t, "UPDATE advance_invoice_settlements SET advance_base = 'n/a' WHERE advance_base = '300.00'");
  EXPECT_TRUE(b.settle(b.invoice("standard"), adv, "300.00").ok);
}

// A second create of the same pair would store nothing: it is refused, and
// the first stays as it was.
TEST(AdvanceSettlements, ASecondCreateOfThePairIsRefusedAndTheFirstStays) {
  Books b;
  const std::string adv = b.invoice("advance");
  const std::string fin = b.invoice("standard");
  auto first = b.settle(fin, adv, "100.00", "21.00", "21.00");
  ASSERT_TRUE(first.ok);
  b.t.advance(std::chrono::seconds(60));
  EXPECT_EQ(compact(b.settle(fin, adv, "400.00", "84.00", "21.00").value),
            validation("Avansul a fost deja regularizat pe această factură finală — ștergeți regularizarea existentă "
                       "pentru a o înlocui."));
  EXPECT_EQ(b.count("advance_invoice_settlements"), 1);
  EXPECT_EQ(compact(b.t.call("get_advance_settlement", {{"id", first.value["id"]}, {"companyId", b.co}}).value),
            compact(first.value));
}

// ---- issued and received: delete with the reversal journal -------------------------

TEST(AdvanceSettlements, DeleteRemovesTheReversalJournalUnlessItsMonthIsLocked) {
  for (const bool received : {false, true}) {
    SCOPED_TRACE(received ? "received" : "issued");
    Books b;
    const std::string type = received ? "ADVANCE_RECV_STORNO" : "ADVANCE_STORNO";
    const std::string del = received ? "delete_advance_received_settlement" : "delete_advance_settlement";
    const std::string locked =
        received ? "Perioada martie 2026 este blocată manual — regularizarea avansului primit nu poate fi "
                   "ștearsă."
                 : "Perioada martie 2026 este blocată manual — regularizarea avansului nu poate fi ștearsă.";
    auto make = [&] {
      auto r = received ? b.settle_received(b.received(false), b.received(true), "10.00")
                        : b.settle(b.invoice("standard"), b.invoice("advance"), "10.00");
      if (!r.ok) throw std::runtime_error(compact(r.value));
      return r.value["id"].get<std::string>();
    };
    const std::string plain = make();
    const std::string held = make();
    const std::string open = make();
    const std::string mixed = make();
    b.journal(type, held, "2026-03-01");
    ASSERT_EQ(b.lock("2026-03"), "null");
    // No journal yet: no period is looked at.
    EXPECT_EQ(b.t.call_text(del, {{"id", plain}, {"companyId", b.co}}), "null");
    EXPECT_EQ(b.t.call_text(del, {{"id", plain}, {"companyId", b.co}}), kNotFound);

    // A journal in the locked month keeps both.
    EXPECT_EQ(b.t.call_text(del, {{"id", held}, {"companyId", b.co}}), validation(locked));
    EXPECT_EQ(b.journals(type, held), 1);
    EXPECT_EQ(q_int(b.t, std::string("SELECT COUNT(*) FROM ") +
                             (received ? "advance_received_settlements" : "advance_invoice_settlements") +
                             " WHERE id = '" + held + "'"),
              1);

    // In an open month the settlement and its journal go together; another
    // company's call finds nothing and leaves the journal.
    b.journal(type, open, "2026-04-10");
    EXPECT_EQ(b.t.call_text(del, {{"id", open}, {"companyId", b.other}}), kNotFound);
    EXPECT_EQ(b.journals(type, open), 1);
    EXPECT_EQ(b.t.call_text(del, {{"id", open}, {"companyId", b.co}}), "null");
    EXPECT_EQ(b.journals(type, open), 0);
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
                         "j.source_id = '" + open + "'"),
              0);
    // A journal of that id under the other side's source type is not touched.
    b.journal(received ? "ADVANCE_STORNO" : "ADVANCE_RECV_STORNO", mixed, "2026-04-10");
    EXPECT_EQ(b.t.call_text(del, {{"id", mixed}, {"companyId", b.co}}), "null");
    EXPECT_EQ(b.journals(received ? "ADVANCE_STORNO" : "ADVANCE_RECV_STORNO", mixed), 1);
  }
}

// ---- issued: a final invoice leaving the books -----------------------------------

TEST(AdvanceSettlements, DevalidatingOrDeletingAFinalInvoiceRemovesItsReversalJournals) {
  Books b;
  const std::string adv = b.invoice("advance", "1000.00");
  const std::string fin = b.invoice("standard");
  auto s = b.settle(fin, adv, "100.00");
  ASSERT_TRUE(s.ok);
  const std::string sid = s.value["id"];
  b.journal("ADVANCE_STORNO", sid, "2026-03-01");

  // A journal dated in a locked month refuses the devalidation and stays.
  const std::string fin2 = b.invoice("standard");
  auto s2 = b.settle(fin2, adv, "100.00");
  ASSERT_TRUE(s2.ok);
  const std::string sid2 = s2.value["id"];
  b.journal("ADVANCE_STORNO", sid2, "2026-02-15");
  ASSERT_EQ(b.lock("2026-02"), "null");
  EXPECT_EQ(b.t.call_text("devalidate_invoice", {{"invoiceId", fin2}, {"companyId", b.co}}),
            validation("Perioada februarie 2026 este blocată manual — storno-ul regularizării avansului din "
                       "această perioadă nu poate fi eliminat."));
  EXPECT_EQ(b.journals("ADVANCE_STORNO", sid2), 1);
  EXPECT_EQ(q_text(b.t, "SELECT status FROM invoices WHERE id = '" + fin2 + "'"), "VALIDATED");

  // Devalidated: the settlement stays, its journal goes in the same transaction.
  auto dev = b.t.call("devalidate_invoice", {{"invoiceId", fin}, {"companyId", b.co}});
  ASSERT_TRUE(dev.ok) << compact(dev.value);
  EXPECT_EQ(b.journals("ADVANCE_STORNO", sid), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM advance_invoice_settlements WHERE id = '" + sid + "'"), 1);

  // Deleted as a draft: the cascade takes the settlement, the journal goes too.
  b.journal("ADVANCE_STORNO", sid, "2026-03-01");
  EXPECT_EQ(b.t.call_text("delete_invoice", {{"id", fin}, {"companyId", b.co}}), "null");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM advance_invoice_settlements WHERE id = '" + sid + "'"), 0);
  EXPECT_EQ(b.journals("ADVANCE_STORNO", sid), 0);
  EXPECT_EQ(b.journals("ADVANCE_STORNO", sid2), 1);
}

// ---- received ----------------------------------------------------------------------

TEST(AdvanceReceivedSettlements, TheBaseOfTheAdvanceFallsBackInOrder) {
  Books b;
  struct Case {
    std::string net, vat, total;
    std::vector<std::string> lines;
    std::string base;  // the base the refusal names
  };
  const std::vector<Case> cases = {
      {"1000.00", "210.00", "1210.00", {}, "1.000,00"},
      {"NULL", "NULL", "1250.00", {"800", "200"}, "1.000,00"},
      {" 0 ", "NULL", "1250.00", {" 800 ", "200", "n/a"}, "1.000,00"},
      {"0", "190", "1190", {}, "1.000,00"},
      {"NULL", "NULL", "1190.00", {}, "1.190,00"},
      // Lines that sum to nothing, and a VAT larger than the total, fall through.
      {"NULL", "1300", "1190.00", {"0.00"}, "1.190,00"},
      {"NULL", "NULL", "abc", {}, "0,00"},
  };
  for (const auto& c : cases) {
    const std::string adv = b.stored_received(true, c.net, c.vat, c.total);
    for (const auto& l : c.lines) b.vat_line(adv, l);
    EXPECT_EQ(compact(b.settle_received(b.received(false), adv, "99999").value),
              over(" primit", "0,00", "99.999,00", c.base))
        << c.net << " " << c.total;
  }
}

TEST(AdvanceReceivedSettlements, ChecksCeilingAndRepeatedPair) {
  Books b;
  const std::string adv = b.received(true);
  const std::string fin = b.received(false);
  const std::string ae = b.received(true, "1000.00", "0", "RO222", "RON", "AE");
  struct Case {
    std::string fin, adv, base, want, rate = "21.00";
  };
  const std::string kFinalIsAdvance = validation("Factura finală primită nu poate fi ea însăși o factură de avans");
  const std::vector<Case> cases = {
      {fin, adv, "x", validation("advance_base nu este un număr valid")},
      {fin, adv, "-1", validation("Valorile avansului trebuie să fie pozitive")},
      {fin, "nope", "1", kNotFound},
      {fin, fin, "1", validation("Factura primită indicată nu este marcată ca avans (is_advance = 0)")},
      {fin, ae, "1",
       validation("Avansul primit este cu taxare inversă (AE/K) — nu poate fi regularizat prin fluxul de avans (art. "
                  "282). TVA se autolichidează pe factura finală.")},
      {"nope", adv, "1", kNotFound},
      {adv, adv, "1", kFinalIsAdvance},
      {b.received(true), adv, "1", kFinalIsAdvance},
      {b.received(false, "1.00", "0", "124"), b.received(true, "1.00", "0", "RO123"), "1",
       validation("Avansul și factura finală primită trebuie să fie de la același furnizor.")},
      // One supplier, its code written with "RO" on one invoice and without on the other.
      {b.received(false, "1.00", "0", "123"), b.received(true, "1.00", "0", "RO123"), "1", "ok", "0.00"},
      {b.received(false, "1.00", "0", "RO222", "EUR"), adv, "1",
       validation("Avansul și factura finală trebuie să fie în aceeași monedă.")},
      {b.received(false, "1.00", "0", "RO222", " Ron "), adv, "600.00", "ok"},
      {b.received(false, "1.00", "0", "RO222", ""), adv, "400.00", "ok"},
      {fin, adv, "0.01", over(" primit", "1.000,00", "0,01", "1.000,00")},
  };
  for (const auto& c : cases) {
    auto r = b.settle_received(c.fin, c.adv, c.base, "", c.rate);
    EXPECT_EQ(r.ok ? "ok" : compact(r.value), c.want) << c.fin << " / " << c.adv << " " << c.base;
  }
  // The pair already settled is refused, whatever the amounts.
  const std::string fin600 = q_text(b.t, "SELECT final_received_id FROM advance_received_settlements WHERE "
                                         "advance_base = '600.00'");
  EXPECT_EQ(compact(b.settle_received(fin600, adv, "5000.00").value),
            validation("Avansul primit a fost deja regularizat pe această factură finală — ștergeți regularizarea "
                       "existentă pentru a o înlocui."));
  EXPECT_EQ(b.count("advance_received_settlements"), 3);
  auto l = b.t.call("list_advance_received_settlements", {{"companyId", b.co}, {"finalReceivedId", fin600}});
  ASSERT_EQ(l.value.size(), 1u);
  EXPECT_EQ(l.value[0]["finalReceivedId"], fin600);
  EXPECT_EQ(l.value[0]["advanceReceivedId"], adv);
  // The advance referenced by a settlement keeps its flag.
  EXPECT_EQ(b.t.call_text("set_received_advance_flag", {{"receivedInvoiceId", adv}, {"companyId", b.co},
                                                        {"isAdvance", false}}),
            validation("Factura este referită ca avans într-o regularizare — nu poate fi demarcată."));
}

// ---- overlapping creates ---------------------------------------------------------

// Two settlements of one advance that fit one by one but not together: the
// second waits for the first's transaction and then sees its base.
TEST(AdvanceSettlementsConcurrency, OverlappingCreatesNeverSettleMoreThanTheBase) {
  for (const bool received : {false, true}) {
    SCOPED_TRACE(received ? "received" : "issued");
    Books b;
    const std::string adv = received ? b.received(true, "500.00", "105.00") : b.invoice("advance", "500.00");
    const std::string f1 = received ? b.received(false) : b.invoice("standard");
    const std::string f2 = received ? b.received(false) : b.invoice("standard");
    auto go = [&](const std::string& fin) {
      return received ? b.settle_received(fin, adv, "300.00") : b.settle(fin, adv, "300.00");
    };
    test_hooks::arm("advances.create.before_insert");
    cmd::Reply first, second;
    std::thread a([&] { first = go(f1); });
    ASSERT_TRUE(test_hooks::wait_reached("advances.create.before_insert", std::chrono::seconds(10)));
    std::thread c([&] { second = go(f2); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    test_hooks::release("advances.create.before_insert");
    a.join();
    c.join();
    ASSERT_TRUE(first.ok) << compact(first.value);
    EXPECT_EQ(compact(second.value), over(received ? " primit" : "", "300,00", "300,00", "500,00"));
    EXPECT_EQ(b.count(received ? "advance_received_settlements" : "advance_invoice_settlements"), 1);
  }
}

// The second create of the pair, waiting behind the first's transaction,
// sees it and is refused: one settlement, and no success that stored nothing.
TEST(AdvanceSettlementsConcurrency, OverlappingCreatesOfOnePairStoreOneAndRefuseTheOther) {
  Books b;
  const std::string adv = b.invoice("advance", "500.00");
  const std::string fin = b.invoice("standard");
  test_hooks::arm("advances.create.before_insert");
  cmd::Reply first, second;
  std::thread a([&] { first = b.settle(fin, adv, "100.00"); });
  ASSERT_TRUE(test_hooks::wait_reached("advances.create.before_insert", std::chrono::seconds(10)));
  std::thread c([&] { second = b.settle(fin, adv, "200.00"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  test_hooks::release("advances.create.before_insert");
  a.join();
  c.join();
  ASSERT_TRUE(first.ok) << compact(first.value);
  EXPECT_EQ(compact(second.value),
            validation("Avansul a fost deja regularizat pe această factură finală — ștergeți regularizarea existentă "
                       "pentru a o înlocui."));
  EXPECT_EQ(b.count("advance_invoice_settlements"), 1);
}

// ---- with the ledger generation ------------------------------------------------------

// The generation posts one reversal per settlement, dated the final invoice's day and
// named by the settlement's id; deleting the settlement removes exactly that journal, and
// not while its month is locked.
TEST(AdvanceSettlementsLedger, TheGeneratedReversalGoesWithItsSettlement) {
  Books b;
  const std::string adv = b.invoice("advance", "1000.00");
  const std::string fin = b.invoice("standard", "2000.00");
  auto s = b.settle(fin, adv, "400.00", "84.00", "21.00");
  ASSERT_TRUE(s.ok) << compact(s.value);
  const std::string sid = s.value["id"];

  const std::string radv = b.received(true, "500.00", "105.00");
  const std::string rfin = b.received(false, "900.00", "189.00");
  auto rs = b.settle_received(rfin, radv, "500.00", "105.00", "21.00");
  ASSERT_TRUE(rs.ok) << compact(rs.value);
  const std::string rsid = rs.value["id"];

  const auto generate = [&] {
    return b.t.call("generate_gl_entries", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  };
  const auto lines = [&](const std::string& type, const std::string& id) {
    return q_text(b.t, "SELECT group_concat(l, ',') FROM (SELECT e.account_code || ' ' || e.debit || '/' || e.credit AS l "
                       "FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = '" + type +
                       "' AND j.source_id = '" + id + "' ORDER BY e.record_id)");
  };
  auto g = generate();
  ASSERT_TRUE(g.ok) << compact(g.value);
  EXPECT_EQ(lines("ADVANCE_STORNO", sid), "4111 0.00/484.00,419 400.00/0.00,4427 84.00/0.00");
  EXPECT_EQ(q_text(b.t, "SELECT transaction_date FROM gl_journal WHERE source_id = '" + sid + "'"), "2026-03-01");
  EXPECT_EQ(lines("ADVANCE_RECV_STORNO", rsid), "4091 0.00/500.00,4426 0.00/105.00,401 605.00/0.00");

  EXPECT_EQ(b.t.call_text("delete_advance_settlement", {{"id", sid}, {"companyId", b.co}}), "null");
  EXPECT_EQ(b.journals("ADVANCE_STORNO", sid), 0);
  EXPECT_EQ(b.journals("INVOICE", fin), 1);
  EXPECT_EQ(b.journals("ADVANCE_RECV_STORNO", rsid), 1);

  ASSERT_EQ(b.lock("2026-03"), "null");
  EXPECT_EQ(b.t.call_text("delete_advance_received_settlement", {{"id", rsid}, {"companyId", b.co}}),
            validation("Perioada martie 2026 este blocată manual — regularizarea avansului primit nu poate fi "
                       "ștearsă."));
  EXPECT_EQ(b.journals("ADVANCE_RECV_STORNO", rsid), 1);
  EXPECT_EQ(b.count("advance_received_settlements"), 1);
}
