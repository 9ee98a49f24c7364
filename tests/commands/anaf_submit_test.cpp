// Sending invoices to e-Factura through the dispatcher against the local fake
// ANAF: the whole road (rows, archive file, history, audit, event, OS notice),
// the exactly-once rules for every kind of outcome, the reconciliation of an
// unconfirmed upload with the SPV list, the status command and the SPV inbox.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include <openssl/sha.h>

#include "anaf/client.h"
#include "anaf/reconcile.h"
#include "anaf/spv_api.h"
#include "anaf/status.h"
#include "background/poll.h"
#include "db/settings.h"
#include "anaf/submit.h"
#include "anaf/token_keychain.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"
#include "platform/fakes.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using tavorin::fixture::slurp;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using Reply = fakes::FakeAnaf::Reply;
using Endpoint = fakes::FakeAnaf::Endpoint;

namespace {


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
constexpr const char* kDigits = "12345674";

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
    books::CompanyOptions alfa;
    alfa.cui = kCui;
    alfa.name = "Alfa Software SRL";
    ids_["c-1"] = books::make_company(t(), alfa);
    books::CompanyOptions gama;
    gama.cui = "RO1000017";
    gama.name = "Gama SRL";
    ids_["c-2"] = books::make_company(t(), gama);
    auto k = t().call("create_contact", {{"input",
                                          {{"companyId", id("c-1")},
                                           {"contactType", "CUSTOMER"},
                                           {"cui", "RO18547290"},
                                           {"legalName", "Beta Comerț SA"},
                                           {"vatPayer", true},
                                           {"address", "Bd. Independenței 12"},
                                           {"city", "Iași"},
                                           {"county", "Iași"},
                                           {"country", "RO"}}}});
    if (!k.ok) throw std::runtime_error(compact(k.value));
    ids_["k-1"] = k.value["id"];
    // The company's numbering continues at 7.
    auto n = t().call("update_company", {{"id", id("c-1")}, {"input", {{"nextInvoiceNumber", 7}}}});
    if (!n.ok) throw std::runtime_error(compact(n.value));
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
  // The program's id of what the tests name "c-1", "c-2" (companies), "k-1"
  // (the customer), "i-1", "i-2" (invoices); any other name as it is.
  std::string id(const std::string& name) const {
    auto it = ids_.find(name);
    return it == ids_.end() ? name : it->second;
  }
  std::map<std::string, std::string> ids_;
  std::int64_t now() { return to_unix(t().clock().now()); }
  void sign_in_anaf(const std::string& access, std::int64_t expires_at) {
    anaf::store_token_bundle({access, "seed-ref-1", expires_at}, id("c-1"));
    anaf.accept_refresh_token("seed-ref-1");
  }
  // A draft of the customer with one line, named `name`; the company's
  // counter gives it `number` (the next one: 7, then 8).
  void invoice(const std::string& name, int number, const std::string& date = "2026-12-15",
               const std::string& series = "FCT") {
    auto r = t().call("create_invoice_draft",
                      {{"input",
                        {{"companyId", id("c-1")}, {"contactId", id("k-1")}, {"series", series}, {"issueDate", date},
                         {"dueDate", "2027-01-14"}, {"paymentMeansCode", "42"},
                         {"lines", {{{"name", "Servicii"}, {"quantity", 1}, {"unit", "buc"}, {"unitPrice", 100},
                                     {"vatRate", 21}, {"vatCategory", "S"}}}}}}});
    if (!r.ok) throw std::runtime_error(compact(r.value));
    if (r.value["number"] != number)
      throw std::runtime_error("invoice " + name + " did not take number " + std::to_string(number));
    ids_[name] = r.value["id"];
  }
  std::string submit(const std::string& id = "i-1", const std::string& company = "c-1") {
    return t().call_text("anaf_submit_invoice", {{"companyId", this->id(company)}, {"invoiceId", this->id(id)}, {"testMode", true}});
  }
  std::string check(const std::string& id = "i-1") {
    return t().call_text("anaf_check_invoice_status", {{"companyId", this->id("c-1")}, {"invoiceId", this->id(id)}, {"testMode", true}});
  }
  std::string status(const std::string& id = "i-1") {
    return q_text(t(), "SELECT status FROM invoices WHERE id = '" + this->id(id) + "'");
  }
  bool marked(const std::string& id = "i-1") {
    return q_int(t(), "SELECT anaf_upload_started_at IS NOT NULL FROM invoices WHERE id = '" + this->id(id) + "'") == 1;
  }
  std::int64_t poll() {
    return background::poll_submitted_for_company(t().app(), t().pool(), id("c-1"), *t().state().token_refresh_lock, false);
  }
  std::string history(const std::string& id = "i-1") {
    return q_text(t(), "SELECT group_concat(event_type || ': ' || message, ' | ') FROM (SELECT * FROM invoice_events "
                       "WHERE invoice_id = '" + this->id(id) + "' ORDER BY created_at, rowid)");
  }
  std::int64_t events(const std::string& type, const std::string& id = "i-1") {
    return q_int(t(), "SELECT COUNT(*) FROM invoice_events WHERE invoice_id = '" + this->id(id) + "' AND event_type = '" + type +
                          "'");
  }
};

