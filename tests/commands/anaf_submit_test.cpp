// Sending invoices to e-Factura through the dispatcher against the local fake
// ANAF: the whole road (rows, archive file, history, audit, event, OS notice),
// the exactly-once rules for every kind of outcome, the reconciliation of an
// unconfirmed upload with the SPV list, the status command and the SPV inbox.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <openssl/sha.h>

#include "anaf/reconcile.h"
#include "anaf/submit.h"
#include "anaf/token_store.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"
#include "platform/fakes.h"
#include "support/app_fixture.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using Reply = fakes::FakeAnaf::Reply;
using Endpoint = fakes::FakeAnaf::Endpoint;

namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : d) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::string json_text(const std::string& s) { return Json(s).dump(); }
std::string other(const std::string& text) { return Json{{"kind", "Other"}, {"message", text}}.dump(); }

constexpr const char* kCui = "RO12345674";

// A company with a signed-in ANAF account, a customer and draft invoices that
// pass the CIUS-RO rules, the fake ANAF in place of the real hosts.
struct Sending {
  fakes::FakeAnaf anaf;
  std::shared_ptr<platform::RecordingCredentialStore> creds = std::make_shared<platform::RecordingCredentialStore>();
  std::unique_ptr<TestApp> owner;
  std::shared_ptr<platform::RecordingNotifier> notifier = std::make_shared<platform::RecordingNotifier>();

  explicit Sending(int timeout_ms = 1500) {
    anaf.apply_env();
    setenv("TAVORIN_ANAF_TIMEOUT_MS", std::to_string(timeout_ms).c_str(), 1);
    platform::set_credential_store(creds);
    owner = std::make_unique<TestApp>();
    t().sign_in("admin");
    t().app().set_notifier(notifier);
    exec(t(), std::string("INSERT INTO companies (id, cui, legal_name, address, city, county, country, vat_payer, "
                          "iban, is_active) VALUES ('c-1', '") +
                  kCui + "', 'Alfa Software SRL', 'Str. Memorandumului 28', 'Cluj-Napoca', 'Cluj', 'RO', 1, "
                         "'RO49AAAA1B31007593840000', 1), ('c-2', 'RO31000000', 'Gama SRL', 'Str. A 1', "
                         "'Cluj-Napoca', 'Cluj', 'RO', 1, NULL, 1)");
    exec(t(), "INSERT INTO contacts (id, company_id, contact_type, cui, legal_name, vat_payer, address, city, county, "
              "country) VALUES ('k-1', 'c-1', 'CUSTOMER', 'RO18547290', 'Beta Comerț SA', 1, "
              "'Bd. Independenței 12', 'Iași', 'Iași', 'RO')");
    invoice("i-1", 7);
    sign_in_anaf("tok-1", now() + 3600);
  }
  ~Sending() {
    owner.reset();
    for (const char* v : {"TAVORIN_ANAF_TIMEOUT_MS",
                          "TAVORIN_ANAF_API_ROOT", "TAVORIN_ANAF_OAUTH_ROOT", "TAVORIN_ANAF_SPVWS_ROOT",
                          "TAVORIN_ANAF_CA_FILE", "TAVORIN_ANAF_DOMAIN"})
      unsetenv(v);
  }
  TestApp& t() { return *owner; }
  std::int64_t now() { return to_unix(t().clock().now()); }
  void sign_in_anaf(const std::string& access, std::int64_t expires_at) {
    anaf::store_token_bundle({access, "seed-ref-1", expires_at}, "c-1");
    anaf.accept_refresh_token("seed-ref-1");
  }
  void invoice(const std::string& id, int number, const std::string& date = "2026-12-15",
               const std::string& series = "FCT") {
    exec(t(), "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
              "currency, subtotal_amount, vat_amount, total_amount, status, payment_means_code) VALUES ('" +
                  id + "', 'c-1', 'k-1', '" + series + "', " + std::to_string(number) + ", '" + series + "-" +
                  (number < 10 ? "000" : "00") + std::to_string(number) + "', '" + date +
                  "', '2027-01-14', 'RON', '100.00', '21.00', '121.00', 'DRAFT', '42')");
    exec(t(), "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
              "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('" + id + "-1', '" + id +
                  "', 1, 'Servicii', '1', 'buc', '100', '21', 'S', '100.00', '21.00', '121.00')");
  }
  std::string submit(const std::string& id = "i-1", const std::string& company = "c-1") {
    return t().call_text("anaf_submit_invoice", {{"companyId", company}, {"invoiceId", id}, {"testMode", true}});
  }
  std::string check(const std::string& id = "i-1") {
    return t().call_text("anaf_check_invoice_status", {{"companyId", "c-1"}, {"invoiceId", id}, {"testMode", true}});
  }
  std::string status(const std::string& id = "i-1") {
    return q_text(t(), "SELECT status FROM invoices WHERE id = '" + id + "'");
  }
  bool marked(const std::string& id = "i-1") {
    return q_int(t(), "SELECT anaf_upload_started_at IS NOT NULL FROM invoices WHERE id = '" + id + "'") == 1;
  }
  std::int64_t events(const std::string& type, const std::string& id = "i-1") {
    return q_int(t(), "SELECT COUNT(*) FROM invoice_events WHERE invoice_id = '" + id + "' AND event_type = '" + type +
                          "'");
  }
};

