// What a careless user or a hostile client sends to the newest writers,
// through the dispatcher: texts past their limits, references to another
// company's records, document types the program owns, dates that are no
// dates, figures out of range, a repeated VAT rate, and a PDF of one very long
// word. Each refusal is in Romanian and leaves nothing stored.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/text_limits.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::TestApp;
using fixture::validation;

namespace {

// A line that orders and quotes accept as it stands: 1 x 10 at 21%. A test overrides one figure
// and leaves the others valid, so a refusal can only concern that figure.
Json line(double qty = 1, double price = 10, double rate = 21) {
  return {{"name", "Produs"}, {"quantity", qty}, {"unitPrice", price}, {"vatRate", rate}, {"vatCategory", "S"}};
}

// Two companies, each with a partner; the first with a product, a warehouse
// and its chart of accounts, the second with a product and a received invoice
// of its own: what a request naming the other company's rows must not reach.
struct Books {
  // Declared before t and co, which are initialised from it in declaration order. A copy of Books
  // would keep a t bound to the first object's program, so the cases take Books by reference.
  books::Books b;
  TestApp& t = b.t;
  std::string co = b.co, other, client, stranger, gest, own_product, foreign_product, foreign_received;
  // Order counts here: the second company must exist before its partner, product and invoice can
  // be made for it. Failures throw because gtest's ASSERT macros return from the function and
  // cannot be used in a constructor; the exception fails the test instead of leaving empty ids
  // behind.
  Books() {
    books::CompanyOptions alta;
    alta.cui = "9999999994";
    alta.name = "Alta SRL";
    other = b.company(alta);
    client = contact(co, "Client SRL");
    stranger = contact(other, "Străin SRL");
    own_product = b.product().name("A").make();
    foreign_product = b.ok("create_product", {{"companyId", other}, {"input", {{"name", "B"}, {"productType", "marfa"}}}})["id"];
    gest = b.warehouse_builder().code("G").name("Depozit").make();
    foreign_received = b.received().of(other).from("RO18547290", "Furnizor SRL").line("Marfă", "100.00").date("2026-11-30").make();
    // Only the first company gets a chart. The manual journal case names accounts 5121 and 411 in
    // it.
    auto seeded = t.call("seed_standard_accounts", {{"companyId", co}});
    if (!seeded.ok) throw std::runtime_error(compact(seeded.value));
  }
  std::string contact(const std::string& company, const std::string& name) {
    auto r = t.call("create_contact", {{"input", {{"companyId", company}, {"contactType", "CUSTOMER"}, {"legalName", name}}}});
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value["id"];
  }
  // Counts the rows of both companies, so a test compares with an earlier count unless it knows
  // the table starts empty. The name goes into the SQL as it is; pass only table names written in
  // the tests.
  std::int64_t rows(const std::string& table) { return q_int(t, "SELECT COUNT(*) FROM " + table); }
};

std::string chars(std::size_t n) { return std::string(n, 'x'); }
// A character of two bytes, so that the limit counts characters, not bytes.
std::string wide_chars(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "ă";
  return s;
}

// ---- texts past their limits ---------------------------------------------------------------

struct TextCase {
  // what names the case in a failure trace, label is the field's Romanian name quoted in the
  // refusal, limit is in characters, and table is where an accepted call adds rows.
  const char* what;
  const char* label;
  std::size_t limit;
  const char* table;
  // The call with the text in the field under test.
  std::function<cmd::Reply(Books&, const std::string&)> call;
};

// Each case makes three calls on its own company: one text exactly at the limit, one a character
// longer, and one of 8 MiB. A new case needs a call that is valid apart from the text, and that
// can be accepted again with other arguments unchanged or numbered afresh.
TEST(HostileInput, EveryFreeTextHasItsLimitOnBothSides) {
  const std::vector<TextCase> cases = {
      {"receipt notes", "Observații", text::kMaxLongText, "receipts",
       [](Books& b, const std::string& v) {
         return b.t.call("create_receipt", {{"companyId", b.co},
                                            {"input", {{"amount", "10"}, {"issueDate", "2026-12-15"}, {"payerName", "P"}, {"notes", v}}}});
       }},
      {"receipt series", "Serie", text::kMaxSeries, "receipts",
       [](Books& b, const std::string& v) {
         return b.t.call("create_receipt", {{"companyId", b.co},
                                            {"input", {{"amount", "10"}, {"issueDate", "2026-12-15"}, {"payerName", "P"}, {"series", v}}}});
       }},
      {"order notes", "Observații", text::kMaxNote, "orders",
       [](Books& b, const std::string& v) {
         // Orders, quotes and contracts take everything inside "args", the company included, while
         // receipts and reception notes take companyId beside "input". Copying a case to another
         // command means checking this envelope first.
         return b.t.call("create_order", {{"args", {{"companyId", b.co}, {"orderDate", "2026-12-10"}, {"notes", v},
                                                    {"lines", Json::array({line()})}}}});
       }},
      {"quote notes", "Observații", text::kMaxNote, "quotes",
       [](Books& b, const std::string& v) {
         return b.t.call("create_quote", {{"args", {{"companyId", b.co}, {"issueDate", "2026-12-10"}, {"notes", v},
                                                    {"lines", Json::array({line()})}}}});
       }},
      {"contract title", "Titlu", text::kMaxName, "contracts",
       [](Books& b, const std::string& v) {
         return b.t.call("create_contract", {{"args", {{"companyId", b.co}, {"title", v}, {"startDate", "2026-01-15"}}}});
       }},
      {"manual journal description", "Descriere", text::kMaxDescription, "gl_journal",
       [](Books& b, const std::string& v) {
         // The entry balances, 10 debited to 5121 and 10 credited to 411, with the unused side
         // given as an empty text. That leaves the description as the one thing to refuse.
         return b.t.call("create_manual_journal",
                         {{"companyId", b.co}, {"date", "2026-12-10"}, {"description", v},
                          {"lines", Json::array({{{"accountCode", "5121"}, {"debit", "10"}, {"credit", ""}},
                                                 {{"accountCode", "411"}, {"debit", ""}, {"credit", "10"}}})}});
       }},
      {"reception note remarks", "Observații", text::kMaxNote, "nir_documents",
       [](Books& b, const std::string& v) {
         return b.t.call("create_nir", {{"companyId", b.co},
                                        {"input", {{"gestiuneId", b.gest}, {"nirDate", "2026-12-10"}, {"observatii", v},
                                                   {"lines", Json::array({{{"lineNo", 1}, {"denumire", "Marfă"}, {"qty", "1"},
                                                                           {"unitCost", "10"}, {"vatRate", "21"}}})}}}});
       }},
      {"stock movement notes", "Observații", text::kMaxNote, "stock_movements",
       [](Books& b, const std::string& v) {
         // The counter is static so that it survives between the case's three calls, which send
         // M1, M2 and M3. A repeated reference can then not be the cause of a refusal.
         static int n = 0;
         return b.t.call("create_stock_movement",
                         {{"companyId", b.co},
                          {"input", {{"movementRef", "M" + std::to_string(++n)}, {"movementDate", "2026-12-10"}, {"movementType", "10"},
                                     {"notes", v},
                                     {"lines", Json::array({{{"productId", b.own_product}, {"productCode", "A1"}, {"quantity", "1"},
                                                             {"movementSubtype", "10"}}})}}}});
       }},
      {"Z report notes", "Observații", text::kMaxNote, "fiscal_receipts",
       [](Books& b, const std::string& v) {
         // Number and date advance together: Z report 1 is dated 2026-12-11, the next 2026-12-12,
         // then 2026-12-13. The total equals cash plus card, 10.00 + 0, so the notes stay the only
         // doubtful field.
         static int n = 0;
         return b.t.call("create_fiscal_receipt",
                         {{"companyId", b.co},
                          {"input", {{"serieCasa", "AB123"}, {"nrZ", ++n}, {"reportDate", "2026-12-" + std::to_string(10 + n)},
                                     {"total", "10.00"}, {"numerar", "10.00"}, {"card", "0"}, {"notes", v}}}});
       }},
      {"period lock note", "Notă", text::kMaxNote, "period_locks",
       [](Books& b, const std::string& v) {
         // Each call locks another month, 2025-01 to 2025-03, so the two long notes are not sent
         // for a month that is already locked. The leading zero is fixed in the text, so the form
         // holds for n from 1 to 9.
         static int n = 0;
         return b.t.call("lock_period", {{"companyId", b.co}, {"period", "2025-0" + std::to_string(++n)}, {"note", v}});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh books for each case keep one case's rows and locked periods away from the next.
    Books b;
    const auto before = b.rows(c.table);
    // With two bytes a character, a limit of 1000 is tried with 2000 bytes. A writer that counted
    // bytes would refuse this call and fail here.
    auto at_limit = c.call(b, wide_chars(c.limit));
    EXPECT_TRUE(at_limit.ok) << compact(at_limit.value);
    const auto after_one = b.rows(c.table);
    // Only growth is asked for, not exactly one more row, since a call may write several rows to
    // its table. This also proves that the table is the right one to watch for the refusals below.
    EXPECT_GT(after_one, before);
    // One character over the limit. The whole answer is compared, so the label and the limit in
    // the message must both match the case.
    auto over = c.call(b, wide_chars(c.limit) + "x");
    EXPECT_EQ(compact(over.value), validation(text::too_long_text(c.label, c.limit)));
    // A paste of megabytes is refused the same way, and nothing of either is stored.
    auto huge = c.call(b, chars(8u << 20));
    EXPECT_EQ(compact(huge.value), validation(text::too_long_text(c.label, c.limit)));
    // Compared with the count after the accepted call, so one check covers both refused texts.
    EXPECT_EQ(b.rows(c.table), after_one);
  }
}

// Romanian puts "de" before the noun unless the number's last two digits are 01 to 19. So 20 and
// 1000 take it, while 12 does not, and neither does 105, which ends in 05. A rule that only asked
// for 20 or more would get 105 wrong.
TEST(HostileInput, TheRefusalCountsInRomanian) {
  EXPECT_EQ(text::too_long_text("Serie", 20), "Câmpul „Serie” este prea lung (cel mult 20 de caractere).");
  EXPECT_EQ(text::too_long_text("Cod", 12), "Câmpul „Cod” este prea lung (cel mult 12 caractere).");
  EXPECT_EQ(text::too_long_text("Notă", 1000), "Câmpul „Notă” este prea lung (cel mult 1000 de caractere).");
  EXPECT_EQ(text::too_long_text("X", 105), "Câmpul „X” este prea lung (cel mult 105 caractere).");
}

// ---- references across companies -----------------------------------------------------------

TEST(HostileInput, AnotherCompanysRecordsAreNoReferences) {
  Books b;
  // A recurring template takes its lines as one JSON text in linesJson, not as an array like the
  // other commands.
  const std::string lines_json =
      R"([{"name":"Abonament","quantity":1,"unit":"buc","unitPrice":100,"vatRate":21,"vatCategory":"S"}])";
  struct Case {
    // table is the one that must not grow, and refusal is the full message, which validation()
    // wraps into the expected answer.
    const char* what;
    std::string table;
    std::function<cmd::Reply()> call;
    std::string refusal;
  };
  const std::string contract_refusal = "Clientul ales nu există în această companie.";
  // One payload for the accepted, the refused and the edited contract, differing only in the
  // partner. A refusal can then only come from whose partner it is.
  auto contract = [&](const std::string& contact) {
    return Json{{"companyId", b.co}, {"contactId", contact}, {"title", "Mentenanță"}, {"startDate", "2026-01-15"}};
  };
  // Shows that the payload is accepted with the company's own partner, and supplies the id that
  // the edit case needs. Without this success the refusals below would prove little.
  auto own = b.t.call("create_contract", {{"args", contract(b.client)}});
  ASSERT_TRUE(own.ok) << compact(own.value);
  const std::string contract_id = own.value["id"];
  const std::vector<Case> cases = {
      {"recurring template client", "recurring_invoices",
       [&] {
         return b.t.call("create_recurring_invoice",
                         {{"args", {{"companyId", b.co}, {"templateName", "Abonament"}, {"clientId", b.stranger},
                                    {"frequency", "monthly"}, {"nextIssueDate", "2027-01-05"}, {"dayOfMonth", 5},
                                    {"autoSubmitAnaf", false}, {"series", "AB"}, {"linesJson", lines_json}}}});
       },
       contract_refusal},
      {"new contract's partner", "contracts", [&] { return b.t.call("create_contract", {{"args", contract(b.stranger)}}); },
       contract_refusal},
      {"edited contract's partner", "contracts",
       [&] {
         // An edit adds no row whether accepted or refused, so the row count says nothing in this
         // case. The partner read back after the loop is what shows that the contract was left
         // alone.
         Json a = contract(b.stranger);
         a["id"] = contract_id;
         return b.t.call("update_contract", {{"args", a}});
       },
       contract_refusal},
      {"payment instrument partner", "payment_instruments",
       [&] {
         return b.t.call("create_payment_instrument",
                         {{"args", {{"companyId", b.co}, {"kind", "CEC"}, {"direction", "received"}, {"amount", "10.00"},
                                    {"issueDate", "2026-03-10"}, {"partnerId", b.stranger}}}});
       },
       "Partenerul ales nu există în această companie."},
      {"reception note's received invoice", "nir_documents",
       [&] {
         // The warehouse is the company's own and only the received invoice is the other
         // company's.
         return b.t.call("create_nir", {{"companyId", b.co},
                                        {"input", {{"gestiuneId", b.gest}, {"nirDate", "2026-12-10"}, {"receivedInvoiceId", b.foreign_received},
                                                   {"lines", Json::array({{{"lineNo", 1}, {"denumire", "Marfă"}, {"qty", "1"},
                                                                           {"unitCost", "10"}, {"vatRate", "21"}}})}}}});
       },
       "Factura primită nu aparține companiei specificate."},
      {"reception note line's product", "nir_lines",
       [&] {
         // Here the lines table is counted, since the foreign reference sits on a line. The
         // message gives the line's number so that the user can find it.
         return b.t.call("create_nir", {{"companyId", b.co},
                                        {"input", {{"gestiuneId", b.gest}, {"nirDate", "2026-12-10"},
                                                   {"lines", Json::array({{{"lineNo", 1}, {"denumire", "Marfă"}, {"qty", "1"},
                                                                           {"unitCost", "10"}, {"vatRate", "21"},
                                                                           {"productId", b.foreign_product}}})}}}});
       },
       "Linia 1: produsul ales nu există sau nu aparține companiei."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The count is read just before each call because the cases share one set of books; contracts,
    // for example, already holds the accepted one.
    const auto before = q_int(b.t, "SELECT COUNT(*) FROM " + c.table);
    auto r = c.call();
    EXPECT_EQ(compact(r.value), validation(c.refusal));
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM " + c.table), before);
  }
  // The edited contract kept its own partner.
  EXPECT_EQ(fixture::q_text(b.t, "SELECT contact_id FROM contracts WHERE id = '" + contract_id + "'"), b.client);
}

// ---- document types the program owns --------------------------------------------------------

TEST(HostileInput, ManualMovementsCannotTakeTheProgramsDocumentTypes) {
  Books b;
  // Lower case and surrounding spaces are included because "transfer" and " AVIZ " must be
  // recognised as the reserved TRANSFER and AVIZ.
  for (const char* type : {"TRANSFER", "transfer", " AVIZ ", "DEZMEMBRARE", "PRODUCTION", "INVENTORY"}) {
    SCOPED_TRACE(type);
    for (const char* command : {"record_stock_receipt", "record_stock_issue"}) {
      auto r = b.t.call(command, {{"input", {{"companyId", b.co}, {"productId", b.own_product}, {"entryDate", "2026-12-10"},
                                             {"qty", "1"}, {"unitCost", "5"}, {"docType", type}, {"docRef", "X-1"}}}});
      // The reason is checked, not just the failure: the product has no stock, so an issue might
      // be refused for that instead.
      EXPECT_NE(compact(r.value).find("este rezervat documentelor generate de program"), std::string::npos)
          << compact(r.value);
    }
  }
  EXPECT_EQ(b.rows("stock_ledger"), 0);
  // The same receipt with a free document type goes through, which shows that the type alone
  // caused the twelve refusals above. It must come after the check for an empty ledger, as it adds
  // to it.
  auto plain = b.t.call("record_stock_receipt", {{"input", {{"companyId", b.co}, {"productId", b.own_product}, {"entryDate", "2026-12-10"},
                                                            {"qty", "1"}, {"unitCost", "5"}, {"docType", "NIR-MANUAL"}, {"docRef", "X-1"}}}});
  EXPECT_TRUE(plain.ok) << compact(plain.value);
}

// ---- dates of orders and quotes ---------------------------------------------------------------

TEST(HostileInput, OrderAndQuoteDatesAreRealCalendarDays) {
  Books b;
  // The explicit length keeps the zero byte at the end. Built from the literal alone, the string
  // would stop after ten characters and be a valid date.
  const std::string nul("2025-03-01\0", 11);
  struct Case {
    std::string given;
    bool ok;
  };
  // ok tells whether the text is accepted as a date. Surrounding spaces are tolerated, a one-digit
  // month is not. The empty text counts as false, but the optional dates treat it differently
  // below.
  const std::vector<Case> cases = {{"2025-02-30", false}, {"", false},       {"9999-99-99", false},
                                   {nul, false},          {"2025-3-01", false}, {" 2025-03-01 ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    // Both counts are taken before the four calls of this case. Two calls put the text in the
    // required date, and two put it in the optional one beside a valid required date.
    const auto orders = b.rows("orders"), quotes = b.rows("quotes");
    auto o = b.t.call("create_order", {{"args", {{"companyId", b.co}, {"orderDate", c.given}, {"lines", Json::array({line()})}}}});
    auto od = b.t.call("create_order", {{"args", {{"companyId", b.co}, {"orderDate", "2025-03-01"}, {"expectedDelivery", c.given},
                                                  {"lines", Json::array({line()})}}}});
    auto q = b.t.call("create_quote", {{"args", {{"companyId", b.co}, {"issueDate", c.given}, {"lines", Json::array({line()})}}}});
    auto qv = b.t.call("create_quote", {{"args", {{"companyId", b.co}, {"issueDate", "2025-03-01"}, {"validUntil", c.given},
                                                 {"lines", Json::array({line()})}}}});
    if (c.ok) {
      // Stops the test before the fields of a refused answer are read. The dates must come back
      // without the spaces they were sent with.
      ASSERT_TRUE(o.ok && od.ok && q.ok && qv.ok);
      EXPECT_EQ(o.value["orderDate"], "2025-03-01");
      EXPECT_EQ(od.value["expectedDelivery"], "2025-03-01");
      EXPECT_EQ(q.value["issueDate"], "2025-03-01");
      EXPECT_EQ(qv.value["validUntil"], "2025-03-01");
      continue;
    }
    EXPECT_NE(compact(o.value).find("Data comenzii invalidă"), std::string::npos) << compact(o.value);
    EXPECT_NE(compact(q.value).find("Data emiterii invalidă"), std::string::npos) << compact(q.value);
    EXPECT_NE(compact(o.value).find("folosiți o dată calendaristică reală (AAAA-LL-ZZ)"), std::string::npos);
    // The empty text splits the four calls: the required dates have just been refused, the
    // optional ones are stored as null. So one order was added, the one with a blank delivery
    // date, and the unchanged counts at the end of the loop do not apply.
    if (c.given.empty()) {
      // An optional date left blank is no date.
      ASSERT_TRUE(od.ok && qv.ok);
      EXPECT_TRUE(od.value["expectedDelivery"].is_null());
      EXPECT_TRUE(qv.value["validUntil"].is_null());
      EXPECT_EQ(b.rows("orders"), orders + 1);
      continue;
    }
    EXPECT_NE(compact(od.value).find("Data de livrare estimată invalidă"), std::string::npos) << compact(od.value);
    EXPECT_NE(compact(qv.value).find("Data de valabilitate invalidă"), std::string::npos) << compact(qv.value);
    EXPECT_EQ(b.rows("orders"), orders);
    EXPECT_EQ(b.rows("quotes"), quotes);
  }
  // An edit takes the same dates.
  auto o = b.t.call("create_order", {{"args", {{"companyId", b.co}, {"orderDate", "2025-03-01"}, {"lines", Json::array({line()})}}}});
  ASSERT_TRUE(o.ok);
  // 2025 is no leap year, so 29 February does not exist. The order being edited is valid, which
  // leaves the new date as the only reason to refuse.
  auto edit = b.t.call("update_order", {{"id", o.value["id"]}, {"companyId", b.co},
                                        {"input", {{"orderDate", "2025-02-29"}, {"lines", Json::array({line()})}}}});
  EXPECT_EQ(compact(edit.value), validation("Data comenzii invalidă: '2025-02-29' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."));
}

// ---- numbers out of range ---------------------------------------------------------------------

TEST(HostileInput, FiguresOutOfRangeAreRefusedNotZeroed) {
  Books b;
  struct Case {
    Json line;
    const char* refusal_part;
  };
  // 1e308 is still a finite double and travels as an ordinary JSON number, but 1e308 x 10
  // overflows to infinity. The figures must therefore be checked one by one before anything is
  // multiplied. Rate and price are also tried with a minus sign, so a check of the upper end alone
  // is not enough.
  const std::vector<Case> cases = {
      {line(1, 10, 1e308), "Cota de TVA: 1e+308 nu este o valoare plauzibilă (între 0 și 100)."},
      {line(1, 10, -1e308), "Cota de TVA: -1e+308 nu este o valoare plauzibilă (între 0 și 100)."},
      {line(1e308, 10), "Cantitatea: cantitatea 1e+308 depășește limita de 999.999.999,999."},
      {line(1, 1e308), "Prețul unitar: suma 1e+308 depășește limita de 999.999.999.999,99."},
      {line(1, -1e308), "Prețul unitar: suma -1e+308 depășește limita de 999.999.999.999,99."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(compact(c.line));
    auto o = b.t.call("create_order", {{"args", {{"companyId", b.co}, {"orderDate", "2025-03-01"}, {"lines", Json::array({c.line})}}}});
    auto q = b.t.call("create_quote", {{"args", {{"companyId", b.co}, {"issueDate", "2025-03-01"}, {"lines", Json::array({c.line})}}}});
    EXPECT_NE(compact(o.value).find(c.refusal_part), std::string::npos) << compact(o.value);
    EXPECT_NE(compact(q.value).find(c.refusal_part), std::string::npos) << compact(q.value);
  }
  Json reserved = line();
  // Reserved quantity is tried on the order only. Its refusal names the line by its product,
  // 'Produs', and does not repeat the figure.
  reserved["qtyReserved"] = 1e308;
  auto r = b.t.call("create_order", {{"args", {{"companyId", b.co}, {"orderDate", "2025-03-01"}, {"lines", Json::array({reserved})}}}});
  EXPECT_EQ(compact(r.value), validation("Cantitatea rezervată de pe linia 'Produs' este în afara domeniului permis."));
  // No order or quote was accepted in this test, so zero is the right count without an earlier
  // reading.
  EXPECT_EQ(b.rows("orders"), 0);
  EXPECT_EQ(b.rows("quotes"), 0);

  // 2147483648 is one more than a signed 32-bit integer holds; cut to 32 bits it would become
  // -2147483648. The pairs carry 64-bit values so that the figure reaches the program whole.
  for (const auto& [key, value] : std::vector<std::pair<const char*, std::int64_t>>{
           {"paymentTermsDays", -1}, {"paymentTermsDays", 2147483648LL}, {"renewalNoticeDays", -1},
           {"renewalNoticeDays", 2147483648LL}}) {
    SCOPED_TRACE(std::string(key) + "=" + std::to_string(value));
    Json a = {{"companyId", b.co}, {"title", "T"}, {"startDate", "2026-01-15"}};
    a[key] = value;
    auto c = b.t.call("create_contract", {{"args", a}});
    EXPECT_NE(compact(c.value).find("trebuie să fie între 0 și 3650 de zile."), std::string::npos) << compact(c.value);
  }
  EXPECT_EQ(b.rows("contracts"), 0);
  // Both ends of the range are allowed, 3650 days for payment and 0 for the renewal notice. It
  // runs after the count, which expects no contracts.
  auto fine = b.t.call("create_contract", {{"args", {{"companyId", b.co}, {"title", "T"}, {"startDate", "2026-01-15"},
                                                     {"paymentTermsDays", 3650}, {"renewalNoticeDays", 0}}}});
  EXPECT_TRUE(fine.ok) << compact(fine.value);
}

// ---- a Z report's VAT lines ---------------------------------------------------------------------

TEST(HostileInput, AZReportRateComesOnce) {
  Books b;
  // The total is 242.00 so that two lines of 100.00 + 21.00 add up to it exactly. The repeated
  // rate is then the only thing wrong with them.
  auto z = b.t.call("create_fiscal_receipt", {{"companyId", b.co},
                                              {"input", {{"serieCasa", "AB123"}, {"nrZ", 1}, {"reportDate", "2026-12-10"},
                                                         {"total", "242.00"}, {"numerar", "242.00"}, {"card", "0"}}}});
  ASSERT_TRUE(z.ok) << compact(z.value);
  const std::string id = z.value["id"];
  // Three writings of one rate: compared as texts, the last two would pass for different rates.
  // The message shows 21% for each of them.
  for (const auto& second : {"21", "21.00", " 21.0 "}) {
    SCOPED_TRACE(second);
    auto r = b.t.call("set_fiscal_receipt_vat_lines",
                      {{"receiptId", id}, {"companyId", b.co},
                       {"lines", Json::array({{{"rate", "21"}, {"baza", "100.00"}, {"tva", "21.00"}},
                                              {{"rate", second}, {"baza", "100.00"}, {"tva", "21.00"}}})}});
    EXPECT_EQ(compact(r.value),
              validation("Cota TVA 21% apare de mai multe ori pe liniile TVA — treceți-o o singură dată, cu baza și "
                         "TVA-ul adunate."));
  }
  // The lines are refused as a set; the first one, valid by itself, is not stored either.
  EXPECT_EQ(b.rows("fiscal_receipt_vat_lines"), 0);
}

// ---- a receipt PDF of one very long word ---------------------------------------------------------

TEST(HostileInput, AReceiptPdfOfAMillionCharacterWordAnswersAtOnce) {
  Books b;
  // Created with ordinary texts, because the command refuses notes this long. The update that
  // follows writes to the table directly and so passes by the limit.
  auto r = b.t.call("create_receipt", {{"companyId", b.co},
                                       {"input", {{"amount", "10"}, {"issueDate", "2026-12-15"}, {"payerName", "P"}}}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  const std::string id = r.value["id"];
  // A text stored by an earlier version, before the limits.
  exec(b.t, "UPDATE receipts SET notes = '" + chars(1'000'000) + "', payer_name = '" + chars(200'000) + "' WHERE id = '" + id + "'");
  // A steady clock is unaffected by changes to the system time. The elapsed time is taken before
  // the assertions, so that printing an answer is not counted.
  const auto started = std::chrono::steady_clock::now();
  auto pdf = b.t.call("generate_receipt_pdf", {{"id", id}, {"companyId", b.co}});
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(pdf.ok) << compact(pdf.value);
  EXPECT_LT(took, std::chrono::seconds(1));

  // Sixteen at once leave the workers free for the next call.
  std::vector<std::thread> callers;
  // The threads hold b and id by reference, so they must be joined before the test ends. Until
  // then use EXPECT, not ASSERT: an early return would destroy running threads, which terminates
  // the whole process.
  for (int i = 0; i < 16; ++i)
    callers.emplace_back([&] { b.t.call("generate_receipt_pdf", {{"id", id}, {"companyId", b.co}}); });
  // Gives the sixteen calls time to get under way, so that the next one is made while they are
  // busy. It is a delay, not a guarantee that all have started.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto asked = std::chrono::steady_clock::now();
  auto status = b.t.call("auth_status");
  // Measures the waiting of a small unrelated call. If the PDF calls held every worker or a shared
  // lock for long, it would show here.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
  EXPECT_TRUE(status.ok);
  for (auto& c : callers) c.join();
}

}  // namespace
