// The product catalogue through the guard and the dispatcher: defaults and
// stored forms of a new product, the price and VAT refusals, the code rules,
// the search, the partial update and the deletion with its references.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/migration_harness.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::kDatabase;
using fixture::validation;
using fixture::kNotFound;

namespace {

constexpr const char* kBadPrice = "Preț unitar invalid — folosiți formatul 1234.56.";
constexpr const char* kNegative = "Prețul unitar nu poate fi negativ.";
// The refusal quotes the value just as it was sent, blanks included, so callers pass the raw input
// and not a trimmed one.
std::string bad_vat(const std::string& v) {
  return "Cotă TVA invalidă: " + v + ". Valori permise: 0, 5, 9, 11, 19, 21.";
}
// Unlike the VAT message, this one quotes the code after trimming: a refused " A-1 " is reported
// as 'A-1'.
std::string dup(const std::string& code) {
  return "Există deja un produs cu codul '" + code + "' pentru această companie.";
}

// An application with two companies, so that scoping can be tested. It is an ordinary struct and
// not a test fixture class, which lets a table test build a new one inside its loop, with an empty
// catalogue for each case.
struct Catalogue {
  TestApp t;
  std::string co, other;
  Catalogue() {
    t.sign_in("admin");
    co = company("RO12345674", "Firma Mea SRL");
    other = company("9999999994", "Alta SRL");
  }
  std::string company(const std::string& cui, const std::string& name) { return t.add_company(cui, name); }
  // A missing name is filled in, so a case lists only the fields it is about. For the same reason
  // a test of the missing name cannot go through here. An empty company id stands for the first
  // company.
  cmd::Reply create(Json input, const std::string& company_id = "") {
    if (!input.contains("name")) input["name"] = "Articol";
    return t.call("create_product", {{"companyId", company_id.empty() ? co : company_id}, {"input", input}});
  }
  // For setup: throws on a refusal and returns the new id. Cases that expect a refusal use create.
  std::string add(Json input, const std::string& company_id = "") {
    auto r = create(std::move(input), company_id);
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value["id"];
  }
  // Adds nothing to the input, since what an update leaves out is itself under test.
  cmd::Reply update(const std::string& id, Json input, const std::string& company_id = "") {
    return t.call("update_product", {{"id", id}, {"companyId", company_id.empty() ? co : company_id}, {"input", input}});
  }
  // The cast lets integer and text columns be compared with the same kind of string. The column
  // name goes straight into the SQL, so it must be a literal from the test.
  std::string col(const std::string& id, const std::string& column) {
    return q_text(t, "SELECT CAST(" + column + " AS TEXT) FROM products WHERE id = '" + id + "'");
  }
  static std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }
  // Accepts both answer shapes: a plain array, or a page object with its rows under "items".
  std::vector<std::string> names(const cmd::Reply& r) {
    std::vector<std::string> out;
    for (auto& p : r.value.is_object() ? r.value["items"] : r.value) out.push_back(p["name"]);
    return out;
  }
};

TEST(Products, NewProductTakesTheDefaultsAndAnswersEveryKeyInOrder) {
  Catalogue c;
  // The name is present but empty, so create leaves it alone; an empty name is accepted and
  // stored.
  auto r = c.create({{"name", ""}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  const std::string id = r.value["id"];
  // Comparing the whole text pins the order of the keys and their exact forms as well as the
  // values: amounts and rates are strings, flags are booleans, and absent values are written as
  // null. The timestamps can be literal because the test application's clock does not run by
  // itself.
  const std::string want =
      R"({"id":")" + id + R"(","companyId":")" + c.co +
      R"(","name":"","unit":"buc","unitPrice":"0.00","vatRate":"21","vatCategory":"S","code":null,"barcode":null,)"
      R"("stockQty":null,"art331Code":null,"valuationMethod":"CMP","stockAccount":"371","isService":false,)"
      R"("productType":"marfa","productGroupId":null,"active":true,"createdAt":1797328800,"updatedAt":1797328800})";
  EXPECT_EQ(compact(r.value), want);
  EXPECT_EQ(c.t.call_text("get_product", {{"id", id}, {"companyId", c.co}}), want);
  // The average cost and the stock value are not part of the answer, so they are read from the
  // table.
  EXPECT_EQ(c.col(id, "avg_cost"), "0.00");
  EXPECT_EQ(c.col(id, "stock_value"), "0.00");
}

