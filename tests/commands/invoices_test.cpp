// Issued invoices through the guard and the dispatcher: numbering, stored
// amounts and texts, events and audit rows, status moves, deletion, credit
// notes, duplicates, devalidation, the list, and the races that must leave
// one winner.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "invoices/invoices.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/test_hooks.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;
using fixture::kNotFound;

namespace {

// Shared by the create and the update tests, which must refuse the rate with the same words.
constexpr const char* kRate19 =
    "Cota TVA 19% nu mai este validă pentru facturi emise de la 01.08.2025 (Legea 141/2025) — folosiți 21% sau 11%.";

// One invoice line as the form sends it, with numbers and not texts. The category defaults to S,
// the one whose rate is kept as sent in these tests.
Json line(double q, double p, double rate, const std::string& cat = "S", const std::string& name = "Servicii") {
  return {{"name", name}, {"quantity", q}, {"unit", "buc"}, {"unitPrice", p}, {"vatRate", rate}, {"vatCategory", cat}};
}

// Fixture of two companies, each with a client of its own, so that a test can ask for an invoice
// under the wrong company. Members are initialized in the order they are declared: b comes first
// because the rest is built through it, and other must precede other_client, which belongs to it.
// The helpers go through the commands, and the test bodies write SQL directly just for states no
// command produces.
struct Invoices {
  books::Books b;
  TestApp& t = b.t;
  std::string co = b.co;
  std::string other = b.company({.cui = "9999999994", .name = "Alta SRL"});
  std::string client = b.partner().name("Client SRL").no_cui().make();
  std::string other_client = b.partner().set("companyId", other).name("Alt Client SRL").no_cui().make();
  // By default 2 x 25.5 at 21 %: 51.00 net, 10.71 VAT, 61.71 in total. Dates written year first
  // sort as text in calendar order, so the string maximum picks the later one: an issue on
  // 2026-05-02 is also due on 2026-05-02.
  Json input(Json lines = Json::array({line(2, 25.5, 21)}), const std::string& date = "2026-03-15") {
    // Due on 2026-04-15, or on the day of a later issue.
    return {{"companyId", co}, {"contactId", client}, {"series", "FACT"}, {"issueDate", date},
            {"dueDate", std::max<std::string>(date, "2026-04-15")}, {"lines", std::move(lines)}};
  }
  // Hands back the raw reply, for tests that expect a refusal. The draft helpers below throw on
  // one instead, so a failed setup cannot pass unnoticed.
  cmd::Reply create(Json in) { return t.call("create_invoice_draft", {{"input", std::move(in)}}); }
  std::string draft(Json in) {
    auto r = create(std::move(in));
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value["id"];
  }
  std::string draft() { return draft(input()); }
  // A draft the user marks validated (DRAFT → QUEUED → VALIDATED).
  std::string validated(Json in) {
    auto id = draft(std::move(in));
    b.mark_validated(id);
    return id;
  }
  std::string validated() { return validated(input()); }
  // A null due date leaves the key out of the arguments, while an empty string is sent as it is.
  // The command treats the two differently: the first takes the issue date, the second is refused.
  cmd::Reply storno(const std::string& id, const std::string& reason = "Retur", Json due = nullptr) {
    Json a = {{"invoiceId", id}, {"companyId", co}, {"reason", reason}};
    if (!due.is_null()) a["dueDate"] = due;
    return t.call("storno_invoice", a);
  }
  std::string status(const std::string& id) { return q_text(t, "SELECT status FROM invoices WHERE id = '" + id + "'"); }
  std::int64_t counter() { return q_int(t, "SELECT last_invoice_number FROM companies WHERE id = '" + co + "'"); }
  // The last number given, as the user sets the next one.
  void set_counter(std::int64_t last) {
    // The command takes the next number while the column holds the last one, hence the plus one:
    // set_counter(41) makes the next draft number 42.
    b.ok("update_company", {{"id", co}, {"input", {{"nextInvoiceNumber", last + 1}}}});
  }
  void status_to(const std::string& id, const std::string& status) {
    b.ok("set_invoice_status", {{"id", id}, {"companyId", co}, {"status", status}});
  }
  void lock(const std::string& period) { b.ok("lock_period", {{"companyId", co}, {"period", period}, {"note", nullptr}}); }
  // Turns a reply into one text, "ok" or the whole error, so a single comparison covers both the
  // outcome and its exact message.
  std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }
};

TEST(InvoiceDrafts, CreateTakesTheNextNumberAndStoresAmountsAsTheyCame) {
  Invoices s;
  s.set_counter(41);
  // The second line is sent with 21 % under category E. It must be stored at rate 0 without VAT,
  // so the invoice's VAT is that of the first line alone: 51 x 0.21 = 10.71.
  Json lines = Json::array({line(2, 25.5, 21), line(1.2345678, 0.125, 21, "E", "Piese")});
  lines[0]["description"] = "Consultanță";
  // Set on the second line only, so the first one shows the default, "goods".
  lines[1]["revenueKind"] = "product";
  auto in = s.input(lines);
  in["currency"] = "EUR";
  in["number"] = 999;  // sent by the form, without effect
  auto r = s.create(in);
  ASSERT_TRUE(r.ok) << compact(r.value);
  const Json& v = r.value;
  EXPECT_EQ(v["number"], 42);
  EXPECT_EQ(v["fullNumber"], "FACT-0042");
  EXPECT_EQ(s.counter(), 42);
  EXPECT_EQ(v["subtotalAmount"], "51.15");  // 51.0 + 0.15 (1.2345678 x 0.125)
  EXPECT_EQ(v["vatAmount"], "10.71");
  EXPECT_EQ(v["totalAmount"], "61.86");
  EXPECT_EQ(v["status"], "DRAFT");
  EXPECT_EQ(v["currency"], "EUR");
  // A foreign currency without a rate is accepted, and the rate stays null.
  EXPECT_TRUE(v["exchangeRate"].is_null());
  // Neither the payment code nor the kind was sent, so these are the defaults.
  EXPECT_EQ(v["paymentMeansCode"], "30");
  EXPECT_EQ(v["invoiceKind"], "standard");
  EXPECT_TRUE(v["stornoOfInvoiceId"].is_null());
  const std::string id = v["id"];

  auto g = s.t.call("get_invoice", {{"id", id}, {"companyId", s.co}});
  ASSERT_TRUE(g.ok);
  const Json& l = g.value["lines"];
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0]["position"], 1);
  EXPECT_EQ(l[0]["quantity"], "2");
  EXPECT_EQ(l[0]["unitPrice"], "25.5");
  EXPECT_EQ(l[0]["vatRate"], "21");
  // Amounts are compared as text, and the number of decimals is part of the expectation: 2 x 25.5
  // gives 51.0 and is not padded to 51.00.
  EXPECT_EQ(l[0]["subtotalAmount"], "51.0");
  EXPECT_EQ(l[0]["vatAmount"], "10.71");
  EXPECT_EQ(l[0]["totalAmount"], "61.71");
  EXPECT_EQ(l[0]["description"], "Consultanță");
  EXPECT_EQ(l[0]["revenueKind"], "goods");
  // Sent as 1.2345678 and rounded to six decimals.
  EXPECT_EQ(l[1]["quantity"], "1.234568");
  EXPECT_EQ(l[1]["unitPrice"], "0.125");  // kept to six decimals, like the quantity
  EXPECT_EQ(l[1]["vatRate"], "0");
  EXPECT_EQ(l[1]["vatAmount"], "0");
  EXPECT_EQ(l[1]["subtotalAmount"], "0.15");
  EXPECT_EQ(l[1]["revenueKind"], "product");
  ASSERT_EQ(g.value["events"].size(), 1u);
  EXPECT_EQ(g.value["events"][0]["eventType"], "CREATED");
  EXPECT_EQ(g.value["events"][0]["message"], "Factură creată ca ciornă");
  // The fixture controls the clock, so the exact second can be expected.
  EXPECT_EQ(g.value["events"][0]["createdAt"], fixture::kStartUnix);
  // Creation leaves exactly one audit row, under the right company and without metadata.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM audit_log WHERE action = 'invoice_created' AND entity_type = 'invoice' "
                       "AND entity_id = '" + id + "' AND company_id = '" + s.co + "' AND metadata IS NULL"),
            1);

  // Every series draws from the one counter of the company.
  auto in2 = s.input();
  in2["series"] = "B";
  auto r2 = s.create(in2);
  EXPECT_EQ(r2.value["fullNumber"], "B-0043");
}

