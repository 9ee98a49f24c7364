// Exchange rates typed by a person, held to the BNR rate of their day. The law
// values an operation in a foreign currency at the BNR's rate (Cod fiscal art.
// 290), so ten times it, or a tenth, books a plainly wrong result: 49,770.00
// lei of sales for 1,000 EUR, a gain of tens of thousands on 765 for a
// payment. Such a rate is refused before anything is stored; one a few
// percent off (a bank's own rate, the day before) is asked about, and kept
// once the user confirms it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "commands/door.h"
#include "fakes/anaf_fake.h"
#include "fakes/bnr_fake.h"
#include "fx/document_rate.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fakes::FakeBnr;
using fixture::q_text;
using fixture::TestApp;

namespace {

// A year of the euro at 4.9771 lei and the dollar at 4.30, as BNR publishes them.
void publish(books::Books& b) {
  auto& bnr = b.bnr();
  const std::vector<FakeBnr::Rate> rates = {{"EUR", "4.9771"}, {"USD", "4.3000"}};
  bnr.set_document(FakeBnr::archive_path(2026),
                   FakeBnr::archive_xml(FakeBnr::weekdays(2026, rates, "2026-01-05", "2026-12-14")));
  bnr.set_document(FakeBnr::daily_path(), FakeBnr::daily_xml({"2026-12-15", rates}));
}

std::string message(const cmd::Reply& r) {
  if (r.ok) return "ok";
  return r.value.is_object() ? r.value.value("message", r.value.dump()) : r.value.dump();
}

const std::string kInvalid = "Date invalide: ";

// Every table's row count, as one text: what any write would change.
std::string counts(TestApp& t) {
  std::string sql;
  {
    auto c = t.pool().acquire();
    auto st = c->prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (st.step()) {
      if (!sql.empty()) sql += " || ',' || ";
      sql += "(SELECT count(*) FROM \"" + st.get_text(0) + "\")";
    }
  }
  return q_text(t, "SELECT " + sql);
}

// The lines of the journals of a document: "account debit/credit", in order.
std::string journal_of(TestApp& t, const std::string& source_id) {
  return q_text(t, "SELECT group_concat(line, ' | ') FROM (SELECT e.account_code || ' ' || e.debit || '/' || e.credit "
                   "AS line FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_id = '" + source_id +
                   "' ORDER BY e.record_id)");
}

}  // namespace

TEST(TypedRates, AnInvoicesRateIsHeldToTheBnrRateOfItsIssueDay) {
  books::Books b;
  publish(b);
  const Json input = b.invoice().line("Servicii", "1000.00", "21").currency("EUR").date("2026-03-10").input();
  auto create = [&](const Json& rate, bool confirm = false) {
    Json in = input;
    in["exchangeRate"] = rate;
    Json args = {{"input", in}};
    if (confirm) args["confirmRate"] = true;
    return b.t.call("create_invoice_draft", args);
  };
  const std::string before = counts(b.t);
  const std::string ten_times = kInvalid +
      "Cursul de schimb: 49.77 lei pentru 1 EUR nu este un curs plauzibil — cursul BNR din 2026-03-10 este 4.9771, "
      "iar cursul unui document nu se abate de la el cu mai mult de 20 % (aici 900 %).";
  EXPECT_EQ(message(create(49.77)), ten_times);
  // A yes to the question does not pass a rate no bank gives.
  EXPECT_EQ(message(create(49.77, true)), ten_times);
  EXPECT_EQ(message(create(0.5)),
            kInvalid + "Cursul de schimb: 0.5 lei pentru 1 EUR nu este un curs plauzibil — cursul BNR din 2026-03-10 "
                       "este 4.9771, iar cursul unui document nu se abate de la el cu mai mult de 20 % (aici 90 %).");
  // 5.25 lies 5.5 % from the BNR's: a bank's rate perhaps, asked about, stored once confirmed.
  const std::string asked = kInvalid +
      "Cursul de schimb: 5.25 lei pentru 1 EUR se abate cu 5,5 % de la cursul BNR din 2026-03-10 (4.9771). " +
      fx::kRateConfirmText;
  EXPECT_EQ(message(create(5.25)), asked);
  EXPECT_EQ(counts(b.t), before) << "a refused or unconfirmed rate stored something";
  const auto confirmed = create(5.25, true);
  ASSERT_TRUE(confirmed.ok) << compact(confirmed.value);
  EXPECT_EQ(confirmed.value["exchangeRate"], 5.25);
  // Saved again as it stands, the confirmed draft is not asked about again; moved to another day it is.
  Json same = input;
  same["exchangeRate"] = 5.25;
  const auto resave = [&](const Json& in) {
    return b.t.call("update_invoice_draft", {{"id", confirmed.value["id"]}, {"companyId", b.co}, {"input", in}});
  };
  EXPECT_EQ(message(resave(same)), "ok");
  same["issueDate"] = "2026-03-11";
  same["dueDate"] = "2026-04-30";
  EXPECT_EQ(message(resave(same)),
            kInvalid + "Cursul de schimb: 5.25 lei pentru 1 EUR se abate cu 5,5 % de la cursul BNR din 2026-03-11 (4.9771). " +
                fx::kRateConfirmText);

  // 4.98 is taken as it is, and books what the law says: 1,000.00 EUR × 4.98
  // = 4,980.00 lei of sales and 210.00 EUR × 4.98 = 1,045.80 lei of VAT (Cod
  // fiscal art. 290: the base in lei at the rate of the operation's day).
  const auto taken = create(4.98);
  ASSERT_TRUE(taken.ok) << compact(taken.value);
  const std::string id = taken.value["id"];
  // Edited to ten times the BNR's, the draft keeps its own.
  Json edited = input;
  edited["exchangeRate"] = 49.77;
  EXPECT_EQ(message(b.t.call("update_invoice_draft", {{"id", id}, {"companyId", b.co}, {"input", edited}})), ten_times);
  EXPECT_EQ(q_text(b.t, "SELECT CAST(exchange_rate AS TEXT) FROM invoices WHERE id = '" + id + "'"), "4.98");
  b.mark_validated(id);
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(journal_of(b.t, id), "4111 6025.80/0.00 | 707 0.00/4980.00 | 4427 0.00/1045.80");
}

