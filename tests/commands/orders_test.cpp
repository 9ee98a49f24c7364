// Orders and quotes under load and under faults, through the dispatcher: many
// creations at once, many conversions of one document, a conversion racing a
// cancel, a very long document, and the program killed in the middle of a
// conversion. The plain facts of the commands live in tests/cases/orders_quotes.case.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "db/migrate.h"
#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"
#include "support/test_hooks.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

// Builds one line in the shape that create_order and create_quote take. The rate goes as a number
// in percent: with the defaults, 1 × 10 is 10.00 and its VAT at 21 is 2.10.
Json line(const std::string& name = "Produs", double qty = 1, double price = 10) {
  return {{"name", name}, {"quantity", qty}, {"unitPrice", price}, {"vatRate", 21}, {"vatCategory", "S"}};
}

struct Books {
  TestApp t;
  std::string co, client;
  Books() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    auto c = t.call("create_contact",
                    {{"input", {{"companyId", co}, {"contactType", "CUSTOMER"}, {"legalName", "Client SRL"}}}});
    // Set-up failures throw because gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    if (!c.ok) throw std::runtime_error(compact(c.value));
    client = c.value["id"];
  }
  Json ok(const std::string& name, const Json& args) {
    auto r = t.call(name, args);
    if (!r.ok) throw std::runtime_error(name + ": " + compact(r.value));
    return r.value;
  }
  // Conversion takes only an accepted order, so the order is created and then moved to that
  // status. The contact is whatever client holds at the time of the call, which lets a test swap
  // the client first.
  std::string accepted_order(Json lines = Json::array({line()})) {
    const Json o = ok("create_order", {{"args",
                                        {{"companyId", co},
                                         {"contactId", client},
                                         {"orderDate", "2026-12-10"},
                                         {"lines", std::move(lines)}}}});
    ok("set_order_status", {{"id", o["id"]}, {"companyId", co}, {"status", "accepted"}});
    return o["id"];
  }
  // Returns the raw reply instead of throwing, so a refusal can be examined and the call can run
  // inside a worker thread.
  cmd::Reply convert(const std::string& order_id) {
    return t.call("convert_order_to_invoice", {{"companyId", co}, {"orderId", order_id}});
  }
  // Every invoice belongs to exactly one invoiced document, and every
  // invoiced document to exactly one invoice.
  void expect_one_invoice_per_invoiced_document() {
    // Equal counts are not enough on their own: two invoiced orders that both point at one of two
    // invoices give 2 = 2. The second query then finds the other invoice, which no document names.
    EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM invoices"),
              q_int(t, "SELECT (SELECT COUNT(*) FROM orders WHERE status = 'invoiced') + "
                       "(SELECT COUNT(*) FROM quotes WHERE status = 'invoiced')"));
    // The IS NOT NULL filters carry this check. In SQL, NOT IN over a list that holds a NULL is
    // never true, so a single unconverted order would make the count 0 whatever the invoices look
    // like.
    EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM invoices WHERE id NOT IN "
                       "(SELECT converted_invoice_id FROM orders WHERE converted_invoice_id IS NOT NULL "
                       " UNION ALL SELECT converted_invoice_id FROM quotes WHERE converted_invoice_id IS NOT NULL)"),
              0);
  }
};

}  // namespace

// ---- numbering under concurrency -----------------------------------------------------

TEST(OrdersConcurrency, TwentyCreationsAtOnceGetTwentyConsecutiveNumbers) {
  Books b;
  // The threads spin on this flag so that their calls start together; without it the first could
  // be done before the last is created.
  std::atomic<bool> go{false};
  // Sized before the threads start, so each one writes only its own element and no lock is needed.
  // The elements are read after the joins.
  std::vector<cmd::Reply> replies(20);
  std::vector<std::thread> writers;
  for (int i = 0; i < 20; ++i)
    writers.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      // Odd threads ask for series ABC and even ones for CMD. The numbers must still run from 1 to
      // 20 across both, since the counter belongs to the company and not to the series.
      replies[i] = b.t.call("create_order", {{"args",
                                              {{"companyId", b.co},
                                               {"series", i % 2 ? "ABC" : "CMD"},
                                               {"orderDate", "2026-12-10"},
                                               {"lines", Json::array({line()})}}}});
    });
  go = true;
  for (auto& w : writers) w.join();
  std::set<std::int64_t> numbers;
  for (const auto& r : replies) {
    ASSERT_TRUE(r.ok) << compact(r.value);
    numbers.insert(r.value["number"].get<std::int64_t>());
  }
  // The set drops repeats, so twenty members with 1 as the smallest and 20 as the largest leave
  // room for neither a duplicate nor a gap.
  ASSERT_EQ(numbers.size(), 20u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 20);
  EXPECT_EQ(q_int(b.t, "SELECT last_order_number FROM companies WHERE id = '" + b.co + "'"), 20);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM order_lines"), 20);
}

