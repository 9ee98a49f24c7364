// The product a received line names, found through the catalogue's index
// (ProductMatcher, what the month's generation uses) and by a pass over the
// catalogue (matched_product): the same answer on every case, and the answer
// a user expects.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "invoices/purchase_accounts.h"

using namespace tavorin;

namespace {

db::Product product(std::string id, std::string name, std::optional<std::string> code = {},
                    std::optional<std::string> barcode = {}, bool active = true) {
  db::Product p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.code = std::move(code);
  p.barcode = std::move(barcode);
  p.active = active;
  return p;
}

TEST(PurchaseProductMatch, TheIndexFindsWhatAPassOverTheCatalogueFinds) {
  // In the catalogue's order (by name), as the books read it.
  const std::vector<db::Product> catalogue = {
      product("p-adeziv", "Adeziv  lemn", " ad-1 "),
      product("p-old", "Bec", "BEC-9", {}, false),
      product("p-bec", "Bec", "bec-9", "5941234567890"),
      product("p-cui-a", "Cuie", "C-1"),
      product("p-cui-b", "cuie", "C-2"),
      product("p-surub", "Șurub M8", {}, "C-1"),
      product("p-tabla", "Tablă zincată", "T-1"),
      product("p-vopsea", "Vopsea", {}, {}, false),
  };
  struct Case {
    const char* name;
    std::optional<std::string> seller_code;
    std::optional<std::string> want;  // the product's id
  };
  const std::vector<Case> cases = {
      {"Orice", "AD-1", "p-adeziv"},             // the code, letter case and blanks aside
      {"Orice", "  ad-1", "p-adeziv"},
      {"Orice", "BEC-9", "p-bec"},               // the inactive product of that code is passed over
      {"Orice", "5941234567890", "p-bec"},       // the bar code
      {"Orice", "C-1", "p-cui-a"},               // a code and another's bar code: the first in the catalogue
      {"Orice", "X-404", std::nullopt},          // no such code and no such name
      {"Tabla Zincata", "X-404", "p-tabla"},     // an unknown code falls back on the name
      {"  TABLĂ   zincată ", std::nullopt, "p-tabla"},  // case, diacritics and blanks aside
      {"Tabla zincatã", std::nullopt, std::nullopt},    // a mark that is not Romanian stays
      {"surub m8", std::nullopt, "p-surub"},
      {"Şurub M8", std::nullopt, "p-surub"},     // the cedilla form of ș
      {"Adeziv lemn", std::nullopt, "p-adeziv"},
      {"Cuie", std::nullopt, std::nullopt},      // two products of that name: the user picks
      {"Bec", std::nullopt, "p-bec"},            // one active of that name
      {"Vopsea", std::nullopt, std::nullopt},    // only an inactive one
      {"", "", std::nullopt},
      {"   ", std::nullopt, std::nullopt},
  };
  const invoicing::ProductMatcher matcher(catalogue);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.seller_code.value_or("(no code)"));
    db::ReceivedLine l;
    l.name = c.name;
    l.seller_code = c.seller_code;
    const db::Product* by_pass = invoicing::matched_product(catalogue, l);
    const db::Product* by_index = matcher.match(l);
    EXPECT_EQ(by_pass ? std::optional<std::string>(by_pass->id) : std::nullopt, c.want);
    EXPECT_EQ(by_index, by_pass);
  }
}

}  // namespace
