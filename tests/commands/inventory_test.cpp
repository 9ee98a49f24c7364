// Stock-taking through the guard and the dispatcher: sessions and their
// refusals, the book figures a prefill takes from the stock ledger (the counted
// location, the reference date), counted quantities, the finalisation into the
// inventory register, and the races between them.
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <tuple>
#include <vector>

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

// Folds a reply into one string, "ok" or the compact error value, so a test can compare it
// directly with validation(...) or kNotFound and a failed check prints the refusal itself.
std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }

// Each test gets its own books, with a second company beside the first. Helpers that return a
// cmd::Reply leave success or refusal for the test to judge; session(), lines() and line_of()
// throw instead, because a test cannot go on without their result.
struct Counting : ::testing::Test {
  // Must stay the first member: t refers into bk and co is initialised from it, and members are
  // initialised in the order they are declared.
  books::Books bk;
  TestApp& t = bk.t;
  std::string co = bk.co, other, main_location;
  void SetUp() override {
    other = bk.company({.cui = "9999999994", .name = "Alta SRL"});
    main_location = ok("get_default_gestiune_id", {{"companyId", co}}).get<std::string>();
  }
  Json ok(const std::string& name, const Json& args) { return bk.ok(name, args); }
  std::string default_location() { return main_location; }
  // Takes two commands: the product is created first, then given the CMP method and its stock
  // account. The account matters later, because the finalisation groups the lines by it. An empty
  // company means co.
  std::string product(const std::string& name, const std::string& account = "371",
                      const std::string& company = "") {
    const std::string c = company.empty() ? co : company;
    const std::string id = ok("create_product", {{"companyId", c}, {"input", {{"name", name}, {"unit", "buc"}}}})["id"];
    ok("set_stock_valuation", {{"companyId", c}, {"productId", id}, {"method", "CMP"}, {"stockAccount", account}});
    return id;
  }
  std::string location(const std::string& code, const std::string& company = "") {
    return ok("create_gestiune", {{"companyId", company.empty() ? co : company},
                                  {"input", {{"cod", code}, {"denumire", "Depozit " + code}}}})["id"];
  }
  // Goods received into or issued from a location on a day, as the user records them.
  void receive(const std::string& product_id, const std::string& location_id, const std::string& date,
               const std::string& qty, const std::string& unit_cost) {
    ok("record_stock_receipt", {{"input", {{"companyId", co}, {"productId", product_id}, {"entryDate", date}, {"qty", qty},
                                           {"unitCost", unit_cost}, {"gestiuneId", location_id}}}});
  }
  void issue(const std::string& product_id, const std::string& location_id, const std::string& date,
             const std::string& qty) {
    ok("record_stock_issue", {{"input", {{"companyId", co}, {"productId", product_id}, {"entryDate", date}, {"qty", qty},
                                         {"gestiuneId", location_id}}}});
  }
  // A product of this account with `qty` at `cost` in the main location by the year's end.
  std::string stocked(const std::string& name, const std::string& account, const std::string& qty,
                      const std::string& cost, const std::string& location_id = "") {
    const std::string id = product(name, account);
    // The fixed day, 2025-06-01, lies before every reference date the tests use with this helper,
    // including 2025-06-30, so the goods always count as book stock.
    receive(id, location_id.empty() ? main_location : location_id, "2025-06-01", qty, cost);
    return id;
  }
  // The session's line of a product, by name.
  std::string line_of(const std::string& s, const std::string& name) {
    for (const auto& l : lines(s))
      if (l["itemName"] == name) return l["id"];
    // Stops the test at once when the name is missing, so no later command runs with an empty line
    // id. Names must be unique within a session, since the first match is returned.
    throw std::runtime_error("no line " + name);
  }
  // Fills in only the keys the caller left out, so a case can spoil one field and keep the others
  // valid. A key passed explicitly, even as null, is kept as it is.
  cmd::Reply create(Json input) {
    if (!input.contains("companyId")) input["companyId"] = co;
    if (!input.contains("referenceDate")) input["referenceDate"] = "2025-12-31";
    if (!input.contains("fiscalYear")) input["fiscalYear"] = 2025;
    return t.call("create_inventory_session", {{"input", input}});
  }
  std::string session(Json input = Json::object()) {
    auto r = create(std::move(input));
    if (!r.ok) throw std::runtime_error(err(r));
    return r.value["id"];
  }
  cmd::Reply prefill(const std::string& s) {
    return t.call("prefill_inventory_session", {{"sessionId", s}, {"companyId", co}});
  }
  // The quantity travels as text so that malformed input can be sent too. The cause and the flag
  // are left out of the request when not given, rather than sent as null; the test of their
  // clearing relies on that.
  cmd::Reply count(const std::string& s, const std::string& line, const std::string& qty,
                   std::optional<std::string> cause = std::nullopt, std::optional<bool> imputable = std::nullopt) {
    Json in = {{"lineId", line}, {"sessionId", s}, {"companyId", co}, {"qtyFaptic", qty}};
    if (cause) in["diffCause"] = *cause;
    if (imputable) in["imputable"] = *imputable;
    return t.call("update_inventory_line_faptic", {{"input", in}});
  }
  cmd::Reply finalize(const std::string& s) {
    return t.call("finalize_inventory_session", {{"sessionId", s}, {"companyId", co}});
  }
  Json lines(const std::string& s) {
    auto r = t.call("list_inventory_lines", {{"sessionId", s}, {"companyId", co}});
    if (!r.ok) throw std::runtime_error(err(r));
    return r.value;
  }
  Json register_of(std::int64_t year) {
    return t.call("list_registru_inventar", {{"companyId", co}, {"fiscalYear", year}}).value;
  }
};

