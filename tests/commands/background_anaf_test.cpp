// The background passes along the whole road against the fake ANAF: a real
// upload then the status poll (the rejection's reason from its error
// archive), and the SPV synchronisation of received invoices only.
#include <gtest/gtest.h>

#include <cstdlib>

#include "anaf/token_store.h"
#include "background/spv.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"
#include "platform/fakes.h"
#include "support/app_fixture.h"
#include "support/spv_zip.h"

namespace tavorin {
namespace {

using namespace fixture;
using Reply = fakes::FakeAnaf::Reply;
using Endpoint = fakes::FakeAnaf::Endpoint;

struct Road {
  fakes::FakeAnaf anaf;
  std::shared_ptr<platform::RecordingCredentialStore> creds = std::make_shared<platform::RecordingCredentialStore>();
  std::unique_ptr<TestApp> owner;
  std::shared_ptr<platform::RecordingNotifier> notifier = std::make_shared<platform::RecordingNotifier>();

  Road() {
    anaf.apply_env();
    setenv("TAVORIN_ANAF_TIMEOUT_MS", "3000", 1);
    platform::set_credential_store(creds);
    owner = std::make_unique<TestApp>();
    t().sign_in("admin");
    t().app().set_notifier(notifier);
    exec(t(), "INSERT INTO companies (id, cui, legal_name, address, city, county, country, vat_payer, iban, is_active) "
              "VALUES ('c-1', 'RO12345674', 'Alfa Software SRL', 'Str. Memorandumului 28', 'Cluj-Napoca', 'Cluj', "
              "'RO', 1, 'RO49AAAA1B31007593840000', 1)");
    exec(t(), "INSERT INTO contacts (id, company_id, contact_type, cui, legal_name, vat_payer, address, city, county, "
              "country) VALUES ('k-1', 'c-1', 'CUSTOMER', 'RO18547290', 'Beta Comerț SA', 1, "
              "'Bd. Independenței 12', 'Iași', 'Iași', 'RO')");
    anaf::store_token_bundle({"tok-1", "ref-1", to_unix(t().clock().now()) + 3600}, "c-1");
    anaf.accept_refresh_token("ref-1");
  }
  ~Road() {
    owner.reset();
    platform::set_credential_store(nullptr);
    for (const char* v : {"TAVORIN_ANAF_TIMEOUT_MS", "TAVORIN_ANAF_API_ROOT", "TAVORIN_ANAF_OAUTH_ROOT",
                          "TAVORIN_ANAF_SPVWS_ROOT", "TAVORIN_ANAF_CA_FILE", "TAVORIN_ANAF_DOMAIN"})
      unsetenv(v);
  }
  TestApp& t() { return *owner; }
  void invoice(const std::string& id, int number) {
    exec(t(), "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
              "currency, subtotal_amount, vat_amount, total_amount, status, payment_means_code) VALUES ('" +
                  id + "', 'c-1', 'k-1', 'FCT', " + std::to_string(number) + ", 'FCT-000" + std::to_string(number) +
                  "', '2026-12-15', '2027-01-14', 'RON', '100.00', '21.00', '121.00', 'DRAFT', '42')");
    exec(t(), "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
              "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('" + id + "-1', '" + id +
                  "', 1, 'Servicii', '1', 'buc', '100', '21', 'S', '100.00', '21.00', '121.00')");
  }
  std::string submit(const std::string& id) {
    return t().call_text("anaf_submit_invoice", {{"companyId", "c-1"}, {"invoiceId", id}, {"testMode", false}});
  }
  std::string status(const std::string& id) { return q_text(t(), "SELECT status FROM invoices WHERE id = '" + id + "'"); }
  std::int64_t run_task(const std::string& name) { return t().app().hooks().find_task(name)->pass(t().app()); }
};

TEST(BackgroundRoad, ThePollValidatesAndRejectsWithTheReasonsOfTheErrorArchive) {
  Road r;
  r.invoice("i-1", 1);
  r.invoice("i-2", 2);
  r.invoice("i-3", 3);
  for (auto id : {"i-1", "i-2", "i-3"}) {
    const auto answer = r.submit(id);
    ASSERT_NE(answer.find("\"38"), std::string::npos) << id << ": " << answer;
  }
  const auto index = [&](const std::string& id) {
    return q_text(r.t(), "SELECT anaf_upload_id FROM invoices WHERE id = '" + id + "'");
  };
  r.anaf.set_state(index("i-2"), "nok", {"E: [BR-RO-010] lipsește numărul de înregistrare"});
  r.anaf.set_state(index("i-3"), "in prelucrare");
  auto events = r.t().app().events().subscribe();

  EXPECT_EQ(r.run_task("poll_submitted_invoices"), 3);
  EXPECT_EQ(r.status("i-1"), "VALIDATED");
  EXPECT_EQ(r.status("i-2"), "REJECTED");
  EXPECT_EQ(r.status("i-3"), "SUBMITTED");
  const auto reason = q_text(r.t(), "SELECT rejection_reason FROM invoices WHERE id = 'i-2'");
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
  r.invoice("i-1", 1);
  const auto answer = r.submit("i-1");  // files a "FACTURA TRIMISA" message
  ASSERT_NE(answer.find("\"38"), std::string::npos) << answer;
  const std::int64_t an_hour_ago = now_unix_millis() - 3'600'000;  // within the window of the program clock
  r.anaf.add_received("12345674", received_ubl("RO111", "Furnizor SRL"), std::nullopt, an_hour_ago);
  r.anaf.add_received("12345674", received_ubl("RO222", "Gama Distribuție SRL"), std::string("Factura 7"), an_hour_ago);
  r.anaf.push(Endpoint::Download, Reply::json(200, R"({"eroare":"Mesajul nu poate fi descarcat acum"})"));
  // A submission slowed past its time limit reconciles by listing sent messages;
  // only the synchronisation's own listings are looked at below.
  const std::size_t listed_before = r.anaf.requests_to(Endpoint::ListPaged).size();

  const auto first = r.t().call_text("anaf_sync_spv", {{"companyId", "c-1"}, {"testMode", false}});
  const auto second = r.t().call_text("anaf_sync_spv", {{"companyId", "c-1"}, {"testMode", false}});
  EXPECT_EQ(std::stoll(first) + std::stoll(second), 2) << first << " then " << second;
  EXPECT_EQ(r.t().call_text("anaf_sync_spv", {{"companyId", "c-1"}, {"testMode", false}}), "0");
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
