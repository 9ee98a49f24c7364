// e-Transport along the dispatcher against the local fake ANAF: the XML the
// authority receives, every kind of upload outcome and what it leaves in the
// register (exactly once), the settling of an unconfirmed upload through the
// authority's list, the status pass and the start-up step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "anaf/token_keychain.h"
#include "etransport/checks.h"
#include "etransport/etransport.h"
#include "etransport/etransport_api.h"
#include "etransport/etransport_xml.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"
#include "platform/fakes.h"
#include "state/hooks.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/file_hash.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using Reply = fakes::FakeAnaf::Reply;
using Endpoint = fakes::FakeAnaf::Endpoint;

namespace {

// A domestic transport (operation 30) that passes every check on the test
// clock's day (2026-12-15): tomorrow, between two addresses.
Json domestic() {
  // The declarant equals kCui, because a declaration naming another code is refused before it is
  // sent. The vehicle is spelled with a space and a dash on purpose, so that tests can see it
  // arrive as B123ABC. A new value is built on each call, so a test may change its copy freely.
  return Json::parse(R"({
    "codDeclarant": "RO12345674", "codTipOperatiune": "30",
    "goods": [{"codScopOperatiune": "101", "codTarifar": "1001", "denumireMarfa": "Grâu", "cantitate": 1000,
               "codUnitateMasura": "KGM", "greutateNeta": 1000, "greutateBruta": 1020, "valoareLeiFaraTva": 15000}],
    "partner": {"codTara": "RO", "cod": "18547290", "denumire": "Beta Comerț SA"},
    "transport": {"nrVehicul": "B 123-ABC", "codTaraOrgTransport": "RO", "codOrgTransport": "12345674",
                  "denumireOrgTransport": "Alfa Software SRL", "dataTransport": "2026-12-16"},
    "locStart": {"codJudet": 12, "denumireLocalitate": "Cluj-Napoca", "denumireStrada": "Str. Memorandumului"},
    "locFinal": {"codJudet": 22, "denumireLocalitate": "Iași", "denumireStrada": "Bd. Independenței"},
    "documents": [{"tipDocument": "20", "numarDocument": "FCT-0007", "dataDocument": "2026-12-15"}]})");
}

// Gives a test the parsed form, so that it can write the XML itself and compare hashes with the
// register.
etransport::EtransportDeclaration read(const Json& j) { return etransport::read_etransport_declaration(j); }

// Answers are compared as text, so the order of the keys here is part of what the tests check.
std::string other(const std::string& text) { return Json{{"kind", "Other"}, {"message", text}}.dump(); }

constexpr const char* kCui = "RO12345674";

// One complete world per instance: a fake authority, a credential store, the app, and a signed-in
// company holding a token. Environment variables and the credential store belong to the whole
// process, so use one instance at a time.
struct Sending {
  fakes::FakeAnaf anaf;
  std::shared_ptr<platform::RecordingCredentialStore> creds = std::make_shared<platform::RecordingCredentialStore>();
  // A pointer, so that the app can be built after the environment is set and ended before the
  // environment is cleared.
  std::unique_ptr<TestApp> owner;

  // Tests that lose an answer on purpose pass 400, so that the wait for the time limit stays
  // short.
  explicit Sending(int timeout_ms = 1500) {
    // The fake's addresses, the time limit and the credential store are all in place before the
    // app is built and the token is stored.
    anaf.apply_env();
    setenv("TAVORIN_ANAF_TIMEOUT_MS", std::to_string(timeout_ms).c_str(), 1);
    platform::set_credential_store(creds);
    owner = std::make_unique<TestApp>();
    t().sign_in("admin");
    books::CompanyOptions alfa;
    alfa.cui = kCui;
    alfa.name = "Alfa Software SRL";
    co = books::make_company(t(), alfa);
    // The access token is good for one hour of the test clock, so steps of 5 or 15 minutes still
    // find it valid and cause no refresh of their own.
    anaf::store_token_bundle({"tok-1", "seed-ref-1", now() + 3600}, co);
    // Lets the fake honour the refresh token, which the tests that answer 401 depend on.
    anaf.accept_refresh_token("seed-ref-1");
  }
  ~Sending() {
    // The app must end first, while the fake and its variables still exist. Left to the member
    // destructors, it would end after the variables were cleared.
    owner.reset();
    // Variables left set would point the next test in this process at a fake that is gone.
    for (const char* v : {"TAVORIN_ANAF_TIMEOUT_MS", "TAVORIN_ANAF_API_ROOT", "TAVORIN_ANAF_OAUTH_ROOT",
                          "TAVORIN_ANAF_SPVWS_ROOT", "TAVORIN_ANAF_CA_FILE", "TAVORIN_ANAF_DOMAIN"})
      unsetenv(v);
  }
  TestApp& t() { return *owner; }
  std::string co;  // the company, signed in to the fake ANAF
  // The test clock in Unix seconds, the unit of the register's time columns. It needs the app, so
  // it may be called only once owner is set.
  std::int64_t now() { return to_unix(t().clock().now()); }
  // Goes through the dispatcher and returns the raw answer, either the index and code or a kind
  // and message, so failures are compared in the same way as successes.
  std::string submit(const Json& decl = domestic(), bool test_mode = true) {
    return t().call_text("etransport_submit", {{"companyId", co}, {"declaration", decl}, {"testMode", test_mode}});
  }
  // States in order of creation, with the id deciding ties, such as "VALID,VALID". An empty
  // register gives "" and not NULL, because group_concat over no rows is NULL and COALESCE
  // replaces it.
  std::string states() {
    return q_text(t(), "SELECT COALESCE(group_concat(state, ','), '') FROM (SELECT state FROM etransport_declarations "
                       "ORDER BY created_at, id)");
  }
  std::int64_t rows() { return q_int(t(), "SELECT COUNT(*) FROM etransport_declarations"); }
  // Calls the status pass directly, with the app's own refresh lock. The result counts rows
  // adopted, released or asked about, so it can be 1 even though the state did not change; quota
  // reports that the authority's limit stopped the pass.
  std::int64_t pass(bool& quota) {
    return etransport::status_pass_for_company(t().app(), t().pool(), *t().state().token_refresh_lock, co, quota);
  }
  // For tests in which the quota plays no part; the flag is dropped.
  std::int64_t run_pass() {
    bool quota = false;
    return pass(quota);
  }
};

}  // namespace