TEST(AnafSubmit, ASuccessfulUploadIsArchivedRecordedAndAnnounced) {
  Sending s;
  // A moved archive holds what is sent as well: the backup and the integrity check look there.
  db::put_setting(s.t().pool(), "archive_path_override", (s.t().dir() / "elsewhere").string());
  auto sub = s.t().app().events().subscribe();
  EXPECT_EQ(s.submit(), json_text("3828"));

  EXPECT_EQ(s.status(), "SUBMITTED");
  EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = '" + s.id("i-1") + "'"), "3828");
  EXPECT_EQ(q_int(s.t(), "SELECT anaf_submitted_at FROM invoices WHERE id = '" + s.id("i-1") + "'"), s.now());
  const auto file = s.t().dir() / "elsewhere" / "sent" / kCui / "2026" / "FCT-0007" / "invoice.xml";
  EXPECT_EQ(q_text(s.t(), "SELECT xml_path FROM invoices WHERE id = '" + s.id("i-1") + "'"), file.string());
  EXPECT_FALSE(std::filesystem::exists(s.t().dir() / "archive"));
  const std::string bytes = slurp(file);
  // The archive is private like the rest of the data: every folder of the chain, and the file.
  for (auto p = file.parent_path(); p != s.t().dir(); p = p.parent_path())
    EXPECT_EQ(fixture::mode_of(p), 0700) << p;
  EXPECT_EQ(fixture::mode_of(file), 0600);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file).concat(".part")));
  ASSERT_EQ(s.anaf.uploads().size(), 1u);
  EXPECT_EQ(s.anaf.uploads()[0].xml, bytes);  // what was sent is what was kept, byte for byte
  EXPECT_EQ(s.anaf.uploads()[0].cif, kDigits);  // the service takes the code without "RO"
  EXPECT_EQ(q_text(s.t(), "SELECT xml_sha256 FROM invoices WHERE id = '" + s.id("i-1") + "'"), sha256_hex(bytes));
  EXPECT_EQ(q_int(s.t(), "SELECT xml_size FROM invoices WHERE id = '" + s.id("i-1") + "'"), static_cast<std::int64_t>(bytes.size()));

  EXPECT_EQ(q_text(s.t(), "SELECT message FROM invoice_events WHERE event_type = 'SUBMITTED_TO_ANAF'"),
            "Factură trimisă la ANAF. Index încărcare: 3828");
  EXPECT_EQ(q_text(s.t(), "SELECT metadata FROM audit_log WHERE action = 'invoice_submitted_anaf' AND entity_id = '" + s.id("i-1") + "' "
                          "AND company_id = '" + s.id("c-1") + "'"),
            "3828");
  auto ev = sub->next(std::chrono::milliseconds(500));
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->name, "invoice_status_changed");
  EXPECT_EQ(ev->payload.dump(), R"({"invoiceId":")" + s.id("i-1") + R"(","newStatus":"SUBMITTED"})");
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
      {"401 twice", {{Reply::unauthorized(), 2}}, "DRAFT", false, other(anaf::kSignedOut), 2},
      {"400 with the service's JSON message",
       {{Reply::json(400, R"({"timestamp":"16-12-2026 11:00:00","status":400,"error":"Bad Request","message":"Fisierul transmis depaseste dimensiunea admisa"})"), 1}},
       "DRAFT", false, other("Eroare ANAF: Fisierul transmis depaseste dimensiunea admisa"), 1},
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
    EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = '" + s.id("i-1") + "'"), "NULL");
    // The archived XML stays whatever happened: it is what was (or may have been) sent.
    EXPECT_NE(q_text(s.t(), "SELECT xml_path FROM invoices WHERE id = '" + s.id("i-1") + "'"), "NULL");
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
  EXPECT_EQ(anaf::load_token_bundle(s.id("c-1"))->access_token, s.anaf.last_access_token());
}