TEST(AnafSubmit, ASuccessfulUploadIsArchivedRecordedAndAnnounced) {
  Sending s;
  // A moved archive holds what was received; what is sent stays in the data folder.
  exec(s.t(), "INSERT INTO settings (key, value) VALUES ('archive_path_override', '" +
                  (s.t().dir() / "elsewhere").string() + "')");
  auto sub = s.t().app().events().subscribe();
  EXPECT_EQ(s.submit(), json_text("3828"));

  EXPECT_EQ(s.status(), "SUBMITTED");
  EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = 'i-1'"), "3828");
  EXPECT_EQ(q_int(s.t(), "SELECT anaf_submitted_at FROM invoices WHERE id = 'i-1'"), s.now());
  const auto file = s.t().dir() / "archive" / "sent" / kCui / "2026" / "FCT-0007" / "invoice.xml";
  EXPECT_EQ(q_text(s.t(), "SELECT xml_path FROM invoices WHERE id = 'i-1'"), file.string());
  const std::string bytes = slurp(file);
  ASSERT_EQ(s.anaf.uploads().size(), 1u);
  EXPECT_EQ(s.anaf.uploads()[0].xml, bytes);  // what was sent is what was kept, byte for byte
  EXPECT_EQ(s.anaf.uploads()[0].cif, kCui);
  EXPECT_EQ(q_text(s.t(), "SELECT xml_sha256 FROM invoices WHERE id = 'i-1'"), sha256_hex(bytes));
  EXPECT_EQ(q_int(s.t(), "SELECT xml_size FROM invoices WHERE id = 'i-1'"), static_cast<std::int64_t>(bytes.size()));

  EXPECT_EQ(q_text(s.t(), "SELECT message FROM invoice_events WHERE event_type = 'SUBMITTED_TO_ANAF'"),
            "Factură trimisă la ANAF. Upload ID: 3828");
  EXPECT_EQ(q_text(s.t(), "SELECT metadata FROM audit_log WHERE action = 'invoice_submitted_anaf' AND entity_id = 'i-1' "
                          "AND company_id = 'c-1'"),
            "3828");
  auto ev = sub->next(std::chrono::milliseconds(500));
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->name, "invoice_status_changed");
  EXPECT_EQ(ev->payload.dump(), R"({"invoiceId":"i-1","newStatus":"SUBMITTED"})");
  ASSERT_EQ(s.notifier->shown().size(), 1u);
  EXPECT_EQ(s.notifier->shown()[0].title, "✓ Factură trimisă");
  EXPECT_EQ(s.notifier->shown()[0].body, "Factura FCT-0007 a fost trimisă la ANAF. ID: 3828");

  // Sent once: a second call is refused before anything leaves.
  EXPECT_EQ(s.submit(), fixture::validation(anaf::kNotDraft));
  EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 1);
}