TEST(Products, PriceAndVatRefusalsAndTheirStoredForms) {
  struct Case {
    Json input;
    std::string want;             // "ok" or the Validation text
    std::string price, vat;       // stored on success
  } cases[] = {
      {{{"vatRate", " 9 "}}, "ok", "0.00", "9"},
      {{{"vatRate", "+21"}}, "ok", "0.00", "21"},
      {{{"vatRate", "021"}}, "ok", "0.00", "21"},
      {{{"vatRate", "-0"}}, "ok", "0.00", "0"},
      {{{"vatRate", "5"}, {"unitPrice", "19.99"}}, "ok", "19.99", "5"},
      {{{"vatRate", "19"}, {"unitPrice", " +007.50 "}}, "ok", "7.50", "19"},
      {{{"unitPrice", "-0.00"}}, "ok", "0.00", "21"},
      {{{"unitPrice", "100"}}, "ok", "100", "21"},
      {{{"vatRate", "20"}}, bad_vat("20"), "", ""},
      {{{"vatRate", ""}}, bad_vat(""), "", ""},
      {{{"vatRate", " 2 1"}}, bad_vat(" 2 1"), "", ""},
      {{{"vatRate", "+"}}, bad_vat("+"), "", ""},
      {{{"vatRate", "21.0"}}, bad_vat("21.0"), "", ""},
      {{{"vatRate", "99999999999999999999"}}, "Cota TVA: 99999999999999999999 nu este o valoare plauzibilă (între 0 și 100).", "", ""},
      {{{"unitPrice", "-0.01"}}, kNegative, "", ""},
      {{{"unitPrice", "12,50"}}, kBadPrice, "", ""},
      {{{"unitPrice", ""}}, kBadPrice, "", ""},
      {{{"unitPrice", "   "}}, kBadPrice, "", ""},
      {{{"unitPrice", "1e3"}}, kBadPrice, "", ""},
      {{{"unitPrice", "5."}}, kBadPrice, "", ""},
      {{{"unitPrice", "0.00000000000000000000000000001"}}, kBadPrice, "", ""},  // 29 decimals
      {{{"unitPrice", "abc"}, {"vatRate", "20"}}, kBadPrice, "", ""},            // the price is tested first
  };
  for (auto& k : cases) {
    // A new catalogue for each case: the count of 0 after a refusal then proves that this very
    // input left no row behind.
    Catalogue c;
    auto r = c.create(k.input);
    SCOPED_TRACE(k.input.dump());
    if (k.want != "ok") {
      EXPECT_EQ(c.err(r), validation(k.want));
      EXPECT_EQ(q_int(c.t, "SELECT COUNT(*) FROM products"), 0);
      continue;
    }
    ASSERT_TRUE(r.ok) << compact(r.value);
    EXPECT_EQ(r.value["unitPrice"], k.price);
    EXPECT_EQ(r.value["vatRate"], k.vat);
  }
}

TEST(Products, WrongJsonTypesFailTheDecodingBeforeAnythingRuns) {
  Catalogue c;
  // A number is refused even where its text would make a valid price. The error is a bare JSON
  // string and not an object with a kind, which tells a decoding failure from a validation
  // refusal.
  auto r = c.create({{"unitPrice", 12.5}});
  EXPECT_EQ(c.err(r), R"("invalid args `input` for command `create_product`: invalid type: floating point `12.5`, )"
                      R"(expected a string")");
  // Called directly, because the helper would supply the missing name.
  auto missing = c.t.call("create_product", {{"companyId", c.co}, {"input", {{"unit", "kg"}}}});
  EXPECT_NE(c.err(missing).find("missing field `name`"), std::string::npos) << c.err(missing);
  EXPECT_EQ(q_int(c.t, "SELECT COUNT(*) FROM products"), 0);
  // The search needs its query key, while list_products can be called without one.
  EXPECT_EQ(c.err(c.t.call("search_products", {{"companyId", c.co}})),
            R"("invalid args `query` for command `search_products`: command search_products missing required key query")");
}