// ---- conversion under concurrency ----------------------------------------------------

TEST(OrdersConcurrency, TenConversionsOfOneOrderMakeOneInvoice) {
  Books b;
  const std::string order = b.accepted_order();
  std::atomic<bool> go{false};
  std::vector<cmd::Reply> replies(10);
  std::vector<std::thread> workers;
  for (int i = 0; i < 10; ++i)
    workers.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      // convert does not throw on a refusal, which nine of these ten threads should get.
      replies[i] = b.convert(order);
    });
  go = true;
  for (auto& w : workers) w.join();
  int made = 0;
  for (const auto& r : replies) {
    if (r.ok) {
      ++made;
      // The winner's reply must name the very invoice that the order row points to, not merely
      // some invoice.
      EXPECT_EQ(q_text(b.t, "SELECT converted_invoice_id FROM orders WHERE id = '" + order + "'"),
                r.value["id"].get<std::string>());
      continue;
    }
    // The losers were refused while the winner held the latch, or after it was done.
    const std::string text = compact(r.value);
    // The first refusal goes on after "după", so only its fixed part is searched for; the second
    // is compared whole.
    EXPECT_TRUE(text.find("O conversie a acestei comenzi este în curs sau a fost întreruptă; reîncercați după ") !=
                    std::string::npos ||
                text == validation("Comanda a fost deja convertită într-o factură."))
        << text;
  }
  EXPECT_EQ(made, 1);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices"), 1);
  // The nine refused conversions must not use up an invoice number either.
  EXPECT_EQ(q_int(b.t, "SELECT last_invoice_number FROM companies WHERE id = '" + b.co + "'"), 1);
  b.expect_one_invoice_per_invoiced_document();
}

// A converted invoice falls due as a new invoice of its client does: by the
// client's payment term, else 30 days after its issue date (today, 2026-12-15).
TEST(OrdersConversion, TheInvoiceFallsDueByTheClientsTerm) {
  Books b;
  // A null term leaves paymentTermDays out of the input altogether, which is the case of a client
  // without a term. The term is also part of the name, so the three clients differ: "Client 14
  // SRL", "Client 0 SRL", "Client null SRL".
  auto client = [&](const Json& term) {
    Json input = {{"companyId", b.co}, {"contactType", "CUSTOMER"}, {"legalName", "Client " + term.dump() + " SRL"}};
    if (!term.is_null()) input["paymentTermDays"] = term;
    return b.ok("create_contact", {{"input", input}})["id"].get<std::string>();
  };
  // Reads both dates from the stored row, so the test does not depend on what the conversion's
  // reply carries.
  auto due_of = [&](const Json& invoice) {
    return q_text(b.t, "SELECT issue_date || ' ' || due_date FROM invoices WHERE id = '" +
                           invoice["id"].get<std::string>() + "'");
  };
  struct Case {
    Json term;
    const char* dates;
  };
  // A term of 0 is a real term, due on the day of issue, and must not be taken for a missing one.
  // Without a term, 30 days from 15 December are 16 days to the 31st and 14 more, hence 14
  // January. The documents are dated 10 December, so counting from their own date would show up
  // here.
  const Case cases[] = {{14, "2026-12-15 2026-12-29"}, {0, "2026-12-15 2026-12-15"}, {nullptr, "2026-12-15 2027-01-14"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term.dump());
    // accepted_order and the quote below both read b.client, so it has to be replaced before
    // either document is made.
    b.client = client(c.term);
    EXPECT_EQ(due_of(b.ok("convert_order_to_invoice", {{"companyId", b.co}, {"orderId", b.accepted_order()}})),
              c.dates);
    const Json q = b.ok("create_quote", {{"args",
                                          {{"companyId", b.co},
                                           {"contactId", b.client},
                                           {"issueDate", "2026-12-10"},
                                           {"lines", Json::array({line()})}}}});
    b.ok("set_quote_status", {{"id", q["id"]}, {"companyId", b.co}, {"status", "accepted"}});
    EXPECT_EQ(due_of(b.ok("convert_quote_to_invoice", {{"companyId", b.co}, {"quoteId", q["id"]}})), c.dates);
  }
}

