// The screens name every document by its kind, number and day through the
// lookups the owning domains register: the general ledger and the stock card
// carry no id of the program, and every account shows its name.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "support/books/books.h"

using namespace tavorin;

namespace {

// Matches a lowercase hexadecimal id of the form 8-4-4-4-12. It is used with a search, so an id in
// the middle of a sentence is found as well.
const std::regex kId("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

// Every text of the answer, with where it stands.
void texts(const Json& j, const std::string& at, std::vector<std::pair<std::string, std::string>>& out) {
  // Walks the answer recursively and gathers its strings with their paths, such as
  // "[0].entries[2].explanation". Numbers, booleans and nulls are passed over, and object keys
  // appear only in the path.
  if (j.is_string()) {
    out.emplace_back(at, j.get<std::string>());
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) texts(it.value(), at + "." + it.key(), out);
  } else if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i) texts(j[i], at + "[" + std::to_string(i) + "]", out);
  }
}

// Fails for each text that holds an id, naming its place. A key is exempt when the path ends with
// a dot and that key: "id" exempts "[0].id" but not "[0].productId".
void expect_no_id(const Json& answer, const std::vector<std::string>& allowed_keys = {}) {
  std::vector<std::pair<std::string, std::string>> all;
  texts(answer, "", all);
  for (const auto& [at, text] : all) {
    bool allowed = false;
    for (const auto& k : allowed_keys) allowed = allowed || at.ends_with("." + k);
    if (!allowed) EXPECT_FALSE(std::regex_search(text, kId)) << at << " = " << text;
  }
}

// The result points into the given ledgers, so they must outlive it, and it is null when the
// account is not listed. Passing a temporary would leave the pointer dangling.
const Json* account(const Json& ledgers, const std::string& code) {
  for (const auto& a : ledgers)
    if (a["accountCode"] == code) return &a;
  return nullptr;
}

}  // namespace

