// The e-Factura operations against the fake ANAF: the retry waits (recorded,
// never slept), the status texts, the upload of the XML bytes and its reply
// forms, the status query, the message lists and the download.
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "ubl/namespaces.h"
#include "anaf/client.h"
#include "anaf/errors.h"
#include "anaf/pinning.h"
#include "anaf/spv_api.h"
#include "anaf/status.h"
#include "anaf/upload.h"
#include "fakes/anaf_fake.h"
#include "support/text.h"

namespace tavorin {
namespace {

using fakes::FakeAnaf;
using E = FakeAnaf::Endpoint;
using R = FakeAnaf::Reply;

// A scoped environment variable: nullopt removes it, the destructor restores what was there. The
// tests nest these to override for a few lines what Wire has set, and rely on the inner object
// going first.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // An unset variable leaves old_ empty, which the destructor turns back into unsetenv; a
    // variable set to empty text stays distinct from that.
    if (const char* v = std::getenv(name)) old_ = v;
    set(value);
  }
  ~EnvVar() { set(old_); }

 private:
  void set(const std::optional<std::string>& v) {
    if (v) ::setenv(name_, v->c_str(), 1);
    else ::unsetenv(name_);
  }
  const char* name_;
  std::optional<std::string> old_;
};

// Starts with a UTF-8 byte order mark, so the upload test also shows that the first bytes are not
// stripped. The number is what the fake tells invoices apart by: filing the same one twice is
// refused.
std::string invoice(const std::string& number, const std::string& date = "2026-12-15") {
  return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + ubl::invoice_open_tag() + "<cbc:ID>" +
         number + "</cbc:ID><cbc:IssueDate>" + date + "</cbc:IssueDate></Invoice>";
}

// The fake, the environment pointing at it, and the waits recorded.
struct Wire {
  // The member order matters. The fake must run before its address and authority file can go into
  // the environment, and the client comes last because it reads the environment when it is made.
  // Destruction runs the other way round, so the variables are restored before the fake stops.
  FakeAnaf fake;
  EnvVar api{"TAVORIN_ANAF_API_ROOT", fake.base()};
  EnvVar spv{"TAVORIN_ANAF_SPVWS_ROOT", fake.base()};
  EnvVar ca{"TAVORIN_ANAF_CA_FILE", fake.ca_file()};
  EnvVar limit{"TAVORIN_ANAF_TIMEOUT_MS", "5000"};
  // Must exist before any call that retries; its list grows over the whole test, so later checks
  // see the earlier waits too.
  fakes::WaitRecorder waits;
  anaf::AnafClient client = anaf::new_anaf_client(false);

  // Files an invoice through the real upload call and gives back the index the fake assigned, for
  // tests that need an existing upload to ask about.
  std::string upload_one(const std::string& number) {
    auto r = anaf::upload_invoice(client, invoice(number), "tok", "RO123");
    EXPECT_TRUE(r.ok) << r.error.text;
    return r.index;
  }
};

// ---- the shared reply handling ---------------------------------------------

TEST(AnafRetries, RetryAfterDecidesTheWait) {
  // The header is read as whole seconds with an optional plus sign and capped at 60, so "120"
  // waits 60. Everything else falls back to 5: a missing or empty header, a negative or decimal
  // number, an HTTP date, a leading space, a lone sign and a number too large to hold.
  struct Case {
    std::optional<std::string> header;
    int wait;
  } cases[] = {{"0", 0},      {"12", 12},    {"+7", 7},  {"120", 60}, {"-3", 5},
               {"7.5", 5},    {"Wed, 16 Dec 2026 10:00:00 GMT", 5},    {std::nullopt, 5},
               {"", 5},       {" 5", 5},     {"+", 5},   {"123456789012345678901234567890", 5}};
  Wire w;
  const std::string index = w.upload_one("FV-1");
  for (const auto& c : cases) {
    // One 429 per case; the retry then gets the fake's normal answer, so each case adds exactly
    // one wait.
    w.fake.push(E::Status, R::too_many(c.header));
    auto s = anaf::check_status(w.client, "tok", index);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s->stare, "ok");
  }
  std::vector<int> expected;
  for (const auto& c : cases) expected.push_back(c.wait);
  EXPECT_EQ(w.waits.waits(), expected);
}

