// Goods reception notes through the dispatcher: drafting with its line values
// and refusals, the rates compared by value and by the note's date, the
// proposal from a received invoice, reading and listing, and the number index
// of the schema.
#include <gtest/gtest.h>

#include <algorithm>

#include "db/migrate.h"
#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

// Quantity, cost and rate are sent as text; a numeric qty is refused further down. The line number
// is fixed at 1, so a note built from two of these lines sends the same number twice unless the
// test sets its own.
Json line(const std::string& qty = "1", const std::string& cost = "10", const std::string& rate = "21") {
  return {{"denumire", "Marfă"}, {"qty", qty}, {"unitCost", cost}, {"vatRate", rate}, {"lineNo", 1}};
}

// Members are initialised in the order declared, so b must stay first: t refers into it and co
// takes its company id. Copying the struct would leave the copy's t bound to the first one's
// books.
struct Notes {
  books::Books b;
  TestApp& t = b.t;
  std::string co = b.co, other, gest, other_gest;
  Notes() {
    // The second company has a location of its own, so tests can send a reference that exists but
    // belongs to someone else, and can see that numbering runs per company.
    other = b.company({.cui = "9999999994", .name = "Alta SRL"});
    gest = location(co, "MAG1");
    other_gest = location(other, "MAG9");
  }
  std::string location(const std::string& company, const std::string& code) {
    return ok("create_gestiune", {{"companyId", company}, {"input", {{"cod", code}, {"denumire", "Magazin " + code}}}})["id"];
  }
  // The default date lies after the last day on which rate 19 is taken, so a test of the withdrawn
  // rates has to pass an earlier one.
  Json input(Json lines, const std::string& date = "2026-12-10") {
    return {{"gestiuneId", gest}, {"nirDate", date}, {"lines", std::move(lines)}};
  }
  // Hands back the reply as it came, refusals included, whereas ok() serves the calls a test needs
  // to succeed. An empty company stands for co, so an empty company id cannot be sent through this
  // helper.
  cmd::Reply create(const Json& in, const std::string& company = "") {
    return t.call("create_nir", {{"companyId", company.empty() ? co : company}, {"input", in}});
  }
  Json ok(const std::string& name, const Json& args) { return b.ok(name, args); }
  // Reads the note back through get_nir, so the figures checked are the stored ones and not those
  // of the create_nir answer. It asks as co, and a note of the other company would not be found.
  Json lines_of(const std::string& nir_id) {
    return ok("get_nir", {{"companyId", co}, {"nirId", nir_id}})["lines"];
  }
};

}  // namespace

// ---- drafting -------------------------------------------------------------------------