// Every kind of upload outcome: whether the invoice goes back to DRAFT (the
// authority provably has nothing) or stays QUEUED with its mark (it may).
TEST(AnafSubmit, OnlyOutcomesThatProveNothingWasFiledRevertTheInvoice) {
  const std::string refused =
      R"(<?xml version="1.0" encoding="UTF-8"?><header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" ExecutionStatus="1"><Errors errorMessage="Fisierul transmis nu este valid."/></header>)";
  struct Case {
    const char* name;
    std::vector<std::pair<Reply, int>> script;
    const char* status;
    bool marked;
    std::string answer;  // exact, or empty: only the kind is checked below
    int uploads;
  };
  const std::string unknown = other(anaf::kUploadUnconfirmed);
  const std::vector<Case> cases = {
      {"500 once", {{Reply::server_error(500), 1}}, "QUEUED", true, unknown, 1},
      {"503 four times: never sent twice", {{Reply::server_error(503), 4}}, "QUEUED", true, unknown, 1},
      {"stalled until the time limit", {{Reply::stall(), 1}}, "QUEUED", true, unknown, 1},
      {"an HTML page with 200", {{Reply::html(), 1}}, "QUEUED", true, unknown, 1},
      {"ExecutionStatus 1", {{Reply::xml(200, refused), 1}}, "DRAFT", false, "", 1},
      {"404", {{Reply::json(404, "{}"), 1}}, "DRAFT", false,
       other("Eroare comunicare ANAF (404 Not Found). Reîncercați sau contactați suportul."), 1},
      {"401 twice", {{Reply::unauthorized(), 2}}, "DRAFT", false, other("ANAF_UNAUTHORIZED"), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sending s;
    for (const auto& [reply, times] : c.script) s.anaf.push(Endpoint::Upload, reply, times);
    const std::string answer = s.submit();
    s.anaf.release();
    if (!c.answer.empty())
      EXPECT_EQ(answer, c.answer);
    else
      EXPECT_NE(answer.find(R"("kind":"Other")"), std::string::npos) << answer;
    EXPECT_EQ(s.status(), c.status);
    EXPECT_EQ(s.marked(), c.marked);
    EXPECT_EQ(s.anaf.upload_count("FCT-0007"), c.uploads);
    EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = 'i-1'"), "NULL");
    // The archived XML stays whatever happened: it is what was (or may have been) sent.
    EXPECT_NE(q_text(s.t(), "SELECT xml_path FROM invoices WHERE id = 'i-1'"), "NULL");
  }
}

TEST(AnafSubmit, NoConnectionRevertsWithoutAnyUpload) {
  Sending s;
  setenv("TAVORIN_ANAF_API_ROOT", "https://127.0.0.1:1", 1);
  const std::string answer = s.submit();
  EXPECT_EQ(answer.rfind(R"({"kind":"Other","message":"Upload request eșuat: )", 0), 0u) << answer;
  EXPECT_EQ(s.status(), "DRAFT");
  EXPECT_FALSE(s.marked());
  EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 0);
}

TEST(AnafSubmit, ARefusedTokenIsRefreshedAndTheInvoiceSentOnceMore) {
  Sending s;
  s.anaf.push(Endpoint::Upload, Reply::unauthorized());
  EXPECT_EQ(s.submit(), json_text("3828"));
  EXPECT_EQ(s.status(), "SUBMITTED");
  EXPECT_EQ(s.anaf.token_requests(), 1);  // the stored token was the refused one
  const auto ups = s.anaf.requests_to(Endpoint::Upload);
  ASSERT_EQ(ups.size(), 2u);
  EXPECT_EQ(ups[0].authorization, "Bearer tok-1");
  EXPECT_EQ(ups[1].authorization, "Bearer " + s.anaf.last_access_token());
  EXPECT_EQ(anaf::load_token_bundle("c-1")->access_token, s.anaf.last_access_token());
}