TEST(InvoiceDrafts, RefusalsTakeNoNumber) {
  Invoices s;
  s.lock("2025-03");
  // Starts from an input that is accepted and changes a single key, so the refusal can have no
  // other cause.
  auto with = [&](const char* key, Json value) {
    auto in = s.input();
    in[key] = std::move(value);
    return in;
  };
  // Each input is refused for one reason. "030" shows that payment codes are compared as text and
  // not as numbers, "Advance" that the kind is case-sensitive. The last case has a rate valid on
  // its date, which leaves the locked month as the reason.
  struct Case {
    Json in;
    std::string answer;
  } cases[] = {
      {with("paymentMeansCode", "31"), validation("Cod mod de plată invalid: 31")},
      {with("paymentMeansCode", "030"), validation("Cod mod de plată invalid: 030")},
      {with("invoiceKind", "Advance"), validation("Tip factură invalid: 'Advance'. Valori permise: standard, advance.")},
      {s.input(Json::array({line(1, 10, 19)}), "2025-08-01"), validation(kRate19)},
      {s.input(Json::array(), "2026-03-15"), validation("Factura trebuie să aibă cel puțin o linie.")},
      {s.input(Json::array({line(1, 10, 21)}), "2025-07-31"),
       validation("Cota TVA 21% nu este în vigoare la data 2025-07-31 — se aplică de la 01.08.2025 (Legea 141/2025).")},
      {s.input(Json::array({line(1, 10, 11)}), "2025-07-15"),
       validation("Cota TVA 11% nu este în vigoare la data 2025-07-15 — se aplică de la 01.08.2025 (Legea 141/2025).")},
      {s.input(Json::array({line(1, 10, 19)}), "2025-03-15"),
       validation("Perioada martie 2025 este blocată manual — factura datată în ea nu poate fi modificată. "
                  "Deblocați perioada pentru a continua.")},
  };
  for (auto& c : cases) EXPECT_EQ(s.err(s.create(c.in)), c.answer);
  // Checked after the whole run of refusals: not one of them may have used up a number or left a
  // row.
  EXPECT_EQ(s.counter(), 0);
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoices"), 0);

  // Accepted alongside: codes the form does not offer, 19 % the day before.
  for (const char* code : {"20", "49", "57", "59"}) EXPECT_TRUE(s.create(with("paymentMeansCode", code)).ok) << code;
  // The two sides of the change of rates: 19 % passes on 31 July 2025 and 21 % on 1 August, while
  // the cases above refuse each of them on the other side.
  EXPECT_TRUE(s.create(s.input(Json::array({line(1, 10, 19)}), "2025-07-31")).ok);
  EXPECT_TRUE(s.create(s.input(Json::array({line(1, 10, 21)}), "2025-08-01")).ok);
  // 9 % still passes a year after the last day of 19 %.
  EXPECT_TRUE(s.create(s.input(Json::array({line(1, 10, 9)}), "2026-07-31")).ok);
  // A date too short to name a day is no date, and takes no number.
  EXPECT_EQ(s.err(s.create(s.input(Json::array({line(1, 10, 21)}), "2025"))),
            validation("Data emiterii invalidă: '2025' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."));
  // A partner no row has is not found by name, before a number is taken.
  EXPECT_EQ(s.err(s.create(with("contactId", "nobody"))), R"({"kind":"NotFound","message":"Partenerul ales nu există."})");
  // Four payment codes and three dated drafts make seven. The two refusals just above added
  // nothing.
  EXPECT_EQ(s.counter(), 7);
  // A missing required line key is refused before the handler runs.
  auto bad = s.input(Json::array({{{"name", "x"}, {"quantity", 1}}}));
  auto r = s.create(bad);
  EXPECT_FALSE(r.ok);
  // The answer has to name the missing key.
  EXPECT_NE(compact(r.value).find("unit"), std::string::npos);
}

// The counter is an SQLite integer: past its largest value the sum would turn
// into a floating-point number. The last number is given, the next refused.
TEST(InvoiceDrafts, TheCounterAtItsLargestRefusesTheNextNumber) {
  Invoices s;
  // A counter at its limit, which no command reaches (the user may set up to 999999999).
  exec(s.t, "UPDATE companies SET last_invoice_number = 9223372036854775806 WHERE id = '" + s.co + "'");
  // The stored value is one below the largest 64-bit integer, so exactly one number is left to
  // give.
  auto last = s.create(s.input());
  ASSERT_TRUE(last.ok) << compact(last.value);
  EXPECT_EQ(last.value["number"], INT64_MAX);
  EXPECT_EQ(last.value["fullNumber"], "FACT-9223372036854775807");
  const std::string id = last.value["id"];
  // Four commands need a next number: the preview, the creation, the copy and the credit note.
  // They must refuse with the same words.
  const std::string exhausted = validation("Numărul facturii a ajuns la valoarea maximă: nu se mai pot aloca numere noi.");
  EXPECT_EQ(s.err(s.t.call("get_next_invoice_number", {{"companyId", s.co}})), exhausted);
  EXPECT_EQ(s.err(s.create(s.input())), exhausted);
  EXPECT_EQ(s.err(s.t.call("duplicate_invoice", {{"invoiceId", id}, {"companyId", s.co}})), exhausted);
  // Validated first, since a credit note for a draft would be refused for its status and would not
  // get as far as the counter.
  s.b.mark_validated(id);
  EXPECT_EQ(s.err(s.storno(id)), exhausted);
  EXPECT_EQ(s.counter(), INT64_MAX);
  // SQLite turns an integer sum that overflows into a real, and the type of the stored value would
  // show it.
  EXPECT_EQ(q_text(s.t, "SELECT typeof(last_invoice_number) FROM companies WHERE id = '" + s.co + "'"), "integer");
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoices"), 1);
  // The credit note failed at its number, so the invoice must not have been left STORNED.
  EXPECT_EQ(s.status(id), "VALIDATED");
  // The other company numbers on.
  auto other = s.create({{"companyId", s.other}, {"contactId", s.other_client}, {"series", "FACT"},
                         {"issueDate", "2026-03-15"}, {"dueDate", "2026-04-15"}, {"lines", {line(1, 10, 21)}}});
  ASSERT_TRUE(other.ok) << compact(other.value);
  // Counters belong to a company: this one starts at 1 although the first is exhausted.
  EXPECT_EQ(other.value["number"], 1);
}

