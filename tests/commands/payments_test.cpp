// Payments of issued and received invoices through the guard and the
// dispatcher: what a typed payment must be, the locks of its month, the
// currency of its invoice, the lists and summaries, the payment order, and a
// lock racing the payments of its month.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <regex>
#include <thread>
#include <vector>

#include "support/dates.h"
#include "ledger/posting.h"
#include "payments/payments.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::exec;
using fixture::kNotFound;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

const std::string kFormat = "Sumă invalidă — folosiți formatul 1234.56";
const std::string kPositive = "Suma plății trebuie să fie pozitivă.";
std::string bad_date(const std::string& d) {
  return "Data plății " + d + " este invalidă (aștept formatul YYYY-MM-DD).";
}
std::string add_locked(const std::string& p) {
  return "Perioada " + tavorin::dates::month_in_words(p) +
         " este blocată manual — plata nu poate fi înregistrată. Înregistrați plata într-o perioadă "
         "deschisă sau deblocați perioada și depuneți o declarație rectificativă.";
}
std::string delete_locked(const std::string& p) {
  return "Perioada " + tavorin::dates::month_in_words(p) +
         " este blocată manual — plata nu poate fi ștearsă. Deblocați perioada pentru a continua.";
}

// A company with one customer and one supplier, and another company with a
// customer of its own; invoices validated, received ones through the SPV inbox.
struct Books : books::Books {
  std::string other = company({.cui = "9999999994", .name = "Alta SRL"});
  std::string other_customer = partner().set("companyId", other).name("Client Alt").make();
  Books() { supplier(); }
  // A validated invoice of 2026-03-01 for `total`, without VAT.
  std::string invoice(const std::string& total = "100.00", const std::string& currency = "RON",
                      const std::string& company = "") {
    auto inv = books::Books::invoice().line("Servicii", total, "0", "Z").date("2026-03-01").due("2026-03-31");
    if (currency != "RON") inv.currency(currency, "4.9765");
    if (!company.empty()) inv.of(company, other_customer);
    return inv.make();
  }
  // A received invoice of 2026-03-01 for `total` without VAT, numbered "F-123" (or only "123").
  std::string received(const std::string& total = "250.00", const std::string& series = "F",
                       const std::string& number = "123", const std::string& currency = "RON") {
    auto ri = books::Books::received().number(series.empty() ? number : series + "-" + number).date("2026-03-01");
    ri.line("Marfă", total, "0", "Z");
    if (currency != "RON") ri.currency(currency, "4.9765");
    return ri.make();
  }
  cmd::Reply add(Json args, const std::string& command = "add_payment") {
    return t.call(command, {{"args", std::move(args)}});
  }
  Json pay(const std::string& invoice, const std::string& amount, const std::string& date = "2026-03-10") {
    auto r = add({{"invoiceId", invoice}, {"companyId", co}, {"amount", amount}, {"paidAt", date}});
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value;
  }
  std::string err(const cmd::Reply& r) { return r.ok ? "ok " + compact(r.value) : compact(r.value); }
  std::string lock(const std::string& period) {
    return t.call_text("lock_period", {{"companyId", co}, {"period", period}, {"note", nullptr}});
  }
  std::int64_t count(const std::string& table) { return q_int(t, "SELECT COUNT(*) FROM " + table); }
  // A payment's journal dated in another month than the payment, as a file
  // of an earlier version can hold it (posted by the ledger's own service).
  void journal(const std::string& source_type, const std::string& source_id, const std::string& date) {
    ledger::post_gl_journal(t.pool(),
                            {co, "BANCA", "PAYMENT", source_type, source_id, date, "Încasare", std::nullopt},
                            {{"5121", support::Decimal::parse_or_zero("10"), {}},
                             {"4111", {}, support::Decimal::parse_or_zero("10")}});
  }
};

}  // namespace

// ---- what a typed payment must be ------------------------------------------