TEST(TypedRates, APaymentTakesItsBanksRateWithinTheSpreadAndNoFurther) {
  books::Books b;
  publish(b);
  // 1,210.00 EUR of each side at the BNR's 4.9771: 6,022.29 lei.
  const std::string sold = b.invoice().line("Servicii", "1000.00", "21").currency("EUR", "4.9771").date("2026-03-10").marked();
  const std::string bought =
      b.received().from("RO16341004", "Furnizor SRL").currency("EUR", "4.9771").line("Marfă", "1000.00").date("2026-03-05").make();
  auto pay = [&](bool received, const Json& rate, bool confirm = false) {
    Json a = {{received ? "receivedInvoiceId" : "invoiceId", received ? bought : sold},
              {"companyId", b.co}, {"amount", "1210.00"}, {"paidAt", "2026-03-16"}, {"method", "transfer"},
              {"exchangeRate", rate}};
    Json args = {{"args", a}};
    if (confirm) args["confirmRate"] = true;
    return b.t.call(received ? "add_received_payment" : "add_payment", args);
  };
  const std::string before = counts(b.t);
  for (const bool received : {false, true}) {
    SCOPED_TRACE(received ? "supplier" : "customer");
    EXPECT_EQ(message(pay(received, 49.77)),
              kInvalid + "Cursul de schimb: 49.77 lei pentru 1 EUR nu este un curs plauzibil — cursul BNR din "
                         "2026-03-16 este 4.9771, iar cursul băncii la o plată nu se abate de la el cu mai mult de "
                         "30 % (aici 900 %).");
    // 5.30 is 6.5 % off: a bank could, but it is asked about.
    EXPECT_EQ(message(pay(received, 5.30)),
              kInvalid + "Cursul de schimb: 5.3 lei pentru 1 EUR se abate cu 6,5 % de la cursul BNR din 2026-03-16 "
                         "(4.9771). " + fx::kRateConfirmText);
  }
  EXPECT_EQ(counts(b.t), before) << "a refused or unconfirmed payment stored something";
  // The bank's 5.02 against the BNR's 4.9771 is its spread: taken as it is.
  const auto in = pay(false, 5.02), out = pay(true, 5.02);
  ASSERT_TRUE(in.ok) << compact(in.value);
  ASSERT_TRUE(out.ok) << compact(out.value);
  b.generate_ledger("2026-03-01", "2026-03-31");
  // 1,210.00 EUR × 5.02 = 6,074.20 lei against the 6,022.29 booked: 51.91 lei
  // of exchange difference (Cod fiscal art. 290 books the invoice at its day's
  // rate; the settlement's difference goes to 765 for a receivable, 665 for a payable).
  EXPECT_EQ(journal_of(b.t, in.value["id"]), "5124 6074.20/0.00 | 4111 0.00/6022.29 | 765 0.00/51.91");
  EXPECT_EQ(journal_of(b.t, out.value["id"]), "401 6022.29/0.00 | 5124 0.00/6074.20 | 665 51.91/0.00");
}