// The rate-limit budget is three retries: four requests, three waits, then the error. The wait
// after the fourth 429 is left out because nothing would follow it.
TEST(AnafRetries, FourRateLimitsEndTheCallAfterThreeWaits) {
  Wire w;
  w.fake.push(E::Status, R::too_many("1"), 4);
  // If the call did go on for a fifth request, this reply would turn the expected error into a
  // success.
  w.fake.push(E::Status, R::json(200, R"({"stare":"ok"})"));  // never reached
  auto s = anaf::check_status(w.client, "tok", "1");
  EXPECT_EQ(s.error(), "ANAF check_status rate-limited (429)");
  EXPECT_EQ(w.waits.waits(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(w.fake.requests_to(E::Status).size(), 4u);
}

TEST(AnafRetries, ServerErrorsWaitTwoEightThirty) {
  Wire w;
  const std::string index = w.upload_one("FV-1");
  // Three failures use up the whole budget and the fourth request succeeds, so all three waits, 2,
  // 8 and 30 seconds, appear.
  w.fake.push(E::Status, R::server_error(503), 3);
  auto ok = anaf::check_status(w.client, "tok", index);
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(w.waits.waits(), (std::vector<int>{2, 8, 30}));

  // One failure more than the budget allows. The status and its reason phrase become part of the
  // message the user sees.
  w.fake.push(E::Status, R::server_error(503), 4);
  auto bad = anaf::check_status(w.client, "tok", index);
  EXPECT_EQ(bad.error(), "Eroare server ANAF (503 Service Unavailable). Serviciul poate fi temporar indisponibil.");
  w.fake.push(E::Status, R::server_error(599), 4);
  EXPECT_EQ(anaf::check_status(w.client, "tok", index).error(),
            "Eroare server ANAF (599 <unknown status code>). Serviciul poate fi temporar indisponibil.");
  // Each of the three calls made four requests: three failures and a success, then twice four
  // failures.
  EXPECT_EQ(w.fake.requests_to(E::Status).size(), 4u + 4u + 4u);
}

// The two kinds of failure are counted apart: three 429s followed by three 502s are all retried
// within one call, and the seventh request succeeds. With a shared budget the call would have
// ended after the fourth.
TEST(AnafRetries, BudgetsAreSeparateAndUnauthorizedEndsAtOnce) {
  Wire w;
  const std::string index = w.upload_one("FV-1");
  w.fake.push(E::Status, R::too_many(), 3);
  w.fake.push(E::Status, R::server_error(502), 3);
  ASSERT_TRUE(anaf::check_status(w.client, "tok", index).ok());
  // The server-error waits start at 2 although three rate-limit waits came before them.
  EXPECT_EQ(w.waits.waits(), (std::vector<int>{5, 5, 5, 2, 8, 30}));

  // A 401 after two retried failures still ends the call at once, with the fixed text that
  // unauthorized() goes with.
  w.fake.push(E::Status, R::too_many("0"));
  w.fake.push(E::Status, R::server_error(500));
  w.fake.push(E::Status, R::unauthorized());
  auto s = anaf::check_status(w.client, "tok", index);
  EXPECT_EQ(s.error(), "ANAF_UNAUTHORIZED");
  EXPECT_TRUE(s.unauthorized());

  w.fake.expire_access_tokens();  // "tok" was seen: now refused
  EXPECT_TRUE(anaf::check_status(w.client, "tok", index).unauthorized());
  // A token the fake had not seen before the expiry is accepted, so the refusal is tied to the
  // token and not to the upload.
  EXPECT_TRUE(anaf::check_status(w.client, "fresh", index).ok());
}

// A status that is neither 401, 429 nor 5xx gives up after one request.
TEST(AnafRetries, OtherStatusIsACommunicationError) {
  Wire w;
  w.fake.push(E::Status, R::json(404, "{}"));
  EXPECT_EQ(anaf::check_status(w.client, "tok", "1").error(),
            "Eroare comunicare ANAF (404 Not Found). Reîncercați sau contactați suportul.");
  EXPECT_EQ(w.fake.requests_to(E::Status).size(), 1u);
}

TEST(AnafRetries, AddressesFollowTheEnvironmentAndTheMode) {
  // Removes the variable, so that the built-in addresses are tested whatever the surrounding
  // environment holds.
  EnvVar api("TAVORIN_ANAF_API_ROOT", std::nullopt);
  EXPECT_EQ(anaf::new_anaf_client(false).base_url, "https://api.anaf.ro/prod");
  EXPECT_EQ(anaf::new_anaf_client(true).base_url, "https://api.anaf.ro/test");
  // The closing slash is dropped before the mode's path is added, giving one slash in front of
  // "test" and not two.
  EnvVar moved("TAVORIN_ANAF_API_ROOT", "https://127.0.0.1:9/");
  EXPECT_EQ(anaf::new_anaf_client(true).base_url, "https://127.0.0.1:9/test");
  EnvVar oauth("TAVORIN_ANAF_OAUTH_ROOT", std::nullopt);
  EXPECT_EQ(anaf::oauth_token_url(), "https://logincert.anaf.ro/anaf-oauth2/v1/token");
  EnvVar domain("TAVORIN_ANAF_DOMAIN", std::nullopt);
  EXPECT_EQ(anaf::anaf_domain(), "anaf.ro");
}

// ---- upload ----------------------------------------------------------------

TEST(AnafUpload, SendsTheXmlBytesAndReadsTheIndex) {
  Wire w;
  const std::string xml = invoice("FV-0001");
  auto r = anaf::upload_invoice(w.client, xml, "tok", "RO123");
  ASSERT_TRUE(r.ok) << r.error.text;
  // The first index a new fake gives out, so this test must not upload anything earlier.
  EXPECT_EQ(r.index, "3828");
  const auto reqs = w.fake.requests_to(E::Upload);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].path, "/prod/FCTEL/rest/upload");
  EXPECT_EQ(reqs[0].query, "standard=UBL&cif=123");  // digits only, as the service takes it
  // Compared byte for byte, byte order mark included: the XML is sent as given and not parsed and
  // written again.
  EXPECT_EQ(reqs[0].body, xml);
  EXPECT_EQ(reqs[0].authorization, "Bearer tok");
  EXPECT_EQ(w.fake.upload_count("FV-0001"), 1);
}

