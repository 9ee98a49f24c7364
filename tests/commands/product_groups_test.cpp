// Product groups and the ledger accounts of each product type, through the
// guard and the dispatcher.
#include <gtest/gtest.h>

#include "products/account_mappings.h"
#include "support/app_fixture.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::kDatabase;
using fixture::kNotFound;

namespace {


// Shared setup of the tests below: a fresh app signed in as admin with two companies. Tests work
// on `co`; `other` is there to show that rows of one company neither appear in nor can be changed
// through another. A test that checks roles signs in again on the same `t`, which changes the role
// for the calls that follow.
struct Books {
  TestApp t;
  std::string co, other;
  Books() {
    t.sign_in("admin");
    co = company("RO12345674", "Firma Mea SRL");
    other = company("9999999994", "Alta SRL");
  }
  std::string company(const std::string& cui, const std::string& name) { return t.add_company(cui, name); }
  // Success gives the bare text ok, while a refusal gives its value as compact JSON. A refusal
  // that is a plain string therefore keeps its quotes, as in "FORBIDDEN", and one with a kind and
  // message compares as an object.
  static std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }
  // An empty `company_id` stands for `co`, so this helper cannot send an empty id. The whole reply
  // is returned, so a test can take the new id from it or compare the refusal.
  cmd::Reply group(const std::string& name, const std::string& company_id = "") {
    return t.call("create_product_group", {{"companyId", company_id.empty() ? co : company_id}, {"input", {{"name", name}}}});
  }
  // Names stay in the order of the reply, so comparing the result checks the sorting as well as
  // the content.
  std::vector<std::string> group_names(const std::string& company_id) {
    std::vector<std::string> out;
    for (auto& g : t.call("list_product_groups", {{"companyId", company_id}}).value) out.push_back(g["name"]);
    return out;
  }
  // `input` is passed on untouched, so tests can leave out a required field or add an unknown one.
  cmd::Reply set(const std::string& type, Json input, const std::string& company_id = "") {
    return t.call("set_account_mapping",
                  {{"companyId", company_id.empty() ? co : company_id}, {"productType", type}, {"input", input}});
  }
};

TEST(ProductGroups, CreateListsByBytesAndKeepsTheNameAsGiven) {
  Books s;
  EXPECT_EQ(s.t.call_text("list_product_groups", {{"companyId", s.co}}), "[]");
  auto r = s.group("alimente");
  ASSERT_TRUE(r.ok) << compact(r.value);
  // The id is taken from the reply itself because it differs from run to run; the other fields,
  // their order and the creation time are compared exactly.
  EXPECT_EQ(compact(r.value), R"({"id":")" + r.value["id"].get<std::string>() + R"(","companyId":")" + s.co +
                                  R"(","name":"alimente","createdAt":1797328800})");
  s.group("Îmbrăcăminte");
  s.group("Electronice");
  s.group("  Electronice  ");
  auto twin = s.group("Electronice");
  s.group("Altceva", s.other);
  // Sorting goes by byte value, not by Romanian alphabet or letter case: space is 0x20, E is 0x45,
  // a is 0x61 and Î starts with 0xC3. The padded name is therefore first and Îmbrăcăminte last.
  // Equal names both stay, and the group of the other company is absent.
  EXPECT_EQ(s.group_names(s.co),
            (std::vector<std::string>{"  Electronice  ", "Electronice", "Electronice", "alimente", "Îmbrăcăminte"}));
  // Equal names are separate rows with their own ids. The count is 2, not 3, because the name with
  // spaces around it is a different text.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(DISTINCT id) FROM product_groups WHERE name = 'Electronice'"), 2);
  EXPECT_EQ(s.err(s.group("x", "no-such-company")), R"({"kind":"NotFound","message":"Înregistrare inexistentă"})");
  // A number is refused rather than turned into the text 5.
  auto bad = s.t.call("create_product_group", {{"companyId", s.co}, {"input", {{"name", 5}}}});
  EXPECT_NE(s.err(bad).find("invalid type: integer `5`, expected a string"), std::string::npos) << s.err(bad);
}

