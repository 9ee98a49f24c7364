// The ledger generation through the guard and the dispatcher: the journals
// each document gets, the reply, the skipped documents, the locks, the
// removal of journals whose document left the books, and reruns.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/decimal.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

std::string sq(const std::string& s) { return "'" + s + "'"; }
std::string opt(const std::optional<std::string>& s) { return s ? sq(*s) : "NULL"; }

struct Line {
  std::string category, rate, kind, base, vat;
};

// A company with a customer and a supplier; documents are rows, payments and
// locks go through their commands.
struct Books {
  TestApp t;
  std::string co;
  int next = 1;
  Books() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES "
            "('k-1', " + sq(co) + ", 'CUSTOMER', 'Client SRL', 'RO111'), "
            "('k-2', " + sq(co) + ", 'SUPPLIER', 'Furnizor SRL', ' ro222 ')");
  }

  void invoice(const std::string& id, const std::string& number, const std::string& date,
               const std::vector<Line>& lines, const std::string& currency = "RON",
               std::optional<double> rate = std::nullopt, const std::string& status = "VALIDATED",
               const std::optional<std::string>& storno_of = std::nullopt, const std::string& kind = "standard") {
    exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status, storno_of_invoice_id, "
            "invoice_kind) VALUES (" + sq(id) + ", " + sq(co) + ", 'k-1', 'F', " + std::to_string(next++) + ", " +
            sq(number) + ", " + sq(date) + ", " + sq(date) + ", " + sq(currency) + ", " +
            (rate ? std::to_string(*rate) : "NULL") + ", '0', '0', '0', " + sq(status) + ", " + opt(storno_of) +
            ", " + sq(kind) + ")");
    total(id, lines);
    int pos = 1;
    for (const auto& l : lines)
      exec(t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
              "vat_category, subtotal_amount, vat_amount, total_amount, revenue_kind) VALUES (" +
                  sq(id + "-l" + std::to_string(pos)) + ", " + sq(id) + ", " + std::to_string(pos) +
                  ", 'Articol', '1', 'H87', " + sq(l.base) + ", " + sq(l.rate) + ", " + sq(l.category) + ", " +
                  sq(l.base) + ", " + sq(l.vat) + ", '0', " + sq(l.kind) + ")"),
          ++pos;
  }
  void total(const std::string& id, const std::vector<Line>& lines) {
    support::Decimal s;
    for (const auto& l : lines) s += *support::Decimal::parse(l.base) + *support::Decimal::parse(l.vat);
    exec(t, "UPDATE invoices SET total_amount = " + sq(s.to_string()) + " WHERE id = " + sq(id));
  }

  void received(const std::string& id, const std::optional<std::string>& series,
                const std::optional<std::string>& number, const std::string& date,
                const std::vector<Line>& lines, const std::string& currency = "RON",
                std::optional<double> rate = std::nullopt, bool with_net = true, int advance = 0) {
    support::Decimal sum;
    for (const auto& l : lines) sum += *support::Decimal::parse(l.base) + *support::Decimal::parse(l.vat);
    exec(t, "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, "
            "number, total_amount, currency, exchange_rate, issue_date, xml_path, net_amount, is_advance) VALUES (" +
                sq(id) + ", " + sq(co) + ", " + sq("dl-" + id) + ", 'RO222', 'Furnizor SRL', " + opt(series) + ", " +
                opt(number) + ", " + sq(sum.to_string()) + ", " + sq(currency) + ", " +
                (rate ? std::to_string(*rate) : "NULL") + ", " + sq(date) + ", 'x.xml', " +
                (with_net ? "'1'" : "NULL") + ", " + std::to_string(advance) + ")");
    int pos = 1;
    for (const auto& l : lines)
      exec(t, "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_category, vat_rate, base_amount, "
              "vat_amount) VALUES (" + sq(id + "-v" + std::to_string(pos++)) + ", " + sq(id) + ", " +
                  sq(l.category) + ", " + sq(l.rate) + ", " + sq(l.base) + ", " + sq(l.vat) + ")");
  }

  std::string pay(const std::string& invoice, const std::string& amount, const std::string& date,
                  const std::string& method = "transfer", std::optional<double> rate = std::nullopt) {
    Json args = {{"invoiceId", invoice}, {"companyId", co}, {"amount", amount}, {"paidAt", date},
                 {"method", method}};
    if (rate) args["exchangeRate"] = *rate;
    auto r = t.call("add_payment", {{"args", args}});
    EXPECT_TRUE(r.ok) << compact(r.value);
    return r.value["id"];
  }

  std::string run(const std::string& from = "2025-03-01", const std::string& to = "2025-03-31") {
    return t.call_text("generate_gl_entries", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
  }

  // The journal of a source as lines "account debit/credit".
  std::vector<std::string> journal(const std::string& type, const std::string& id) {
    auto c = t.pool().acquire();
    auto st = c->prepare(
        "SELECT e.account_code, e.debit, e.credit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
        "WHERE j.company_id = ?1 AND j.source_type = ?2 AND j.source_id = ?3 ORDER BY e.record_id");
    st.bind(1, co).bind(2, type).bind(3, id);
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.get_text(0) + " " + st.get_text(1) + "/" + st.get_text(2));
    return out;
  }

  // The whole ledger of the company without its ids, in a fixed order.
  std::string ledger() {
    auto c = t.pool().acquire();
    auto st = c->prepare(
        "SELECT j.source_type || '|' || j.source_id || '|' || j.journal_id || '|' || j.transaction_date || '|' || "
        "COALESCE(j.description,'') || '|' || e.record_id || '|' || e.account_code || '|' || e.debit || '|' || "
        "e.credit || '|' || COALESCE(e.tax_code,'') || '|' || COALESCE(e.tax_base,'') || '|' || "
        "COALESCE(e.partner_cui,'~') FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1 "
        "ORDER BY j.source_type, j.source_id, e.record_id");
    st.bind(1, co);
    std::string out;
    while (st.step()) out += st.get_text(0) + "\n";
    return out;
  }
  std::int64_t journals() { return q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE company_id = " + sq(co)); }
};