TEST(NirDrafts, RetailLineValuesAndTheTextsTheyAreWrittenWith) {
  Notes n;
  Json lines = Json::array();
  auto add = [&](Json l) {
    // The size before the push gives the number: the first line gets 1, the eighth gets 8. A
    // line's index in the figures below is therefore its number less one.
    l["lineNo"] = static_cast<int>(lines.size()) + 1;
    lines.push_back(std::move(l));
  };
  // A cost with three places makes the products need rounding: 10 × 12.345 is 123.45 exactly, but
  // 30% of it is 37.035, which must end as 37.04.
  Json retail = line("10", "12.345");
  retail["adaosPct"] = "30";
  add(retail);
  add(line("5", "0.005"));                 // halves away from zero: 0.025 → 0.03
  add(line(" 2.50 ", "3"));                // the places typed stay; 7.50 has two places
  add(line("1.000000", "0.00"));           // a zero with more places is 0.00
  add(line("1", "0"));                     // a zero with none stays 0
  Json no_markup = line("2", "3");          // retail mode without markup: no retail values
  add(no_markup);
  // A markup of "0" is still a markup. Unlike the line before it, this one gets retail values: no
  // markup amount, but 21 of VAT and a retail figure of 121.
  Json zero_markup = line("1", "100");
  zero_markup["adaosPct"] = "0";
  add(zero_markup);
  add(line("1.5e2", "1"));                 // scientific notation
  Json in = n.input(lines);
  in["retailMode"] = true;
  const Json d = n.ok("create_nir", {{"companyId", n.co}, {"input", in}});
  EXPECT_EQ(d["nirNumber"], 1);
  EXPECT_EQ(d["nirSeries"], nullptr);
  EXPECT_EQ(d["status"], "draft");
  EXPECT_EQ(d["retailMode"], true);
  EXPECT_EQ(d["finalizedAt"], nullptr);
  const Json got = n.lines_of(d["id"]);
  // The stop here matters, because the checks below index up to got[7] and would read past a
  // shorter array.
  ASSERT_EQ(got.size(), 8u);
  // Joins quantity, unit cost, value at cost, markup, VAT and retail figure into one text. Reading
  // them as strings makes the typed places part of the check, so "7.50" and "7.5" differ.
  auto figures = [&](std::size_t i) {
    const Json& l = got[i];
    return l["qty"].get<std::string>() + "|" + l["unitCost"].get<std::string>() + "|" +
           l["valueCost"].get<std::string>() + "|" + l["valueAdaos"].get<std::string>() + "|" +
           l["valueTvaNeex"].get<std::string>() + "|" + l["pretAmanunt"].get<std::string>();
  };
  // Cost 123.45 plus markup 37.04 is 160.49; 21% of that is 33.70, and together they give 194.19.
  // The last figure covers the whole line of ten, not one unit.
  EXPECT_EQ(figures(0), "10|12.345|123.45|37.04|33.70|194.19");
  EXPECT_EQ(figures(1), "5|0.005|0.03|0|0|0");
  // The spaces around " 2.50 " are dropped but its trailing zero is kept, and the value takes the
  // places of the product, 2.50 × 3 = 7.50.
  EXPECT_EQ(figures(2), "2.50|3|7.50|0|0|0");
  EXPECT_EQ(figures(3), "1.000000|0.00|0.00|0|0|0");
  EXPECT_EQ(figures(4), "1|0|0|0|0|0");
  // Whole inputs give a whole text, 6 and not 6.00. The three retail fields hold "0" rather than
  // null when no retail price is worked out.
  EXPECT_EQ(figures(5), "2|3|6|0|0|0");
  EXPECT_EQ(figures(6), "1|100|100|0|21|121");
  // The quantity is stored in plain notation: 1.5e2 comes back as 150.
  EXPECT_EQ(figures(7), "150|1|150|0|0|0");
  EXPECT_EQ(got[0]["adaosPct"], "30");
  // A markup that was not sent reads back as null, which keeps it apart from the "0" of the
  // seventh line.
  EXPECT_EQ(got[1]["adaosPct"], nullptr);
  EXPECT_EQ(got[0]["vatRate"], "21");
  EXPECT_EQ(got[0]["productId"], nullptr);
  EXPECT_EQ(got[0]["um"], nullptr);

  // A markup in quantity-value mode is kept, the retail values stay 0.
  Json plain = line("10", "12.345");
  // Padded and blank texts are cleaned before storing: " 30 " reads back as "30", and a unit made
  // of spaces becomes null.
  plain["adaosPct"] = " 30 ";
  plain["um"] = "  ";
  const Json d2 = n.ok("create_nir", {{"companyId", n.co}, {"input", n.input(Json::array({plain}))}});
  EXPECT_EQ(d2["nirNumber"], 2);
  const Json l2 = n.lines_of(d2["id"])[0];
  EXPECT_EQ(l2["adaosPct"], "30");
  EXPECT_EQ(l2["valueAdaos"], "0");
  EXPECT_EQ(l2["um"], nullptr);
  // The company row holds the last number given out, so after two notes it must stand at 2. The
  // next note takes its number from there.
  EXPECT_EQ(q_int(n.t, "SELECT last_nir_number FROM companies WHERE id = '" + n.co + "'"), 2);
}