TEST(AnafUpload, RefusalsAreExplainedAndFileNothing) {
  Wire w;
  // A refusal comes with status 200; it is ExecutionStatus="1" and the Errors elements that mark
  // it. Here one message is a known code in lower case and the other is free text.
  w.fake.push(E::Upload, R::xml(200, R"(<header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" ExecutionStatus="1"><Errors errorMessage="cifv"/><Errors errorMessage="Fisier prea mare"/></header>)"));
  auto r = anaf::upload_invoice(w.client, invoice("FV-1"), "tok", "RO123");
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error.kind, anaf::UploadError::Kind::Refused);
  EXPECT_TRUE(r.error.nothing_filed());
  // The known code is replaced by its explanation, the free text gets the "Eroare ANAF: " prefix,
  // and the two are joined with "; ".
  EXPECT_EQ(r.error.text,
            "CIF-ul furnizorului nu este valid. Verificați formatul (RO + cifre, max 10 cifre).; Eroare ANAF: Fisier prea mare");
  // The original messages are kept beside the explained text, in order and unchanged.
  EXPECT_EQ(r.error.messages, (std::vector<std::string>{"cifv", "Fisier prea mare"}));

  // The fake refuses a second copy of a filed invoice, naming the first index.
  const std::string first = w.upload_one("FV-2");
  // The refusal of a copy quotes the index of the first upload.
  auto again = anaf::upload_invoice(w.client, invoice("FV-2"), "tok", "RO123");
  ASSERT_FALSE(again.ok);
  EXPECT_EQ(again.error.kind, anaf::UploadError::Kind::Refused);
  ASSERT_EQ(again.error.messages.size(), 1u);
  EXPECT_NE(again.error.messages[0].find("a mai fost transmisa anterior cu index=" + first), std::string::npos);
  // Counts copies that arrived, so the refused one is included.
  EXPECT_EQ(w.fake.upload_count("FV-2"), 2);
}

// Only the outcomes that prove nothing was filed may be sent again.
TEST(AnafUpload, FailuresSayWhetherTheInvoiceMayStand) {
  using K = anaf::UploadError::Kind;
  // One way an upload can fail. `nothing_filed` is the decisive column: it is true where the
  // service turned the request away (400, 401, 429) and false for a 500 or an unreadable reply,
  // since the invoice may have been taken before the answer went wrong. A case without a reply
  // stands for 429 until the retries run out.
  struct Case {
    const char* what;
    std::optional<R> reply;
    K kind;
    bool nothing_filed;
    std::string text_start;
  } cases[] = {
      {"500", R::server_error(500), K::ServerError, false, "Eroare server ANAF (500 Internal Server Error)"},
      {"html 200", R::html(), K::Unreadable, false, "Răspuns ANAF invalid: "},
      {"cut xml", R::malformed_xml(), K::Unreadable, false, "Răspuns ANAF invalid: XML nevalid"},
      {"malformed json", R::malformed_json(), K::Unreadable, false, "Răspuns ANAF invalid: JSON nevalid"},
      {"duplicate keys", R::json(200, R"({"dateResponse":{"index_incarcare":"1","index_incarcare":"2"}})"), K::Unreadable,
       false, "Răspuns ANAF invalid: cheia „index_incarcare” apare de două ori"},
      {"index as number", R::json(200, R"({"dateResponse":{"index_incarcare":42}})"), K::Unreadable, false,
       "Răspuns ANAF invalid: câmpul „index_incarcare” nu este text"},
      {"400", R::json(400, "{}"), K::OtherStatus, true, "Eroare comunicare ANAF (400 Bad Request)"},
      {"401", R::unauthorized(), K::Unauthorized, true, "ANAF_UNAUTHORIZED"},
      {"429 x4", std::nullopt, K::RateLimited, true, "Limita ANAF depășită (429). Așteptați câteva minute și reîncercați."},
  };
  for (const auto& c : cases) {
    // A new fake for each case, so the upload count starts at zero and no copy is refused as a
    // duplicate.
    Wire w;
    if (c.reply) {
      w.fake.push(E::Upload, *c.reply);
    } else {
      // The first request and its three retries; with fewer, the upload would go through in the
      // end.
      w.fake.push(E::Upload, R::too_many("3"), 4);
    }
    auto r = anaf::upload_invoice(w.client, invoice("FV-9"), "tok", "RO1");
    ASSERT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.error.kind, c.kind) << c.what;
    EXPECT_EQ(r.error.nothing_filed(), c.nothing_filed) << c.what;
    EXPECT_TRUE(r.error.text.starts_with(c.text_start)) << c.what << ": " << r.error.text;
    // a 5xx is never sent twice: the first copy may have been filed
    EXPECT_EQ(w.fake.upload_count("FV-9"), c.reply ? 1 : 4) << c.what;
  }
}

// The index is accepted only as text inside a dateResponse object, and unknown keys beside it are
// ignored. A null index in the table means the reply must be refused, which covers a list at the
// top, a list as dateResponse and a missing dateResponse.
TEST(AnafUpload, JsonReplyFormsAreRead) {
  struct Case {
    const char* body;
    const char* index;
  } cases[] = {{R"({"dateResponse":{"index_incarcare":"42","x":1},"y":[1]})", "42"},
               {R"([{"index_incarcare":"43"}])", nullptr},
               {R"({"dateResponse":[]})", nullptr},
               {R"({"other":1})", nullptr}};
  for (const auto& c : cases) {
    auto r = anaf::parse_upload_reply(c.body);
    EXPECT_EQ(r.ok, c.index != nullptr) << c.body << " " << r.error.text;
    // The null pointer of the refused cases must not be compared with a string.
    if (c.index) {
      EXPECT_EQ(r.index, c.index);
    }
  }
  EXPECT_EQ(anaf::parse_upload_reply(R"({"dateResponse":{}})").error.text,
            "Răspuns ANAF invalid: lipsește câmpul „index_incarcare”");
}