TEST(ProductGroups, DeleteOnceInItsOwnCompanyAndProductsKeepTheirGroupId) {
  Books s;
  const std::string g = s.group("Unelte").value["id"];
  auto p = s.t.call("create_product", {{"companyId", s.co}, {"input", {{"name", "Ciocan"}, {"productGroupId", g}}}});
  ASSERT_TRUE(p.ok);
  // The right id with the wrong company is answered like an unknown id, and the group survives:
  // the delete that follows still finds it.
  EXPECT_EQ(s.err(s.t.call("delete_product_group", {{"id", g}, {"companyId", s.other}})), kNotFound);
  auto r = s.t.call("delete_product_group", {{"id", g}, {"companyId", s.co}});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.value.is_null());
  EXPECT_EQ(s.err(s.t.call("delete_product_group", {{"id", g}, {"companyId", s.co}})), kNotFound);
  // Deleting a group neither clears nor blocks on the products in it, so a product can hold the id
  // of a group that no longer exists.
  EXPECT_EQ(q_text(s.t, "SELECT product_group_id FROM products"), g);
}

TEST(ProductGroups, RolesAndCompanyDeletion) {
  Books s;
  const std::string g = s.group("A").value["id"];
  s.t.sign_in("viewer");
  EXPECT_TRUE(s.t.call("list_product_groups", {{"companyId", s.co}}).ok);
  EXPECT_EQ(s.err(s.group("B")), R"("FORBIDDEN")");
  s.t.sign_in("operator");
  EXPECT_TRUE(s.group("B").ok);
  // An operator may create groups but not delete them, so A and B both still exist when the
  // company goes.
  EXPECT_EQ(s.err(s.t.call("delete_product_group", {{"id", g}, {"companyId", s.co}})), R"("FORBIDDEN")");
  s.set("marfa", {{"usesStock", true}, {"retailCapable", true}});
  // The row is deleted by plain SQL, past the commands, so it is the database itself that has to
  // remove the groups and mappings of the company.
  exec(s.t, "DELETE FROM companies WHERE id = '" + s.co + "'");
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM product_groups"), 0);
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM account_mapping"), 0);
}

// Compared as text with the whole reply, so the order of types and of keys counts too. It is also
// parsed and indexed by position, with marfa at 0. A null account means the type has none.
const char* kDefaults =
    R"([{"productType":"marfa","isOverride":false,"stockAccount":"371","expenseAccount":"607","incomeAccount":"707","usesStock":true,"retailCapable":true},)"
    R"({"productType":"produs_finit","isOverride":false,"stockAccount":"345","expenseAccount":"711","incomeAccount":"701","usesStock":true,"retailCapable":false},)"
    R"({"productType":"materie_prima","isOverride":false,"stockAccount":"301","expenseAccount":"601","incomeAccount":null,"usesStock":true,"retailCapable":false},)"
    R"({"productType":"material_consumabil","isOverride":false,"stockAccount":"302","expenseAccount":"602","incomeAccount":null,"usesStock":true,"retailCapable":false},)"
    R"({"productType":"serviciu","isOverride":false,"stockAccount":null,"expenseAccount":null,"incomeAccount":"704","usesStock":false,"retailCapable":false}])";