TEST(EtransportSubmit, AnAcceptedUploadIsRecordedWithItsCodeAndTheTransportDatesValidity) {
  Sending s;
  const std::string answer = s.submit();
  // Stops here if nothing was uploaded, since the next line takes the first element.
  ASSERT_EQ(s.anaf.et_uploads().size(), 1u);
  const auto up = s.anaf.et_uploads()[0];
  // Index and code are generated by the fake, so the answer is compared with what the fake
  // recorded and not with constants.
  EXPECT_EQ(answer, Json({{"index_incarcare", up.index}, {"UIT", up.uit}}).dump());

  // The address takes the code without "RO"; the body is the document, sent as XML.
  const auto reqs = s.anaf.requests_to(Endpoint::EtUpload);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].path, "/test/ETRANSPORT/ws/v1/upload/ETRANSP/12345674/2");
  EXPECT_EQ(reqs[0].content_type, "application/xml");
  // The stored token went out as it was; a refresh would have put another one here.
  EXPECT_EQ(reqs[0].authorization, "Bearer tok-1");
  const std::string id = q_text(s.t(), "SELECT id FROM etransport_declarations");
  // No reference of the user's own: the row id goes as the reference the list echoes.
  EXPECT_EQ(up.ref_declarant, id);
  // The spaces and dashes of "B 123-ABC" are gone in the document, and the row below holds the
  // same spelling. Matching a list entry by vehicle relies on that.
  EXPECT_EQ(up.nr_veh, "B123ABC");

  // In SQLite a NULL operand makes the whole concatenation NULL, so this comparison also proves
  // that none of these columns is NULL.
  EXPECT_EQ(q_text(s.t(), "SELECT state || '|' || uit || '|' || index_incarcare || '|' || vehicle || '|' || test_mode || "
                          "'|' || ref_declarant || '|' || data_transport || '|' || partner_name FROM etransport_declarations"),
            "SUBMITTED|" + up.uit + "|" + up.index + "|B123ABC|1|" + id + "|2026-12-16|Beta Comerț SA");
  // Equality requires the test clock to stand still between the submission and this line.
  EXPECT_EQ(q_int(s.t(), "SELECT submitted_at FROM etransport_declarations"), s.now());
  // Five days from the declared transport date: valid through 20 December, to local midnight.
  EXPECT_EQ(q_int(s.t(), "SELECT expires_at FROM etransport_declarations"), 1797804000);  // 2026-12-21 00:00 +02:00
  // The hash covers the document without the row id that travels as its reference. The id is new
  // for each row, so a hash including it would differ between two submissions of the same
  // declaration.
  EXPECT_EQ(q_text(s.t(), "SELECT xml_sha256 FROM etransport_declarations"),
            support::sha256_hex(etransport::write_etransport_xml(read(domestic()))));

  // The same declaration again is refused before anything leaves, naming its code.
  EXPECT_EQ(s.submit(), Json({{"kind", "Conflict"},
                              {"message", "Conflict: Această declarație a fost deja transmisă (UIT " + up.uit +
                                              ") — nu o retrimiteți."}})
                            .dump());
  // The count is unchanged, so the refusal came from the register and not from the authority.
  EXPECT_EQ(s.anaf.et_upload_requests(), 1);
  // Production is another environment: the same document may go there.
  EXPECT_NE(s.submit(domestic(), false).find("index_incarcare"), std::string::npos);
  EXPECT_EQ(s.anaf.requests_to(Endpoint::EtUpload)[1].path, "/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345674/2");
}