// "Filed" is taken only with an index of the service's form; anything else
// is an unknown outcome (the upload may stand), never a refusal.
TEST(AnafUpload, AnIndexOutOfFormIsAnUnknownOutcome) {
  // Ends inside the opened attribute, so each body below only adds a value and closes the element.
  const std::string h = R"(<header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" ExecutionStatus="0" index_incarcare=")";
  for (const std::string& body :
       {h + R"(../../x"/>)", h + R"(1e400"/>)", h + std::string(19, '1') + R"("/>)", h + R"(-5"/>)", h + R"( 42"/>)",
        R"(<!DOCTYPE header [<!ENTITY i "42">]>)" + h + R"(&i;"/>)", std::string(R"({"dateResponse":{"index_incarcare":"4 2"}})")}) {
    const auto r = anaf::parse_upload_reply(body);
    // The values cover a path, an exponent, 19 digits, a minus sign, a leading space, an entity
    // declared in a DOCTYPE and a space inside a JSON value.
    EXPECT_FALSE(r.ok) << body;
    EXPECT_TRUE(r.index.empty());
    EXPECT_EQ(r.error.kind, anaf::UploadError::Kind::Unreadable) << body;
    EXPECT_FALSE(r.error.nothing_filed());
    EXPECT_TRUE(r.error.text.starts_with("Răspuns ANAF invalid: ")) << r.error.text;
    EXPECT_LT(r.error.text.size(), 200u);  // no part of the body is repeated
  }
  // 18 digits are accepted and the 19 above are not, which fixes the upper end of the length.
  const auto sound = anaf::parse_upload_reply(h + std::string(18, '9') + R"("/>)");
  EXPECT_TRUE(sound.ok) << sound.error.text;
  // The reason quotes the root's name; bytes of it that are no UTF-8 are
  // replaced, so the text can be sent to the page as JSON.
  const auto garbled = anaf::parse_upload_reply("<head\xCF" "er ExecutionStatus=\"0\" index\xB8incarcare=\"../../x\"/>");
  // The literal is split after the byte CF because the "e" that follows is a hex digit and would
  // be read as part of the escape.
  EXPECT_EQ(garbled.error.kind, anaf::UploadError::Kind::Unreadable);
  EXPECT_TRUE(tavorin::text::valid_utf8(garbled.error.text)) << garbled.error.text;
}

TEST(AnafUpload, StallIsAnUnknownOutcomeAndNoConnectionIsNotSent) {
  Wire w;
  // Overrides the 5000 ms of Wire. A new client is needed to pick it up, as w.client was built
  // under the old value.
  EnvVar limit("TAVORIN_ANAF_TIMEOUT_MS", "300");
  auto client = anaf::new_anaf_client(false);
  // The fake files the invoice but holds back its reply, so the client times out although the
  // upload stands.
  w.fake.push(E::Upload, R::hold());
  auto r = anaf::upload_invoice(client, invoice("FV-5"), "tok", "RO1");
  // Released before the checks, so that a failed ASSERT does not leave the fake holding the reply.
  w.fake.release();
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error.kind, anaf::UploadError::Kind::Sent);
  // This is the case the distinction exists for: sending again after a timeout could file the
  // invoice twice.
  EXPECT_FALSE(r.error.nothing_filed());
  EXPECT_TRUE(r.error.text.starts_with("Upload request eșuat: ")) << r.error.text;
  EXPECT_EQ(w.fake.uploads().size(), 1u);  // it was filed all the same

  // Nothing answers on this port, so the connection itself fails and the request never leaves.
  // That makes the outcome certain, and the upload may be repeated.
  client.base_url = "https://127.0.0.1:1/prod";
  auto none = anaf::upload_invoice(client, invoice("FV-6"), "tok", "RO1");
  EXPECT_EQ(none.error.kind, anaf::UploadError::Kind::NotSent);
  EXPECT_TRUE(none.error.nothing_filed());
}

// ---- status ----------------------------------------------------------------

TEST(AnafStatus, StatesOfAnUpload) {
  Wire w;
  // Only the two final states, ok and nok, carry a download id. The other two have no archive, so
  // callers must check id_descarcare before using it.
  struct Case {
    const char* stare;
    bool has_download;
  } cases[] = {{"ok", true}, {"nok", true}, {"in prelucrare", false}, {"XML cu erori nepreluat de sistem", false}};
  for (const auto& c : cases) {
    // Each state gets an invoice number of its own, because a repeated number would be refused by
    // the fake.
    const std::string index = w.upload_one(std::string("FV-") + c.stare);
    w.fake.set_state(index, c.stare);
    auto s = anaf::check_status(w.client, "tok", index);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s->stare, c.stare);
    EXPECT_EQ(s->id_descarcare.has_value(), c.has_download) << c.stare;
  }
  const auto q = w.fake.requests_to(E::Status);
  EXPECT_EQ(q.back().query, "id_incarcare=" + w.fake.uploads().back().index);
  // an Errors reply (unknown index) fails with its explained text
  auto unknown = anaf::check_status(w.client, "tok", "999");
  // The refusal is an answer with an Errors element; its text passes through the same explanation
  // as upload errors, hence the prefix.
  EXPECT_EQ(unknown.error(), "Eroare ANAF: Nu exista factura cu id_incarcare= 999");
}

