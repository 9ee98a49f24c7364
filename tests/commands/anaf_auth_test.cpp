// The OAuth client configuration, the secret commands, the browser sign-in
// through the loopback listener, and the authorisation commands, driven
// through the dispatcher with a recording opener and credential store.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "anaf/certificates_store.h"
#include "anaf/loopback.h"
#include "anaf/oauth_config.h"
#include "anaf/token_keychain.h"
#include "support/log.h"
#include "db/machine_settings.h"
#include "db/settings.h"
#include "platform/credentials.h"
#include "support/app_fixture.h"
#include "support/raw_http.h"

using namespace tavorin;
using namespace tavorin::fixture;
using anaf::TokenBundle;

namespace {

// Binds to port 0, which lets the kernel pick an unused port, and reads that number back with
// getsockname. The socket is closed before returning, so the port is not reserved: it was unused a
// moment ago, and callers use it straight away, either to listen on or as an address where nobody
// answers.
int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // getsockname takes the buffer size in and writes the address length back, so this has to be a
  // variable.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  // The kernel stores the port in network byte order; callers put it in URLs and settings as a
  // plain number.
  return ntohs(a.sin_port);
}

// Warnings logged while it lives.
struct LogWatch {
  // The observer captures this, so the object has to stay where it was built until the destructor
  // unregisters it.
  LogWatch() {
    id = log::add_observer([this](log::Level l, std::string_view, std::string_view m, const log::Fields& f) {
      if (l != log::Level::Warn) return;
      std::lock_guard lk(mu);
      lines.push_back(std::string(m) + (f.empty() ? "" : " " + f[0].first + "=" + f[0].second));
    });
  }
  // Runs before the members are destroyed, so the observer is unregistered while the mutex and the
  // list still exist.
  ~LogWatch() { log::remove_observer(id); }
  std::vector<std::string> take() {
    std::lock_guard lk(mu);
    // Hands the lines over and leaves the list empty, so the next call returns only what was
    // logged in between.
    return std::exchange(lines, {});
  }
  int id;
  std::mutex mu;
  std::vector<std::string> lines;
};

class AnafAuth : public ::testing::Test {
 protected:
  // The recording store goes in before the first command runs, so what the commands store can be
  // read back through creds.
  void SetUp() override {
    creds = std::make_shared<platform::RecordingCredentialStore>();
    platform::set_credential_store(creds);
    t.sign_in("admin");
    // Shares the app's own opener rather than making a new one. The cast gives null if the app was
    // built with another kind of opener.
    opener = std::dynamic_pointer_cast<platform::RecordingOpener>(t.app().opener());
    company = t.add_company("RO13548146", "Alfa SRL");
  }
  // The store is set through a free function and not on the TestApp, so it would stay in place
  // after this fixture is gone.
  void TearDown() override { platform::set_credential_store(nullptr); }

  // The OAuth server at a closed local port: nothing leaves the machine.
  static void unreachable_oauth_server() {
    ::setenv("TAVORIN_ANAF_OAUTH_ROOT", ("https://127.0.0.1:" + std::to_string(free_port())).c_str(), 1);
  }
  // Gives a sign-in all it checks for before it opens the browser: a client id of its own, a
  // secret and a port. The redirect address is left to its default, which follows the port. The
  // secret goes into the credential store and not the settings, so creds holds one entry from here
  // on.
  void configure_client(int port) {
    unreachable_oauth_server();
    db::put_setting(t.pool(), "anaf_oauth_client_id", "client-42");
    db::put_setting(t.pool(), "anaf_oauth_callback_port", std::to_string(port));
    creds->write(anaf::kSecretService, anaf::kSecretAccount, "s3cret");
  }