TEST(TypedRates, AnOrdersAndAQuotesRateIsAFigureTheBooksCanComputeWith) {
  books::Books b;
  publish(b);
  const Json line = {{"name", "Servicii"}, {"quantity", 1}, {"unitPrice", 100}, {"vatRate", 21}, {"vatCategory", "S"}};
  struct Doc {
    const char *create, *update, *date_key, *table;
  } docs[] = {{"create_order", "update_order", "orderDate", "orders"}, {"create_quote", "update_quote", "issueDate", "quotes"}};
  for (const auto& d : docs) {
    SCOPED_TRACE(d.create);
    auto fields = [&](const std::string& rate) {
      return Json{{d.date_key, "2026-03-10"}, {"currency", "EUR"}, {"exchangeRate", rate}, {"lines", Json::array({line})}};
    };
    auto create = [&](const std::string& rate) {
      Json a = fields(rate);
      a["companyId"] = b.co;
      return b.t.call(d.create, {{"args", a}});
    };
    const std::string before = counts(b.t);
    for (const char* bad : {"NaN", "1e-9", "abc", "4,9771", "Infinity"})
      EXPECT_EQ(message(create(bad)),
                kInvalid + "Cursul de schimb: '" + bad + "' nu este un curs — scrieți-l ca 4.9750.");
    EXPECT_EQ(message(create("49.771")),
              kInvalid + "Cursul de schimb: 49.771 lei pentru 1 EUR nu este un curs plauzibil — cursul BNR din "
                         "2026-03-10 este 4.9771, iar cursul unui document nu se abate de la el cu mai mult de 20 % "
                         "(aici 900 %).");
    EXPECT_EQ(counts(b.t), before);
    // A rate that reads is kept as its text, as written.
    const auto made = create("4.9750");
    ASSERT_TRUE(made.ok) << compact(made.value);
    EXPECT_EQ(made.value["exchangeRate"], "4.9750");
    const std::string id = made.value["id"];
    EXPECT_EQ(message(b.t.call(d.update, {{"id", id}, {"companyId", b.co}, {"input", fields("NaN")}})),
              kInvalid + "Cursul de schimb: 'NaN' nu este un curs — scrieți-l ca 4.9750.");
    EXPECT_EQ(q_text(b.t, std::string("SELECT exchange_rate FROM ") + d.table + " WHERE id = '" + id + "'"), "4.9750");
  }
}

