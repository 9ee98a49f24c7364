// An unconfirmed SmartBill push settled through the commands against the local
// fake: SmartBill is asked first (the series' next number read before the
// push, then the invoice at that number), and only what it cannot tell is
// left to the user's word; an invoice SmartBill may hold is never sent again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "fakes/smartbill_fake.h"
#include "platform/credentials.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fakes::FakeSmartbill;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

std::string err(const cmd::Reply& r) { return r.ok ? "ok" : compact(r.value); }

struct SmartbillReconcile : ::testing::Test {
  std::shared_ptr<platform::RecordingCredentialStore> creds = std::make_shared<platform::RecordingCredentialStore>();
  FakeSmartbill fake;
  std::unique_ptr<TestApp> t;
  std::unique_ptr<books::Books> b;

  void SetUp() override {
    platform::set_credential_store(creds);
    setenv("TAVORIN_SMARTBILL_BASE_URL", fake.base().c_str(), 1);
    setenv("TAVORIN_SMARTBILL_TIMEOUT_MS", "1500", 1);
    t = std::make_unique<TestApp>();
    b = std::make_unique<books::Books>(*t);
    b->ok("set_smartbill_credentials", {{"companyId", b->co}, {"user", "ana@firma.ro"}, {"token", "sb-token"}});
    fake.set_account("ana@firma.ro", "sb-token");
    fake.add_series("FACT");
  }
  void TearDown() override {
    b.reset();
    t.reset();
    unsetenv("TAVORIN_SMARTBILL_BASE_URL");
    unsetenv("TAVORIN_SMARTBILL_TIMEOUT_MS");
    platform::set_credential_store(nullptr);
  }

  // A draft of one line, 100.00 at 21 %: 121.00 in all.
  std::string draft(const std::string& series = "FACT") {
    return b->invoice().series(series).line("Servicii", "100.00", "21").draft();
  }
  Json ids(const std::string& id) { return {{"companyId", b->co}, {"invoiceId", id}}; }
  cmd::Reply push(const std::string& id) { return t->call("smartbill_push_invoice", ids(id)); }
  cmd::Reply reconcile(const std::string& id) { return t->call("smartbill_reconcile_push", ids(id)); }
  cmd::Reply confirm(const std::string& id, bool in_smartbill, Json number = nullptr) {
    Json a = ids(id);
    a["inSmartbill"] = in_smartbill;
    a["number"] = number;
    return t->call("smartbill_confirm_push", a);
  }
  Json status(const std::string& id) { return b->ok("get_smartbill_push", ids(id)); }
  std::string state_of(const std::string& id) {
    return q_text(*t, "SELECT COALESCE((SELECT state || ' ' || COALESCE(number, '-') FROM smartbill_pushes "
                      "WHERE invoice_id = '" + id + "'), 'none')");
  }
  std::size_t posts() {
    std::size_t n = 0;
    for (const auto& r : fake.requests()) n += r.method == "POST";
    return n;
  }
  // A push whose answer is lost: SmartBill took it (NotJson) or never saw it (Stall).
  void lose_answer(const std::string& id, FakeSmartbill::Mode mode) {
    fake.set_mode(mode);
    const auto r = push(id);
    ASSERT_EQ(r.value["kind"], "Conflict") << err(r);
    ASSERT_EQ(state_of(id), "UNCONFIRMED -");
    fake.set_mode(FakeSmartbill::Mode::Issue);
  }
};

}  // namespace

