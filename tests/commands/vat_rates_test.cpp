// The VAT-rate catalogue through the guard and the dispatcher: the seeded
// rates of a new database, what an entry must be to be stored, the partial
// update, the switch, the delete, and the legal notes of withdrawn and
// transitional rates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"

using namespace tavorin;
using fixture::kNotFound;
using fixture::q_int;
using fixture::TestApp;
using fixture::validation;

namespace {

// The three refusals stand in the order an entry meets them: a blank rate first, then a blank
// label, then a rate that is not a number from 0 to 100.
const std::string kRateRequired = "Cota TVA este obligatorie.";
const std::string kLabelRequired = "Eticheta este obligatorie.";
const std::string kRange = "Cota TVA trebuie să fie un număr între 0 și 100.";

// Each test makes its own catalogue, signed in as admin, so that a rate switched off, added or
// deleted in one test does not change the counts another relies on.
struct Catalogue {
  TestApp t;
  Catalogue() { t.sign_in("admin"); }
  // "id rate label active order" of every row the list answers.
  std::vector<std::string> rows(std::optional<bool> active_only) {
    // With no value the key is left out of the call altogether, rather than sent as false, so the
    // command's own default can be tested too.
    Json args = Json::object();
    if (active_only) args["activeOnly"] = *active_only;
    auto r = t.call("list_vat_rates", args);
    std::vector<std::string> out;
    for (const auto& v : r.value)
      out.push_back(v["id"].get<std::string>() + " " + v["rate"].get<std::string>() + " " +
                    v["label"].get<std::string>() + " " + (v["active"].get<bool>() ? "1" : "0") + " " +
                    std::to_string(v["sortOrder"].get<std::int64_t>()));
    return out;
  }
  // The reply is handed back unchecked, because the callers look at refusals as much as at stored
  // rates.
  cmd::Reply create(Json input) { return t.call("create_vat_rate", {{"input", std::move(input)}}); }
};

}  // namespace

TEST(VatRates, ANewDatabaseHoldsTheSeededRatesInTheirOrder) {
  Catalogue c;
  // The position comes from sortOrder: the active rates hold 0 to 3, and the two withdrawn ones 8
  // and 9, so they close the full list.
  EXPECT_EQ(c.rows(true), (std::vector<std::string>{"vat-21 21 Standard 21% 1 0", "vat-11 11 Redus 11% 1 1",
                                                    "vat-9 9 Redus 9% (locuințe, până la 31.07.2026) 1 2",
                                                    "vat-0 0 Cotă zero 0% 1 3"}));
  const auto all = c.rows(false);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[4], "vat-19 19 Standard 19% (abrogat 01.08.2025) 0 8");
  EXPECT_EQ(all[5], "vat-5 5 Redus 5% (abrogat 01.08.2025) 0 9");
  // No filter at all answers the same rows as an explicit false: the inactive rates are listed
  // unless the caller asks for the active ones.
  EXPECT_EQ(c.rows(std::nullopt), all);
  auto one = c.t.call("get_vat_rate", {{"id", "vat-19"}});
  ASSERT_TRUE(one.ok);
  // Just the start of the answer is compared, up to the comma after sortOrder. This fixes the
  // order of the keys as well as their values, and leaves out whatever follows them.
  const std::string want =
      R"j({"id":"vat-19","rate":"19","label":"Standard 19% (abrogat 01.08.2025)","active":false,"sortOrder":8,)j";
  EXPECT_EQ(compact(one.value).substr(0, want.size()), want);
  EXPECT_EQ(c.t.call_text("get_vat_rate", {{"id", "vat-77"}}), kNotFound);
}