TEST(AnafSubmit, ARefusalNamingAnEarlierFilingAdoptsItsIndex) {
  Sending s;
  s.anaf.push(Endpoint::Upload,
              Reply::xml(200, R"(<?xml version="1.0" encoding="UTF-8"?><header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" ExecutionStatus="1"><Errors )"
                              R"(errorMessage="Factura cu numarul FCT-0007 a mai fost transmisa anterior cu index=5001"/></header>)"));
  EXPECT_EQ(s.submit(), json_text("5001"));
  EXPECT_EQ(s.status(), "SUBMITTED");
  EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = '" + s.id("i-1") + "'"), "5001");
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
    EXPECT_EQ(s.submit("i-1", "c-2"), R"({"kind":"NotFound","message":"Înregistrare inexistentă"})");
    EXPECT_EQ(s.submit("nope"), fixture::validation(anaf::kNotDraft));
    for (const char* to : {"QUEUED", "VALIDATED"})  // marked validated by the user
      ASSERT_TRUE(s.t().call("set_invoice_status", {{"id", s.id("i-1")}, {"companyId", s.id("c-1")}, {"status", to}}).ok);
    EXPECT_EQ(s.submit(), fixture::validation(anaf::kNotDraft));
    EXPECT_EQ(s.status(), "VALIDATED");
  }
  {  // no tokens: DRAFT again, the archived XML stays
    Sending s;
    anaf::delete_token_bundle(s.id("c-1"));
    EXPECT_NE(s.submit().find(R"("kind":"Other")"), std::string::npos);
    EXPECT_EQ(s.status(), "DRAFT");
    EXPECT_FALSE(s.marked());
    EXPECT_TRUE(std::filesystem::exists(q_text(s.t(), "SELECT xml_path FROM invoices WHERE id = '" + s.id("i-1") + "'")));
    EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 0);
  }
  {  // rule errors: DRAFT, no file, no upload
    Sending s;
    // The draft goes to a customer without a fiscal code or an address.
    auto bare = s.t().call("create_contact", {{"input", {{"companyId", s.id("c-1")}, {"contactType", "CUSTOMER"},
                                                         {"legalName", "Fără Adresă SRL"}}}});
    ASSERT_TRUE(bare.ok) << bare.value;
    auto in = s.t().call("get_invoice", {{"id", s.id("i-1")}, {"companyId", s.id("c-1")}});
    ASSERT_TRUE(in.ok);
    ASSERT_TRUE(s.t().call("update_invoice_draft",
                           {{"id", s.id("i-1")}, {"companyId", s.id("c-1")},
                            {"input", {{"companyId", s.id("c-1")}, {"contactId", bare.value["id"]}, {"series", "FCT"},
                                       {"issueDate", "2026-12-15"}, {"dueDate", "2027-01-14"}, {"paymentMeansCode", "42"},
                                       {"lines", {{{"name", "Servicii"}, {"quantity", 1}, {"unit", "buc"},
                                                   {"unitPrice", 100}, {"vatRate", 21}, {"vatCategory", "S"}}}}}}})
                    .ok);
    const std::string answer = s.submit();
    EXPECT_EQ(answer.rfind(R"({"kind":"Validation","message":"Date invalide: [BR-RO-016] )", 0), 0u) << answer;
    EXPECT_EQ(s.status(), "DRAFT");
    EXPECT_EQ(q_text(s.t(), "SELECT xml_path FROM invoices WHERE id = '" + s.id("i-1") + "'"), "NULL");
    EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 0);
  }
}

TEST(AnafSubmit, TheArchiveFolderKeepsOnlyTheLettersDigitsAndMarksOfTheNumber) {
  Sending s;
  exec(s.t(), "UPDATE invoices SET full_number = 'FCT/2026 0007' WHERE id = '" + s.id("i-1") + "'");
  EXPECT_EQ(s.submit(), json_text("3828"));
  EXPECT_EQ(q_text(s.t(), "SELECT xml_path FROM invoices WHERE id = '" + s.id("i-1") + "'"),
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

  const auto results = anaf::reconcile_company(s.t().app(), s.t().pool(), *s.t().state().token_refresh_lock, s.id("c-1"), true);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].outcome, anaf::ReconcileOutcome::Matched);
  EXPECT_EQ(results[0].upload_id, std::optional<std::string>("3828"));
  EXPECT_EQ(results[1].outcome, anaf::ReconcileOutcome::Pending);
  EXPECT_FALSE(results[1].overdue);
  EXPECT_EQ(s.status(), "SUBMITTED");
  EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = '" + s.id("i-1") + "'"), "3828");
  EXPECT_EQ(s.events("SUBMITTED_TO_ANAF"), 1);
  EXPECT_EQ(s.status("i-2"), "QUEUED");
  EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 1);  // nothing here uploads
  EXPECT_EQ(s.anaf.upload_count("FCT-0008"), 1);
  for (const auto& r : s.anaf.requests_to(Endpoint::ListPaged)) EXPECT_EQ(r.params.at("filtru"), "T");
}

