// SmartBill through the guard and the dispatcher against the local fake: the
// credentials (the token only in the credential store), the request body, the
// answers SmartBill gives, and the one push per invoice.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "error/app_error.h"
#include "fakes/smartbill_fake.h"
#include "platform/credentials.h"
#include "support/app_fixture.h"

using namespace tavorin;
using fakes::FakeSmartbill;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

// A distinctive value, so finding it in a reply, a settings row or a file means that the token was
// written there.
constexpr const char* kToken = "sb-secret-token-7f3a9c";
constexpr const char* kService = "com.merovan.rovendra.smartbill";

// Turns a reply into one string, so a single comparison covers both success and the exact error. A
// success drops its value; tests that need it read `r.value` themselves.
std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }

// Reads in binary so that database pages arrive unchanged. A file that cannot be opened gives an
// empty string, in which no search finds anything.
std::string file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each test gets its own recording store, fake server, app and company. The store and the two
// environment variables are process-wide, so they are set up and undone around every test.
struct Smartbill : ::testing::Test {
  std::shared_ptr<platform::RecordingCredentialStore> creds = std::make_shared<platform::RecordingCredentialStore>();
  FakeSmartbill fake;
  std::unique_ptr<TestApp> t;
  std::string co;

  void SetUp() override {
    platform::set_credential_store(creds);
    // The address and the time limit are set before the app is built, so whatever it reads at its
    // start already points to the fake.
    setenv("TAVORIN_SMARTBILL_BASE_URL", fake.base().c_str(), 1);
    // A short limit keeps the stalled answer quick: that case must end within 5 seconds.
    setenv("TAVORIN_SMARTBILL_TIMEOUT_MS", "1500", 1);
    t = std::make_unique<TestApp>();
    t->sign_in("admin");
    co = t->add_company("RO18547290", "Alfa Software SRL");
  }
  void TearDown() override {
    // The app goes first, so it never runs with the fake's address unset or without a credential
    // store.
    t.reset();
    unsetenv("TAVORIN_SMARTBILL_BASE_URL");
    unsetenv("TAVORIN_SMARTBILL_TIMEOUT_MS");
    platform::set_credential_store(nullptr);
  }

  // Takes Json rather than strings so that a test can send a null token. A null `company` stands
  // for the fixture's own company, so a null company id cannot be sent through here.
  cmd::Reply set(Json user, Json token, Json company = nullptr) {
    return t->call("set_smartbill_credentials",
                   {{"companyId", company.is_null() ? Json(co) : company}, {"user", user}, {"token", token}});
  }
  // The answer is compared as text, which makes the order of its keys part of the expectation.
  std::string status() { return compact(t->call("get_smartbill_credentials", {{"companyId", co}}).value); }

  // A customer and a draft invoice with two lines, made through the commands;
  // `status` is reached by the user's own status moves. Its id.
  std::string invoice(const std::string& status = "DRAFT", const std::string& rate = "",
                      const std::string& notes = "") {
    // The customer is made on the first call and its id kept in `client`, so several invoices in
    // one test share it. The test framework builds a new fixture for each test, so it starts
    // empty.
    if (client.empty()) {
      auto k = t->call("create_contact", {{"input",
                                           {{"companyId", co},
                                            {"contactType", "CUSTOMER"},
                                            {"legalName", "Beta Comerț SA"},
                                            {"vatPayer", true},
                                            {"address", "Bd. Independenței 12"},
                                            {"city", "Iași"},
                                            {"country", "RO"},
                                            {"email", "office@beta.ro"}}}});
      if (!k.ok) throw std::runtime_error(compact(k.value));
      client = k.value["id"];
    }
    // The lines differ on purpose: 1 x 100 at 21 % and 2.5 x 4 at 11 %. The expected request body
    // relies on this for its two tax names, a fractional quantity, and one filled and one empty
    // description.
    Json in = {{"companyId", co}, {"contactId", client}, {"series", "FCT"}, {"issueDate", "2026-12-15"},
               {"dueDate", "2027-01-14"},
               {"lines",
                {{{"name", "Servicii"}, {"quantity", 1}, {"unit", "buc"}, {"unitPrice", 100}, {"vatRate", 21},
                  {"vatCategory", "S"}},
                 {{"name", "Carte"}, {"description", "ediția a doua"}, {"quantity", 2.5}, {"unit", "buc"},
                  {"unitPrice", 4}, {"vatRate", 11}, {"vatCategory", "S"}}}}};
    // The rate comes as text and is parsed into a JSON number: "4.9765" becomes 4.9765. Without a
    // rate no currency is sent, and the request body then shows RON with a rate of 1.
    if (!rate.empty()) {
      in["currency"] = "EUR";
      in["exchangeRate"] = Json::parse(rate);
    }
    if (!notes.empty()) in["notes"] = notes;
    auto d = t->call("create_invoice_draft", {{"input", in}});
    // Failures throw because the framework's fatal assertions cannot be used in a function that
    // returns a value; the exception fails the test.
    if (!d.ok) throw std::runtime_error(compact(d.value));
    const std::string id = d.value["id"];
    // Walks the statuses in order and stops at the one asked for: "SUBMITTED" makes two calls,
    // QUEUED and then SUBMITTED. A name that is not in the list would run on to STORNED.
    for (const char* to : {"QUEUED", "SUBMITTED", "VALIDATED", "STORNED"}) {
      if (status == "DRAFT") break;
      auto r = t->call("set_invoice_status", {{"id", id}, {"companyId", co}, {"status", to}});
      if (!r.ok) throw std::runtime_error(compact(r.value));
      if (status == to) break;
    }
    return id;
  }
  std::string client;
  // The reply is returned unchecked, since many callers expect a refusal.
  cmd::Reply push(const std::string& id) {
    return t->call("smartbill_push_invoice", {{"companyId", co}, {"invoiceId", id}});
  }
};

}  // namespace

