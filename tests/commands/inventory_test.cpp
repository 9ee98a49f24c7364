// Stock-taking through the guard and the dispatcher: sessions and their
// refusals, the book figures a prefill takes from the stock ledger (the counted
// location, the reference date), counted quantities, the finalisation into the
// inventory register, and the races between them.
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "support/app_fixture.h"

using namespace tavorin;
using fixture::exec;
using fixture::kNotFound;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }

struct Counting : ::testing::Test {
  TestApp t;
  std::string co, other;
  void SetUp() override {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    other = t.add_company("9999999994", "Alta SRL");
    ASSERT_TRUE(t.call("get_default_gestiune_id", {{"companyId", co}}).ok);
  }
  std::string default_location() { return "gest-default-" + co; }
  std::string product(const std::string& name, const std::string& account = "371",
                      const std::string& company = "") {
    auto r = t.call("create_product", {{"companyId", company.empty() ? co : company},
                                       {"input", {{"name", name}, {"unit", "buc"}}}});
    if (!r.ok) throw std::runtime_error(err(r));
    const std::string id = r.value["id"];
    exec(t, "UPDATE products SET stock_account = '" + account + "' WHERE id = '" + id + "'");
    return id;
  }
  void location(const std::string& id, const std::string& code) {
    exec(t, "INSERT INTO gestiune (id, company_id, cod, denumire) VALUES ('" + id + "', '" + co + "', '" + code +
                "', 'Depozit " + code + "')");
  }
  // A stock row as the engine leaves it: its running figures after the row.
  void stock_row(const std::string& product_id, const std::string& location_id, const std::string& date, int seq,
                 const std::string& run_qty, const std::string& run_value) {
    static int n = 0;
    exec(t, "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, seq, direction, qty, run_qty, "
            "run_value, gestiune_id) VALUES ('row-" +
                std::to_string(++n) + "', '" + co + "', '" + product_id + "', '" + date + "', " +
                std::to_string(seq) + ", 'IN', '1.000000', '" + run_qty + "', '" + run_value + "', '" +
                location_id + "')");
  }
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
  // A line written as a count leaves it, for the register's figures.
  void line(const std::string& s, const std::string& account, const std::string& item, const std::string& book,
            const std::string& counted, const std::string& diff, const std::string& cause = "") {
    static int n = 0;
    exec(t, "INSERT INTO inventory_lines (id, session_id, account_code, item_name, value_contabila, "
            "value_inventar, diff_value, diff_cause) VALUES ('line-" +
                std::to_string(++n) + "', '" + s + "', '" + account + "', '" + item + "', '" + book + "', '" +
                counted + "', '" + diff + "', " + (cause.empty() ? std::string("NULL") : "'" + cause + "'") + ")");
  }
};

TEST_F(Counting, ASessionIsCreatedWithItsDefaultsOrRefusedWithTheReason) {
  auto made = create({{"referenceDate", " 2025-12-31 "}, {"fiscalYear", 2024}});
  ASSERT_TRUE(made.ok) << err(made);
  EXPECT_EQ(made.value["type"], "ANUAL");
  EXPECT_EQ(made.value["status"], "DRAFT");
  EXPECT_EQ(made.value["comisieMembers"], "[]");
  EXPECT_EQ(made.value["referenceDate"], "2025-12-31");
  EXPECT_EQ(made.value["fiscalYear"], 2024);
  EXPECT_EQ(made.value["gestiune"], nullptr);
  std::vector<std::string> keys;
  for (auto& [k, _] : made.value.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "companyId", "referenceDate", "fiscalYear", "type", "gestiune",
                                            "status", "comisieMembers", "notes", "createdAt", "updatedAt"}));

  location("gest-d2", "D2");
  EXPECT_TRUE(create({{"gestiune", "D2"}}).ok);
  EXPECT_TRUE(create({{"gestiune", "gest-d2"}, {"comisieMembers", "[\"Ana Pop\",\"Ion Rus\"]"}}).ok);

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
  exec(t, "INSERT INTO gestiune (id, company_id, cod, denumire) VALUES ('gest-o', '" + other + "', 'OTHER', 'X')");
  EXPECT_EQ(err(create({{"gestiune", "OTHER"}})), validation("Gestiunea 'OTHER' nu există în companie."));
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM inventory_sessions"), 3);
}