  // Starts a sign-in on its own thread and waits until the browser was asked to open.
  std::future<std::string> start_sign_in(const std::string& command = "anaf_authorize") {
    // The command does not return until the redirect arrives, the deadline passes or something
    // fails, so it needs its own thread for the test to play the browser. A future from std::async
    // waits in its destructor, so a test cannot leave its scope while the sign-in still runs.
    auto f = std::async(std::launch::async, [this, command] { return t.call_text(command, {{"companyId", company}}); });
    // The wait on the future doubles as the sleep: 500 rounds of 10 ms give the browser about 5 s.
    // A command that ends early, for instance on a refused configuration, breaks the loop at once.
    for (int i = 0; i < 500 && opener->opened().size() < opened_before + 1; ++i)
      if (f.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) break;
    return f;
  }
  // Plays the part of the server, which sends the state back unchanged in the redirect. It needs
  // an opened URL that carries a state, so call it after start_sign_in has seen the browser open.
  std::string opened_state() {
    const auto url = opener->opened().back();
    return *anaf::callback_query_param(url, "state");
  }

  // Declared first and so destroyed last, after the other members have let go of their shares.
  TestApp t;
  std::shared_ptr<platform::RecordingCredentialStore> creds;
  std::shared_ptr<platform::RecordingOpener> opener;
  std::string company;
  // How many URLs had been opened before the sign-in now being started; start_sign_in waits for
  // one more than this.
  std::size_t opened_before = 0;
};

// ---- configuration --------------------------------------------------------------

