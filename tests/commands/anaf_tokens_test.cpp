// The sign-in and the token refreshes against the local fake ANAF: the code
// exchange, the lookups under the token lock, the forced refresh after a 401,
// the token endpoint's bad replies, and the revocation at sign-out.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "anaf/certificates_store.h"
#include "anaf/loopback.h"
#include "anaf/token_keychain.h"
#include "anaf/tokens.h"
#include "db/settings.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"
#include "support/app_fixture.h"
#include "support/raw_http.h"

using namespace tavorin;
using namespace tavorin::fixture;
using anaf::TokenBundle;
using fakes::FakeAnaf;

namespace {

int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A memory store whose writes can be refused while reads go on.
class WriteRefusingStore final : public platform::MemoryCredentialStore {
 public:
  void write(const std::string& s, const std::string& a, const std::string& v) override {
    if (refuse) throw platform::FacilityError("keyring locked");
    MemoryCredentialStore::write(s, a, v);
  }
  std::atomic<bool> refuse{false};
};

class AnafTokens : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.apply_env();
    fake.set_client("client-42", "s3cret");
    fake.accept_refresh_token("seed-rt");  // as issued by an earlier sign-in
    creds = std::make_shared<WriteRefusingStore>();
    platform::set_credential_store(creds);
    t.sign_in("admin");
    company = t.add_company("RO13548146", "Alfa SRL");
    db::put_setting(t.pool(), "anaf_oauth_client_id", "client-42");
    creds->write(anaf::kSecretService, anaf::kSecretAccount, "s3cret");
  }
  void TearDown() override { platform::set_credential_store(nullptr); }

  std::size_t token_posts() { return fake.requests_to(FakeAnaf::Endpoint::Token).size(); }
  std::mutex& lock() { return *t.state().token_refresh_lock; }
  std::string lookup() { return anaf::valid_access_token(t.pool(), lock(), company); }
  // The failure text of a lookup.
  std::string lookup_error() {
    try {
      lookup();
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), AppError::Kind::Other);
      return e.text();
    }
    return "(no failure)";
  }

  FakeAnaf fake;
  TestApp t;
  std::shared_ptr<WriteRefusingStore> creds;
  std::string company;
};