TEST(AccountMappings, DefaultsForEveryTypeAndAnyOtherText) {
  Books s;
  EXPECT_EQ(s.t.call_text("list_account_mappings", {{"companyId", s.co}}), kDefaults);
  auto resolve = [&](const std::string& type) {
    return s.t.call_text("resolve_accounts", {{"companyId", s.co}, {"productType", type}});
  };
  const std::string marfa =
      R"({"stockAccount":"371","expenseAccount":"607","incomeAccount":"707","usesStock":true,"retailCapable":true})";
  // Types are matched exactly: a capital letter, a trailing space or an empty text makes an
  // unknown type, and that resolves to the accounts of marfa. "serviciu " thus gives 371/607/707
  // instead of the lone 704 of serviciu.
  for (const char* other : {"marfa", "Marfa", "", "serviciu ", "altceva"}) EXPECT_EQ(resolve(other), marfa) << other;
  EXPECT_EQ(resolve("serviciu"),
            R"({"stockAccount":null,"expenseAccount":null,"incomeAccount":"704","usesStock":false,"retailCapable":false})");
  EXPECT_EQ(resolve("materie_prima"),
            R"({"stockAccount":"301","expenseAccount":"601","incomeAccount":null,"usesStock":true,"retailCapable":false})");
}

TEST(AccountMappings, OverrideReplacesAllValuesOfItsTypeAndKeepsItsId) {
  Books s;
  // The unknown field `other` is ignored: the call succeeds and the reply does not carry it.
  auto r = s.set("marfa", {{"stockAccount", "371"}, {"expenseAccount", "607"}, {"incomeAccount", "708"},
                           {"usesStock", true}, {"retailCapable", true}, {"other", 1}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(compact(r.value), R"({"productType":"marfa","isOverride":true,"stockAccount":"371","expenseAccount":"607",)"
                              R"("incomeAccount":"708","usesStock":true,"retailCapable":true})");
  const std::string id = q_text(s.t, "SELECT id FROM account_mapping");
  auto list = s.t.call("list_account_mappings", {{"companyId", s.co}}).value;
  EXPECT_EQ(list[0]["incomeAccount"], "708");
  EXPECT_EQ(list[0]["isOverride"], true);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(list[i], Json::parse(kDefaults)[i]);
  // The other company still has the defaults.
  EXPECT_EQ(s.t.call_text("list_account_mappings", {{"companyId", s.other}}), kDefaults);

  // Moving the clock makes the second write tell itself apart from the first in `updated_at`.
  s.t.advance(std::chrono::seconds(30));
  // One account is sent as null and `expenseAccount` is left out; both end as null, so nothing of
  // the earlier 371 and 607 is merged in.
  r = s.set("marfa", {{"stockAccount", nullptr}, {"incomeAccount", "704"}, {"usesStock", false},
                      {"retailCapable", false}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM account_mapping"), 1);
  EXPECT_EQ(q_text(s.t, "SELECT id FROM account_mapping"), id);
  EXPECT_EQ(q_int(s.t, "SELECT updated_at FROM account_mapping"), fixture::kStartUnix + 30);
  // Null accounts of an override mean "none", not "the default".
  EXPECT_EQ(s.t.call_text("resolve_accounts", {{"companyId", s.co}, {"productType", "marfa"}}),
            R"({"stockAccount":null,"expenseAccount":null,"incomeAccount":"704","usesStock":false,"retailCapable":false})");
  auto pool = s.t.state().pool;
  auto c = pool->acquire();
  // Asked below the commands, the override wins: 704 here, where the default of marfa is 707. A
  // type without an override, as in the next check, gives its defaults.
  EXPECT_EQ(db::resolve_accounts(*c, s.co, "marfa").income_account, "704");
  EXPECT_EQ(db::find_account_mapping(*pool, s.co, "serviciu"), db::default_accounts_for_type("serviciu"));
}

TEST(AccountMappings, RefusalsAndReset) {
  Books s;
  // Writing is stricter than resolving: "Marfa" resolves to the accounts of marfa but cannot be
  // given an override.
  EXPECT_EQ(s.err(s.set("Marfa", {{"usesStock", true}, {"retailCapable", true}})),
            R"({"kind":"Validation","message":"Date invalide: Tip produs invalid: Marfa. Valori permise: marfa, )"
            R"(produs_finit, materie_prima, material_consumabil, serviciu"})");
  // Both flags are required, unlike the accounts, which may be left out.
  auto missing = s.set("marfa", {{"usesStock", true}});
  EXPECT_NE(s.err(missing).find("missing field `retailCapable`"), std::string::npos) << s.err(missing);
  // An unknown company is not found (it used to fail as a database error).
  EXPECT_EQ(s.err(s.set("marfa", {{"usesStock", true}, {"retailCapable", true}}, "no-such-company")),
            R"({"kind":"NotFound","message":"Înregistrare inexistentă"})");
  // Postings book on what the mapping names: an account outside the chart is refused.
  const struct {
    Json input;
    std::string error;
  } outside[] = {
      {{{"incomeAccount", " 9999 "}, {"usesStock", false}, {"retailCapable", false}},
       "Tipul „marfa”: contul de venituri  9999  nu există în planul de conturi al companiei."},
      {{{"stockAccount", "3799"}, {"usesStock", true}, {"retailCapable", false}},
       "Tipul „marfa”: contul de stoc 3799 nu există în planul de conturi al companiei."},
      {{{"expenseAccount", ""}, {"usesStock", true}, {"retailCapable", false}},
       "Tipul „marfa”: contul de cheltuieli nu poate fi gol (lăsați-l nesetat)."},
  };
  for (const auto& c : outside)
    EXPECT_EQ(s.err(s.set("marfa", c.input)), Json({{"kind", "Validation"}, {"message", "Date invalide: " + c.error}}).dump());
  // A seeded chart holds what it holds: an account the user added is taken, one deleted is not.
  ASSERT_EQ(s.t.call_text("seed_standard_accounts", {{"companyId", s.co}}).empty(), false);
  // 7071 is accepted below only because it was added to the chart of this company first.
  ASSERT_TRUE(s.t.call("create_account", {{"companyId", s.co}, {"input", {{"accountCode", "7071"}, {"accountName", "Vânzări en-gros"}}}}).ok);
  EXPECT_TRUE(s.set("marfa", {{"incomeAccount", "7071"}, {"usesStock", true}, {"retailCapable", true}}).ok);
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM account_mapping WHERE income_account = '7071'"), 1);
  ASSERT_TRUE(s.t.call("reset_account_mapping", {{"companyId", s.co}, {"productType", "marfa"}}).ok);
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM account_mapping"), 0);

  // 706 differs from the default 704, so the reply to the reset shows that the override is really
  // gone.
  ASSERT_TRUE(s.set("serviciu", {{"incomeAccount", "706"}, {"usesStock", false}, {"retailCapable", false}}).ok);
  auto reset = [&](const std::string& type) {
    return s.t.call_text("reset_account_mapping", {{"companyId", s.co}, {"productType", type}});
  };
  EXPECT_EQ(reset("serviciu"), R"({"productType":"serviciu","isOverride":false,"stockAccount":null,)"
                               R"("expenseAccount":null,"incomeAccount":"704","usesStock":false,"retailCapable":false})");
  // A reset deletes the row rather than writing the defaults into it.
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM account_mapping"), 0);
  EXPECT_EQ(reset("serviciu"), reset("serviciu"));  // nothing to reset is no failure
  // Unlike a write, a reset takes an unknown type: it echoes the name and gives the fallback
  // accounts of marfa.
  EXPECT_EQ(reset("Altul"), R"({"productType":"Altul","isOverride":false,"stockAccount":"371",)"
                            R"("expenseAccount":"607","incomeAccount":"707","usesStock":true,"retailCapable":true})");
  s.t.sign_in("viewer");
  EXPECT_EQ(s.err(s.set("marfa", {{"usesStock", true}, {"retailCapable", true}})), R"("FORBIDDEN")");
  EXPECT_TRUE(s.t.call("resolve_accounts", {{"companyId", s.co}, {"productType", "marfa"}}).ok);
}

}  // namespace
