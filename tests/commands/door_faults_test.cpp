// What the page could once store and the books then lost or misread: days
// the calendar lacks, dates out of order, another company's partner, figures
// no small business has, rates no currency has. Each call is refused before
// anything is written; the same call with sound values is taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"

using namespace tavorin;
using fixture::q_int;

namespace {

// Every table's row count: what any write would change.
std::string counts(fixture::TestApp& t) {
  // Grows into one expression that joins a subquery per table. For tables a and b the final query
  // is SELECT (SELECT count(*) FROM "a") || ',' || (SELECT count(*) FROM "b"), which yields a text
  // such as "3,0".
  std::string sql;
  {
    // The inner block ends the statement and lets go of the pooled connection before q_text runs
    // the assembled query.
    auto c = t.pool().acquire();
    // Reading the names from the schema covers a newly added table without a change here. SQLite's
    // own tables are left out, and the fixed order keeps each count in the same place, so two
    // texts can be compared directly.
    auto st = c->prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (st.step()) {
      if (!sql.empty()) sql += " || ',' || ";
      sql += "(SELECT count(*) FROM \"" + st.get_text(0) + "\")";
    }
  }
  return fixture::q_text(t, "SELECT " + sql);
}

// One refused call and, where there is one, its accepted twin. The twin should differ from bad
// only in the value under test; otherwise its success says nothing about why bad was refused.
struct Case {
  const char* what;
  std::string command;
  Json bad;
  std::string refusal;  // the whole message; empty: not found, as a company the books do not hold
  Json good;            // the same call with sound values (null: none)
};

// Runs the cases in order on the same database. What an accepted twin stores stays there for the
// cases after it and for the rest of the test, so the order of the entries can matter.
void run_cases(books::Books& b, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Counted anew for every case, because the accepted call of an earlier case may have added
    // rows.
    const std::string before = counts(b.t);
    const auto r = b.t.call(c.command, c.bad);
    // ASSERT returns from this helper only: the remaining cases are skipped, but the test that
    // called it carries on with its next statement.
    ASSERT_FALSE(r.ok) << compact(r.value);
    // The whole reply is compared, not just its message, so a refusal of another kind with the
    // same words would fail too.
    EXPECT_EQ(compact(r.value), c.refusal.empty() ? std::string(fixture::kNotFound) : fixture::validation(c.refusal));
    EXPECT_EQ(counts(b.t), before) << "nothing is stored";
    // The accepted call shows that the other arguments were sound, so the refusal above was due to
    // the one bad value. It comes after the count, which its own rows would upset.
    if (!c.good.is_null()) {
      const auto g = b.t.call(c.command, c.good);
      EXPECT_TRUE(g.ok) << compact(g.value);
    }
  }
}

// Works on a copy and sets a top-level key only, adding it if absent. A field inside a line has to
// be set on a copy by hand, or the whole "lines" array replaced.
Json with(Json j, const std::string& key, Json v) {
  j[key] = std::move(v);
  return j;
}

// Price and quantity are Json rather than numbers, so a caller can pass any JSON value in either
// place.
Json order_line(Json price = 10, Json qty = 1) {
  return {{"name", "Produs"}, {"quantity", qty}, {"unitPrice", price}, {"vatRate", 21}, {"vatCategory", "S"}};
}

}  // namespace