TEST(AnafStatus, ReplyForms) {
  // The reply may be XML, a JSON object or a JSON list with the values in order, of which the
  // state is the first. The start of each error tells which reader refused it: "JSON status
  // invalid" for JSON, the longer text for XML and HTML. Extra keys are ignored, but repeated
  // keys, wrong types, unknown states and ids out of form fail; an id with leading zeros such as
  // 0077 counts as out of form.
  struct Case {
    const char* body;
    const char* stare;      // null: fails
    const char* error_start;
  } cases[] = {
      {R"(<header xmlns="mfp:anaf:dgti:efactura:stareMesajFactura:v1" stare="ok" id_descarcare="77"/>)", "ok", ""},
      {R"({"stare":"nok","descriere":null,"x":[1]})", "nok", ""},
      {R"(["in prelucrare",null,"5",null])", "in prelucrare", ""},
      {R"(["ok"])", nullptr, "JSON status invalid: listă de 1 valori"},
      {R"({"descriere":"x"})", nullptr, "JSON status invalid: lipsește câmpul „stare”"},
      {R"({"stare":"ok","index_incarcare":5})", nullptr, "JSON status invalid: câmpul „index_incarcare” nu este text"},
      {R"({"stare":"ok","stare":"nok"})", nullptr, "JSON status invalid: cheia „stare” apare de două ori"},
      {R"({"stare":"ok"} x)", nullptr, "JSON status invalid: JSON nevalid"},
      {R"(<header stare="ok")", nullptr, "Răspuns ANAF invalid la interogarea stării: XML nevalid"},
      {"<html><body>Eroare</body></html>", nullptr, "Răspuns ANAF invalid la interogarea stării: pagină HTML"},
      {R"(<header><Errors errorMessage="CIFV"/></header>)", nullptr, "CIF-ul furnizorului nu este valid."},
      // what is stored or asked for again keeps to the service's forms
      {R"({"stare":"ok","id_descarcare":"../../x"})", nullptr, "JSON status invalid: „id_descarcare” nu este"},
      {R"({"stare":"ok","index_incarcare":"1e400"})", nullptr, "JSON status invalid: „index_incarcare” nu este"},
      {R"({"stare":"<b>ok</b>"})", nullptr, "JSON status invalid: „stare” are o valoare necunoscută"},
      {R"(<!DOCTYPE h [<!ENTITY d "77">]><header stare="ok" id_descarcare="&d;"/>)", nullptr,
       "Răspuns ANAF invalid la interogarea stării: XML cu declarație DOCTYPE"},
      {R"(<header stare="ok" id_descarcare="0077"/>)", nullptr,
       "Răspuns ANAF invalid la interogarea stării: „id_descarcare” nu este"},
  };
  for (const auto& c : cases) {
    auto s = anaf::parse_status_reply(c.body);
    if (c.stare) {
      ASSERT_TRUE(s.ok()) << c.body << ": " << s.error();
      EXPECT_EQ(s->stare, c.stare);
    } else {
      ASSERT_FALSE(s.ok()) << c.body;
      // Only the start is compared, so the rows need not repeat the end of the longer messages.
      EXPECT_TRUE(s.error().starts_with(c.error_start)) << c.body << ": " << s.error();
    }
  }
}

TEST(AnafStatus, RejectionReasonsComeFromTheArchive) {
  Wire w;
  const std::string index = w.upload_one("FV-7");
  // One known code and one free text, so the result shows both the replaced message and the
  // prefixed one.
  w.fake.set_state(index, "nok", {"SUMA_TVA", "E: [BR-CO-15] total incorect"});
  auto s = anaf::check_status(w.client, "tok", index);
  ASSERT_TRUE(s.ok());
  // A nok state has a download id, so it can be dereferenced here.
  auto zip = anaf::download_message(w.client, "tok", *s->id_descarcare);
  ASSERT_TRUE(zip.ok()) << zip.error();
  EXPECT_EQ(anaf::rejection_reason_from_archive(*zip),
            "Suma TVA calculată nu corespunde cu sumele pe linii. Verificați cotele TVA.; Eroare ANAF: E: [BR-CO-15] total incorect");
  // an accepted invoice's archive holds no Error
  const std::string ok_index = w.upload_one("FV-8");
  auto ok_zip = anaf::download_message(w.client, "tok", *anaf::check_status(w.client, "tok", ok_index)->id_descarcare);
  ASSERT_TRUE(ok_zip.ok());
  // nullopt means that no reason was found. An accepted invoice and bytes that are no archive give
  // the same result, so the state has to come from the status query and not from this call.
  EXPECT_EQ(anaf::rejection_reason_from_archive(*ok_zip), std::nullopt);
  EXPECT_EQ(anaf::rejection_reason_from_archive("not a zip"), std::nullopt);
}

// ---- lists and download ------------------------------------------------------

TEST(AnafLists, PagesFiltersAndWindow) {
  Wire w;
  // Five messages at two per page make pages of 2, 2 and 1, hence the three requests below.
  w.fake.set_page_size(2);
  for (int i = 0; i < 5; ++i) w.fake.add_received("RO123", invoice("IN-" + std::to_string(i)), "de la furnizor");
  w.upload_one("FV-1");  // a sent invoice: in T, not in P
  auto received = anaf::list_messages(w.client, "tok", "RO123", 60, anaf::MessageFilter::Received);
  ASSERT_TRUE(received.ok()) << received.error();
  // The pages are joined into one list.
  ASSERT_EQ(received->size(), 5u);
  EXPECT_EQ((*received)[0].tip, "FACTURA PRIMITA");
  EXPECT_EQ((*received)[0].detalii, "de la furnizor");
  const auto reqs = w.fake.requests_to(E::ListPaged);
  ASSERT_EQ(reqs.size(), 3u);
  // Pages count from 1, and the filter and fiscal code are repeated on every page.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(reqs[i].params.at("pagina"), std::to_string(i + 1));
    EXPECT_EQ(reqs[i].params.at("filtru"), "P");
    EXPECT_EQ(reqs[i].params.at("cif"), "123");
  }
  // 60 days are asked for, but the span between start and end is exactly the longest the client
  // allows itself.
  const auto end = std::stoll(reqs[0].params.at("endTime"));
  EXPECT_EQ(end - std::stoll(reqs[0].params.at("startTime")), anaf::kMaxListSpanMs);  // inside the 60 days

  auto sent = anaf::list_messages(w.client, "tok", "RO123", 60, anaf::MessageFilter::Sent);
  ASSERT_TRUE(sent.ok());
  ASSERT_EQ(sent->size(), 1u);
  // The id_solicitare of a sent message is the index its upload returned, which is how the two can
  // be matched.
  EXPECT_EQ((*sent)[0].id_solicitare, w.fake.uploads()[0].index);

  auto recent = anaf::list_messages_recent(w.client, "tok", "RO123", 30);
  ASSERT_TRUE(recent.ok()) << recent.error();
  // This list takes no filter, so it holds the five received messages and the sent one.
  EXPECT_EQ(recent->size(), 6u);
  EXPECT_EQ(w.fake.requests_to(E::ListRecent).at(0).query, "zile=30&cif=123");
}