TEST(VatRates, AnEntryIsCheckedAsThePageChecksItAndStoredTrimmed) {
  Catalogue c;
  struct Case {
    std::string rate, label, want;  // a refusal text, or "=" and "rate|label" as stored
  };
  // All cases run against one database, so the accepted ones add up: the counts and positions
  // checked after the loop depend on there being exactly four of them.
  const std::vector<Case> cases = {
      {"", "Ceva", kRateRequired},
      {"   ", "Ceva", kRateRequired},
      {"", "", kRateRequired},
      {"5", " \t", kLabelRequired},
      // The range comes last: a wrong rate with a blank label names the label.
      {"150", "", kLabelRequired},
      {"abc", "Litere", kRange},
      {"150", "Prea mare", kRange},
      {"100.5", "Peste", kRange},
      {"-1", "Negativ", kRange},
      {"1e3", "Exponent", kRange},
      {"5,5", "Virgulă", kRange},
      {"+-5", "Semne", kRange},
      {"0", "Zero", "=0|Zero"},
      {"100", "Maxim", "=100|Maxim"},
      {" 5.50 ", "  Redus special  ", "=5.50|Redus special"},
      {"+7", "Cu semn", "=7|Cu semn"},
  };
  for (const auto& k : cases) {
    auto r = c.create({{"rate", k.rate}, {"label", k.label}});
    // A want must not be empty, since its first character decides the branch: no refusal text
    // begins with "=".
    if (k.want[0] == '=') {
      ASSERT_TRUE(r.ok) << k.rate << ": " << compact(r.value);
      // The rate is kept as text: spaces and a leading plus go, so "+7" is stored as "7", but "
      // 5.50 " keeps its final zero.
      EXPECT_EQ(r.value["rate"].get<std::string>() + "|" + r.value["label"].get<std::string>(), k.want.substr(1));
      // Neither key was sent, so these are the defaults of a new entry: active, at position 0.
      EXPECT_EQ(r.value["active"], true);
      EXPECT_EQ(r.value["sortOrder"], 0);
      EXPECT_EQ(r.value["createdAt"], fixture::kStartUnix);
      EXPECT_EQ(r.value["id"].get<std::string>().size(), 36u);
    } else {
      EXPECT_EQ(compact(r.value), validation(k.want)) << "rate '" << k.rate << "' label '" << k.label << "'";
    }
  }
  // Six seeded rates and the four accepted cases; the twelve refused ones left no row behind.
  EXPECT_EQ(q_int(c.t, "SELECT COUNT(*) FROM vat_rates"), 10);
  // Ties on the order go by the rate as a number: 0 and 5.50 before vat-21.
  const auto all = c.rows(false);
  // The id is generated, so the row is compared from its end: "Zero 1 0" is eight characters long.
  EXPECT_EQ(all[0].substr(all[0].size() - 8), "Zero 1 0");
  // Position 37 skips the 36 characters of the id and the space after it. Compared as text, 100
  // would come before 5.50 and take this place.
  EXPECT_EQ(all[1].substr(37), "5.50 Redus special 1 0");
  // Two rows may carry the same rate; inactive and ordered as given.
  auto twin = c.create({{"rate", "21"}, {"label", "Standard 21% (copie)"}, {"active", false}, {"sortOrder", 7}});
  ASSERT_TRUE(twin.ok);
  EXPECT_EQ(twin.value["active"], false);
  EXPECT_EQ(twin.value["sortOrder"], 7);
  // Whole numbers and booleans only.
  EXPECT_FALSE(c.create({{"rate", "5"}, {"label", "x"}, {"sortOrder", 1.5}}).ok);
  EXPECT_FALSE(c.create({{"rate", "5"}, {"label", "x"}, {"active", 1}}).ok);
  EXPECT_FALSE(c.create({{"label", "x"}}).ok);
}

TEST(VatRates, UpdateChangesOnlyTheKeysGivenAndChecksThem) {
  Catalogue c;
  // The whole answer is kept as text, so a change in any field shows in the comparisons below.
  const std::string before = c.t.call_text("get_vat_rate", {{"id", "vat-9"}});
  auto up = [&](Json input) { return c.t.call_text("update_vat_rate", {{"id", "vat-9"}, {"input", std::move(input)}}); };
  EXPECT_EQ(up(Json::object()), before);
  // A null counts as a key not given; it does not clear the field.
  EXPECT_EQ(up({{"rate", nullptr}, {"label", nullptr}, {"active", nullptr}, {"sortOrder", nullptr}}), before);
  EXPECT_EQ(up({{"rate", "abc"}}), validation(kRange));
  EXPECT_EQ(up({{"rate", " "}}), validation(kRateRequired));
  // The order of the checks holds for an update too: the blank label is named although the rate is
  // out of range.
  EXPECT_EQ(up({{"label", ""}, {"rate", "150"}}), validation(kLabelRequired));
  EXPECT_EQ(c.t.call_text("get_vat_rate", {{"id", "vat-9"}}), before);
  auto off = c.t.call("update_vat_rate", {{"id", "vat-9"}, {"input", {{"active", false}}}});
  ASSERT_TRUE(off.ok);
  // Switched off, the rate keeps its third place in the full list: the order does not look at the
  // active flag.
  EXPECT_EQ(c.rows(false)[2], "vat-9 9 Redus 9% (locuințe, până la 31.07.2026) 0 2");
  auto full = c.t.call("update_vat_rate",
                       {{"id", "vat-9"}, {"input", {{"rate", " 9.00 "}, {"label", " Redus 9% "}, {"sortOrder", 4}}}});
  ASSERT_TRUE(full.ok);
  EXPECT_EQ(full.value["rate"], "9.00");
  EXPECT_EQ(full.value["label"], "Redus 9%");
  EXPECT_EQ(full.value["sortOrder"], 4);
  // The active key was not sent this time, so the false of the update before it stays.
  EXPECT_EQ(full.value["active"], false);
  // An unknown id is reported even when there is nothing to change.
  EXPECT_EQ(c.t.call_text("update_vat_rate", {{"id", "nope"}, {"input", Json::object()}}), kNotFound);
}