TEST_F(Counting, ASessionIsCreatedWithItsDefaultsOrRefusedWithTheReason) {
  // The spaces around the date are deliberate: it must come back trimmed. The year is given as
  // well, because create() would otherwise fill in 2025.
  auto made = create({{"referenceDate", " 2024-12-31 "}, {"fiscalYear", 2024}});
  ASSERT_TRUE(made.ok) << err(made);
  EXPECT_EQ(made.value["type"], "ANUAL");
  EXPECT_EQ(made.value["status"], "DRAFT");
  EXPECT_EQ(made.value["comisieMembers"], "[]");
  EXPECT_EQ(made.value["referenceDate"], "2024-12-31");
  EXPECT_EQ(made.value["fiscalYear"], 2024);
  EXPECT_EQ(made.value["gestiune"], nullptr);
  // Compares the names in the order they are iterated, so this pins both the set of fields and
  // their sequence. The expected list is not alphabetical, so it also needs Json to keep insertion
  // order.
  std::vector<std::string> keys;
  for (auto& [k, _] : made.value.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "companyId", "referenceDate", "fiscalYear", "type", "gestiune",
                                            "status", "comisieMembers", "notes", "createdAt", "updatedAt",
                                            "fullNumber"}));
  EXPECT_EQ(made.value["fullNumber"], nullptr) << "a count takes its number when it moves stock";

  const std::string d2 = location("D2");
  // The counted location may be given by its code or, on the next line, by its id.
  EXPECT_TRUE(create({{"gestiune", "D2"}}).ok);
  EXPECT_TRUE(create({{"gestiune", d2}, {"comisieMembers", "[\"Ana Pop\",\"Ion Rus\"]"}}).ok);

  struct Case {
    Json input;
    std::string reply;
  } cases[] = {
      {{{"referenceDate", "2025-02-30"}},
       validation("Data de referință invalidă: '2025-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).")},
      {{{"referenceDate", "31.12.2025"}},
       validation("Data de referință invalidă: '31.12.2025' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).")},
      {{{"type", "anual"}},
       validation("Tip inventariere invalid: anual. Valori: ANUAL|INCEPERE|INCETARE|PREDARE_GESTIUNE|CALAMITATE")},
      {{{"gestiune", "Depozit X"}}, validation("Gestiunea 'Depozit X' nu există în companie.")},
  };
  for (auto& c : cases) EXPECT_EQ(err(create(c.input)), c.reply) << c.input.dump();
  // Another company's location is no location of this one.
  location("OTHER", other);
  EXPECT_EQ(err(create({{"gestiune", "OTHER"}})), validation("Gestiunea 'OTHER' nu există în companie."));
  // The three accepted sessions: the first one and the two on D2. None of the refused calls left a
  // row behind.
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM inventory_sessions"), 3);
}