TEST(DoorFaults, DatesThatDoNotExistOrComeInTheWrongOrderAreRefused) {
  books::Books b;
  b.on("2026-03-01");
  const Json inv = b.invoice().line("Servicii", "1000.00").date("2026-03-10").input();
  // The update case needs a draft that exists, so that the call gets as far as its dates.
  const std::string draft = b.invoice().line("Servicii", "1000.00").date("2026-03-10").draft();
  // The template takes its lines as text holding JSON, not as an array. That is why the cases
  // below can send "[{", which does not parse, and "[]", which parses but has no line.
  const std::string lines = R"([{"name":"Abonament","quantity":1,"unit":"buc","unitPrice":100,"vatRate":21,"vatCategory":"S"}])";
  const Json recurring = {{"companyId", b.co},       {"clientId", b.customer()}, {"templateName", "Lunar"},
                          {"frequency", "monthly"},  {"nextIssueDate", "2026-04-01"}, {"dayOfMonth", 1},
                          {"autoSubmitAnaf", false}, {"series", "AB"},           {"linesJson", lines}};
  const Json note = {{"companyId", b.co},    {"kind", "BO"},           {"direction", "received"},
                     {"amount", "1210.00"},  {"issueDate", "2026-03-10"}, {"partnerId", b.customer()},
                     {"scadenta", "2026-04-10"}};
  const Json contract = {{"companyId", b.co}, {"contactId", b.customer()}, {"title", "Mentenanță"},
                         {"startDate", "2026-01-15"}, {"endDate", "2026-12-31"}};
  const Json quote = {{"companyId", b.co}, {"issueDate", "2026-03-10"}, {"validUntil", "2026-04-10"},
                      {"lines", Json::array({order_line()})}};
  // The reference date falls in the fiscal year. The case below changes only the year to 1999,
  // which leaves the date 27 years away from it.
  const Json session = {{"companyId", b.co}, {"referenceDate", "2026-12-31"}, {"fiscalYear", 2026}};
  // Begins with the quote that closes the date: "Data emiterii invalidă: '2026-02-30" plus this
  // text gives the full sentence with '2026-02-30' in quotes.
  const std::string real_date = "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).";
  // Where a case tests a day that does not exist, the other date is real and the two are in order:
  // 30 February is paired with a due date of 30 March, and 31 February with an issue date of 27
  // February. The order cases use real days only. The contract ends on 14 January against a start
  // on the 15th, and the quote expires on 9 March against an issue on the 10th, one day early
  // each. The last three entries have an empty refusal and so expect the not-found reply.
  run_cases(b, {
      {"an invoice dated 30 February", "create_invoice_draft",
       {{"input", with(with(inv, "issueDate", "2026-02-30"), "dueDate", "2026-03-30")}},
       "Data emiterii invalidă: '2026-02-30" + real_date, {{"input", inv}}},
      {"an invoice due on 31 February", "create_invoice_draft",
       {{"input", with(with(inv, "issueDate", "2026-02-27"), "dueDate", "2026-02-31")}},
       "Data scadenței invalidă: '2026-02-31" + real_date, Json()},
      {"an invoice due before it is issued", "create_invoice_draft",
       {{"input", with(inv, "dueDate", "2026-03-01")}},
       "Data scadenței nu poate fi înaintea datei emiterii.", Json()},
      {"a draft moved to 31 April", "update_invoice_draft",
       {{"id", draft}, {"companyId", b.co}, {"input", with(with(inv, "issueDate", "2026-04-31"), "dueDate", "2026-05-31")}},
       "Data emiterii invalidă: '2026-04-31" + real_date, {{"id", draft}, {"companyId", b.co}, {"input", inv}}},
      {"a template first issued on 30 February", "create_recurring_invoice",
       {{"args", with(recurring, "nextIssueDate", "2026-02-30")}},
       "Data următoarei emiteri invalidă: '2026-02-30" + real_date, {{"args", recurring}}},
      {"a template whose lines are no list", "create_recurring_invoice",
       {{"args", with(recurring, "linesJson", "[{")}}, "Liniile șablonului: liniile nu sunt o listă JSON validă.", Json()},
      {"a template without lines", "create_recurring_invoice",
       {{"args", with(recurring, "linesJson", "[]")}}, "Liniile șablonului: este necesară cel puțin o linie.", Json()},
      {"a promissory note maturing before its issue", "create_payment_instrument",
       {{"args", with(note, "scadenta", "2026-03-01")}},
       "Scadența instrumentului nu poate fi înaintea datei emiterii.", {{"args", note}}},
      {"a contract ending before it starts", "create_contract",
       {{"args", with(contract, "endDate", "2026-01-14")}},
       "Data de sfârșit a contractului nu poate fi înaintea datei de start.", {{"args", contract}}},
      {"a quote valid until before its date", "create_quote",
       {{"args", with(quote, "validUntil", "2026-03-09")}},
       "Oferta nu poate expira înaintea datei emiterii.", {{"args", quote}}},
      {"a stock-taking of 1999 dated 2026", "create_inventory_session",
       {{"input", with(session, "fiscalYear", 1999)}},
       "Data de referință a inventarului trebuie să fie în anul inventariat (sau în primele luni ale anului următor).",
       {{"input", session}}},
      {"a ledger generation ending before it begins", "generate_gl_entries",
       {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-02-01"}},
       "Data de sfârșit nu poate fi înaintea datei de început.",
       {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}}},
      {"a ledger generation for a company that does not exist", "generate_gl_entries",
       {{"companyId", "nu-exista"}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}},
       "", Json()},
      {"the balance check of a company that does not exist", "check_gl_balances", {{"companyId", "nu-exista"}},
       "", {{"companyId", b.co}}},
      {"the balance repair of a company that does not exist", "repair_gl_balances", {{"companyId", "nu-exista"}},
       "", {{"companyId", b.co}}},
  });
}