TEST_F(AnafAuth, ConfigurationTakesOnlyOverridesThatPassTheirRules) {
  // One row gives the settings to write, the whole configuration expected from them and the
  // warnings in the order they are logged. An override that is refused leaves its default in
  // place.
  struct Case {
    std::vector<std::pair<const char*, const char*>> settings;
    std::string client_id, redirect_uri, authorize_url, token_url;
    int port;
    std::vector<std::string> warnings;
  };
  const std::string A = "https://logincert.anaf.ro/anaf-oauth2/v1/authorize",
                    T = "https://logincert.anaf.ro/anaf-oauth2/v1/token", R = "http://localhost:8787/callback";
  const std::string redirect_warning =
      "anaf_oauth_redirect_uri din setări nu este un loopback localhost valid (http(s)://localhost|127.0.0.1|[::1]) "
      "— se folosește URI-ul implicit uri=";
  // The host must be anaf.ro itself or end in .anaf.ro, so evilanaf.ro fails for want of the dot.
  // An explicit port such as 8443, plain http and a scheme in capitals are refused too.
  const std::string url_warning =
      " din setări nu respectă allowlist-ul (https + *.anaf.ro) — se folosește URL-ul prod implicit url=";
  // Ports count from 1025 to 65535: 1024 and 65536 both give 8787, and unlike a bad address they
  // do so without a warning. Blanks around the number and a plus sign are accepted (" +9100 " is
  // 9100), trailing letters are not. A valid port also changes the default redirect address, but
  // an explicit redirect address wins: with 9000 in the address and 9100 as the port, both values
  // are kept as they are.
  const Case cases[] = {
      {{}, "rovendra-desktop", R, A, T, 8787, {}},
      {{{"anaf_oauth_client_id", "  mine  "}}, "mine", R, A, T, 8787, {}},
      {{{"anaf_oauth_client_id", "   "}}, "rovendra-desktop", R, A, T, 8787, {}},
      {{{"anaf_oauth_redirect_uri", "http://localhost:9000/cb/x"}}, "rovendra-desktop", "http://localhost:9000/cb/x", A, T, 8787, {}},
      {{{"anaf_oauth_redirect_uri", "https://127.0.0.1/callback"}}, "rovendra-desktop", "https://127.0.0.1/callback", A, T, 8787, {}},
      {{{"anaf_oauth_redirect_uri", "http://[::1]:9000/callback"}}, "rovendra-desktop", "http://[::1]:9000/callback", A, T, 8787, {}},
      {{{"anaf_oauth_redirect_uri", "HTTP://localhost/callback"}}, "rovendra-desktop", R, A, T, 8787, {redirect_warning + "HTTP://localhost/callback"}},
      {{{"anaf_oauth_redirect_uri", "http://localhost.evil.ro/cb"}}, "rovendra-desktop", R, A, T, 8787, {redirect_warning + "http://localhost.evil.ro/cb"}},
      {{{"anaf_oauth_redirect_uri", "http://[::2]/cb"}}, "rovendra-desktop", R, A, T, 8787, {redirect_warning + "http://[::2]/cb"}},
      {{{"anaf_oauth_redirect_uri", "ftp://localhost/cb"}}, "rovendra-desktop", R, A, T, 8787, {redirect_warning + "ftp://localhost/cb"}},
      {{{"anaf_oauth_callback_port", "1024"}}, "rovendra-desktop", R, A, T, 8787, {}},
      {{{"anaf_oauth_callback_port", "1025"}}, "rovendra-desktop", "http://localhost:1025/callback", A, T, 1025, {}},
      {{{"anaf_oauth_callback_port", " +9100 "}}, "rovendra-desktop", "http://localhost:9100/callback", A, T, 9100, {}},
      {{{"anaf_oauth_callback_port", "65536"}}, "rovendra-desktop", R, A, T, 8787, {}},
      {{{"anaf_oauth_callback_port", "9100a"}}, "rovendra-desktop", R, A, T, 8787, {}},
      {{{"anaf_oauth_redirect_uri", "http://127.0.0.1:9000/callback"}, {"anaf_oauth_callback_port", "9100"}},
       "rovendra-desktop", "http://127.0.0.1:9000/callback", A, T, 9100, {}},
      {{{"anaf_oauth_authorize_url", "https://anaf.ro/x"}, {"anaf_oauth_token_url", "https://a.b.anaf.ro/t?q"}},
       "rovendra-desktop", R, "https://anaf.ro/x", "https://a.b.anaf.ro/t?q", 8787, {}},
      {{{"anaf_oauth_authorize_url", "https://logincert.anaf.ro:8443/a"}, {"anaf_oauth_token_url", "https://evilanaf.ro/t"}},
       "rovendra-desktop", R, A, T, 8787,
       {"anaf_oauth_authorize_url" + url_warning + "https://logincert.anaf.ro:8443/a",
        "anaf_oauth_token_url" + url_warning + "https://evilanaf.ro/t"}},
      {{{"anaf_oauth_authorize_url", "http://logincert.anaf.ro/a"}, {"anaf_oauth_token_url", "HTTPS://logincert.anaf.ro/t"}},
       "rovendra-desktop", R, A, T, 8787,
       {"anaf_oauth_authorize_url" + url_warning + "http://logincert.anaf.ro/a",
        "anaf_oauth_token_url" + url_warning + "HTTPS://logincert.anaf.ro/t"}},
  };
  // Lives across all cases. The take() at the end of each round empties it, so a warning is
  // charged to the case that raised it.
  LogWatch watch;
  for (const auto& c : cases) {
    // A program of its own each case: only the case's settings are there.
    TestApp own;
    // The addresses are this machine's settings, kept in its own file.
    for (const char* k : {"anaf_oauth_redirect_uri", "anaf_oauth_callback_port", "anaf_oauth_authorize_url",
                          "anaf_oauth_token_url"})
      own.pool().machine_settings()->write(k, std::nullopt);
    for (const auto& [k, v] : c.settings) db::put_setting(own.pool(), k, v);
    const auto cfg = anaf::oauth_config(own.pool());
    // The first row has no settings, and indexing an empty vector would be undefined.
    const std::string label = c.settings.empty() ? "defaults" : c.settings[0].second;
    EXPECT_EQ(cfg.client_id, c.client_id) << label;
    EXPECT_EQ(cfg.redirect_uri, c.redirect_uri) << label;
    EXPECT_EQ(cfg.authorize_url, c.authorize_url) << label;
    EXPECT_EQ(cfg.token_url, c.token_url) << label;
    EXPECT_EQ(cfg.callback_port, c.port) << label;
    // No secret has been written to the credential store in this test, so it reads as empty
    // whatever the settings say.
    EXPECT_EQ(cfg.client_secret, "") << label;
    // Compares the whole list, so an extra, missing or reordered warning fails too. With both
    // addresses bad, the authorize URL is reported before the token URL.
    EXPECT_EQ(watch.take(), c.warnings) << label;
  }
}