TEST_F(Counting, SessionsAreListedByYearNewestFirstAndOnlyDraftsAreDeleted) {
  stocked("A", "371", "1", "1.00");
  const auto a = session({{"referenceDate", "2025-06-30"}});
  // b and c share the reference date and the fiscal year, so neither can order them. Moving the
  // clock gives each a distinct creation time, and the later c must come before b.
  t.advance(std::chrono::seconds(5));
  const auto b = session({{"referenceDate", "2025-12-31"}});
  t.advance(std::chrono::seconds(5));
  const auto c = session({{"referenceDate", "2025-12-31"}});
  const auto d = session({{"referenceDate", "2026-12-31"}, {"fiscalYear", 2026}});
  // The year is a Json so that null can be passed, which lists the sessions of all years.
  auto ids = [&](Json year) {
    std::vector<std::string> out;
    for (auto& s : t.call("list_inventory_sessions", {{"companyId", co}, {"fiscalYear", year}}).value)
      out.push_back(s["id"]);
    return out;
  };
  EXPECT_EQ(ids(2025), (std::vector<std::string>{c, b, a}));
  EXPECT_EQ(ids(nullptr), (std::vector<std::string>{d, c, b, a}));

  // A session without lines cannot be finalised, so the prefill has to come first.
  ASSERT_TRUE(prefill(b).ok);
  ASSERT_TRUE(finalize(b).ok);
  EXPECT_EQ(err(t.call("delete_inventory_session", {{"id", b}, {"companyId", co}})),
            validation("Sesiunea finalizată nu poate fi ștearsă."));
  // Makes sure the draft has a line before it is deleted; otherwise the count of zero below would
  // hold even if the deletion left lines behind.
  ASSERT_EQ(prefill(a).value.size(), 1u);
  EXPECT_TRUE(t.call("delete_inventory_session", {{"id", a}, {"companyId", co}}).ok);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM inventory_lines WHERE session_id = '" + a + "'"), 0);
  // c is still a draft, so its status would allow the deletion. It is refused because the company
  // is not its owner, with the same reply as for an id that does not exist.
  EXPECT_EQ(err(t.call("delete_inventory_session", {{"id", c}, {"companyId", other}})), kNotFound);
  EXPECT_EQ(err(t.call("get_inventory_session", {{"id", c}, {"companyId", other}})), kNotFound);
}