// Company A's invoice once took company B's partner: it showed B's name and
// booked 4111 under B's partner in A's journal.
TEST(DoorFaults, AnotherCompanysPartnerAndProductAreNoPartOfAnInvoice) {
  books::Books a;
  books::CompanyOptions other;
  other.cui = "RO16341004";
  other.name = "Altă Firmă SRL";
  // Shares the first company's application, so the partner and product ids taken from here are
  // real rows that merely belong elsewhere.
  books::Books b(a.t, other);
  const std::string theirs = b.customer();
  const Json own = a.invoice().line("Servicii", "1000.00").date("2026-03-10").input();
  // Made with company A's own partner, which the query after the first cases expects to find
  // unchanged.
  const std::string draft = a.invoice().line("Servicii", "1000.00").date("2026-03-10").draft();
  run_cases(a, {
      {"a new invoice to B's partner", "create_invoice_draft", {{"input", with(own, "contactId", theirs)}},
       "Partenerul ales nu există în această companie.", Json()},
      {"a draft moved to B's partner", "update_invoice_draft",
       {{"id", draft}, {"companyId", a.co}, {"input", with(own, "contactId", theirs)}},
       "Partenerul ales nu există în această companie.", Json()},
  });
  // The draft kept its own partner.
  EXPECT_EQ(fixture::q_text(a.t, "SELECT contact_id FROM invoices WHERE id = '" + draft + "'"), a.customer());

  // An invoice's line may name a product of the catalogue, whose stock the
  // invoice discharges; a supplier's invoice's line is tied to one, which its
  // stock and its 371 follow, and a delivery note carries products to the
  // partner the invoice is for. None may be the other company's.
  const std::string their_product = b.product().name("Produsul lor").make();
  // The counterpart of their_product: swapping one id for the other is the only difference between
  // the refused and the accepted calls below.
  const std::string own_product = a.product().name("Produsul nostru").make();
  Json sold = own;
  // The product sits inside a line, out of reach of with(), so a copy of the input is changed in
  // place. The original own stays without a product.
  sold["lines"][0]["productId"] = their_product;
  Json sold_own = own;
  sold_own["lines"][0]["productId"] = own_product;
  run_cases(a, {
      {"a new invoice selling B's product", "create_invoice_draft", {{"input", sold}},
       "Produsul liniei 1 nu există în catalogul companiei.", {{"input", sold_own}}},
      {"a draft moved to B's product", "update_invoice_draft", {{"id", draft}, {"companyId", a.co}, {"input", sold}},
       "Produsul liniei 1 nu există în catalogul companiei.", Json()},
  });
  // Row counts would stay equal if a draft's line were rewritten in place, so this looks for the
  // foreign id itself. The accepted invoice has added a line of its own, which the filter leaves
  // out.
  EXPECT_EQ(q_int(a.t, "SELECT count(*) FROM invoice_line_items WHERE product_id = '" + their_product + "'"), 0);
  const std::string bought = a.received().line("Marfă", "100.00", "21").make();
  // Position 1 is the received invoice's single line, the one the query after the cases reads
  // back.
  const Json link = {{"companyId", a.co}, {"id", bought}, {"position", 1}, {"productId", their_product}};
  const Json aviz_line = {{"productId", their_product}, {"name", "Marfă"}, {"quantity", 1}, {"unit", "buc"},
                          {"unitPrice", 10}, {"vatRate", 21}, {"vatCategory", "S"}};
  const Json aviz = {{"companyId", a.co}, {"contactId", a.customer()}, {"series", "AV"}, {"avizDate", "2026-03-10"},
                     {"gestiuneId", a.warehouse()}, {"lines", Json::array({aviz_line})}};
  Json own_aviz = aviz;
  own_aviz["lines"][0]["productId"] = own_product;
  // The refused link runs first and the accepted one second, so afterwards the line must hold
  // own_product. The accepted delivery note likewise leaves a stored line, which is why the last
  // check counts by product.
  run_cases(a, {
      {"a supplier's invoice line tied to B's product", "set_received_line_product", link,
       "Produsul ales nu există în această companie.", with(link, "productId", own_product)},
      {"a delivery note to A's partner with B's product", "create_aviz", {{"input", aviz}},
       "Produsul ales nu există în această companie.", {{"input", own_aviz}}},
  });
  // The line is tied to A's product, never to B's.
  EXPECT_EQ(fixture::q_text(a.t, "SELECT product_id FROM received_invoice_lines WHERE received_invoice_id = '" + bought + "'"),
            own_product);
  EXPECT_EQ(q_int(a.t, "SELECT count(*) FROM aviz_lines WHERE product_id = '" + their_product + "'"), 0);
}