TEST_F(AnafAuth, ClientSecretCommandsKeepTheTrimmedSecretOnlyInTheCredentialStore) {
  EXPECT_EQ(t.call_text("anaf_has_oauth_client_secret"), "false");
  EXPECT_EQ(t.call_text("anaf_set_oauth_client_secret", {{"secret", "  abc def \n"}}), "null");
  // Blanks and the newline at the ends are cut, the one inside the secret stays.
  EXPECT_EQ(creds->read(anaf::kSecretService, anaf::kSecretAccount), "abc def");
  EXPECT_EQ(t.call_text("anaf_has_oauth_client_secret"), "true");
  EXPECT_EQ(anaf::oauth_config(t.pool()).client_secret, "abc def");
  // Searches the values of all settings, whatever key they might have been saved under.
  EXPECT_EQ(q_int(t, "SELECT count(*) FROM settings WHERE value LIKE '%abc def%'"), 0);

  // Blanks only remove it, also when there is nothing to remove.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(t.call_text("anaf_set_oauth_client_secret", {{"secret", "   "}}), "null");
  EXPECT_EQ(t.call_text("anaf_has_oauth_client_secret"), "false");

  // From here on the store fails, which tells the commands apart: asking for the secret and saving
  // one report the error.
  creds->fail_with("keyring locked");
  EXPECT_EQ(t.call_text("anaf_has_oauth_client_secret"), R"({"kind":"Other","message":"keyring locked"})");
  EXPECT_EQ(t.call_text("anaf_set_oauth_client_secret", {{"secret", "x"}}),
            R"({"kind":"Other","message":"keyring locked"})");
  // Clearing answers null even while the store is failing, unlike saving a value.
  EXPECT_EQ(t.call_text("anaf_set_oauth_client_secret", {{"secret", ""}}), "null");
  EXPECT_EQ(anaf::oauth_config(t.pool()).client_secret, "");  // unreadable: empty, no failure
}

// ---- sign-in ----------------------------------------------------------------------

TEST_F(AnafAuth, SignInRefusesAnUnusableConfigurationBeforeOpeningAnything) {
  const std::string no_id =
      "Conexiunea SPV nu este configurată: completați «client_id»-ul OAuth propriu (înregistrat la ANAF) în Setări → "
      "ANAF → Configurare avansată, apoi reîncercați.";
  const std::string no_secret =
      "Conexiunea SPV nu este configurată: completați «client_secret»-ul OAuth (generat la înregistrarea aplicației "
      "în SPV) în Setări → ANAF → Configurare avansată, apoi reîncercați.";
  // Nothing is configured yet, so the client id is the built-in default. A sign-in does not accept
  // that one, and it is reported before the missing secret.
  EXPECT_EQ(t.call_text("anaf_authorize", {{"companyId", company}}), validation(no_id));
  db::put_setting(t.pool(), "anaf_oauth_client_id", "client-42");
  // Uses the other sign-in command to show that it makes the same checks.
  EXPECT_EQ(t.call_text("anaf_refresh_certificate", {{"companyId", company}}), validation(no_secret));
  creds->write(anaf::kSecretService, anaf::kSecretAccount, "s3cret");
  // This address passes the configuration's own rules, as the table above shows, but a sign-in
  // refuses it because the listener is bound to the IPv4 loopback only.
  db::put_setting(t.pool(), "anaf_oauth_redirect_uri", "http://[::1]:8787/callback");
  EXPECT_EQ(t.call_text("anaf_authorize", {{"companyId", company}}),
            validation("Redirect URI-ul „http://[::1]:8787/callback” nu este acceptat: autorizarea ascultă doar pe "
                       "127.0.0.1. Folosiți http://localhost:8787/callback în Setări → ANAF → Configurare avansată, "
                       "apoi reîncercați."));
  // The redirect address is still the unusable one, so this answer also shows that the company is
  // looked up before the configuration is judged.
  EXPECT_EQ(t.call_text("anaf_authorize", {{"companyId", "no-such-company"}}), kNotFound);
  EXPECT_TRUE(opener->opened().empty());
}

