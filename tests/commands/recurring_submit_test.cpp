// Auto-submit templates against the fake ANAF: the generated draft goes
// through the e-Factura submission pipeline, and a failed submission tells
// where the invoice is left: DRAFT when ANAF provably has nothing, QUEUED
// (not to be sent again) when the outcome is unknown.
#include <gtest/gtest.h>

#include <cstdlib>

#include "anaf/token_keychain.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"
#include "platform/fakes.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using Reply = fakes::FakeAnaf::Reply;
using Endpoint = fakes::FakeAnaf::Endpoint;

namespace {

// A company signed in to the fake ANAF whose next invoice is number 7, on the
// test environment, with a monthly template due today that submits itself.
struct AutoSubmitting {
  books::Books b;
  fakes::FakeAnaf& anaf = b.anaf();

  AutoSubmitting() {
    setenv("TAVORIN_ANAF_TIMEOUT_MS", "1500", 1);
    t().app().set_notifier(std::make_shared<platform::RecordingNotifier>());
    b.ok("update_company", {{"id", b.co}, {"input", {{"nextInvoiceNumber", 7}}}});
    b.ok("set_setting", {{"key", "use_anaf_test_env"}, {"value", "1"}});
    b.ok("create_recurring_invoice",
         {{"args",
           {{"companyId", b.co}, {"templateName", "Abonament"}, {"clientId", b.customer()}, {"frequency", "monthly"},
            {"nextIssueDate", "2026-12-15"}, {"dayOfMonth", 15}, {"autoSubmitAnaf", true}, {"series", "FV"},
            {"linesJson", R"([{"name":"Mentenanță","quantity":1,"unitPrice":100,"vatRate":21}])"}}}});
  }
  TestApp& t() { return b.t; }
  std::int64_t run() { return t().app().hooks().find_task("generate_recurring")->pass(t().app()); }
};

}  // namespace

TEST(RecurringAutoSubmit, TheGeneratedDraftIsSentOnce) {
  AutoSubmitting s;
  EXPECT_EQ(s.run(), 1);
  EXPECT_EQ(q_text(s.t(), "SELECT full_number || '|' || status || '|' || anaf_upload_id FROM invoices"),
            "FV-0007|SUBMITTED|3828");
  EXPECT_EQ(s.anaf.upload_count("FV-0007"), 1);
  EXPECT_EQ(q_int(s.t(), "SELECT COUNT(*) FROM notifications WHERE notification_type = 'auto_submit_failed'"), 0);
}

TEST(RecurringAutoSubmit, AFailedSubmissionSaysWhetherToSendAgain) {
  const std::string refused =
      R"(<?xml version="1.0" encoding="UTF-8"?><header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" ExecutionStatus="1"><Errors errorMessage="Fisierul transmis nu este valid."/></header>)";
  struct Case {
    const char* name;
    Reply reply;
    const char* status;
    const char* ending;
  };
  const Case cases[] = {
      {"refused: nothing filed", Reply::xml(200, refused), "DRAFT",
       ". A rămas ciornă — trimiteți-o manual."},
      {"500: may be filed", Reply::server_error(500), "QUEUED",
       ". Trimiterea nu a fost confirmată — verificați în SPV; nu retrimiteți."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AutoSubmitting s;
    s.anaf.push(Endpoint::Upload, c.reply);
    auto sub = s.t().app().events().subscribe();
    EXPECT_EQ(s.run(), 1);
    EXPECT_EQ(q_text(s.t(), "SELECT status FROM invoices"), c.status);
    EXPECT_EQ(s.anaf.upload_count("FV-0007"), 1);
    const std::string body = q_text(s.t(), "SELECT body FROM notifications WHERE notification_type = 'auto_submit_failed'");
    EXPECT_EQ(body.rfind("Factura FV-0007 nu a putut fi trimisă automat la ANAF: ", 0), 0u) << body;
    EXPECT_TRUE(body.ends_with(c.ending)) << body;
    std::string changed;
    while (auto e = sub->next(std::chrono::milliseconds(50)))
      if (e->name == "invoice_status_changed" && e->payload.value("reason", "") == "auto_submit_failed")
        changed = e->payload["newStatus"].get<std::string>();
    EXPECT_EQ(changed, c.status);
  }
}