TEST(InvoiceDrafts, TwentyParallelDraftsGetTwentyConsecutiveNumbers) {
  Invoices s;
  std::vector<std::thread> threads;
  // Each thread writes its own element and the vector does not grow meanwhile, so no lock is
  // needed. The -1 stays where a creation failed and would then show up as the smallest number
  // below.
  std::vector<std::int64_t> numbers(20, -1);
  for (int i = 0; i < 20; ++i)
    threads.emplace_back([&, i] {
      auto r = s.create(s.input());
      if (r.ok) numbers[i] = r.value["number"];
    });
  for (auto& th : threads) th.join();
  std::set<std::int64_t> got(numbers.begin(), numbers.end());
  // Twenty different values with 1 as the smallest and 20 as the largest can only be 1 to 20
  // without a gap.
  EXPECT_EQ(got.size(), 20u);
  EXPECT_EQ(*got.begin(), 1);
  EXPECT_EQ(*got.rbegin(), 20);
  EXPECT_EQ(s.counter(), 20);
}

TEST(InvoiceDrafts, UpdateRewritesRowAndLinesOfADraftOnly) {
  Invoices s;
  const std::string id = s.draft();
  // A number and a payment code of an earlier version, which the update rewrites.
  exec(s.t, "UPDATE invoices SET full_number = 'OLD/7', payment_means_code = '42' WHERE id = '" + id + "'");
  // The id of the line before the update. It must be gone afterwards, because the update replaces
  // the lines and does not change them in place.
  const std::string old_line = q_text(s.t, "SELECT id FROM invoice_line_items WHERE invoice_id = '" + id + "'");
  // 3 x 33.333 = 99.999 is rounded to 100.00, and the second line adds 10, for a net of 110.00.
  // Category AE bears no VAT, so the VAT is 21 % of 100.00 and the total 131.00.
  auto in = s.input(Json::array({line(3, 33.333, 21), line(1, 10, 21, "AE")}), "2026-05-02");
  // The kind and the series sent with an update have no effect: the reply still says standard and
  // FACT.
  in["invoiceKind"] = "advance";
  in["series"] = "ZZ";
  in["notes"] = "Nou";
  auto r = s.t.call("update_invoice_draft", {{"id", id}, {"companyId", s.co}, {"input", in}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  // Built again from the series and the number of the invoice, which replaces the OLD/7 written
  // above.
  EXPECT_EQ(r.value["fullNumber"], "FACT-0001");
  EXPECT_EQ(r.value["series"], "FACT");
  EXPECT_EQ(r.value["invoiceKind"], "standard");
  // The input carries no payment code, so the default takes the place of the stored 42.
  EXPECT_EQ(r.value["paymentMeansCode"], "30");
  EXPECT_EQ(r.value["issueDate"], "2026-05-02");
  EXPECT_EQ(r.value["subtotalAmount"], "110.00");
  EXPECT_EQ(r.value["vatAmount"], "21.00");
  EXPECT_EQ(r.value["totalAmount"], "131.00");
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoice_line_items WHERE invoice_id = '" + id + "'"), 2);
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoice_line_items WHERE id = '" + old_line + "'"), 0);
  EXPECT_EQ(q_text(s.t, "SELECT vat_rate || '/' || vat_amount FROM invoice_line_items WHERE invoice_id = '" + id +
                            "' AND position = 2"),
            "0/0");
  // An edit adds no history event, so the one from the creation stays alone. Its trace is the
  // audit row checked next.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoice_events WHERE invoice_id = '" + id + "'"), 1);
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM audit_log WHERE action = 'invoice_updated' AND entity_id = '" + id + "'"),
            1);

  auto upd = [&](const std::string& inv, const std::string& company, Json input) {
    return s.err(s.t.call("update_invoice_draft", {{"id", inv}, {"companyId", company}, {"input", input}}));
  };
  // An invoice of another company and an id that does not exist get the same answer.
  EXPECT_EQ(upd(id, s.other, s.input()), kNotFound);
  EXPECT_EQ(upd("nope", s.co, s.input()), kNotFound);
  EXPECT_EQ(upd(id, s.co, s.input(Json::array({line(1, 10, 19)}), "2025-08-01")), validation(kRate19));
  EXPECT_EQ(upd(id, s.co, s.input(Json::array({line(-1, 10, 21)}))),
            validation("Cantitate negativă pe linia 'Servicii' — pentru corecții folosiți stornarea."));
  s.status_to(id, "QUEUED");
  EXPECT_EQ(upd(id, s.co, s.input()),
            validation("Factura nu este schiță (status curent: QUEUED). Doar ciornele pot fi modificate."));
  // Still the net amount of the one update that succeeded, so the refused ones changed nothing.
  EXPECT_EQ(q_text(s.t, "SELECT subtotal_amount FROM invoices WHERE id = '" + id + "'"), "110.00");
}

// An edit racing the submission must not rewrite what is being sent: the
// edit reads the draft inside its write transaction and its write is
// conditioned on the draft status. Both orders are forced at the commands'
// pause points (an edit and a submission left to race freely in a loop only
// show whose busy wait the database lets through first).
TEST(InvoiceDrafts, EditRacingTheSubmissionNeverRewritesAQueuedInvoice) {
  Invoices s;
  // Packs the net amount and the unit prices of the lines into one text, so a row and lines from
  // two different writes would be noticed: "51.0|25.5" for the default draft, "150|150" after an
  // edit to 1 x 150.
  auto content = [&](const std::string& id) {
    return q_text(s.t, "SELECT subtotal_amount || '|' || (SELECT group_concat(unit_price) FROM invoice_line_items "
                       "WHERE invoice_id = '" + id + "') FROM invoices WHERE id = '" + id + "'");
  };
  auto edit = [&](const std::string& id, double price) {
    return s.err(s.t.call("update_invoice_draft",
                          {{"id", id}, {"companyId", s.co}, {"input", s.input(Json::array({line(1, price, 21)}))}}));
  };
  auto queue = [&](const std::string& id) {
    return s.err(s.t.call("set_invoice_status", {{"id", id}, {"companyId", s.co}, {"status", "QUEUED"}}));
  };
  // Holds `first` at `pause`, runs `second` to its end, then lets `first` go on.
  auto interleave = [](const std::string& pause, std::function<std::string()> first,
                       std::function<std::string()> second) {
    // Armed before the thread starts, so the first command cannot slip past the pause.
    test_hooks::arm(pause);
    std::string first_answer;
    std::thread held([&] { first_answer = first(); });
    const bool reached = test_hooks::wait_reached(pause, std::chrono::seconds(10));
    // If the pause is not reached, the second command does not run and its answer fails the check
    // of the caller.
    const std::string second_answer = reached ? second() : "not reached";
    // Released in either case, so that the join can finish.
    test_hooks::release(pause);
    held.join();
    // The answer of the held command comes first, whichever of the two finished first. The callers
    // name their results in that order.
    return std::pair{first_answer, second_answer};
  };

  {  // The edit has its input and is about to write when the submission takes the draft.
    const std::string id = s.draft();
    // Taken right after the submission, while the edit is still held. Comparing with it once the
    // edit has ended shows whether the queued invoice was touched.
    std::string sent;
    auto [edited, queued] = interleave("invoice.edit.before_transaction", [&] { return edit(id, 150); },
                                       [&] {
                                         auto q = queue(id);
                                         sent = content(id);
                                         return q;
                                       });
    EXPECT_EQ(queued, "ok");
    // The edit was called while the invoice was a draft, but it reads the status again inside its
    // transaction and finds QUEUED.
    EXPECT_EQ(edited,
              validation("Factura nu este schiță (status curent: QUEUED). Doar ciornele pot fi modificate."));
    EXPECT_EQ(sent, "51.0|25.5");
    EXPECT_EQ(content(id), sent);
  }
  {  // The submission read the draft, and an edit commits before its write.
    const std::string id = s.draft();
    auto [queued, edited] =
        interleave("invoice.status.before_transaction", [&] { return queue(id); }, [&] { return edit(id, 150); });
    // Both succeed because the edit leaves the invoice a draft, which is the status the submission
    // needs when it writes.
    EXPECT_EQ(edited, "ok");
    EXPECT_EQ(queued, "ok");
    EXPECT_EQ(s.status(id), "QUEUED");
    // What is queued is the edited draft whole, and it stays as it was queued.
    EXPECT_EQ(content(id), "150|150");
    EXPECT_EQ(edit(id, 200),
              validation("Factura nu este schiță (status curent: QUEUED). Doar ciornele pot fi modificate."));
    EXPECT_EQ(content(id), "150|150");
  }
}

TEST(InvoiceStatus, MovesFollowTheTableAndLeaveAHistoryRow) {
  Invoices s;
  const std::string id = s.draft();
  // A null message leaves the key out, and the command then writes its own text. An empty one is
  // sent and must be stored empty.
  auto set = [&](const std::string& to, Json message = nullptr) {
    Json a = {{"id", id}, {"companyId", s.co}, {"status", to}};
    if (!message.is_null()) a["message"] = message;
    return s.err(s.t.call("set_invoice_status", a));
  };
  // Moves the clock so that the change from DRAFT to DRAFT, which is allowed, can be seen as a
  // real write in updated_at.
  s.t.advance(std::chrono::seconds(5));
  EXPECT_EQ(set("DRAFT"), "ok");
  EXPECT_EQ(q_int(s.t, "SELECT updated_at FROM invoices WHERE id = '" + id + "'"), fixture::kStartUnix + 5);
  EXPECT_EQ(q_text(s.t, "SELECT message FROM invoice_events WHERE event_type = 'STATUS_DRAFT'"),
            "Status schimbat în DRAFT");
  EXPECT_EQ(set("SUBMITTED"), validation("Tranziție de status nepermisă: DRAFT → SUBMITTED."));
  EXPECT_EQ(set("QUEUED", ""), "ok");
  EXPECT_EQ(q_text(s.t, "SELECT message FROM invoice_events WHERE event_type = 'STATUS_QUEUED'"), "");
  EXPECT_EQ(set("VALIDATED"), "ok");  // straight from QUEUED
  EXPECT_EQ(set("DRAFT"), validation("Tranziție de status nepermisă: VALIDATED → DRAFT."));
  EXPECT_EQ(set("STORNED", "manual"), "ok");
  EXPECT_EQ(set("VALIDATED"), validation("Tranziție de status nepermisă: STORNED → VALIDATED."));
  // A rejected invoice stays rejected.
  const std::string rejected = s.draft();
  s.status_to(rejected, "QUEUED");
  s.status_to(rejected, "REJECTED");
  EXPECT_EQ(s.err(s.t.call("set_invoice_status", {{"id", rejected}, {"companyId", s.co}, {"status", "QUEUED"}})),
            validation("Tranziție de status nepermisă: REJECTED → QUEUED."));
  // Status names are case-sensitive. This one is refused while the arguments are decoded, before
  // the table of moves is looked at.
  auto lower = s.t.call("set_invoice_status", {{"id", id}, {"companyId", s.co}, {"status", "validated"}});
  EXPECT_FALSE(lower.ok);
  EXPECT_NE(compact(lower.value).find("unknown variant"), std::string::npos);
  // The company is checked ahead of the move: the invoice is STORNED by now, yet the answer is
  // that it was not found.
  EXPECT_EQ(s.err(s.t.call("set_invoice_status", {{"id", id}, {"companyId", s.other}, {"status", "REJECTED"}})),
            kNotFound);
  // Status moves are recorded in the history of the invoice and leave no audit row.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM audit_log WHERE entity_id = '" + id + "' AND action <> 'invoice_created'"),
            0);
}