// Every command that takes a typed rate, through the dispatcher: ten times
// and a tenth of the day's BNR rate, texts that are no figure and a figure
// below any rate are refused with every table as it was; a rate 6.5 % off
// is asked about and taken with the user's yes.
TEST(TypedRates, EveryCommandThatTakesATypedRateRefusesWhatNoBankGivesAndAsksAboutWhatFewDo) {
  books::Books b;
  publish(b);
  const std::string draft = b.invoice().line("Servicii", "100.00").currency("EUR", "4.9771").date("2026-03-10").draft();
  const std::string sold = b.invoice().line("Servicii", "100.00").currency("EUR", "4.9771").date("2026-03-10").marked();
  const std::string bought =
      b.received().from("RO16341004", "Furnizor SRL").currency("EUR", "4.9771").line("Marfă", "100.00").date("2026-03-05").make();
  const std::string stocked = b.product().name("Piesă").make();
  const Json line = {{"name", "Servicii"}, {"quantity", 1}, {"unitPrice", 100}, {"vatRate", 21}, {"vatCategory", "S"}};
  const Json order_fields = {{"orderDate", "2026-03-10"}, {"currency", "EUR"}, {"lines", Json::array({line})}};
  const Json quote_fields = {{"issueDate", "2026-03-10"}, {"currency", "EUR"}, {"lines", Json::array({line})}};
  auto with_company = [&](Json j) {
    j["companyId"] = b.co;
    return j;
  };
  const std::string order = b.ok("create_order", {{"args", with_company(order_fields)}})["id"];
  const std::string quote = b.ok("create_quote", {{"args", with_company(quote_fields)}})["id"];
  const Json invoice_input = b.invoice().line("Servicii", "100.00").currency("EUR").date("2026-03-10").input();
  Json aviz_input = b.aviz().line(stocked, "1", "20").date("2026-03-12").input();
  aviz_input["currency"] = "EUR";
  auto at = [](Json tree, const std::string& key, const Json& v) {
    tree[key] = v;
    return tree;
  };
  auto payment = [&](const char* key, const std::string& id, const Json& rate) {
    return Json{{"args", {{key, id}, {"companyId", b.co}, {"amount", "10.00"}, {"paidAt", "2026-03-16"},
                          {"method", "transfer"}, {"exchangeRate", rate}}}};
  };
  struct Command {
    const char* name;
    bool text;  // the rate is kept as its text
    std::function<Json(const Json&)> args;
  };
  const std::vector<Command> commands = {
      {"create_invoice_draft", false, [&](const Json& r) { return Json{{"input", at(invoice_input, "exchangeRate", r)}}; }},
      {"update_invoice_draft", false,
       [&](const Json& r) { return Json{{"id", draft}, {"companyId", b.co}, {"input", at(invoice_input, "exchangeRate", r)}}; }},
      {"set_received_exchange_rate", false,
       [&](const Json& r) { return Json{{"receivedInvoiceId", bought}, {"companyId", b.co}, {"exchangeRate", r}}; }},
      {"add_payment", false, [&](const Json& r) { return payment("invoiceId", sold, r); }},
      {"add_received_payment", false, [&](const Json& r) { return payment("receivedInvoiceId", bought, r); }},
      {"create_order", true, [&](const Json& r) { return Json{{"args", at(with_company(order_fields), "exchangeRate", r)}}; }},
      {"update_order", true,
       [&](const Json& r) { return Json{{"id", order}, {"companyId", b.co}, {"input", at(order_fields, "exchangeRate", r)}}; }},
      {"create_quote", true, [&](const Json& r) { return Json{{"args", at(with_company(quote_fields), "exchangeRate", r)}}; }},
      {"update_quote", true,
       [&](const Json& r) { return Json{{"id", quote}, {"companyId", b.co}, {"input", at(quote_fields, "exchangeRate", r)}}; }},
      {"create_aviz", false, [&](const Json& r) { return Json{{"input", at(aviz_input, "exchangeRate", r)}}; }},
  };
  // Every command that declares a typed rate is among them.
  for (const auto& name : cmd::door::declared_commands())
    for (const auto& a : cmd::door::args_of(name))
      if (a.kind == cmd::door::Kind::Rate)
        EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [&](const Command& c) { return name == c.name; }))
            << name << " " << a.path << " takes a typed rate the BNR rate of its day does not hold here";
  auto figure = [](const Command& c, const char* text) { return c.text ? Json(text) : Json(std::stod(text)); };
  const std::string before = counts(b.t);
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    for (const Json& bad : {figure(c, "49.771"), figure(c, "0.49771"), Json("NaN"), Json("1e-9"), Json(1e-9)}) {
      const auto r = b.t.call(c.name, c.args(bad));
      EXPECT_FALSE(r.ok) << bad.dump();
      if (c.text == bad.is_string()) {
        // Refused by name, by the door or against the BNR rate.
        EXPECT_EQ(r.value.is_object() ? r.value.value("kind", "") : r.value.dump(), "Validation") << bad.dump();
        EXPECT_NE(message(r).find("Cursul de schimb"), std::string::npos) << bad.dump() << ": " << message(r);
      } else {
        // A text where the command takes a number, or the other way: the argument decoding's own refusal.
        EXPECT_NE(message(r).find("invalid type"), std::string::npos) << bad.dump() << ": " << message(r);
      }
    }
    const auto asked = b.t.call(c.name, c.args(figure(c, "5.30")));
    EXPECT_FALSE(asked.ok);
    EXPECT_TRUE(message(asked).ends_with(fx::kRateConfirmText)) << message(asked);
  }
  EXPECT_EQ(counts(b.t), before) << "a refused or unconfirmed rate stored something";
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    Json args = c.args(figure(c, "5.30"));
    args["confirmRate"] = true;
    const auto r = b.t.call(c.name, args);
    EXPECT_TRUE(r.ok) << compact(r.value);
  }
}