TEST(EtransportSubmit, ValidityFollowsTheOperationAndTheTransportDate) {
  struct Case {
    const char* op;
    const char* date;
    std::int64_t expires;  // local midnight after the last valid day
  };
  // Operations 10 and 70 run fifteen days, 30 and 40 five, with the transport day as the first.
  // For 70 from 16 December that is 16 to 30 December, ending at the midnight that opens the 31st;
  // for 40 it is 16 to 20 December, ending as the 21st opens.
  const Case cases[] = {
      {"30", "2026-12-15", 1797717600},  // 2026-12-20 00:00 +02:00: five days, the transport day included
      {"30", "2026-12-18", 1797976800},  // 2026-12-23
      {"10", "2026-12-15", 1798581600},  // 2026-12-30: fifteen days for an intra-Community acquisition
      {" 70 ", "2026-12-16", 1798668000},
      {"40", "2026-12-16", 1797804000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.date);
    EXPECT_EQ(etransport::uit_expires_at(c.date, std::string(c.op) == " 70 " ? "70" : c.op), c.expires);
  }
}

// What each outcome of the upload leaves: the row, the reply, the uploads.
TEST(EtransportSubmit, OnlyOutcomesThatProveNothingWasFiledRemoveTheMark) {
  // One text serves every doubtful outcome: the user learns that the result is unknown, not that
  // sending failed.
  const std::string unconfirmed = other(etransport::kUnconfirmedText);
  struct Case {
    const char* name;
    // Replies with the number of times each is queued. The 503 is queued three times although one
    // upload is expected, so a wrong resend would meet another 503 and show in the count.
    std::vector<std::pair<Reply, int>> script;
    std::string answer;
    // An empty text means that no row is left, so the declaration may be sent again.
    const char* states;
    int uploads;
  };
  // The first four cases are explicit refusals, so the mark is removed. In the last four the
  // authority may have filed the declaration before the reply went wrong, so the row must stay;
  // removing it would allow a second filing.
  const std::vector<Case> cases = {
      {"refused with Errors",
       {{Reply::json(200, R"({"Errors":[{"message":"Primul"},{"errorMessage":"Al doilea"}],"ExecutionStatus":1})"), 1}},
       other("ANAF a respins declarația e-Transport: Primul; Al doilea"), "", 1},
      {"ExecutionStatus 1 alone",
       {{Reply::json(200, R"({"ExecutionStatus":1})"), 1}},
       other("ANAF a respins declarația e-Transport (ExecutionStatus=1)."), "", 1},
      {"400", {{Reply::json(400, "{}"), 1}}, other("Eroare comunicare ANAF e-Transport (400 Bad Request). Reîncercați."),
       "", 1},
      {"401 twice", {{Reply::unauthorized(), 2}}, other("ANAF_UNAUTHORIZED"), "", 2},
      {"503: never sent twice", {{Reply::server_error(503), 3}}, unconfirmed, "UNCONFIRMED", 1},
      {"an HTML page with 200", {{Reply::html(), 1}}, unconfirmed, "UNCONFIRMED", 1},
      {"no index", {{Reply::json(200, R"({"ExecutionStatus":0,"UIT":"X"})"), 1}}, unconfirmed, "UNCONFIRMED", 1},
      {"stalled past the time limit", {{Reply::stall(), 1}}, unconfirmed, "UNCONFIRMED", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new instance per case, so that no row, queued reply or upload count carries over.
    Sending s;
    for (const auto& [reply, times] : c.script) s.anaf.push(Endpoint::EtUpload, reply, times);
    EXPECT_EQ(s.submit(), c.answer);
    // Lets go of the stalled upload before this instance is torn down.
    s.anaf.release();
    EXPECT_EQ(s.states(), c.states);
    // A 401 is the one answer here followed by a second upload, since a refused token means the
    // document was not taken.
    EXPECT_EQ(s.anaf.et_upload_requests(), c.uploads);
  }
}

// Replies that say the declaration was taken but hold a UIT or an index
// outside the service's forms: the authority filed it, nothing of the reply
// is stored, the row waits for the list, which settles it with the filed
// values; it is never sent twice.
TEST(EtransportSubmit, AReplyOutsideTheServicesFormsIsSettledFromTheListAndNeverStored) {
  // Well formed, with correct check digits, so a body that uses it fails for its other field.
  // Changing the last digit to 7 is enough to break the check.
  const std::string uit = "3V0P0L0P0T3JUW46";
  // Bodies holding both an index and a UIT have a single defect, which shows that one bad field is
  // enough to store neither. The number 1e400 is beyond the range of a double.
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"a 5 MiB UIT", R"({"ExecutionStatus":0,"index_incarcare":5001,"UIT":")" + std::string(5u << 20, 'A') + R"("})"},
      {"an index that is a path", R"({"ExecutionStatus":0,"index_incarcare":"../../x","UIT":")" + uit + R"("})"},
      {"a UIT with markup", R"({"ExecutionStatus":0,"index_incarcare":5001,"UIT":"<img src=x onerror=alert(1)>"})"},
      {"an index of 1e400", R"({"ExecutionStatus":0,"index_incarcare":1e400,"UIT":")" + uit + R"("})"},
      {"ExecutionStatus as text", R"({"ExecutionStatus":"0","index_incarcare":5001,"UIT":")" + uit + R"("})"},
      {"a UIT whose check digits are wrong", R"({"ExecutionStatus":0,"index_incarcare":5001,"UIT":"3V0P0L0P0T3JUW47"})"},
      {"a negative index", R"({"ExecutionStatus":0,"index_incarcare":-5001})"},
      {"accepted without a UIT", R"({"ExecutionStatus":0,"index_incarcare":5001})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sending s;
    Reply filed = Reply::json(200, c.body);
    filed.perform = true;  // the authority files it, then answers this
    s.anaf.push(Endpoint::EtUpload, filed);
    EXPECT_EQ(s.submit(), other(etransport::kUnconfirmedText));
    // COALESCE is needed because a NULL uit would turn the whole text into NULL. The expected text
    // ends in a bar because the index is stored empty, not NULL.
    EXPECT_EQ(q_text(s.t(), "SELECT state || '|' || COALESCE(uit, 'NULL') || '|' || index_incarcare FROM "
                            "etransport_declarations"),
              "UNCONFIRMED|NULL|");
    // The clock has not moved since the upload: adopting a listed declaration needs no delay, only
    // releasing an unlisted one does.
    EXPECT_EQ(s.run_pass(), 1);
    // The expected values are those the fake filed, which are not the ones in the scripted reply.
    const auto up = s.anaf.et_uploads().at(0);
    EXPECT_EQ(q_text(s.t(), "SELECT state || '|' || uit || '|' || index_incarcare FROM etransport_declarations"),
              "SUBMITTED|" + up.uit + "|" + up.index);
    // After settling, the row blocks a repeat just as a normally accepted upload does, and the
    // message carries the settled code.
    EXPECT_EQ(s.submit(), Json({{"kind", "Conflict"},
                                {"message", "Conflict: Această declarație a fost deja transmisă (UIT " + up.uit +
                                                ") — nu o retrimiteți."}})
                              .dump());
    EXPECT_EQ(s.anaf.et_upload_requests(), 1);
  }
}