TEST(InvoiceDeletion, DraftsOnlyAndACreditNoteDraftGivesItsInvoiceBack) {
  Invoices s;
  const std::string id = s.draft();
  auto del = [&](const std::string& inv) { return s.err(s.t.call("delete_invoice", {{"id", inv}, {"companyId", s.co}})); };
  // Comes before the real deletion, which then succeeds and so proves that this call removed
  // nothing.
  EXPECT_EQ(s.err(s.t.call("delete_invoice", {{"id", id}, {"companyId", s.other}})), kNotFound);
  EXPECT_EQ(del(id), "ok");
  // The lines and the history go with the draft. What remains is the audit row.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoice_line_items WHERE invoice_id = '" + id + "'"), 0);
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoice_events WHERE invoice_id = '" + id + "'"), 0);
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM audit_log WHERE action = 'invoice_deleted' AND entity_id = '" + id + "'"),
            1);
  EXPECT_EQ(del(id), kNotFound);
  EXPECT_EQ(s.counter(), 1);  // the number is not given back

  const std::string queued = s.draft();
  s.status_to(queued, "QUEUED");
  EXPECT_EQ(del(queued), validation("Se pot șterge doar ciornele. Pentru facturile trimise folosiți Storno."));

  // The credit note was never sent: deleting it must not leave the invoice
  // cancelled by nothing.
  const std::string inv = s.validated();
  const std::string validated_events =
      "SELECT COUNT(*) FROM invoice_events WHERE invoice_id = '" + inv + "' AND event_type = 'STATUS_VALIDATED'";
  // Marking the invoice validated already left such an event, so the check below looks for one
  // more than this count and not for a fixed number.
  const auto events = q_int(s.t, validated_events);
  auto note = s.storno(inv);
  ASSERT_TRUE(note.ok) << compact(note.value);
  EXPECT_EQ(s.status(inv), "STORNED");
  // Deleting the draft credit note moves its invoice from STORNED back to VALIDATED and records
  // that in the history.
  EXPECT_EQ(del(note.value["id"]), "ok");
  EXPECT_EQ(s.status(inv), "VALIDATED");
  EXPECT_EQ(q_int(s.t, validated_events), events + 1);
  // No trace of the deleted credit note blocks a new one.
  EXPECT_TRUE(s.storno(inv).ok);
}