// An upload answer that says "filed" but names an index outside the service's
// form: the authority did file it, nothing of the answer is stored, the
// invoice waits as an unknown outcome and the SPV list settles it with the
// index the authority really gave; it is never sent twice.
TEST(AnafReconcile, AFiledAnswerWithAnIndexOutOfFormIsSettledFromTheSpvAndNeverStored) {
  const std::string header = R"(<header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" ExecutionStatus="0" )";
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"a path", header + R"(index_incarcare="../../x"/>)"},
      {"a number no index has", header + R"(index_incarcare="1e400"/>)"},
      {"5 MiB of digits", header + "index_incarcare=\"" + std::string(5u << 20, '7') + "\"/>"},
      {"an entity of a DOCTYPE",
       R"(<?xml version="1.0"?><!DOCTYPE header [<!ENTITY idx "4242">]>)" + header + R"(index_incarcare="&idx;"/>)"},
      {"a leading zero", header + R"(index_incarcare="03828"/>)"},
      {"json with a path", R"({"dateResponse":{"index_incarcare":"../../x"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sending s;
    Reply filed = Reply::xml(200, c.body);
    filed.perform = true;  // the authority files it, then answers this
    s.anaf.push(Endpoint::Upload, filed);
    EXPECT_EQ(s.submit(), other(anaf::kUploadUnconfirmed));
    EXPECT_EQ(s.status(), "QUEUED");
    EXPECT_TRUE(s.marked());
    EXPECT_EQ(q_text(s.t(), "SELECT COALESCE(anaf_upload_id, 'NULL') FROM invoices WHERE id = '" + s.id("i-1") + "'"), "NULL");
    EXPECT_EQ(s.events("SUBMITTED_TO_ANAF"), 0);

    EXPECT_EQ(s.check(), json_text("Trimitere confirmată în SPV. Index încărcare: 3828"));
    EXPECT_EQ(s.status(), "SUBMITTED");
    EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = '" + s.id("i-1") + "'"), "3828");
    // Its fate can be learned: the status check that follows works.
    EXPECT_EQ(s.check(), json_text("ok"));
    EXPECT_EQ(s.status(), "VALIDATED");
    EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 1);
  }
}

// A status answer whose download id or index is outside the forms is not
// taken: the invoice stays as it was and nothing of the answer is stored.
TEST(AnafCheckStatus, AStatusAnswerOutOfFormChangesNothing) {
  const std::string ns = R"(<header xmlns="mfp:anaf:dgti:efactura:stareMesajFactura:v1" )";
  for (const std::string& body : {ns + R"(stare="ok" id_descarcare="../../x"/>)",
                                 ns + R"(stare="ok" id_descarcare=")" + std::string(1u << 20, '9') + "\"/>",
                                 ns + R"(stare="ok" index_incarcare="3828; DROP"/>)",
                                 ns + R"(stare="acceptat oricum"/>)",
                                 R"(<!DOCTYPE h [<!ENTITY d "77">]>)" + ns + R"(stare="ok" id_descarcare="&d;"/>)"}) {
    SCOPED_TRACE(body.substr(0, 120));
    Sending s;
    ASSERT_EQ(s.submit(), json_text("3828"));
    s.anaf.push(Endpoint::Status, Reply::xml(200, body));
    const std::string answer = s.check();
    EXPECT_NE(answer.find("Răspuns ANAF invalid la interogarea stării"), std::string::npos) << answer;
    EXPECT_EQ(s.status(), "SUBMITTED");
    EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = '" + s.id("i-1") + "'"), "3828");
    // The next sound answer settles it.
    EXPECT_EQ(s.check(), json_text("ok"));
    EXPECT_EQ(s.status(), "VALIDATED");
  }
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
  auto r = anaf::reconcile_unconfirmed_upload(s.t().app(), s.t().pool(), *s.t().state().token_refresh_lock, s.id("i-1"), true);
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
  EXPECT_EQ(q_text(s.t(), "SELECT anaf_index FROM invoices WHERE id = '" + s.id("i-1") + "'"), ok_download);
  EXPECT_EQ(s.check(), json_text("ok"));  // again: nothing changes

  EXPECT_EQ(s.check("i-2"), json_text("nok"));
  EXPECT_EQ(s.status("i-2"), "REJECTED");
  EXPECT_NE(q_text(s.t(), "SELECT rejection_reason FROM invoices WHERE id = '" + s.id("i-2") + "'").find("Factura nu respecta schema"),
            std::string::npos);
  EXPECT_FALSE(s.anaf.requests_to(Endpoint::Download).empty());
}