TEST_F(Counting, ThePrefillTakesTheBookFiguresOfTheCountedLocationAtTheReferenceDate) {
  const auto a = product("Ciocan");
  const auto b = product("Cuie", "301");
  const auto c = product("Scară");
  const auto service = product("Montaj");
  const std::string d2 = location("D2");
  // Ciocan: 3 at 37.02 in the main location by the end of December, then
  // January's movements; 2 more in D2.
  receive(a, default_location(), "2025-12-10", "2", "12.34");
  receive(a, default_location(), "2025-12-20", "1", "12.34");
  receive(a, default_location(), "2026-01-05", "7", "13.28");
  receive(a, d2, "2025-11-02", "2", "10.00");
  // Cuie: in and out on the reference date; what is left after both is the book figure.
  receive(b, d2, "2025-12-31", "9", "10.00");
  issue(b, d2, "2025-12-31", "8.666667");
  // Scară: sold out by the reference date.
  receive(c, default_location(), "2025-12-01", "1", "5.00");
  issue(c, default_location(), "2025-12-02", "1");
  // Montaj: stocked, sold out, then made a service (one with stock cannot become one).
  receive(service, default_location(), "2025-12-01", "1", "5.00");
  issue(service, default_location(), "2025-12-02", "1");
  ok("update_product", {{"companyId", co}, {"id", service}, {"input", {{"isService", true}}}});
  const auto all = session();
  auto filled = prefill(all);
  ASSERT_TRUE(filled.ok) << err(filled);
  // Four products but two lines: Scară and Montaj stand at zero on the reference date and get
  // none.
  ASSERT_EQ(filled.value.size(), 2u) << filled.value.dump();
  // Lines by account, then name: 301 Cuie, 371 Ciocan.
  EXPECT_EQ(filled.value[0]["itemName"], "Cuie");
  EXPECT_EQ(filled.value[0]["qtyScriptic"], "0.333333");
  // The price comes from what is left in the ledger: 9 × 10.00 = 90.00, less 8.666667 × 10.00 =
  // 86.67, leaves 3.33, and 3.33 / 0.333333 = 9.99 rather than the 10.00 paid.
  EXPECT_EQ(filled.value[0]["unitPrice"], "9.99");
  EXPECT_EQ(filled.value[1]["itemName"], "Ciocan");
  EXPECT_EQ(filled.value[1]["qtyScriptic"], "5.000000");
  EXPECT_EQ(filled.value[1]["qtyFaptic"], "5.000000");
  // With no location chosen, both are taken together: 37.02 + 2 × 10.00 = 57.02 for 5 pieces, so
  // 11.404, shown as 11.40. The book value below stays 57.02; multiplying the shown price back
  // would give 57.00. January's 7 pieces fall after the reference date and are not in it.
  EXPECT_EQ(filled.value[1]["unitPrice"], "11.40");
  EXPECT_EQ(filled.value[1]["valueContabila"], "57.02");
  EXPECT_EQ(filled.value[1]["diffValue"], "0.00");
  EXPECT_EQ(filled.value[1]["productId"], a);

  // Limited to the main location, Ciocan loses the 2 pieces of D2 and returns to 3 × 12.34 =
  // 37.02. Cuie lies only in D2, so it has no line here.
  const auto main_only = session({{"gestiune", "PRINCIPALA"}});
  auto one = prefill(main_only);
  ASSERT_TRUE(one.ok) << err(one);
  ASSERT_EQ(one.value.size(), 1u);
  EXPECT_EQ(one.value[0]["qtyScriptic"], "3.000000");
  EXPECT_EQ(one.value[0]["unitPrice"], "12.34");
  EXPECT_EQ(one.value[0]["valueContabila"], "37.02");

  // A count already begun is replaced by the book figures again.
  ASSERT_TRUE(count(main_only, one.value[0]["id"], "1", "perisabilitati").ok);
  auto again = prefill(main_only);
  // Still one line: the second prefill replaces the old lines instead of adding to them, and the
  // cause goes with the counted quantity.
  ASSERT_EQ(again.value.size(), 1u);
  EXPECT_EQ(again.value[0]["qtyFaptic"], "3.000000");
  EXPECT_EQ(again.value[0]["diffCause"], nullptr);
}

TEST_F(Counting, CountedQuantitiesGiveTheValuesAndDifferencesOrAreRefused) {
  stocked("A", "371", "3", "12.34");
  stocked("B", "371", "1", "10.00");
  const auto s = session();
  ASSERT_TRUE(prefill(s).ok);
  const std::string a = line_of(s, "A"), b = line_of(s, "B");

  // 2.5 × 12.34 = 30.85 counted against 37.02 in the books gives -6.17; a shortage is negative.
  // The spaces are trimmed and the quantity comes back with six decimals.
  auto counted = count(s, a, " 2.5 ", "imputabil", true);
  ASSERT_TRUE(counted.ok) << err(counted);
  EXPECT_EQ(counted.value["qtyFaptic"], "2.500000");
  EXPECT_EQ(counted.value["valueInventar"], "30.85");
  EXPECT_EQ(counted.value["diffValue"], "-6.17");
  EXPECT_EQ(counted.value["diffCause"], "imputabil");
  EXPECT_EQ(counted.value["imputable"], 1);
  EXPECT_EQ(counted.value["valueContabila"], "37.02");
  // A call without a cause clears it; without the flag it is 0.
  auto plain = count(s, a, "2.5");
  EXPECT_EQ(plain.value["diffCause"], nullptr);
  EXPECT_EQ(plain.value["imputable"], 0);

  // The seventh decimal is cut, not rounded: rounding would give 0.333334. The value is then
  // 0.333333 × 10.00 = 3.33.
  auto small = count(s, b, "0.3333339");
  EXPECT_EQ(small.value["qtyFaptic"], "0.333333");
  EXPECT_EQ(small.value["valueInventar"], "3.33");
  // Zero is a valid count, meaning everything is missing; only quantities below it are refused.
  EXPECT_EQ(count(s, b, "0").value["valueInventar"], "0.00");

  struct Case {
    std::string qty, reply;
  } cases[] = {
      {"-1", validation("Cantitatea faptică nu poate fi negativă.")},
      {"abc", validation("Cantitate faptică invalidă.")},
      {"", validation("Cantitate faptică invalidă.")},
      {"1e3", validation("Cantitate faptică invalidă.")},
  };
  for (auto& c : cases) EXPECT_EQ(err(count(s, a, c.qty)), c.reply) << c.qty;
  EXPECT_EQ(lines(s)[0]["qtyFaptic"], "2.500000");

  // The line exists, but in session s. Naming it under another session of the same company must
  // not reach it.
  const auto elsewhere = session();
  EXPECT_EQ(err(count(elsewhere, a, "1")), kNotFound);

  ASSERT_TRUE(finalize(s).ok);
  // Refused before the quantity is looked at.
  EXPECT_EQ(err(count(s, a, "-1")), validation("Sesiunea finalizată nu poate fi modificată."));
  EXPECT_EQ(err(prefill(s)), validation("Sesiunea finalizată nu poate fi re-pre-completată."));
}