TEST(DoorFaults, FiguresNoSmallBusinessHasAreRefused) {
  books::Books b;
  b.on("2026-03-01");
  // 1000.00 plus 21 % VAT comes to 1210.00, so the accepted payment below settles the invoice
  // exactly.
  const std::string inv = b.invoice().line("Servicii", "1000.00").date("2026-03-10").marked();
  const Json pay = {{"invoiceId", inv}, {"companyId", b.co}, {"amount", "1210.00"}, {"paidAt", "2026-03-12"},
                    {"method", "bank"}};
  const Json receipt = {{"amount", "100.00"}, {"issueDate", "2026-03-12"}, {"contactId", b.customer()}};
  const Json order = {{"companyId", b.co}, {"orderDate", "2026-03-10"}, {"lines", Json::array({order_line()})}};
  const std::string product = b.product().make();
  // Only the markup differs between the refused and the accepted note. On a unit cost of 10, -150
  // % would give a price of 10 - 15 = -5, below zero; -100 %, the lowest value allowed, gives 0,
  // and 25 % gives 12.50.
  auto nir = [](const std::string& gest, const std::string& prod, const std::string& markup) {
    return Json{{"gestiuneId", gest},
                {"nirDate", "2026-03-10"},
                {"lines", Json::array({{{"lineNo", 1}, {"denumire", "Marfă"}, {"qty", "1"}, {"unitCost", "10"},
                                        {"vatRate", "21"}, {"productId", prod}, {"adaosPct", markup}}})}};
  };
  // The parts add up to the total, 121.00 in cash and 0.00 by card, which leaves the number 0 as
  // the one thing wrong in the refused report.
  const Json z = {{"serieCasa", "AB123"}, {"nrZ", 1},         {"reportDate", "2026-03-10"},
                  {"total", "121.00"},    {"numerar", "121.00"}, {"card", "0.00"}};
  const Json receipt_in = {{"companyId", b.co}, {"productId", product}, {"entryDate", "2026-03-10"},
                           {"qty", "10"},       {"unitCost", "5"},      {"docType", "NIR-MANUAL"},
                           {"docRef", "X-1"}};
  run_cases(b, {
      {"a payment of a quintillion lei on a 1,210.00 invoice", "add_payment",
       {{"args", with(pay, "amount", "1000000000000000000.00")}},
       "Suma: suma 1000000000000000000.00 depășește limita de 999.999.999.999,99.", {{"args", pay}}},
      {"a cash receipt of 1e15", "create_receipt",
       {{"companyId", b.co}, {"input", with(receipt, "amount", "1000000000000000.00")}},
       "Suma: suma 1000000000000000.00 depășește limita de 999.999.999.999,99.",
       {{"companyId", b.co}, {"input", receipt}}},
      {"an order priced at 1e15", "create_order",
       {{"args", with(order, "lines", Json::array({order_line(1e15)}))}},
       "Prețul unitar: suma 1e+15 depășește limita de 999.999.999.999,99.", {{"args", order}}},
      {"a stock receipt of 1e15 units", "record_stock_receipt", {{"input", with(receipt_in, "qty", "1000000000000000")}},
       "Cantitatea: cantitatea 1000000000000000 depășește limita de 999.999.999,999.", {{"input", receipt_in}}},
      {"a reception note marked up by -150 %", "create_nir",
       {{"companyId", b.co}, {"input", nir(b.warehouse(), product, "-150")}},
       "Adaosul comercial: -150 nu este o valoare plauzibilă (între -100 și 10.000).",
       {{"companyId", b.co}, {"input", nir(b.warehouse(), product, "25")}}},
      {"a Z report numbered 0", "create_fiscal_receipt", {{"companyId", b.co}, {"input", with(z, "nrZ", 0)}},
       "Numărul raportului Z: 0 nu este o valoare plauzibilă (între 1 și 999.999.999).",
       {{"companyId", b.co}, {"input", z}}},
  });
  // A count of a quadrillion units of a product the books hold ten of.
  b.ok("record_stock_receipt", {{"input", receipt_in}});
  const std::string session =
      b.ok("create_inventory_session",
           {{"input", {{"companyId", b.co}, {"referenceDate", "2026-12-31"}, {"fiscalYear", 2026}}}})["id"];
  // Needs both the stock receipt and the session made just before: the lines it returns supply the
  // lineId that a count is recorded against.
  const Json lines = b.ok("prefill_inventory_session", {{"sessionId", session}, {"companyId", b.co}});
  // Stops the test when there are no lines, because lines[0] on an empty constant array is
  // undefined behaviour.
  ASSERT_FALSE(lines.empty());
  const Json count = {{"lineId", lines[0]["id"]}, {"sessionId", session}, {"companyId", b.co}, {"qtyFaptic", "9"}};
  // The first case ends by recording 9. The second sends -1, which is well within the size limit
  // and so must be caught by the rule on sign, with a message of its own.
  run_cases(b, {
      {"a counted quantity of 1e15", "update_inventory_line_faptic",
       {{"input", with(count, "qtyFaptic", "1000000000000000")}},
       "Cantitatea faptică: cantitatea 1000000000000000 depășește limita de 999.999.999,999.", {{"input", count}}},
      {"a negative count", "update_inventory_line_faptic", {{"input", with(count, "qtyFaptic", "-1")}},
       "Cantitatea faptică nu poate fi negativă.", Json()},
  });
}