// Without the feed a typed rate is held to the nearest BNR rate the books
// stored (a month-end revaluation's), else to the band its currency has kept.
TEST(TypedRates, WithoutTheFeedTheBooksNearestRateOrTheCurrencysBandHoldsIt) {
  books::Books b;
  publish(b);
  auto create = [&](const std::string& currency, double rate, const std::string& date = "2026-03-10") {
    const Json in = b.invoice().line("Servicii", "100.00").currency(currency, "").date(date).input();
    Json with = in;
    with["exchangeRate"] = rate;
    return b.t.call("create_invoice_draft", {{"input", with}});
  };
  FakeBnr::Reply down;
  down.status = 503;
  auto feed_down = [&] {
    b.bnr().script(FakeBnr::daily_path(), down);
    b.bnr().script(FakeBnr::archive_path(2026), down);
  };
  // Nothing stored yet: the euro's and the dollar's bands, and nothing to hold
  // a currency without one to.
  feed_down();
  EXPECT_EQ(message(create("EUR", 49.77)),
            kInvalid + "Cursul de schimb: 49.77 lei pentru 1 EUR nu este un curs plauzibil — un curs al monedei EUR "
                       "este între 3 și 10 lei (cursul BNR nu a putut fi consultat).");
  EXPECT_EQ(message(create("USD", 43.0)),
            kInvalid + "Cursul de schimb: 43 lei pentru 1 USD nu este un curs plauzibil — un curs al monedei USD "
                       "este între 2 și 10 lei (cursul BNR nu a putut fi consultat).");
  EXPECT_EQ(message(create("EUR", 5.25)), "ok");
  // February revalued at its month end (2026-02-27, 4.9771) while the feed answered.
  b.bnr().unscript(FakeBnr::daily_path());
  b.bnr().unscript(FakeBnr::archive_path(2026));
  b.invoice().series("FEB").line("Servicii", "100.00").currency("EUR", "4.95").date("2026-02-10").due("2026-04-10").marked();
  b.generate_ledger("2026-02-01", "2026-02-28");
  const auto revalued = b.t.call("compute_fx_revaluation", {{"companyId", b.co}, {"period", "2026-02"}});
  ASSERT_TRUE(revalued.ok) << compact(revalued.value);
  ASSERT_EQ(revalued.value["rowsPosted"], 1) << compact(revalued.value);
  feed_down();
  EXPECT_EQ(message(create("EUR", 49.77)),
            kInvalid + "Cursul de schimb: 49.77 lei pentru 1 EUR nu este un curs plauzibil — cursul BNR din 2026-02-27 "
                       "(cel mai apropiat din evidențe) este 4.9771, iar cursul unui document nu se abate de la el cu "
                       "mai mult de 20 % (aici 900 %).");
  EXPECT_EQ(message(create("EUR", 5.25)),
            kInvalid + "Cursul de schimb: 5.25 lei pentru 1 EUR se abate cu 5,5 % de la cursul BNR din 2026-02-27 (cel "
                       "mai apropiat din evidențe) (4.9771). " + fx::kRateConfirmText);
  // On the month end itself the books hold the BNR rate of the day.
  EXPECT_EQ(message(create("EUR", 5.25, "2026-02-27")),
            kInvalid + "Cursul de schimb: 5.25 lei pentru 1 EUR se abate cu 5,5 % de la cursul BNR din 2026-02-27 "
                       "(4.9771). " + fx::kRateConfirmText);
  // Three months on, a month's moves widen both bounds: 3 + 3 and 20 + 15 points.
  EXPECT_EQ(message(create("EUR", 5.25, "2026-05-29")), "ok");
}

