// Reception notes made from a supplier's invoice that came through the SPV
// inbox: the products the invoice's lines were matched to, a foreign invoice's
// note in lei at the invoice's rate and valued again when the rate changes,
// services left out, and goods received twice only when the user says so.
#include <gtest/gtest.h>

#include <string>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;
using fixture::validation;

namespace {

struct FromInvoice : ::testing::Test {
  books::Books b;
  std::string veneer = b.product().name("Furnir stejar").type("materie_prima").unit("mp").make();

  Json ok(const std::string& name, const Json& args) { return b.ok(name, args); }
  cmd::Reply call(const std::string& name, const Json& args) { return b.t.call(name, args); }
  // A supplier's invoice of `qty` units at `price` in `currency`, through the SPV inbox.
  std::string invoice(const std::string& name, const std::string& qty, const std::string& price,
                      const std::string& currency = "RON", const std::string& date = "2026-03-05") {
    return b.received()
        .date(date)
        .currency(currency)
        .line(books::Line{.name = name, .quantity = qty, .unit_price = price, .vat_rate = "21"})
        .make();
  }
  void set_rate(const std::string& ri, double rate) {
    ok("set_received_exchange_rate", {{"receivedInvoiceId", ri}, {"companyId", b.co}, {"exchangeRate", rate}});
  }
  cmd::Reply proposal(const std::string& ri) {
    return call("nir_from_received_invoice", {{"companyId", b.co}, {"receivedInvoiceId", ri}});
  }
  // The note as the page makes it: the proposal's lines into the default location on the day.
  std::string note(const std::string& ri, const std::string& date = "2026-03-06") {
    const Json p = proposal(ri).value;
    Json in = {{"gestiuneId", b.warehouse()}, {"receivedInvoiceId", ri}, {"nirDate", date}, {"lines", p["lines"]}};
    return ok("create_nir", {{"companyId", b.co}, {"input", in}})["id"];
  }
  cmd::Reply finalize(const std::string& nir, bool confirm = false) {
    Json args = {{"companyId", b.co}, {"nirId", nir}};
    if (confirm) args["confirmReceivedAgain"] = true;
    return call("finalize_nir", args);
  }
  std::string journal(const std::string& source_type, const std::string& source_id) {
    return q_text(b.t, "SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT CASE WHEN e.debit <> '0.00' THEN 'D' || "
                       "e.account_code || ' ' || e.debit ELSE 'C' || e.account_code || ' ' || e.credit END AS x "
                       "FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.source_type = '" +
                           source_type + "' AND j.source_id = '" + source_id + "' ORDER BY x)");
  }
  std::string balance(const std::string& account) {
    return q_text(b.t, "SELECT printf('%.2f', COALESCE(SUM(CAST(e.debit AS REAL) - CAST(e.credit AS REAL)), 0)) FROM "
                       "gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                       "' AND e.account_code = '" + account + "'");
  }
  // The note's stock rows as "IN 100.000000 10000.00", by rowid.
  std::string rows_of(const std::string& nir) {
    return q_text(b.t, "SELECT COALESCE(group_concat(direction || ' ' || qty || ' ' || value, ' | '), '') FROM "
                       "(SELECT * FROM stock_ledger WHERE doc_ref = '" + nir + "' ORDER BY rowid)");
  }
  std::string issue(const std::string& product, const std::string& qty, const std::string& date) {
    ok("record_stock_issue",
       {{"input", {{"companyId", b.co}, {"productId", product}, {"entryDate", date}, {"qty", qty},
                   {"gestiuneId", b.warehouse()}}}});
    return q_text(b.t, "SELECT id FROM stock_ledger WHERE product_id = '" + product +
                           "' AND direction = 'OUT' ORDER BY rowid DESC LIMIT 1");
  }
  std::string value_of(const std::string& row) {
    return q_text(b.t, "SELECT value FROM stock_ledger WHERE id = '" + row + "'");
  }
};

}  // namespace

// OMFP 1802/2014: stocks enter at their acquisition cost in lei at the rate of
// the transaction. 100 mp × 20.00 EUR × 5.0000 = 10,000.00 lei, what the
// invoice books on 601; 30 mp consumed cost 30 × 100.00 = 3,000.00.
TEST_F(FromInvoice, AForeignInvoicesNoteEntersStockInLeiAtTheInvoicesRate) {
  const std::string ri = invoice("Furnir stejar", "100", "20.00", "EUR");
  set_rate(ri, 5.0);
  const Json p = proposal(ri).value;
  ASSERT_EQ(p["lines"].size(), 1u) << compact(p);
  EXPECT_EQ(p["lines"][0]["productId"], veneer);
  EXPECT_EQ(p["lines"][0]["unitCostCurrency"], "20.00");
  EXPECT_EQ(p["lines"][0]["unitCost"], "100");
  EXPECT_EQ(p["currency"], "EUR");

  const std::string nir = note(ri);
  const Json got = ok("get_nir", {{"companyId", b.co}, {"nirId", nir}});
  EXPECT_EQ(got["lines"][0]["valueCost"], "10000") << compact(got);
  EXPECT_EQ(got["document"]["exchangeRate"], "5");
  ASSERT_TRUE(finalize(nir).ok);
  EXPECT_EQ(rows_of(nir), "IN 100.000000 10000.00");
  const std::string row = q_text(b.t, "SELECT id FROM stock_ledger WHERE doc_ref = '" + nir + "'");
  EXPECT_EQ(journal("STOCK", row), "C601 10000.00 D301 10000.00");
  const std::string used = issue(veneer, "30", "2026-03-20");
  EXPECT_EQ(value_of(used), "3000.00");

  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(balance("301"), "7000.00");
  EXPECT_EQ(balance("601"), "3000.00");  // the invoice's 10,000.00 less the stock's, plus what was consumed
}

// A new rate of the invoice values its note again in the same command: the
// note's lines, its stock row in its place and what was consumed from it.
// 100 × 20.00 × 4.9000 = 9,800.00; 30 consumed: 2,940.00.
TEST_F(FromInvoice, ANewRateOfTheInvoiceValuesItsNoteAgainUnderTheMonthsLock) {
  const std::string ri = invoice("Furnir stejar", "100", "20.00", "EUR", "2026-02-25");
  set_rate(ri, 5.0);
  const std::string nir = note(ri, "2026-03-02");
  ASSERT_TRUE(finalize(nir).ok);
  const std::string used = issue(veneer, "30", "2026-03-02");
  const std::string row = q_text(b.t, "SELECT id FROM stock_ledger WHERE doc_ref = '" + nir + "'");

  set_rate(ri, 4.9);
  EXPECT_EQ(rows_of(nir), "IN 100.000000 9800.00");
  EXPECT_EQ(journal("STOCK", row), "C601 9800.00 D301 9800.00");
  EXPECT_EQ(value_of(used), "2940.00");
  const Json got = ok("get_nir", {{"companyId", b.co}, {"nirId", nir}});
  EXPECT_EQ(got["lines"][0]["unitCost"], "98");
  EXPECT_EQ(got["lines"][0]["valueCost"], "9800");
  EXPECT_EQ(q_text(b.t, "SELECT value FROM stock_ledger WHERE id = '" + row + "'"), "9800.00");
  // The receipt kept its place on the card: the same-day issue still took from it.
  EXPECT_EQ(q_text(b.t, "SELECT run_value FROM stock_ledger WHERE id = '" + used + "'"), "6860.00");

  // The note's month locked: the rate is refused whole, with the lock's text.
  ASSERT_TRUE(call("lock_period", {{"companyId", b.co}, {"period", "2026-03"}, {"note", nullptr}}).ok);
  const auto r = call("set_received_exchange_rate", {{"receivedInvoiceId", ri}, {"companyId", b.co}, {"exchangeRate", 5.1}});
  EXPECT_EQ(compact(r.value),
            validation("Perioada martie 2026 este blocată manual — mișcarea de stoc nu poate fi postată. "
                       "Deblocați perioada pentru a înregistra o corecție."));
  EXPECT_EQ(rows_of(nir), "IN 100.000000 9800.00");
  EXPECT_EQ(q_text(b.t, "SELECT CAST(exchange_rate AS TEXT) FROM received_invoices WHERE id = '" + ri + "'"), "4.9");
  EXPECT_EQ(ok("get_nir", {{"companyId", b.co}, {"nirId", nir}})["lines"][0]["valueCost"], "9800");
}

// Without its rate a foreign invoice gives no note, never one in lei at the
// currency's figures; nothing is stored.
TEST_F(FromInvoice, AForeignInvoiceWithoutItsRateGivesNoNote) {
  const std::string ri = invoice("Furnir stejar", "100", "20.00", "EUR");
  const std::string refusal = validation(
      "Factura primită este în EUR și nu are curs de schimb: introduceți cursul pe pagina facturii, apoi faceți "
      "recepția — NIR-ul intră în stoc în lei, la cursul facturii.");
  EXPECT_EQ(compact(proposal(ri).value), refusal);
  Json line = {{"productId", veneer}, {"denumire", "Furnir"}, {"qty", "100"}, {"unitCost", "20.00"},
               {"vatRate", "21"}, {"lineNo", 1}};
  Json in = {{"gestiuneId", b.warehouse()}, {"receivedInvoiceId", ri}, {"nirDate", "2026-03-06"},
             {"lines", Json::array({line})}};
  EXPECT_EQ(compact(call("create_nir", {{"companyId", b.co}, {"input", in}}).value), refusal);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM nir_documents"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM stock_ledger"), 0);
}