TEST_F(AnafAuth, AuthorizeUrlCarriesPkceStateAndEncodedValues) {
  anaf::OAuthConfig c = anaf::default_oauth_config();
  c.client_id = "my client&x";
  c.redirect_uri = "http://localhost:8787/call back?";
  const auto verifier = anaf::random_hex(32);
  // Each of the 32 random bytes becomes two hex digits.
  EXPECT_EQ(verifier.size(), 64u);
  EXPECT_EQ(verifier.find_first_not_of("0123456789abcdef"), std::string::npos);
  const auto challenge = anaf::code_challenge(verifier);
  // A SHA-256 digest is 32 bytes, which base64 turns into 44 characters with one "=" at the end;
  // without the padding 43 remain. The check after this one makes sure the URL-safe alphabet is
  // used.
  EXPECT_EQ(challenge.size(), 43u);
  EXPECT_EQ(challenge.find_first_of("=+/"), std::string::npos);
  // A fixed pair pins the exact result, which the length and alphabet checks cannot do.
  EXPECT_EQ(anaf::code_challenge("dBjftJeZ4CVP-mJ92K27uhbUJU1p1r_wW1gFWFOEjXk"), "ngF5GsXcbwljx6u133FFr3Xht9xooA_DuaX_3QwODtc");
  // In the redirect address the colon and the slashes stay readable, while the blank and the
  // question mark are encoded. In the client id "&" becomes %26; left as it is, it would start a
  // new parameter. The scope is sent although it is empty.
  EXPECT_EQ(anaf::authorize_url_for(c, "CH", "ST"),
            "https://logincert.anaf.ro/anaf-oauth2/v1/authorize?response_type=code&client_id=my%20client%26x"
            "&redirect_uri=http://localhost:8787/call%20back%3F&scope=&code_challenge=CH&code_challenge_method=S256"
            "&state=ST");
}

TEST_F(AnafAuth, CallbackParametersDecodeAsUtf8) {
  struct Case {
    const char* target;
    const char* name;
    std::optional<std::string> want;
  };
  // A plus means a blank and %2B a plus, so a%2Bb+c gives "a+b c". Broken escapes such as "50%"
  // and "%zz" are kept as text. Names match whole (xcode is not code) and the first of two equal
  // names wins. The query starts at the first question mark, so in the last row a has the value
  // "1?code=2" and there is no code.
  const Case cases[] = {
      {"/callback?code=a%2Bb+c&state=s", "code", "a+b c"},
      {"/callback?code=%C8%9Bar%c4%83&state=s", "code", "țară"},
      {"/callback?code=50%&state=s", "code", "50%"},
      {"/callback?code=%zz", "code", "%zz"},
      {"/callback?xcode=1&code=2", "code", "2"},
      {"/callback?code=&state=s", "code", ""},
      {"/callback?code=1&code=2", "code", "1"},
      {"/callback?state=s", "code", std::nullopt},
      {"/callback", "code", std::nullopt},
      {"/callback?a=1?code=2", "code", std::nullopt},
  };
  // The optional keeps an empty parameter ("") apart from one that is absent (nullopt).
  for (const auto& c : cases) EXPECT_EQ(anaf::callback_query_param(c.target, c.name), c.want) << c.target;
}