// The bounds themselves, on the values alone.
TEST(TypedRates, TheBoundsOfADocumentAndOfAPayment) {
  using Outcome = fx::RateVerdict::Outcome;
  auto d = [](const char* s) { return *support::Decimal::parse(s); };
  const fx::RateReference day{d("5.0000"), "2026-03-10", false, 0};
  const fx::RateReference stored{d("5.0000"), "2026-02-27", true, 65};  // two whole 30 days before
  struct Case {
    const char* rate;
    fx::TypedRate kind;
    const fx::RateReference* ref;
    Outcome want;
  } cases[] = {
      {"5.15", fx::TypedRate::Document, &day, Outcome::Ok},        // 3 %
      {"5.1501", fx::TypedRate::Document, &day, Outcome::Confirm},
      {"6.00", fx::TypedRate::Document, &day, Outcome::Confirm},   // 20 %
      {"6.0001", fx::TypedRate::Document, &day, Outcome::Refuse},
      {"3.9999", fx::TypedRate::Document, &day, Outcome::Refuse},
      {"5.25", fx::TypedRate::Payment, &day, Outcome::Ok},         // 5 %
      {"5.2501", fx::TypedRate::Payment, &day, Outcome::Confirm},
      {"6.50", fx::TypedRate::Payment, &day, Outcome::Confirm},    // 30 %
      {"6.5001", fx::TypedRate::Payment, &day, Outcome::Refuse},
      {"5.25", fx::TypedRate::Document, &stored, Outcome::Ok},     // 5 % of 3 + 2
      {"6.50", fx::TypedRate::Document, &stored, Outcome::Confirm},  // 30 % of 20 + 10
      {"6.5001", fx::TypedRate::Document, &stored, Outcome::Refuse},
      {"49.77", fx::TypedRate::Document, nullptr, Outcome::Refuse},  // the euro's band
      {"9.99", fx::TypedRate::Document, nullptr, Outcome::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rate) + (c.kind == fx::TypedRate::Payment ? " payment" : " document") +
                 (c.ref == &stored ? " stored" : ""));
    const auto ref = c.ref ? std::optional<fx::RateReference>(*c.ref) : std::nullopt;
    EXPECT_EQ(fx::judge_typed_rate("Cursul", "EUR", d(c.rate), c.kind, ref).outcome, c.want);
  }
  // Lei need no rate to be held to.
  EXPECT_EQ(fx::judge_typed_rate("Cursul", "RON", d("49.77"), fx::TypedRate::Document, day).outcome, Outcome::Ok);
}

namespace {

// The feed's requests for one path.
int requests_for(FakeBnr& bnr, const std::string& path) {
  int n = 0;
  for (const auto& p : bnr.requests()) n += p == path;
  return n;
}

}  // namespace

// A published BNR rate of a past day never changes: drafts saved on the days
// of a year ask the feed for its archive once, and the answer for each day
// holds the rate as the first one did.
TEST(TypedRates, ThePastDaysOfAYearAreFetchedOnceWhateverTheSavesOnThem) {
  books::Books b;
  publish(b);
  auto& bnr = b.bnr();
  bnr.set_document(FakeBnr::archive_path(2025),
                   FakeBnr::archive_xml(FakeBnr::weekdays(2025, {{"EUR", "4.9700"}}, "2025-01-06", "2025-12-31")));
  bnr.clear_requests();
  auto create = [&](const std::string& date, double rate) {
    Json in = b.invoice().line("Servicii", "100.00").currency("EUR", "").date(date).due("2027-01-31").input();
    in["exchangeRate"] = rate;
    return b.t.call("create_invoice_draft", {{"input", in}});
  };
  for (const char* date : {"2026-03-10", "2026-03-11", "2026-07-01", "2026-03-10", "2025-11-14", "2025-12-01", "2026-03-11"}) {
    SCOPED_TRACE(date);
    const auto r = create(date, 4.98);
    EXPECT_TRUE(r.ok) << compact(r.value);
  }
  // Held to the BNR rate of its own day all along: 49.77 is ten times 2025's 4.97.
  EXPECT_EQ(message(create("2025-11-14", 49.77)),
            kInvalid + "Cursul de schimb: 49.77 lei pentru 1 EUR nu este un curs plauzibil — cursul BNR din 2025-11-14 "
                       "este 4.97, iar cursul unui document nu se abate de la el cu mai mult de 20 % (aici 901,4 %).");
  EXPECT_EQ(requests_for(bnr, FakeBnr::archive_path(2026)), 1);
  EXPECT_EQ(requests_for(bnr, FakeBnr::archive_path(2025)), 1);
  // The daily file is read before a year's archive is known, never after.
  EXPECT_EQ(requests_for(bnr, FakeBnr::daily_path()), 2);
}