// The product the user matched a line to on the invoice's page (the invoice
// then books it on the product's 601 or 602) is the note's line's product, and
// the note brings it into stock; a line of services is left out, and an
// invoice of services only gives no note.
TEST_F(FromInvoice, TheNoteCarriesTheProductsTheInvoicesLinesWereMatchedTo) {
  const std::string glue = b.product().name("Adeziv PVA").type("material_consumabil").make();
  const std::string ri = b.received()
                             .date("2026-03-05")
                             .line(books::Line{.name = "FURNIR ST. 0,6MM", .quantity = "50", .unit_price = "40.00"})
                             .line(books::Line{.name = "Adeziv lemn D3 5kg", .quantity = "4", .unit_price = "60.00"})
                             .line(books::Line{.name = "Transport", .quantity = "1", .unit_price = "150.00"})
                             .make();
  ok("set_received_line_account", {{"companyId", b.co}, {"id", ri}, {"position", 3}, {"account", "624"}});
  // Before the match the supplier's texts name no product: such a note is refused at finalisation.
  const std::string loose = note(ri);
  EXPECT_EQ(compact(finalize(loose).value),
            validation("Linia 1 („FURNIR ST. 0,6MM”) nu are articol: alegeți articolul din catalog, altfel marfa nu "
                       "intră în stoc."));
  EXPECT_EQ(rows_of(loose), "");

  ok("set_received_line_product", {{"companyId", b.co}, {"id", ri}, {"position", 1}, {"productId", veneer}});
  ok("set_received_line_product", {{"companyId", b.co}, {"id", ri}, {"position", 2}, {"productId", glue}});
  const Json p = proposal(ri).value;
  ASSERT_EQ(p["lines"].size(), 2u) << compact(p);
  EXPECT_EQ(p["lines"][0]["productId"], veneer);
  EXPECT_EQ(p["lines"][0]["denumire"], "Furnir stejar");
  EXPECT_EQ(p["lines"][1]["productId"], glue);
  const std::string nir = note(ri);
  ASSERT_TRUE(finalize(nir).ok);
  EXPECT_EQ(rows_of(nir), "IN 50.000000 2000.00 | IN 4.000000 240.00");
  EXPECT_EQ(ok("get_product", {{"id", veneer}, {"companyId", b.co}})["stockQty"], "50.000000");
  // The invoice booked them on 601 and 602: the note moves nothing more.
  EXPECT_EQ(journal("NIR", nir), "");

  // Transport alone: nothing to receive.
  const std::string freight = b.received().date("2026-03-07").line("Transport marfă", "300.00").make();
  ok("set_received_line_account", {{"companyId", b.co}, {"id", freight}, {"position", 1}, {"account", "624"}});
  EXPECT_EQ(compact(proposal(freight).value),
            validation("Factura primită are doar servicii (de exemplu transport): nu are bunuri de recepționat într-un "
                       "NIR."));
}