TEST(Products, CodeIsTrimmedAndUniquePerCompany) {
  Catalogue c;
  auto a = c.create({{"code", "  SVC-001 "}});
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.value["code"], "SVC-001");
  // A code of blanks is stored as null on creation, so two such products do not count as
  // duplicates.
  EXPECT_TRUE(c.create({{"code", "   "}}).value["code"].is_null());
  EXPECT_TRUE(c.create({{"code", "   "}}).ok);  // blank codes are no codes and never collide
  EXPECT_EQ(c.err(c.create({{"code", "SVC-001"}})), validation(dup("SVC-001")));
  // A tab is trimmed like a space, so it cannot smuggle in a second copy of the code.
  EXPECT_EQ(c.err(c.create({{"code", "\tSVC-001"}})), validation(dup("SVC-001")));
  EXPECT_EQ(c.err(c.create({{"code", "svc-001"}})), "ok");  // letter case makes another code
  EXPECT_EQ(c.err(c.create({{"code", "SVC-001"}}, c.other)), "ok");
  // One row in each company. The lower-case variant is not counted, since it is a different code.
  EXPECT_EQ(q_int(c.t, "SELECT COUNT(*) FROM products WHERE code = 'SVC-001'"), 2);
}

TEST(Products, ConcurrentCreationsOfOneCodeLeaveOneProduct) {
  Catalogue c;
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // The codes differ in where the blank stands and become equal once trimmed, so the threads
      // compete for the same stored code.
      Json in = {{"name", "P" + std::to_string(i)}, {"code", i % 2 ? " X-1" : "X-1 "}};
      if (cmd::invoke(c.t.app(), "create_product", {{"companyId", c.co}, {"input", in}}).ok) ++ok;
    });
  for (auto& th : threads) th.join();
  // The count of successes and the count of rows must agree: a creation that was answered as done
  // but not stored, or stored but answered as an error, breaks one of the two.
  EXPECT_EQ(ok.load(), 1);
  EXPECT_EQ(q_int(c.t, "SELECT COUNT(*) FROM products"), 1);
}

TEST(Products, TheIndexHoldsAgainstAWriterThatSkipsTheCheck) {
  Catalogue c;
  c.add({{"code", "A-1"}});
  // A raw INSERT does not pass through the command, so what stops it is the constraint in the
  // database itself.
  EXPECT_THROW(exec(c.t, "INSERT INTO products (id, company_id, name, code) VALUES ('raw', '" + c.co + "', 'x', 'A-1')"),
               std::exception);
  // Two empty codes in one company are accepted by the table, so the uniqueness does not extend to
  // them.
  exec(c.t, "INSERT INTO products (id, company_id, name, code) VALUES ('raw1', '" + c.co + "', 'x', ''), ('raw2', '" +
                c.co + "', 'y', '')");
}

// The type is trimmed but its letter case counts. " serviciu " is recognised and sets the flag
// even against an explicit false. "Serviciu" is not recognised, so the flag decides: marfa without
// it, serviciu with it. A recognised marfa keeps its type, and the flag is stored beside it as
// given.
TEST(Products, TypeAndServiceFlagOnCreation) {
  struct Case {
    Json input;
    std::string type;
    int service;
  } cases[] = {
      {Json::object(), "marfa", 0},
      {{{"productType", " serviciu "}, {"isService", false}}, "serviciu", 1},
      {{{"productType", "Serviciu"}}, "marfa", 0},
      {{{"productType", "Serviciu"}, {"isService", true}}, "serviciu", 1},
      {{{"productType", "marfa"}, {"isService", true}}, "marfa", 1},
      {{{"productType", "materie_prima"}}, "materie_prima", 0},
      {{{"productType", "marfă"}}, "marfa", 0},
  };
  // One catalogue serves these cases, since products without a code do not collide and each is
  // checked by its own id.
  Catalogue c;
  for (auto& k : cases) {
    auto id = c.add(k.input);
    EXPECT_EQ(c.col(id, "product_type"), k.type) << k.input.dump();
    EXPECT_EQ(c.col(id, "is_service"), std::to_string(k.service)) << k.input.dump();
  }
}