std::string reply(int inserted, int entries, int replaced, const std::vector<std::string>& received = {},
                  const std::vector<std::string>& no_rate = {}, int removed = 0) {
  Json j = Json::object();
  j["journalsInserted"] = inserted;
  j["entriesInserted"] = entries;
  j["journalsReplaced"] = replaced;
  j["skippedReceived"] = received.size();
  j["skippedReceivedRefs"] = received;
  j["skippedNoRate"] = no_rate.size();
  j["skippedNoRateRefs"] = no_rate;
  j["journalsRemoved"] = removed;
  return compact(j);
}

const std::vector<Line> kFct7 = {{"S", "19.00", "goods", "100.00", "19.00"}, {"S", "19.00", "service", "200.00", "38.00"}};
const std::vector<Line> kFct8 = {{"S", "19.00", "goods", "-100.00", "-19.00"},
                                 {"S", "19.00", "service", "-200.00", "-38.00"}};

}  // namespace

TEST(GlGeneration, InvoiceAndItsCreditNoteThenARerunReplacesBoth) {
  Books b;
  b.invoice("inv-7", "FCT-0007", "2025-03-05", kFct7, "RON", std::nullopt, "STORNED");
  b.invoice("inv-8", "FCT-0008", "2025-03-06", kFct8, "RON", std::nullopt, "VALIDATED", "inv-7");
  EXPECT_EQ(b.run(), reply(2, 10, 0));
  EXPECT_EQ(b.journal("INVOICE", "inv-7"),
            (std::vector<std::string>{"4111 357.00/0.00", "707 0.00/100.00", "4427 0.00/19.00", "704 0.00/200.00",
                                      "4427 0.00/38.00"}));
  EXPECT_EQ(b.journal("INVOICE", "inv-8"),
            (std::vector<std::string>{"4111 0.00/357.00", "707 100.00/0.00", "4427 19.00/0.00", "704 200.00/0.00",
                                      "4427 38.00/0.00"}));
  EXPECT_EQ(q_text(b.t, "SELECT description FROM gl_journal WHERE source_id = 'inv-8'"), "Storno factura FCT-0008");
  EXPECT_EQ(q_text(b.t, "SELECT tax_code || ' ' || tax_base || ' ' || tax_amount FROM gl_entry e JOIN gl_journal j "
                        "ON j.id = e.journal_pk WHERE j.source_id = 'inv-8' AND e.record_id = 2"),
            "310309 -100.00 -19.00");
  const std::string before = b.ledger();
  const std::string ids = q_text(b.t, "SELECT group_concat(id) FROM gl_journal");
  EXPECT_EQ(b.run(), reply(2, 10, 2));
  EXPECT_EQ(b.ledger(), before);
  EXPECT_NE(q_text(b.t, "SELECT group_concat(id) FROM gl_journal"), ids);
}