// What earlier notes received from the invoice is not received again unless
// the user confirms it; a reception in parts within the invoice's quantity
// needs no confirmation.
TEST_F(FromInvoice, GoodsAlreadyReceivedFromTheInvoiceAreReceivedAgainOnlyOnTheUsersSay) {
  const std::string ri = invoice("Furnir stejar", "100", "20.00");
  // The whole invoice as first proposed, kept to type the same note again by hand.
  const Json whole = proposal(ri).value;
  auto part = [&](const std::string& qty) {
    Json p = proposal(ri).value;
    p["lines"][0]["qty"] = qty;
    Json in = {{"gestiuneId", b.warehouse()}, {"receivedInvoiceId", ri}, {"nirDate", "2026-03-06"}, {"lines", p["lines"]}};
    return ok("create_nir", {{"companyId", b.co}, {"input", in}})["id"].get<std::string>();
  };
  ASSERT_TRUE(finalize(part("60")).ok);
  ASSERT_TRUE(finalize(part("40")).ok);  // 60 + 40 of 100: the rest of the invoice

  Json in = {{"gestiuneId", b.warehouse()}, {"receivedInvoiceId", ri}, {"nirDate", "2026-03-06"}, {"lines", whole["lines"]}};
  const std::string again = ok("create_nir", {{"companyId", b.co}, {"input", in}})["id"];
  EXPECT_EQ(compact(finalize(again).value),
            validation("Marfa acestei facturi a fost deja recepționată pe alt NIR — confirmați dacă o recepționați din "
                       "nou: Furnir stejar: 100 din 100 recepționate deja."));
  EXPECT_EQ(rows_of(again), "");
  EXPECT_EQ(ok("get_product", {{"id", veneer}, {"companyId", b.co}})["stockQty"], "100.000000");
  ASSERT_TRUE(finalize(again, true).ok);
  EXPECT_EQ(ok("get_product", {{"id", veneer}, {"companyId", b.co}})["stockQty"], "200.000000");
}