TEST(AnafCheckStatus, RefusesWhatItCannotAsk) {
  Sending s;
  EXPECT_EQ(s.check(), fixture::validation("Factura nu are un upload ID ANAF."));
  EXPECT_EQ(s.t().call_text("anaf_check_invoice_status", {{"companyId", s.id("c-2")}, {"invoiceId", s.id("i-1")}, {"testMode", true}}),
            fixture::validation("Factura nu aparține companiei selectate."));
  EXPECT_EQ(s.check("nope"), fixture::kNotFound);
  // A draft that still carries an upload id is asked and stays a draft.
  ASSERT_EQ(s.submit(), json_text("3828"));
  exec(s.t(), "UPDATE invoices SET status = 'DRAFT' WHERE id = '" + s.id("i-1") + "'");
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
  const auto reply = s.t().call("anaf_list_spv_inbox", {{"companyId", s.id("c-1")}, {"days", 1000}, {"testMode", true}});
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
  EXPECT_EQ(asked[1].params.at("cif"), kDigits);

  s.t().call("anaf_list_spv_inbox", {{"companyId", s.id("c-1")}, {"days", 0}, {"testMode", false}});
  EXPECT_EQ(s.anaf.requests_to(Endpoint::SpvList).back().params.at("zile"), "1");
  s.anaf.push(Endpoint::SpvList, Reply::server_error(503));
  EXPECT_EQ(s.t().call_text("anaf_list_spv_inbox", {{"companyId", s.id("c-1")}, {"days", 7}, {"testMode", false}}),
            other("Eroare comunicare ANAF SPV (503 Service Unavailable). Reîncercați sau contactați suportul."));
}

// ---- the service's own forms -----------------------------------------------

TEST(AnafServiceForms, EveryRequestCarriesTheNumericCifAndTheFakeRefusesAnyOther) {
  Sending s;
  auto lost = Reply::server_error(500);
  lost.perform = true;
  s.anaf.push(Endpoint::Upload, lost);
  EXPECT_EQ(s.submit(), other(anaf::kUploadUnconfirmed));
  anaf::reconcile_company(s.t().app(), s.t().pool(), *s.t().state().token_refresh_lock, s.id("c-1"), true);
  EXPECT_EQ(s.status(), "SUBMITTED");
  ASSERT_TRUE(s.t().call("anaf_list_spv_inbox", {{"companyId", s.id("c-1")}, {"days", 7}, {"testMode", true}}).ok);
  int asked = 0;
  for (const auto& r : s.anaf.requests())
    if (r.params.count("cif")) {
      ++asked;
      EXPECT_EQ(r.params.at("cif"), kDigits) << r.path;
    }
  EXPECT_GE(asked, 3);  // upload, the sent list, the inbox
  EXPECT_EQ(anaf::query_cif(" ro 12345674 "), kDigits);

  // The fake answers a code with its prefix as the service does.
  const anaf::AnafClient client = anaf::new_anaf_client(true);
  anaf::ReplyPolicy pol;
  auto ex = anaf::send_with_retries(
      client, {"GET", client.base_url + "/FCTEL/rest/listaMesajeFactura?zile=1&cif=RO12345674", {}, {}}, "tok-1", pol);
  ASSERT_TRUE(ex.ok());
  const auto listed = anaf::parse_messages_reply(ex.response->body);
  ASSERT_FALSE(listed.ok());
  EXPECT_NE(listed.error().find("CIF introdus= RO12345674 nu este un numar"), std::string::npos) << listed.error();
}