TEST_F(Smartbill, CredentialsKeepTheTokenOnlyInTheStore) {
  EXPECT_EQ(status(), R"({"user":null,"configured":false})");
  // Blanks around both values are trimmed: the status shows the bare user and the store holds
  // exactly `kToken`.
  ASSERT_EQ(err(set("  ana@alfa.ro ", std::string("  ") + kToken + " ")), "ok");
  EXPECT_EQ(status(), R"({"user":"ana@alfa.ro","configured":true})");
  EXPECT_EQ(creds->read(kService, co), kToken);
  // A blank or absent token keeps the stored one; an empty user is not configured.
  for (Json token : {Json(nullptr), Json("   ")}) {
    // The user is overwritten with an empty one while the token stays, so `configured` needs both.
    // Saving a user with a null token afterwards turns it true again, which shows that the token
    // was kept.
    ASSERT_EQ(err(set("", token)), "ok");
    EXPECT_EQ(status(), R"({"user":"","configured":false})");
  }
  ASSERT_EQ(err(set("ion@alfa.ro", nullptr)), "ok");
  EXPECT_EQ(status(), R"({"user":"ion@alfa.ro","configured":true})");
  EXPECT_EQ(creds->read(kService, co), kToken);

  // Only blanks count as no company at all, unlike an id that merely ends in one.
  EXPECT_EQ(err(set("x", "t", "   ")), validation("ID-ul companiei este obligatoriu."));
  // A company id with a blank at its end is its own account.
  ASSERT_EQ(err(set("x", "other", co + " ")), "ok");
  EXPECT_EQ(creds->read(kService, co + " "), "other");
  // The settings key carries the id untrimmed as well, so the two accounts do not overwrite each
  // other's user.
  EXPECT_EQ(q_text(*t, "SELECT value FROM settings WHERE key = 'smartbill_user_" + co + " '"), "x");

  // The store's failure reaches the caller with its text; the user is saved before.
  creds->fail_with("keyring locked");
  EXPECT_EQ(err(set("maria@alfa.ro", "new")), R"({"kind":"Other","message":"keyring locked"})");
  creds->fail_with(std::nullopt);
  // Still configured, because the failed write left the token saved earlier in place.
  EXPECT_EQ(status(), R"({"user":"maria@alfa.ro","configured":true})");

  t->sign_in("viewer");
  // A viewer may read the status but not change it.
  EXPECT_EQ(status(), R"({"user":"maria@alfa.ro","configured":true})");
  EXPECT_EQ(err(set("v", "t")), R"("FORBIDDEN")");
  t->sign_in("operator");
  // No invoice has the id "any", so the answer also shows that the role is checked before the
  // invoice is looked up.
  EXPECT_EQ(err(push("any")), R"("FORBIDDEN")");
}

