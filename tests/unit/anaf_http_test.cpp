// The ANAF HTTP client against the local fake: TLS with the given authority,
// the form POST with Basic authentication of the token endpoint, response
// headers, the leaf certificate, the time limit and the size cap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "anaf/client.h"
#include "anaf/http.h"
#include "anaf/pinning.h"
#include "support/log.h"
#include "fakes/anaf_fake.h"

namespace tavorin {
namespace {

using fakes::FakeAnaf;

// Sets an environment variable for the length of a scope, or unsets it when given nullopt, and
// puts the earlier state back at the end. A variable that was unset before is unset again, not
// left empty. Nested objects for the same name unwind correctly because they are destroyed in
// reverse order.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into a string before the change, since setenv may invalidate the
    // pointer getenv returned.
    if (const char* v = std::getenv(name)) old_ = v;
    set(value);
  }
  ~EnvVar() { set(old_); }

 private:
  void set(const std::optional<std::string>& v) {
    if (v) ::setenv(name_, v->c_str(), 1);
    else ::unsetenv(name_);
  }
  // Only the pointer is kept, so the name has to outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

// A client that trusts the fake's own authority and has pinning off, so that the tests using it
// depend on the certificate check alone. A build failure is reported with EXPECT because ASSERT
// cannot be used in a function that returns a value.
std::shared_ptr<anaf::HttpClient> client_for(const FakeAnaf& fake, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  anaf::HttpOptions opt;
  opt.time_limit = limit;
  opt.ca_file = fake.ca_file();
  std::string err;
  auto c = anaf::HttpClient::build(opt, std::make_shared<const anaf::PinningVerifier>(anaf::PinMode::Off, std::vector<std::string>{}), &err);
  EXPECT_TRUE(c) << err;
  return c;
}

// Walks the whole sign-in: the authorize address yields a redirect with a code, and the token
// endpoint exchanges that code. The same code is presented three times, and the order matters: a
// wrong secret, then the right one, then a repeat.
TEST(AnafHttp, SignInRoundTripWithBasicAuthAndPkce) {
  FakeAnaf fake;
  // With the client registered, the fake can tell a wrong secret from the right one.
  fake.set_client("client-1", "s3cret");
  // code_challenge of verifier "abc" (base64url of SHA-256, no padding)
  const std::string challenge = "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0";
  const std::string authorize = fake.base() + "/anaf-oauth2/v1/authorize?" +
                                anaf::form_encode({{"response_type", "code"}, {"client_id", "client-1"},
                                                   {"redirect_uri", "http://localhost:8787/callback"},
                                                   {"state", "st 1"}, {"code_challenge", challenge},
                                                   {"code_challenge_method", "S256"}});
  const std::string loc = fake.authorize_location(authorize);
  ASSERT_TRUE(loc.starts_with("http://localhost:8787/callback?code=")) << loc;
  // The space in "st 1" must come back as %20, not as a plus sign.
  EXPECT_NE(loc.find("&state=st%201"), std::string::npos) << loc;
  // Cuts out what stands between "code=" (5 characters) and the first '&', where the state begins.
  const std::string code = loc.substr(loc.find("code=") + 5, loc.find('&') - loc.find("code=") - 5);

  auto http = client_for(fake);
  // Every call sends the one code obtained above; only the secret and the verifier vary.
  auto token = [&](const std::string& secret, const std::string& verifier) {
    return http->send({"POST", fake.base() + "/anaf-oauth2/v1/token",
                       {{"Authorization", anaf::basic_auth("client-1", secret)},
                        {"Content-Type", "application/x-www-form-urlencoded"}},
                       anaf::form_encode({{"grant_type", "authorization_code"}, {"code", code},
                                          {"redirect_uri", "http://localhost:8787/callback"},
                                          {"code_verifier", verifier}})});
  };
  // An HTTP error is still an answer: ok() is true and the status tells the refusal. The 401 does
  // not use up the code, or the next call could not succeed.
  auto wrong = token("other", "abc");
  ASSERT_TRUE(wrong.ok()) << wrong.failure.text;
  EXPECT_EQ(wrong.response->status, 401);
  auto out = token("s3cret", "abc");
  ASSERT_TRUE(out.ok()) << out.failure.text;
  EXPECT_EQ(out.response->status, 200) << out.response->body;
  EXPECT_NE(out.response->body.find("\"access_token\":\"fake-access-1\""), std::string::npos);
  EXPECT_NE(out.response->body.find("\"expires_in\":3600"), std::string::npos);
  EXPECT_EQ(out.response->header("Content-Type").value_or(""), "application/json");
  // The certificate the server showed is handed on with the response, which is what the logging of
  // leaf certificates works from.
  EXPECT_FALSE(out.response->leaf_der.empty());
  // the code is single-use
  auto again = token("s3cret", "abc");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.response->status, 400);
  const auto recorded = fake.requests_to(FakeAnaf::Endpoint::Token);
  // All three attempts reached the endpoint; index 1 is the one that succeeded.
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[1].params.at("code_verifier"), "abc");
}