// The real service takes a repeated upload under a new index and rejects it
// later, naming the earlier filing: the invoice takes that filing's index and
// state, through the status command and through the poll alike.
TEST(AnafServiceForms, ADuplicateRejectedLaterAdoptsTheEarlierFiling) {
  for (const bool by_poll : {false, true}) {
    SCOPED_TRACE(by_poll ? "poll" : "status command");
    Sending s;
    s.anaf.set_duplicates(fakes::FakeAnaf::Duplicates::RejectLater);
    ASSERT_EQ(s.submit(), json_text("3828"));
    // The filing is forgotten (a restored backup): the invoice is a draft again and sent once more.
    exec(s.t(), "UPDATE invoices SET status = 'DRAFT', anaf_upload_id = NULL, anaf_upload_started_at = NULL "
                "WHERE id = '" + s.id("i-1") + "'");
    ASSERT_EQ(s.submit(), json_text("3829"));
    if (by_poll)
      EXPECT_EQ(s.poll(), 1);
    else
      EXPECT_EQ(s.check(), json_text("ok"));
    EXPECT_EQ(s.status(), "VALIDATED");
    EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = '" + s.id("i-1") + "'"), "3828");
    EXPECT_EQ(q_text(s.t(), "SELECT anaf_index FROM invoices WHERE id = '" + s.id("i-1") + "'"), s.anaf.uploads()[0].download_id);
    EXPECT_EQ(q_text(s.t(), "SELECT rejection_reason FROM invoices WHERE id = '" + s.id("i-1") + "'"), "NULL");
    const std::string h = s.history();
    EXPECT_NE(h.find("DUPLICATE_ADOPTED: ANAF a refuzat copia trimisă (Index încărcare: 3829) ca duplicat al trimiterii "
                     "anterioare (Index încărcare: 3828)"),
              std::string::npos)
        << h;
  }
  {  // A notice naming an index another invoice holds is not followed: rejected.
    Sending s;
    s.invoice("i-2", 8);
    ASSERT_EQ(s.submit("i-2"), json_text("3828"));
    ASSERT_EQ(s.submit(), json_text("3829"));
    s.anaf.set_state("3829", "nok", {"Factura a mai fost transmisa anterior cu index=3828"});
    EXPECT_EQ(s.check(), json_text("nok"));
    EXPECT_EQ(s.status(), "REJECTED");
    EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = '" + s.id("i-1") + "'"), "3829");
  }
}

TEST(AnafServiceForms, ARejectedInvoiceIsReopenedCorrectedAndSentAgain) {
  Sending s;
  ASSERT_EQ(s.submit(), json_text("3828"));
  s.anaf.set_state("3828", "nok", {"E-BR-RO-100: Adresa cumparatorului lipseste"});
  EXPECT_EQ(s.poll(), 1);
  ASSERT_EQ(s.status(), "REJECTED");

  auto sub = s.t().app().events().subscribe();
  const Json args{{"companyId", s.id("c-1")}, {"invoiceId", s.id("i-1")}};
  EXPECT_EQ(s.t().call_text("anaf_reopen_rejected_invoice", args), json_text("DRAFT"));
  EXPECT_EQ(s.status(), "DRAFT");
  EXPECT_EQ(q_text(s.t(), "SELECT full_number || ' ' || issue_date || ' ' || quote(anaf_upload_id) || ' ' || "
                          "quote(rejection_reason) FROM invoices WHERE id = '" + s.id("i-1") + "'"),
            "FCT-0007 2026-12-15 NULL NULL");
  EXPECT_EQ(q_int(s.t(), "SELECT COUNT(*) FROM audit_log WHERE action = 'invoice_reopened_after_rejection' AND "
                         "entity_id = '" + s.id("i-1") + "' AND company_id = '" + s.id("c-1") + "'"),
            1);
  auto ev = sub->next(std::chrono::milliseconds(500));
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->payload.dump(), R"({"invoiceId":")" + s.id("i-1") + R"(","newStatus":"DRAFT","reason":"reopened"})");
  // Only a rejected one, and never twice.
  EXPECT_EQ(s.t().call_text("anaf_reopen_rejected_invoice", args),
            fixture::validation("Doar o factură respinsă de ANAF poate fi readusă la ciornă (status curent: DRAFT)."));

  // Corrected, sent again under the same number and date, validated by the poll.
  ASSERT_TRUE(s.t().call("update_contact", {{"id", s.id("k-1")}, {"companyId", s.id("c-1")},
                                             {"input", {{"address", "Bd. Independenței 14"}}}}).ok);
  ASSERT_EQ(s.submit(), json_text("3829"));
  EXPECT_EQ(s.poll(), 1);
  EXPECT_EQ(s.status(), "VALIDATED");
  EXPECT_EQ(q_text(s.t(), "SELECT anaf_upload_id FROM invoices WHERE id = '" + s.id("i-1") + "'"), "3829");
  const std::string h = s.history();
  EXPECT_NE(h.find("Index încărcare: 3828"), std::string::npos) << h;
  EXPECT_NE(h.find("Index încărcare respins: 3828"), std::string::npos) << h;
  EXPECT_NE(h.find("Index încărcare: 3829"), std::string::npos) << h;
  EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 2);
}