TEST_F(AnafTokens, SignInExchangesTheCodeStoresTheTokensAndRecordsTheAuthorisation) {
  const int port = free_port();
  db::put_setting(t.pool(), "anaf_oauth_callback_port", std::to_string(port));
  auto opener = std::dynamic_pointer_cast<platform::RecordingOpener>(t.app().opener());
  auto events = t.app().events().subscribe();

  EXPECT_EQ(Json::parse(t.call_text("get_company", {{"id", company}}))["spvEnabled"], false);
  for (const std::string command : {"anaf_authorize", "anaf_refresh_certificate"}) {
    const auto opened_before = opener->opened().size();
    auto done = std::async(std::launch::async, [&] { return t.call_text(command, {{"companyId", company}}); });
    while (opener->opened().size() == opened_before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The browser's part: the fake signs in and redirects to the listener.
    const std::string location = fake.authorize_location(opener->opened().back());
    const std::string prefix = "http://localhost:" + std::to_string(port);
    ASSERT_EQ(location.rfind(prefix + "/callback?code=", 0), 0u) << location;
    RawConn browser(port);
    ASSERT_TRUE(browser.send("GET " + location.substr(prefix.size()) + " HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    EXPECT_EQ(browser.read_response(std::chrono::seconds(5)).body, anaf::kCallbackOkPage);
    EXPECT_EQ(done.get(), "true") << command;
  }

  const auto exchange = fake.requests_to(FakeAnaf::Endpoint::Token).back();
  EXPECT_EQ(exchange.params.at("grant_type"), "authorization_code");
  EXPECT_EQ(exchange.params.at("redirect_uri"), "http://localhost:" + std::to_string(port) + "/callback");
  EXPECT_EQ(exchange.params.at("code_verifier").size(), 64u);
  EXPECT_EQ(exchange.params.count("client_id"), 0u);

  EXPECT_EQ(anaf::load_token_bundle(company), (TokenBundle{fake.last_access_token(), fake.last_refresh_token(), kStartUnix + 3600}));
  EXPECT_EQ(t.call_text("anaf_is_authenticated", {{"companyId", company}}), "true");
  // The company's screens show it on SPV (the companies list, its card).
  EXPECT_EQ(Json::parse(t.call_text("get_company", {{"id", company}}))["spvEnabled"], true);
  EXPECT_EQ(q_text(t, "SELECT expires_at || '/' || is_active || '/' || refreshable_until FROM certificates"),
            std::to_string(kStartUnix + 3600) + "/1/" + std::to_string(kStartUnix + anaf::kRefreshableSecs));
  // One event, from anaf_authorize only.
  auto e = events->next(std::chrono::milliseconds(500));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "oauth_completed");
  EXPECT_EQ(compact(e->payload), R"({"companyId":")" + company + R"(","success":true})");
  EXPECT_FALSE(events->next(std::chrono::milliseconds(100)));
}

TEST_F(AnafTokens, TwoLookupsOfAnExpiringTokenMakeOneRefresh) {
  anaf::store_token_bundle({"old-at", "seed-rt", kStartUnix + 30}, company);
  anaf::record_sign_in(t.pool(), company, kStartUnix + 30);
  std::vector<std::future<std::string>> lookups;
  {
    // Both wait at the lock the first one will take.
    std::lock_guard held(lock());
    for (int i = 0; i < 2; ++i) lookups.push_back(std::async(std::launch::async, [this] { return lookup(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string a = lookups[0].get(), b = lookups[1].get();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, fake.last_access_token());
  EXPECT_EQ(token_posts(), 1u);
  const auto refresh = fake.requests_to(FakeAnaf::Endpoint::Token)[0];
  EXPECT_EQ(refresh.body, "grant_type=refresh_token&refresh_token=seed-rt&token_content_type=jwt");
  EXPECT_EQ(refresh.authorization, "Basic Y2xpZW50LTQyOnMzY3JldA==");
  EXPECT_EQ(q_text(t, "SELECT expires_at || '/' || last_refreshed_at FROM certificates"),
            std::to_string(kStartUnix + 3600) + "/" + std::to_string(kStartUnix));
}

TEST_F(AnafTokens, AValidTokenIsUsedWithoutTheLockAndTheMarginIsSixtySeconds) {
  anaf::store_token_bundle({"at-61", "seed-rt", kStartUnix + 61}, company);
  {
    std::lock_guard held(lock());  // a refresh elsewhere holds the lock: a valid token does not wait
    auto f = std::async(std::launch::async, [this] { return lookup(); });
    ASSERT_EQ(f.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(f.get(), "at-61");
  }
  EXPECT_EQ(token_posts(), 0u);
  anaf::store_token_bundle({"at-60", "seed-rt", kStartUnix + 60}, company);
  const std::string refreshed = lookup();
  EXPECT_EQ(refreshed, fake.last_access_token());
  EXPECT_EQ(token_posts(), 1u);
  anaf::delete_token_bundle(company);
  EXPECT_EQ(lookup_error(), "Autentificați-vă la ANAF mai întâi.");
}

TEST_F(AnafTokens, ForcedRefreshAfterA401) {
  anaf::store_token_bundle({"rejected", "seed-rt", kStartUnix + 7200}, company);
  // Still the refused token: refreshed although its expiry lies hours ahead; two
  // callers refused at once share that one refresh.
  std::vector<std::future<std::string>> retries;
  {
    std::lock_guard held(lock());
    for (int i = 0; i < 2; ++i)
      retries.push_back(std::async(std::launch::async,
                                   [this] { return anaf::force_token_refresh(t.pool(), lock(), company, "rejected"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string first = retries[0].get(), second = retries[1].get();
  EXPECT_EQ(first, fake.last_access_token());
  EXPECT_EQ(second, first);
  EXPECT_EQ(token_posts(), 1u);

  EXPECT_THROW(
      {
        try {
          anaf::force_token_refresh(t.pool(), lock(), "other-company", "x");
        } catch (const anaf::TokenError& e) {
          EXPECT_STREQ(e.what(), "Nu există token pentru compania other-company");
          throw;
        }
      },
      anaf::TokenError);
}

TEST_F(AnafTokens, BadTokenRepliesFailInRomanianAndKeepTheStoredBundle) {
  struct Case {
    FakeAnaf::Reply reply;
    std::string text;
  };
  const std::string tail = ". Verificați că certificatul digital este instalat și activ în browser.";
  const Case cases[] = {
      {FakeAnaf::Reply::json(400, R"({"error":"invalid_grant","error_description":"Refresh token expirat"})"),
       "Autentificare ANAF eșuată (HTTP 400 Bad Request): Refresh token expirat" + tail},
      {FakeAnaf::Reply::json(401, R"({"error":"invalid_client"})"),
       "Autentificare ANAF eșuată (HTTP 401 Unauthorized): invalid_client" + tail},
      {FakeAnaf::Reply::html(), "Token JSON invalid: "},
      {FakeAnaf::Reply::server_error(503), "Autentificare ANAF eșuată (HTTP 503 Service Unavailable)" + tail},
      {FakeAnaf::Reply::json(599, "<html>"), "Autentificare ANAF eșuată (HTTP 599 <unknown status code>)" + tail},
      {FakeAnaf::Reply::json(200, R"({"access_token":"new"})"), "Câmp 'refresh_token' lipsește"},
      {FakeAnaf::Reply::json(200, R"({"refresh_token":"r","access_token":5})"), "Câmp 'access_token' lipsește"},
      {FakeAnaf::Reply::json(200, R"([1,2])"), "Token JSON invalid: "},
      {FakeAnaf::Reply::malformed_json(), "Token JSON invalid: "},
      {FakeAnaf::Reply::json(200, R"({"access_token":"a","refresh_token":"r","access_token":"b"})"),
       "Token JSON invalid: cheia „access_token” apare de două ori"},
      {FakeAnaf::Reply::json(200, R"({"access_token":"a","refresh_token":"r"} trailing)"), "Token JSON invalid: "},
  };
  const TokenBundle stored{"old-at", "seed-rt", kStartUnix + 10};
  anaf::store_token_bundle(stored, company);
  for (const auto& c : cases) {
    fake.push(FakeAnaf::Endpoint::Token, c.reply);
    const std::string got = lookup_error();
    EXPECT_EQ(got.substr(0, c.text.size()), c.text) << got;
    if (c.text.ends_with(": ")) {
      EXPECT_GT(got.size(), c.text.size()) << "the reader's detail follows";
    }
    EXPECT_EQ(anaf::load_token_bundle(company), stored);
  }
}

TEST_F(AnafTokens, ExpiresInThatIsNotAWholeNumberGivesAnHour) {
  struct Case {
    const char* expires_in;  // JSON text, nullptr: absent
    std::int64_t want;
  };
  const Case cases[] = {{nullptr, 3600}, {R"("7200")", 3600}, {"3600.5", 3600}, {"99999999999999999999", 3600},
                        {"120", 120}, {"0", 0}, {"-5", -5}};
  for (const auto& c : cases) {
    anaf::store_token_bundle({"old", "seed-rt", kStartUnix}, company);
    fake.accept_refresh_token("seed-rt");  // each refresh spends the token it used
    std::string body = R"({"access_token":"a","refresh_token":"r")";
    if (c.expires_in) body += std::string(R"(,"expires_in":)") + c.expires_in;
    fake.push(FakeAnaf::Endpoint::Token, FakeAnaf::Reply::json(200, body + "}"));
    EXPECT_EQ(lookup(), "a");
    EXPECT_EQ(anaf::load_token_bundle(company)->expires_at, kStartUnix + c.want) << (c.expires_in ? c.expires_in : "absent");
  }
  // A token that expires at once is refreshed again by the next lookup.
  fake.accept_refresh_token("r");  // the last reply's, given by a pushed answer
  const auto before = token_posts();
  lookup();
  EXPECT_EQ(token_posts(), before + 1);
}

TEST_F(AnafTokens, RefreshedTokensThatCannotBeStoredFailTheCall) {
  anaf::store_token_bundle({"rejected", "seed-rt", kStartUnix + 10}, company);
  creds->refuse = true;
  const std::string got = lookup_error();
  EXPECT_EQ(got.rfind("keychain write '" + company + "::", 0), 0u) << got;
  EXPECT_NE(got.find("': keyring locked"), std::string::npos) << got;
  // The refresh above spent the stored token at the service; the stored one is
  // still the old, so the service is told to take it once more.
  fake.accept_refresh_token("seed-rt");
  try {
    anaf::force_token_refresh(t.pool(), lock(), company, "rejected");
    ADD_FAILURE() << "no failure";
  } catch (const anaf::TokenError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Keychain save eșuat: keychain write '", 0), 0u) << e.what();
  }
  creds->refuse = false;
  EXPECT_EQ(anaf::load_token_bundle(company)->access_token, "rejected");
}

TEST_F(AnafTokens, TokenEndpointThatCannotBeReachedNamesTheRequest) {
  anaf::store_token_bundle({"old", "seed-rt", kStartUnix}, company);
  ::setenv("TAVORIN_ANAF_OAUTH_ROOT", ("https://127.0.0.1:" + std::to_string(free_port())).c_str(), 1);
  EXPECT_EQ(lookup_error().rfind("Token refresh request eșuat: ", 0), 0u);
}

TEST_F(AnafTokens, LogoutRevokesBothTokensAtTheFixedEndpoint) {
  // Overrides of the sign-in endpoints do not move the revocation.
  db::put_setting(t.pool(), "anaf_oauth_token_url", "https://other.127.0.0.1/token");
  anaf::store_token_bundle({"at-1", "rt-1", kStartUnix + 3600}, company);
  EXPECT_EQ(t.call_text("anaf_logout", {{"companyId", company}}), "null");
  auto revoked = fake.revoked();
  std::sort(revoked.begin(), revoked.end());
  EXPECT_EQ(revoked, (std::vector<std::string>{"at-1", "rt-1"}));
  const auto calls = fake.requests_to(FakeAnaf::Endpoint::Revoke);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].authorization, "Basic Y2xpZW50LTQyOnMzY3JldA==");
  EXPECT_EQ(anaf::load_token_bundle(company), std::nullopt);
  // A refused refresh token can no longer be used.
  anaf::store_token_bundle({"at-2", "rt-1", kStartUnix}, company);
  EXPECT_NE(lookup_error().find("Refresh token invalid sau revocat"), std::string::npos);
}

}  // namespace