TEST_F(AnafAuth, ListenerAnswersStrayRequestsAndKeepsWaitingForTheGenuineRedirect) {
  const int port = free_port();
  configure_client(port);
  auto done = start_sign_in();
  // Has to stop the test on failure, since the next step indexes the first URL.
  ASSERT_EQ(opener->opened().size(), 1u);
  const std::string url = opener->opened()[0];
  // rfind with position 0 tests for a prefix. The text is compared up to the challenge, which is
  // different in each run.
  EXPECT_EQ(url.rfind(anaf::default_oauth_config().authorize_url + "?response_type=code&client_id=client-42"
                      "&redirect_uri=http://localhost:" + std::to_string(port) + "/callback&scope=&code_challenge=", 0),
            0u)
      << url;
  const std::string state = opened_state();
  EXPECT_EQ(state.size(), 32u);

  // A body of 0 means that the body and its content type are not checked for that row.
  struct Stray {
    std::string request;
    int status;
    std::size_t body;
  };
  const std::string head_end = " HTTP/1.1\r\nHost: localhost\r\n\r\n";
  // The path must match exactly: a trailing slash or a capital letter gets 404 even with the right
  // state. On the right path, a foreign or missing state gets 400. The last row has the right
  // state, but its request line is too long and gets 414.
  const Stray strays[] = {
      {"GET /favicon.ico" + head_end, 404, 63},
      {"GET /callback/?state=" + state + head_end, 404, 63},
      {"GET /Callback?state=" + state + head_end, 404, 63},
      {"GET /callback?code=x&state=foreign" + head_end, 400, 81},
      {"GET /callback?code=x" + head_end, 400, 81},
      {"GET /callback?code=" + std::string(9000, 'a') + "&state=" + state + head_end, 414, 0},
  };
  for (const auto& s : strays) {
    RawConn c(port);
    ASSERT_TRUE(c.send(s.request));
    auto r = c.read_response(std::chrono::seconds(5));
    EXPECT_EQ(r.status, s.status) << s.request.substr(0, 40);
    if (s.body) {
      EXPECT_EQ(r.body.size(), s.body) << s.request.substr(0, 40);
      EXPECT_NE(r.head.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
    }
  }
  // A request past 8 KiB in its head is refused, even with the right state.
  {
    // Here the request line is short and a header is oversized. The exact status is left open;
    // what matters is that the right state does not get it through.
    RawConn big(port);
    ASSERT_TRUE(big.send("GET /callback?code=x&state=" + state + " HTTP/1.1\r\nX-Pad: " + std::string(9000, 'p') +
                         "\r\n\r\n"));
    EXPECT_NE(big.read_response(std::chrono::seconds(5)).status, 200);
  }
  // Connections that send nothing, or close at once, do not end the sign-in.
  { RawConn quiet(port); }
  // Stays open until the end of the test, so the genuine redirect has to be served while this
  // connection is still silent.
  RawConn idle(port);
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  // The one entry is the client secret written by configure_client.
  EXPECT_EQ(creds->size(), 1u) << "a foreign state stores nothing";

  RawConn genuine(port);
  ASSERT_TRUE(genuine.send("GET /callback?code=the-code&state=" + state + head_end));
  auto r = genuine.read_response(std::chrono::seconds(5));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, anaf::kCallbackOkPage);
  EXPECT_EQ(r.body.size(), 112u);
  // The idle connection (a browser's preconnection) holds nothing up: well before its 10 s read timeout.
  ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // The token address points at a closed port, so this failure shows that the code was accepted
  // and the exchange was tried. The browser had already been shown the success page by then.
  EXPECT_NE(done.get().find("Token exchange request eșuat: "), std::string::npos);
  // The listener goes away with the sign-in, so either the connection or the send has to fail.
  EXPECT_THROW(RawConn(port).send("GET /callback HTTP/1.1\r\n\r\n"), std::exception) << "the port is closed";
}