TEST(NirDrafts, TheAnswerCarriesEveryKeyInOrder) {
  Notes n;
  Json in = n.input(Json::array({line()}));
  in["supplierName"] = "Furnizor SRL";
  in["comisieReceptie"] = "Ion, Maria";
  // The series comes from the company row and not from the input. It has to be set before the
  // call, as the note takes it when it is created.
  exec(n.t, "UPDATE companies SET nir_series = 'A' WHERE id = '" + n.co + "'");
  const Json d = n.ok("create_nir", {{"companyId", n.co}, {"input", in}});
  // The keys are compared as a sequence, so a field added, dropped or moved in the answer fails
  // here even if its value is right.
  std::vector<std::string> keys;
  for (auto it = d.begin(); it != d.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "companyId", "gestiuneId", "receivedInvoiceId", "supplierName",
                                            "supplierCui", "nirSeries", "nirNumber", "nirDate", "retailMode",
                                            "status", "comisieReceptie", "observatii", "createdAt", "finalizedAt"}));
  EXPECT_EQ(d["nirSeries"], "A");
  EXPECT_EQ(d["supplierName"], "Furnizor SRL");
  EXPECT_EQ(d["createdAt"], fixture::kStartUnix);
}

// Rates are compared by value; a rate the law withdrew is taken only on the
// days it still held.
TEST(NirDrafts, RatesAreComparedByValueAndByTheNoteDate) {
  Notes n;
  struct Case {
    const char* rate;
    const char* date;
    const char* stored;  // nullptr: refused
  };
  // The days around the change pin the limit: 19 is taken on 2025-07-31 and refused on 2025-08-01.
  // An accepted rate is stored in its short form, so "21.00" and " 21" both become "21", and "9.0"
  // becomes "9".
  const Case cases[] = {
      {"21", "2026-12-10", "21"},       {"21.00", "2026-12-10", "21"}, {" 21", "2026-12-10", "21"},
      {"9.0", "2026-01-10", "9"},       {"0", "2026-12-10", "0"},      {"19", "2025-07-31", "19"},
      {"19.00", "2025-03-01", "19"},    {"5", "2025-07-31", "5"},      {"19", "2025-08-01", nullptr},
      {"5", "2026-12-10", nullptr},     {"20", "2026-12-10", nullptr}, {"abc", "2026-12-10", nullptr},
      {"", "2026-12-10", nullptr},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rate) + " on " + c.date);
    auto r = n.create(n.input(Json::array({line("1", "10", c.rate)}), c.date));
    // The refused cases must leave the loop turn here, since stored is null for them and the
    // comparison further down needs a real text. The message quotes the rate as typed, even when
    // it is empty.
    if (!c.stored) {
      EXPECT_EQ(compact(r.value), validation(std::string("Cotă TVA invalidă sau inactivă: '") + c.rate + "'"));
      continue;
    }
    ASSERT_TRUE(r.ok) << compact(r.value);
    ++made;
    EXPECT_EQ(n.lines_of(r.value["id"])[0]["vatRate"], c.stored);
  }
  // Eight of the thirteen cases are taken. Comparing the count with made shows that the five
  // refusals left no note behind.
  EXPECT_EQ(q_int(n.t, "SELECT COUNT(*) FROM nir_documents"), made);
}