TEST(PaymentFacts, AmountsAndDatesAreCheckedInOrderAndStoredInTheirOneForm) {
  Books b;
  const std::string inv = b.invoice();
  const std::string foreign = b.invoice("100.00", "RON", b.other);
  struct Case {
    std::string amount, paid_at, invoice, want;  // want: a refusal text, or "=" and the stored amount|date
  };
  const std::vector<Case> cases = {
      {"0", "2026-03-10", inv, kPositive},
      {"-0", "2026-03-10", inv, kPositive},
      {"-5", "2026-03-10", inv, kPositive},
      {"0.00", "2026-03-10", inv, kPositive},
      {"12,50", "2026-03-10", inv, kFormat},
      {"abc", "2026-03-10", inv, kFormat},
      {"", "2026-03-10", inv, kFormat},
      {"1e3", "2026-03-10", inv, kFormat},
      // A third decimal would be read differently by the summaries and the ledger.
      {"100.555", "2026-03-10", inv, kFormat},
      // Another company's invoice is refused before anything else is read;
      // then the amount comes first, then its sign, then the date.
      {"abc", "2024-1", foreign, "Factura nu aparține companiei specificate."},
      {"abc", "2024-1", inv, kFormat},
      {"0", "2024-1", inv, kPositive},
      {"5", "2024-1", inv, bad_date("2024-1")},
      {"5", "2024-1-15", inv, bad_date("2024-1-15")},
      {"5", "2024-01", inv, bad_date("2024-01")},
      {"5", "2024-02-30", inv, bad_date("2024-02-30")},
      {"5", "2024-01-15x", inv, bad_date("2024-01-15x")},
      {"5", "", inv, bad_date("")},
      {"5", "2026-03-10", foreign, "Factura nu aparține companiei specificate."},
      // Stored in one form: trimmed, the scale kept; the date without its time.
      {" 12.50 ", "2026-03-10", inv, "=12.50|2026-03-10"},
      {"+7", " 2026-03-11 ", inv, "=7|2026-03-11"},
      {"100.5", "2026-03-12T10:00", inv, "=100.5|2026-03-12"},
      {"0150.00", "2026-03-13 09:30:00", inv, "=150.00|2026-03-13"},
  };
  std::int64_t stored = 0;
  for (const auto& c : cases) {
    auto r = b.add({{"invoiceId", c.invoice}, {"companyId", b.co}, {"amount", c.amount}, {"paidAt", c.paid_at}});
    if (c.want[0] == '=') {
      ASSERT_TRUE(r.ok) << c.amount << " " << compact(r.value);
      ++stored;
      EXPECT_EQ(r.value["amount"].get<std::string>() + "|" + r.value["paidAt"].get<std::string>(), c.want.substr(1));
      EXPECT_EQ(q_text(b.t, "SELECT amount || '|' || paid_at FROM payments WHERE id = '" +
                                r.value["id"].get<std::string>() + "'"),
                c.want.substr(1));
    } else {
      EXPECT_EQ(b.err(r), validation(c.want)) << "amount '" << c.amount << "' date '" << c.paid_at << "'";
    }
  }
  EXPECT_EQ(b.count("payments"), stored);
  // The canonical text is what every reader adds up.
  auto s = b.t.call("get_payment_summary", {{"invoiceId", inv}, {"companyId", b.co}});
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.value["paidAmount"], "270.00");
}

TEST(PaymentFacts, ArgumentsAreReadStrictlyByTheCommandLayer) {
  Books b;
  const std::string inv = b.invoice();
  EXPECT_EQ(b.err(b.add({{"invoiceId", inv}, {"companyId", b.co}, {"amount", 150}, {"paidAt", "2026-03-10"}})),
            R"("invalid args `args` for command `add_payment`: invalid type: integer `150`, expected a string")");
  EXPECT_EQ(b.err(b.add({{"invoiceId", inv}, {"companyId", b.co}, {"amount", "1"}})),
            R"("invalid args `args` for command `add_payment`: missing field `paidAt`")");
  EXPECT_EQ(b.err(b.t.call("delete_received_payment", {{"paymentId", "x"}, {"companyId", b.co}})),
            R"("invalid args `id` for command `delete_received_payment`: command delete_received_payment missing required key id")");
  EXPECT_EQ(b.count("payments"), 0);
}

