// The stock journals are named in the registers by the document that moved
// the stock, its kind and number in words, as the stock card names it: a
// reception note (its own journal and its stock lines), a receipt or a
// consumption voucher typed on the card, an opening stock and a production,
// whatever the journal's stored text.
#include <gtest/gtest.h>

#include <set>

#include "support/books/books.h"

using namespace tavorin;

TEST(StockJournalNames, EveryStockJournalNamesItsDocument) {
  books::Books b;
  const std::string goods = b.product().name("Dulap").type("marfa").code("DL-1").make();
  const std::string material = b.product().name("Pal").type("materie_prima").code("PAL").unit("kg").make();
  const std::string finished = b.product().name("Raft").type("produs_finit").code("RF-1").make();
  b.product()
      .name("Vopsea lavabilă")
      .type("materie_prima")
      .set("stockQty", "4")
      .set("stockUnitCost", "10.00")
      .set("stockDate", "2026-03-01")
      .make();
  b.nir().date("2026-03-05").line(goods, "5", "100.00").line(material, "50", "2.00").make();
  auto card = [&](const char* command, const std::string& product, const char* date, const char* type, const char* ref) {
    Json in = {{"companyId", b.co}, {"productId", product}, {"entryDate", date}, {"qty", "1"},
               {"gestiuneId", b.warehouse()}, {"docType", type}, {"docRef", ref}};
    if (std::string(command) == "record_stock_receipt") in["unitCost"] = "100.00";
    b.ok(command, {{"input", in}});
  };
  card("record_stock_receipt", goods, "2026-03-06", "NIR", "44");
  card("record_stock_issue", material, "2026-03-07", "BC", "7");
  card("record_stock_issue", material, "2026-03-08", "BC", "BC 8");
  b.production().product(finished).component(material, "5").quantity("2").date("2026-03-20").make();
  b.generate_ledger("2026-03-01", "2026-03-31");

  const Json reg = b.ok("journal_register", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  std::set<std::pair<std::string, std::string>> stock;  // document, explanation
  for (const auto& r : reg["rows"])
    if (r["document"].get<std::string>().rfind("STOCURI", 0) == 0) stock.emplace(r["document"], r["explanation"]);
  const std::set<std::pair<std::string, std::string>> want = {
      {"STOCURI Stoc inițial Vopsea lavabilă", "Recepție stoc — Stoc inițial Vopsea lavabilă din 01.03.2026"},
      {"STOCURI NIR 1", "Recepție stoc — NIR 1 din 05.03.2026"},
      {"STOCURI NIR 44", "Recepție stoc — NIR 44 din 06.03.2026"},
      {"STOCURI Bon de consum 7", "Descărcare gestiune — Bon de consum 7 din 07.03.2026"},
      {"STOCURI BC 8", "Descărcare gestiune — BC 8 din 08.03.2026"},
      {"STOCURI PRD-0001", "Descărcare gestiune — Producție PRD-0001 din 20.03.2026"},
      {"STOCURI PRD-0001", "Recepție stoc — Producție PRD-0001 din 20.03.2026"},
  };
  EXPECT_EQ(stock, want) << reg["rows"];
  // The note's own journal reads as its stock lines do, with its day.
  std::set<std::pair<std::string, std::string>> note;
  for (const auto& r : reg["rows"])
    if (r["document"].get<std::string>().rfind("NIR", 0) == 0) note.emplace(r["document"], r["explanation"]);
  EXPECT_EQ(note, (std::set<std::pair<std::string, std::string>>{{"NIR 1", "Recepție NIR 1 din 05.03.2026"}}));

  // The general ledger names the same lines the same way.
  const Json gl = b.ok("general_ledger", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  std::set<std::pair<std::string, std::string>> on_371;
  for (const auto& a : gl)
    if (a["accountCode"] == "371")
      for (const auto& e : a["entries"]) on_371.emplace(e["document"], e["explanation"]);
  EXPECT_EQ(on_371, (std::set<std::pair<std::string, std::string>>{
                        {"STOCURI NIR 1", "Recepție stoc — NIR 1 din 05.03.2026"},
                        {"STOCURI NIR 44", "Recepție stoc — NIR 44 din 06.03.2026"}}))
      << gl;
}