TEST(CreditNotes, NegateTheLinesAndCancelTheInvoiceOnce) {
  Invoices s;
  s.set_counter(40);
  // The lines come to 37.50, 10.00 and 5.00, together 52.50. The date lies before August 2025,
  // when 19 % could still be charged. The credit note is issued in December 2026 and must keep
  // that rate all the same.
  auto in = s.input(Json::array({line(3, 12.5, 19, "S", "Cafea"), line(8, 1.25, 9), line(1, 5, 9)}), "2025-07-10");
  in["notes"] = "Nota originală";
  in["exchangeRate"] = 4.97;
  in["currency"] = "EUR";
  const std::string inv = s.validated(in);  // number 41
  EXPECT_EQ(q_text(s.t, "SELECT vat_amount FROM invoices WHERE id = '" + inv + "'"), "8.48");  // 7.13 + 0.90 + 0.45

  auto r = s.storno(inv, "Retur marfă", "2027-01-15");
  ASSERT_TRUE(r.ok) << compact(r.value);
  const Json& v = r.value;
  // The series gets an S in front, while the number comes from the same counter: 41 for the
  // invoice, 42 for its credit note.
  EXPECT_EQ(v["series"], "SFACT");
  EXPECT_EQ(v["fullNumber"], "SFACT-0042");
  EXPECT_EQ(v["status"], "DRAFT");
  EXPECT_EQ(v["issueDate"], "2026-12-15");
  EXPECT_EQ(v["dueDate"], "2027-01-15");
  EXPECT_EQ(v["currency"], "EUR");
  // The currency and the exchange rate are taken over from the invoice.
  EXPECT_EQ(v["exchangeRate"], 4.97);
  EXPECT_EQ(v["stornoOfInvoiceId"], inv);
  // The notes of the invoice are not copied. They are replaced by a marker with its number, a bar,
  // and the sentence with the reason.
  EXPECT_EQ(v["notes"], "STORNO_OF:FACT-0041|Storno pentru factura FACT-0041. Motiv: Retur marfă");
  EXPECT_EQ(v["subtotalAmount"], "-52.50");
  EXPECT_EQ(v["vatAmount"], "-8.48");
  EXPECT_EQ(v["totalAmount"], "-60.98");
  EXPECT_EQ(s.status(inv), "STORNED");
  const std::string note = v["id"];
  auto g = s.t.call("get_invoice", {{"id", note}, {"companyId", s.co}});
  const Json& l = g.value["lines"];
  ASSERT_EQ(l.size(), 3u);
  // The minus goes on the quantity and the unit price stays positive: -3 x 12.5 = -37.5, with VAT
  // -7.13 and a total of -44.63.
  EXPECT_EQ(l[0]["quantity"], "-3");
  EXPECT_EQ(l[0]["unitPrice"], "12.5");
  EXPECT_EQ(l[0]["vatRate"], "19");
  EXPECT_EQ(l[0]["subtotalAmount"], "-37.5");
  EXPECT_EQ(l[0]["vatAmount"], "-7.13");
  EXPECT_EQ(l[0]["totalAmount"], "-44.63");
  EXPECT_EQ(l[0]["description"], "Storno: Cafea");
  // The credit note's lines reverse the invoice's line by line.
  auto orig = s.t.call("get_invoice", {{"id", inv}, {"companyId", s.co}});
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ("-" + orig.value["lines"][i]["vatAmount"].get<std::string>(), l[i]["vatAmount"].get<std::string>()) << i;
  EXPECT_EQ(q_text(s.t, "SELECT message FROM invoice_events WHERE invoice_id = '" + inv +
                            "' AND event_type = 'STATUS_STORNED'"),
            "Stornată prin SFACT-0042. Motiv: Retur marfă");
  EXPECT_EQ(q_text(s.t, "SELECT message FROM invoice_events WHERE invoice_id = '" + note +
                            "' AND event_type = 'STORNO_CREATED'"),
            "Factură storno pentru FACT-0041. Motiv: Retur marfă");
  EXPECT_EQ(q_text(s.t, "SELECT metadata FROM audit_log WHERE action = 'invoice_stornoed' AND entity_id = '" + note +
                            "'"),
            "FACT-0041");

  // One text for whatever is not VALIDATED: it answers for the invoice already cancelled and,
  // further down, for a draft.
  const std::string kAgain =
      validation("Factura originală nu mai este în stare VALIDATED (este posibil să fi fost deja stornată).");
  EXPECT_EQ(s.err(s.storno(inv)), kAgain);
  EXPECT_EQ(s.counter(), 42);
  // Validated first, so the refusal is about its being a credit note and not about its status.
  s.b.mark_validated(note);
  EXPECT_EQ(s.err(s.storno(note)), validation("Nu se poate storna o factură care este deja un storno."));
  EXPECT_EQ(s.err(s.storno(s.draft())), kAgain);
  // The invoice is already STORNED, yet the answer is about the due date, so the date is checked
  // before the status. An empty date and an impossible one have different messages.
  EXPECT_EQ(s.err(s.storno(inv, "x", "")), validation("Data scadență invalidă: "));
  EXPECT_EQ(s.err(s.storno(inv, "x", "2026-02-30")),
            validation("Data scadenței invalidă: '2026-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."));
  EXPECT_EQ(s.err(s.t.call("storno_invoice", {{"invoiceId", inv}, {"companyId", s.other}, {"reason", ""}})),
            kNotFound);

  // An S series stays; an empty reason ends the notes in "Motiv: "; no due
  // date means the issue date.
  auto sin = s.input();
  // It begins with an S already, so no second one is added.
  sin["series"] = "SF";
  auto r2 = s.storno(s.validated(sin), "");
  ASSERT_TRUE(r2.ok);
  EXPECT_EQ(r2.value["series"], "SF");
  EXPECT_EQ(r2.value["dueDate"], "2026-12-15");
  EXPECT_TRUE(r2.value["notes"].get<std::string>().ends_with("Motiv: "));
}