TEST(PaymentFacts, CurrencyIsTheInvoicesAndMethodDefaultsToTransfer) {
  Books b;
  const std::string eur = b.invoice("1190.00", "EUR");
  // An invoice of an earlier version stored with a blank currency.
  const std::string blank = b.invoice("100.00");
  exec(b.t, "UPDATE invoices SET currency = ' ' WHERE id = '" + blank + "'");
  auto r = b.add({{"invoiceId", eur}, {"companyId", b.co}, {"amount", "500"}, {"paidAt", "2026-03-10"},
                  {"exchangeRate", 4.975}, {"reference", nullptr}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  const std::string id = r.value["id"];
  EXPECT_EQ(compact(r.value), R"({"id":")" + id + R"(","invoiceId":")" + eur + R"(","companyId":")" + b.co +
                                  R"(","amount":"500","currency":"EUR","paidAt":"2026-03-10","method":"transfer",)"
                                  R"("reference":null,"notes":null,"createdAt":)" +
                                  std::to_string(fixture::kStartUnix) + "}");
  EXPECT_EQ(q_text(b.t, "SELECT CAST(exchange_rate AS TEXT) FROM payments WHERE id = '" + id + "'"), "4.975");

  // Named in any case and with blanks, it is stored as the invoice has it.
  r = b.add({{"invoiceId", eur}, {"companyId", b.co}, {"amount", "1"}, {"paidAt", "2026-03-10"}, {"currency", " eur "},
             {"method", "cash"}, {"reference", "OP 12"}, {"notes", "avans"}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.value["currency"], "EUR");
  EXPECT_EQ(r.value["method"], "cash");
  EXPECT_EQ(r.value["reference"], "OP 12");
  // Lei on a euro invoice would be counted as euros by every reader.
  r = b.add({{"invoiceId", eur}, {"companyId", b.co}, {"amount", "1"}, {"paidAt", "2026-03-10"}, {"currency", "RON"}});
  EXPECT_EQ(b.err(r), validation("Moneda plății (RON) diferă de moneda facturii (EUR) — introduceți suma în moneda "
                                 "facturii."));
  r = b.add({{"invoiceId", blank}, {"companyId", b.co}, {"amount", "1"}, {"paidAt", "2026-03-10"}});
  EXPECT_EQ(r.value["currency"], "RON");
  r = b.add({{"invoiceId", blank}, {"companyId", b.co}, {"amount", "1"}, {"paidAt", "2026-03-10"}, {"currency", "usd"}});
  EXPECT_EQ(b.err(r), validation("Moneda plății (usd) diferă de moneda facturii (RON) — introduceți suma în moneda "
                                 "facturii."));
  EXPECT_EQ(b.count("payments"), 3);
}

// ---- locks, deletes and the journal --------------------------------------------

TEST(PaymentLocks, ALockedMonthRefusesAddAndDeleteOnBothSides) {
  Books b;
  const std::string inv = b.invoice();
  const std::string ri = b.received();
  const std::string issued = b.pay(inv, "10", "2026-03-10")["id"];
  auto rp = b.add({{"receivedInvoiceId", ri}, {"companyId", b.co}, {"amount", "10"}, {"paidAt", "2026-03-11"}},
                  "add_received_payment");
  ASSERT_TRUE(rp.ok) << compact(rp.value);
  const std::string received = rp.value["id"];
  EXPECT_EQ(rp.value.begin().value(), received);
  EXPECT_EQ(std::next(rp.value.begin()).key(), "receivedInvoiceId");
  b.generate_ledger("2026-03-01", "2026-03-31");
  const std::string journals = "SELECT group_concat(source_type, ' ') FROM (SELECT source_type FROM gl_journal ORDER BY source_type)";
  ASSERT_EQ(q_text(b.t, journals), "INVOICE PAYMENT RECEIVED_INVOICE RECEIVED_PAYMENT");
  const auto invoice_lines = q_int(b.t, "SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
                                        "WHERE j.source_type IN ('INVOICE', 'RECEIVED_INVOICE')");

  ASSERT_EQ(b.lock("2026-03"), "null");
  EXPECT_EQ(b.err(b.add({{"invoiceId", inv}, {"companyId", b.co}, {"amount", "1"}, {"paidAt", "2026-03-31"}})),
            validation(add_locked("2026-03")));
  EXPECT_EQ(b.err(b.add({{"receivedInvoiceId", ri}, {"companyId", b.co}, {"amount", "1"}, {"paidAt", "2026-03-01"}},
                        "add_received_payment")),
            validation(add_locked("2026-03")));
  EXPECT_EQ(b.t.call_text("delete_payment", {{"paymentId", issued}, {"companyId", b.co}}),
            validation(delete_locked("2026-03")));
  EXPECT_EQ(b.t.call_text("delete_received_payment", {{"id", received}, {"companyId", b.co}}),
            validation(delete_locked("2026-03")));
  EXPECT_EQ(b.count("payments") + b.count("received_invoice_payments"), 2);
  EXPECT_EQ(b.count("gl_journal"), 4);

  ASSERT_EQ(b.t.call_text("unlock_period", {{"companyId", b.co}, {"period", "2026-03"}}), "null");
  // Another company's id is not found; the payment's own is deleted with its journal only.
  EXPECT_EQ(b.t.call_text("delete_payment", {{"paymentId", issued}, {"companyId", b.other}}), kNotFound);
  EXPECT_EQ(b.t.call_text("delete_received_payment", {{"id", issued}, {"companyId", b.co}}), kNotFound);
  EXPECT_EQ(b.t.call_text("delete_payment", {{"paymentId", issued}, {"companyId", b.co}}), "null");
  EXPECT_EQ(b.t.call_text("delete_payment", {{"paymentId", issued}, {"companyId", b.co}}), kNotFound);
  EXPECT_EQ(b.t.call_text("delete_received_payment", {{"id", received}, {"companyId", b.co}}), "null");
  EXPECT_EQ(b.count("payments") + b.count("received_invoice_payments"), 0);
  EXPECT_EQ(q_text(b.t, journals), "INVOICE RECEIVED_INVOICE");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry"), invoice_lines);
}

TEST(PaymentLocks, TheMonthOfAJournalDatedElsewhereIsCheckedToo) {
  Books b;
  const std::string inv = b.invoice();
  const std::string id = b.pay(inv, "10", "2026-04-02")["id"];
  b.journal("PAYMENT", id, "2026-03-31");
  ASSERT_EQ(b.lock("2026-03"), "null");
  EXPECT_EQ(b.t.call_text("delete_payment", {{"paymentId", id}, {"companyId", b.co}}),
            validation(delete_locked("2026-03")));
  EXPECT_EQ(b.count("payments"), 1);
  EXPECT_EQ(b.count("gl_journal"), 1);
}

TEST(PaymentLocks, TheRoutinesRunOnACallersTransactionAndRefuseOutsideOne) {
  Books b;
  const std::string inv = b.invoice();
  payments::AddPaymentArgs a;
  a.invoice_id = inv;
  a.company_id = b.co;
  a.amount = "25";
  a.paid_at = "2026-03-05";
  {
    auto c = b.t.pool().acquire();
    EXPECT_THROW(payments::insert_payment(*c, a), db::Error);
    db::Transaction tx(*c);
    const auto p = payments::insert_payment(*c, a);
    payments::delete_payment_with_journal(*c, p.id, b.co);
    payments::insert_payment(*c, a);
    tx.rollback();
  }
  EXPECT_EQ(b.count("payments"), 0);
}

// ---- lists and summaries ---------------------------------------------------------

TEST(PaymentLists, LatestDateFirstAndEmptyForStrangers) {
  Books b;
  const std::string inv = b.invoice();
  b.pay(inv, "1", "2026-03-01");
  b.pay(inv, "2", "2026-03-15");
  b.pay(inv, "3", "2026-02-28");
  auto r = b.t.call("list_payments", {{"invoiceId", inv}, {"companyId", b.co}});
  ASSERT_TRUE(r.ok);
  std::string dates;
  for (auto& p : r.value) dates += p["paidAt"].get<std::string>() + " ";
  EXPECT_EQ(dates, "2026-03-15 2026-03-01 2026-02-28 ");
  EXPECT_EQ(b.t.call_text("list_payments", {{"invoiceId", inv}, {"companyId", b.other}}), kNotFound);
  EXPECT_EQ(b.t.call_text("list_payments", {{"invoiceId", "nu-exista"}, {"companyId", b.co}}), "[]");
  EXPECT_EQ(b.t.call_text("list_received_payments", {{"receivedInvoiceId", inv}, {"companyId", b.co}}), "[]");
}

TEST(PaymentSummaries, PaidSumsRoundOnceAndTheStatusFollowsTheRoundedValues) {
  Books b;
  struct Case {
    std::string total;
    std::vector<std::string> amounts;  // typed, or stored as they are (rows of earlier versions)
    std::string paid, status;
  };
  const std::vector<Case> cases = {
      {"100.00", {}, "0", "UNPAID"},
      {"150.50", {"100", "50.5"}, "150.5", "PAID"},
      {"200.00", {"100.00", "50.50"}, "150.50", "PARTIAL"},
      {"1190.00", {"500", "690.00", "10"}, "1200.00", "PAID"},
      {"100.00", {"99.995"}, "100.00", "PAID"},
      {"100.00", {"99.994"}, "99.99", "PARTIAL"},
      {"100.005", {"100.00"}, "100.00", "PARTIAL"},
      {"-50.00", {}, "0", "UNPAID"},
      {"-50.00", {"5"}, "5", "PAID"},
      {"abc", {"5"}, "5", "PAID"},
      {"100.00", {" 40.00 ", "x"}, "40.00", "PARTIAL"},
  };
  // What the commands take is made by them; a total or an amount they refuse
  // (a third decimal, a word, blanks, a negative total) is a row of an
  // earlier version, written as it is.
  const std::regex typed(R"(\d+(\.\d{1,2})?)");
  std::vector<std::string> ids;
  int n = 0;
  for (const auto& c : cases) {
    const bool plain = std::regex_match(c.total, typed);
    ids.push_back(b.invoice(plain ? c.total : "100.00"));
    if (!plain) exec(b.t, "UPDATE invoices SET total_amount = '" + c.total + "' WHERE id = '" + ids.back() + "'");
    for (const auto& a : c.amounts) {
      ++n;
      const std::string date = "2026-03-0" + std::to_string(n % 9 + 1);
      if (std::regex_match(a, typed))
        b.pay(ids.back(), a, date);
      else
        exec(b.t, "INSERT INTO payments (id, invoice_id, company_id, amount, paid_at) VALUES ('p-" + std::to_string(n) +
                      "', '" + ids.back() + "', '" + b.co + "', '" + a + "', '" + date + "')");
    }
  }
  auto list = b.t.call("list_payment_summaries", {{"companyId", b.co}});
  ASSERT_TRUE(list.ok);
  ASSERT_EQ(list.value.size(), cases.size());
  std::map<std::string, Json> by_id;
  for (auto& s : list.value) by_id[s["invoiceId"]] = s;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    auto one = b.t.call("get_payment_summary", {{"invoiceId", ids[i]}, {"companyId", b.co}});
    ASSERT_TRUE(one.ok);
    // The total as the invoice stores it (the commands keep "100" for 100.00).
    const std::string total = q_text(b.t, "SELECT total_amount FROM invoices WHERE id = '" + ids[i] + "'");
    EXPECT_EQ(*support::Decimal::parse(total), support::Decimal::parse(c.total).value_or(*support::Decimal::parse(total))) << i;
    for (const Json& s : {by_id[ids[i]], one.value}) {
      EXPECT_EQ(s["totalAmount"], total) << i;
      EXPECT_EQ(s["paidAmount"], c.paid) << i;
      EXPECT_EQ(s["paymentStatus"], c.status) << i;
      EXPECT_EQ(s["payments"].size(), c.amounts.size()) << i;
    }
    // The list and the single summary answer the same record, byte for byte.
    EXPECT_EQ(compact(by_id[ids[i]]), compact(one.value)) << i;
  }
  EXPECT_EQ(b.t.call_text("list_payment_summaries", {{"companyId", "fara-facturi"}}), kNotFound);
  EXPECT_EQ(b.t.call_text("get_payment_summary", {{"invoiceId", ids[0]}, {"companyId", b.other}}), kNotFound);

  // A list's page asks for its rows only: the same records, of those ids
  // alone (an unknown id and a repeated one add nothing; another company's
  // invoices are not found there).
  const Json page = Json::array({ids[3], ids[1], "nu-exista", ids[1]});
  auto some = b.t.call("list_payment_summaries", {{"companyId", b.co}, {"invoiceIds", page}});
  ASSERT_TRUE(some.ok);
  ASSERT_EQ(some.value.size(), 2u);
  for (const auto& s : some.value) EXPECT_EQ(compact(s), compact(by_id[s["invoiceId"]]));
  EXPECT_EQ(b.t.call_text("list_payment_summaries", {{"companyId", b.other}, {"invoiceIds", page}}), kNotFound);
  EXPECT_EQ(b.t.call_text("list_payment_summaries", {{"companyId", b.co}, {"invoiceIds", Json::array()}}), "[]");
  EXPECT_EQ(b.t.call("list_payment_summaries", {{"companyId", b.co}, {"invoiceIds", nullptr}}).value.size(),
            cases.size());

  // The invoice list carries each row's status as its summary gives it, on a
  // page as on the whole list.
  for (const std::int64_t limit : {std::int64_t{1000}, std::int64_t{3}}) {
    auto rows = b.t.call("list_invoices", {{"filter", {{"companyId", b.co}, {"page", {{"offset", 0}, {"limit", limit}}}}}});
    ASSERT_TRUE(rows.ok);
    ASSERT_EQ(rows.value["items"].size(), std::min<std::size_t>(cases.size(), limit));
    for (const auto& row : rows.value["items"])
      EXPECT_EQ(row["paymentStatus"], by_id[row["id"].get<std::string>()]["paymentStatus"]) << row["fullNumber"];
  }
}