TEST(NirDrafts, RefusalsStoreNothingAndKeepTheCounter) {
  Notes n;
  // Swaps one field of a note that is otherwise accepted, so the refusal can come from that field
  // alone.
  auto with = [&](const char* key, Json v) {
    Json in = n.input(Json::array({line()}));
    in[key] = std::move(v);
    return in;
  };
  // The broken line stands second, after a good one. Both carry lineNo 1, so a message that says
  // "Linia 2" must have counted positions.
  auto with_line = [&](const char* key, Json v) {
    Json l = line();
    l[key] = std::move(v);
    return n.input(Json::array({line(), l}));
  };
  // Wrong in two ways at once: another company's location and no lines. The expected text speaks
  // of the location, which fixes that this check comes before the one for missing lines.
  Json foreign_empty = n.input(Json::array());
  foreign_empty["gestiuneId"] = n.other_gest;
  struct Case {
    Json in;
    std::string text;
  };
  const std::vector<Case> cases = {
      {with("nirDate", "2024-02-30"),
       "Data NIR invalidă: '2024-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."},
      {with("nirDate", "10.12.2026"),
       "Data NIR invalidă: '10.12.2026' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."},
      {with("gestiuneId", "  "), "gestiune_id este obligatoriu."},
      {with("gestiuneId", n.other_gest), "Gestiunea nu există sau nu aparține companiei."},
      {foreign_empty, "Gestiunea nu există sau nu aparține companiei."},
      {n.input(Json::array()), "NIR-ul trebuie să aibă cel puțin o linie."},
      // Lines are counted by position, not by the line number sent.
      {[&] {
         // A name made of one space counts as missing, and the lineNo of 7 must not show up in the
         // message.
         Json l = line();
         l["denumire"] = " ";
         l["lineNo"] = 7;
         return n.input(Json::array({line(), l}));
       }(),
       "Linia 2: denumirea este obligatorie."},
      {with_line("qty", "abc"), "Linia 2 cantitate: valoare numerică invalidă: 'abc'"},
      {with_line("qty", " 1,5 "), "Linia 2 cantitate: valoare numerică invalidă: ' 1,5 '"},
      {with_line("qty", ""), "Linia 2 cantitate: valoare numerică invalidă: ''"},
      {with_line("qty", "0"), "Linia 2: cantitatea trebuie să fie > 0."},
      {with_line("qty", "-1"), "Linia 2: cantitatea trebuie să fie > 0."},
      {with_line("unitCost", "x"), "Linia 2 preț unitar: valoare numerică invalidă: 'x'"},
      {with_line("unitCost", "-0.01"), "Linia 2: prețul unitar nu poate fi negativ."},
      {with_line("adaosPct", "mult"), "Linia 2 adaos %: valoare numerică invalidă: 'mult'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(compact(n.create(c.in).value), validation(c.text));
  }
  // Unknown references, like another company's, are refused by name: the whole note is refused.
  Json ghost = line();
  ghost["productId"] = "nu-exista";
  EXPECT_EQ(compact(n.create(n.input(Json::array({ghost}))).value),
            validation("Linia 1: produsul ales nu există sau nu aparține companiei."));
  EXPECT_EQ(compact(n.create(with("receivedInvoiceId", "nu-exista")).value),
            validation("Factura primită nu aparține companiei specificate."));
  // Arguments of the wrong JSON type never reach the rules.
  Json fraction = line();
  // For wrong JSON types the test asks just for a refusal and leaves the text open, unlike the
  // validation messages above.
  fraction["lineNo"] = 1.5;
  EXPECT_FALSE(n.create(n.input(Json::array({fraction}))).ok);
  Json number = line();
  number["qty"] = 1;
  EXPECT_FALSE(n.create(n.input(Json::array({number}))).ok);
  // Checked after all the refusals above, so one of them storing a note, leaving a line behind or
  // using up a number would show here.
  EXPECT_EQ(q_int(n.t, "SELECT COUNT(*) FROM nir_documents"), 0);
  EXPECT_EQ(q_int(n.t, "SELECT COUNT(*) FROM nir_lines"), 0);
  EXPECT_EQ(q_int(n.t, "SELECT last_nir_number FROM companies WHERE id = '" + n.co + "'"), 0);
  // A company that does not exist has no counter: it is not found.
  EXPECT_EQ(compact(n.create(n.input(Json::array({line()})), "nu-exista").value), fixture::kNotFound);
}

// ---- the proposal from a received invoice --------------------------------------------

TEST(NirProposal, OneLinePerRateInTheTextOrderOfTheRates) {
  Notes n;
  // A supplier's file that states its VAT breakdown and no lines.
  const std::string ri = n.b.received()
                             .date("2026-11-30")
                             .line("A", "50.00", "9")
                             .line("B", "20.00", "5")
                             .line("C", "100.00", "19")
                             .totals_only()
                             .make();
  // Both calls of the proposal share these arguments, so the repeat below differs from the first
  // in nothing but time.
  const auto args = Json{{"companyId", n.co}, {"receivedInvoiceId", ri}};
  // The rates are sorted as text, so "19" comes before "5" and "5" before "9", though the invoice
  // gave 9, 5, 19. A numeric sort would turn this order around. Each rate becomes one line of
  // quantity 1 whose unit cost is the net amount at that rate.
  const Json p = n.ok("nir_from_received_invoice", args);
  EXPECT_EQ(compact(p),
            R"x({"gestiuneId":"","receivedInvoiceId":")x" + ri +
                R"x(","supplierName":"Furnizor SRL","supplierCui":"RO16341004",)x"
            R"x("nirDate":"2026-11-30","retailMode":false,"comisieReceptie":null,"observatii":null,"lines":[)x"
            R"x({"productId":null,"denumire":"Marfă recepție (TVA 19%)","um":"buc","qty":"1.000000","unitCost":"100.00","vatRate":"19","adaosPct":null,"lineNo":1},)x"
            R"x({"productId":null,"denumire":"Marfă recepție (TVA 5%)","um":"buc","qty":"1.000000","unitCost":"20.00","vatRate":"5","adaosPct":null,"lineNo":2},)x"
            R"x({"productId":null,"denumire":"Marfă recepție (TVA 9%)","um":"buc","qty":"1.000000","unitCost":"50.00","vatRate":"9","adaosPct":null,"lineNo":3}]})x");
  // Asking again must give the same text and store nothing: the proposal is a reading of the
  // invoice, and a note comes into being with create_nir alone.
  EXPECT_EQ(compact(n.ok("nir_from_received_invoice", args)), compact(p));
  EXPECT_EQ(q_int(n.t, "SELECT COUNT(*) FROM nir_documents"), 0);

  // The proposal, given a location and a date the old rates held on, is a note.
  Json in = p;
  // The proposal leaves gestiuneId empty, which create_nir refuses, so a location must be filled
  // in first. The date must move too, because the invoice's own, 2026-11-30, lies after the last
  // day of rate 19.
  in["gestiuneId"] = n.gest;
  in["nirDate"] = "2025-07-15";
  const Json d = n.ok("create_nir", {{"companyId", n.co}, {"input", in}});
  EXPECT_EQ(d["receivedInvoiceId"], ri);
  EXPECT_EQ(n.lines_of(d["id"]).size(), 3u);

  // A file of totals alone gives nothing to propose.
  const std::string empty = n.b.received().no_lines().make();
  // No lines and no breakdown end in a message about the invoice, not in a proposal with an empty
  // list, which create_nir would refuse later anyway.
  EXPECT_EQ(compact(n.t.call("nir_from_received_invoice", {{"companyId", n.co}, {"receivedInvoiceId", empty}}).value),
            validation("Factura primită nu are linii cu care să se completeze NIR-ul."));
  // Another company's invoice is answered as not found, the same as one that does not exist, so
  // the answer does not tell that it is there.
  EXPECT_EQ(compact(n.t.call("nir_from_received_invoice", {{"companyId", n.other}, {"receivedInvoiceId", ri}}).value),
            fixture::kNotFound);
}