// A reception note is proposed only for what the invoice's finalised notes
// have not received: a line received in part comes back with what is left, a
// line received whole stays out (also one the note gave its product, by its
// place), and an invoice received whole is no longer offered and its proposal
// is refused naming the notes that took it. A draft note receives nothing.
TEST_F(FromInvoice, OnlyWhatNoFinalisedNoteReceivedIsProposedAgain) {
  const std::string nails = b.product().name("Cuie oțel 50 mm").type("materie_prima").unit("kg").make();
  const std::string ri = b.received()
                             .date("2026-03-05")
                             .line(books::Line{.name = "Furnir stejar", .quantity = "100", .unit_price = "20.00"})
                             .line(books::Line{.name = "CUIE 50", .quantity = "10", .unit_price = "8.00"})
                             .make();
  auto offered = [&] {
    const Json sources = ok("list_nir_sources", {{"companyId", b.co}});
    for (const auto& id : sources)
      if (id == ri) return true;
    return false;
  };
  // The proposal with the veneer at `qty` and the nails given their product, as the page saves it.
  auto note_of = [&](const std::string& qty) {
    Json p = proposal(ri).value;
    Json lines = Json::array();
    for (auto l : p["lines"]) {
      if (l["productId"].is_null()) l["productId"] = nails;
      else l["qty"] = qty;
      lines.push_back(l);
    }
    Json in = {{"gestiuneId", b.warehouse()}, {"receivedInvoiceId", ri}, {"nirDate", "2026-03-06"}, {"lines", lines}};
    return ok("create_nir", {{"companyId", b.co}, {"input", in}})["id"].get<std::string>();
  };
  auto proposed = [&] {
    std::string out;
    const Json p = proposal(ri).value;
    for (const auto& l : p["lines"])
      out += (out.empty() ? "" : " | ") + l["denumire"].get<std::string>() + " " + l["qty"].get<std::string>();
    return out;
  };
  ASSERT_EQ(proposed(), "Furnir stejar 100 | CUIE 50 10");

  note_of("100");  // left a draft
  EXPECT_TRUE(offered()) << "a draft receives nothing";
  EXPECT_EQ(proposed(), "Furnir stejar 100 | CUIE 50 10");

  const std::string first = note_of("60");
  ASSERT_TRUE(finalize(first).ok);
  EXPECT_TRUE(offered());
  EXPECT_EQ(proposed(), "Furnir stejar 40");

  const std::string second = note_of("40");
  ASSERT_TRUE(finalize(second).ok) << "the rest of the invoice needs no confirmation";
  EXPECT_FALSE(offered());
  auto named = [&](const std::string& id) {
    const Json d = ok("get_nir", {{"companyId", b.co}, {"nirId", id}})["document"];
    const std::string series = d["nirSeries"].is_string() ? d["nirSeries"].get<std::string>() + "-" : "";
    return "NIR " + series + std::to_string(d["nirNumber"].get<std::int64_t>()) + " din 06.03.2026";
  };
  EXPECT_EQ(compact(proposal(ri).value),
            validation("Marfa facturii primite a fost recepționată integral pe " + named(first) + ", " + named(second) +
                       ": nu a rămas nimic de recepționat pe un NIR nou."));
  EXPECT_EQ(ok("get_product", {{"id", veneer}, {"companyId", b.co}})["stockQty"], "100.000000");
  EXPECT_EQ(ok("get_product", {{"id", nails}, {"companyId", b.co}})["stockQty"], "10.000000");
}