// The payments screen's "collected" card reads one figure instead of every
// invoice's summary: each invoice's paid sum as its summary rounds it (once
// per invoice), in lei as it stands or at a foreign invoice's own rate; a
// foreign invoice without a rate is named apart; unpaid invoices and another
// company's payments count nowhere.
TEST(PaymentSummaries, TheCollectedTotalIsEveryInvoicesPaidSumInLei) {
  Books b;
  EXPECT_EQ(b.t.call_text("get_payments_collected", {{"companyId", b.co}}), R"({"collected":"0.00","withoutRate":[]})");
  const std::string part = b.invoice("100.00");
  b.pay(part, "30");
  const Json half = b.pay(part, "20.50");
  b.pay(b.invoice("200.00"), "200.00");
  b.invoice("75.00");  // not paid
  // Three payments of 0.10 EUR at 4.9765: 0.30 EUR is 1.49 lei (each alone would round to 0.50).
  const std::string eur = b.invoice("100.00", "EUR");
  for (int i = 0; i < 3; ++i) b.pay(eur, "0.10");
  // An invoice of an earlier version stored without its rate.
  const std::string unrated = b.invoice("100.00", "EUR");
  b.pay(unrated, "5.00");
  exec(b.t, "UPDATE invoices SET exchange_rate = NULL WHERE id = '" + unrated + "'");
  // Two payments of an earlier version with a third decimal, which no command takes and the move of the
  // amounts to exact texts left in the payments as they were: a row of an old file, written as it is.
  // 0.010 together, one ban (each alone would round to one).
  const std::string legacy = b.invoice("10.00");
  for (const char* id : {"p-old-1", "p-old-2"})
    exec(b.t, std::string("INSERT INTO payments (id, invoice_id, company_id, amount, paid_at) VALUES ('") + id + "', '" +
                  legacy + "', '" + b.co + "', '0.005', '2026-03-10')");
  const std::string theirs = b.invoice("500.00", "RON", b.other);
  ASSERT_TRUE(b.add({{"invoiceId", theirs}, {"companyId", b.other}, {"amount", "500"}, {"paidAt", "2026-03-10"}}).ok);

  const Json got = b.ok("get_payments_collected", {{"companyId", b.co}});
  EXPECT_EQ(got["collected"], "252.00");
  EXPECT_EQ(got["withoutRate"], Json::array({unrated}));
  EXPECT_EQ(b.ok("get_payments_collected", {{"companyId", b.other}})["collected"], "500.00");
  EXPECT_EQ(b.t.call_text("get_payments_collected", {{"companyId", "fara-facturi"}}), kNotFound);
  // The lei sum the payments' writes keep follows a removed payment; a plain
  // amount it leaves out (an earlier version's blanks around it) is counted
  // with the rest.
  ASSERT_TRUE(b.t.call("delete_payment", {{"paymentId", half["id"]}, {"companyId", b.co}}).ok);
  EXPECT_EQ(b.ok("get_payments_collected", {{"companyId", b.co}})["collected"], "231.50");
  exec(b.t, "INSERT INTO payments (id, invoice_id, company_id, amount, paid_at) VALUES ('p-old-3', '" + legacy + "', '" +
                b.co + "', ' 1.25 ', '2026-03-10')");
  EXPECT_EQ(b.ok("get_payments_collected", {{"companyId", b.co}})["collected"], "232.75");
}