TEST_F(Counting, SessionsAreListedByYearNewestFirstAndOnlyDraftsAreDeleted) {
  const auto a = session({{"referenceDate", "2025-06-30"}});
  t.advance(std::chrono::seconds(5));
  const auto b = session({{"referenceDate", "2025-12-31"}});
  t.advance(std::chrono::seconds(5));
  const auto c = session({{"referenceDate", "2025-12-31"}});
  const auto d = session({{"referenceDate", "2026-12-31"}, {"fiscalYear", 2026}});
  auto ids = [&](Json year) {
    std::vector<std::string> out;
    for (auto& s : t.call("list_inventory_sessions", {{"companyId", co}, {"fiscalYear", year}}).value)
      out.push_back(s["id"]);
    return out;
  };
  EXPECT_EQ(ids(2025), (std::vector<std::string>{c, b, a}));
  EXPECT_EQ(ids(nullptr), (std::vector<std::string>{d, c, b, a}));

  line(b, "371", "A", "1.00", "1.00", "0.00");
  ASSERT_TRUE(finalize(b).ok);
  EXPECT_EQ(err(t.call("delete_inventory_session", {{"id", b}, {"companyId", co}})),
            validation("Sesiunea finalizată nu poate fi ștearsă."));
  line(a, "371", "A", "1.00", "1.00", "0.00");
  EXPECT_TRUE(t.call("delete_inventory_session", {{"id", a}, {"companyId", co}}).ok);
  EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM inventory_lines WHERE session_id = '" + a + "'"), 0);
  EXPECT_EQ(err(t.call("delete_inventory_session", {{"id", c}, {"companyId", other}})), kNotFound);
  EXPECT_EQ(err(t.call("get_inventory_session", {{"id", c}, {"companyId", other}})), kNotFound);
}

TEST_F(Counting, ThePrefillTakesTheBookFiguresOfTheCountedLocationAtTheReferenceDate) {
  const auto a = product("Ciocan");
  const auto b = product("Cuie", "301");
  const auto c = product("Scară");
  const auto service = product("Montaj");
  exec(t, "UPDATE products SET is_service = 1 WHERE id = '" + service + "'");
  location("gest-d2", "D2");
  // Ciocan: 3 at 37.02 in the default location by the end of December, then
  // January's movements; 2 more in D2.
  stock_row(a, default_location(), "2025-12-10", 0, "2.000000", "24.68");
  stock_row(a, default_location(), "2025-12-20", 0, "3.000000", "37.02");
  stock_row(a, default_location(), "2026-01-05", 0, "10.000000", "130.00");
  stock_row(a, "gest-d2", "2025-11-02", 0, "2.000000", "20.00");
  // Cuie: two rows on the reference date; the later seq is the book figure.
  stock_row(b, "gest-d2", "2025-12-31", 1, "0.333333", "3.33");
  stock_row(b, "gest-d2", "2025-12-31", 0, "9.000000", "90.00");
  // Scară: sold out by the reference date.
  stock_row(c, default_location(), "2025-12-01", 0, "1.000000", "5.00");
  stock_row(c, default_location(), "2025-12-02", 0, "0.000000", "0.00");
  stock_row(service, default_location(), "2025-12-01", 0, "1.000000", "5.00");

  const auto all = session();
  auto filled = prefill(all);
  ASSERT_TRUE(filled.ok) << err(filled);
  ASSERT_EQ(filled.value.size(), 2u) << filled.value.dump();
  // Lines by account, then name: 301 Cuie, 371 Ciocan.
  EXPECT_EQ(filled.value[0]["itemName"], "Cuie");
  EXPECT_EQ(filled.value[0]["qtyScriptic"], "0.333333");
  EXPECT_EQ(filled.value[0]["unitPrice"], "9.99");
  EXPECT_EQ(filled.value[1]["itemName"], "Ciocan");
  EXPECT_EQ(filled.value[1]["qtyScriptic"], "5.000000");
  EXPECT_EQ(filled.value[1]["qtyFaptic"], "5.000000");
  EXPECT_EQ(filled.value[1]["unitPrice"], "11.40");
  EXPECT_EQ(filled.value[1]["valueContabila"], "57.02");
  EXPECT_EQ(filled.value[1]["diffValue"], "0.00");
  EXPECT_EQ(filled.value[1]["productId"], a);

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
  ASSERT_EQ(again.value.size(), 1u);
  EXPECT_EQ(again.value[0]["qtyFaptic"], "3.000000");
  EXPECT_EQ(again.value[0]["diffCause"], nullptr);
}