// The list is outside reading too: an entry of the row's reference whose UIT
// or index is not of the forms adopts nothing and releases nothing; a sound
// list later adopts it.
TEST(EtransportReconcile, AListedEntryOutsideTheFormsNeitherAdoptsNorReleasesTheRow) {
  Sending s(400);
  s.anaf.push(Endpoint::EtUpload, Reply::hold());  // filed, the answer lost
  EXPECT_EQ(s.submit(), other(etransport::kUnconfirmedText));
  s.anaf.release();
  // The scripted lists must carry this reference; otherwise the entries would simply belong to
  // another declaration.
  const std::string id = q_text(s.t(), "SELECT id FROM etransport_declarations");
  s.t().advance(std::chrono::minutes(6));  // past the release delay
  // Markup around a sound UIT, a path as the index, and a UIT given as a number and not as text.
  for (const std::string entry : {R"("uit":"<b>3V0P0L0P0T3JUW46</b>","id_incarcare":"5001")",
                                  R"("uit":"3V0P0L0P0T3JUW46","id_incarcare":"../../5001")",
                                  R"("uit":3,"id_incarcare":"5001")"}) {
    SCOPED_TRACE(entry);
    // Reference, operation, vehicle and date all match the row, so the form of the value is the
    // only ground for not adopting it.
    s.anaf.push(Endpoint::EtList,
                Reply::json(200, R"({"mesaje":[{)" + entry + R"(,"ref_decl":")" + id +
                                     R"(","tip_op":"30","nr_veh":"B123ABC","data_transp":"2026-12-16"}],"ExecutionStatus":0})"));
    // Zero here covers both halves of the rule. The release delay has passed, so a pass that
    // treated the bad entry as absent would have deleted the row and returned 1.
    EXPECT_EQ(s.run_pass(), 0);
    EXPECT_EQ(q_text(s.t(), "SELECT state || '|' || COALESCE(uit, 'NULL') || '|' || index_incarcare FROM "
                            "etransport_declarations"),
              "UNCONFIRMED|NULL|");
  }
  // The scripted lists are used up, so the fake answers with what it really filed.
  EXPECT_EQ(s.run_pass(), 1);  // the fake's own list
  EXPECT_EQ(s.states(), "SUBMITTED");
  EXPECT_EQ(q_text(s.t(), "SELECT uit FROM etransport_declarations"), s.anaf.et_uploads().at(0).uit);
  EXPECT_EQ(s.anaf.et_upload_requests(), 1);
}

// An index stored before replies were checked never reaches an address.
TEST(EtransportStatus, AStoredIndexOutsideItsFormIsNeverPutIntoTheStatusAddress) {
  Sending s;
  // Written straight into the table, because the reply reader would refuse such an index. The
  // times lie at the very start of the epoch, so the row cannot be passed over as recently sent.
  exec(s.t(), "INSERT INTO etransport_declarations (id, company_id, state, index_incarcare, vehicle, data_transport, "
              "created_at, submitted_at, ref_declarant, xml_sha256) VALUES ('e-1', '" + s.co + "', 'SUBMITTED', '../../x', "
              "'B123ABC', '2026-12-16', 1, 1, 'e-1', 'x')");
  s.run_pass();
  EXPECT_TRUE(s.anaf.requests_to(Endpoint::EtStatus).empty());
  // Looks at requests to every endpoint, not only the status one, so the stored text cannot have
  // slipped into another address.
  for (const auto& r : s.anaf.requests()) EXPECT_EQ(r.path.find(".."), std::string::npos) << r.path;
  // The row keeps its state: an index that cannot be asked about is no verdict.
  EXPECT_EQ(s.states(), "SUBMITTED");
}