TEST(PaymentSummaries, AReceivedTotalStoredWithABlankIsStillItsAmount) {
  Books b;
  const std::string ri = b.received("250.00");
  exec(b.t, "UPDATE received_invoices SET total_amount = ' 250.00' WHERE id = '" + ri + "'");  // an earlier version's row
  auto r = b.add({{"receivedInvoiceId", ri}, {"companyId", b.co}, {"amount", "100"}, {"paidAt", "2026-03-10"}},
                 "add_received_payment");
  ASSERT_TRUE(r.ok);
  auto s = b.t.call("get_received_payment_summary", {{"receivedInvoiceId", ri}, {"companyId", b.co}});
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(compact(s.value), R"({"receivedInvoiceId":")" + ri +
                                  R"(","totalAmount":" 250.00","paidAmount":"100","paymentStatus":"PARTIAL","payments":[)" +
                                  compact(r.value) + "]}");
  EXPECT_EQ(b.t.call_text("get_received_payment_summary", {{"receivedInvoiceId", ri}, {"companyId", b.other}}),
            kNotFound);
}

// ---- the payment order -----------------------------------------------------------

TEST(PaymentOrder, NumberWordsReferenceAndBanksOfASupplierPayment) {
  Books b;
  b.ok("update_company", {{"id", b.co}, {"input", {{"iban", "RO66BACX0000001234567890"}, {"bankName", "Banca Mea"}}}});
  const std::string ri = b.received("1234.56", "F", "123");
  auto r = b.add({{"receivedInvoiceId", ri}, {"companyId", b.co}, {"amount", "1234.56"}, {"paidAt", "2026-03-14"},
                  {"notes", "rest"}},
                 "add_received_payment");
  ASSERT_TRUE(r.ok);
  const std::string id = r.value["id"];
  const Json args = {{"args", {{"paymentId", id}, {"companyId", b.co}}}};
  auto o = b.t.call("get_ordin_plata_data", args);
  ASSERT_TRUE(o.ok) << compact(o.value);
  std::string last8;
  for (auto it = id.rbegin(); it != id.rend() && last8.size() < 8; ++it)
    if (*it != '-') last8.insert(last8.begin(), static_cast<char>(std::toupper(*it)));
  EXPECT_EQ(compact(o.value),
            R"({"opNumber":")" + last8 +
                R"(","issueDate":"2026-03-14","platitorName":"Firma Mea SRL","platitorCui":"RO12345674",)"
                R"("platitorIban":"RO66BACX0000001234567890","platitorBanca":"Banca Mea","beneficiarName":"Furnizor SRL",)"
                R"("beneficiarCui":"RO16341004","beneficiarIban":"RO49AAAA1B31007593840000","beneficiarBanca":"Banca X",)"
                R"("amount":"1234.56","currency":"RON","amountWords":"O mie două sute treizeci și patru de lei și 56 de bani",)"
                R"("reference":"Plată factură F-123","notes":"rest"})");  // the supplier's number as written

  // Two payments made within the same weeks get different numbers.
  auto r2 = b.add({{"receivedInvoiceId", ri}, {"companyId", b.co}, {"amount", "1"}, {"paidAt", "2026-03-14"},
                   {"reference", " OP 7 "}},
                  "add_received_payment");
  auto o2 = b.t.call("get_ordin_plata_data", {{"args", {{"paymentId", r2.value["id"]}, {"companyId", b.co}}}});
  EXPECT_NE(o2.value["opNumber"], o.value["opNumber"]);
  EXPECT_EQ(o2.value["reference"], " OP 7 ");

  const std::string eur = b.received("10.00", "", "77", "EUR");
  auto r3 = b.add({{"receivedInvoiceId", eur}, {"companyId", b.co}, {"amount", "10"}, {"paidAt", "2026-03-14"}},
                  "add_received_payment");
  auto o3 = b.t.call("get_ordin_plata_data", {{"args", {{"paymentId", r3.value["id"]}, {"companyId", b.co}}}});
  EXPECT_EQ(o3.value["amountWords"], "");
  EXPECT_EQ(o3.value["currency"], "EUR");
  EXPECT_EQ(o3.value["reference"], "Plată factură 77");

  // Not a received payment of an active company: not found.
  const std::string issued = b.pay(b.invoice(), "5")["id"];
  EXPECT_EQ(b.t.call_text("get_ordin_plata_data", {{"args", {{"paymentId", issued}, {"companyId", b.co}}}}),
            kNotFound);
  b.ok("update_company", {{"id", b.co}, {"input", {{"isActive", false}}}});
  EXPECT_EQ(b.t.call_text("get_ordin_plata_data", args), kNotFound);
}