// Eight lines of 1.25 at 21 %: rounded line by line they would give 2.08,
// the group's base gives 2.10. The stored lines add up to the stored VAT,
// and the credit note reverses it exactly.
TEST(CreditNotes, GroupVatIsStoredOnTheLinesAndReversedExactly) {
  Invoices s;
  Json lines = Json::array();
  for (int i = 0; i < 8; ++i) lines.push_back(line(1, 1.25, 21));
  // Each line alone gives 0.2625, rounded to 0.26, and eight of them 2.08. The base of 10.00 gives
  // 2.10.
  const std::string inv = s.validated(s.input(lines));
  EXPECT_EQ(q_text(s.t, "SELECT vat_amount FROM invoices WHERE id = '" + inv + "'"), "2.10");
  // The two cents missing from the rounded lines go to the first two, one each. The inner query
  // sorts by position so that the texts are joined in line order.
  EXPECT_EQ(q_text(s.t, "SELECT group_concat(vat_amount, ' ') FROM (SELECT vat_amount FROM invoice_line_items WHERE "
                        "invoice_id = '" + inv + "' ORDER BY position)"),
            "0.27 0.27 0.26 0.26 0.26 0.26 0.26 0.26");
  auto note = s.storno(inv);
  ASSERT_TRUE(note.ok) << compact(note.value);
  EXPECT_EQ(note.value["vatAmount"], "-2.10");
  // The base of 10.00 and the VAT of 2.10, both reversed.
  EXPECT_EQ(note.value["totalAmount"], "-12.10");
}

TEST(CreditNotes, TwoParallelCreditNotesOfOneInvoiceMakeExactlyOne) {
  Invoices s;
  // A new invoice each round, since a cancelled one cannot be used again. Repeating gives the two
  // threads more chances to meet.
  for (int round = 0; round < 3; ++round) {
    const std::string inv = s.validated();
    const auto before = s.counter();
    // Both threads may add to it, so it has to be atomic.
    std::atomic<int> ok{0};
    std::vector<std::thread> th;
    for (int i = 0; i < 2; ++i)
      th.emplace_back([&] {
        if (s.storno(inv).ok) ++ok;
      });
    for (auto& x : th) x.join();
    EXPECT_EQ(ok.load(), 1);
    EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoices WHERE storno_of_invoice_id = '" + inv + "'"), 1);
    // The losing call must not keep a number: the counter moves by one, although two calls tried.
    EXPECT_EQ(s.counter(), before + 1);
  }
}