// Goods of the invoice received again, on the user's say, are counted against
// their own line only: the invoice's other goods are still proposed.
TEST_F(FromInvoice, GoodsReceivedAgainLeaveTheInvoicesOtherGoodsToReceive) {
  const std::string ri = b.received()
                             .date("2026-03-05")
                             .line(books::Line{.name = "Furnir stejar", .quantity = "100", .unit_price = "20.00"})
                             .line(books::Line{.name = "CUIE 50", .quantity = "10", .unit_price = "8.00"})
                             .make();
  const Json veneer_only = Json::array({proposal(ri).value["lines"][0]});
  auto veneer_note = [&] {
    Json in = {{"gestiuneId", b.warehouse()}, {"receivedInvoiceId", ri}, {"nirDate", "2026-03-06"}, {"lines", veneer_only}};
    return ok("create_nir", {{"companyId", b.co}, {"input", in}})["id"].get<std::string>();
  };
  ASSERT_TRUE(finalize(veneer_note()).ok);
  ASSERT_TRUE(finalize(veneer_note(), true).ok);  // the veneer received twice, confirmed
  const Json p = proposal(ri).value;
  ASSERT_EQ(p["lines"].size(), 1u) << compact(p);
  EXPECT_EQ(p["lines"][0]["denumire"], "CUIE 50");
  EXPECT_EQ(p["lines"][0]["qty"], "10");
}