// The token is the company's: a declaration naming another declarant is not
// sent under it. The company's own code in another spelling goes.
TEST(EtransportSubmit, ADeclarationOfAnotherDeclarantIsRefusedBeforeAnythingLeaves) {
  Sending s;
  Json foreign = domestic();
  // The message below shows this code without its prefix but the company's code with it.
  foreign["codDeclarant"] = "RO18547290";
  EXPECT_EQ(s.submit(foreign),
            fixture::validation("Codul declarantului 18547290 nu este codul fiscal al firmei Alfa Software SRL "
                                "(RO12345674) — declarația nu a fost trimisă."));
  // Empty for all endpoints, so not even a token refresh took place.
  EXPECT_TRUE(s.anaf.requests().empty());
  EXPECT_EQ(s.rows(), 0);
  Json own = domestic();
  // Lower case and surrounding spaces do not make it another declarant; the codes are compared in
  // a normalised form.
  own["codDeclarant"] = " ro12345674 ";
  EXPECT_NE(s.submit(own).find("index_incarcare"), std::string::npos);
  EXPECT_EQ(s.anaf.et_upload_requests(), 1);
}

TEST(EtransportSubmit, ARefusedTokenIsRefreshedOnceAndTheDeclarationSentOnceMore) {
  {
    // The inner block ends this instance before the second one is built, since both would use the
    // same environment variables and credential store.
    Sending s;
    // One refusal is queued, so the second upload meets the fake's normal acceptance.
    s.anaf.push(Endpoint::EtUpload, Reply::unauthorized());
    const std::string answer = s.submit();
    // The quotes matter: the refusal of a duplicate also mentions UIT, but inside its message and
    // not as a key.
    EXPECT_NE(answer.find("\"UIT\""), std::string::npos) << answer;
    EXPECT_EQ(s.anaf.token_requests(), 1);
    const auto ups = s.anaf.requests_to(Endpoint::EtUpload);
    ASSERT_EQ(ups.size(), 2u);
    // The second upload must carry the token from the refresh; sending the old one again would
    // only be refused again.
    EXPECT_EQ(ups[1].authorization, "Bearer " + s.anaf.last_access_token());
    EXPECT_EQ(s.states(), "SUBMITTED");
  }
  // Two refusals: two uploads, one refresh, nothing kept.
  Sending t;
  t.anaf.push(Endpoint::EtUpload, Reply::unauthorized(), 2);
  EXPECT_EQ(t.submit(), other("ANAF_UNAUTHORIZED"));
  // With both uploads refused there is no third attempt and no second refresh, so a token that
  // stays refused cannot cause a loop.
  EXPECT_EQ(t.anaf.et_upload_requests(), 2);
  EXPECT_EQ(t.anaf.token_requests(), 1);
  EXPECT_EQ(t.rows(), 0);
}

TEST(EtransportSubmit, ADeclarationThatFailsItsChecksNeverReadsTheTokenOrStoresAnything) {
  Sending s;
  anaf::delete_token_bundle(s.co);  // a token read would answer "Autentificați-vă…"
  Json bad = domestic();
  // Two defects at once: the expected message lists both, joined by "; ", so the checks do not
  // stop at the first.
  bad["codDeclarant"] = "";
  bad["goods"] = Json::array();
  EXPECT_EQ(s.submit(bad), fixture::validation("Declarație e-Transport invalidă: Lipsește codul declarantului (CUI).; "
                                               "Cel puțin o linie de marfă este obligatorie."));
  EXPECT_TRUE(s.anaf.requests().empty());
  EXPECT_EQ(s.rows(), 0);
  // A sound one without a token: refused before the mark.
  EXPECT_EQ(s.submit(), other("Autentificați-vă la ANAF mai întâi."));
  // No mark stays behind, so the user can sign in and send the same declaration without meeting a
  // conflict.
  EXPECT_EQ(s.rows(), 0);
}

TEST(EtransportSubmit, TwentyParallelSubmissionsUploadOnce) {
  Sending s;
  std::vector<std::future<std::string>> runs;
  // The async policy gives each call its own thread; a deferred one would run only inside get(),
  // one after another. The lambdas refer to s, and the futures are declared after it, so they are
  // finished before it ends.
  for (int i = 0; i < 20; ++i) runs.push_back(std::async(std::launch::async, [&] { return s.submit(); }));
  int ok = 0, conflicts = 0;
  for (auto& r : runs) {
    const std::string a = r.get();
    if (a.find("index_incarcare") != std::string::npos) ++ok;
    if (a.find(R"("kind":"Conflict")") != std::string::npos) ++conflicts;
  }
  EXPECT_EQ(ok, 1);
  // The losers get a conflict whether they meet the winner's mark still in flight or its finished
  // row.
  EXPECT_EQ(conflicts, 19);
  EXPECT_EQ(s.anaf.et_upload_requests(), 1);
  EXPECT_EQ(s.states(), "SUBMITTED");
}