TEST_F(Counting, CountedQuantitiesGiveTheValuesAndDifferencesOrAreRefused) {
  const auto s = session();
  line(s, "371", "A", "37.02", "37.02", "0.00");
  exec(t, "UPDATE inventory_lines SET qty_scriptic = '3.000000', qty_faptic = '3.000000', unit_price = '12.34' "
          "WHERE session_id = '" + s + "'");
  line(s, "371", "B", "0.00", "0.00", "0.00");
  exec(t, "UPDATE inventory_lines SET unit_price = '10.00' WHERE item_name = 'B'");
  auto ls = lines(s);
  const std::string a = ls[0]["id"], b = ls[1]["id"];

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

  auto small = count(s, b, "0.3333339");
  EXPECT_EQ(small.value["qtyFaptic"], "0.333333");
  EXPECT_EQ(small.value["valueInventar"], "3.33");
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

  const auto elsewhere = session();
  EXPECT_EQ(err(count(elsewhere, a, "1")), kNotFound);

  ASSERT_TRUE(finalize(s).ok);
  // Refused before the quantity is looked at.
  EXPECT_EQ(err(count(s, a, "-1")), validation("Sesiunea finalizată nu poate fi modificată."));
  EXPECT_EQ(err(prefill(s)), validation("Sesiunea finalizată nu poate fi re-pre-completată."));
}

TEST_F(Counting, TheFinalisationWritesOneRegisterRowPerAccountNumberedOnInTheYear) {
  const auto earlier = session();
  for (int i = 0; i < 4; ++i) line(earlier, "30" + std::to_string(i), "X", "1.00", "1.00", "0.00");
  ASSERT_TRUE(finalize(earlier).ok);

  const auto s = session();
  line(s, "371", "A", "100.00", "90.00", "-10.00", "perisabilitati");
  line(s, "371", "B", "50.00", "55.00", "5.00");
  line(s, "301", "C", "20.00", "20.00", "0.00");
  line(s, "3711", "D", "1.005", "1.004", "-0.001");
  line(s, "3711", "E", "1.004", "1.004", "0", "altele");
  line(s, "3711", "F", "junk", "0", "0");
  auto done = finalize(s);
  ASSERT_TRUE(done.ok) << err(done);
  EXPECT_EQ(done.value["status"], "FINALIZED");

  auto reg = register_of(2025);
  ASSERT_EQ(reg.size(), 7u) << reg.dump();
  struct Row {
    int seq;
    std::string text, book, counted, diff, cause;
  } want[] = {
      {5, "Stoc ct. 301 (inventariere 2025-12-31)", "20.00", "20.00", "0.00", ""},
      {6, "Stoc ct. 371 (inventariere 2025-12-31)", "150.00", "145.00", "-5.00", "perisabilitati"},
      {7, "Stoc ct. 3711 (inventariere 2025-12-31)", "2.00", "2.00", "0.00", "altele"},
  };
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

  const auto empty = session({{"fiscalYear", 2026}});
  EXPECT_EQ(err(finalize(empty)),
            validation("Sesiunea nu are linii — pre-completați sau adăugați linii înainte de finalizare."));
  EXPECT_EQ(q_text(t, "SELECT status FROM inventory_sessions WHERE id = '" + empty + "'"), "DRAFT");
  EXPECT_EQ(err(finalize(empty + "x")), kNotFound);
}

TEST_F(Counting, RacingFinalisationsWriteOneRegisterAndACountRacingOneMatchesIt) {
  for (int round = 0; round < 5; ++round) {
    const auto s = session();
    line(s, "371", "A", "10.00", "10.00", "0.00");
    line(s, "301", "B", "5.00", "5.00", "0.00");
    exec(t, "UPDATE inventory_lines SET qty_scriptic = '1.000000', qty_faptic = '1.000000', unit_price = '10.00' "
            "WHERE session_id = '" + s + "' AND item_name = 'A'");
    const std::string a = lines(s)[1]["id"];
    std::vector<std::future<std::string>> runs;
    for (int i = 0; i < 4; ++i) runs.push_back(std::async(std::launch::async, [&] { return err(finalize(s)); }));
    auto racing = std::async(std::launch::async, [&] { return err(count(s, a, "0.5")); });
    int ok = 0;
    for (auto& r : runs) {
      const auto reply = r.get();
      if (reply == "ok") ++ok;
      else EXPECT_EQ(reply, validation("Sesiunea este deja finalizată."));
    }
    EXPECT_EQ(ok, 1);
    const auto counted = racing.get();
    EXPECT_TRUE(counted == "ok" || counted == validation("Sesiunea finalizată nu poate fi modificată.")) << counted;
    EXPECT_EQ(q_int(t, "SELECT COUNT(*) FROM registru_inventar_entries WHERE source_session_id = '" + s + "'"), 2);
    // The register holds what the lines hold now.
    EXPECT_EQ(q_text(t, "SELECT value_inventar FROM registru_inventar_entries WHERE source_session_id = '" + s +
                            "' AND recap_text LIKE 'Stoc ct. 371 %'"),
              q_text(t, "SELECT value_inventar FROM inventory_lines WHERE id = '" + a + "'"));
  }
  EXPECT_EQ(q_int(t, "SELECT MAX(seq_no) FROM registru_inventar_entries"), 10);
}

}  // namespace