TEST(AnafSubmit, ARefusalNamingAnEarlierFilingAdoptsItsIndex) {
  Sending s;
  s.anaf.push(Endpoint::Upload,
              Reply::xml(200, R"(<?xml version="1.0" encoding="UTF-8"?><header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" ExecutionStatus="1"><Errors )"
                              R"(errorMessage="Factura cu numarul FCT-0007 a mai fost transmisa anterior cu index=5001"/></header>)"));
  EXPECT_EQ(s.submit(), json_text("5001"));
  EXPECT_EQ(s.status(), "SUBMITTED");
  EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = 'i-1'"), "5001");
  EXPECT_EQ(anaf::previously_filed_index("a mai fost transmisa anterior cu index=42, vezi"), "42");
  EXPECT_EQ(anaf::previously_filed_index("index=42"), "");
}

TEST(AnafSubmit, TwentyParallelSubmissionsUploadOnce) {
  Sending s;
  std::vector<std::future<std::string>> runs;
  for (int i = 0; i < 20; ++i) runs.push_back(std::async(std::launch::async, [&] { return s.submit(); }));
  int ok = 0, refused = 0;
  for (auto& r : runs) {
    const std::string a = r.get();
    if (a == json_text("3828")) ++ok;
    if (a.find("stadiu de ciornă") != std::string::npos) ++refused;
  }
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(refused, 19);
  EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 1);
}

TEST(AnafSubmit, RefusalsBeforeTheUploadLeaveNoMark) {
  {  // not a draft, or another company's: nothing changes
    Sending s;
    EXPECT_EQ(s.submit("i-1", "c-2"), fixture::validation(anaf::kNotDraft));
    EXPECT_EQ(s.submit("nope"), fixture::validation(anaf::kNotDraft));
    exec(s.t(), "UPDATE invoices SET status = 'VALIDATED' WHERE id = 'i-1'");
    EXPECT_EQ(s.submit(), fixture::validation(anaf::kNotDraft));
    EXPECT_EQ(s.status(), "VALIDATED");
  }
  {  // no tokens: DRAFT again, the archived XML stays
    Sending s;
    anaf::delete_token_bundle("c-1");
    EXPECT_NE(s.submit().find(R"("kind":"Other")"), std::string::npos);
    EXPECT_EQ(s.status(), "DRAFT");
    EXPECT_FALSE(s.marked());
    EXPECT_TRUE(std::filesystem::exists(q_text(s.t(), "SELECT xml_path FROM invoices WHERE id = 'i-1'")));
    EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 0);
  }
  {  // rule errors: DRAFT, no file, no upload
    Sending s;
    exec(s.t(), "UPDATE contacts SET cui = NULL, address = '', city = '' WHERE id = 'k-1'");
    const std::string answer = s.submit();
    EXPECT_EQ(answer.rfind(R"({"kind":"Validation","message":"Date invalide: [BR-RO-016] )", 0), 0u) << answer;
    EXPECT_EQ(s.status(), "DRAFT");
    EXPECT_EQ(q_text(s.t(), "SELECT xml_path FROM invoices WHERE id = 'i-1'"), "NULL");
    EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 0);
  }
}

TEST(AnafSubmit, TheArchiveFolderKeepsOnlyTheLettersDigitsAndMarksOfTheNumber) {
  Sending s;
  exec(s.t(), "UPDATE invoices SET full_number = 'FCT/2026 0007' WHERE id = 'i-1'");
  EXPECT_EQ(s.submit(), json_text("3828"));
  EXPECT_EQ(q_text(s.t(), "SELECT xml_path FROM invoices WHERE id = 'i-1'"),
            (s.t().dir() / "archive" / "sent" / kCui / "2026" / "FCT20260007" / "invoice.xml").string());
}

// ---- the reconciliation of an upload whose answer was lost ----------------

