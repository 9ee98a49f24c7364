// Cash receipts through the dispatcher: numbering per company and series,
// the checks of a new receipt and their order, reading, listing and deleting
// within the company, parallel issuing in one series, and the schema step that
// makes numbers unique on old data.
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "db/migrate.h"
#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

namespace tavorin {
namespace {

using fixture::exec;
using fixture::kNotFound;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

struct Books : books::Books {
  std::string other, contact, foreign_contact;
  Books() {
    other = company({.cui = "RO1234565", .name = "Altă Firmă SRL"});
    contact = add_contact(co, "Țesătoria Ștefan SRL");
    foreign_contact = add_contact(other, "Client Străin SRL");
  }
  std::string add_contact(const std::string& company, const std::string& name) {
    return ok("create_contact", {{"input",
                                  {{"companyId", company},
                                   {"contactType", "CUSTOMER"},
                                   {"legalName", name},
                                   {"cui", "RO18547290"},
                                   {"address", "Bd. Independenței 1"},
                                   {"city", "Brașov"},
                                   {"county", "Brașov"}}}})["id"];
  }
  // An issued invoice of 121.00, validated.
  std::string sale(const std::string& company, const std::string& partner) {
    return invoice().of(company, partner).date("2026-12-01").due("2026-12-31").line("Servicii", "100.00").make();
  }
  cmd::Reply create(Json input, const std::string& company = "") {
    return t.call("create_receipt", {{"companyId", company.empty() ? co : company}, {"input", std::move(input)}});
  }
  Json issue(Json input) {
    if (!input.contains("amount")) input["amount"] = "100.00";
    if (!input.contains("issueDate")) input["issueDate"] = "2026-12-15";
    if (!input.contains("payerName") && !input.contains("contactId")) input["payerName"] = "Ion Popescu";
    auto r = create(input);
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value;
  }
  cmd::Reply del(const std::string& id, const std::string& company = "") {
    return t.call("delete_receipt", {{"id", id}, {"companyId", company.empty() ? co : company}});
  }
};

TEST(CashReceipts, EachSeriesOfEachCompanyCountsByItself) {
  Books b;
  EXPECT_EQ(b.issue({})["number"], 1);
  EXPECT_EQ(b.issue({})["series"], "CH");
  EXPECT_EQ(b.issue({{"series", "A"}})["number"], 1);
  EXPECT_EQ(b.issue({{"series", ""}})["series"], "");
  EXPECT_EQ(b.issue({{"series", ""}})["number"], 2);
  auto r = b.create({{"amount", "5"}, {"issueDate", "2026-12-15"}, {"payerName", "X"}}, b.other);
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["number"], 1);
  EXPECT_EQ(b.issue({})["number"], 3);
}

TEST(CashReceipts, AGapStaysAndTheHighestNumberIsTakenAgain) {
  Books b;
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(b.issue({})["id"]);
  ASSERT_TRUE(b.del(ids[1]).ok);
  const auto fourth = b.issue({});
  EXPECT_EQ(fourth["number"], 4);
  ASSERT_TRUE(b.del(fourth["id"]).ok);
  EXPECT_EQ(b.issue({})["number"], 4);
  ASSERT_TRUE(b.del(ids[2]).ok);
  ASSERT_TRUE(b.del(q_text(b.t, "SELECT id FROM receipts WHERE number = 4")).ok);
  EXPECT_EQ(b.issue({})["number"], 2);
}

TEST(CashReceipts, StoresTheCanonicalAmountAndAnswersTheWholeRecord) {
  Books b;
  b.t.advance(std::chrono::seconds(5));
  // An invoice in euro: the receipt for it is in euro as well (its payment is
  // counted in the invoice's currency).
  const std::string inv = b.invoice()
                              .of(b.co, b.contact)
                              .date("2026-12-01")
                              .due("2026-12-31")
                              .currency("EUR", "5.0900")
                              .line("Servicii", "100.00")
                              .make();
  auto r = b.create({{"amount", " 12.50\t"},
                     {"issueDate", " 2026-12-01 "},
                     {"contactId", b.contact},
                     {"invoiceId", inv},
                     {"currency", "EUR"},
                     {"payerName", " Ion "},
                     {"notes", "avans"},
                     {"unknownKey", 1}});
  ASSERT_TRUE(r.ok) << compact(r.value);
  const Json& v = r.value;
  std::vector<std::string> keys;
  for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "companyId", "series", "number", "contactId", "invoiceId", "amount",
                                            "currency", "issueDate", "payerName", "notes", "pdfPath", "createdAt"}));
  EXPECT_EQ(v["amount"], "12.50");
  EXPECT_EQ(v["issueDate"], "2026-12-01");
  EXPECT_EQ(v["payerName"], " Ion ");
  EXPECT_EQ(v["currency"], "EUR");
  EXPECT_EQ(v["contactId"], b.contact);
  EXPECT_EQ(v["invoiceId"], inv);
  EXPECT_TRUE(v["pdfPath"].is_null());
  EXPECT_EQ(v["createdAt"], fixture::kStartUnix + 5);
  EXPECT_EQ(b.t.call("get_receipt", {{"id", v["id"]}, {"companyId", b.co}}).value, v);

  const struct {
    const char* typed;
    const char* stored;
  } amounts[] = {{"+7", "7"}, {"007.5", "7.5"}, {"0.01", "0.01"}, {"1234.500", "1234.500"}};
  for (const auto& a : amounts) EXPECT_EQ(b.issue({{"amount", a.typed}})["amount"], a.stored) << a.typed;
  // Without a currency the receipt is in lei; without a payer name it has none.
  const auto plain = b.issue({{"contactId", b.contact}});
  EXPECT_EQ(plain["currency"], "RON");
  EXPECT_TRUE(plain["payerName"].is_null());
  EXPECT_TRUE(plain["notes"].is_null());
  EXPECT_TRUE(plain["invoiceId"].is_null());
}