// The invoice made from an order or a quote states the amounts the document
// stored: 1.23456789 × 10.125 = 12.49999988… is 12.50 on the order (VAT 2.63,
// total 15.13), while the stored quantity 1.234568 × the stored price 10.13
// would make 12.51 and 15.14 of it.
TEST(OrdersConversion, TheInvoiceStatesTheDocumentsStoredAmounts) {
  Books b;
  // The second line is 3 × 2.5 = 7.50, so the subtotal is 12.50 + 7.50 = 20.00. The document's VAT
  // is 21% of that sum, 4.20; rounding by line, 2.63 and 1.58 would add up to 4.21. An invoice
  // that sums its lines again would therefore differ in its VAT too.
  const Json lines = Json::array({line("Fir", 1.23456789, 10.125), line("Cablu", 3, 2.5)});
  const std::string order = b.accepted_order(lines);
  const Json q = b.ok("create_quote", {{"args",
                                        {{"companyId", b.co},
                                         {"contactId", b.client},
                                         {"issueDate", "2026-12-10"},
                                         {"lines", lines}}}});
  b.ok("set_quote_status", {{"id", q["id"]}, {"companyId", b.co}, {"status", "accepted"}});
  const std::string stored_order = q_text(b.t, "SELECT subtotal_amount || ' ' || vat_amount || ' ' || total_amount "
                                               "FROM orders WHERE id = '" + order + "'");
  ASSERT_EQ(stored_order, "20.00 4.20 24.20");
  // Puts an invoice into one string, its totals and then its lines, in the same form as the
  // order's string below, so a single comparison covers every amount. The inner query sorts the
  // lines before group_concat joins them; here rowid stands for the order of insertion.
  auto invoice_amounts = [&](const Json& invoice) {
    const std::string id = invoice["id"];
    return q_text(b.t, "SELECT subtotal_amount || ' ' || vat_amount || ' ' || total_amount FROM invoices WHERE id = '" +
                           id + "'") +
           " | " +
           q_text(b.t, "SELECT group_concat(quantity || ' × ' || unit_price || ' = ' || subtotal_amount || ' + ' || "
                       "vat_amount, '; ') FROM (SELECT * FROM invoice_line_items WHERE invoice_id = '" + id +
                       "' ORDER BY rowid)");
  };
  const std::string order_lines =
      q_text(b.t, "SELECT group_concat(quantity || ' × ' || unit_price || ' = ' || subtotal_amount || ' + ' || "
                  "vat_amount, '; ') FROM (SELECT * FROM order_lines WHERE order_id = '" + order + "' ORDER BY position)");
  // rfind from position 0 tests for a prefix. It makes sure that the order really holds the
  // awkward case, a subtotal which its stored quantity and price do not reproduce; without that,
  // the comparisons below would pass even if the conversion multiplied again.
  ASSERT_EQ(order_lines.rfind("1.234568 × 10.13 = 12.50 + ", 0), 0u) << order_lines;
  const std::string want = stored_order + " | " + order_lines;
  EXPECT_EQ(invoice_amounts(b.ok("convert_order_to_invoice", {{"companyId", b.co}, {"orderId", order}})), want);
  // The quote was made from the same lines, so the string built from the order is the expected one
  // here as well.
  EXPECT_EQ(invoice_amounts(b.ok("convert_quote_to_invoice", {{"companyId", b.co}, {"quoteId", q["id"]}})), want);
}