TEST(AnafServiceForms, ALockedMonthKeepsARejectedInvoiceAsItIs) {
  Sending s;
  ASSERT_EQ(s.submit(), json_text("3828"));
  s.anaf.set_state("3828", "nok", {"E-SCHEMA"});
  ASSERT_EQ(s.check(), json_text("nok"));
  ASSERT_TRUE(s.t().call("lock_period", {{"companyId", s.id("c-1")}, {"period", "2026-12"}, {"note", nullptr}}).ok);
  const std::string answer =
      s.t().call_text("anaf_reopen_rejected_invoice", {{"companyId", s.id("c-1")}, {"invoiceId", s.id("i-1")}});
  EXPECT_NE(answer.find("Perioada decembrie 2026 este blocată"), std::string::npos) << answer;
  EXPECT_EQ(s.status(), "REJECTED");
}

TEST(AnafServiceForms, AFailedArchiveReturnsTheClaimAndTheResendFilesOnce) {
  Sending s;
  // A file where the company's archive folder should be: the folder cannot be made.
  std::filesystem::create_directories(s.t().dir() / "archive" / "sent");
  { std::ofstream(s.t().dir() / "archive" / "sent" / kCui) << "x"; }
  const std::string answer = s.submit();
  EXPECT_EQ(answer.rfind(R"({"kind":"Other","message":"Factura nu a fost trimisă: Nu s-a putut crea dosarul arhivei: )", 0), 0u)
      << answer;
  EXPECT_EQ(s.status(), "DRAFT");
  EXPECT_FALSE(s.marked());
  EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 0);

  std::filesystem::remove(s.t().dir() / "archive" / "sent" / kCui);
  EXPECT_EQ(s.submit(), json_text("3828"));
  EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 1);
}

TEST(AnafServiceForms, OtherStatesAndTheEnvironmentOfTheUpload) {
  Sending s;
  ASSERT_EQ(s.submit(), json_text("3828"));
  EXPECT_EQ(q_text(s.t(), "SELECT anaf_environment FROM invoices WHERE id = '" + s.id("i-1") + "'"), "test");
  s.anaf.set_state("3828", "XML cu erori nepreluat de sistem");
  // Asked with the production setting: the upload went to the test service and is asked there.
  EXPECT_EQ(s.t().call_text("anaf_check_invoice_status", {{"companyId", s.id("c-1")}, {"invoiceId", s.id("i-1")}, {"testMode", false}}),
            json_text("XML cu erori nepreluat de sistem"));
  EXPECT_EQ(s.anaf.requests_to(Endpoint::Status).back().path, "/test/FCTEL/rest/stareMesaj");
  EXPECT_EQ(s.status(), "REJECTED");
  EXPECT_EQ(q_text(s.t(), "SELECT rejection_reason FROM invoices WHERE id = '" + s.id("i-1") + "'"), "XML cu erori nepreluat de sistem");

  // An unconfirmed upload to the test service is reconciled there, whatever the caller's setting.
  s.invoice("i-2", 8);
  auto lost = Reply::server_error(500);
  lost.perform = true;
  s.anaf.push(Endpoint::Upload, lost);
  EXPECT_EQ(s.submit("i-2"), other(anaf::kUploadUnconfirmed));
  const auto r = anaf::reconcile_company(s.t().app(), s.t().pool(), *s.t().state().token_refresh_lock, s.id("c-1"), false);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].outcome, anaf::ReconcileOutcome::Matched);
  for (const auto& q : s.anaf.requests_to(Endpoint::ListPaged)) EXPECT_EQ(q.path.rfind("/test/", 0), 0u) << q.path;
}

// The list window ends at the request's own time and starts within the 60
// days the service accepts; a mark older than that is released once a
// complete listing does not show it.
TEST(AnafServiceForms, ListWindowsStayWithinWhatTheServiceAccepts) {
  Sending s;
  s.anaf.push(Endpoint::Upload, Reply::server_error(500));
  EXPECT_EQ(s.submit(), other(anaf::kUploadUnconfirmed));
  s.t().advance(std::chrono::hours(24 * 70));
  s.t().sign_in("admin");
  anaf::store_token_bundle({"tok-9", "seed-ref-1", s.now() + 3600}, s.id("c-1"));
  const auto r = anaf::reconcile_company(s.t().app(), s.t().pool(), *s.t().state().token_refresh_lock, s.id("c-1"), true);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].outcome, anaf::ReconcileOutcome::Released) << r[0].error.value_or("");
  const auto asked = s.anaf.requests_to(Endpoint::ListPaged);
  ASSERT_FALSE(asked.empty());
  const std::int64_t now_ms = s.now() * 1000;
  for (const auto& q : asked) {
    EXPECT_EQ(std::stoll(q.params.at("endTime")), now_ms);
    EXPECT_EQ(std::stoll(q.params.at("startTime")), now_ms - anaf::kMaxListSpanMs);
  }

  // "The last 60 days" of a list stays inside the limit too.
  const anaf::AnafClient client = anaf::new_anaf_client(true);
  ASSERT_TRUE(anaf::list_messages(client, "tok-9", kCui, 60, anaf::MessageFilter::Received).ok());
  const auto last = s.anaf.requests_to(Endpoint::ListPaged).back();
  EXPECT_GE(std::stoll(last.params.at("startTime")), now_ms - 60LL * 86'400'000 + 60'000);
}