TEST(CashReceipts, RefusesWhatCannotBeIssuedWithTheFirstFailingCheck) {
  Books b;
  const std::string foreign_inv = b.sale(b.other, b.foreign_contact);
  const std::string invalid_amount = validation("Sumă invalidă — folosiți formatul 1234.56");
  const std::string not_positive = validation("Suma trebuie să fie pozitivă.");
  const std::string no_date = validation("Data emiterii este obligatorie.");
  const std::string no_payer = validation("Specificați plătitorul (contact sau nume).");
  auto bad_date = [](const std::string& d) {
    return validation("Data emiterii invalidă: '" + d + "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
  };
  const struct {
    Json input;
    std::string refusal;
  } cases[] = {
      {{{"amount", ""}, {"issueDate", ""}}, invalid_amount},
      {{{"amount", "12,50"}, {"issueDate", "2026-12-15"}}, invalid_amount},
      {{{"amount", "abc"}, {"issueDate", "2026-12-15"}}, invalid_amount},
      {{{"amount", "1e3"}, {"issueDate", "2026-12-15"}}, invalid_amount},
      {{{"amount", "0"}, {"issueDate", ""}}, not_positive},
      {{{"amount", "-5"}, {"issueDate", "2026-12-15"}}, not_positive},
      {{{"amount", "0.00"}, {"issueDate", "2026-12-15"}}, not_positive},
      {{{"amount", "10"}, {"issueDate", "   "}}, no_date},
      {{{"amount", "10"}, {"issueDate", "15.12.2026"}, {"payerName", "X"}}, bad_date("15.12.2026")},
      {{{"amount", "10"}, {"issueDate", "2025-02-29"}}, bad_date("2025-02-29")},
      {{{"amount", "10"}, {"issueDate", "2026-13-01"}}, bad_date("2026-13-01")},
      {{{"amount", "10"}, {"issueDate", "2026-12-15"}}, no_payer},
      {{{"amount", "10"}, {"issueDate", "2026-12-15"}, {"payerName", "   "}}, no_payer},
      {{{"amount", "10"}, {"issueDate", "2026-12-15"}, {"contactId", ""}, {"payerName", " "}}, no_payer},
      {{{"amount", "10"}, {"issueDate", "2026-12-15"}, {"contactId", b.foreign_contact}},
       validation("Plătitorul ales nu este un contact al companiei specificate.")},
      {{{"amount", "10"}, {"issueDate", "2026-12-15"}, {"contactId", "no-such-contact"}},
       validation("Plătitorul ales nu este un contact al companiei specificate.")},
      {{{"amount", "10"}, {"issueDate", "2026-12-15"}, {"payerName", "X"}, {"invoiceId", foreign_inv}},
       validation("Factura asociată nu aparține companiei specificate.")},
  };
  for (const auto& c : cases) {
    auto r = b.create(c.input);
    EXPECT_FALSE(r.ok) << c.input.dump();
    EXPECT_EQ(compact(r.value), c.refusal) << c.input.dump();
  }
  EXPECT_EQ(q_int(b.t, "SELECT count(*) FROM receipts"), 0);

  // Decoding: the amount travels as text and both required keys must be there.
  const std::string head = "\"invalid args `input` for command `create_receipt`: ";
  EXPECT_EQ(compact(b.create({{"amount", 10}, {"issueDate", "2026-12-15"}, {"payerName", "X"}}).value),
            head + "invalid type: integer `10`, expected a string\"");
  EXPECT_EQ(compact(b.create({{"issueDate", "2026-12-15"}, {"payerName", "X"}}).value),
            head + "missing field `amount`\"");

  // An empty contact id names no contact: the payer name carries the receipt.
  auto named = b.create({{"amount", "10"}, {"issueDate", "2026-12-15"}, {"contactId", ""}, {"invoiceId", ""},
                         {"payerName", "Ion"}});
  ASSERT_TRUE(named.ok) << compact(named.value);
  EXPECT_TRUE(named.value["contactId"].is_null());
  EXPECT_TRUE(named.value["invoiceId"].is_null());
  // A company that does not exist is not found, before anything is read for it.
  auto nowhere = b.create({{"amount", "10"}, {"issueDate", "2026-12-15"}, {"payerName", "X"}}, "no-such-company");
  EXPECT_EQ(compact(nowhere.value), fixture::kNotFound);
}

TEST(CashReceipts, ReadsListsAndDeletesWithinTheCompanyOnly) {
  Books b;
  EXPECT_EQ(b.t.call("list_receipts", {{"companyId", b.co}}).value, Json::array());
  const auto first = b.issue({});
  const auto second = b.issue({});
  b.t.advance(std::chrono::seconds(2));
  const auto third = b.issue({{"series", "A"}});
  const Json list = b.t.call("list_receipts", {{"companyId", b.co}}).value;
  ASSERT_EQ(list.size(), 3u);
  // Newest first; the two of one second by number, higher first.
  EXPECT_EQ(list[0]["id"], third["id"]);
  EXPECT_EQ(list[1]["id"], second["id"]);
  EXPECT_EQ(list[2]["id"], first["id"]);
  EXPECT_EQ(b.t.call("list_receipts", {{"companyId", b.other}}).value, Json::array());

  for (const char* cmd : {"get_receipt", "delete_receipt"}) {
    auto r = b.t.call(cmd, {{"id", first["id"]}, {"companyId", b.other}});
    EXPECT_EQ(compact(r.value), kNotFound) << cmd;
  }
  EXPECT_EQ(q_int(b.t, "SELECT count(*) FROM receipts"), 3);
  auto gone = b.del(first["id"]);
  ASSERT_TRUE(gone.ok);
  EXPECT_TRUE(gone.value.is_null());
  EXPECT_EQ(compact(b.del(first["id"]).value), kNotFound);
  EXPECT_EQ(compact(b.t.call("get_receipt", {{"id", first["id"]}, {"companyId", b.co}}).value), kNotFound);
}

// A list row is the stored receipt and its partner as named now, with the
// fiscal code ("" without one; both null for a typed payer): the receipts'
// screen names its rows by these without reading every partner.
TEST(CashReceipts, EachListRowCarriesItsPartnersNameAndCode) {
  Books b;
  const std::string uncoded = b.partner().name("Ion Popescu PFA").individual().no_cui().make();
  b.issue({{"contactId", b.contact}});
  b.issue({{"contactId", uncoded}});
  b.issue({{"contactId", b.contact}});
  b.issue({{"payerName", "Maria Ionescu"}});
  b.ok("update_contact", {{"id", b.contact}, {"companyId", b.co}, {"input", {{"legalName", "Țesătoria Ștefan SA"}}}});

  const Json list = b.t.call("list_receipts", {{"companyId", b.co}}).value;
  ASSERT_EQ(list.size(), 4u);
  std::multiset<std::string> named;
  for (const auto& row : list) {
    if (row["contactId"].is_null()) {
      EXPECT_TRUE(row["contactName"].is_null());
      EXPECT_TRUE(row["contactCui"].is_null());
    } else {
      const bool coded = row["contactId"] == b.contact;
      EXPECT_EQ(row["contactName"], coded ? "Țesătoria Ștefan SA" : "Ion Popescu PFA") << row["number"];
      EXPECT_EQ(row["contactCui"], coded ? "RO18547290" : "") << row["number"];
      named.insert(row["contactName"].get<std::string>());
    }
    // The rest of the row is the receipt as get_receipt answers it.
    auto one = b.t.call("get_receipt", {{"id", row["id"]}, {"companyId", b.co}});
    ASSERT_TRUE(one.ok);
    Json stored = row;
    for (const char* added : {"contactName", "contactCui", "invoiceNumber"}) stored.erase(added);
    EXPECT_EQ(compact(stored), compact(one.value)) << row["number"];
  }
  EXPECT_EQ(named, (std::multiset<std::string>{"Ion Popescu PFA", "Țesătoria Ștefan SA", "Țesătoria Ștefan SA"}));
}

// A list row names the invoice it pays by the invoice's full number (null for a
// receipt of no invoice), so that the screen needs no invoice list to name it.
TEST(CashReceipts, EachListRowCarriesItsInvoicesNumber) {
  Books b;
  const std::string first = b.sale(b.co, b.contact);
  const std::string second = b.sale(b.co, b.contact);
  b.issue({{"contactId", b.contact}, {"invoiceId", first}, {"amount", "20.00"}});
  b.issue({{"contactId", b.contact}, {"invoiceId", second}});
  b.issue({{"payerName", "Maria Ionescu"}, {"invoiceId", first}, {"amount", "1.00"}});
  b.issue({{"payerName", "Maria Ionescu"}});
  auto number = [&](const std::string& id) {
    return b.ok("get_invoice", {{"id", id}, {"companyId", b.co}})["invoice"]["fullNumber"].get<std::string>();
  };
  ASSERT_NE(number(first), number(second));

  const Json list = b.t.call("list_receipts", {{"companyId", b.co}}).value;
  ASSERT_EQ(list.size(), 4u);
  std::multiset<std::string> named;
  for (const auto& row : list) {
    if (row["invoiceId"].is_null()) {
      EXPECT_TRUE(row["invoiceNumber"].is_null()) << row["number"];
      continue;
    }
    EXPECT_EQ(row["invoiceNumber"], number(row["invoiceId"].get<std::string>())) << row["number"];
    named.insert(row["invoiceNumber"].get<std::string>());
  }
  EXPECT_EQ(named, (std::multiset<std::string>{number(first), number(first), number(second)}));
}

// ---- the cash a receipt for an invoice receives ------------------------------------

// An invoice of 1,651.24 + 21 % VAT 346.76 (1,651.24 × 0.21 = 346.7604,
// Cod fiscal art. 291(1)(a)) = 1,998.00, paid in cash against a receipt.
struct CashSale : Books {
  std::string inv;
  CashSale() {
    inv = invoice().of(co, contact).date("2026-12-01").due("2026-12-31").line("Servicii", "1651.24").make();
  }
  Json summary() { return ok("get_payment_summary", {{"invoiceId", inv}, {"companyId", co}}); }
  cmd::Reply type_payment(const std::string& amount, const Json& reference) {
    return t.call("add_payment", {{"args",
                                   {{"invoiceId", inv},
                                    {"companyId", co},
                                    {"amount", amount},
                                    {"paidAt", "2026-12-15"},
                                    {"method", "numerar"},
                                    {"reference", reference}}}});
  }
  // The cash box's lines of December as the cash register reads them: the
  // general ledger of 5311, once the month's notes are generated.
  std::vector<std::string> cash_lines() {
    generate_ledger("2026-12-01", "2026-12-31");
    std::vector<std::string> out;
    for (const auto& a : ok("general_ledger", {{"companyId", co}, {"periodFrom", "2026-12-01"}, {"periodTo", "2026-12-31"}}))
      if (a["accountCode"] == "5311")
        for (const auto& e : a["entries"])
          out.push_back(e["date"].get<std::string>() + " " + e["debit"].get<std::string>() + "/" +
                        e["credit"].get<std::string>());
    return out;
  }
};

TEST(CashReceiptPayment, AReceiptForAnInvoiceRecordsItsCashPaymentOnce) {
  CashSale b;
  ASSERT_EQ(b.summary()["totalAmount"], "1998.00");
  ASSERT_EQ(b.summary()["paymentStatus"], "UNPAID");
  const Json r = b.issue({{"contactId", b.contact}, {"invoiceId", b.inv}, {"amount", "1998.00"}});
  EXPECT_EQ(r["series"], "CH");
  EXPECT_EQ(r["number"], 1);

  // The invoice is paid by the receipt's cash: one payment in numerar, named by the receipt.
  Json s = b.summary();
  EXPECT_EQ(s["paidAmount"], "1998.00");
  EXPECT_EQ(s["paymentStatus"], "PAID");
  ASSERT_EQ(s["payments"].size(), 1u) << s;
  EXPECT_EQ(s["payments"][0]["method"], "numerar");
  EXPECT_EQ(s["payments"][0]["reference"], "CH-1");
  EXPECT_EQ(s["payments"][0]["paidAt"], "2026-12-15");
  EXPECT_EQ(s["payments"][0]["amount"], "1998.00");
  // The cash register shows it coming in on the receipt's day.
  EXPECT_EQ(b.cash_lines(), (std::vector<std::string>{"2026-12-15 1998.00/0.00"}));

  // The same cash typed again by hand stays one payment.
  EXPECT_EQ(compact(b.type_payment("1998.00", "CH-1").value),
            validation("Încasarea în numerar cu documentul CH-1 este deja înregistrată pe această factură."));
  EXPECT_EQ(compact(b.type_payment("1998.00", " ch-1 ").value),
            validation("Încasarea în numerar cu documentul ch-1 este deja înregistrată pe această factură."));
  EXPECT_EQ(b.summary()["payments"].size(), 1u);

  // Deleting the receipt takes its payment, and the cash, away.
  ASSERT_TRUE(b.del(r["id"]).ok);
  s = b.summary();
  EXPECT_EQ(s["paymentStatus"], "UNPAID");
  EXPECT_EQ(s["payments"], Json::array());
  EXPECT_EQ(b.cash_lines(), std::vector<std::string>{});
}

// A payment the user typed before issuing the receipt for the same cash is the
// receipt's payment: the invoice is paid once, not twice over.
TEST(CashReceiptPayment, APaymentTypedBeforeTheReceiptIsTakenOver) {
  CashSale b;
  ASSERT_TRUE(b.type_payment("1998.00", nullptr).ok);
  const Json r = b.issue({{"contactId", b.contact}, {"invoiceId", b.inv}, {"amount", "1998.00"}});
  Json s = b.summary();
  EXPECT_EQ(s["paidAmount"], "1998.00");
  ASSERT_EQ(s["payments"].size(), 1u) << s;
  EXPECT_EQ(b.cash_lines(), (std::vector<std::string>{"2026-12-15 1998.00/0.00"}));
  // A second receipt of the same sum records a payment of its own: the first
  // payment is the first receipt's.
  const Json second = b.issue({{"contactId", b.contact}, {"invoiceId", b.inv}, {"amount", "1998.00"}});
  EXPECT_EQ(b.summary()["payments"].size(), 2u);
  ASSERT_TRUE(b.del(second["id"]).ok);
  ASSERT_TRUE(b.del(r["id"]).ok);
  EXPECT_EQ(b.summary()["payments"], Json::array());

  // Part of the sum typed by hand is another cash: the receipt of the rest adds its own.
  ASSERT_TRUE(b.type_payment("998.00", nullptr).ok);
  b.issue({{"contactId", b.contact}, {"invoiceId", b.inv}, {"amount", "1000.00"}});
  s = b.summary();
  EXPECT_EQ(s["paidAmount"], "1998.00");
  EXPECT_EQ(s["payments"].size(), 2u);
}

// A receipt whose payment cannot be recorded is not issued: nothing is stored.
TEST(CashReceiptPayment, AReceiptWhosePaymentIsRefusedIsNotIssued) {
  CashSale b;
  EXPECT_EQ(compact(b.create({{"contactId", b.contact}, {"invoiceId", b.inv}, {"amount", "1998.00"},
                              {"issueDate", "2026-12-15"}, {"currency", "EUR"}})
                        .value),
            validation("Moneda plății (EUR) diferă de moneda facturii (RON) — introduceți suma în moneda facturii."));
  ASSERT_TRUE(b.t.call("lock_period", {{"companyId", b.co}, {"period", "2026-12"}, {"note", nullptr}}).ok);
  const auto locked = b.create({{"contactId", b.contact}, {"invoiceId", b.inv}, {"amount", "1998.00"},
                                {"issueDate", "2026-12-15"}});
  EXPECT_FALSE(locked.ok);
  EXPECT_NE(compact(locked.value).find("plata nu poate fi înregistrată"), std::string::npos) << compact(locked.value);
  EXPECT_EQ(q_int(b.t, "SELECT count(*) FROM receipts"), 0);
  EXPECT_EQ(b.summary()["payments"], Json::array());

  // Issued in an open month, the receipt of a month locked since keeps its payment.
  ASSERT_TRUE(b.t.call("unlock_period", {{"companyId", b.co}, {"period", "2026-12"}}).ok);
  const Json r = b.issue({{"contactId", b.contact}, {"invoiceId", b.inv}, {"amount", "1998.00"}});
  ASSERT_TRUE(b.t.call("lock_period", {{"companyId", b.co}, {"period", "2026-12"}, {"note", nullptr}}).ok);
  const auto kept = b.del(r["id"]);
  EXPECT_FALSE(kept.ok);
  EXPECT_NE(compact(kept.value).find("plata nu poate fi ștearsă"), std::string::npos) << compact(kept.value);
  EXPECT_EQ(q_int(b.t, "SELECT count(*) FROM receipts"), 1);
  EXPECT_EQ(b.summary()["paymentStatus"], "PAID");
}

TEST(CashReceipts, TwentyParallelReceiptsOfOneSeriesTakeOneToTwenty) {
  Books b;
  std::atomic<bool> go{false};
  std::vector<cmd::Reply> replies(20);
  std::vector<std::thread> workers;
  for (int i = 0; i < 20; ++i)
    workers.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      replies[i] = b.create({{"amount", std::to_string(i + 1)}, {"issueDate", "2026-12-15"}, {"payerName", "P"}});
    });
  go = true;
  for (auto& w : workers) w.join();
  std::set<std::int64_t> numbers;
  for (const auto& r : replies) {
    ASSERT_TRUE(r.ok) << compact(r.value);
    numbers.insert(r.value["number"].get<std::int64_t>());
  }
  EXPECT_EQ(numbers.size(), 20u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 20);
}