// A listed order or quote is the stored one and its client as the partner is
// named now, with the fiscal code ("" without one; both null for a document
// without a client): the two screens name their rows by these without reading
// every partner of the company.
TEST(OrdersList, EachRowCarriesItsClientsNameAndCode) {
  Books b;
  const std::string uncoded = b.client;  // "Client SRL", no fiscal code
  const std::string coded = b.ok("create_contact", {{"input", {{"companyId", b.co}, {"contactType", "CUSTOMER"},
                                                              {"legalName", "Țesătoria Ștefan SRL"}, {"cui", "RO18547290"}}}})["id"];
  // The notes serve as a label by which a row is found again later. Orders and quotes name their
  // date field differently, and an empty contact leaves contactId out of the request.
  auto made = [&](const char* kind, const char* notes, const std::optional<std::string>& contact) {
    Json args = {{"companyId", b.co}, {"notes", notes}, {"lines", Json::array({line()})}};
    args[std::string(kind) == "order" ? "orderDate" : "issueDate"] = "2026-12-10";
    if (contact) args["contactId"] = *contact;
    return b.ok(std::string("create_") + kind, {{"args", args}})["id"].get<std::string>();
  };
  for (const char* kind : {"order", "quote"}) {
    made(kind, "a", coded);
    made(kind, "b", uncoded);
    made(kind, "c", coded);
    made(kind, "d", std::nullopt);
  }
  // Renamed only after the documents exist, so a name copied at creation would still end in SRL
  // and fail the comparison below.
  b.ok("update_contact", {{"id", coded}, {"companyId", b.co}, {"input", {{"legalName", "Țesătoria Ștefan SA"}}}});

  for (const std::string kind : {"order", "quote"}) {
    SCOPED_TRACE(kind);
    const Json list = b.ok("list_" + kind + "s", {{"companyId", b.co}});
    ASSERT_EQ(list.size(), 4u);
    // Keyed by the notes, so the check does not depend on the order in which the list returns its
    // rows.
    std::map<std::string, std::string> named;  // notes → client's name | code
    for (const auto& row : list) {
      // "null" requires both fields to be null. If just one of them is, get<std::string>() throws
      // on it and the test fails, so a half-filled row cannot slip through.
      named[row["notes"]] = row["contactName"].is_null() && row["contactCui"].is_null()
                                ? "null"
                                : row["contactName"].get<std::string>() + "|" + row["contactCui"].get<std::string>();
      // The rest of the row is the document as get_order (get_quote) answers it.
      Json stored = row;
      for (const char* added : {"contactName", "contactCui"}) stored.erase(added);
      EXPECT_EQ(compact(stored), compact(b.ok("get_" + kind, {{"id", row["id"]}, {"companyId", b.co}})[kind])) << row["notes"];
    }
    EXPECT_EQ(named, (std::map<std::string, std::string>{{"a", "Țesătoria Ștefan SA|RO18547290"},
                                                         {"b", "Client SRL|"},
                                                         {"c", "Țesătoria Ștefan SA|RO18547290"},
                                                         {"d", "null"}}));
  }
}

// A cancel that lands between the claim and the invoice keeps the order
// cancelled and leaves no invoice (nor a spent invoice number).
TEST(OrdersConcurrency, CancelAfterTheClaimWinsAndNoInvoiceIsLeft) {
  Books b;
  const std::string order = b.accepted_order();
  // Armed before the thread starts; otherwise the conversion could run past this point before
  // anyone asked it to stop there.
  test_hooks::arm("orders.convert.after_claim");
  cmd::Reply converted;
  std::thread conversion([&] { converted = b.convert(order); });
  ASSERT_TRUE(test_hooks::wait_reached("orders.convert.after_claim", std::chrono::seconds(10)));
  // Runs on the test's own thread while the conversion stands still. That it can finish shows that
  // the claim does not keep the database locked.
  auto cancel = b.t.call("set_order_status", {{"id", order}, {"companyId", b.co}, {"status", "cancelled"}});
  test_hooks::release("orders.convert.after_claim");
  conversion.join();
  ASSERT_TRUE(cancel.ok) << compact(cancel.value);
  // The message quotes 'cancelled', a status the order took only after the claim, so the
  // conversion must have looked at the status again before it made the invoice.
  EXPECT_EQ(compact(converted.value),
            validation("Comanda trebuie să fie în status 'accepted' pentru conversie (curent: 'cancelled')."));
  EXPECT_EQ(q_text(b.t, "SELECT status || '|' || COALESCE(converted_invoice_id, '-') FROM orders"), "cancelled|-");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT last_invoice_number FROM companies WHERE id = '" + b.co + "'"), 0);
}