TEST(GlGeneration, ForeignDocumentsAtTheirRateAndWithoutOneSkippedAndReported) {
  Books b;
  b.invoice("inv-e", "E-1", "2025-03-05", {{"S", "19.00", "goods", "100.00", "19.00"}}, "EUR", 4.9747);
  b.invoice("inv-x", "E-2", "2025-03-06", {{"S", "19.00", "goods", "100.00", "19.00"}}, "EUR");
  b.received("ri-e", "FE", "1", "2025-03-07", {{"S", "19", "", "100.00", "19.00"}}, "EUR", 4.9747);
  b.received("ri-x", "FE", "2", "2025-03-08", {{"S", "19", "", "100.00", "19.00"}}, "USD", 0.0);
  const std::string paid = b.pay("inv-x", "10.00", "2025-03-10");
  EXPECT_EQ(b.run(), reply(2, 6, 0, {}, {"E-2", "FE2"}));
  EXPECT_EQ(b.journal("INVOICE", "inv-e"),
            (std::vector<std::string>{"4111 591.99/0.00", "707 0.00/497.47", "4427 0.00/94.52"}));
  EXPECT_EQ(b.journal("RECEIVED_INVOICE", "ri-e"),
            (std::vector<std::string>{"607 497.47/0.00", "4426 94.52/0.00", "401 0.00/591.99"}));
  EXPECT_TRUE(b.journal("INVOICE", "inv-x").empty());
  EXPECT_TRUE(b.journal("PAYMENT", paid).empty());

  // Given a rate later, the invoice is booked; losing it again removes the journal.
  exec(b.t, "UPDATE invoices SET exchange_rate = 5 WHERE id = 'inv-x'");
  EXPECT_EQ(b.run(), reply(4, 11, 2, {}, {"FE2"}));
  EXPECT_EQ(b.journal("PAYMENT", paid), (std::vector<std::string>{"5124 50.00/0.00", "4111 0.00/50.00"}));
  exec(b.t, "UPDATE invoices SET exchange_rate = NULL WHERE id = 'inv-x'");
  EXPECT_EQ(b.run(), reply(2, 6, 2, {}, {"E-2", "FE2"}, 2));
  EXPECT_TRUE(b.journal("INVOICE", "inv-x").empty());
  EXPECT_TRUE(b.journal("PAYMENT", paid).empty());
}

TEST(GlGeneration, ReceivedInvoicesSkippedAndReverseCharge) {
  Books b;
  b.received("ri-n", std::nullopt, std::nullopt, "2025-03-02", {}, "RON", std::nullopt, false);
  b.received("ri-a", "A", "12", "2025-03-03", {}, "RON", std::nullopt, false);
  b.received("ri-0", "B", "7", "2025-03-04", {});
  b.received("ri-k", "K", "1", "2025-03-05", {{"K", "19", "", "1000.00", "190.00"}, {"AE", "19", "", "500.00", "0.00"}});
  b.received("ri-r", "R", "1", "2025-03-06", {{"S", "19", "", "10.00", "1.90"}});
  exec(b.t, "UPDATE received_invoices SET status = 'REJECTED' WHERE id = 'ri-r'");
  EXPECT_EQ(b.run(), reply(1, 6, 0, {"ri-n", "A12", "B7"}));
  EXPECT_EQ(b.journal("RECEIVED_INVOICE", "ri-k"),
            (std::vector<std::string>{"607 1000.00/0.00", "4426 190.00/0.00", "4427 0.00/190.00", "607 500.00/0.00",
                                      "4426 0.00/0.00", "401 0.00/1500.00"}));
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(tax_code) FROM (SELECT e.tax_code FROM gl_entry e JOIN gl_journal j ON "
                        "j.id = e.journal_pk WHERE j.source_id = 'ri-k' ORDER BY e.record_id)"),
            "300201,300201,300201,300901,300901,000000");
  EXPECT_EQ(q_text(b.t, "SELECT partner_cui || '|' || supplier_id FROM gl_entry WHERE account_code = '401'"),
            "RO222|00222");
}