// Each round breaks one of the two things a code is bound to: first the verifier with the right
// redirect, then the redirect with the right verifier. Both must give the same invalid_grant.
TEST(AnafHttp, WrongVerifierOrRedirectIsRefused) {
  FakeAnaf fake;
  auto http = client_for(fake);
  for (auto [verifier, redirect] : {std::pair{"wrong", "http://localhost:8787/callback"},
                                    std::pair{"abc", "http://localhost:9999/callback"}}) {
    // A fresh code per round, so that a refusal cannot come from the code having been used before.
    const std::string loc = fake.authorize_location(
        fake.base() + "/anaf-oauth2/v1/authorize?" +
        anaf::form_encode({{"response_type", "code"}, {"client_id", "c"}, {"redirect_uri", "http://localhost:8787/callback"},
                           {"code_challenge", "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0"}, {"code_challenge_method", "S256"}}));
    // No state was sent, so everything after "code=" is taken as the code.
    const std::string code = loc.substr(loc.find("code=") + 5);
    auto out = http->send({"POST", fake.base() + "/anaf-oauth2/v1/token",
                           {{"Authorization", anaf::basic_auth("c", "")}, {"Content-Type", "application/x-www-form-urlencoded"}},
                           anaf::form_encode({{"grant_type", "authorization_code"}, {"code", code},
                                              {"redirect_uri", redirect}, {"code_verifier", verifier}})});
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.response->status, 400) << verifier;
    EXPECT_NE(out.response->body.find("invalid_grant"), std::string::npos);
  }
}

// The certificate is refused during the TLS handshake, before any HTTP request goes out. The
// failure has to say so, because callers use request_sent to tell a request that never left from
// one with an unknown outcome.
TEST(AnafHttp, UntrustedCertificateFailsWithoutSending) {
  FakeAnaf fake;
  anaf::HttpOptions opt;
  opt.time_limit = std::chrono::seconds(5);  // the system's authorities: the fake's certificate is unknown
  std::string err;
  auto http = anaf::HttpClient::build(opt, std::make_shared<const anaf::PinningVerifier>(anaf::PinMode::Off, std::vector<std::string>{}), &err);
  ASSERT_TRUE(http);
  auto out = http->send({"GET", fake.base() + "/prod/FCTEL/rest/stareMesaj?id_incarcare=1", {}, {}});
  ASSERT_FALSE(out.ok());
  EXPECT_FALSE(out.failure.request_sent);
  // The fake's own record confirms it: no request arrived.
  EXPECT_TRUE(fake.requests().empty());
}

TEST(AnafHttp, PlainHttpIsRefused) {
  FakeAnaf fake;
  auto http = client_for(fake);
  auto out = http->send({"GET", "http://127.0.0.1:1/x", {}, {}});
  ASSERT_FALSE(out.ok());
  EXPECT_FALSE(out.failure.request_sent);
}

// The limit has to cover the whole exchange, not only silence. The stalled reply would be caught
// by either kind of limit, but the trickled one keeps sending at a 30 ms pace, far below 400 ms,
// so only a limit on the total time ends it.
TEST(AnafHttp, StallAndTrickleEndAtTheTimeLimit) {
  FakeAnaf fake;
  auto http = client_for(fake, std::chrono::milliseconds(400));
  // Replies queued for an endpoint are used up in order: the first round gets the stall, the
  // second the trickle.
  fake.push(FakeAnaf::Endpoint::Status, FakeAnaf::Reply::stall());
  fake.push(FakeAnaf::Endpoint::Status, FakeAnaf::Reply::trickle(std::string(100, 'a'), std::chrono::milliseconds(30)));
  for (int i = 0; i < 2; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    auto out = http->send({"GET", fake.base() + "/prod/FCTEL/rest/stareMesaj?id_incarcare=1",
                           {{"Authorization", "Bearer t"}}, {}});
    const auto took = std::chrono::steady_clock::now() - t0;
    ASSERT_FALSE(out.ok()) << i;
    EXPECT_TRUE(out.failure.timed_out) << out.failure.text;
    // The request did go out in both cases, so the failure must not claim the opposite.
    EXPECT_TRUE(out.failure.request_sent);
    // Well above the 400 ms limit, to leave room for a slow machine.
    EXPECT_LT(took, std::chrono::seconds(3));
    // Lets go of a reply the fake may still be holding before the next round starts.
    fake.release();
  }
}