TEST(AnafLists, EroareRepliesAndBrokenBodies) {
  // RO9 has no messages in the fake. The service reports that as an "eroare" text, which must not
  // reach the caller as a failure.
  Wire w;
  // "Nu exista mesaje…" is an empty list, after one request
  auto none = anaf::list_messages(w.client, "tok", "RO9", 60);
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(w.fake.requests_to(E::ListPaged).size(), 1u);
  auto none_recent = anaf::list_messages_recent(w.client, "tok", "RO9", 60);
  EXPECT_TRUE(none_recent.ok());

  // Any other "eroare" text is a real failure and is passed on by both kinds of list.
  w.fake.set_list_error("RO9", "Nu aveti drept in SPV pentru CIF=RO9");
  EXPECT_EQ(anaf::list_messages(w.client, "tok", "RO9", 60).error(), "Eroare ANAF: Nu aveti drept in SPV pentru CIF=RO9");
  EXPECT_EQ(anaf::list_messages_recent(w.client, "tok", "RO9", 60).error(), "Eroare ANAF: Nu aveti drept in SPV pentru CIF=RO9");

  // Replies that arrive with a good status but cannot be read. The message names the page, and for
  // a wrong structure also the field, so a failure far into a long list can be located.
  struct Case {
    R reply;
    const char* error;
  } cases[] = {
      {R::duplicate_keys(), "JSON messages invalid la pagina 1: cheia „mesaje” apare de două ori"},
      {R::malformed_json(), "JSON messages invalid la pagina 1: JSON nevalid sau incomplet (la octetul 18)"},
      {R::html(), "JSON messages invalid la pagina 1: ANAF a răspuns cu o pagină HTML în loc de JSON"},
      {R::json(200, R"({"mesaje":[{"id":"1","data_creare":"x","cif":"1"}]})"), "JSON messages invalid la pagina 1: lipsește câmpul „tip”"},
      {R::json(200, R"({"mesaje":[{"id":1,"tip":"T","data_creare":"x","cif":"1"}]})"), "JSON messages invalid la pagina 1: câmpul „id” nu este text"},
      {R::json(200, R"({"mesaje":[["1","T","x"]]})"), "JSON messages invalid la pagina 1: listă de 3 valori în loc de struct SpvMessageRaw with 6 elements"},
  };
  for (const auto& c : cases) {
    // One queued reply per case is enough, since an unreadable body is not asked for again.
    w.fake.push(E::ListPaged, c.reply);
    EXPECT_EQ(anaf::list_messages(w.client, "tok", "RO1", 60).error(), c.error);
  }
  // a failure on page 2 fails the whole listing
  w.fake.push(E::ListPaged, R::json(200, R"({"mesaje":[{"id":"1","tip":"T","data_creare":"x","cif":"1"}],"numar_total_pagini":2})"));
  // The first page was read without trouble and announced a second, but its message is not
  // returned: a partial list would look complete.
  w.fake.push(E::ListPaged, R::json(400, "{}"));
  EXPECT_EQ(anaf::list_messages(w.client, "tok", "RO1", 60).error(),
            "Eroare comunicare ANAF (400 Bad Request). Reîncercați sau contactați suportul.");
}

TEST(AnafLists, ArrayFormsOfTheParts) {
  // Objects may also come as lists of their values. From the outside in, the brackets are the
  // reply with its one field, the list of messages, and one message with its six values; the two
  // nulls become absent optionals.
  auto r = anaf::parse_messages_reply(R"([[["7","FACTURA PRIMITA","202612151000","RO1",null,null]]])");
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ((*r)[0].id, "7");
  EXPECT_FALSE((*r)[0].id_solicitare.has_value());
  // A null or missing "mesaje" is an empty list, while an empty outer list is an error because its
  // one value is missing.
  EXPECT_TRUE(anaf::parse_messages_reply(R"({"mesaje":null})")->empty());
  EXPECT_TRUE(anaf::parse_messages_reply(R"({})")->empty());
  EXPECT_EQ(anaf::parse_messages_reply(R"([])").error(), "listă de 0 valori în loc de struct MessagesRaw with 1 element");
}