// Stock and books are one figure on the purchase side: a line the invoice
// books as an expense that is no stock (packaging film set to 624 on the
// invoice's page, though it is matched to a stocked product) does not enter
// stock by the invoice's note, and a note that names it is refused naming the
// line; a line set to a stock account (371) enters stock and the note credits
// 371 with what the invoice debited it. Hand figures: veneer 10 × 20.00 =
// 200.00 on 601 → 301; glue 5 × 10.00 = 50.00 on 371; film 2 × 30.00 = 60.00
// on 624, a cost of the month.
TEST_F(FromInvoice, ALineBookedOnANonStockAccountDoesNotEnterStock) {
  const std::string glue = b.product().name("Adeziv PVA").type("marfa").make();
  const std::string film = b.product().name("Folie ambalaj").type("marfa").make();
  const std::string ri = b.received()
                             .date("2026-03-05")
                             .line(books::Line{.name = "Furnir stejar", .quantity = "10", .unit_price = "20.00"})
                             .line(books::Line{.name = "Adeziv PVA", .quantity = "5", .unit_price = "10.00"})
                             .line(books::Line{.name = "Folie ambalaj", .quantity = "2", .unit_price = "30.00"})
                             .make();
  ok("set_received_line_account", {{"companyId", b.co}, {"id", ri}, {"position", 2}, {"account", "371"}});
  ok("set_received_line_account", {{"companyId", b.co}, {"id", ri}, {"position", 3}, {"account", "624"}});
  EXPECT_EQ(journal("RECEIVED_INVOICE", ri), "C401 375.10 D371 50.00 D4426 65.10 D601 200.00 D624 60.00");

  const Json p = proposal(ri).value;
  ASSERT_EQ(p["lines"].size(), 2u) << compact(p);
  EXPECT_EQ(p["lines"][0]["productId"], veneer);
  EXPECT_EQ(p["lines"][1]["productId"], glue);

  // The film put on a note by hand is refused, naming its line; nothing enters stock.
  {
    Json lines = p["lines"];
    Json extra = lines[1];
    extra["productId"] = film;
    extra["denumire"] = "Folie ambalaj";
    extra["qty"] = "2";
    extra["unitCost"] = "30.00";
    extra["lineNo"] = 3;
    lines.push_back(extra);
    Json in = {{"gestiuneId", b.warehouse()}, {"receivedInvoiceId", ri}, {"nirDate", "2026-03-06"}, {"lines", lines}};
    const std::string with_film = ok("create_nir", {{"companyId", b.co}, {"input", in}})["id"];
    EXPECT_EQ(compact(finalize(with_film).value),
              validation("Linia 3 („Folie ambalaj”): factura o înregistrează în contul 624, care nu este un cont de "
                         "stoc — scoateți linia din NIR sau alegeți pe factură un cont de stoc."));
    EXPECT_EQ(rows_of(with_film), "");
  }

  const std::string nir = note(ri);
  ASSERT_TRUE(finalize(nir).ok);
  EXPECT_EQ(rows_of(nir), "IN 10.000000 200.00 | IN 5.000000 50.00");
  for (const auto& [product, want] : std::vector<std::pair<std::string, std::string>>{
           {veneer, R"(["10.000000","200.00"])"}, {glue, R"(["5.000000","50.00"])"}, {film, R"(["0.000000","0.00"])"}})
    EXPECT_EQ(b.t.call_text("stock_on_hand", {{"companyId", b.co}, {"productId", product}, {"gestiuneId", nullptr}}),
              want);
  // The glue's receipt books 371 = 607 and the note takes it back off 371 (607 = 371):
  // 371 holds the invoice's 50.00 once.
  EXPECT_EQ(journal("NIR", nir), "C371 50.00 D607 50.00");

  // Once received, the glue cannot be moved to an expense on the invoice:
  // the stock would keep what the ledger spent.
  EXPECT_EQ(compact(call("set_received_line_account", {{"companyId", b.co}, {"id", ri}, {"position", 2}, {"account", "624"}}).value),
            validation("„Adeziv PVA” a intrat în stoc prin NIR 2: contul 624 nu este un cont de stoc — alegeți un cont "
                       "de stoc pentru această linie."));
  EXPECT_EQ(journal("RECEIVED_INVOICE", ri), "C401 375.10 D371 50.00 D4426 65.10 D601 200.00 D624 60.00");
  // The veneer moved from 601 to its stock account 301 on the invoice: the
  // note takes the 200.00 back off 301 onto 601, which its receipt credits.
  ok("set_received_line_account", {{"companyId", b.co}, {"id", ri}, {"position", 1}, {"account", "301"}});
  EXPECT_EQ(journal("RECEIVED_INVOICE", ri), "C401 375.10 D301 200.00 D371 50.00 D4426 65.10 D624 60.00");
  EXPECT_EQ(journal("NIR", nir), "C301 200.00 C371 50.00 D601 200.00 D607 50.00");
  // Nor can the veneer's line name another product while the note holds the veneer.
  EXPECT_EQ(compact(call("set_received_line_product", {{"companyId", b.co}, {"id", ri}, {"position", 1}, {"productId", film}}).value),
            validation("„Furnir stejar” a intrat în stoc prin NIR 2 din această factură: articolul liniei nu se mai "
                       "poate schimba."));
  EXPECT_EQ(journal("RECEIVED_INVOICE", ri), "C401 375.10 D301 200.00 D371 50.00 D4426 65.10 D624 60.00");

  b.generate_ledger("2026-03-01", "2026-03-31");
  for (const auto& [account, want] : std::vector<std::pair<std::string, std::string>>{
           {"301", "200.00"}, {"371", "50.00"}, {"601", "0.00"}, {"607", "0.00"}, {"624", "60.00"}})
    EXPECT_EQ(balance(account), want) << account;
}
