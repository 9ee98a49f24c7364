// The background passes along the whole road against the fake ANAF: a real
// upload then the status poll (the rejection's reason from its error
// archive), and the SPV synchronisation of received invoices only.
#include <gtest/gtest.h>

#include <cstdlib>

#include "anaf/token_keychain.h"
#include "background/spv.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"
#include "platform/fakes.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/spv_zip.h"

namespace tavorin {
namespace {

using namespace fixture;
using Reply = fakes::FakeAnaf::Reply;
using Endpoint = fakes::FakeAnaf::Endpoint;

// A company signed in to the fake ANAF, its customer and a notifier that records.
struct Road {
  books::Books b;
  fakes::FakeAnaf& anaf = b.anaf();
  std::shared_ptr<platform::RecordingNotifier> notifier = std::make_shared<platform::RecordingNotifier>();

  Road() { t().app().set_notifier(notifier); }
  TestApp& t() { return b.t; }
  // A draft of today, ready to be sent: its id.
  std::string invoice() {
    return b.invoice().line("Servicii", "100.00").date("2026-12-15").due("2027-01-14").payment_means("42").draft();
  }
  std::string submit(const std::string& id) {
    return t().call_text("anaf_submit_invoice", {{"companyId", b.co}, {"invoiceId", id}, {"testMode", false}});
  }
  std::string status(const std::string& id) { return q_text(t(), "SELECT status FROM invoices WHERE id = '" + id + "'"); }
  std::int64_t run_task(const std::string& name) { return t().app().hooks().find_task(name)->pass(t().app()); }
};

TEST(BackgroundRoad, ThePollValidatesAndRejectsWithTheReasonsOfTheErrorArchive) {
  Road r;
  const std::string i1 = r.invoice(), i2 = r.invoice(), i3 = r.invoice();
  for (const auto& id : {i1, i2, i3}) {
    const auto answer = r.submit(id);
    ASSERT_NE(answer.find("\"38"), std::string::npos) << id << ": " << answer;
  }
  const auto index = [&](const std::string& id) {
    return q_text(r.t(), "SELECT anaf_upload_id FROM invoices WHERE id = '" + id + "'");
  };
  r.anaf.set_state(index(i2), "nok", {"E: [BR-RO-010] lipsește numărul de înregistrare"});
  r.anaf.set_state(index(i3), "in prelucrare");
  auto events = r.t().app().events().subscribe();

  EXPECT_EQ(r.run_task("poll_submitted_invoices"), 3);
  EXPECT_EQ(r.status(i1), "VALIDATED");
  EXPECT_EQ(r.status(i2), "REJECTED");
  EXPECT_EQ(r.status(i3), "SUBMITTED");
  const auto reason = q_text(r.t(), "SELECT rejection_reason FROM invoices WHERE id = '" + i2 + "'");
  EXPECT_NE(reason.find("BR-RO-010"), std::string::npos) << reason;
  const auto shown = r.notifier->shown();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2].title, "✓ Factură validată");
  EXPECT_EQ(shown.back().title, "✗ Factură respinsă");
  EXPECT_EQ(q_int(r.t(), "SELECT COUNT(*) FROM audit_log WHERE entity_id = 'poll_status'"), 1);
  std::vector<std::string> changed;
  while (auto e = events->next(std::chrono::milliseconds(0)))
    if (e->name == "invoice_status_changed") changed.push_back(e->payload["newStatus"]);
  EXPECT_EQ(changed, (std::vector<std::string>{"VALIDATED", "REJECTED"}));
  // Nothing here ever uploads.
  EXPECT_EQ(r.anaf.uploads().size(), 3u);
}

TEST(BackgroundRoad, TheSpvSyncTakesReceivedInvoicesOnlyAndRetriesAFailedDownload) {
  Road r;
  const auto answer = r.submit(r.invoice());  // files a "FACTURA TRIMISA" message
  ASSERT_NE(answer.find("\"38"), std::string::npos) << answer;
  const std::int64_t an_hour_ago = now_unix_millis() - 3'600'000;  // within the window of the program clock
  r.anaf.add_received("12345674", received_ubl("RO111", "Furnizor SRL"), std::nullopt, an_hour_ago);
  r.anaf.add_received("12345674", received_ubl("RO222", "Gama Distribuție SRL"), std::string("Factura 7"), an_hour_ago);
  r.anaf.push(Endpoint::Download, Reply::json(200, R"({"eroare":"Mesajul nu poate fi descarcat acum"})"));
  // A submission slowed past its time limit reconciles by listing sent messages;
  // only the synchronisation's own listings are looked at below.
  const std::size_t listed_before = r.anaf.requests_to(Endpoint::ListPaged).size();

  const auto first = r.t().call_text("anaf_sync_spv", {{"companyId", r.b.co}, {"testMode", false}});
  const auto second = r.t().call_text("anaf_sync_spv", {{"companyId", r.b.co}, {"testMode", false}});
  EXPECT_EQ(std::stoll(first) + std::stoll(second), 2) << first << " then " << second;
  EXPECT_EQ(r.t().call_text("anaf_sync_spv", {{"companyId", r.b.co}, {"testMode", false}}), "0");
  EXPECT_EQ(q_text(r.t(), "SELECT group_concat(issuer_name, ',') FROM (SELECT issuer_name FROM received_invoices "
                          "ORDER BY issuer_name)"),
            "Furnizor SRL,Gama Distribuție SRL");
  EXPECT_EQ(q_int(r.t(), "SELECT COUNT(*) FROM received_invoices WHERE issuer_cui = 'RO12345674'"), 0);
  EXPECT_EQ(q_int(r.t(), "SELECT COUNT(*) FROM notifications WHERE notification_type = 'SPV_MESSAGE' AND title LIKE "
                         "'Factură primită de la %'"),
            2);
  const auto listings = r.anaf.requests_to(Endpoint::ListPaged);
  ASSERT_GT(listings.size(), listed_before);
  for (std::size_t i = listed_before; i < listings.size(); ++i)
    EXPECT_EQ(listings[i].params.at("filtru"), "P") << listings[i].query;
}

}  // namespace
}  // namespace tavorin