// A feed that does not answer is waited on once: for a minute after, a save
// is answered at once against what the books hold (here the euro's band).
TEST(TypedRates, AFeedThatDoesNotAnswerIsNotWaitedOnAgainForAMinute) {
  books::Books b;
  publish(b);
  auto& bnr = b.bnr();
  setenv("TAVORIN_BNR_TIMEOUT_MS", "800", 1);  // restored by Books
  FakeBnr::Reply stall;
  stall.delivery = FakeBnr::Reply::Delivery::Stall;
  bnr.script(FakeBnr::daily_path(), stall);
  bnr.script(FakeBnr::archive_path(2026), stall);
  bnr.clear_requests();
  auto create = [&](const std::string& date, double rate) {
    Json in = b.invoice().line("Servicii", "100.00").currency("EUR", "").date(date).input();
    in["exchangeRate"] = rate;
    return b.t.call("create_invoice_draft", {{"input", in}});
  };
  const std::string band = kInvalid +
      "Cursul de schimb: 49.77 lei pentru 1 EUR nu este un curs plauzibil — un curs al monedei EUR este între 3 și 10 "
      "lei (cursul BNR nu a putut fi consultat).";
  using steady = std::chrono::steady_clock;
  auto timed = [&](const std::string& date) {
    const auto t0 = steady::now();
    const std::string m = message(create(date, 49.77));
    return std::pair{m, std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - t0)};
  };
  const auto [first, first_took] = timed("2026-03-10");
  EXPECT_EQ(first, band);
  EXPECT_GE(first_took.count(), 700) << "the first save did not wait on the feed";
  EXPECT_EQ(bnr.requests().size(), 1u);
  for (const char* date : {"2026-03-11", "2026-03-12"}) {
    SCOPED_TRACE(date);
    const auto [again, took] = timed(date);
    EXPECT_EQ(again, band);
    EXPECT_LT(took.count(), 400) << "a save waited on a feed known to be down";
  }
  EXPECT_EQ(bnr.requests().size(), 1u) << "the feed was asked again within the minute";
  // A minute on, the feed is asked again, and answers.
  bnr.unscript(FakeBnr::daily_path());
  bnr.unscript(FakeBnr::archive_path(2026));
  b.t.advance(std::chrono::seconds(61));
  EXPECT_EQ(message(create("2026-03-11", 49.77)),
            kInvalid + "Cursul de schimb: 49.77 lei pentru 1 EUR nu este un curs plauzibil — cursul BNR din 2026-03-11 "
                       "este 4.9771, iar cursul unui document nu se abate de la el cu mai mult de 20 % (aici 900 %).");
}