TEST(Products, OtherFieldsAreStoredAsGiven) {
  Catalogue c;
  auto r = c.create({{"name", " Cafea "}, {"unit", "kg"}, {"vatCategory", "AE"}, {"barcode", "5941234567890"},
                     {"stockQty", "12.5"}, {"stockUnitCost", "4.00"}, {"art331Code", "29"},
                     {"productGroupId", "no-such-group"},
                     {"active", false}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  // The name keeps its outer blanks, unlike the code, which is trimmed.
  EXPECT_EQ(r.value["name"], " Cafea ");
  EXPECT_EQ(r.value["unit"], "kg");
  EXPECT_EQ(r.value["vatCategory"], "AE");
  EXPECT_EQ(r.value["barcode"], "5941234567890");
  // The initial quantity is an opening receipt: the stock engine writes the figure.
  EXPECT_EQ(r.value["stockQty"], "12.500000");
  EXPECT_EQ(r.value["art331Code"], "29");
  // The group is not looked up: an id that matches nothing is stored as it is. The company is
  // checked, as the last line of this test shows.
  EXPECT_EQ(r.value["productGroupId"], "no-such-group");
  EXPECT_EQ(r.value["active"], false);
  EXPECT_EQ(c.err(c.create({}, "no-such-company")), R"({"kind":"NotFound","message":"Înregistrare inexistentă"})");
}

TEST(Products, ListAndSearchByNameAndCode) {
  Catalogue c;
  c.add({{"name", "Abac"}});
  c.add({{"name", "Zmeu"}, {"code", "XAB-1"}});
  c.add({{"name", "abur"}, {"active", false}});
  c.add({{"name", "Șurub"}});
  c.add({{"name", "Banană"}}, c.other);
  auto list = [&](Json q) { return c.t.call("list_products", {{"companyId", c.co}, {"query", q}}); };
  auto search = [&](const std::string& q) { return c.t.call("search_products", {{"companyId", c.co}, {"query", q}}); };
  using V = std::vector<std::string>;
  const V all = {"Abac", "Zmeu", "abur", "Șurub"};  // bytes: capitals, then small letters, then diacritics
  // A null query, an empty one and a missing one all mean no filter.
  EXPECT_EQ(c.names(list(nullptr)), all);
  EXPECT_EQ(c.names(list("")), all);
  EXPECT_EQ(c.names(c.t.call("list_products", {{"companyId", c.co}})), all);
  EXPECT_EQ(c.names(search("")), all);
  // Zmeu is found through its code XAB-1, and abur although it is inactive: this search does not
  // look at the active flag.
  EXPECT_EQ(c.names(search("ab")), (V{"Abac", "Zmeu", "abur"}));
  EXPECT_EQ(c.names(list("AB")), (V{"Abac", "Zmeu", "abur"}));
  // Letter case and diacritics aside, as typed on any keyboard.
  EXPECT_EQ(c.names(search("ș")), V{"Șurub"});
  EXPECT_EQ(c.names(search("Ș")), V{"Șurub"});
  EXPECT_EQ(c.names(search("surub")), V{"Șurub"});
  // Here '%' and '_' work as wildcards: "a_a" finds Abac through its letters "Aba". The paged list
  // further down takes them literally.
  EXPECT_EQ(c.names(search("%")), all);
  EXPECT_EQ(c.names(search("a_a")), V{"Abac"});
  EXPECT_EQ(c.names(search(" ab")), V{});  // the text is not trimmed
}

// The screen's pages: fifty at a time in name order, the search case- and
// diacritic-blind over name and code with '%' and '_' as plain characters,
// the active tab, and the catalogue's counts whatever the page.
TEST(Products, PagedListFiltersCountsAndPages) {
  Catalogue c;
  // Every third product from 0 on is inactive, 40 of 120. With the screw added below, that makes
  // 121 products, 81 of them active.
  for (int i = 0; i < 120; ++i) {
    char name[32];
    // The number in the name is padded to three digits, so name order is also number order. The
    // number in the code is not, which the search for "p-7" relies on.
    std::snprintf(name, sizeof name, "Piesă %03d", i);
    Json in = {{"name", name}, {"code", "P-" + std::to_string(i)}};
    if (i % 3 == 0) in["active"] = false;
    c.add(in);
  }
  c.add({{"name", "Șurub 50%"}, {"code", "S_1"}});
  // Belongs to the other company and must stay out of the counts as well as out of the pages.
  c.add({{"name", "Banană"}}, c.other);
  auto page = [&](Json query, bool active, int offset, int limit) {
    return c.t.call("list_products_paged", {{"companyId", c.co}, {"query", query}, {"activeOnly", active},
                                             {"offset", offset}, {"limit", limit}});
  };
  auto names = [](const cmd::Reply& r) {
    std::vector<std::string> out;
    for (auto& p : r.value["items"]) out.push_back(p["name"]);
    return out;
  };
  using V = std::vector<std::string>;

  auto first = page(nullptr, false, 0, 50);
  ASSERT_TRUE(first.ok) << compact(first.value);
  // "total" counts what the filter matches, while "all" and "active" describe the whole catalogue;
  // without a filter the first two are equal.
  EXPECT_EQ(first.value["total"], 121);
  EXPECT_EQ(first.value["all"], 121);
  EXPECT_EQ(first.value["active"], 81);
  EXPECT_EQ(first.value["negativeCount"], 0);
  EXPECT_EQ(first.value["items"].size(), 50u);
  EXPECT_EQ(first.value["items"][0]["name"], "Piesă 000");
  // A row of a page is the same object that the plain list returns.
  EXPECT_EQ(first.value["items"][0], c.t.call("list_products", {{"companyId", c.co}}).value[0]);
  auto last = page(nullptr, false, 100, 50);
  // 121 rows less the first 100 leave 21. The screw comes last because Ș sorts after the plain
  // letters by its bytes.
  EXPECT_EQ(names(last).size(), 21u);
  EXPECT_EQ(names(last).back(), "Șurub 50%");
  // An offset past the end gives an empty page and not an error.
  EXPECT_EQ(page(nullptr, false, 200, 50).value["items"].size(), 0u);

  struct Case {
    Json query;
    bool active;
    int total;
    V first_names;
  };
  // "piesa 11" finds 110 to 119, and not 011, where a 0 stands in between. Of those ten, 111, 114
  // and 117 are inactive, which leaves 7. "p-7" finds P-7 and P-70 to P-79, so 11. As a wildcard
  // "s_" would also match the letters "să" in each Piesă; taken literally it finds only the code
  // S_1. Outer blanks are dropped here.
  const Case cases[] = {
      {"piesa 11", false, 10, {"Piesă 110", "Piesă 111", "Piesă 112"}},
      {"PIESĂ 11", true, 7, {"Piesă 110", "Piesă 112", "Piesă 113"}},
      {"p-7", false, 11, {"Piesă 007", "Piesă 070", "Piesă 071"}},
      {"surub", false, 1, {"Șurub 50%"}},
      {"%", false, 1, {"Șurub 50%"}},
      {"s_", false, 1, {"Șurub 50%"}},
      {"  surub ", false, 1, {"Șurub 50%"}},
      {"banana", false, 0, {}},
      {"", true, 81, {"Piesă 001", "Piesă 002", "Piesă 004"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(compact(k.query) + (k.active ? " active" : ""));
    // Pages of 3, so a total above 3 shows that the count is taken over all the matches and not
    // over the rows returned.
    auto r = page(k.query, k.active, 0, 3);
    ASSERT_TRUE(r.ok) << compact(r.value);
    EXPECT_EQ(r.value["total"], k.total);
    EXPECT_EQ(names(r), k.first_names);
    EXPECT_EQ(r.value["all"], 121);
  }

  // A negative offset, a limit of 0 and a limit of 501 are refused, not moved silently into range.
  for (const auto& [offset, limit] : std::vector<std::pair<int, int>>{{-1, 50}, {0, 0}, {0, 501}}) {
    auto r = page(nullptr, false, offset, limit);
    EXPECT_FALSE(r.ok) << offset << " " << limit;
  }
}

TEST(Products, GetUpdateAndDeleteAreScopedToTheCompany) {
  Catalogue c;
  auto id = c.add({{"name", "Mine"}});
  // Another company's product gets the same answer as an id that does not exist, so the reply does
  // not reveal that the product is there.
  EXPECT_EQ(c.err(c.t.call("get_product", {{"id", id}, {"companyId", c.other}})), kNotFound);
  EXPECT_EQ(c.err(c.t.call("get_product", {{"id", "nope"}, {"companyId", c.co}})), kNotFound);
  EXPECT_EQ(c.err(c.update(id, {{"name", "Theirs"}}, c.other)), kNotFound);
  EXPECT_EQ(c.err(c.t.call("delete_product", {{"id", id}, {"companyId", c.other}})), kNotFound);
  // Read without the company filter: neither the refused update nor the refused deletion touched
  // the row.
  EXPECT_EQ(c.col(id, "name"), "Mine");
}

TEST(Products, UpdateKeepsWhatTheInputLeavesOut) {
  Catalogue c;
  auto id = c.add({{"name", "Ceai"}, {"code", "C-1"}, {"unitPrice", "5.00"}, {"stockQty", "3"}, {"stockUnitCost", "2"},
                   {"productGroupId", "g1"}, {"art331Code", "29"}});
  // The clock moves only when told to, so the difference between the two timestamps can be checked
  // to the second.
  c.t.advance(std::chrono::seconds(7));
  // A null counts as left out: the group and the code keep their values and are not cleared.
  auto r = c.update(id, {{"active", false}, {"productGroupId", nullptr}, {"code", nullptr}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["active"], false);
  EXPECT_EQ(r.value["name"], "Ceai");
  EXPECT_EQ(r.value["code"], "C-1");
  EXPECT_EQ(r.value["unitPrice"], "5.00");
  EXPECT_EQ(r.value["stockQty"], "3.000000");
  EXPECT_EQ(r.value["productGroupId"], "g1");
  EXPECT_EQ(r.value["art331Code"], "29");
  EXPECT_EQ(r.value["updatedAt"].get<std::int64_t>(), r.value["createdAt"].get<std::int64_t>() + 7);
  // An empty name is a given value, unlike a null, and does replace the old one. The price loses
  // its blanks but is not filled up to two decimals.
  r = c.update(id, {{"name", ""}, {"unitPrice", " 6.5 "}, {"vatRate", "+9"}, {"unit", "cutie"}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["name"], "");
  EXPECT_EQ(r.value["unitPrice"], "6.5");
  EXPECT_EQ(r.value["vatRate"], "9");
  EXPECT_EQ(r.value["unit"], "cutie");
  EXPECT_EQ(c.err(c.update(id, {{"vatRate", "20"}})), validation(bad_vat("20")));
  EXPECT_EQ(c.err(c.update(id, {{"unitPrice", "-1"}})), validation(kNegative));
  // The price from the last accepted update is still there after both refusals.
  EXPECT_EQ(c.col(id, "unit_price"), "6.5");
}

TEST(Products, UpdateCodeRules) {
  Catalogue c;
  auto a = c.add({{"name", "A"}, {"code", "A-1"}});
  auto b = c.add({{"name", "B"}, {"code", "B-2"}});
  // The code is trimmed before it is compared, so blanks do not get it past the check.
  EXPECT_EQ(c.err(c.update(b, {{"code", " A-1 "}})), validation(dup("A-1")));
  // The product itself is left out of the search for duplicates, or saving it with its own code
  // would be refused.
  auto r = c.update(b, {{"code", " B-2 "}});  // its own code, between blanks
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["code"], "B-2");
  // An update stores an empty code as an empty string, whereas a creation with a blank code stores
  // null.
  r = c.update(b, {{"code", ""}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["code"], "");
  EXPECT_EQ(c.err(c.update(a, {{"name", "A2"}})), "ok");
  // A duplicate already stored is refused on every edit until it gets a code of its own.
  exec(c.t, "UPDATE products SET code = 'A-1', legacy_duplicate_code = 1 WHERE id = '" + b + "'");
  EXPECT_EQ(c.err(c.update(b, {{"active", false}})), validation(dup("A-1")));
  EXPECT_EQ(c.err(c.update(b, {{"code", "B-3"}})), "ok");
  // The new code also clears the flag, so the row comes back under the index.
  EXPECT_EQ(c.col(b, "legacy_duplicate_code"), "0");
}

// Clearing the flag on a serviciu turns its type into marfa, since the two would contradict each
// other. A produs_finit has no such conflict and keeps its type. Setting the flag alone leaves
// marfa as it is, while the type serviciu sets the flag.
TEST(Products, UpdateTypeAndServiceFlag) {
  struct Case {
    std::string stored_type;
    Json input;
    std::string type;
    int service;
  } cases[] = {
      {"serviciu", {{"isService", false}}, "marfa", 0},
      {"marfa", {{"isService", true}}, "marfa", 1},
      {"marfa", {{"productType", " serviciu"}}, "serviciu", 1},
      {"serviciu", {{"productType", "marfa"}, {"isService", false}}, "marfa", 0},
      {"produs_finit", {{"isService", false}}, "produs_finit", 0},
      {"produs_finit", {{"name", "x"}}, "produs_finit", 0},
  };
  for (auto& k : cases) {
    Catalogue c;
    auto id = c.add({{"productType", k.stored_type}});
    auto r = c.update(id, k.input);
    ASSERT_TRUE(r.ok) << compact(r.value);
    EXPECT_EQ(r.value["productType"], k.type) << k.stored_type << " " << k.input.dump();
    EXPECT_EQ(c.col(id, "is_service"), std::to_string(k.service)) << k.stored_type << " " << k.input.dump();
  }
}

// A service holds no stock: a product with stock that became one would leave its value
// on 371 with no stock card behind it. Once its stock is gone it may.
TEST(Products, AProductWithStockDoesNotBecomeAService) {
  books::Books b;
  const std::string product = b.product().name("Cablu").type("marfa").make();
  b.nir().line(product, "2", "5.00").date("2026-03-11").make();
  const std::string refused =
      validation("Tip articol: un articol cu stoc nu poate deveni serviciu — descărcați întâi stocul (consum, "
                 "vânzare sau inventariere).");
  // There are two ways to become a service, through the flag and through the type; guarding one
  // alone would leave the other open.
  for (const Json& change : {Json{{"isService", true}}, Json{{"productType", "serviciu"}}}) {
    auto r = b.t.call("update_product", {{"id", product}, {"companyId", b.co}, {"input", change}});
    EXPECT_EQ(Catalogue::err(r), refused) << change;
  }
  // Neither refused change left a trace on the type or the flag.
  EXPECT_EQ(q_text(b.t, "SELECT product_type || ' ' || is_service FROM products WHERE id = '" + product + "'"),
            "marfa 0");

  // Issues the full quantity of 2, which brings the stock to zero; the change refused above is
  // then accepted.
  b.ok("record_stock_issue", {{"input", {{"companyId", b.co}, {"productId", product}, {"entryDate", "2026-03-12"},
                                         {"qty", "2"}, {"docType", "BC"}, {"docRef", "BC 1"}}}});
  auto r = b.t.call("update_product", {{"id", product}, {"companyId", b.co}, {"input", {{"isService", true}}}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["isService"], true);
}

TEST(Products, DeleteRefusesWhileStockOrDocumentsNameTheProduct) {
  Catalogue c;
  auto kept = c.add({{"name", "Component"}});
  auto plain = c.add({{"name", "Plain"}});
  auto stocked = c.add({{"name", "Stocked"}});
  auto ok = [&](const std::string& name, const Json& args) {
    auto r = c.t.call(name, args);
    if (!r.ok) throw std::runtime_error(name + ": " + compact(r.value));
    return r.value;
  };
  // A stock movement document names the plain product; the other has a receipt on its stock card.
  ok("create_stock_movement", {{"companyId", c.co},
                               {"input", {{"movementRef", "R1"}, {"movementDate", "2026-12-01"}, {"movementType", "10"},
                                          {"lines", {{{"productId", plain}, {"productCode", "P"}, {"quantity", "1"},
                                                      {"movementSubtype", "10"}}}}}}});
  const std::string location = ok("get_default_gestiune_id", {{"companyId", c.co}});
  ok("record_stock_receipt", {{"input", {{"companyId", c.co}, {"productId", stocked}, {"entryDate", "2026-12-01"},
                                         {"qty", "1"}, {"unitCost", "10.00"}, {"gestiuneId", location}}}});

  auto r = c.t.call("delete_product", {{"id", plain}, {"companyId", c.co}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_TRUE(r.value.is_null());
  // The document survives the deletion: its line remains and its reference to the product becomes
  // NULL.
  EXPECT_EQ(q_text(c.t, "SELECT product_id FROM stock_movement_lines"), "NULL");
  // A second deletion finds nothing and says so; it is not treated as a success.
  EXPECT_EQ(c.err(c.t.call("delete_product", {{"id", plain}, {"companyId", c.co}})), kNotFound);

  // The receipt has booked 371: the product stays with its stock card, the ledger equal to its stock.
  EXPECT_EQ(c.err(c.t.call("delete_product", {{"id", stocked}, {"companyId", c.co}})),
            validation("Articolul este folosit în 1 mișcare(ări) de stoc — ștergeți-le mai întâi sau marcați "
                       "articolul ca inactiv."));
  EXPECT_EQ(q_int(c.t, "SELECT COUNT(*) FROM stock_ledger WHERE product_id = '" + stocked + "'"), 1);
  // The receipt of 1 at 10.00 stands as a debit on 371 against a credit on 607. It must be
  // unchanged after the refusal and equal to the stock value read below.
  EXPECT_EQ(q_text(c.t, "SELECT group_concat(e.account_code || ' ' || e.debit || ' ' || e.credit, ', ') FROM gl_entry e "
                        "JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = 'STOCK' ORDER BY e.account_code"),
            "371 10.00 0.00, 607 0.00 10.00");
  EXPECT_EQ(c.col(stocked, "stock_value"), "10.00");

  auto made = c.add({{"name", "Made"}, {"productType", "produs_finit"}});
  auto other = c.add({{"name", "Other component"}});
  // Both bills make the same product but use different components, so the refusals can be told
  // apart by their counts: 1 line for the component, 2 bills for the finished product.
  auto bom = [&](const std::string& name, const std::string& component) {
    ok("create_bom", {{"companyId", c.co},
                      {"input", {{"productId", made}, {"name", name}, {"outputQty", "1"},
                                 {"lines", {{{"componentProductId", component}, {"qty", "2"}, {"lineNo", 1}}}}}}});
  };
  bom("Rețeta", kept);
  bom("Alta", other);
  EXPECT_EQ(c.err(c.t.call("delete_product", {{"id", kept}, {"companyId", c.co}})),
            validation("Articolul este folosit în 1 componentă(e) de rețetă — ștergeți-le mai întâi sau marcați "
                       "articolul ca inactiv."));
  EXPECT_EQ(c.err(c.t.call("delete_product", {{"id", made}, {"companyId", c.co}})),
            validation("Articolul este folosit în 2 rețetă(e) de fabricație — ștergeți-le mai întâi sau marcați "
                       "articolul ca inactiv."));
  // Only the plain product is gone. The component, the stocked one, the finished one and the
  // second component remain.
  EXPECT_EQ(q_int(c.t, "SELECT COUNT(*) FROM products"), 4);
}

TEST(Products, RolesFollowTheGuard) {
  Catalogue c;
  // Created while still signed in as admin; the roles below then act on an existing product.
  auto id = c.add({});
  c.t.sign_in("viewer");
  EXPECT_TRUE(c.t.call("list_products", {{"companyId", c.co}}).ok);
  EXPECT_TRUE(c.t.call("get_product", {{"id", id}, {"companyId", c.co}}).ok);
  // The guard answers with a bare JSON string, not with the object form that validation errors
  // have.
  EXPECT_EQ(c.err(c.create({})), R"("FORBIDDEN")");
  // The rights widen step by step: a viewer reads, an operator also edits but may not delete, and
  // a contabil may delete.
  c.t.sign_in("operator");
  EXPECT_TRUE(c.update(id, {{"name", "x"}}).ok);
  EXPECT_EQ(c.err(c.t.call("delete_product", {{"id", id}, {"companyId", c.co}})), R"("FORBIDDEN")");
  c.t.sign_in("contabil");
  EXPECT_TRUE(c.t.call("delete_product", {{"id", id}, {"companyId", c.co}}).ok);
}

// Older installations may hold products that share a code; the script that adds
// the index leaves them out instead of failing, and keeps the earliest in it.
TEST(ProductCodeIndex, MigrationLeavesOlderDuplicatesOutOfTheIndex) {
  fixture::MigrationHarness h;
  // Stops at a schema where the table still takes repeated codes, so the rows below can be
  // inserted as they might stand in an older database.
  h.migrate_through(101);
  // K occurs three times in c1 and once in c2, beside two empty codes, two NULLs and one K with a
  // leading blank. Just p2 and p3 repeat an earlier code of their own company, so they alone may
  // be marked; p9 differs from K as stored.
  h.db().exec(
      "INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('c1', 'RO1', 'A', '', '', ''), "
      "('c2', 'RO2', 'B', '', '', '');"
      "INSERT INTO products (id, company_id, name, code) VALUES ('p1', 'c1', 'x', 'K'), ('p2', 'c1', 'y', 'K'), "
      "('p3', 'c1', 'z', 'K'), ('p4', 'c2', 'w', 'K'), ('p5', 'c1', 'v', ''), ('p6', 'c1', 'u', ''), "
      "('p7', 'c1', 't', NULL), ('p8', 'c1', 's', NULL), ('p9', 'c1', 'r', ' K')");
  h.migrate_all();
  EXPECT_EQ(h.text("SELECT group_concat(id, ',') FROM (SELECT id FROM products WHERE legacy_duplicate_code = 1 "
                   "ORDER BY id)"),
            "p2,p3");
  // p1 stayed in the index, so K is still protected against a new duplicate although older ones
  // were let through.
  EXPECT_THROW(h.db().exec("INSERT INTO products (id, company_id, name, code) VALUES ('n', 'c1', 'n', 'K')"),
               std::exception);
  h.db().exec("INSERT INTO products (id, company_id, name, code) VALUES ('n', 'c2', 'n', 'L')");
}

}  // namespace