TEST(GlGeneration, AdvanceSettlementsReverseTheAdvanceAtItsRate) {
  Books b;
  b.invoice("adv", "AV-1", "2025-02-10", {{"S", "19", "goods", "1000.00", "190.00"}}, "RON", std::nullopt,
            "VALIDATED", std::nullopt, "advance");
  b.invoice("fin", "F-1", "2025-03-10", {{"S", "19", "goods", "2000.00", "380.00"}});
  b.invoice("adv-e", "AV-2", "2025-02-11", {{"S", "19", "goods", "100.00", "19.00"}}, "EUR", 4.9747, "VALIDATED",
            std::nullopt, "advance");
  b.invoice("fin-e", "F-2", "2025-03-11", {{"S", "19", "goods", "200.00", "38.00"}}, "EUR", 5.1);
  b.invoice("adv-x", "AV-3", "2025-02-12", {{"S", "19", "goods", "100.00", "19.00"}}, "EUR", std::nullopt,
            "VALIDATED", std::nullopt, "advance");
  exec(b.t, "INSERT INTO advance_invoice_settlements (id, company_id, final_invoice_id, advance_invoice_id, "
            "advance_base, advance_vat, advance_vat_rate) VALUES "
            "('set-1', " + sq(b.co) + ", 'fin', 'adv', '1000.00', '190.00', '19'), "
            "('set-2', " + sq(b.co) + ", 'fin-e', 'adv-e', '100.00', '19.00', '19'), "
            "('set-3', " + sq(b.co) + ", 'fin', 'adv-x', '100.00', '19.00', '19')");
  EXPECT_EQ(b.run(), reply(4, 12, 0, {}, {"AV-3"}));
  EXPECT_EQ(b.journal("ADVANCE_STORNO", "set-1"),
            (std::vector<std::string>{"4111 0.00/1190.00", "419 1000.00/0.00", "4427 190.00/0.00"}));
  EXPECT_EQ(b.journal("ADVANCE_STORNO", "set-2"),
            (std::vector<std::string>{"4111 0.00/591.99", "419 497.47/0.00", "4427 94.52/0.00"}));
  // The advance month's journal of the advance on 419.
  EXPECT_EQ(b.run("2025-02-01", "2025-02-28"), reply(2, 6, 0, {}, {"AV-3"}));
  EXPECT_EQ(b.journal("INVOICE", "adv-e"),
            (std::vector<std::string>{"4111 591.99/0.00", "419 0.00/497.47", "4427 0.00/94.52"}));
}

TEST(GlGeneration, PaymentsOfBothSides) {
  Books b;
  b.invoice("inv-1", "F-1", "2025-03-01", {{"S", "19", "goods", "100.00", "19.00"}});
  b.invoice("inv-e", "F-2", "2025-02-01", {{"S", "19", "goods", "100.00", "0.00"}}, "EUR", 4.9745);
  b.received("ri-1", "R", "1", "2025-03-01", {{"S", "19", "", "100.00", "19.00"}});
  const std::string p1 = b.pay("inv-1", "119.00", "2025-03-05", "Numerar");
  const std::string p2 = b.pay("inv-e", "10.00", "2025-03-06");
  auto rp = b.t.call("add_received_payment", {{"args", {{"receivedInvoiceId", "ri-1"}, {"companyId", b.co},
                                                         {"amount", "119.00"}, {"paidAt", "2025-03-07"}}}});
  ASSERT_TRUE(rp.ok) << compact(rp.value);
  const std::string p3 = rp.value["id"];
  EXPECT_EQ(b.run(), reply(5, 13, 0));
  EXPECT_EQ(b.journal("PAYMENT", p1), (std::vector<std::string>{"5311 119.00/0.00", "4111 0.00/119.00"}));
  EXPECT_EQ(q_text(b.t, "SELECT journal_id || ' ' || description FROM gl_journal WHERE source_id = " + sq(p1)),
            "CASA Incasare factura inv-1");
  EXPECT_EQ(b.journal("PAYMENT", p2),
            (std::vector<std::string>{"5124 49.75/0.00", "4111 0.00/49.74", "765 0.00/0.01"}));
  EXPECT_EQ(q_text(b.t, "SELECT amount_fx_foreign || ' ' || currency_code FROM gl_entry WHERE account_code = '5124'"),
            "10.00 EUR");
  EXPECT_EQ(b.journal("RECEIVED_PAYMENT", p3), (std::vector<std::string>{"401 119.00/0.00", "5121 0.00/119.00"}));

  // Deleting a payment removes its journal at once; the rerun posts the rest again.
  ASSERT_TRUE(b.t.call("delete_payment", {{"paymentId", p1}, {"companyId", b.co}}).ok);
  EXPECT_TRUE(b.journal("PAYMENT", p1).empty());
  EXPECT_EQ(b.run(), reply(4, 11, 4));
}