// A cancel that waits behind the conversion's open transaction sees the
// invoiced order and is refused: a converted order is never cancelled.
TEST(OrdersConcurrency, CancelBehindTheWritingConversionIsRefused) {
  Books b;
  const std::string order = b.accepted_order();
  test_hooks::arm("orders.convert.before_commit");
  cmd::Reply converted, cancel;
  std::thread conversion([&] { converted = b.convert(order); });
  ASSERT_TRUE(test_hooks::wait_reached("orders.convert.before_commit", std::chrono::seconds(10)));
  // This cancel needs a thread of its own: it waits for the conversion's transaction, and that
  // ends only after the release below. Called directly, it would hold up the release it is waiting
  // for.
  std::thread canceller(
      [&] { cancel = b.t.call("set_order_status", {{"id", order}, {"companyId", b.co}, {"status", "cancelled"}}); });
  // Gives the cancel time to start waiting on the open transaction. The result does not hang on
  // it: a cancel that arrives after the commit finds the order invoiced too and gets the same
  // refusal.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  test_hooks::release("orders.convert.before_commit");
  conversion.join();
  canceller.join();
  ASSERT_TRUE(converted.ok) << compact(converted.value);
  EXPECT_EQ(compact(cancel.value), validation("Tranziție status invalidă: 'invoiced' → 'cancelled'."));
  b.expect_one_invoice_per_invoiced_document();
}

// Free-running races: whichever wins, the order is invoiced with one invoice
// or cancelled with none.
TEST(OrdersConcurrency, ConversionRacingACancelEndsOneWayOrTheOther) {
  Books b;
  // Each round takes a fresh order in the same books, so the final check covers the outcomes of
  // all eight together.
  for (int round = 0; round < 8; ++round) {
    const std::string order = b.accepted_order();
    std::atomic<bool> go{false};
    cmd::Reply converted, cancel;
    std::thread a([&] {
      while (!go) std::this_thread::yield();
      converted = b.convert(order);
    });
    std::thread c([&] {
      while (!go) std::this_thread::yield();
      // In odd rounds the cancel starts 300 microseconds late, giving the conversion a head start;
      // in even rounds both start level. This varies how the two calls overlap.
      if (round % 2) std::this_thread::sleep_for(std::chrono::microseconds(300));
      cancel = b.t.call("set_order_status", {{"id", order}, {"companyId", b.co}, {"status", "cancelled"}});
    });
    go = true;
    a.join();
    c.join();
    const std::string status = q_text(b.t, "SELECT status FROM orders WHERE id = '" + order + "'");
    // Exactly one of the two may succeed. Two successes would mean a cancel and an invoice for the
    // same order, two refusals an order that stays accepted.
    EXPECT_NE(converted.ok, cancel.ok) << compact(converted.value) << " / " << compact(cancel.value);
    if (converted.ok)
      EXPECT_EQ(status, "invoiced");
    else
      EXPECT_EQ(status, "cancelled");
  }
  b.expect_one_invoice_per_invoiced_document();
}

// ---- updates that lose a race ---------------------------------------------------------

// An edit whose draft was sent in the meantime writes nothing: neither the row
// nor the lines.
TEST(OrdersConcurrency, EditOfADraftSentMeanwhileChangesNothing) {
  Books b;
  const Json o = b.ok("create_order", {{"args",
                                        {{"companyId", b.co},
                                         {"orderDate", "2026-12-10"},
                                         {"lines", Json::array({line("Vechi")})}}}});
  const std::string id = o["id"];
  // The edit is held just before it writes, while the order becomes sent. Its refusal must name
  // 'sent', so a status read before the pause is not enough: the write itself has to depend on the
  // order still being a draft.
  test_hooks::arm("orders.update.before_write");
  cmd::Reply edited;
  std::thread editor([&] {
    edited = b.t.call("update_order", {{"id", id},
                                       {"companyId", b.co},
                                       {"input", {{"orderDate", "2026-12-11"}, {"lines", Json::array({line("Nou")})}}}});
  });
  ASSERT_TRUE(test_hooks::wait_reached("orders.update.before_write", std::chrono::seconds(10)));
  b.ok("set_order_status", {{"id", id}, {"companyId", b.co}, {"status", "sent"}});
  test_hooks::release("orders.update.before_write");
  editor.join();
  EXPECT_EQ(compact(edited.value), validation("Comanda poate fi modificată doar în status 'draft' (curent: 'sent')."));
  EXPECT_EQ(q_text(b.t, "SELECT order_date || '|' || status FROM orders"), "2026-12-10|sent");
  // The lines live in their own table, so an edit could leave the order's row alone and still
  // replace them; the old name proves that it did neither.
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(name) FROM order_lines"), "Vechi");
}

