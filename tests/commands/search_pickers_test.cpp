// The pickers' searches of partners and products: a page of at most fifty by
// name, whether more match beyond it, and a form's filter (partner types,
// partners with a code, goods, finished products, components) applied before
// the page is cut, so a page never comes back short while matches exist.
#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/books/books.h"
#include "support/fiscal_codes.h"
#include "support/test_hooks.h"

using namespace tavorin;

namespace {

using Names = std::vector<std::string>;

// A search reply cut down to what the cases compare: the names in the order they came, and whether
// more match beyond them.
struct Page {
  Names names;
  bool more = false;
  // Names are compared position by position, so each expected page checks the order of the rows as
  // well as which rows are on it.
  bool operator==(const Page&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Page.
// A failed comparison then prints the names and the flag instead of raw bytes.
void PrintTo(const Page& p, std::ostream* os) {
  *os << "{";
  for (const auto& n : p.names) *os << n << "; ";
  *os << (p.more ? "more}" : "no more}");
}

// `key` is the field that carries the name: "legalName" for partners, "name" for products. The
// reply must be a page object with "items" and "more"; the bare array that a search by text alone
// answers is read by names_of instead.
Page page_of(const Json& reply, const char* key) {
  Page p;
  for (const auto& row : reply.at("items")) p.names.push_back(row.at(key));
  p.more = reply.at("more");
  return p;
}

// Gama 00 … Gama 44 after the named ones: the company has 51 partners, 52 products.
constexpr int kFillers = 45;

// The number is padded to two digits so that the order of the names as text is the order of the
// numbers; without it "Gama 10" would come before "Gama 2", and the check of the fiftieth row
// below would not hold.
std::string filler(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "Gama %02d", i);
  return name;
}

// Six named partners and 45 fillers make 51, one more than the longest page, so the default length
// and its "more" can be told from the whole list.
TEST(SearchPickers, APartnersPageIsTheFirstOfThoseTheFormTakesAndSaysWhetherMoreMatch) {
  books::Books b;
  long code = 200001;
  // Makes one partner. A type other than "SUPPLIER" or "BOTH" leaves the builder at its default,
  // which the cases below count as a customer. The types are compared as std::string because two
  // char pointers would compare addresses.
  auto partner = [&](const char* name, const char* type, bool with_code) {
    auto p = b.partner().name(name).no_cui();
    if (std::string(type) == "SUPPLIER") p.supplier();
    if (std::string(type) == "BOTH") p.both();
    // The counter moves only for partners that get a code, so the three of them are built from
    // 200001, 200002 and 200003 and no two share one.
    if (with_code) p.cui(fixture::valid_cui(code++));
    p.make();
  };
  // The suppliers are made before "Alfa Client", which the pages still expect first: the order
  // comes from the name, not from the order of creation.
  partner("Alfa Furnizor 1", "SUPPLIER", false);
  partner("Alfa Furnizor 2", "SUPPLIER", true);
  partner("Alfa Furnizor 3", "SUPPLIER", false);
  partner("Alfa Client", "CUSTOMER", true);
  partner("Alfa Mixt", "BOTH", false);
  partner("Beta SRL", "CUSTOMER", true);
  // The fillers have no fiscal code. "Gama" does contain an "a", so the case that searches "a"
  // with withCode also shows that partners without a code are left out.
  for (int i = 0; i < kFillers; ++i) partner(filler(i).c_str(), "CUSTOMER", false);

  const Json customers = Json::array({"CUSTOMER", "BOTH"});
  // One search and the page it must answer. `args` leaves out the company, which the loop adds.
  struct Case {
    const char* what;
    Json args;
    Page want;
  };
  // "alfa" matches five partners. With a limit of 2 more remain, while with a limit of 5 the page
  // is full and `more` must still be false, so a full page alone is no sign of further matches.
  // Three partners have a code, so withCode and a limit of 2 leave "Beta SRL" beyond the page.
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
    // The cases are const, so the arguments are copied before the company is added.
    Json args = c.args;
    args["companyId"] = b.co;
    EXPECT_EQ(page_of(b.ok("search_contacts", args), "legalName"), c.want);
  }