// The invoice's own lines, as its XML gave them: one note line each, matched to
// the company's product by the seller's code (or bar code), else by the name
// with case and diacritics ignored; a name two products share stays unmatched.
TEST(NirProposal, OneLinePerInvoiceLineMatchedToProductsByCodeOrName) {
  Notes n;
  // An empty code or barcode is left out of the input rather than sent as an empty text, and
  // active is sent just when it is false.
  auto product = [&](const std::string& company, const std::string& name, const std::string& code,
                     const std::string& barcode, bool active = true) {
    Json in = {{"name", name}, {"unit", "kg"}, {"vatRate", "21"}, {"productType", "marfa"}};
    if (!code.empty()) in["code"] = code;
    if (!barcode.empty()) in["barcode"] = barcode;
    if (!active) in["active"] = false;
    return n.ok("create_product", {{"companyId", company}, {"input", in}})["id"].get<std::string>();
  };
  // Each product sets up one case: a match by code despite another name, by bar code, by name
  // alone, a name held twice, an inactive product, and one of another company. The ids kept are
  // those of the three that must match.
  const std::string p_code = product(n.co, "Ciment Portland", "CIM-42", "");
  const std::string p_bar = product(n.co, "Var hidratat", "", "5941234567890");
  const std::string p_name = product(n.co, "Șurub autofiletant 4x40", "", "");
  product(n.co, "Diblu", "", "");
  product(n.co, "DIBLU", "", "");
  product(n.co, "Adeziv", "ADZ", "", false);
  product(n.other, "Nisip", "NIS", "");
  auto row = [](const char* name, const char* code, const char* qty, const char* unit, const char* price,
                const char* amount, const char* rate, const char* category = "S") {
    // Fields go in as text just as an invoice would state them, so an empty price or rate can
    // stand for one the invoice does not give.
    books::Line l;
    l.name = name;
    l.seller_code = code;
    l.quantity = qty;
    l.unit = unit;
    l.unit_price = price;
    l.amount = amount;
    l.vat_rate = rate;
    l.category = category;
    return l;
  };
  // The first line's code differs from the product's in case and its name differs altogether, so
  // the code alone must carry the match. The third has no code and matches by name despite the
  // missing diacritic, the doubled space and the capitals.
  const std::string ri = n.b.received()
                             .line(row("Ciment CEM II 42,5R sac 40kg", "cim-42", "2.000", "H87", "25.50", "51.00", "21.00"))
                             .line(row("Var", "5941234567890", "1", "H87", "12", "12.00", "21"))
                             .line(row("  surub  AUTOFILETANT 4x40 ", "", "100", "H87", "0.125", "12.50", "21"))
                             // No price: the cost is the line's net over its quantity.
                             .line(row("Diblu", "", "3", "KGM", "", "10.00", "9"))
                             .line(row("Adeziv", "ADZ", "1", "H87", "5", "5.00", "21"))
                             // No rate: a line outside VAT, of a unit the notes do not know.
                             .line(row("Nisip", "NIS", "1", "XYZ", "7", "7.00", "", "O"))
                             .make();
  const Json p = n.ok("nir_from_received_invoice", {{"companyId", n.co}, {"receivedInvoiceId", ri}});
  // This refers into p, which must stay unchanged while it is in use. The note further down is
  // therefore built on a copy of p.
  const Json& lines = p["lines"];
  ASSERT_EQ(lines.size(), 6u) << compact(p);
  struct Expected {
    Json product;
    const char *denumire, *um, *qty, *cost, *rate;
  };
  // A matched line takes the product's name and unit, so H87 gives way to "kg". An unmatched one
  // keeps the invoice's name and has its unit translated: KGM to "kg", H87 to "buc", and the
  // unknown XYZ to "buc" as well. Diblu's cost is 10.00 / 3, cut to six places as 3.333333, and
  // the line without a rate gets "0".
  const Expected want[] = {
      {p_code, "Ciment Portland", "kg", "2.000", "25.50", "21"},
      {p_bar, "Var hidratat", "kg", "1", "12", "21"},
      {p_name, "Șurub autofiletant 4x40", "kg", "100", "0.125", "21"},
      {nullptr, "Diblu", "kg", "3", "3.333333", "9"},
      {nullptr, "Adeziv", "buc", "1", "5", "21"},
      {nullptr, "Nisip", "buc", "1", "7", "0"},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(lines[i]["productId"], want[i].product);
    EXPECT_EQ(lines[i]["denumire"], want[i].denumire);
    EXPECT_EQ(lines[i]["um"], want[i].um);
    EXPECT_EQ(lines[i]["qty"], want[i].qty);
    EXPECT_EQ(lines[i]["unitCost"], want[i].cost);
    EXPECT_EQ(lines[i]["vatRate"], want[i].rate);
    EXPECT_EQ(lines[i]["lineNo"], static_cast<int>(i) + 1);
  }

  // The proposal's lines make a note of as many lines, the matched ones bound to their products.
  Json in = p;
  in["gestiuneId"] = n.gest;
  // Just the three matched lines go on to the note, since the check after it is about the product
  // links being stored.
  in["lines"] = Json::array({lines[0], lines[1], lines[2]});
  const Json d = n.ok("create_nir", {{"companyId", n.co}, {"input", in}});
  const Json stored = n.lines_of(d["id"]);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[2]["productId"], p_name);
  // Compares the first three characters, so the check holds whether the quantity is stored as
  // "100" or with decimals.
  EXPECT_EQ(stored[2]["qty"].get<std::string>().substr(0, 3), "100");
}