// The cap is inclusive: a body of exactly kMaxReplyBytes arrives whole, and one byte more fails
// with too_large.
TEST(AnafHttp, BodyAboveTheCapFails) {
  FakeAnaf fake;
  auto http = client_for(fake);
  fake.push(FakeAnaf::Endpoint::Download, FakeAnaf::Reply::huge(anaf::kMaxReplyBytes + 1));
  fake.push(FakeAnaf::Endpoint::Download, FakeAnaf::Reply::huge(anaf::kMaxReplyBytes));
  auto over = http->send({"GET", fake.base() + "/prod/FCTEL/rest/descarcare?id=1", {{"Authorization", "Bearer t"}}, {}});
  ASSERT_FALSE(over.ok());
  EXPECT_TRUE(over.failure.too_large);
  auto exact = http->send({"GET", fake.base() + "/prod/FCTEL/rest/descarcare?id=1", {{"Authorization", "Bearer t"}}, {}});
  ASSERT_TRUE(exact.ok()) << exact.failure.text;
  EXPECT_EQ(exact.response->body.size(), anaf::kMaxReplyBytes);
}

// The environment wins over the argument: the caller asks for 30 seconds and the client ends up
// with 300 ms. The variables must be set before the client is built.
TEST(AnafHttp, PinnedClientTakesItsSettingsFromTheEnvironment) {
  FakeAnaf fake;
  EnvVar ca("TAVORIN_ANAF_CA_FILE", fake.ca_file());
  EnvVar limit("TAVORIN_ANAF_TIMEOUT_MS", "300");
  std::string err;
  auto http = anaf::build_pinned_client(std::chrono::seconds(30), &err);
  ASSERT_TRUE(http) << err;
  EXPECT_EQ(http->options().time_limit, std::chrono::milliseconds(300));
  // The stall shows that the limit is applied to requests and not merely stored in the options.
  fake.push(FakeAnaf::Endpoint::Status, FakeAnaf::Reply::stall());
  auto out = http->send({"GET", fake.base() + "/prod/FCTEL/rest/stareMesaj?id_incarcare=1", {{"Authorization", "Bearer t"}}, {}});
  EXPECT_FALSE(out.ok());
  EXPECT_TRUE(out.failure.timed_out);
  fake.release();
}

// A code without a standard reason phrase gets a fixed placeholder, so the text never ends in a
// bare number.
TEST(AnafHttp, StatusTexts) {
  EXPECT_EQ(anaf::status_text(503), "503 Service Unavailable");
  EXPECT_EQ(anaf::status_text(404), "404 Not Found");
  EXPECT_EQ(anaf::status_text(599), "599 <unknown status code>");
}

}  // namespace
}  // namespace tavorin

namespace tavorin {
namespace {

// A client without its time limit or its certificate check is never made:
// the call fails instead, with the reason after the operation's prefix.
TEST(AnafHttp, NoClientWithoutItsLimitOrItsChecks) {
  // Two ways to ask for an unusable client: a time limit of zero, and no pinning verifier. Both
  // give a null pointer and a reason in err.
  std::string err;
  anaf::HttpOptions untimed;
  untimed.time_limit = std::chrono::milliseconds(0);
  auto pins = std::make_shared<const anaf::PinningVerifier>(anaf::PinMode::Off, std::vector<std::string>{});
  EXPECT_EQ(anaf::HttpClient::build(untimed, pins, &err), nullptr);
  EXPECT_FALSE(err.empty());
  // Cleared so that the second check cannot pass on the text of the first failure.
  err.clear();
  EXPECT_EQ(anaf::HttpClient::build(anaf::HttpOptions{}, nullptr, &err), nullptr);
  EXPECT_FALSE(err.empty());

  // Stands for a client whose build failed: no HTTP client inside, only the reason. The send must
  // report that reason as NotSent.
  anaf::AnafClient none;
  none.base_url = "https://127.0.0.1:1/prod";
  none.build_error = "motivul";
  auto ex = anaf::send_with_retries(none, {"GET", none.base_url + "/x", {}, {}}, "tok", {"Status request eșuat: ", "", "", ""});
  EXPECT_EQ(ex.error, "Status request eșuat: motivul");
  EXPECT_EQ(ex.kind, anaf::FailureKind::NotSent);
}

TEST(AnafHttp, LeafCertificateIsLoggedOncePerHostAndCertificate) {
  std::vector<std::string> seen;
  // The observer writes into `seen` by reference, so it has to be removed before that vector goes
  // away.
  const int id = log::add_observer([&](log::Level, std::string_view, std::string_view msg, const log::Fields& f) {
    // Matched by the exact message, so other log lines do not count; the two fields, host and
    // certificate value, are joined with "|".
    if (msg == "ANAF TLS leaf certificate observed (legacy)") seen.push_back(f.at(0).second + "|" + f.at(1).second);
  });
  {
    FakeAnaf a, b;  // two certificates
    auto ha = client_for(a), hb = client_for(b);
    for (int i = 0; i < 2; ++i) {
      auto ra = ha->send({"GET", a.base() + "/anaf-oauth2/v1/revoke", {}, {}});
      auto rb = hb->send({"GET", b.base() + "/anaf-oauth2/v1/revoke", {}, {}});
      ASSERT_TRUE(ra.ok() && rb.ok());
      anaf::observe_tls_leaf(*ra.response, a.base() + "/x");
      anaf::observe_tls_leaf(*rb.response, b.base() + "/x");
    }
  }
  log::remove_observer(id);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].starts_with("127.0.0.1|"));
  EXPECT_NE(seen[0], seen[1]);
  // After the host and the bar, the certificate value is 64 characters long.
  EXPECT_EQ(seen[0].size(), std::string("127.0.0.1|").size() + 64);
}