// ---- bad input -------------------------------------------------------------------------

TEST(OrdersInput, TenThousandLinesAreStoredAndRead) {
  Books b;
  Json lines = Json::array();
  for (int i = 0; i < 10000; ++i) lines.push_back(line("Linia " + std::to_string(i), 1.5, 2.25));
  const Json o = b.ok("create_order",
                      {{"args", {{"companyId", b.co}, {"orderDate", "2026-12-10"}, {"lines", lines}}}});
  // Each line is rounded on its own: 1.5 × 2.25 = 3.375 → 3.38.
  EXPECT_EQ(o["subtotalAmount"], "33800.00");
  const Json got = b.ok("get_order", {{"id", o["id"]}, {"companyId", b.co}});
  ASSERT_EQ(got["lines"].size(), 10000u);
  // Positions count from 1 and the JSON array from 0, so the element at 9999 has position 10000.
  EXPECT_EQ(got["lines"][9999]["position"], 10000);
  EXPECT_EQ(got["lines"][9999]["name"], "Linia 9999");
}

TEST(OrdersInput, WrongTypesAndUnknownReferencesStoreNothing) {
  Books b;
  // Valid as it stands, so each case below is refused for the one thing it changes. with() works
  // on a copy, which keeps the cases independent of each other.
  const Json good = {{"companyId", b.co}, {"orderDate", "2026-12-10"}, {"lines", Json::array({line()})}};
  struct Bad {
    const char* what;
    Json args;
  };
  auto with = [&](const char* key, Json v) {
    Json a = good;
    a[key] = std::move(v);
    return Json{{"args", a}};
  };
  Json bad_line = good;
  // The text "21" must be refused and not read as the number 21.
  bad_line["lines"][0]["vatRate"] = "21";
  const std::vector<Bad> cases = {
      {"lines not a list", with("lines", "x")},
      {"date a number", with("orderDate", 20261210)},
      {"notes an object", with("notes", Json::object({{"a", 1}}))},
      {"rate as text", {{"args", bad_line}}},
      {"args not an object", {{"args", Json::array()}}},
      {"unknown contact", with("contactId", "nu-exista")},
      {"unknown company", with("companyId", "nu-exista")},
  };
  for (const auto& c : cases) {
    auto r = b.t.call("create_order", c.args);
    EXPECT_FALSE(r.ok) << c.what;
  }
  EXPECT_EQ(compact(b.t.call("create_order", with("contactId", "nu-exista")).value),
            validation("Clientul ales nu există în această companie."));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM orders"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM order_lines"), 0);
  // A refused order must not use up a number, or the next valid one would leave a gap.
  EXPECT_EQ(q_int(b.t, "SELECT last_order_number FROM companies"), 0);
}

// The index holds a company to one document per series and number, also
// where no series was stored.
TEST(OrdersSchema, OneNumberPerSeriesIsHeldByTheDatabase) {
  Books b;
  b.ok("create_order", {{"args", {{"companyId", b.co}, {"orderDate", "2026-12-10"}, {"lines", Json::array({line()})}}}});
  // A new order has mark 0, which puts it under the index. The insert below copies company, series
  // and number from this row and changes the id, so the clash is over the number and not the
  // primary key.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM orders WHERE legacy_duplicate_number = 0"), 1);
  // A second row with the same series and number is refused by the index itself.
  EXPECT_THROW(fixture::exec(b.t, "INSERT INTO orders (id, company_id, series, number, order_date, subtotal_amount, "
                                  "vat_amount, total_amount) SELECT 'x', company_id, series, number, order_date, "
                                  "'0', '0', '0' FROM orders"),
               std::exception);
}