// ---- reading ----------------------------------------------------------------------------

TEST(NirReading, ListIsNewestDateThenHighestNumberAndStaysInItsCompany) {
  Notes n;
  // The notes are numbered 1 to 4 in this order. Two share the date 2026-12-05, which forces the
  // tie to be settled by number, and the last one made has the oldest date.
  const char* dates[] = {"2026-12-01", "2026-12-05", "2026-12-05", "2026-11-30"};
  std::vector<std::string> ids;
  for (const char* d : dates) ids.push_back(n.ok("create_nir", {{"companyId", n.co}, {"input", n.input(Json::array({line()}), d)}})["id"]);
  const Json list = n.ok("list_nir", {{"companyId", n.co}});
  ASSERT_EQ(list.size(), 4u);
  std::vector<std::int64_t> numbers;
  for (const auto& d : list) numbers.push_back(d["nirNumber"].get<std::int64_t>());
  // 3 and 2 share the newest date and the higher number leads; then comes 1 of 2026-12-01, and 4
  // closes the list because of its date, although it has the highest number.
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{3, 2, 1, 4}));
  EXPECT_EQ(n.ok("list_nir", {{"companyId", n.other}}), Json::array());
  EXPECT_EQ(compact(n.t.call("get_nir", {{"companyId", n.other}, {"nirId", ids[0]}}).value), fixture::kNotFound);
  const Json got = n.ok("get_nir", {{"companyId", n.co}, {"nirId", ids[0]}});
  EXPECT_EQ(got["document"]["id"], ids[0]);
  std::vector<std::string> keys;
  for (auto it = got["lines"][0].begin(); it != got["lines"][0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "nirId", "productId", "denumire", "um", "qty", "unitCost", "vatRate",
                                            "adaosPct", "valueCost", "valueAdaos", "valueTvaNeex", "pretAmanunt",
                                            "lineNo"}));
  // The list carries each note's value at cost, as its lines add up.
  EXPECT_EQ(list[2]["id"], ids[0]);
  EXPECT_EQ(got["lines"][0]["valueCost"], "10");
  // The same amount is written in two ways: the line keeps the places of its inputs, "10", while
  // the sum in the list has two, "10.00".
  EXPECT_EQ(list[2]["valueCost"], "10.00");
}