// A draft whose rate was never held to the BNR rate of its day (a duplicate
// takes its invoice's rate to today; a currency without a band was taken as
// typed while the feed was down) is held to it when it leaves the draft: by
// its status, by the e-Factura submission and by the pre-send check, with the
// save's reason. A rate the user confirmed on the draft is not asked again,
// and a credit note keeps its invoice's rate (Cod fiscal art. 290: the
// operation's own day's rate, and the reversal that of the operation it reverses).
TEST(TypedRates, ADraftsRateIsHeldToTheBnrRateWhenItLeavesTheDraft) {
  books::Books b;
  auto& bnr = b.bnr();
  const std::vector<FakeBnr::Rate> rates = {{"EUR", "4.9771"}, {"SEK", "0.4700"}};
  bnr.set_document(FakeBnr::archive_path(2026),
                   FakeBnr::archive_xml(FakeBnr::weekdays(2026, rates, "2026-01-05", "2026-12-14")));
  bnr.set_document(FakeBnr::daily_path(), FakeBnr::daily_xml({"2026-12-15", rates}));
  b.anaf();
  auto status = [&](const std::string& id, const char* to) {
    return b.t.call("set_invoice_status", {{"id", id}, {"companyId", b.co}, {"status", to}, {"message", nullptr}});
  };
  auto submit = [&](const std::string& id) {
    return b.t.call("anaf_submit_invoice", {{"companyId", b.co}, {"invoiceId", id}, {"testMode", false}});
  };
  auto check = [&](const std::string& id) {
    return b.ok("validate_invoice_draft", {{"id", id}, {"companyId", b.co}});
  };
  auto state_of = [&](const std::string& id) { return q_text(b.t, "SELECT status FROM invoices WHERE id = '" + id + "'"); };

  // 5.25 lei for a euro on 10 March, confirmed when saved: 5.5 % off the BNR's 4.9771.
  Json input = b.invoice().line("Servicii", "100.00").currency("EUR", "").date("2026-03-10").due("2027-01-31").input();
  input["exchangeRate"] = 5.25;
  const auto made = b.t.call("create_invoice_draft", {{"input", input}, {"confirmRate", true}});
  ASSERT_TRUE(made.ok) << compact(made.value);
  const std::string confirmed = made.value["id"];
  // Its duplicate takes 5.25 to today, 15 December, which nobody confirmed.
  const std::string copy = b.ok("duplicate_invoice", {{"invoiceId", confirmed}, {"companyId", b.co}});
  const std::string asked =
      "Cursul de schimb: 5.25 lei pentru 1 EUR se abate cu 5,5 % de la cursul BNR din 2026-12-15 (4.9771). " +
      std::string(fx::kDraftRateConfirmText);
  EXPECT_EQ(check(copy)["errors"], Json::array({asked}));
  EXPECT_EQ(message(status(copy, "QUEUED")), kInvalid + asked);
  EXPECT_EQ(message(submit(copy)), kInvalid + asked);
  EXPECT_EQ(state_of(copy), "DRAFT");
  EXPECT_TRUE(b.anaf().uploads().empty()) << "an invoice at an unconfirmed rate was sent";
  // Saved again as it stands it is asked about, and the yes is kept with it.
  Json copied = input;
  copied["issueDate"] = "2026-12-15";
  copied["dueDate"] = "2027-01-31";
  const Json save = {{"id", copy}, {"companyId", b.co}, {"input", copied}};
  EXPECT_TRUE(message(b.t.call("update_invoice_draft", save)).ends_with(fx::kRateConfirmText));
  Json yes = save;
  yes["confirmRate"] = true;
  EXPECT_EQ(message(b.t.call("update_invoice_draft", yes)), "ok");
  EXPECT_EQ(message(b.t.call("update_invoice_draft", save)), "ok") << "a confirmed rate was asked about again";
  EXPECT_EQ(check(copy)["errors"], Json::array());
  EXPECT_EQ(message(submit(copy)), "ok");
  // The one confirmed when it was made leaves its draft as it is.
  EXPECT_EQ(message(status(confirmed, "QUEUED")), "ok");
  EXPECT_EQ(message(status(confirmed, "VALIDATED")), "ok");
  // Its credit note, dated today, reverses it at 5.25.
  const std::string note = b.storno(confirmed, "Anulare", false);
  EXPECT_EQ(state_of(note), "VALIDATED");

  // 49.77 lei for a crown in 2025, taken while the feed was down: the crown
  // has no band to hold it to, and 2025 was never fetched.
  bnr.set_document(FakeBnr::archive_path(2025),
                   FakeBnr::archive_xml(FakeBnr::weekdays(2025, rates, "2025-01-06", "2025-12-31")));
  FakeBnr::Reply down;
  down.status = 503;
  bnr.script(FakeBnr::daily_path(), down);
  bnr.script(FakeBnr::archive_path(2025), down);
  Json sek = b.invoice().series("VECHI").line("Servicii", "100.00").currency("SEK", "").date("2025-11-14").due("2027-01-31").input();
  sek["exchangeRate"] = 49.77;
  const auto taken = b.t.call("create_invoice_draft", {{"input", sek}});
  ASSERT_TRUE(taken.ok) << compact(taken.value);
  const std::string old = taken.value["id"];
  // The feed back, a minute on.
  bnr.unscript(FakeBnr::daily_path());
  bnr.unscript(FakeBnr::archive_path(2025));
  b.t.advance(std::chrono::seconds(61));
  const std::string refused =
      "Cursul de schimb: 49.77 lei pentru 1 SEK nu este un curs plauzibil — cursul BNR din 2025-11-14 este 0.47, iar "
      "cursul unui document nu se abate de la el cu mai mult de 20 % (aici 10489,4 %).";
  EXPECT_EQ(check(old)["errors"], Json::array({refused}));
  EXPECT_EQ(message(status(old, "QUEUED")), kInvalid + refused);
  EXPECT_EQ(message(submit(old)), kInvalid + refused);
  // Nor is it saved again as it stands, confirmed or not.
  Json again = {{"id", old}, {"companyId", b.co}, {"input", sek}, {"confirmRate", true}};
  EXPECT_EQ(message(b.t.call("update_invoice_draft", again)), kInvalid + refused);
  EXPECT_EQ(state_of(old), "DRAFT");
  EXPECT_EQ(b.anaf().uploads().size(), 1u);
}