// An installation may keep documents that share a series and number (two rows
// without a series never clashed before). The migration keeps them all, marks
// the later ones, and holds every other row to one number per series.
TEST(OrdersSchema, LegacyDuplicateNumbersAreMarkedAndKept) {
  fixture::TempDir dir;
  auto c = db::Connection::open((dir.path() / "old.db").string());
  const auto all = db::embedded_migrations();
  // Splits the list at the first migration from version 140 on, which relies on the list being
  // sorted by version. The rows below go in under the older schema, which still accepts two orders
  // without a series under one number.
  const auto first_new = std::find_if(all.begin(), all.end(), [](const auto& m) { return m.version >= 140; });
  db::run_migrations(c, all.subspan(0, static_cast<std::size_t>(first_new - all.begin())));
  c.exec("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('co', '1', 'F', 'S', 'C', 'CJ');"
         "INSERT INTO orders (id, company_id, series, number, order_date, subtotal_amount, vat_amount, total_amount) "
         "VALUES ('a', 'co', NULL, 1, 'd', '0', '0', '0'), ('b', 'co', NULL, 1, 'd', '0', '0', '0'), "
         "('c', 'co', 'CMD', 1, 'd', '0', '0', '0'), ('d', 'co', '', 2, 'd', '0', '0', '0'), "
         "('e', 'co', NULL, 2, 'd', '0', '0', '0');"
         "INSERT INTO quotes (id, company_id, series, number, issue_date, subtotal_amount, vat_amount, total_amount) "
         "VALUES ('q1', 'co', NULL, 7, 'd', '0', '0', '0'), ('q2', 'co', NULL, 7, 'd', '0', '0', '0');");
  // Brings the same file, now with its duplicates, up to the full list of migrations.
  db::run_migrations(c, all);
  auto marks = c.prepare("SELECT group_concat(id || legacy_duplicate_number, ',') FROM "
                         "(SELECT id, legacy_duplicate_number FROM orders UNION ALL "
                         " SELECT id, legacy_duplicate_number FROM quotes ORDER BY id)");
  ASSERT_TRUE(marks.step());
  // Each entry is an id followed by its mark, so q10 is q1 with 0 and q21 is q2 with 1. Order b
  // repeats a and is marked; c shares the number but has its own series. An empty series counts as
  // none, so e (NULL, 2) repeats d ('', 2).
  EXPECT_EQ(marks.get_text(0), "a0,b1,c0,d0,e1,q10,q21");
  // Series '' and number 1 clash with a, which has no series and kept mark 0. Though b is exempt
  // through its mark, the number itself stays taken.
  EXPECT_THROW(c.exec("INSERT INTO orders (id, company_id, series, number, order_date, subtotal_amount, vat_amount, "
                      "total_amount) VALUES ('f', 'co', '', 1, 'd', '0', '0', '0')"),
               std::exception);
}

// ---- crash ------------------------------------------------------------------------------

namespace {

// The ids are all the crash test needs to keep: the rows stay in the data folder while one process
// after another is started on it.
struct ServedBooks {
  std::string co, client;
};

// A company with one accepted order, made through the bridge of a running program.
ServedBooks seed(fixture::Serve& s) {
  ServedBooks out;
  // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return
  // one.
  EXPECT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto co = s.post("/ipc/create_company",
                   R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
  out.co = Json::parse(co.second)["id"];
  auto ct = s.post("/ipc/create_contact", R"({"input":{"companyId":")" + out.co +
                                              R"(","contactType":"CUSTOMER","legalName":"Client SRL"}})");
  out.client = Json::parse(ct.second)["id"];
  return out;
}

// Does over HTTP what Books::accepted_order does through the dispatcher. The caller must have
// opened an admin session in this same process first.
std::string accepted_order(fixture::Serve& s, const std::string& co, const std::string& client) {
  auto o = s.post("/ipc/create_order", R"({"args":{"companyId":")" + co + R"(","contactId":")" + client +
                                           R"(","orderDate":"2026-12-10","lines":[{"name":"A","quantity":2,)"
                                           R"("unitPrice":10,"vatRate":21,"vatCategory":"S"}]}})");
  const std::string id = Json::parse(o.second)["id"];
  s.post("/ipc/set_order_status", R"({"id":")" + id + R"(","companyId":")" + co + R"(","status":"accepted"})");
  return id;
}