TEST(InvoiceDuplicates, CopyLinesAndAmountsUnderTheNextNumber) {
  Invoices s;
  s.set_counter(6);
  auto in = s.input(Json::array({line(2, 25.5, 21), line(1, 3, 11)}), "2026-11-03");
  in["invoiceKind"] = "advance";
  in["notes"] = "Nu se copiază";
  const std::string src = s.validated(in);  // FACT-0007
  // Moved on from 7 so that the copy shows where its number comes from: 13 follows the counter,
  // not the number of the source.
  s.set_counter(12);
  auto r = s.t.call("duplicate_invoice", {{"invoiceId", src}, {"companyId", s.co}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  // The command answers with the bare id of the copy, so the invoice has to be read separately.
  ASSERT_TRUE(r.value.is_string());
  auto g = s.t.call("get_invoice", {{"id", r.value}, {"companyId", s.co}});
  const Json& v = g.value["invoice"];
  EXPECT_EQ(v["fullNumber"], "FACT-0013");
  // The copy is dated on the day it is made, and it is due that same day. Neither date comes from
  // the source.
  EXPECT_EQ(v["issueDate"], "2026-12-15");
  EXPECT_EQ(v["dueDate"], "2026-12-15");
  EXPECT_EQ(v["status"], "DRAFT");
  // The source was an advance invoice with notes of its own. Neither is carried over.
  EXPECT_EQ(v["invoiceKind"], "standard");
  EXPECT_EQ(v["notes"], "Duplicat din FACT-0007");
  EXPECT_EQ(v["subtotalAmount"], "54.0");
  // 10.71 on the 51.00 at 21 % and 0.33 on the 3.00 at 11 %.
  EXPECT_EQ(v["vatAmount"], "11.04");
  ASSERT_EQ(g.value["lines"].size(), 2u);
  EXPECT_EQ(g.value["lines"][1]["vatRate"], "11");
  EXPECT_EQ(g.value["events"][0]["eventType"], "DUPLICATED");
  EXPECT_EQ(g.value["events"][0]["message"], "Duplicat din factura FACT-0007");
  EXPECT_EQ(s.status(src), "VALIDATED");
  EXPECT_EQ(q_text(s.t, "SELECT metadata FROM audit_log WHERE action = 'invoice_duplicated'"), "FACT-0007");

  const std::string empty = s.draft(s.input(Json::array({line(1, 3, 21)}), "2026-12-15"));
  // A draft without lines, which no command leaves (a damaged file's row).
  exec(s.t, "DELETE FROM invoice_line_items WHERE invoice_id = '" + empty + "'");
  const auto before = s.counter();
  EXPECT_EQ(s.err(s.t.call("duplicate_invoice", {{"invoiceId", empty}, {"companyId", s.co}})),
            validation("Factura sursă nu are linii — nu poate fi duplicată."));
  // The refusal for missing lines does not use up a number.
  EXPECT_EQ(s.counter(), before);
  EXPECT_EQ(s.err(s.t.call("duplicate_invoice", {{"invoiceId", src}, {"companyId", s.other}})), kNotFound);
}

TEST(InvoiceDevalidation, ReopensAnUnsentInvoiceUnderItsNumber) {
  Invoices s;
  // One line of 10 at 19 % in March 2025. The test removes the obstacles to reopening it one after
  // another, and each refusal must name the one still in the way.
  const std::string id = s.validated(s.input(Json::array({line(1, 10, 19)}), "2025-03-10"));
  auto dev = [&](const std::string& inv) {
    return s.t.call("devalidate_invoice", {{"invoiceId", inv}, {"companyId", s.co}});
  };
  s.lock("2025-03");
  EXPECT_EQ(s.err(dev(id)), validation("Perioada martie 2025 este blocată manual — devalidarea este "
                                       "interzisă. Corectați prin storno/rectificativă sau deblocați perioada mai "
                                       "întâi."));
  // The month is opened again, so the next refusal can only come from the payments.
  s.b.ok("unlock_period", {{"companyId", s.co}, {"period", "2025-03"}});
  std::vector<std::string> paid;
  // Two payments, because the message states how many there are.
  for (int i = 0; i < 2; ++i) paid.push_back(s.b.payment(id, "1").date("2025-03-11").make());
  EXPECT_EQ(s.err(dev(id)), validation("Factura are 2 plată/plăți înregistrată/înregistrate — ștergeți plățile "
                                       "înainte de devalidare."));
  // The payments have to go first: devalidation does not remove them itself, it refuses.
  for (const auto& p : paid) s.b.ok("delete_payment", {{"paymentId", p}, {"companyId", s.co}});
  // One sent to ANAF and validated there is never reopened.
  const std::string sent = s.b.invoice().line("Servicii", "10.00", "19").date("2025-04-10").make();
  // Another invoice, dated in April and without payments, so what stands in the way is that it was
  // sent.
  EXPECT_EQ(s.err(dev(sent)), validation("Factura a fost deja transmisă la ANAF/SPV — nu poate fi devalidată. Corectați "
                                         "prin storno (notă de credit) sau rectificativă."));
  // Its journal of the month goes with it.
  s.b.generate_ledger("2025-03-01", "2025-03-31");
  // Asserted before the devalidation, since finding no journal afterwards would prove nothing if
  // there had been none.
  ASSERT_EQ(q_int(s.t, "SELECT COUNT(*) FROM gl_journal WHERE source_id = '" + id + "'"), 1);
  auto r = dev(id);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["status"], "DRAFT");
  // The reopened draft keeps its number, so correcting it leaves no gap and takes no new one.
  EXPECT_EQ(r.value["fullNumber"], "FACT-0001");
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM gl_journal"), 0);
  EXPECT_EQ(q_text(s.t, "SELECT message FROM invoice_events WHERE event_type = 'STATUS_DEVALIDATED'"),
            "Devalidată: GL anulat, factură redeschisă pentru corectare. Număr fiscal păstrat: FACT-0001.");
  EXPECT_EQ(q_text(s.t, "SELECT metadata FROM audit_log WHERE action = 'invoice_devalidated'"), "FACT-0001");
  // The invoice is a draft again, so a second call is refused for its status.
  EXPECT_EQ(s.err(dev(id)),
            validation("Devalidarea este permisă doar pentru facturi VALIDATE (status curent: DRAFT)."));
  EXPECT_EQ(s.err(s.t.call("devalidate_invoice", {{"invoiceId", id}, {"companyId", s.other}})), kNotFound);
}

TEST(InvoiceList, FiltersPagesAndCountsEveryMatch) {
  Invoices s;
  // The rows are created in this order and take the numbers 1 to 5, which the expected lists below
  // refer to.
  struct Row {
    const char* date;
    const char* status;
    const char* notes;
  } rows[] = {
      {"2026-01-05", "DRAFT", "abonament ianuarie"}, {"2026-01-05", "VALIDATED", nullptr},
      {"2026-02-10", "STORNED", "Chirie"},           {"2026-03-01", "VALIDATED", "100% avans"},
      {"2025-12-31", "REJECTED", nullptr},
  };
  for (const auto& r : rows) {
    auto in = s.input(Json::array({line(1, 10, 21)}), r.date);
    // A null leaves the notes out of the input, which gives invoices without notes to search
    // among.
    if (r.notes) in["notes"] = r.notes;
    // Dated before the number ahead of it: only in a series of its own.
    if (std::string_view(r.date) == "2025-12-31") in["series"] = "FV";
    auto id = s.draft(in);
    const std::string status = r.status;
    // Statuses are reached by the permitted moves: a cancelled invoice passes through VALIDATED, a
    // rejected one through QUEUED.
    if (status == "VALIDATED" || status == "STORNED") s.b.mark_validated(id);
    if (status == "STORNED") s.status_to(id, "STORNED");
    if (status == "REJECTED") s.status_to(id, "QUEUED"), s.status_to(id, "REJECTED");
  }
  // Another company's invoice never shows.
  auto foreign = s.input();
  foreign["companyId"] = s.other;
  foreign["contactId"] = s.other_client;
  s.draft(foreign);

  auto list = [&](Json filter) { return s.t.call("list_invoices", {{"filter", filter}}); };
  // Joins the numbers of the rows in the order answered, so one comparison checks both the
  // selection and the sorting.
  auto numbers = [&](const cmd::Reply& r) {
    std::string out;
    for (const auto& i : r.value["items"]) out += (out.empty() ? "" : ",") + std::to_string(i["number"].get<int>());
    return out;
  };
  auto all = list({{"companyId", s.co}});
  ASSERT_TRUE(all.ok) << compact(all.value);
  EXPECT_EQ(numbers(all), "4,3,2,1,5");  // newest date first, then the higher number
  EXPECT_EQ(all.value["total"], 5);
  EXPECT_EQ(all.value["offset"], 0);
  // The page size when none is asked for.
  EXPECT_EQ(all.value["limit"], 500);

  // Each filter with the numbers it must answer and the total, which counts the matches and not
  // the rows of the page: offset 1 with limit 2 gives "3,2" out of 5. An empty list of statuses
  // filters nothing, and a repeated status does not repeat rows. Limit 0 gives no rows but still
  // the total, and limit -1 gives the rest from the offset on.
  struct Case {
    Json filter;
    const char* numbers;
    int total;
  } cases[] = {
      {{{"statuses", Json::array()}}, "4,3,2,1,5", 5},
      {{{"statuses", {"VALIDATED", "STORNED", "VALIDATED"}}}, "4,3,2", 3},
      {{{"dateFrom", "2026-01-05"}, {"dateTo", "2026-01-05"}}, "2,1", 2},
      {{{"dateFrom", ""}, {"dateTo", "2026-01-31"}}, "2,1,5", 3},
      {{{"dateFrom", "  "}}, "4,3,2,1,5", 5},
      {{{"dateTo", "  "}}, "", 0},
      {{{"query", "ABONAMENT"}}, "1", 1},
      {{{"query", "0003"}}, "3", 1},
      {{{"query", "100%"}}, "4", 1},
      {{{"query", "%e"}}, "3,1", 2},
      {{{"page", {{"offset", 1}, {"limit", 2}}}}, "3,2", 5},
      {{{"page", {{"offset", 0}, {"limit", 0}}}}, "", 5},
      {{{"page", {{"offset", 2}, {"limit", -1}}}}, "2,1,5", 5},
      {{{"page", {{"offset", 50}, {"limit", 10}}}}, "", 5},
  };
  for (auto& c : cases) {
    // Added here so that the table shows just what each case is about.
    c.filter["companyId"] = s.co;
    auto r = list(c.filter);
    ASSERT_TRUE(r.ok) << compact(c.filter) << compact(r.value);
    EXPECT_EQ(numbers(r), c.numbers) << compact(c.filter);
    EXPECT_EQ(r.value["total"], c.total) << compact(c.filter);
  }

  EXPECT_EQ(s.err(list({{"companyId", s.co}, {"dateFrom", "2025-02-30"}})),
            validation("Data de început invalidă: '2025-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."));
  // The message quotes the date as it was sent, with its spaces.
  EXPECT_EQ(s.err(list({{"companyId", s.co}, {"dateTo", " 2025-13-01 "}})),
            validation("Data de sfârșit invalidă: ' 2025-13-01 ' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."));
  EXPECT_EQ(s.err(list({{"companyId", ""}})), validation("Selectați o companie activă."));
  // A call without a filter is answered like one with an empty company id.
  EXPECT_EQ(s.err(s.t.call("list_invoices")), validation("Selectați o companie activă."));
  auto bad_status = list({{"companyId", s.co}, {"statuses", {"Draft"}}});
  EXPECT_FALSE(bad_status.ok);
  // A page needs both its offset and its limit, and the answer names the missing one.
  auto bad_page = list({{"companyId", s.co}, {"page", {{"offset", 1}}}});
  EXPECT_FALSE(bad_page.ok);
  EXPECT_NE(compact(bad_page.value).find("limit"), std::string::npos);
  auto frac = list({{"companyId", s.co}, {"page", {{"offset", 1.5}, {"limit", 2}}}});
  EXPECT_FALSE(frac.ok);

  // The direct query serves the exports: no company means every company.
  db::InvoiceFilter f;
  // The five of the first company and the one of the other.
  EXPECT_EQ(db::query_invoices(s.t.pool(), f).total, 6);
}

// A list row is the stored invoice, its payment status and its client as the
// partner is named now, with the fiscal code (empty when it has none): the
// screens name and search the rows by these without reading the partners. A
// brief row is the same, cut to the working list's columns.
TEST(InvoiceList, EachRowCarriesItsClientsNameAndCode) {
  Invoices s;
  const std::string coded = s.b.partner().name("Ștefan Țesătorie SRL").cui("RO18547290").make();
  auto for_client = [&](const std::string& contact) {
    auto in = s.input();
    in["contactId"] = contact;
    return s.draft(in);
  };
  // Three drafts, the first and the third for the partner with a fiscal code. A page starting at
  // offset 1 thus still holds a row of each client.
  const std::string first = for_client(coded);
  for_client(s.client);
  for_client(coded);
  s.b.mark_validated(first);
  // Renamed after the drafts were written, so a list that showed the name from that time would
  // still say SRL.
  s.b.ok("update_contact", {{"id", coded}, {"companyId", s.co}, {"input", {{"legalName", "Ștefan Țesătorie SA"}}}});

  // Once without a page and once with one, as both must give the rows the same content.
  for (const Json& page : {Json(nullptr), Json{{"offset", 1}, {"limit", 2}}}) {
    Json filter = {{"companyId", s.co}};
    if (!page.is_null()) filter["page"] = page;
    auto r = s.t.call("list_invoices", {{"filter", filter}});
    ASSERT_TRUE(r.ok) << compact(r.value);
    for (const auto& row : r.value["items"]) {
      const bool of_coded = row["contactId"] == coded;
      EXPECT_EQ(row["contactName"], of_coded ? "Ștefan Țesătorie SA" : "Client SRL") << row["fullNumber"];
      EXPECT_EQ(row["contactCui"], of_coded ? "RO18547290" : "") << row["fullNumber"];
      // The rest of the row is the invoice as get_invoice answers it.
      auto one = s.t.call("get_invoice", {{"id", row["id"]}, {"companyId", s.co}});
      ASSERT_TRUE(one.ok);
      // Without the three fields the list adds, the row must equal the invoice as get_invoice
      // gives it. The whole text is compared, so a field that is missing or too many fails as
      // well.
      Json stored = row;
      for (const char* added : {"paymentStatus", "contactName", "contactCui"}) stored.erase(added);
      EXPECT_EQ(compact(stored), compact(one.value["invoice"])) << row["fullNumber"];
    }
    // The working list's brief rows: the same rows and counts, with only what the list reads.
    filter["brief"] = true;
    auto brief = s.t.call("list_invoices", {{"filter", filter}});
    ASSERT_TRUE(brief.ok) << compact(brief.value);
    for (const char* key : {"total", "offset", "limit"}) EXPECT_EQ(brief.value[key], r.value[key]) << key;
    ASSERT_EQ(brief.value["items"].size(), r.value["items"].size());
    for (std::size_t i = 0; i < r.value["items"].size(); ++i) {
      // Cuts the full row down to the brief columns. Comparing whole rows again catches a brief
      // row that carries more than these.
      Json kept = Json::object();
      for (const char* key : {"id", "fullNumber", "issueDate", "currency", "subtotalAmount", "vatAmount", "totalAmount",
                              "status", "anafUploadId", "paymentStatus", "contactName", "contactCui"})
        kept[key] = r.value["items"][i][key];
      EXPECT_EQ(compact(brief.value["items"][i]), compact(kept));
    }
  }
  auto validated = s.t.call("list_invoices", {{"filter", {{"companyId", s.co}, {"statuses", {"VALIDATED"}}}}});
  ASSERT_EQ(validated.value["items"].size(), 1u);
  EXPECT_EQ(validated.value["items"][0]["contactName"], "Ștefan Țesătorie SA");
  // Validated and without any payment.
  EXPECT_EQ(validated.value["items"][0]["paymentStatus"], "UNPAID");
}

// The text search reads the search table the invoices' writes keep: a draft's
// new notes are found and its old ones no longer, a deleted draft is gone, and
// a number is found by any part of it.
TEST(InvoiceList, TheSearchFollowsEveryEditAndDeletion) {
  Invoices s;
  auto in = s.input();
  in["notes"] = "chirie birou martie";
  const std::string edited = s.draft(in);
  in["notes"] = "mentenanță server";
  const std::string removed = s.draft(in);
  // Joins the ids found, so comparing with a single id also shows that nothing else matched.
  auto found = [&](const char* text) {
    auto r = s.t.call("list_invoices", {{"filter", {{"companyId", s.co}, {"query", text}}}});
    std::string ids;
    for (const auto& i : r.value["items"]) ids += (ids.empty() ? "" : ",") + i["id"].get<std::string>();
    return ids;
  };
  EXPECT_EQ(found("birou"), edited);
  // A part from inside a word, with Romanian letters in it.
  EXPECT_EQ(found("nanță"), removed);

  in["notes"] = "abonament aprilie";
  ASSERT_TRUE(s.t.call("update_invoice_draft", {{"id", edited}, {"companyId", s.co}, {"input", in}}).ok);
  // The words of the old notes must stop matching as soon as the edit is stored.
  EXPECT_EQ(found("birou"), "");
  // Letter case does not matter, and a part of "aprilie" is enough.
  EXPECT_EQ(found("APRIL"), edited);
  ASSERT_TRUE(s.t.call("delete_invoice", {{"id", removed}, {"companyId", s.co}}).ok);
  EXPECT_EQ(found("server"), "");
  EXPECT_EQ(found("nan"), "");

  // A number by a part of it, a text under three characters still found.
  s.b.mark_validated(edited);
  const auto number = q_text(s.t, "SELECT full_number FROM invoices WHERE id = '" + edited + "'");
  // The number without its first character, ACT-0001 for instance, is found from the middle and
  // not just from its start.
  EXPECT_EQ(found(number.substr(1).c_str()), edited) << number;
  EXPECT_EQ(found("il"), edited);
  // The search table holds one row per invoice, as the invoices do.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoice_search"), q_int(s.t, "SELECT COUNT(*) FROM invoices"));
}

TEST(InvoiceRead, AnotherCompanysInvoiceIsNotFound) {
  Invoices s;
  const std::string id = s.draft();
  // Answered like an id that does not exist, although the invoice is there under the first
  // company.
  EXPECT_EQ(s.err(s.t.call("get_invoice", {{"id", id}, {"companyId", s.other}})), kNotFound);
  EXPECT_EQ(s.err(s.t.call("get_invoice", {{"id", "missing"}, {"companyId", s.co}})), kNotFound);
  // Its lines and events gone, as a damaged file holds it.
  exec(s.t, "DELETE FROM invoice_line_items; DELETE FROM invoice_events;");
  auto r = s.t.call("get_invoice", {{"id", id}, {"companyId", s.co}});
  // An invoice without lines or events is still answered, with empty lists in their place and not
  // null.
  EXPECT_EQ(compact(r.value["lines"]), "[]");
  EXPECT_EQ(compact(r.value["events"]), "[]");
  // Notes that were not sent are null and not an empty text.
  EXPECT_TRUE(r.value["invoice"]["notes"].is_null());
}

}  // namespace
