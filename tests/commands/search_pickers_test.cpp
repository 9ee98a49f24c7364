// The pickers' searches of partners and products: a page of at most fifty by
// name, whether more match beyond it, and a form's filter (partner types,
// partners with a code, goods, finished products, components) applied before
// the page is cut, so a page never comes back short while matches exist.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/books/books.h"
#include "support/fiscal_codes.h"

using namespace tavorin;

namespace {

using Names = std::vector<std::string>;

struct Page {
  Names names;
  bool more = false;
  bool operator==(const Page&) const = default;
};

void PrintTo(const Page& p, std::ostream* os) {
  *os << "{";
  for (const auto& n : p.names) *os << n << "; ";
  *os << (p.more ? "more}" : "no more}");
}

Page page_of(const Json& reply, const char* key) {
  Page p;
  for (const auto& row : reply.at("items")) p.names.push_back(row.at(key));
  p.more = reply.at("more");
  return p;
}

// Gama 00 … Gama 44 after the named ones: the company has 51 partners, 52 products.
constexpr int kFillers = 45;

std::string filler(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "Gama %02d", i);
  return name;
}

TEST(SearchPickers, APartnersPageIsTheFirstOfThoseTheFormTakesAndSaysWhetherMoreMatch) {
  books::Books b;
  long code = 200001;
  auto partner = [&](const char* name, const char* type, bool with_code) {
    auto p = b.partner().name(name).no_cui();
    if (std::string(type) == "SUPPLIER") p.supplier();
    if (std::string(type) == "BOTH") p.both();
    if (with_code) p.cui(fixture::valid_cui(code++));
    p.make();
  };
  partner("Alfa Furnizor 1", "SUPPLIER", false);
  partner("Alfa Furnizor 2", "SUPPLIER", true);
  partner("Alfa Furnizor 3", "SUPPLIER", false);
  partner("Alfa Client", "CUSTOMER", true);
  partner("Alfa Mixt", "BOTH", false);
  partner("Beta SRL", "CUSTOMER", true);
  for (int i = 0; i < kFillers; ++i) partner(filler(i).c_str(), "CUSTOMER", false);

  const Json customers = Json::array({"CUSTOMER", "BOTH"});
  struct Case {
    const char* what;
    Json args;
    Page want;
  };
  const Case cases[] = {
      {"every match fits the page", {{"query", "alfa"}, {"limit", 50}},
       {{"Alfa Client", "Alfa Furnizor 1", "Alfa Furnizor 2", "Alfa Furnizor 3", "Alfa Mixt"}, false}},
      {"a shorter page says more match", {{"query", "alfa"}, {"limit", 2}}, {{"Alfa Client", "Alfa Furnizor 1"}, true}},
      {"a page exactly as long as the matches", {{"query", "alfa"}, {"limit", 5}},
       {{"Alfa Client", "Alfa Furnizor 1", "Alfa Furnizor 2", "Alfa Furnizor 3", "Alfa Mixt"}, false}},
      // Cut first and filtered after, this page would hold "Alfa Client" alone.
      {"the types are asked before the page is cut", {{"query", "alfa"}, {"limit", 2}, {"types", customers}},
       {{"Alfa Client", "Alfa Mixt"}, false}},
      {"types and a page too short", {{"query", "alfa"}, {"limit", 1}, {"types", customers}}, {{"Alfa Client"}, true}},
      {"suppliers only", {{"query", "furnizor"}, {"limit", 2}, {"types", Json::array({"SUPPLIER"})}},
       {{"Alfa Furnizor 1", "Alfa Furnizor 2"}, true}},
      {"a type named twice counts once", {{"query", "mixt"}, {"types", Json::array({"BOTH", "BOTH"})}}, {{"Alfa Mixt"}, false}},
      {"with a fiscal code only", {{"query", ""}, {"limit", 2}, {"withCode", true}},
       {{"Alfa Client", "Alfa Furnizor 2"}, true}},
      {"with a code, and the types", {{"query", "a"}, {"withCode", true}, {"types", customers}},
       {{"Alfa Client", "Beta SRL"}, false}},
      {"no match", {{"query", "zzz"}, {"limit", 50}}, {{}, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json args = c.args;
    args["companyId"] = b.co;
    EXPECT_EQ(page_of(b.ok("search_contacts", args), "legalName"), c.want);
  }

  // A page asked without its length holds fifty: the whole list of 51 is not sent.
  const Json fifty = b.ok("search_contacts", {{"query", ""}, {"companyId", b.co}, {"withCode", false}});
  EXPECT_EQ(fifty.at("items").size(), 50u);
  EXPECT_TRUE(fifty.at("more"));
  EXPECT_EQ(fifty.at("items").at(49).at("legalName"), filler(43));
  // The text alone is the search as it was before pages: every match, one array.
  const Json all = b.ok("search_contacts", {{"query", ""}, {"companyId", b.co}});
  ASSERT_TRUE(all.is_array());
  EXPECT_EQ(all.size(), 51u);
  EXPECT_EQ(b.ok("search_contacts", {{"query", "alfa"}, {"companyId", b.co}}).size(), 5u);

  for (const Json& limit : {Json(0), Json(51), Json(-1)}) {
    auto r = b.t.call("search_contacts", {{"query", "alfa"}, {"companyId", b.co}, {"limit", limit}});
    EXPECT_EQ(compact(r.value), fixture::validation("O căutare arată între 1 și 50 de rânduri.")) << limit;
  }
  auto unknown = b.t.call("search_contacts", {{"query", "alfa"}, {"companyId", b.co}, {"types", Json::array({"CLIENT"})}});
  EXPECT_FALSE(unknown.ok);
  EXPECT_NE(compact(unknown.value).find("unknown variant"), std::string::npos) << compact(unknown.value);
}

TEST(SearchPickers, AProductsPageIsTheFirstOfTheKindTheFormOffersAndSaysWhetherMoreMatch) {
  books::Books b;
  b.product().name("Ab consultanță").type("serviciu").set("isService", true).make();
  b.product().name("Ab instalare").type("serviciu").set("isService", true).make();
  b.product().name("Ab marfă").type("marfa").make();
  b.product().name("Ab piesă finită").type("produs_finit").make();
  b.product().name("Ab tablă").type("materie_prima").make();
  b.product().name("Ab vopsea").type("material_consumabil").make();
  b.product().name("Cd marfă").type("marfa").code("CD-1").make();
  for (int i = 0; i < kFillers; ++i) b.product().name(filler(i)).make();

  struct Case {
    const char* what;
    Json args;
    Page want;
  };
  const Case cases[] = {
      {"every kind, a short page", {{"query", "ab"}, {"limit", 2}}, {{"Ab consultanță", "Ab instalare"}, true}},
      // Cut first and filtered after, this page would be empty.
      {"goods are asked before the page is cut", {{"query", "ab"}, {"limit", 2}, {"kind", "goods"}},
       {{"Ab marfă", "Ab piesă finită"}, true}},
      {"goods, all on the page", {{"query", "ab"}, {"limit", 4}, {"kind", "goods"}},
       {{"Ab marfă", "Ab piesă finită", "Ab tablă", "Ab vopsea"}, false}},
      {"finished products when one matches", {{"query", "ab"}, {"kind", "finished"}}, {{"Ab piesă finită"}, false}},
      {"every good when no finished product matches", {{"query", "cd"}, {"kind", "finished"}}, {{"Cd marfă"}, false}},
      {"components: materials first, then the other goods", {{"query", "ab"}, {"kind", "components"}},
       {{"Ab tablă", "Ab vopsea", "Ab marfă", "Ab piesă finită"}, false}},
      {"components, a short page holds the materials", {{"query", "ab"}, {"limit", 2}, {"kind", "components"}},
       {{"Ab tablă", "Ab vopsea"}, true}},
      {"by code", {{"query", "cd-"}, {"kind", "goods"}}, {{"Cd marfă"}, false}},
      {"no text, goods", {{"query", ""}, {"limit", 1}, {"kind", "goods"}}, {{"Ab marfă"}, true}},
      {"no match", {{"query", "zzz"}, {"kind", "components"}}, {{}, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json args = c.args;
    args["companyId"] = b.co;
    EXPECT_EQ(page_of(b.ok("search_products", args), "name"), c.want);
  }

  const Json fifty = b.ok("search_products", {{"query", ""}, {"companyId", b.co}, {"limit", 50}});
  EXPECT_EQ(fifty.at("items").size(), 50u);
  EXPECT_TRUE(fifty.at("more"));
  const Json all = b.ok("search_products", {{"query", ""}, {"companyId", b.co}});
  ASSERT_TRUE(all.is_array());
  EXPECT_EQ(all.size(), 52u);

  for (const Json& limit : {Json(0), Json(51)}) {
    auto r = b.t.call("search_products", {{"query", "ab"}, {"companyId", b.co}, {"limit", limit}});
    EXPECT_EQ(compact(r.value), fixture::validation("O căutare arată între 1 și 50 de rânduri.")) << limit;
  }
  auto unknown = b.t.call("search_products", {{"query", "ab"}, {"companyId", b.co}, {"kind", "servicii"}});
  EXPECT_EQ(compact(unknown.value), fixture::validation("Tip de articole necunoscut: 'servicii'."));
}

}  // namespace