// While connections are kept, each GET is still sent with its own settings
// only (a kept handle carries nothing of the request before), a failed one
// leaves the next to a fresh connection, and other methods go as before.
TEST(AnafHttp, KeptConnectionsCarryOnlyEachRequestsOwnSettings) {
  FakeAnaf fake;
  auto http = client_for(fake);
  const std::string status = fake.base() + "/prod/FCTEL/rest/stareMesaj?id_incarcare=1";
  // Connections are kept while this handle lives; resetting it further down ends that, and the
  // last request shows the client still works afterwards.
  auto hold = http->keep_connections();
  auto first = http->send({"GET", status, {{"Authorization", "Bearer a"}}, {}});
  ASSERT_TRUE(first.ok()) << first.failure.text;
  EXPECT_FALSE(first.response->leaf_der.empty()) << "the exchange that opened the connection saw its certificate";
  // Sent without Authorization right after a request that had one: the header must not be carried
  // over.
  auto plain = http->send({"GET", fake.base() + "/anaf-oauth2/v1/revoke", {}, {}});
  ASSERT_TRUE(plain.ok()) << plain.failure.text;
  // An oversized reply is abandoned midway, so its connection cannot serve the next request. It is
  // placed here, between working requests, to show that the ones after it still succeed.
  fake.push(FakeAnaf::Endpoint::Download, FakeAnaf::Reply::huge(anaf::kMaxReplyBytes + 1));
  auto over = http->send({"GET", fake.base() + "/prod/FCTEL/rest/descarcare?id=1", {{"Authorization", "Bearer b"}}, {}});
  EXPECT_TRUE(over.failure.too_large);
  auto post = http->send({"POST", fake.base() + "/anaf-oauth2/v1/token",
                          {{"Content-Type", "application/x-www-form-urlencoded"}}, "grant_type=refresh_token"});
  ASSERT_TRUE(post.ok()) << post.failure.text;
  // The same address as the first request, now without a token; an inherited one would show up in
  // the list below.
  auto again = http->send({"GET", status, {}, {}});
  ASSERT_TRUE(again.ok()) << again.failure.text;
  hold.reset();
  auto after = http->send({"GET", status, {{"Authorization", "Bearer c"}}, {}});
  ASSERT_TRUE(after.ok()) << after.failure.text;

  std::vector<std::string> seen;
  for (const auto& r : fake.requests()) seen.push_back(r.method + " " + r.path + " " + r.authorization + " " + r.body);
  // Each entry is method, path, authorization and body, separated by single spaces. An empty part
  // therefore shows as two spaces in a row or one at the end, and the query is not part of the
  // path.
  EXPECT_EQ(seen, (std::vector<std::string>{"GET /prod/FCTEL/rest/stareMesaj Bearer a ",
                                            "GET /anaf-oauth2/v1/revoke  ",
                                            "GET /prod/FCTEL/rest/descarcare Bearer b ",
                                            "POST /anaf-oauth2/v1/token  grant_type=refresh_token",
                                            "GET /prod/FCTEL/rest/stareMesaj  ",
                                            "GET /prod/FCTEL/rest/stareMesaj Bearer c "}));
}

}  // namespace
}  // namespace tavorin