// Opens the database file directly, at moments when the program has been killed. foreign_key_check
// gives one row for each violation, so no row at all is the good result. The three counts must
// agree: two orders sharing one invoice would give 2 invoiced orders against 1 distinct invoice.
void expect_sound_file(const std::filesystem::path& db_path) {
  auto c = db::Connection::open(db_path.string());
  auto integrity = c.prepare("PRAGMA integrity_check");
  ASSERT_TRUE(integrity.step());
  EXPECT_EQ(integrity.get_text(0), "ok");
  auto fk = c.prepare("PRAGMA foreign_key_check");
  EXPECT_FALSE(fk.step());
  auto counts = c.prepare(
      "SELECT (SELECT COUNT(*) FROM invoices), (SELECT COUNT(*) FROM orders WHERE status = 'invoiced'), "
      "(SELECT COUNT(DISTINCT converted_invoice_id) FROM orders WHERE converted_invoice_id IS NOT NULL)");
  ASSERT_TRUE(counts.step());
  EXPECT_EQ(counts.get_int(0), counts.get_int(1)) << "invoices against invoiced orders";
  EXPECT_EQ(counts.get_int(1), counts.get_int(2)) << "an invoice shared by two orders";
}

}  // namespace

// Killed at each step of a conversion, the program restarts with as many
// invoices as invoiced orders; start-up recovery frees the dead conversion's
// latch, so the retry goes through at once, and only once.
TEST(OrdersCrash, KilledMidConversionNeverLeavesAnInvoiceWithoutItsOrder) {
  // Each point gets a new order in the same data folder, so later rounds also run on a file that
  // has already been through earlier kills.
  const char* points[] = {"orders.convert.after_claim", "invoice.create.after_number", "orders.convert.after_invoice",
                          "orders.convert.before_commit"};
  fixture::TempDir dir;
  const auto data = dir.path() / "data";
  fixture::migrated_data_folder(data);
  std::string co, client;
  {
    // The inner scope ends this Serve before the loop starts another on the same folder.
    fixture::Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    const auto books = seed(s);
    co = books.co;
    client = books.client;
  }
  for (const char* point : points) {
    SCOPED_TRACE(point);
    std::string order;
    {
      fixture::Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0) << s.first_line;
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      order = accepted_order(s, co, client);
      // The pause has to be set before the conversion is posted, or the request could pass the
      // point unhindered.
      ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + point + R"("})").first, 200);
      // Posted from its own thread because no reply comes while the conversion is paused. The
      // reply is not looked at, and the 30 second limit outlasts the 20 second wait below.
      std::thread converter([&] {
        s.post("/ipc/convert_order_to_invoice", R"({"companyId":")" + co + R"(","orderId":")" + order + R"("})",
               std::chrono::seconds(30));
      });
      auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + point + R"(","timeoutMs":20000})");
      EXPECT_EQ(reached.second, std::string(R"({"name":")") + point + R"(","reached":true})");
      // SIGKILL cannot be caught, so the program gets no chance to roll back or tidy up; what is
      // left in the file is what it had on disk at that moment.
      kill(s.pid, SIGKILL);
      EXPECT_EQ(s.wait_exit(), -SIGKILL);
      // Joined only after the kill, since it is the death of the process that ends the paused
      // request.
      converter.join();
    }
    // Checked before the program starts again, so this judges what the kill left behind and not
    // what start-up recovery made of it.
    expect_sound_file(data / "data.db");
    // The pause was set in the process that died, so the new one runs the conversion straight
    // through. It needs its own session as well.
    fixture::Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0);
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    const std::string convert = R"({"companyId":")" + co + R"(","orderId":")" + order + R"("})";
    auto done = s.post("/ipc/convert_order_to_invoice", convert);
    // Anything but 200 here would mean that the dead conversion's claim still blocks the order, or
    // that its invoice had been kept.
    EXPECT_EQ(done.first, 200) << done.second;
    auto again = s.post("/ipc/convert_order_to_invoice", convert);
    EXPECT_NE(again.first, 200);
    EXPECT_NE(again.second.find("Comanda a fost deja convertită într-o factură."), std::string::npos) << again.second;
    kill(s.pid, SIGKILL);
    s.wait_exit();
    // Checked once more because the retry has now written its invoice; the counts must agree after
    // a completed conversion too.
    expect_sound_file(data / "data.db");
  }
}