TEST_F(AnafAuth, SignInEndsAtTheDeadlineAndClosesThePort) {
  const int port = free_port();
  configure_client(port);
  auto done = start_sign_in("anaf_refresh_certificate");
  ASSERT_EQ(opener->opened().size(), 1u);
  // A second sign-in meanwhile finds the port taken and leaves the first one running.
  opened_before = 1;
  // Runs on the test's own thread, since it fails at once instead of waiting for a redirect.
  EXPECT_EQ(t.call_text("anaf_authorize", {{"companyId", company}}),
            validation("Portul " + std::to_string(port) +
                       " este ocupat. Închideți aplicația care îl folosește sau schimbați portul în Setări → ANAF "
                       "(câmpul Configurare avansată)."));
  // Moves the app's clock, not real time. At 119 of the 120 seconds the sign-in must still be
  // waiting, which the next check gives 150 ms of real time to disprove.
  t.advance(std::chrono::seconds(119));
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(150)), std::future_status::timeout);
  // Reaches exactly 120 s, which already counts as expired.
  t.advance(std::chrono::seconds(1));
  ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(done.get(), validation("Autorizarea ANAF a expirat (120s). Verificați că aveți certificatul digital "
                                   "instalat în browser (token USB conectat sau soft-cert importat) și reîncercați."));
  EXPECT_THROW(RawConn{port}, std::exception);
}