// ---- the number index ---------------------------------------------------------------------

// A counter set back makes the next note clash with a stored one, with or
// without a series; the refusal stores nothing and leaves the counter.
TEST(NirSchema, OneNumberPerSeriesAlsoWithoutASeries) {
  Notes n;
  n.ok("create_nir", {{"companyId", n.co}, {"input", n.input(Json::array({line()}))}});
  // With the counter back at 0 the next note would again be number 1. Neither note has a series,
  // and SQLite treats nulls in a unique index as different, so a plain index over the series
  // column would let the second one in.
  exec(n.t, "UPDATE companies SET last_nir_number = 0 WHERE id = '" + n.co + "'");
  EXPECT_EQ(compact(n.create(n.input(Json::array({line()}))).value), fixture::kDatabase);
  EXPECT_EQ(q_int(n.t, "SELECT COUNT(*) FROM nir_documents"), 1);
  // The counter is raised as part of creating the note, so a refused insert must take that step
  // back too; otherwise it would read 1 here.
  EXPECT_EQ(q_int(n.t, "SELECT last_nir_number FROM companies WHERE id = '" + n.co + "'"), 0);
  // Another company numbers on its own.
  Json in = n.input(Json::array({line()}));
  in["gestiuneId"] = n.other_gest;
  // The other company already has a counter of its own at 0, so its first note is number 1 even
  // though co holds a note with that number.
  EXPECT_EQ(n.ok("create_nir", {{"companyId", n.other}, {"input", in}})["nirNumber"], 1);
}

