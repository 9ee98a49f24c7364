// The product a received line names: the products made on the products' page,
// the invoice taken in from the fake ANAF's SPV inbox, the answer read as the
// invoice's page reads it (list_received_invoice_lines). A line finds its
// product by the seller's code (the product's code or bar code), else by its
// one active product of that name, letter case, the Romanian diacritics and
// spacing aside; a product renamed or made active again is found by what it
// is now.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/books/books.h"
#include "support/text.h"

using namespace tavorin;

namespace {

TEST(ReceivedLineProductMatch, TheKeysFoldCaseRomanianMarksAndBlanks) {
  const std::vector<std::pair<const char*, const char*>> names = {
      {"  TABLĂ   zincată ", "tabla zincata"},
      {"Şurub\tM8", "surub m8"},       // the cedilla form, a tab
      {"ȘURUB ÎMBINARE ȚEAVĂ", "surub imbinare teava"},
      {"Tablă zincatã", "tabla zincatã"},  // a mark that is not Romanian stays
      {"Café", "café"},
      {"   ", ""},
  };
  for (const auto& [in, want] : names) EXPECT_EQ(text::name_match_key(in), want) << in;
  const std::vector<std::pair<const char*, const char*>> codes = {
      {" ad-1 ", "AD-1"}, {"bec-9", "BEC-9"}, {"5941234567890", "5941234567890"}, {"ș-1", "ș-1"}, {"  ", ""}};
  for (const auto& [in, want] : codes) EXPECT_EQ(text::code_match_key(in), want) << in;
}

struct Case {
  const char* name;
  const char* seller_code;  // "" for none
  std::optional<std::string> want;  // the product's name in `ids`
};

// The matched product of each line of the invoice, by position, as names of `ids`.
std::vector<std::optional<std::string>> matched(books::Books& b, const std::string& received,
                                                const std::map<std::string, std::string>& ids) {
  std::map<std::string, std::string> names;
  for (const auto& [name, id] : ids) names[id] = name;
  std::vector<std::optional<std::string>> out;
  for (const auto& l : b.ok("list_received_invoice_lines", {{"id", received}, {"companyId", b.co}})) {
    if (l["matchedProductId"].is_null())
      out.emplace_back();
    else
      out.emplace_back(names.at(l["matchedProductId"].get<std::string>()));
  }
  return out;
}

std::string receive(books::Books& b, const std::string& number, const std::vector<Case>& cases) {
  auto r = b.received().from("RO18547290", "Depozit SRL").number(number).date("2026-03-10");
  for (const auto& c : cases)
    r.line(books::Line{.name = c.name, .unit_price = "10.00", .seller_code = c.seller_code});
  return r.make();
}

void expect_matches(books::Books& b, const std::string& received, const std::vector<Case>& cases,
                    const std::map<std::string, std::string>& ids) {
  const auto got = matched(b, received, ids);
  ASSERT_EQ(got.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(got[i], cases[i].want) << "line " << i + 1 << ": " << cases[i].name << " / " << cases[i].seller_code;
}

TEST(ReceivedLineProductMatch, ALineFindsItsProductByCodeElseByItsOneActiveName) {
  books::Books b;
  std::map<std::string, std::string> ids;  // a short name of each product: its id
  const auto make = [&](const char* tag, const char* name, const char* code, const char* barcode, bool active) {
    auto p = b.product().name(name).set("active", active);
    if (*code) p.code(code);
    if (*barcode) p.set("barcode", barcode);
    ids[tag] = p.make();
  };
  make("adeziv", "Adeziv  lemn", " ad-1 ", "", true);
  make("bec vechi", "Bec", "BEC-9", "", false);
  make("bec", "Bec", "bec-9", "5941234567890", true);
  make("cuie a", "Cuie", "C-1", "", true);
  make("cuie b", "cuie", "C-2", "", true);
  make("surub", "Șurub M8", "", "C-1", true);
  make("tabla", "Tablă zincată", "T-1", "", true);
  make("vopsea", "Vopsea", "", "", false);

  const std::vector<Case> cases = {
      {"Orice", "AD-1", "adeziv"},             // the code, letter case and blanks aside
      {"Orice", "BEC-9", "bec"},               // the inactive product of that code is passed over
      {"Orice", "5941234567890", "bec"},       // the bar code
      {"Orice", "C-1", "cuie a"},              // a code and another's bar code: the first by name
      {"Orice", "X-404", std::nullopt},        // no such code and no such name
      {"Tabla Zincata", "X-404", "tabla"},     // an unknown code falls back on the name
      {"TABLĂ   zincată", "", "tabla"},        // case, diacritics and blanks aside
      {"Tabla zincatã", "", std::nullopt},     // a mark that is not Romanian stays
      {"surub m8", "", "surub"},
      {"Şurub M8", "", "surub"},               // the cedilla form of ș
      {"Adeziv lemn", "", "adeziv"},
      {"Cuie", "", std::nullopt},              // two products of that name: the user picks
      {"Bec", "", "bec"},                      // one active of that name
      {"Vopsea", "", std::nullopt},            // only an inactive one
  };
  const std::string first = receive(b, "DL-1", cases);
  expect_matches(b, first, cases, ids);

  // The products as they are now: renamed, made active, given a bar code.
  b.ok("update_product", {{"id", ids["tabla"]}, {"companyId", b.co}, {"input", {{"name", "Tablă cutată"}}}});
  b.ok("update_product", {{"id", ids["vopsea"]}, {"companyId", b.co}, {"input", {{"active", true}}}});
  b.ok("update_product", {{"id", ids["cuie b"]}, {"companyId", b.co}, {"input", {{"barcode", " x-404 "}}}});
  const std::vector<Case> after = {
      {"Tabla Zincata", "", std::nullopt},
      {"tabla cutata", "", "tabla"},
      {"Vopsea", "", "vopsea"},
      {"Orice", "X-404", "cuie b"},
  };
  expect_matches(b, receive(b, "DL-2", after), after, ids);
}

}  // namespace