TEST_F(AnafAuth, RedirectWithoutCodeShowsSuccessButFailsTheSignIn) {
  const int port = free_port();
  configure_client(port);
  auto done = start_sign_in();
  RawConn c(port);
  // The state is right, so the listener takes this as the genuine redirect and stops waiting. The
  // error parameter is not passed on; the command reports the missing code instead.
  ASSERT_TRUE(c.send("GET /callback?error=access_denied&state=" + opened_state() + " HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(c.read_response(std::chrono::seconds(5)).status, 200);
  EXPECT_EQ(done.get(), validation("Parametrul 'code' lipsește din callback"));
  EXPECT_EQ(q_int(t, "SELECT count(*) FROM certificates"), 0);
}

TEST_F(AnafAuth, BrowserThatCannotOpenFailsAndFreesThePort) {
  const int port = free_port();
  configure_client(port);
  opener->fail_with("no browser");
  EXPECT_EQ(t.call_text("anaf_authorize", {{"companyId", company}}), validation("Nu pot deschide browser-ul: no browser"));
  // The port was free to connect to only while the listener ran, so a refused connection shows
  // that the failed sign-in closed it.
  EXPECT_THROW(RawConn{port}, std::exception);
}

// ---- authorisation commands --------------------------------------------------------

TEST_F(AnafAuth, IsAuthenticatedLooksAtTheAccessTokenWithItsMargin) {
  EXPECT_EQ(t.call_text("anaf_is_authenticated", {{"companyId", company}}), "false");
  const std::int64_t now = kStartUnix;
  // A token counts while more than 60 s remain: exactly 60 is already too few, 61 is enough. Each
  // round stores a new bundle for the same company over the last one.
  for (auto [ahead, want] : {std::pair{60, "false"}, {61, "true"}, {-3600, "false"}}) {
    anaf::store_token_bundle({"at", "rt", now + ahead}, company);
    EXPECT_EQ(t.call_text("anaf_is_authenticated", {{"companyId", company}}), want) << ahead;
  }
}

TEST_F(AnafAuth, LogoutDeletesTheTokensEvenWhenTheServerCannotBeReached) {
  unreachable_oauth_server();
  // Signing out with no tokens stored is not an error.
  EXPECT_EQ(t.call_text("anaf_logout", {{"companyId", company}}), "null");
  // The long access token checks that sign-out leaves no piece of a large value behind; the store
  // must be empty afterwards.
  anaf::store_token_bundle({std::string(3000, 'a'), "rt", kStartUnix + 3600}, company);
  anaf::record_sign_in(t.pool(), company, kStartUnix + 3600);
  EXPECT_EQ(t.call_text("anaf_logout", {{"companyId", company}}), "null");
  EXPECT_EQ(t.call_text("anaf_is_authenticated", {{"companyId", company}}), "false");
  EXPECT_EQ(creds->size(), 0u);
  EXPECT_EQ(q_int(t, "SELECT is_active FROM certificates"), 1) << "sign-out leaves the records";
}

TEST_F(AnafAuth, CertificatesAreListedNewestFirstAndRevokedTogether) {
  EXPECT_EQ(t.call_text("anaf_get_certificates", {{"companyId", company}}), "[]");
  EXPECT_EQ(t.call_text("anaf_get_certificates", {{"companyId", "nobody"}}), R"({"kind":"NotFound","message":"Înregistrare inexistentă"})");
  // 7776000 s are 90 days, the expiresAt in the list below. The refreshableUntil there lies
  // 31536000 s, or 365 days, after the sign-in and does not depend on the token's expiry.
  anaf::record_sign_in(t.pool(), company, kStartUnix + 7776000);
  const std::string id = q_text(t, "SELECT id FROM certificates");
  EXPECT_EQ(t.call_text("anaf_get_certificates", {{"companyId", company}}),
            R"([{"id":")" + id + R"(","companyId":")" + company + R"(","keychainRef":"rovendra:)" + company +
                R"(","issuedAt":1797328800,"expiresAt":1805104800,"refreshableUntil":1828864800,"isActive":true,)"
                R"("lastRefreshedAt":null,"lastUsedAt":null,"createdAt":1797328800,"updatedAt":1797328800}])");
  t.advance(std::chrono::seconds(100));
  // A refresh updates the existing record: the expiry becomes the value passed in, and the refresh
  // time is the app's clock, 100 s after the start.
  anaf::record_refresh(t.pool(), company, kStartUnix + 9000000);
  EXPECT_EQ(q_text(t, "SELECT expires_at || '/' || last_refreshed_at FROM certificates"),
            std::to_string(kStartUnix + 9000000) + "/" + std::to_string(kStartUnix + 100));

  anaf::store_token_bundle({"at", "rt", kStartUnix + 3600}, company);
  // Switched on so that the revocation below can be seen to switch it off again.
  ASSERT_TRUE(t.call("update_company", {{"id", company}, {"input", {{"spvEnabled", true}}}}).ok);
  ASSERT_EQ(q_int(t, "SELECT spv_enabled FROM companies"), 1);
  EXPECT_EQ(t.call_text("anaf_revoke_certificate", {{"companyId", "nobody"}}), kNotFound);
  EXPECT_EQ(creds->size(), 5u) << "an unknown company deletes nothing";
  // The second round finds everything already revoked and must still answer null.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(t.call_text("anaf_revoke_certificate", {{"companyId", company}}), "null");
  EXPECT_EQ(creds->size(), 0u);
  EXPECT_EQ(q_int(t, "SELECT is_active FROM certificates"), 0);
  EXPECT_EQ(q_int(t, "SELECT spv_enabled FROM companies"), 0);
  EXPECT_EQ(anaf::list_expiring_certificates(t.pool(), 30).size(), 0u);

  // A new sign-in makes the record active again with a fresh year to refresh in.
  t.advance(std::chrono::seconds(50));
  // The clock stands at 150 s after the start (100 + 50), so this expiry is 850 s away and falls
  // inside the one-day window asked for next.
  anaf::record_sign_in(t.pool(), company, kStartUnix + 1000);
  const auto rows = anaf::list_expiring_certificates(t.pool(), 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].issued_at, kStartUnix + 150);
  EXPECT_EQ(rows[0].refreshable_until, kStartUnix + 150 + anaf::kRefreshableSecs);
  // Signing in again reuses the company's revoked row instead of adding a second one.
  EXPECT_EQ(q_int(t, "SELECT count(*) FROM certificates"), 1);
}

}  // namespace