// Notes that already share a number are all kept; the later ones are marked
// and left out of the index, which holds every other note.
TEST(NirSchema, LegacyDuplicateNumbersAreMarkedAndKept) {
  // Declared before the connection, so it is destroyed after it and the database file is closed by
  // then.
  fixture::TempDir dir;
  auto c = db::Connection::open((dir.path() / "old.db").string());
  const auto all = db::embedded_migrations();
  // The cut relies on the migrations being listed by rising version: everything before the first
  // one at 185 or above makes up the old schema.
  const auto first_new = std::find_if(all.begin(), all.end(), [](const auto& m) { return m.version >= 185; });
  db::run_migrations(c, all.subspan(0, static_cast<std::size_t>(first_new - all.begin())));
  // Note c shares number 1 with a and b but has series A, so it is no duplicate. Notes d and e
  // share number 2, one with an empty series and the other with null, to see whether the two count
  // as the same.
  c.exec("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('co', '1', 'F', 'S', 'C', 'CJ');"
         "INSERT INTO gestiune (id, company_id, cod, denumire) VALUES ('g', 'co', 'G', 'G');"
         "INSERT INTO nir_documents (id, company_id, gestiune_id, nir_series, nir_number, nir_date, created_at) VALUES "
         "('a', 'co', 'g', NULL, 1, 'd', 0), ('b', 'co', 'g', NULL, 1, 'd', 0), ('c', 'co', 'g', 'A', 1, 'd', 0), "
         "('d', 'co', 'g', '', 2, 'd', 0), ('e', 'co', 'g', NULL, 2, 'd', 0);");
  // The whole list is passed again, and the run has to pass over the migrations already applied
  // and carry on with the newer ones, now with rows in the tables.
  db::run_migrations(c, all);
  auto marks = c.prepare("SELECT group_concat(id || legacy_duplicate_number, ',') FROM "
                         "(SELECT id, legacy_duplicate_number FROM nir_documents ORDER BY id)");
  ASSERT_TRUE(marks.step());
  // Each id is followed by its mark. The first note of a pair keeps 0 and the second gets 1: b
  // after a, and e after d, since null and an empty series count as one.
  EXPECT_EQ(marks.get_text(0), "a0,b1,c0,d0,e1");
  // The new row has an empty series and number 1. It clashes with a, whose series is null and
  // which stayed in the index, so the rule also holds for books that had duplicates before.
  EXPECT_THROW(c.exec("INSERT INTO nir_documents (id, company_id, gestiune_id, nir_series, nir_number, nir_date, "
                      "created_at) VALUES ('x', 'co', 'g', '', 1, 'd', 0)"),
               std::exception);
}