// A profit-tax return's form names its period by its first and last day,
// "ZZ.LL.AAAA" as the form writes them: one whose last day comes before its
// first is no period, and neither its preview nor its file is made.
TEST(DoorFaults, AProfitTaxReturnWhosePeriodEndsBeforeItStartsIsNotWritten) {
  books::Books b;
  books::OutDir out{b.t, "door-d101"};
  // The months and years run in order, from 1 to 12 of 2025; only the dates in dataI and dataS are
  // swapped, so the refusal has to come from them. Written day first, such texts do not sort by
  // calendar: "31.01.2025" comes after "01.12.2025" as text.
  const Json header = {{"lunaI", 1}, {"luna", 12}, {"an", 2025}, {"anI", 2025}, {"dRec", 0}, {"dAnulare", 0},
                       {"dSucc", 0}, {"dAlte", 0}, {"dReglem", 0}, {"dataI", "31.12.2025"}, {"dataS", "01.01.2025"},
                       {"codObligatie", "102"}, {"scadenta", "250626"}, {"codBug", "20030101"}, {"nrEvid", "0"},
                       {"totalPlataA", 0}, {"cif", "19"}, {"caen", "0000"}, {"denumire", "Alfa SRL"},
                       {"adresa", "Str. Unirii 1, Cluj-Napoca, Cluj"}, {"numeDeclar", "Popescu"},
                       {"prenumeDeclar", "Ana"}, {"functieDeclar", "Administrator"}};
  // Quotes the two dates in the order the header gives them, dataI and then dataS, and is expected
  // word for word from both commands.
  const std::string refusal =
      "Perioada 31.12.2025 – 01.01.2025 este inversată: data de început este după data de sfârșit.";
  const std::filesystem::path dest = out / "d101.xml";
  // The preview takes companyId and header at the top level, while the export wraps them in
  // "params" together with the destination path.
  run_cases(b, {
      {"the preview of a reversed year", "preview_d101_xml", {{"companyId", b.co}, {"header", header}}, refusal, Json()},
      {"the file of a reversed year", "export_d101_xml",
       {{"params", {{"companyId", b.co}, {"header", header}, {"destPath", dest.string()}}}}, refusal, Json()},
  });
  // A file lies outside the database, so the row counts in run_cases cannot show that one was
  // written.
  EXPECT_FALSE(std::filesystem::exists(dest));
  // No call in this test is meant to succeed, so the table must be empty, not merely unchanged.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
}