// The answer lost after the authority filed it: the list finds it, by the
// reference sent or, where the list gives none, by operation, vehicle and date.
TEST(EtransportReconcile, AFiledUploadWhoseAnswerWasLostIsAdoptedFromTheList) {
  for (bool echoes : {true, false}) {
    SCOPED_TRACE(echoes ? "by reference" : "by operation, vehicle and date");
    Sending s(400);
    // The second argument decides whether the list gives back the reference sent. Without it the
    // pass has to match on operation, vehicle and date.
    s.anaf.set_et_list(true, echoes);
    s.anaf.push(Endpoint::EtUpload, Reply::hold());  // filed, the answer held past the time limit
    EXPECT_EQ(s.submit(), other(etransport::kUnconfirmedText));
    s.anaf.release();
    EXPECT_EQ(s.states(), "UNCONFIRMED");
    // Sending it again settles the twin through the list: its answer, no upload.
    const auto up = s.anaf.et_uploads().at(0);
    // The repeat returns what the lost answer would have said, so the caller cannot tell that the
    // first one never arrived.
    EXPECT_EQ(s.submit(), Json({{"index_incarcare", up.index}, {"UIT", up.uit}}).dump());
    EXPECT_EQ(s.anaf.et_upload_requests(), 1);
    EXPECT_EQ(s.states(), "SUBMITTED");
    EXPECT_EQ(q_text(s.t(), "SELECT uit FROM etransport_declarations"), up.uit);
  }
}

TEST(EtransportReconcile, OnlyACompleteListWithoutItFiveMinutesAfterTheMarkReleasesIt) {
  Sending s(400);
  s.anaf.set_et_list(false);  // the authority never filed it
  // A 502 can come from something in front of the service, so it does not show whether the
  // declaration was filed.
  s.anaf.push(Endpoint::EtUpload, Reply::server_error(502));
  EXPECT_EQ(s.submit(), other(etransport::kUnconfirmedText));
  EXPECT_EQ(s.run_pass(), 0);  // too early: kept
  EXPECT_EQ(s.states(), "UNCONFIRMED");
  // A second send meanwhile is refused: the first may still appear.
  EXPECT_EQ(s.submit(), other(etransport::kUnconfirmedText));
  // Exactly five minutes is enough for a release; the limit itself counts as passed.
  s.t().advance(std::chrono::minutes(5));
  fakes::WaitRecorder waits;  // the retries after 5xx return at once
  // The four errors are used up by one pass with its retries. That is why the next pass already
  // reads a real list and can release the row.
  s.anaf.push(Endpoint::EtList, Reply::server_error(500), 4);  // a list that fails proves nothing
  EXPECT_EQ(s.run_pass(), 0);
  EXPECT_EQ(s.states(), "UNCONFIRMED");
  // The release counts as one settled row, although the row is then gone.
  EXPECT_EQ(s.run_pass(), 1);
  EXPECT_EQ(s.rows(), 0);
  // The row is deleted, so this notification is what tells the user that the declaration was not
  // registered; it names the vehicle.
  EXPECT_EQ(q_text(s.t(), "SELECT title FROM notifications WHERE notification_type = 'etransport'"),
            "Declarație e-Transport neînregistrată: B123ABC");
  EXPECT_EQ(s.anaf.et_upload_requests(), 1);  // the one that answered 502
  // Released: it may be sent now.
  EXPECT_NE(s.submit().find("index_incarcare"), std::string::npos);
  EXPECT_EQ(s.anaf.et_upload_requests(), 2);
}

TEST(EtransportStatus, ThePassAsksAboutAcceptedUploadsEveryFifteenMinutesUntilTheVerdict) {
  Sending s;
  s.anaf.set_et_default_states({"in prelucrare", "nok"});
  ASSERT_NE(s.submit().find("index_incarcare"), std::string::npos);
  const std::string index = s.anaf.et_uploads().at(0).index;
  // The states are served one per question: still in progress first, then the refusal with its
  // reason.
  s.anaf.set_et_states(index, {"in prelucrare", "nok"}, {"Vehiculul nu este inregistrat"});
  // Counts the question asked, although "in prelucrare" leaves the row as it was.
  EXPECT_EQ(s.run_pass(), 1);
  EXPECT_EQ(s.states(), "SUBMITTED");
  EXPECT_EQ(s.run_pass(), 0);  // asked a moment ago
  EXPECT_EQ(s.anaf.et_status_queries(index), 1);
  // Exactly fifteen minutes makes the row due again.
  s.t().advance(std::chrono::minutes(15));
  EXPECT_EQ(s.run_pass(), 1);
  EXPECT_EQ(s.states(), "REJECTED");
  EXPECT_EQ(q_text(s.t(), "SELECT anaf_errors FROM etransport_declarations"), "Vehiculul nu este inregistrat");
  EXPECT_EQ(q_int(s.t(), "SELECT COUNT(*) FROM notifications WHERE notification_type = 'etransport'"), 1);
  s.t().advance(std::chrono::hours(1));
  EXPECT_EQ(s.run_pass(), 0);  // a verdict is final
  // Still the two questions from before the verdict, even though an hour has passed.
  EXPECT_EQ(s.anaf.et_status_queries(index), 2);
}