// What SmartBill answers decides: found (the push is confirmed with its
// number), absent (the mark goes and the invoice may go again), or unknown
// (left to the user, who says it is there or not).
TEST_F(SmartbillReconcile, SmartbillIsAskedBeforeAnythingIsSentAgain) {
  struct Case {
    const char* name;
    FakeSmartbill::Mode mode;
    const char* series;
    bool someone_else_issues;  // another invoice of the series in SmartBill after the push
    const char* outcome;
    const char* state_after;   // of the push row; "none" when it went
  } cases[] = {
      {"taken, answer unreadable", FakeSmartbill::Mode::NotJson, "FACT", false, "FOUND", "PUSHED"},
      {"never reached SmartBill", FakeSmartbill::Mode::Stall, "FACT", false, "ABSENT", "none"},
      {"series moved by another invoice", FakeSmartbill::Mode::Stall, "FACT", true, "UNKNOWN", "UNCONFIRMED"},
      {"series SmartBill did not list", FakeSmartbill::Mode::NotJson, "ALT", false, "UNKNOWN", "UNCONFIRMED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = draft(c.series);
    const auto issued_before = fake.issued().size();
    lose_answer(id, c.mode);
    EXPECT_EQ(status(id)["state"], "UNCONFIRMED");
    EXPECT_EQ(status(id)["checkable"], std::string(c.series) == "FACT");
    if (c.someone_else_issues) fake.issue_other(c.series, "50.00");
    const auto others = c.someone_else_issues ? 1u : 0u;
    const auto sent = posts();

    const auto r = reconcile(id);
    ASSERT_TRUE(r.ok) << err(r);
    EXPECT_EQ(r.value["outcome"], c.outcome) << compact(r.value);
    EXPECT_EQ(q_text(*t, "SELECT COALESCE((SELECT state FROM smartbill_pushes WHERE invoice_id = '" + id +
                             "'), 'none')"),
              c.state_after);
    EXPECT_EQ(posts(), sent);  // asking never sends the invoice
    if (std::string(c.outcome) == "FOUND") EXPECT_EQ(state_of(id), "PUSHED " + fake.issued()[issued_before].number);

    const auto again = push(id);
    if (std::string(c.outcome) == "ABSENT") {
      ASSERT_TRUE(again.ok) << err(again);
      EXPECT_EQ(state_of(id), "PUSHED " + fake.issued().back().number);
    } else {
      EXPECT_EQ(again.value["kind"], "Conflict") << err(again);
      EXPECT_EQ(posts(), sent);
    }
    // Whatever happened, SmartBill holds the invoice at most once.
    EXPECT_LE(fake.issued().size() - issued_before - others, 1u);
  }
  const auto found = reconcile(b->invoice().series("FACT").line("Servicii", "100.00", "21").draft());
  EXPECT_EQ(err(found), validation("Factura nu are o trimitere în SmartBill de confirmat."));
}

TEST_F(SmartbillReconcile, MessagesNameWhatSmartbillSaid) {
  const std::string taken = draft();
  lose_answer(taken, FakeSmartbill::Mode::NotJson);
  EXPECT_EQ(reconcile(taken).value["message"], "SmartBill are factura: seria FACT, numărul 1001. Trimiterea este confirmată.");
  // Settled: another check or confirmation is refused, naming the number.
  EXPECT_EQ(err(reconcile(taken)),
            R"({"kind":"Conflict","message":"Conflict: Factura a fost deja trimisă în SmartBill (1001)."})");
  EXPECT_EQ(status(taken)["state"], "PUSHED");
  EXPECT_EQ(status(taken)["number"], "1001");

  const std::string lost = draft();
  lose_answer(lost, FakeSmartbill::Mode::Stall);
  EXPECT_EQ(reconcile(lost).value["message"],
            "SmartBill nu are factura: seria FACT este tot la numărul 1002. O puteți trimite din nou.");
  EXPECT_EQ(status(lost), Json(nullptr));

  const std::string crowded = draft();
  lose_answer(crowded, FakeSmartbill::Mode::Stall);
  fake.issue_other("FACT", "50.00");
  EXPECT_EQ(reconcile(crowded).value["message"],
            "SmartBill a emis alte facturi în seria FACT după trimitere, iar numărul 1002 este o altă factură "
            "(total 50.00). Verificați în contul SmartBill și confirmați aici dacă factura există acolo.");
}

// The user's word settles what SmartBill cannot: there (with its number) or
// not there (the mark goes); recorded in the activity log.
TEST_F(SmartbillReconcile, TheUserConfirmsWhatSmartbillCannotTell) {
  const std::string here = draft("ALT");
  lose_answer(here, FakeSmartbill::Mode::NotJson);
  EXPECT_EQ(err(confirm(here, true, "  ")), validation("Scrieți numărul facturii din SmartBill."));
  EXPECT_EQ(state_of(here), "UNCONFIRMED -");
  const auto yes = confirm(here, true, " 1001 ");
  ASSERT_TRUE(yes.ok) << err(yes);
  EXPECT_EQ(yes.value["state"], "PUSHED");
  EXPECT_EQ(state_of(here), "PUSHED 1001");
  EXPECT_EQ(push(here).value["kind"], "Conflict");
  EXPECT_EQ(confirm(here, false).value["kind"], "Conflict");

  const std::string gone = draft();
  lose_answer(gone, FakeSmartbill::Mode::Stall);
  fake.issue_other("FACT", "50.00");
  ASSERT_EQ(reconcile(gone).value["outcome"], "UNKNOWN");
  const auto no = confirm(gone, false);
  ASSERT_TRUE(no.ok) << err(no);
  EXPECT_EQ(no.value, Json(nullptr));
  ASSERT_TRUE(push(gone).ok);
  EXPECT_EQ(q_int(*t, "SELECT COUNT(*) FROM audit_log WHERE action IN ('smartbill_push_confirmed', "
                      "'smartbill_push_cleared') AND entity_id IN ('" + here + "', '" + gone + "')"),
            2);

  // Another company's invoice is not found; a viewer reads, never settles.
  const std::string other = b->company({.cui = "RO16341004", .name = "Alta SRL"});
  EXPECT_EQ(err(t->call("smartbill_confirm_push",
                        {{"companyId", other}, {"invoiceId", gone}, {"inSmartbill", false}, {"number", nullptr}})),
            fixture::kNotFound);
  EXPECT_EQ(err(t->call("get_smartbill_push", {{"companyId", other}, {"invoiceId", gone}})), fixture::kNotFound);
  t->sign_in("viewer");
  EXPECT_EQ(status(gone)["state"], "PUSHED");
  EXPECT_EQ(err(reconcile(gone)), R"("FORBIDDEN")");
  EXPECT_EQ(err(confirm(gone, false)), R"("FORBIDDEN")");
}

// A push still waiting for SmartBill's answer is not settled under it; when
// SmartBill cannot be asked, nothing changes.
TEST_F(SmartbillReconcile, APushUnderWayOrSmartbillAwayChangesNothing) {
  const std::string id = draft();
  fake.set_mode(FakeSmartbill::Mode::Stall);
  std::thread out([&] { (void)push(id); });
  for (int i = 0; i < 200 && posts() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(posts(), 1u);
  EXPECT_EQ(status(id)["state"], "SENDING");
  EXPECT_EQ(err(reconcile(id)), R"({"kind":"Conflict","message":"Conflict: Trimiterea în SmartBill este încă în )"
                                R"(curs. Încercați din nou peste un minut."})");
  EXPECT_EQ(err(confirm(id, false)), R"({"kind":"Conflict","message":"Conflict: Trimiterea în SmartBill este încă în )"
                                     R"(curs. Încercați din nou peste un minut."})");
  out.join();
  fake.set_mode(FakeSmartbill::Mode::Issue);
  ASSERT_EQ(state_of(id), "UNCONFIRMED -");

  setenv("TAVORIN_SMARTBILL_BASE_URL", "http://127.0.0.1:1/SBORO/api", 1);
  const auto away = reconcile(id);
  EXPECT_EQ(away.value["kind"], "Other") << err(away);
  EXPECT_NE(std::string(away.value["message"]).find("Trimiterea rămâne neconfirmată"), std::string::npos) << err(away);
  EXPECT_EQ(state_of(id), "UNCONFIRMED -");
}