// ---- roles ------------------------------------------------------------------------

TEST(PaymentRoles, AViewerListsAnOperatorAddsOnlyAnAccountantDeletes) {
  Books b;
  const std::string inv = b.invoice();
  const std::string id = b.pay(inv, "5")["id"];
  const Json add = {{"args", {{"invoiceId", inv}, {"companyId", b.co}, {"amount", "1"}, {"paidAt", "2026-03-10"}}}};
  b.t.sign_in("viewer");
  EXPECT_NE(b.t.call_text("list_payments", {{"invoiceId", inv}, {"companyId", b.co}}), R"("FORBIDDEN")");
  EXPECT_EQ(b.t.call_text("add_payment", add), R"("FORBIDDEN")");
  b.t.sign_in("operator");
  EXPECT_TRUE(b.t.call("add_payment", add).ok);
  EXPECT_EQ(b.t.call_text("delete_payment", {{"paymentId", id}, {"companyId", b.co}}), R"("FORBIDDEN")");
  b.t.sign_in("contabil");
  EXPECT_EQ(b.t.call_text("delete_payment", {{"paymentId", id}, {"companyId", b.co}}), "null");
}

// ---- a lock racing the payments of its month -----------------------------------

TEST(PaymentConcurrency, NoPaymentOfALockedMonthIsStoredAfterTheLockCommits) {
  Books b;
  const std::string inv = b.invoice();
  constexpr int kPayments = 50;
  std::atomic<int> go{0}, refused{0}, other_error{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kPayments; ++i)
    threads.emplace_back([&, i] {
      while (go.load() == 0) std::this_thread::yield();
      auto r = b.t.call("add_payment", {{"args", {{"invoiceId", inv}, {"companyId", b.co}, {"amount", "1.25"},
                                                  {"paidAt", "2026-03-" + std::string(i % 28 < 9 ? "0" : "") +
                                                                 std::to_string(i % 28 + 1)}}}});
      if (!r.ok) (compact(r.value) == validation(add_locked("2026-03")) ? refused : other_error)++;
    });
  go = 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  ASSERT_EQ(b.lock("2026-03"), "null");
  const std::int64_t at_lock = b.count("payments");
  for (auto& th : threads) th.join();
  EXPECT_EQ(other_error.load(), 0);
  EXPECT_EQ(b.count("payments"), at_lock);
  EXPECT_EQ(at_lock + refused.load(), kPayments);
  std::printf("stored before the lock: %lld, refused after it: %d\n", static_cast<long long>(at_lock), refused.load());
}

TEST(PaymentSummaries, TheListReadsOddRowsLenientlyWhereTheSingleSummaryRefuses) {
  Books b;
  const std::string inv = b.invoice("100.00");
  // A row written by hand: amount and method bytes rather than text, the time a word.
  exec(b.t, "INSERT INTO payments (id, invoice_id, company_id, amount, paid_at, method, created_at) VALUES "
            "('p-old', '" + inv + "', '" + b.co + "', X'3132', '2025-01-02', X'07', 'ieri')");
  auto list = b.t.call("list_payment_summaries", {{"companyId", b.co}});
  ASSERT_TRUE(list.ok) << compact(list.value);
  EXPECT_EQ(compact(list.value[0]["payments"][0]),
            R"({"id":"p-old","invoiceId":")" + inv + R"(","companyId":")" + b.co +
                R"(","amount":"0","currency":"RON","paidAt":"2025-01-02","method":"transfer","reference":null,"notes":null,"createdAt":0})");
  EXPECT_EQ(list.value[0]["paymentStatus"], "UNPAID");
  EXPECT_EQ(b.t.call_text("get_payment_summary", {{"invoiceId", inv}, {"companyId", b.co}}), fixture::kDatabase);
}