TEST(EtransportStatus, OkMakesItValidAndAUsedUpQuotaStopsThePass) {
  Sending s;
  ASSERT_NE(s.submit().find("index_incarcare"), std::string::npos);
  Json second = domestic();
  // Another vehicle makes it another declaration; an identical one would be refused as a
  // duplicate.
  second["transport"]["nrVehicul"] = "CJ01XYZ";
  ASSERT_NE(s.submit(second).find("index_incarcare"), std::string::npos);
  s.anaf.set_et_limits(0, 1000);  // every status question is over the quota
  bool quota = false;
  // A question turned away by the quota does not count as handled.
  EXPECT_EQ(s.pass(quota), 0);
  EXPECT_TRUE(quota);
  // Once the quota is used up, further questions would be turned away too, so the second upload is
  // not asked about.
  EXPECT_EQ(s.anaf.et_status_queries(s.anaf.et_uploads()[1].index), 0);  // stopped at the first
  EXPECT_EQ(s.states(), "SUBMITTED,SUBMITTED");
  s.anaf.set_et_limits(100, 1000);
  // Both rows are due after this, whether or not the question turned away counts as a check.
  s.t().advance(std::chrono::minutes(15));
  EXPECT_EQ(s.run_pass(), 2);
  EXPECT_EQ(s.states(), "VALID,VALID");
}

TEST(EtransportStartup, AnUploadADeadProcessLeftInFlightIsKeptForReconciliation) {
  Sending s;
  // The row as a killed process leaves it: marked, with no index, no code and no submission time.
  exec(s.t(), "INSERT INTO etransport_declarations (id, company_id, state, vehicle, data_transport, created_at, "
              "ref_declarant, xml_sha256) VALUES ('e-1', '" + s.co + "', 'UPLOAD_STARTED', 'B123ABC', '2026-12-16', 1, 'e-1', 'x')");
  hooks::StartupRecovery recovery;
  for (const auto& r : s.t().app().hooks().recoveries)
    if (r.name == "etransport_uploads_in_flight") recovery = r;
  // If no recovery of that name is registered, the function stays empty and calling it below would
  // fail.
  ASSERT_TRUE(recovery.run);
  EXPECT_EQ(recovery.phase, hooks::RecoveryPhase::Blocking);
  EXPECT_EQ(recovery.run(s.t().app(), s.t().pool(), s.co), 1);
  EXPECT_EQ(s.states(), "UNCONFIRMED");
  // A second run finds nothing in flight, so repeating the step does no harm.
  EXPECT_EQ(recovery.run(s.t().app(), s.t().pool(), s.co), 0);
  ASSERT_NE(s.t().app().hooks().find_task("etransport_status"), nullptr);
}

TEST(EtransportRegister, ListsTheNewest200RowsOfTheCompanyWithTheirState) {
  Sending s;
  // A second company with a row of its own, to show that the list keeps to the company asked for.
  const std::string gama = s.t().add_company("RO1000017", "Gama SRL");
  // Row i is submitted at 1000 + i while created_at is the same for all of them, so their order
  // can only come from the submission time. Row 201 has no UIT and, being odd, is in test mode.
  exec(s.t(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 201) "
              "INSERT INTO etransport_declarations (id, company_id, uit, index_incarcare, cod_tip_operatiune, "
              "partner_name, vehicle, test_mode, submitted_at, expires_at, created_at, state) "
              "SELECT printf('r-%03d', i), '" + s.co + "', CASE WHEN i = 201 THEN NULL ELSE 'U' || i END, i, '30', '', 'B1', "
              "i % 2, 1000 + i, 2000 + i, 1, 'SUBMITTED' FROM n");
  // Not yet submitted, so it sorts by its creation time of 5000, ahead of the latest submission at
  // 1201. Columns left out of the insert come back as null or as empty text, which the full
  // comparison below pins down.
  exec(s.t(), "INSERT INTO etransport_declarations (id, company_id, state, created_at, data_transport) "
              "VALUES ('r-in-flight', '" + s.co + "', 'UPLOAD_STARTED', 5000, '2026-12-16'), "
              "('x-other', '" + gama + "', 'SUBMITTED', 1, '')");
  const Json list = Json::parse(s.t().call_text("list_etransport_declarations", {{"companyId", s.co}}));
  // The company has 202 rows, 201 submitted and one in flight, so two of them fall off the end.
  ASSERT_EQ(list.size(), 200u);
  // In flight first (by its mark), then the newest submissions; r-001 is left out.
  EXPECT_EQ(list[0].dump(),
            R"({"id":"r-in-flight","companyId":")" + s.co + R"(","uit":null,"indexIncarcare":"","codTipOperatiune":"",)"
            R"("partnerName":"","vehicle":"","testMode":false,"submittedAt":null,"expiresAt":null,)"
            R"("state":"UPLOAD_STARTED","refDeclarant":"","dataTransport":"2026-12-16","anafErrors":null,)"
            R"("statusCheckedAt":null})");
  EXPECT_EQ(list[1]["id"], "r-201");
  EXPECT_EQ(list[1]["uit"], nullptr);
  EXPECT_EQ(list[1]["testMode"], true);
  // Position k holds row 202 - k, so position 199 is r-003, and both r-002 and r-001 are cut.
  EXPECT_EQ(list[199]["id"], "r-003");
  // An unknown company is an error and not an empty list.
  EXPECT_EQ(s.t().call_text("list_etransport_declarations", {{"companyId", "nobody"}}), R"({"kind":"NotFound","message":"Înregistrare inexistentă"})");
}