TEST(DocumentNames, TheGeneralLedgerNamesPaymentsAndReceptionsByTheirNumbers) {
  books::Books b;
  const std::string inv = b.invoice().line("Servicii", "1000.00").date("2026-03-10").make();
  b.payment(inv, "1210.00").bank().date("2026-03-12").make();
  const std::string product = b.product().name("Șurub M8").type("marfa").make();
  b.nir().line(product, "10", "5.00").date("2026-03-11").supplier("Furnizor SRL", "RO16341004").make();
  // The ledger is generated once the invoice, payment and reception exist, over the same March
  // days that are then queried.
  b.generate_ledger("2026-03-01", "2026-03-31");

  const Json gl = b.ok("general_ledger", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  expect_no_id(gl);
  const Json* clients = account(gl, "4111");
  // This has to be an ASSERT, because the pointer is dereferenced right after it.
  ASSERT_NE(clients, nullptr) << gl;
  bool paid = false;
  // The payment is looked for among all entries of the account, which makes the check independent
  // of their order.
  for (const auto& e : (*clients)["entries"])
    paid = paid || e["explanation"] == "Încasare factura " + b.number_of(inv);
  EXPECT_TRUE(paid) << (*clients)["entries"];
  // Every account of the books carries its name, those the chart loaded does not hold too.
  for (const auto& a : gl) EXPECT_NE(a["accountName"], a["accountCode"]) << a["accountCode"];

  // The stock card names the reception note by its kind, number and day.
  const Json card = b.ok("stock_ledger", {{"companyId", b.co}, {"productId", product}, {"gestiuneId", nullptr}});
  // The exempt keys are identifiers and the raw reference, which may hold an id. The document text
  // shown to the user gets no exemption.
  expect_no_id(card, {"id", "docRef", "gestiuneId"});
  ASSERT_EQ(card.size(), 1u) << card;
  EXPECT_EQ(card[0]["document"], "NIR 1 din 11.03.2026");
}

TEST(DocumentNames, DeliveryNotesAndTypedReferencesOnTheStockCard) {
  books::Books b;
  const std::string product = b.product().name("Cablu").type("marfa").make();
  // Ten pieces are received first, so that the 4 delivered and the 1 issued on the following days
  // are covered by stock.
  b.nir().line(product, "10", "5.00").date("2026-03-11").make();
  b.aviz().line(product, "4", "9.00").date("2026-03-12").make();
  // A movement recorded on the card with the reference the user typed keeps it.
  b.ok("record_stock_issue", {{"input",
                               {{"companyId", b.co},
                                {"productId", product},
                                {"entryDate", "2026-03-13"},
                                {"qty", "1"},
                                {"docType", "BC"},
                                {"docRef", "BC 7"}}}});
  const Json card = b.ok("stock_ledger", {{"companyId", b.co}, {"productId", product}, {"gestiuneId", nullptr}});
  expect_no_id(card, {"id", "docRef", "gestiuneId"});
  ASSERT_EQ(card.size(), 3u) << card;
  // rfind with position 0 matches only at the very start, so this checks the beginning of the
  // text. The number between it and the day is left open.
  EXPECT_EQ(card[1]["document"].get<std::string>().rfind("Aviz ", 0), 0u) << card[1];
  EXPECT_NE(card[1]["document"].get<std::string>().find(" din 12.03.2026"), std::string::npos) << card[1];
  EXPECT_EQ(card[2]["document"], "BC 7");
}

// A disassembly, a stock count and a production are named by their numbers
// and days on the stock card and in the general ledger; no text a user reads
// carries an id of the program's, whole or shortened.
TEST(DocumentNames, DisassembliesCountsAndProductionsByTheirNumbers) {
  books::Books b;
  const std::string goods = b.product().name("Dulap").type("marfa").code("DL-1").make();
  const std::string part = b.product().name("Ușă dulap").type("marfa").code("UD-1").make();
  const std::string material = b.product().name("Pal").type("materie_prima").code("PAL").unit("kg").make();
  const std::string finished = b.product().name("Raft").type("produs_finit").code("RF-1").make();
  // Everything the later documents consume enters stock here, on the earliest date: the cabinets
  // to take apart and the material for production.
  b.nir().date("2026-03-05").line(goods, "5", "100.00").line(material, "50", "2.00").make();
  const std::string dez = b.ok("create_dezmembrare",
                               {{"input",
                                 {{"companyId", b.co},
                                  {"dismantledProductId", goods},
                                  {"dismantledQty", 1},
                                  {"dezmembrareDate", "2026-03-13"},
                                  {"gestiuneId", b.warehouse()},
                                  {"lines", Json::array({{{"productId", part}, {"qty", 2}, {"unitFairValue", 40}}})}}}})
                              ["dezmembrare"]["id"];
  // The number is read from the reply to posting, which is a separate step after creating the
  // disassembly.
  EXPECT_EQ(b.ok("post_dezmembrare", {{"companyId", b.co}, {"dezmembrareId", dez}})["fullNumber"], "DZM-0001");
  b.production().product(finished).component(material, "5").quantity("2").date("2026-03-20").make();
  const std::string session = b.ok("create_inventory_session", {{"input", {{"companyId", b.co},
                                                                            {"referenceDate", "2026-03-25"},
                                                                            {"fiscalYear", 2026},
                                                                            {"gestiune", b.warehouse()}}}})["id"];
  // The order matters: prefilling creates the lines with their book quantities, the counts are
  // then entered, and only after finalising are the differences posted.
  b.ok("prefill_inventory_session", {{"sessionId", session}, {"companyId", b.co}});
  for (const auto& l : b.ok("list_inventory_lines", {{"sessionId", session}, {"companyId", b.co}})) {
    const std::string book = l["qtyScriptic"];
    // Every line is counted at its book quantity except "Dulap". Five were received and one was
    // dismantled, which leaves 4 on the books, so a count of 3 makes a shortage of one and gives
    // the posting its only difference.
    b.ok("update_inventory_line_faptic", {{"input", {{"lineId", l["id"]}, {"sessionId", session}, {"companyId", b.co},
                                                      {"qtyFaptic", l["itemName"] == "Dulap" ? "3" : book}}}});
  }
  b.ok("finalize_inventory_session", {{"sessionId", session}, {"companyId", b.co}});
  b.ok("post_inventory_diffs", {{"sessionId", session}, {"companyId", b.co}});

  // Finds a hyphen followed by exactly eight hexadecimal digits, the shape of a shortened id. A
  // number such as DZM-0001 has only four digits after the hyphen and does not match.
  const std::regex shortened("-[0-9a-f]{8}\\b");
  // A set is enough, since one document can stand on several cards: the disassembly moves both the
  // cabinet and its parts.
  std::set<std::string> documents;
  for (const std::string& product : {goods, part, finished}) {
    const Json card = b.ok("stock_ledger", {{"companyId", b.co}, {"productId", product}, {"gestiuneId", nullptr}});
    expect_no_id(card, {"id", "docRef", "gestiuneId", "sourceId"});
    for (const auto& row : card) documents.insert(row["document"].get<std::string>());
  }
  for (const char* want : {"Dezmembrare DZM-0001 din 13.03.2026", "Inventar INV-0001 din 25.03.2026",
                           "Producție PRD-0001 din 20.03.2026"})
    EXPECT_TRUE(documents.count(want)) << want;

  b.generate_ledger("2026-03-01", "2026-03-31");
  const Json gl = b.ok("general_ledger", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  expect_no_id(gl);
  std::set<std::string> explanations, named;
  for (const auto& a : gl)
    for (const auto& e : a["entries"]) {
      // Every text field of an entry is checked, not just the explanation, so a new field carrying
      // a shortened id would fail here too.
      for (auto it = e.begin(); it != e.end(); ++it)
        if (it.value().is_string())
          EXPECT_FALSE(std::regex_search(it.value().get<std::string>(), shortened)) << it.key() << " = " << it.value();
      explanations.insert(e["explanation"].get<std::string>());
      named.insert(e["document"].get<std::string>());
    }
  for (const char* want : {"Dezmembrare DZM-0001 din 13.03.2026", "Diferențe inventar INV-0001 din 25.03.2026 — neimputabil",
                           "Descărcare gestiune — Producție PRD-0001 din 20.03.2026",
                           "Recepție stoc — Producție PRD-0001 din 20.03.2026"})
    EXPECT_TRUE(explanations.count(want)) << want;
  // The document field puts the journal's code before the document number, which is why INV
  // appears twice for the stock count.
  for (const char* want : {"STOCURI DZM-0001", "INV INV-0001", "STOCURI PRD-0001"}) EXPECT_TRUE(named.count(want)) << want;
}

// What is typed finds a name with or without its diacritics and letter case.
TEST(DocumentNames, SearchesIgnoreDiacriticsAndCase) {
  books::Books b;
  b.product().name("Masă de lucru").make();
  b.product().name("Scaun").make();
  b.partner().name("Ștand Expo SRL").cui("RO16341004").make();
  // Collects one field from every result. Comparing the whole list also proves that nothing else
  // matched, such as "Scaun".
  auto names = [](const Json& list, const char* key) {
    std::vector<std::string> out;
    for (const auto& x : list) out.push_back(x[key]);
    return out;
  };
  EXPECT_EQ(names(b.ok("search_products", {{"companyId", b.co}, {"query", "masa"}}), "name"),
            std::vector<std::string>{"Masă de lucru"});
  // Here the query has both capitals and a diacritic. Lowering only plain ASCII letters would
  // leave the last one unmatched.
  EXPECT_EQ(names(b.ok("search_products", {{"companyId", b.co}, {"query", "MASĂ"}}), "name"),
            std::vector<std::string>{"Masă de lucru"});
  // The typed text begins at the second letter of "Ștand", so a match may start inside a word.
  EXPECT_EQ(names(b.ok("search_contacts", {{"companyId", b.co}, {"query", "tand"}}), "legalName"),
            std::vector<std::string>{"Ștand Expo SRL"});
}