TEST(AnafReconcile, AFiledUploadWhoseAnswerWasLostIsFoundInTheSpv) {
  Sending s;
  auto filed = Reply::server_error(500);
  filed.perform = true;  // the authority files it, then the answer is lost
  s.anaf.push(Endpoint::Upload, filed);
  s.invoice("i-2", 8);  // another unconfirmed upload that ANAF never got
  s.anaf.push(Endpoint::Upload, Reply::server_error(502));
  EXPECT_EQ(s.submit(), other(anaf::kUploadUnconfirmed));
  EXPECT_EQ(s.submit("i-2"), other(anaf::kUploadUnconfirmed));

  const auto results = anaf::reconcile_company(s.t().app(), s.t().pool(), *s.t().state().token_refresh_lock, "c-1", true);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].outcome, anaf::ReconcileOutcome::Matched);
  EXPECT_EQ(results[0].upload_id, std::optional<std::string>("3828"));
  EXPECT_EQ(results[1].outcome, anaf::ReconcileOutcome::Pending);
  EXPECT_FALSE(results[1].overdue);
  EXPECT_EQ(s.status(), "SUBMITTED");
  EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = 'i-1'"), "3828");
  EXPECT_EQ(s.events("SUBMITTED_TO_ANAF"), 1);
  EXPECT_EQ(s.status("i-2"), "QUEUED");
  EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 1);  // nothing here uploads
  EXPECT_EQ(s.anaf.upload_count("FCT-0008"), 1);
  for (const auto& r : s.anaf.requests_to(Endpoint::ListPaged)) EXPECT_EQ(r.params.at("filtru"), "T");
}

TEST(AnafReconcile, OnlyACompleteListingAfterSeventyTwoHoursReleasesTheInvoice) {
  Sending s;
  s.anaf.push(Endpoint::Upload, Reply::server_error(500));
  EXPECT_EQ(s.submit(), other(anaf::kUploadUnconfirmed));

  // Before 72 hours: still waiting, also through the status command.
  s.t().advance(std::chrono::hours(71));
  s.t().sign_in("admin");  // the session does not outlive three days of idleness
  EXPECT_EQ(s.check(), json_text("Trimiterea nu apare încă în SPV — starea se verifică automat; nu retrimiteți factura."));
  EXPECT_EQ(s.status(), "QUEUED");

  // 72 hours, but the listing fails: stays QUEUED, overdue for the caller's notice.
  s.t().advance(std::chrono::hours(1));
  s.t().sign_in("admin");
  s.anaf.push(Endpoint::ListPaged, Reply::json(400, "{}"));
  auto r = anaf::reconcile_unconfirmed_upload(s.t().app(), s.t().pool(), *s.t().state().token_refresh_lock, "i-1", true);
  EXPECT_EQ(r.outcome, anaf::ReconcileOutcome::Pending);
  EXPECT_TRUE(r.overdue);
  EXPECT_TRUE(r.error.has_value());
  EXPECT_EQ(s.status(), "QUEUED");

  // A complete listing without it: DRAFT, with history, audit and notification.
  EXPECT_EQ(s.check(), json_text("Factura nu apare în SPV; a fost readusă la ciornă și poate fi trimisă din nou."));
  EXPECT_EQ(s.status(), "DRAFT");
  EXPECT_FALSE(s.marked());
  EXPECT_EQ(s.events("UPLOAD_RELEASED"), 1);
  EXPECT_EQ(q_int(s.t(), "SELECT COUNT(*) FROM audit_log WHERE action = 'invoice_upload_released'"), 1);
  EXPECT_EQ(q_text(s.t(), "SELECT title FROM notifications WHERE notification_type = 'upload_released'"),
            "Factură readusă la ciornă: FCT-0007");
  EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 1);
}

// ---- the status of one invoice ------------------------------------------