TEST_F(Counting, TheFinalisationWritesOneRegisterRowPerAccountNumberedOnInTheYear) {
  // An earlier count of another location, four accounts.
  const std::string d0 = location("D0");
  // One product on each of the accounts 300 to 303 makes four register rows, numbered 1 to 4. They
  // lie in D0, so the later count of the main location does not take them in.
  for (int i = 0; i < 4; ++i) stocked("X" + std::to_string(i), "30" + std::to_string(i), "1", "1.00", d0);
  const auto earlier = session({{"gestiune", "D0"}});
  ASSERT_TRUE(prefill(earlier).ok);
  ASSERT_TRUE(finalize(earlier).ok);

  stocked("A", "371", "10", "10.00");
  stocked("B", "371", "5", "10.00");
  stocked("C", "301", "2", "10.00");
  // 3711 begins with 371 but is an account of its own; the rows expected below would merge if
  // accounts were matched by prefix.
  stocked("D", "3711", "1", "1.00");
  stocked("E", "3711", "1", "1.00");
  stocked("F", "3711", "1", "1.00");
  const auto s = session({{"gestiune", "PRINCIPALA"}});
  ASSERT_TRUE(prefill(s).ok);
  ASSERT_TRUE(count(s, line_of(s, "A"), "9", "perisabilitati").ok);
  // A surplus on the same account as A's shortage: A gives 90.00 - 100.00 = -10.00 and B gives
  // 55.00 - 50.00 = +5.00, so the row of 371 shows -5.00. B has no cause, and the row carries A's
  // alone.
  ASSERT_TRUE(count(s, line_of(s, "B"), "5.5").ok);
  ASSERT_TRUE(count(s, line_of(s, "E"), "1", "altele").ok);
  // The figures of 3711 as an earlier version stored them: three decimals and a word, read as stored.
  for (const auto& [item, book, counted, diff] :
       {std::tuple{"D", "1.005", "1.004", "-0.001"}, {"E", "1.004", "1.004", "0"}, {"F", "junk", "0", "0"}})
    exec(t, std::string("UPDATE inventory_lines SET value_contabila = '") + book + "', value_inventar = '" + counted +
                "', diff_value = '" + diff + "' WHERE session_id = '" + s + "' AND item_name = '" + item + "'");
  auto done = finalize(s);
  ASSERT_TRUE(done.ok) << err(done);
  EXPECT_EQ(done.value["status"], "FINALIZED");

  auto reg = register_of(2025);
  ASSERT_EQ(reg.size(), 7u) << reg.dump();
  // For 3711 the stored book figures 1.005 and 1.004 add up to 2.009, yet the row holds 2.00, so
  // it is not the exact sum rounded to the nearest cent. The unreadable "junk" adds nothing.
  struct Row {
    int seq;
    std::string text, book, counted, diff, cause;
  } want[] = {
      {5, "Stoc ct. 301 (inventariere 2025-12-31)", "20.00", "20.00", "0.00", ""},
      {6, "Stoc ct. 371 (inventariere 2025-12-31)", "150.00", "145.00", "-5.00", "perisabilitati"},
      {7, "Stoc ct. 3711 (inventariere 2025-12-31)", "2.00", "2.00", "0.00", "altele"},
  };
  // The first four rows belong to the earlier count, so this session's rows start at index 4 with
  // number 5, ordered by account.
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& r = reg[4 + i];
    EXPECT_EQ(r["seqNo"], want[i].seq);
    EXPECT_EQ(r["recapText"], want[i].text);
    EXPECT_EQ(r["valueContabila"], want[i].book);
    EXPECT_EQ(r["valueInventar"], want[i].counted);
    EXPECT_EQ(r["diffValue"], want[i].diff);
    EXPECT_EQ(r["diffCause"], want[i].cause);
    EXPECT_EQ(r["sourceSessionId"], s);
  }
  EXPECT_EQ(err(finalize(s)), validation("Sesiunea este deja finalizată."));
  EXPECT_EQ(register_of(2025).size(), 7u);
  EXPECT_EQ(register_of(2024).size(), 0u);

  // Never prefilled, so it has no lines. The refusal must also leave it a draft, as the stored
  // status shows.
  const auto empty = session({{"referenceDate", "2026-12-31"}, {"fiscalYear", 2026}});
  EXPECT_EQ(err(finalize(empty)),
            validation("Sesiunea nu are linii — pre-completați sau adăugați linii înainte de finalizare."));
  EXPECT_EQ(q_text(t, "SELECT status FROM inventory_sessions WHERE id = '" + empty + "'"), "DRAFT");
  EXPECT_EQ(err(finalize(empty + "x")), kNotFound);
}