// The reader of the upload's answer, as the authority's API text gives it.
TEST(EtransportApi, TheUploadAnswerIsReadByItsKeys) {
  using Kind = etransport::UploadOutcome::Kind;
  struct Case {
    const char* body;
    Kind kind;
    // Holds the index when the reply is accepted and the error text otherwise; the comparison
    // below picks the field by kind.
    std::string index_or_error;
    std::optional<std::string> uit;
  };
  // 426 characters long, so that the quoted part of the error has to be cut.
  const std::string html = "<html><body>" + std::string(400, 'x') + "</body></html>";
  // The texts show the order of the checks: "05001" without a UIT is reported for its index, so
  // the index is judged before the UIT. A status must be an integer in range, so 0.0 and
  // 18446744073709551615 are refused as not numeric. A non-text errorMessage silences its whole
  // entry, so "ignorat" does not appear.
  const Case cases[] = {
      {R"({"dateResponse":"202612151200","ExecutionStatus":0,"index_incarcare":123,"UIT":"3V0P0L0P0T3JUW46"})",
       Kind::Accepted, "123", "3V0P0L0P0T3JUW46"},
      // "accepted" without a UIT is no success: the list settles it
      {R"({"ExecutionStatus":0,"index_incarcare":"5001"})", Kind::Unknown,
       R"(Răspuns e-Transport fără cod UIT: {"ExecutionStatus":0,"index_incarcare":"5001"})", std::nullopt},
      {R"({"ExecutionStatus":0,"index_incarcare":12.5})", Kind::Unknown,
       R"(Răspuns e-Transport fără index de încărcare: {"ExecutionStatus":0,"index_incarcare":12.5})", std::nullopt},
      {R"({"Errors":[{"errorMessage":5,"message":"ignorat"},{"errorMessage":"E1"}],"ExecutionStatus":1})",
       Kind::NotFiled, "ANAF a respins declarația e-Transport: E1", std::nullopt},
      {R"({"ExecutionStatus":2})", Kind::NotFiled, "ANAF a respins declarația e-Transport (ExecutionStatus=2).",
       std::nullopt},
      {"[1]", Kind::Unknown, "Răspuns e-Transport fără index de încărcare: [1]", std::nullopt},
      {R"({"ExecutionStatus":0,"index_incarcare":"5001","UIT":null})", Kind::Unknown,
       R"(Răspuns e-Transport fără cod UIT: {"ExecutionStatus":0,"index_incarcare":"5001","UIT":null})", std::nullopt},
      {R"({"ExecutionStatus":0,"index_incarcare":"5001","UIT":""})", Kind::Unknown,
       R"(Răspuns e-Transport cu un cod UIT nevalid: {"ExecutionStatus":0,"index_incarcare":"5001","UIT":""})", std::nullopt},
      {R"({"ExecutionStatus":0,"index_incarcare":"05001"})", Kind::Unknown,
       R"(Răspuns e-Transport cu un index de încărcare nevalid: {"ExecutionStatus":0,"index_incarcare":"05001"})",
       std::nullopt},
      {R"({"ExecutionStatus":0,"index_incarcare":1234567890123456789})", Kind::Unknown,
       R"(Răspuns e-Transport cu un index de încărcare nevalid: {"ExecutionStatus":0,"index_incarcare":1234567890123456789})",
       std::nullopt},
      {R"({"index_incarcare":"5001"})", Kind::Unknown,
       R"(Răspuns e-Transport fără ExecutionStatus numeric: {"index_incarcare":"5001"})", std::nullopt},
      {R"({"ExecutionStatus":0.0,"index_incarcare":"5001"})", Kind::Unknown,
       R"(Răspuns e-Transport fără ExecutionStatus numeric: {"ExecutionStatus":0.0,"index_incarcare":"5001"})",
       std::nullopt},
      {R"({"ExecutionStatus":18446744073709551615,"index_incarcare":"5001"})", Kind::Unknown,
       R"(Răspuns e-Transport fără ExecutionStatus numeric: {"ExecutionStatus":18446744073709551615,"index_incarcare":"5001"})",
       std::nullopt},
      {R"({"ExecutionStatus":0,"index_incarcare":1e400})", Kind::Unknown,
       R"(Răspuns e-Transport neașteptat de la ANAF: {"ExecutionStatus":0,"index_incarcare":1e400})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto r = etransport::read_upload_reply(c.body);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.kind == Kind::Accepted ? r.index : r.error, c.index_or_error);
    // A UIT is handed on only with an accepted reply, so a caller cannot store one from a doubtful
    // answer.
    EXPECT_EQ(r.uit, c.uit);
  }
  const auto page = etransport::read_upload_reply(html);
  EXPECT_EQ(page.kind, Kind::Unknown);
  // Just the first 300 characters of the page are quoted, so a long page cannot swell the error
  // text.
  EXPECT_EQ(page.error, "Răspuns e-Transport neașteptat de la ANAF: " + html.substr(0, 300));
}