TEST_F(Smartbill, PushSendsTheInvoiceOnceAndTheTokenGoesNowhereElse) {
  ASSERT_EQ(err(set("ana@alfa.ro", kToken)), "ok");
  fake.set_account("ana@alfa.ro", kToken);
  const std::string i1 = invoice("DRAFT", "", "Comanda 12");
  auto r = push(i1);
  ASSERT_TRUE(r.ok) << err(r);
  // Fatal, because the next lines index the first issued invoice.
  ASSERT_EQ(fake.issued().size(), 1u);
  EXPECT_EQ(r.value, fake.issued()[0].url);
  const auto req = fake.requests().back();
  EXPECT_EQ(req.path, "/SBORO/api/invoice");
  EXPECT_EQ(req.content_type, "application/json");
  // The whole body is compared as text, so key order and value types count: price, quantity and
  // tax percentage are strings, while the exchange rate and precision are numbers. The 21 % line
  // is named "Normala" and the 11 % line "Redusa".
  EXPECT_EQ(req.body,
            R"({"aviz":false,"client":{"address":"Bd. Independenței 12","city":"Iași","country":"RO","county":"",)"
            R"("email":"office@beta.ro","isTaxPayer":true,"name":"Beta Comerț SA","saveToDb":true,"vatCode":""},)"
            R"("companyVatCode":"RO18547290","currency":"RON","deliveryDate":null,"dueDate":"2027-01-14",)"
            R"("exchangeRate":1,"isDraft":false,"issueDate":"2026-12-15","language":"RO","mentions":"",)"
            R"("observations":"Comanda 12","precision":2,"products":[{"code":"","currency":"RON","description":"",)"
            R"("isService":true,"isTaxIncluded":false,"measuringUnitName":"buc","name":"Servicii",)"
            R"("price":"100","quantity":"1","saveToDb":false,"taxName":"Normala","taxPercentage":"21"},)"
            R"({"code":"","currency":"RON","description":"ediția a doua","isService":true,"isTaxIncluded":false,)"
            R"("measuringUnitName":"buc","name":"Carte","price":"4","quantity":"2.5","saveToDb":false,)"
            R"("taxName":"Redusa","taxPercentage":"11"}],"seriesName":"FCT","type":"Invoice","useStock":false})");
  EXPECT_EQ(q_text(*t, "SELECT state || ' ' || url FROM smartbill_pushes WHERE invoice_id = '" + i1 + "'"),
            "PUSHED " + fake.issued()[0].url);

  // The second push is refused before anything is sent (the first asked for
  // the series' next number, then posted the invoice).
  ASSERT_EQ(fake.requests().size(), 2u);
  EXPECT_EQ(fake.requests()[0].path, "/SBORO/api/series");
  // The refusal quotes the address stored by the first push, so the user can find the invoice
  // already issued.
  EXPECT_EQ(err(push(i1)), R"({"kind":"Conflict","message":"Conflict: Factura a fost deja trimisă în SmartBill ()" +
                                  fake.issued()[0].url + ").\"}");
  EXPECT_EQ(fake.requests().size(), 2u);

  // The token is in no reply, no settings row and no page of the database.
  EXPECT_EQ(status().find(kToken), std::string::npos);
  EXPECT_EQ(q_int(*t, std::string("SELECT COUNT(*) FROM settings WHERE value LIKE '%") + kToken + "%'"), 0);
  // Moves the pages held in the write-ahead log into the main file and empties the log, so the
  // search below covers everything committed so far.
  t->pool().acquire()->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  for (const char* f : {"data.db", "data.db-wal"})
    EXPECT_EQ(file_bytes(t->dir() / f).find(kToken), std::string::npos) << f;
  // Matches on the whole path, so files inside a directory whose name contains "log" are searched
  // too.
  for (auto& e : std::filesystem::recursive_directory_iterator(t->dir())) {
    if (e.is_regular_file() && e.path().string().find("log") != std::string::npos) {
      EXPECT_EQ(file_bytes(e.path()).find(kToken), std::string::npos) << e.path();
    }
  }
}