TEST_F(Counting, RacingFinalisationsWriteOneRegisterAndACountRacingOneMatchesIt) {
  stocked("A", "371", "1", "10.00");
  stocked("B", "301", "1", "5.00");
  for (int round = 0; round < 5; ++round) {
    const auto s = session();
    ASSERT_TRUE(prefill(s).ok);
    const std::string a = line_of(s, "A");
    std::vector<std::future<std::string>> runs;
    // The tasks capture s and a by reference. This is sound because every future is waited for
    // within the round, before those strings go out of scope.
    for (int i = 0; i < 4; ++i) runs.push_back(std::async(std::launch::async, [&] { return err(finalize(s)); }));
    auto racing = std::async(std::launch::async, [&] { return err(count(s, a, "0.5")); });
    // Inside the loop this counter hides the fixture's ok() helper.
    int ok = 0;
    for (auto& r : runs) {
      const auto reply = r.get();
      if (reply == "ok") ++ok;
      else EXPECT_EQ(reply, validation("Sesiunea este deja finalizată."));
    }
    EXPECT_EQ(ok, 1);
    const auto counted = racing.get();
    // Both outcomes are right, depending on who comes first: a count stored in time is 0.5 × 10.00
    // = 5.00 in the register too, while a refused one leaves 10.00 in both places.
    EXPECT_TRUE(counted == "ok" || counted == validation("Sesiunea finalizată nu poate fi modificată.")) << counted;
    // One row for 371 and one for 301; more would mean that a losing finalisation had written as
    // well.
    EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM registru_inventar_entries WHERE source_session_id = '" + s + "'"), 2);
    // The register holds what the lines hold now.
    EXPECT_EQ(q_text(t, "SELECT value_inventar FROM registru_inventar_entries WHERE source_session_id = '" + s +
                            "' AND recap_text LIKE 'Stoc ct. 371 %'"),
              q_text(t, "SELECT value_inventar FROM inventory_lines WHERE id = '" + a + "'"));
  }
  // Five rounds of two rows each: the numbering runs on from one session to the next, and the
  // refused finalisations leave no gap in it.
  EXPECT_EQ(q_int(t, "SELECT MAX(seq_no) FROM registru_inventar_entries"), 10);
}

}  // namespace