// The service limits downloads per message and status queries per upload a
// day: a message is read once across passes, the queries of one upload are
// spaced out.
TEST(AnafServiceForms, DailyLimitsAreNeverReached) {
  Sending s;
  s.anaf.set_daily_limits(40, 2);
  // An invoice sent from elsewhere lies in the SPV, and one upload of ours is unconfirmed.
  s.anaf.add_message(kCui, "FACTURA TRIMISA", {{"9001.xml", "<Invoice/>"}}, std::string("9001"));
  s.anaf.push(Endpoint::Upload, Reply::server_error(500));
  EXPECT_EQ(s.submit(), other(anaf::kUploadUnconfirmed));
  s.invoice("i-2", 8);
  ASSERT_EQ(s.submit("i-2"), json_text("3828"));  // the lost upload was never filed
  s.anaf.set_state("3828", "in prelucrare");
  for (int pass = 0; pass < 24 * 12; ++pass) {  // a day, a pass every 5 minutes
    s.poll();
    s.t().advance(std::chrono::minutes(5));
    anaf::store_token_bundle({"tok-1", "seed-ref-1", s.now() + 3600}, s.id("c-1"));
  }
  EXPECT_EQ(s.status("i-2"), "SUBMITTED");
  const int queries = s.anaf.status_queries("3828");
  EXPECT_GE(queries, 20);
  EXPECT_LE(queries, 31);
  const auto downloads = s.anaf.requests_to(Endpoint::Download);
  std::map<std::string, int> per;
  for (const auto& d : downloads) ++per[d.params.at("id")];
  EXPECT_FALSE(per.empty());
  for (const auto& [id, n] : per) EXPECT_EQ(n, 1) << id;
  EXPECT_EQ(s.status(), "QUEUED");  // still unconfirmed, and never sent again
  EXPECT_EQ(s.anaf.upload_count("FCT-0007"), 1);

  // After a download the upload still answers its state and stays listed.
  s.anaf.set_state("3828", "ok");
  s.t().advance(std::chrono::hours(6));
  anaf::store_token_bundle({"tok-1", "seed-ref-1", s.now() + 3600}, s.id("c-1"));
  s.poll();
  EXPECT_EQ(s.status("i-2"), "VALIDATED");
  const anaf::AnafClient client = anaf::new_anaf_client(true);
  ASSERT_TRUE(anaf::download_message(client, "tok-1", s.anaf.uploads().back().download_id).ok());
  const auto st = anaf::check_status(client, "tok-1", "3828");
  ASSERT_TRUE(st.ok()) << st.error();
  EXPECT_EQ(st->stare, "ok");
}

TEST(AnafServiceForms, TheFakeHonoursOnlyTheRefreshTokensItIssued) {
  Sending s;
  s.anaf.push(Endpoint::Upload, Reply::unauthorized());
  ASSERT_EQ(s.submit(), json_text("3828"));  // "seed-ref-1" is spent by the rotation
  const std::string rotated = s.anaf.last_refresh_token();
  EXPECT_EQ(anaf::load_token_bundle(s.id("c-1"))->refresh_token, rotated);
  EXPECT_EQ(s.anaf.requests_to(Endpoint::Token).back().params.at("token_content_type"), "jwt");
  s.invoice("i-2", 8);
  for (const char* spent : {"seed-ref-1", "never-issued"}) {
    SCOPED_TRACE(spent);
    anaf::store_token_bundle({"tok-x", spent, s.now() + 3600}, s.id("c-1"));
    s.anaf.push(Endpoint::Upload, Reply::unauthorized());
    EXPECT_EQ(s.submit("i-2"), other(anaf::kSignedOut));
    EXPECT_EQ(s.status("i-2"), "DRAFT");
  }
}

}  // namespace