// Old installations may keep receipts that share a number (nothing held them
// apart before). The schema step keeps every row, marks the later ones and
// holds the rest to one number per company and series.
TEST(CashReceiptsSchema, LegacyDuplicateNumbersAreMarkedAndKept) {
  fixture::TempDir dir;
  auto c = db::Connection::open((dir.path() / "old.db").string());
  const auto all = db::embedded_migrations();
  const auto first_new = std::find_if(all.begin(), all.end(), [](const auto& m) { return m.version >= 170; });
  db::run_migrations(c, all.subspan(0, static_cast<std::size_t>(first_new - all.begin())));
  c.exec("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('co', '1', 'F', 'S', 'C', 'CJ');"
         "INSERT INTO receipts (id, company_id, series, number, amount, issue_date, payer_name) VALUES "
         "('a', 'co', 'CH', 1, '1', 'd', 'p'), ('b', 'co', 'CH', 1, '1', 'd', 'p'), "
         "('c', 'co', 'A', 1, '1', 'd', 'p'), ('d', 'co', 'CH', 2, '1', 'd', 'p'), "
         "('e', 'co', 'CH', 1, '1', 'd', 'p');");
  db::run_migrations(c, all);
  auto marks = c.prepare("SELECT group_concat(id || legacy_duplicate_number, ',') FROM "
                         "(SELECT id, legacy_duplicate_number FROM receipts ORDER BY id)");
  ASSERT_TRUE(marks.step());
  EXPECT_EQ(marks.get_text(0), "a0,b1,c0,d0,e1");
  EXPECT_THROW(c.exec("INSERT INTO receipts (id, company_id, series, number, amount, issue_date) "
                      "VALUES ('f', 'co', 'A', 1, '1', 'd')"),
               std::exception);
}

}  // namespace
}  // namespace tavorin