  // A page asked without its length holds fifty: the whole list of 51 is not sent.
  const Json fifty = b.ok("search_contacts", {{"query", ""}, {"companyId", b.co}, {"withCode", false}});
  // withCode given as false filters nobody out, yet naming it is enough to get a page object. The
  // search a few lines below, with neither a limit nor a filter, gets an array.
  EXPECT_EQ(fifty.at("items").size(), 50u);
  EXPECT_TRUE(fifty.at("more"));
  // By name come the five Alfa, then Beta, then the fillers: 6 + 44 = 50 rows, so index 49 is
  // "Gama 43" and only "Gama 44" is left beyond the page.
  EXPECT_EQ(fifty.at("items").at(49).at("legalName"), filler(43));
  // The text alone is the search as it was before pages: every match, one array.
  const Json all = b.ok("search_contacts", {{"query", ""}, {"companyId", b.co}});
  ASSERT_TRUE(all.is_array());
  EXPECT_EQ(all.size(), 51u);
  EXPECT_EQ(b.ok("search_contacts", {{"query", "alfa"}, {"companyId", b.co}}).size(), 5u);

  // The values just outside 1 to 50, and a negative one, are refused with a message and not
  // quietly brought into the range.
  for (const Json& limit : {Json(0), Json(51), Json(-1)}) {
    auto r = b.t.call("search_contacts", {{"query", "alfa"}, {"companyId", b.co}, {"limit", limit}});
    EXPECT_EQ(compact(r.value), fixture::validation("O căutare arată între 1 și 50 de rânduri.")) << limit;
  }
  auto unknown = b.t.call("search_contacts", {{"query", "alfa"}, {"companyId", b.co}, {"types", Json::array({"CLIENT"})}});
  EXPECT_FALSE(unknown.ok);
  // Only a piece of the message is compared here, unlike the limit's message above, which is
  // matched whole.
  EXPECT_NE(compact(unknown.value).find("unknown variant"), std::string::npos) << compact(unknown.value);
}

// Seven named products and 45 fillers make 52. The two services sort before the goods of the same
// prefix, which is what lets the cases tell a filter applied before the cut from one applied after
// it.
TEST(SearchPickers, AProductsPageIsTheFirstOfTheKindTheFormOffersAndSaysWhetherMoreMatch) {
  books::Books b;
  b.product().name("Ab consultanță").type("serviciu").set("isService", true).make();
  b.product().name("Ab instalare").type("serviciu").set("isService", true).make();
  b.product().name("Ab marfă").type("marfa").make();
  b.product().name("Ab piesă finită").type("produs_finit").make();
  b.product().name("Ab tablă").type("materie_prima").make();
  b.product().name("Ab vopsea").type("material_consumabil").make();
  // Its name has no hyphen, so "cd-" can find it by its code alone. It is not a finished product
  // either, so "cd" asked with the kind "finished" has to fall back to every good.
  b.product().name("Cd marfă").type("marfa").code("CD-1").make();
  for (int i = 0; i < kFillers; ++i) b.product().name(filler(i)).make();

  struct Case {
    const char* what;
    Json args;
    Page want;
  };
  // Components do not come in plain name order: "Ab tablă" and "Ab vopsea", the materials, stand
  // before "Ab marfă" and "Ab piesă finită". A limit of 2 must therefore hold the two materials; a
  // cut made in name order would hold the other two.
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

  // The limit is what makes this a page; the same search without it, just below, answers all 52 as
  // an array.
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

// What a text finds, through every road a search takes: a text of three
// characters or more looked up in the full-text table, a shorter one or one
// with a LIKE wildcard along the name index, a page or every match.
struct TextCase {
  const char* what;
  // Without the company, as in the cases above; each loop adds it to a copy.
  Json args;
  Page want;
};

// Reads the replies that are a bare array, from the lists and from searches by text alone. The
// order is kept, so comparing the result checks it too.
Names names_of(const Json& rows, const char* key) {
  Names out;
  for (const auto& row : rows) out.push_back(row.at(key));
  return out;
}

std::string write_file(books::Books& b, const std::string& name, const std::string& bytes) {
  const auto p = b.t.dir() / name;
  // Binary mode keeps the "\r\n" line ends as given on every platform. The stream is a temporary,
  // closed at the end of this statement, so the bytes are written out before the path is handed to
  // an import.
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

// A WinMentor file's new partners and articles (UTF-8, as its mark says), staged and
// committed as the import page does. `between` runs while the commit is held
// after the transaction that writes them, before their full-text rows.
void import_text(books::Books& b, const std::string& text, const std::function<void()>& between = {}) {
  const std::string path = write_file(b, "nomenclator.txt", "\xEF\xBB\xBF" + text);
  const Json staged = b.ok("import_wave_c_stage",
                           {{"companyId", b.co}, {"source", "WINMENTOR_TXT"}, {"filePaths", Json::array({path})}});
  const Json commit = {{"companyId", b.co}, {"batchId", staged.at("batchId")}};
  // With nothing to run in between, no hook is armed and the commit runs through on this thread.
  if (!between) {
    b.ok("import_wave_c_commit", commit);
    return;
  }
  const std::string point = "import.commit.before_search_rows";
  // Armed before the thread starts; otherwise the commit could pass the point first, and the wait
  // below would run its full 30 seconds.
  test_hooks::arm(point);
  // The commit needs its own thread because it stops at the point, while this one must stay free
  // to run `between` and release it. The lambda borrows `b` and `commit`, which is sound because
  // the thread is joined before they go out of scope.
  std::thread w([&] { b.ok("import_wave_c_commit", commit); });
  // An EXPECT and not an ASSERT: returning here would destroy a thread that is still joinable,
  // which ends the whole process.
  EXPECT_TRUE(test_hooks::wait_reached(point, std::chrono::seconds(30)));
  between();
  // The release must come before the join, or the join would wait for a commit that is still held.
  test_hooks::release(point);
  w.join();
}

TEST(SearchPickers, APartnerIsFoundByAnyPieceOfItsNameWithoutDiacriticsOrByItsCode) {
  books::Books b;
  const std::string code = fixture::valid_cui(3141592);
  b.partner().name("Ștefan Construct SRL").cui(code).make();
  const std::string renamed = b.partner().name("Stefania Impex").no_cui().make();
  b.partner().name("Mărul de Aur").no_cui().make();
  b.partner().name("Alfa Furnizor").supplier().no_cui().make();
  const std::string other = b.company({.cui = "9999999994", .name = "Alta SRL"});
  // Its name would match "stefan" too, but it belongs to the other company, so its absence from
  // the pages of b.co shows that a search stays within one company.
  b.partner().name("Ștefan Altă Firmă").no_cui().set("companyId", other).make();

  // The rows are ordered by the name as written, where "S" precedes "Ș". Ordered without
  // diacritics, "stefan construct srl" would come before "stefania impex", since a space sorts
  // before "i".
  const Names stefan = {"Stefania Impex", "Ștefan Construct SRL"};
  // Matching ignores diacritics on both sides, so "a_u" finds "Mărul" through its "ăru". It has
  // three characters but also a wildcard, and "st" has only two, so neither goes through the
  // full-text table, while "struct" does.
  const TextCase cases[] = {
      {"without diacritics", {{"query", "stefan"}, {"limit", 50}}, {stefan, false}},
      {"capitals and diacritics", {{"query", "ȘTEFAN"}, {"limit", 50}}, {stefan, false}},
      {"two letters", {{"query", "st"}, {"limit", 50}}, {stefan, false}},
      {"inside a word", {{"query", "struct"}, {"limit", 50}}, {{"Ștefan Construct SRL"}, false}},
      {"a diacritic typed inside a word", {{"query", "ărul"}, {"limit", 50}}, {{"Mărul de Aur"}, false}},
      {"a piece of the fiscal code", {{"query", code.substr(2, 5)}, {"limit", 50}}, {{"Ștefan Construct SRL"}, false}},
      {"a short page says more match", {{"query", "stefan"}, {"limit", 1}}, {{"Stefania Impex"}, true}},
      {"a type", {{"query", "fur"}, {"types", Json::array({"SUPPLIER"})}}, {{"Alfa Furnizor"}, false}},
      {"'_' stands for any one letter", {{"query", "a_u"}, {"limit", 50}}, {{"Mărul de Aur"}, false}},
      {"nothing", {{"query", "zzz"}, {"limit", 50}}, {{}, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json args = c.args;
    args["companyId"] = b.co;
    EXPECT_EQ(page_of(b.ok("search_contacts", args), "legalName"), c.want);
  }
  // Asked with the text alone, and the list: every match in one array.
  EXPECT_EQ(names_of(b.ok("search_contacts", {{"query", "stefan"}, {"companyId", b.co}}), "legalName"), stefan);
  // The list takes the company and the text inside "filter", where the search takes them at the
  // top level.
  EXPECT_EQ(names_of(b.ok("list_contacts", {{"filter", {{"companyId", b.co}, {"query", "stefan"}}}}), "legalName"),
            stefan);
  EXPECT_EQ(page_of(b.ok("search_contacts", {{"query", "stefan"}, {"companyId", other}, {"limit", 50}}), "legalName"),
            (Page{{"Ștefan Altă Firmă"}, false}));

  // The folded name follows a new name, and an imported partner has one: found
  // along the name index while its full-text row is still to be written, and
  // through it once written.
  b.ok("update_contact", {{"id", renamed}, {"companyId", b.co}, {"input", {{"legalName", "Zăvoi Impex"}}}});
  // Counts this company's partners that have no full-text row yet.
  const std::string waiting = "SELECT COUNT(*) FROM contacts k WHERE company_id = '" + b.co +
                              "' AND NOT EXISTS (SELECT 1 FROM contact_search_rows r WHERE r.contact_id = k.id)";
  import_text(b,
              "[ParteneriNoi_P1]\r\nCodFiscal=" + fixture::valid_cui(2718281) +
                  "\r\nDenumire=Ștefănescu Import SRL\r\nAdresa=Str. Lungă 1\r\nLocalitate=Cluj-Napoca\r\n",
              [&] {
                // Just the imported partner waits: its transaction is committed, so other readers
                // see it, and the partners made by commands already have their rows.
                EXPECT_EQ(fixture::q_int(b.t, waiting), 1);
                // The text runs across the space between two words, and at nine characters it
                // would normally be looked up in the full-text table, where this partner has no
                // row yet.
                EXPECT_EQ(page_of(b.ok("search_contacts", {{"query", "nescu imp"}, {"companyId", b.co}, {"limit", 50}}),
                                  "legalName"),
                          (Page{{"Ștefănescu Import SRL"}, false}));
              });
  // import_text has joined the commit by now, so the missing row must have been written by the
  // time the commit answered.
  EXPECT_EQ(fixture::q_int(b.t, waiting), 0);
  // Counted over every company, so nothing at all may be left pending.
  EXPECT_EQ(fixture::q_int(b.t, "SELECT COUNT(*) FROM contact_search_pending"), 0);
  // "stefania" must find nobody, since the partner was renamed and the old name may not linger in
  // the search. "stefan" now finds the imported "Ștefănescu", its "ă" read as "a". The first pair
  // spells out its type because the bare braces after it give the compiler nothing to deduce one
  // from.
  for (const auto& [text, want] : {std::pair<std::string, Names>{"stefan", {"Ștefan Construct SRL", "Ștefănescu Import SRL"}},
                                   {"zavoi", {"Zăvoi Impex"}},
                                   {"stefania", {}},
                                   {"nescu imp", {"Ștefănescu Import SRL"}}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(page_of(b.ok("search_contacts", {{"query", text}, {"companyId", b.co}, {"limit", 50}}), "legalName"),
              (Page{want, false}));
  }
}

TEST(SearchPickers, AProductIsFoundByAnyPieceOfItsNameWithoutDiacriticsOrByItsCode) {
  books::Books b;
  // "srb-0" appears in no product's name, so the case that searches it can only succeed through
  // this code.
  b.product().name("Șurub M8 inox").code("SRB-08").make();
  b.product().name("Surubelniță").code("UNL-1").make();
  const std::string renamed = b.product().name("Piuliță M8").code("PL-8").make();
  // A service, so "surub" finds it when no kind is asked, while "goods" and "components" leave it
  // out.
  b.product().name("Montaj șuruburi").type("serviciu").set("isService", true).make();
  const std::string other = b.company({.cui = "9999999994", .name = "Alta SRL"});
  b.ok("create_product", {{"companyId", other}, {"input", {{"name", "Șurub străin"}}}});

  const Names surub = {"Montaj șuruburi", "Surubelniță", "Șurub M8 inox"};
  // "elniț" is typed with its diacritic and sits in the middle of "Surubelniță", so the typed text
  // and the name have to be folded alike and matched away from the start of a word.
  const TextCase cases[] = {
      {"without diacritics", {{"query", "surub"}, {"limit", 50}}, {surub, false}},
      {"capitals and diacritics, goods", {{"query", "ȘURUB"}, {"kind", "goods"}}, {{"Surubelniță", "Șurub M8 inox"}, false}},
      {"two letters", {{"query", "m8"}, {"limit", 50}}, {{"Piuliță M8", "Șurub M8 inox"}, false}},
      {"inside a word", {{"query", "elniț"}, {"limit", 50}}, {{"Surubelniță"}, false}},
      {"a piece of the code, its letters in any case", {{"query", "srb-0"}, {"limit", 50}}, {{"Șurub M8 inox"}, false}},
      {"a short page says more match", {{"query", "surub"}, {"limit", 2}}, {{"Montaj șuruburi", "Surubelniță"}, true}},
      {"components", {{"query", "surub"}, {"kind", "components"}}, {{"Surubelniță", "Șurub M8 inox"}, false}},
      {"'_' stands for any one letter", {{"query", "p_u"}, {"limit", 50}}, {{"Piuliță M8"}, false}},
      {"nothing", {{"query", "zzz"}, {"limit", 50}}, {{}, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json args = c.args;
    args["companyId"] = b.co;
    EXPECT_EQ(page_of(b.ok("search_products", args), "name"), c.want);
  }
  EXPECT_EQ(names_of(b.ok("search_products", {{"query", "surub"}, {"companyId", b.co}}), "name"), surub);
  EXPECT_EQ(names_of(b.ok("list_products", {{"query", "surub"}, {"companyId", b.co}}), "name"), surub);
  EXPECT_EQ(page_of(b.ok("search_products", {{"query", "surub"}, {"companyId", other}, {"limit", 50}}), "name"),
            (Page{{"Șurub străin"}, false}));

  // Only the name changes. Below, "saiba" must find the product and "piulita", from its old name,
  // must find nothing.
  b.ok("update_product", {{"id", renamed}, {"companyId", b.co}, {"input", {{"name", "Șaibă M8"}}}});
  import_text(b, "[ArticoleNoi_T1]\r\nDenumire=Țeavă zincată\r\nProcTVA=21\r\nPretVanzare=10,50\r\n");
  // Here the import ran without a pause, so its article is searched after the commit has answered:
  // "teava" from the start of the name, "zinc" from its second word.
  for (const auto& [text, want] : {std::pair<std::string, Names>{"saiba", {"Șaibă M8"}},
                                   {"piulita", {}},
                                   {"teava", {"Țeavă zincată"}},
                                   {"zinc", {"Țeavă zincată"}}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(page_of(b.ok("search_products", {{"query", text}, {"companyId", b.co}, {"limit", 50}}), "name"),
              (Page{want, false}));
  }
}

}  // namespace