// The journal register names each document by its number and day and its
// partner by name, whatever id the journal keeps as its source; a document
// without a number is named by its journal alone, never by its id.
TEST(GlGeneration, TheJournalRegisterNamesDocumentsByTheirNumbers) {
  Books b;
  const std::string unnumbered = "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";
  b.invoice("inv-1", "F-1", "2025-03-01", {{"S", "19", "goods", "100.00", "19.00"}});
  b.received("ri-1", "FZ", "77", "2025-03-02", {{"S", "19", "", "100.00", "19.00"}});
  b.received(unnumbered, std::nullopt, std::nullopt, "2025-03-03", {{"S", "19", "", "10.00", "1.90"}});
  b.pay("inv-1", "119.00", "2025-03-05", "Numerar");
  ASSERT_TRUE(b.t.call("add_received_payment", {{"args", {{"receivedInvoiceId", "ri-1"}, {"companyId", b.co},
                                                           {"amount", "119.00"}, {"paidAt", "2025-03-07"}}}})
                  .ok);
  b.run();
  auto r = b.t.call("journal_register", {{"companyId", b.co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  // One row per document: its first line.
  std::map<std::string, Json> first;
  const std::regex id(R"([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})");
  for (const auto& row : r.value["rows"]) {
    first.emplace(row["document"].get<std::string>() + " " + row["date"].get<std::string>(), row);
    for (const char* key : {"document", "explanation", "partner"})
      EXPECT_FALSE(std::regex_search(row[key].get<std::string>(), id)) << compact(row);
  }
  struct Want {
    const char *document, *date, *document_date, *explanation, *partner;
  };
  const Want want[] = {
      {"VANZARI F-1", "2025-03-01", "2025-03-01", "Factura F-1", "Client SRL"},
      {"CUMPARARI FZ-77", "2025-03-02", "2025-03-02", "Factura primita FZ-77", "Furnizor SRL"},
      {"CUMPARARI", "2025-03-03", "2025-03-03", "Factura primita", "Furnizor SRL"},
      {"CASA F-1", "2025-03-05", "2025-03-05", "Încasare factura F-1", "Client SRL"},
      {"BANCA FZ-77", "2025-03-07", "2025-03-07", "Plată furnizor factura FZ-77", "Furnizor SRL"},
  };
  ASSERT_EQ(first.size(), std::size(want)) << compact(r.value["rows"]);
  for (const auto& w : want) {
    SCOPED_TRACE(w.document);
    const auto it = first.find(std::string(w.document) + " " + w.date);
    ASSERT_NE(it, first.end());
    EXPECT_EQ(it->second["documentDate"], w.document_date);
    EXPECT_EQ(it->second["explanation"], w.explanation);
    EXPECT_EQ(it->second["partner"], w.partner);
  }
}

TEST(GlGeneration, DatesAreCheckedAndTrimmedBeforeAnythingIsRead) {
  Books b;
  b.invoice("inv-1", "F-1", "2025-03-01", {{"S", "19", "goods", "100.00", "19.00"}});
  auto bad = [](const std::string& label, const std::string& v) {
    return validation(label + " invalidă: '" + v + "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
  };
  EXPECT_EQ(b.run("2025-02-30", "2025-03-31"), bad("Data de început", "2025-02-30"));
  EXPECT_EQ(b.run("2025-03-01", "2025-3-31"), bad("Data de sfârșit", "2025-3-31"));
  EXPECT_EQ(b.journals(), 0);
  EXPECT_EQ(b.run(" 2025-03-01", "2025-03-31 "), reply(1, 3, 0));
  // A range whose first day is after its last selects nothing.
  EXPECT_EQ(b.run("2025-03-31", "2025-03-01"), reply(0, 0, 0));
  // A company that does not exist has nothing to post.
  EXPECT_EQ(b.t.call_text("generate_gl_entries",
                          {{"companyId", "nope"}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}}),
            reply(0, 0, 0));
}

TEST(GlGeneration, LockedMonthsRefuseTheRunAndTheReplacementOfTheirJournals) {
  Books b;
  b.invoice("inv-1", "F-1", "2025-02-10", {{"S", "19", "goods", "100.00", "19.00"}});
  b.invoice("inv-2", "F-2", "2025-03-10", {{"S", "19", "goods", "100.00", "19.00"}});
  ASSERT_EQ(b.run("2025-02-01", "2025-03-31"), reply(2, 6, 0));
  const std::string before = b.ledger();
  auto lock = [&](const std::string& p) {
    ASSERT_TRUE(b.t.call("lock_period", {{"companyId", b.co}, {"period", p}}).ok);
  };
  lock("2025-04");
  lock("2025-02");
  auto locked = [](const std::string& m) {
    return validation("Perioada " + m +
                      " este blocată (declarație depusă) — regenerarea ar modifica cifrele declarate. Deblocați "
                      "perioada sau depuneți o declarație rectificativă.");
  };
  EXPECT_EQ(b.run("2025-01-01", "2025-05-31"), locked("2025-02"));
  // Dates given with blanks around them find the locks all the same.
  EXPECT_EQ(b.run(" 2025-02-01", "2025-02-28\t"), locked("2025-02"));
  EXPECT_EQ(b.ledger(), before);
  // The invoice of February moved into March: its February journal cannot be replaced.
  exec(b.t, "UPDATE invoices SET issue_date = '2025-03-11' WHERE id = 'inv-1'");
  EXPECT_EQ(b.run(), locked("2025-02"));
  EXPECT_EQ(b.ledger(), before);
}

TEST(GlGeneration, JournalsOfDocumentsThatLeftTheBooksAreRemoved) {
  Books b;
  b.invoice("inv-1", "F-1", "2025-03-01", {{"S", "19", "goods", "100.00", "19.00"}});
  b.invoice("inv-2", "F-2", "2025-03-02", {{"S", "19", "goods", "100.00", "19.00"}});
  b.invoice("inv-3", "F-3", "2025-03-03", {{"S", "19", "goods", "100.00", "19.00"}});
  b.received("ri-1", "R", "1", "2025-03-01", {{"S", "19", "", "100.00", "19.00"}});
  b.received("ri-2", "R", "2", "2025-03-02", {{"S", "19", "", "100.00", "19.00"}});
  const std::string p = b.pay("inv-3", "10.00", "2025-03-20");
  ASSERT_EQ(b.run(), reply(6, 17, 0));
  exec(b.t, "UPDATE invoices SET status = 'DRAFT' WHERE id = 'inv-1'");
  exec(b.t, "UPDATE invoices SET issue_date = '2025-04-02' WHERE id = 'inv-2'");
  exec(b.t, "UPDATE received_invoices SET status = 'REJECTED' WHERE id = 'ri-1'");
  exec(b.t, "DELETE FROM received_invoice_vat_lines WHERE received_invoice_id = 'ri-2'");
  exec(b.t, "UPDATE payments SET paid_at = '2025-04-01' WHERE id = " + sq(p));
  EXPECT_EQ(b.run(), reply(1, 3, 1, {"R2"}, {}, 5));
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(source_id) FROM gl_journal WHERE company_id = " + sq(b.co)), "inv-3");
  // A journal outside the range is not looked at.
  EXPECT_EQ(b.run("2025-04-01", "2025-04-30"), reply(2, 5, 0));
}

TEST(GlGeneration, PostedFiscalReceiptsArePostedAfterTheCommit) {
  Books b;
  exec(b.t, "INSERT INTO fiscal_receipts (id, company_id, serie_casa, nr_z, report_date, total, numerar, status) "
            "VALUES ('z-1', " + sq(b.co) + ", 'AB', 1, '2025-03-31', '119.00', '119.00', 'POSTED'), "
            "('z-2', " + sq(b.co) + ", 'AB', 2, '2025-03-30', '119.00', '119.00', 'DRAFT')");
  exec(b.t, "INSERT INTO fiscal_receipt_vat_lines (id, receipt_id, vat_category, rate, baza, tva) VALUES "
            "('zl-1', 'z-1', 'S', '19', '100.00', '19.00'), ('zl-2', 'z-2', 'S', '19', '100.00', '19.00')");
  EXPECT_EQ(b.run(), reply(1, 0, 0));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FISCAL_RECEIPT'"), 1);
  EXPECT_EQ(b.run(), reply(1, 0, 0));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FISCAL_RECEIPT' AND source_id = 'z-1'"), 1);
}

TEST(GlGeneration, ARunThatCannotTakeTheWriteLockIsRefusedInRomanian) {
  Books b;
  b.invoice("inv-1", "F-1", "2025-03-01", {{"S", "19", "goods", "100.00", "19.00"}});
  auto other = db::Connection::open(b.t.pool().path(), 100);
  other.exec("BEGIN IMMEDIATE");
  EXPECT_EQ(b.run(), R"({"kind":"Conflict","message":"Conflict: O altă generare a notelor contabile este în curs — reîncercați peste câteva secunde."})");
  other.exec("ROLLBACK");
  EXPECT_EQ(b.run(), reply(1, 3, 0));
}

TEST(GlGeneration, CashVatTransfersWithEachPaymentAndSplitsACreditNote) {
  Books b;
  exec(b.t, "UPDATE companies SET cash_vat = 1 WHERE id = " + sq(b.co));
  auto vat_lines = [&](const std::string& type, const std::string& id) {
    std::vector<std::string> out;
    for (const auto& l : b.journal(type, id))
      if (l.rfind("442", 0) == 0) out.push_back(l);
    return out;
  };
  // Three payments release 6.33, 6.34 and 6.33 of 19.00.
  b.invoice("inv-a", "F-1", "2025-03-01", {{"S", "19.00", "goods", "100.00", "19.00"}});
  std::vector<std::string> pays = {b.pay("inv-a", "39.67", "2025-03-05"), b.pay("inv-a", "39.67", "2025-03-06"),
                                   b.pay("inv-a", "39.66", "2025-03-07")};
  // One payment of an invoice at two rates releases each rate's part, lower rate first.
  b.invoice("inv-b", "F-2", "2025-03-01",
            {{"S", "19.00", "goods", "1000.00", "190.00"}, {"S", "9.00", "goods", "500.00", "45.00"}});
  const std::string pb = b.pay("inv-b", "100.00", "2025-03-08");
  ASSERT_NE(b.run().find("\"journalsInserted\":6"), std::string::npos);
  EXPECT_EQ(vat_lines("INVOICE", "inv-a"), (std::vector<std::string>{"4428 0.00/19.00"}));
  const char* want[] = {"6.33", "6.34", "6.33"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(vat_lines("PAYMENT", pays[i]),
              (std::vector<std::string>{std::string("4428 ") + want[i] + "/0.00", std::string("4427 0.00/") + want[i]}));
  EXPECT_EQ(vat_lines("PAYMENT", pb), (std::vector<std::string>{"4428 2.59/0.00", "4427 0.00/2.59", "4428 10.95/0.00",
                                                                "4427 0.00/10.95"}));

  // An invoice of February half paid, then cancelled in full in March: half
  // of its VAT was exigible, half still deferred.
  b.invoice("inv-c", "F-3", "2025-02-10", {{"S", "19.00", "goods", "1000.00", "190.00"}});
  b.pay("inv-c", "595.00", "2025-02-20");
  ASSERT_NE(b.run("2025-02-01", "2025-02-28").find("\"journalsInserted\":2"), std::string::npos);
  exec(b.t, "UPDATE invoices SET status = 'STORNED' WHERE id = 'inv-c'");
  b.invoice("inv-d", "F-4", "2025-03-10", {{"S", "19.00", "goods", "-1000.00", "-190.00"}}, "RON", std::nullopt,
            "VALIDATED", "inv-c");
  b.run();
  EXPECT_EQ(b.journal("INVOICE", "inv-d"),
            (std::vector<std::string>{"4111 0.00/1190.00", "707 1000.00/0.00", "4427 95.00/0.00", "4428 95.00/0.00"}));
}

TEST(GlGeneration, SupplierOnCashVatAndARevaluedForeignInvoice) {
  Books b;
  exec(b.t, "UPDATE contacts SET cash_vat = 1 WHERE id = 'k-2'");
  b.received("ri-1", "R", "1", "2025-03-01", {{"AE", "19", "", "500.00", "0.00"}, {"S", "19", "", "100.00", "19.00"}});
  auto rp = b.t.call("add_received_payment", {{"args", {{"receivedInvoiceId", "ri-1"}, {"companyId", b.co},
                                                         {"amount", "309.50"}, {"paidAt", "2025-03-07"}}}});
  ASSERT_TRUE(rp.ok) << compact(rp.value);
  const std::string p = rp.value["id"];
  // An EUR invoice booked at 4.9 and revalued at the end of February to 5.1, paid in March at 5.0.
  b.invoice("inv-e", "E-1", "2025-02-03", {{"E", "0.00", "goods", "100.00", "0.00"}}, "EUR", 4.9);
  exec(b.t, "INSERT INTO fx_revaluation (id, company_id, period, invoice_id, invoice_kind, currency, "
            "foreign_outstanding, month_end_rate, prior_rate, revalued_lei, prior_lei, diff_lei) VALUES ('fx-1', " +
                sq(b.co) + ", '2025-02', 'inv-e', 'ISSUED', 'EUR', '100.00', ' 5.1 ', '4.9', '510.00', '490.00', "
                "'20.00')");
  const std::string pe = b.pay("inv-e", "100.00", "2025-03-15", "transfer", 5.0);
  b.run();
  EXPECT_EQ(b.journal("RECEIVED_INVOICE", "ri-1"),
            (std::vector<std::string>{"607 500.00/0.00", "4426 0.00/0.00", "607 100.00/0.00", "4428 19.00/0.00",
                                      "401 0.00/619.00"}));
  EXPECT_EQ(b.journal("RECEIVED_PAYMENT", p), (std::vector<std::string>{"401 309.50/0.00", "5121 0.00/309.50",
                                                                        "4426 9.50/0.00", "4428 0.00/9.50"}));
  EXPECT_EQ(b.journal("PAYMENT", pe),
            (std::vector<std::string>{"5124 500.00/0.00", "4111 0.00/510.00", "665 10.00/0.00"}));
}

TEST(GlGeneration, AnUnbalancedJournalStopsTheRunAndNothingOfItIsStored) {
  Books b;
  exec(b.t, "UPDATE companies SET cash_vat = 1 WHERE id = " + sq(b.co));
  b.invoice("inv-c", "F-3", "2025-02-10", {{"S", "19.00", "goods", "100.00", "19.00"}, {" S", "19.00", "goods", "100.00", "19.00"}});
  ASSERT_NE(b.run("2025-02-01", "2025-02-28").find("\"journalsInserted\":1"), std::string::npos);
  exec(b.t, "UPDATE invoices SET status = 'STORNED' WHERE id = 'inv-c'");
  b.invoice("inv-1", "F-5", "2025-03-01", {{"S", "19.00", "goods", "100.00", "19.00"}});
  // The split reads " S" as standard-rated; the journal posts it on its own VAT line as well.
  b.invoice("inv-d", "F-4", "2025-03-10",
            {{"S", "19.00", "goods", "-100.00", "-19.00"}, {" S", "19.00", "goods", "-100.00", "-19.00"}}, "RON",
            std::nullopt, "VALIDATED", "inv-c");
  const std::string before = b.ledger();
  EXPECT_EQ(b.run(), R"({"kind":"Other","message":"GL dezechilibrat pentru inv-d: Σdebit=257.00 Σcredit=238.00 diferenta=19.00"})");
  EXPECT_EQ(b.ledger(), before);
  EXPECT_TRUE(b.journal("INVOICE", "inv-1").empty());
}