// Every push names an invoice that does not exist, so the message tells which check answered
// first: the user, then the token, then the invoice.
TEST_F(Smartbill, ConfigurationIsCheckedBeforeTheInvoice) {
  EXPECT_EQ(err(push("no-such")), validation("Credențialele SmartBill nu sunt configurate."));
  // A user saved without a token: the account is named but cannot be used.
  ASSERT_EQ(err(set("ana@alfa.ro", nullptr)), "ok");
  EXPECT_EQ(err(push("no-such")), validation("SmartBill nu este configurat pentru această companie."));
  ASSERT_EQ(err(set("", kToken)), "ok");
  EXPECT_EQ(err(push("no-such")), validation("Credențialele SmartBill nu sunt configurate."));
  // The null token keeps the one saved just before, so the configuration is complete and the
  // missing invoice is reached at last.
  ASSERT_EQ(err(set("ana@alfa.ro", nullptr)), "ok");
  EXPECT_EQ(err(push("no-such")), fixture::kNotFound);
  // All four refusals came before anything was sent.
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(Smartbill, AnswersOfSmartbill) {
  ASSERT_EQ(err(set("ana@alfa.ro", kToken)), "ok");
  struct Case {
    FakeSmartbill::Mode mode;
    std::string body;
    std::string want;          // the reply; "url" and "number" stand for the fake's invoice
    const char* state_after;   // the push row after it ("none": no row, a new push may go)
  } cases[] = {
      {FakeSmartbill::Mode::Issue, "", "url", "PUSHED"},
      {FakeSmartbill::Mode::OnlyNumber, "", "number", "PUSHED"},
      {FakeSmartbill::Mode::Refuse, R"({"errorText":"Seria FCT nu exista"})",
       R"({"kind":"Other","message":"SmartBill API error: {\"errorText\":\"Seria FCT nu exista\"}"})", "none"},
      {FakeSmartbill::Mode::TooMany, "",
       R"({"kind":"Other","message":"SmartBill API error: {\"errorText\":\"Too many requests\"}"})", "none"},
      {FakeSmartbill::Mode::NotJson, "", "unconfirmed", "UNCONFIRMED"},
      {FakeSmartbill::Mode::Stall, "", "unconfirmed", "UNCONFIRMED"},
  };
  int n = 0;
  std::vector<std::string> ids;
  for (const auto& c : cases) {
    ++n;
    // Only the first case is in EUR with a rate; its request is looked at after the loop.
    const std::string id = invoice("DRAFT", n == 1 ? "4.9765" : "");
    // Kept in the order of the table: `ids[2]` is the refused invoice and `ids[4]` the one
    // answered with something other than JSON.
    ids.push_back(id);
    fake.set_mode(c.mode, c.body);
    const auto before = fake.issued().size();
    const auto started = std::chrono::steady_clock::now();
    const auto r = push(id);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(5)) << id;  // the time limit is 1.5 s here, 30 s in use
    if (c.want == "url" || c.want == "number") {
      ASSERT_TRUE(r.ok) << err(r);
      ASSERT_EQ(fake.issued().size(), before + 1);
      EXPECT_EQ(r.value, c.want == "url" ? fake.issued().back().url : fake.issued().back().number);
    } else if (c.want == "unconfirmed") {
      // Both unconfirmed cases must tell the user to look in the SmartBill account, since the
      // program cannot know whether the invoice was issued.
      EXPECT_EQ(r.value["kind"], "Conflict") << err(r);
      EXPECT_NE(std::string(r.value["message"]).find("verificați în contul SmartBill"), std::string::npos) << err(r);
    } else {
      EXPECT_EQ(err(r), c.want);
    }
    // The subquery gives null when there is no row, which becomes 'none' so that the table can
    // name that case.
    EXPECT_EQ(q_text(*t, "SELECT COALESCE((SELECT state FROM smartbill_pushes WHERE invoice_id = '" + id +
                             "'), 'none')"),
              c.state_after)
        << id;
  }
  // Request 0 asked for the series and request 1 carried the first case's invoice.
  EXPECT_NE(fake.requests()[1].body.find(R"("exchangeRate":4.9765)"), std::string::npos);
  // An unconfirmed push is never sent again.
  fake.set_mode(FakeSmartbill::Mode::Issue);
  const auto sent = fake.requests().size();
  // The fake would now issue the invoice, so the refusal comes from the stored UNCONFIRMED row
  // alone.
  const auto again = push(ids[4]);
  EXPECT_EQ(again.value["kind"], "Conflict");
  EXPECT_NE(std::string(again.value["message"]).find("neconfirmat"), std::string::npos) << err(again);
  EXPECT_EQ(fake.requests().size(), sent);
  // A refused one may go again.
  ASSERT_TRUE(push(ids[2]).ok);
}

TEST_F(Smartbill, AnInvoiceSentToAnafIsNotSentToSmartbill) {
  ASSERT_EQ(err(set("ana@alfa.ro", kToken)), "ok");
  for (const char* s : {"QUEUED", "SUBMITTED", "VALIDATED", "STORNED"}) {
    // Each round makes a new invoice and moves it through every status up to `s`.
    const std::string id = invoice(s);
    // The number is read back because the expected message quotes it.
    const std::string number = q_text(*t, "SELECT full_number FROM invoices WHERE id = '" + id + "'");
    EXPECT_EQ(err(push(id)), validation("Factura " + number + " este deja transmisă la ANAF din acest program — nu poate "
                                        "fi trimisă și în SmartBill."))
        << s;
  }
  EXPECT_TRUE(fake.requests().empty());
  // The refusal leaves no push row either, so nothing marks the invoice as sent to SmartBill.
  EXPECT_EQ(q_int(*t, "SELECT COUNT(*) FROM smartbill_pushes"), 0);
}