TEST(AnafCheckStatus, OkValidatesWithTheDownloadIdAndNokExplainsTheArchive) {
  Sending s;
  s.invoice("i-2", 8);
  ASSERT_EQ(s.submit(), json_text("3828"));
  ASSERT_EQ(s.submit("i-2"), json_text("3829"));
  s.anaf.set_state("3829", "nok", {"E-SCHEMA: Factura nu respecta schema"});

  EXPECT_EQ(s.check(), json_text("ok"));
  EXPECT_EQ(s.status(), "VALIDATED");
  const auto ok_download = s.anaf.uploads()[0].download_id;
  EXPECT_EQ(q_text(s.t(), "SELECT anaf_index FROM invoices WHERE id = 'i-1'"), ok_download);
  EXPECT_EQ(s.check(), json_text("ok"));  // again: nothing changes

  EXPECT_EQ(s.check("i-2"), json_text("nok"));
  EXPECT_EQ(s.status("i-2"), "REJECTED");
  EXPECT_NE(q_text(s.t(), "SELECT rejection_reason FROM invoices WHERE id = 'i-2'").find("Factura nu respecta schema"),
            std::string::npos);
  EXPECT_FALSE(s.anaf.requests_to(Endpoint::Download).empty());
}

TEST(AnafCheckStatus, RefusesWhatItCannotAsk) {
  Sending s;
  EXPECT_EQ(s.check(), fixture::validation("Factura nu are un upload ID ANAF."));
  EXPECT_EQ(s.t().call_text("anaf_check_invoice_status", {{"companyId", "c-2"}, {"invoiceId", "i-1"}, {"testMode", true}}),
            fixture::validation("Factura nu aparține companiei selectate."));
  EXPECT_EQ(s.check("nope"), fixture::kNotFound);
  // A draft that still carries an upload id is asked and stays a draft.
  ASSERT_EQ(s.submit(), json_text("3828"));
  exec(s.t(), "UPDATE invoices SET status = 'DRAFT' WHERE id = 'i-1'");
  EXPECT_EQ(s.check(), json_text("ok"));
  EXPECT_EQ(s.status(), "DRAFT");
}

// ---- the SPV inbox ----------------------------------------------------------

TEST(AnafSpvInbox, ListsTheMessagesWithTheirCategories) {
  Sending s;
  s.anaf.add_message(kCui, "Somatie de plata", {{"a.xml", "<x/>"}}, std::string("77"), std::string("Somație"));
  s.anaf.add_message(kCui, "RECIPISA FACTURA", {{"a.xml", "<x/>"}});
  s.anaf.add_message(kCui, "notificare", {{"a.xml", "<x/>"}});
  s.anaf.add_message(kCui, "MESAJ", {{"a.xml", "<x/>"}});
  s.anaf.push(Endpoint::SpvList, Reply::unauthorized());  // refreshed once, listed again
  const auto reply = s.t().call("anaf_list_spv_inbox", {{"companyId", "c-1"}, {"days", 1000}, {"testMode", true}});
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  std::vector<std::string> cats;
  for (const auto& m : reply.value) cats.push_back(m["category"].get<std::string>());
  EXPECT_EQ(cats, (std::vector<std::string>{"somatie", "recipisa", "notificare", "altele"}));
  EXPECT_EQ(reply.value[0]["idSolicitare"], "77");
  EXPECT_TRUE(reply.value[1]["idSolicitare"].is_null());
  EXPECT_TRUE(reply.value[1]["detalii"].is_null());
  const auto asked = s.anaf.requests_to(Endpoint::SpvList);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].params.at("zile"), "60");
  EXPECT_EQ(asked[1].params.at("cif"), kCui);

  s.t().call("anaf_list_spv_inbox", {{"companyId", "c-1"}, {"days", 0}, {"testMode", false}});
  EXPECT_EQ(s.anaf.requests_to(Endpoint::SpvList).back().params.at("zile"), "1");
  s.anaf.push(Endpoint::SpvList, Reply::server_error(503));
  EXPECT_EQ(s.t().call_text("anaf_list_spv_inbox", {{"companyId", "c-1"}, {"days", 7}, {"testMode", false}}),
            other("Eroare comunicare ANAF SPV (503 Service Unavailable). Reîncercați sau contactați suportul."));
}

}  // namespace