TEST(AnafDownload, ZipBytesJsonEroareAndTheCap) {
  Wire w;
  const std::string id = w.fake.add_received("RO1", invoice("IN-1"));
  auto zip = anaf::download_message(w.client, "tok", id);
  ASSERT_TRUE(zip.ok()) << zip.error();
  // The two letters every ZIP archive starts with.
  EXPECT_TRUE(zip->starts_with("PK"));
  EXPECT_EQ(w.fake.requests_to(E::Download).at(0).query, "id=" + id);

  // An unknown id is answered with JSON instead of an archive, and the text in it becomes the
  // error.
  EXPECT_EQ(anaf::download_message(w.client, "tok", "123").error(),
            "Eroare ANAF: Pentru id=123 nu exista inregistrata nici o factura");
  // Space and slash must be encoded in the address: the fake decodes the same id again, so nothing
  // was cut off or taken as part of the path.
  anaf::download_message(w.client, "tok", "a b/c");
  EXPECT_EQ(w.fake.requests_to(E::Download).back().params.at("id"), "a b/c");

  const std::string too_large = "Răspuns SPV prea mare (peste 25 MiB) — descărcare respinsă.";
  // The size cap of the HTTP layer appears here as a message of its own and not as a general
  // communication error.
  w.fake.push(E::Download, R::huge());
  EXPECT_EQ(anaf::download_message(w.client, "tok", id).error(), too_large);
  w.fake.push(E::Download, R::html());
  EXPECT_EQ(anaf::download_message(w.client, "tok", id).error(),
            "Răspuns ANAF invalid la descărcare: pagină HTML în loc de arhivă ZIP");
  // A body that is JSON but unreadable also fails, and is not handed back as if it were the
  // archive.
  w.fake.push(E::Download, R::duplicate_keys());
  EXPECT_EQ(anaf::download_message(w.client, "tok", id).error(),
            "Răspuns ANAF invalid la descărcare: cheia „mesaje” apare de două ori");
}

TEST(AnafSpvWebService, OneRequestNoRetriesSameHostInTestMode) {
  Wire w;
  // Made for test mode, yet the path checked below has no test prefix: this service has one
  // address for both modes.
  auto client = anaf::new_anaf_client(true);
  w.fake.add_received("RO1", invoice("IN-1"));
  auto ok = anaf::list_spv_messages(client, "tok", "RO1", 10);
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok->size(), 1u);
  EXPECT_EQ(w.fake.requests_to(E::SpvList).at(0).path, "/SPVWS2/rest/listaMesaje");
  EXPECT_EQ(w.fake.requests_to(E::SpvList).at(0).query, "zile=10&cif=1");
  // The same two statuses that the other operations retry; here each ends the call after one
  // request.
  for (int status : {429, 503}) {
    w.fake.push(E::SpvList, status == 429 ? R::too_many("1") : R::server_error(503));
    auto r = anaf::list_spv_messages(client, "tok", "RO1", 10);
    EXPECT_TRUE(r.error().starts_with("Eroare comunicare ANAF SPV (" + std::to_string(status))) << r.error();
  }
  // One successful request and one for each of the two failures, so nothing was repeated.
  EXPECT_EQ(w.fake.requests_to(E::SpvList).size(), 3u);
  EXPECT_TRUE(w.waits.waits().empty());
  // A 401 is still told apart from the other failures, as callers need it to know that the token
  // is no longer accepted.
  w.fake.push(E::SpvList, R::unauthorized());
  EXPECT_TRUE(anaf::list_spv_messages(client, "tok", "RO1", 10).unauthorized());
}

// ---- error explanation -------------------------------------------------------

TEST(AnafErrors, Explanation) {
  const std::string cifv = "CIF-ul furnizorului nu este valid. Verificați formatul (RO + cifre, max 10 cifre).";
  const std::string suma = "Suma TVA calculată nu corespunde cu sumele pe linii. Verificați cotele TVA.";
  // The code is looked up in errorMessage="..." first and in "eroare":"..." when the former is
  // missing or unterminated. An unknown errorMessage ends the search, so a known code in "eroare"
  // after it is not used. Codes match in any letter case but are not trimmed; the key names must
  // match exactly, and a space after the colon already breaks the match. Whatever is not
  // recognised is quoted whole behind the prefix.
  struct Case {
    std::string in, out;
  } cases[] = {
      {R"(<Errors errorMessage="CIFV"/>)", cifv},
      {R"(<Errors errorMessage="cifv"/>)", cifv},
      {R"({"eroare":"cif_invalid"})", cifv},
      {R"({"eroare":"SUMA_TVA"} errorMessage="broken)", suma},
      {R"(errorMessage="NECUNOSCUT" {"eroare":"SUMA_TVA"})", R"(Eroare ANAF: errorMessage="NECUNOSCUT" {"eroare":"SUMA_TVA"})"},
      {R"(errorMessage=" CIFV")", R"(Eroare ANAF: errorMessage=" CIFV")"},
      {R"(errorMessage="")", R"(Eroare ANAF: errorMessage="")"},
      {R"(ErrorMessage="CIFV")", R"(Eroare ANAF: ErrorMessage="CIFV")"},
      {R"({"eroare": "CIFV"})", R"(Eroare ANAF: {"eroare": "CIFV"})"},
      {"", "Eroare ANAF: "},
  };
  for (const auto& c : cases) EXPECT_EQ(anaf::parse_anaf_error(c.in), c.out) << c.in;
  std::string long_text;
  // The letter takes two bytes in UTF-8, so 300 of them are 600 bytes. The cut is made at 200
  // characters, which is 400 bytes here; cutting by bytes could split a letter in half.
  for (int i = 0; i < 300; ++i) long_text += "ț";
  const std::string got = anaf::parse_anaf_error(long_text);
  EXPECT_EQ(got, "Eroare ANAF: " + long_text.substr(0, 400));  // 200 characters of two bytes each
  EXPECT_TRUE(anaf::parse_anaf_error("x errorMessage=\"PROFILE_ID\"").ends_with("urn:fdc:peppol.eu:2017:poacc:billing:01:1.0"));
}