TEST(VatRates, SwitchAndDelete) {
  Catalogue c;
  auto on = c.t.call("set_vat_rate_active", {{"id", "vat-19"}, {"active", true}});
  ASSERT_TRUE(on.ok);
  EXPECT_EQ(on.value["active"], true);
  // The state already held is no refusal.
  EXPECT_TRUE(c.t.call("set_vat_rate_active", {{"id", "vat-19"}, {"active", true}}).ok);
  // The four rates active from the start and vat-19.
  EXPECT_EQ(c.rows(true).size(), 5u);
  EXPECT_EQ(c.t.call_text("set_vat_rate_active", {{"id", "nope"}, {"active", true}}), kNotFound);
  EXPECT_EQ(c.t.call_text("delete_vat_rate", {{"id", "vat-21"}}), "null");
  EXPECT_EQ(c.t.call_text("delete_vat_rate", {{"id", "vat-21"}}), kNotFound);
  // One of six is gone: the full list also shows inactive rates, so the delete removed the row
  // rather than switching it off.
  EXPECT_EQ(c.rows(false).size(), 5u);
}

TEST(VatRates, TheNoteOfARateOnADocumentsDay) {
  Catalogue c;
  const auto abolished = [](int r) {
    const std::string n = std::to_string(r);
    return "Cota " + n +
           "% a fost abrogată de la 01.08.2025 (Legea 141/2025). Pentru operațiuni noi folosiți 21% (standard) sau "
           "11% (redus); păstrați " + n + "% doar pentru corectarea/stornarea facturilor emise înainte de 01.08.2025.";
  };
  const auto not_yet = [](int r) {
    return "Cota " + std::to_string(r) +
           "% nu este în vigoare la data documentului — se aplică de la 01.08.2025 (Legea 141/2025).";
  };
  const std::string nine =
      "Cota 9% se aplică doar tranzitoriu pentru livrarea de locuințe care îndeplinesc condițiile Legii 141/2025 "
      "(suprafață utilă ≤120 mp, valoare ≤600.000 lei exclusiv TVA, act de avans încheiat înainte de 01.08.2025), "
      "până la 31.07.2026.";
  struct Case {
    int rate;
    std::string date, want;  // "" for null
  };
  // The cases sit on both sides of 1 August 2025: 19% gets its note from that day on, 11% up to
  // the day before. A time after the date is ignored, and an incomplete or empty date or a
  // negative rate gives null, not a refusal. The 9% note stays the same after 31 July 2026.
  const std::vector<Case> cases = {
      {19, "2025-08-01", abolished(19)},   {19, "2025-07-31", ""},
      {5, "2025-08-01T10:00:00", abolished(5)}, {5, "2026-01-10", abolished(5)},
      {9, "2025-08-01", nine},             {9, "2026-09-01", nine},
      {9, "2025-07-31", ""},               {21, "2026-01-01", ""},
      {21, "2020-01-01", not_yet(21)},     {11, "2025-07-31", not_yet(11)},
      {11, "2025-09-01", ""},
      {0, "2025-09-01", ""},               {19, "2025-08", ""},
      {19, "", ""},                        {-19, "2025-09-01", ""},
  };
  for (const auto& k : cases) {
    auto r = c.t.call("vat_rate_note", {{"ratePct", k.rate}, {"issueDate", k.date}});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.is_null() ? "" : r.value.get<std::string>(), k.want) << k.rate << " " << k.date;
  }
  // The rate must be a whole number here, although the catalogue itself stores rates such as 5.50.
  EXPECT_FALSE(c.t.call("vat_rate_note", {{"ratePct", 9.5}, {"issueDate", "2025-09-01"}}).ok);
}