// ---- pinning ----------------------------------------------------------------

std::string pem_to_der(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  X509* x = PEM_read_X509(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  // With a null pointer i2d_X509 allocates the buffer itself, which then has to be released with
  // OPENSSL_free. The bytes are copied into the string before that.
  unsigned char* buf = nullptr;
  int n = i2d_X509(x, &buf);
  std::string der(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
  OPENSSL_free(buf);
  X509_free(x);
  return der;
}

TEST(AnafPinning, EnforceRefusesAForeignChainAndTakesAMatchingPin) {
  Wire w;
  // The pin of the fake's own certificate, computed at run time because it cannot be a constant in
  // the test.
  const auto pin = anaf::spki_pin(pem_to_der(w.fake.ca_file()));
  ASSERT_TRUE(pin);
  // A SHA-256 digest of 32 bytes is 44 characters in base64, padding included.
  EXPECT_EQ(pin->size(), 44u);
  const std::string other = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  // Upper case and surrounding spaces are deliberate: the mode is trimmed and compared without
  // regard to case.
  EnvVar mode("ANAF_PIN_MODE", " ENFORCE ");
  {
    EnvVar pins("ANAF_CERT_PINS", other);  // two pins with the built-in one
    // The pins are read when the client is made, so each block builds its own after setting the
    // variables.
    auto client = anaf::new_anaf_client(false);
    auto r = anaf::upload_invoice(client, invoice("FV-1"), "tok", "RO1");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.kind, anaf::UploadError::Kind::NotSent);
    // The fake is reached by IP address, which the message shows as '<non-dns>'. The computed pin
    // is included so that it can be compared with the configured ones.
    EXPECT_NE(r.error.text.find("ANAF_PIN_ENFORCE: no SPKI pin matched for host '<non-dns>' (computed: [\"" + *pin + "\"])"),
              std::string::npos)
        << r.error.text;
    // The refusal happens while connecting, so the invoice was not sent and the failure is
    // NotSent.
    EXPECT_TRUE(w.fake.requests_to(E::Upload).empty());
  }
  {
    // One matching pin in the list is enough, and the space after the comma does not matter.
    EnvVar pins("ANAF_CERT_PINS", other + ", " + *pin);
    auto client = anaf::new_anaf_client(false);
    EXPECT_TRUE(anaf::upload_invoice(client, invoice("FV-1"), "tok", "RO1").ok);
  }
  {
    // Switching pinning off wins over the enforce mode still set above, even though no configured
    // pin matches.
    EnvVar off("ANAF_PIN_DISABLE", "1");
    EnvVar pins("ANAF_CERT_PINS", other);
    // A new number, because the block before has already filed FV-1.
    EXPECT_TRUE(anaf::upload_invoice(anaf::new_anaf_client(false), invoice("FV-2"), "tok", "RO1").ok);
  }
}

TEST(AnafPinning, Configuration) {
  // The two variables are read with different strictness. The disable switch counts only as
  // exactly "1": "true" and "1 " leave pinning on. The mode is trimmed and ignores case, but an
  // unknown word such as "enforced" means Off.
  struct Case {
    std::optional<std::string> disable, mode;
    anaf::PinMode want;
  } cases[] = {{std::nullopt, std::nullopt, anaf::PinMode::Off},   {std::nullopt, "ENFORCE ", anaf::PinMode::Enforce},
               {std::nullopt, "report", anaf::PinMode::Report},    {std::nullopt, "enforced", anaf::PinMode::Off},
               {std::nullopt, "1", anaf::PinMode::Off},            {"1", "enforce", anaf::PinMode::Off},
               {"true", "enforce", anaf::PinMode::Enforce},        {"1 ", "enforce", anaf::PinMode::Enforce}};
  for (const auto& c : cases) {
    EnvVar d("ANAF_PIN_DISABLE", c.disable);
    EnvVar m("ANAF_PIN_MODE", c.mode);
    EXPECT_EQ(anaf::PinningVerifier::from_env().mode(), c.want) << c.mode.value_or("-");
  }
  const std::string a = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", b = "BBBB";
  // Entries are trimmed, and empty ones and those that are not base64 are dropped. Order and
  // duplicates stay as they are.
  EXPECT_EQ(anaf::parse_cert_pins(a + ", " + b + ",,not base64!, " + a), (std::vector<std::string>{a, b, a}));
  // The built-in pin is added to the configured ones, so two given pins make three, even when they
  // are equal.
  EXPECT_EQ(anaf::PinningVerifier(anaf::PinMode::Report, {a, a}).pins().size(), 3u);
  // The built-in pin is not added a second time when it is configured as well.
  EXPECT_EQ(anaf::PinningVerifier(anaf::PinMode::Report, {anaf::kBuiltInPin}).pins().size(), 1u);
  EXPECT_EQ(anaf::extract_spki(std::string("\x30\x85\x01\x02\x03\x04\x05", 7)), std::nullopt);
  // one configured pin: enforce falls back to report and accepts
  EXPECT_EQ(anaf::PinningVerifier(anaf::PinMode::Enforce, {}).check("x", {"garbage"}), std::nullopt);
  // With a second pin beside the built-in one, enforcement takes effect, and the same unusable
  // certificate is refused.
  EXPECT_NE(anaf::PinningVerifier(anaf::PinMode::Enforce, {a}).check("x", {"garbage"}), std::nullopt);
}

}  // namespace
}  // namespace tavorin
