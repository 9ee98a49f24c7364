/*
 * Signs a company in through the system browser and returns the tokens. run_authorization_flow
 * checks the configuration, makes a verifier and a state, binds the local port and only then opens
 * the authorize URL. A listener thread answers the browser and passes the first accepted callback
 * through a Channel to the calling thread, which waits with a deadline. The port is closed before
 * the code is exchanged together with the verifier. Server, channel and ended flag are held by
 * shared_ptr, since the detached thread can outlive the call.
 */
#include "anaf/loopback.h"

#include <httplib.h>
#include <openssl/sha.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <variant>

#include "anaf/tokens.h"
#include "support/base64.h"
#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::anaf {

const char* const kCallbackOkPage =
    "<!DOCTYPE html><html><body><h2>Autentificare reușită. Puteți închide această fereastră.</h2></body></html>";
const char* const kCallbackStatePage =
    "<!DOCTYPE html><html><body><h2>400 State mismatch — retrying</h2></body></html>";
const char* const kCallbackBadRequestPage = "<!DOCTYPE html><html><body><h2>400 Bad Request</h2></body></html>";
const char* const kCallbackNotFoundPage = "<!DOCTYPE html><html><body><h2>404 Not Found</h2></body></html>";

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";

const std::string kTimeoutText =
    "Autorizarea ANAF a expirat (120s). Verificați că aveți certificatul digital instalat în browser (token USB "
    "conectat sau soft-cert importat) și reîncercați.";

// Takes either case. The -1 is what lets callback_query_param tell a malformed escape from a real
// one.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What the listener hands the waiting sign-in: the code, or a failure text.
struct Outcome {
  bool ok = false;
  std::string code_or_error;
};

// A mailbox for one value between the listener thread and the sign-in. mu_ guards outcome_, which
// is set at most once and never cleared.
class Channel {
 public:
  void send(Outcome o) {
    std::lock_guard lk(mu_);
    // The first outcome wins: a callback page loaded again cannot replace the code already handed
    // over.
    if (!outcome_) outcome_ = std::move(o);
    cv_.notify_all();
  }
  // Waits until an outcome arrives or the program's clock reaches `deadline`.
  std::optional<Outcome> wait_until(Clock::time_point deadline) {
    // The wait goes in slices of 25 ms because the deadline is on clock(), which the condition
    // variable does not follow; each turn reads that clock again. An outcome already present is
    // returned even when the deadline has passed.
    std::unique_lock lk(mu_);
    while (!outcome_ && clock().now() < deadline) cv_.wait_for(lk, std::chrono::milliseconds(25));
    return outcome_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<Outcome> outcome_;
};

void page(httplib::Response& res, int status, const char* body) {
  res.status = status;
  // With the keep-alive count of 1 set below, this ends each connection after one answer, so an
  // idle browser connection does not hold the listener.
  res.set_header("Connection", "close");
  res.set_content(body, kHtml);
}

// is_loopback_redirect_uri accepts [::1], so oauth_config can deliver such a URI and the sign-in
// has to recognise it itself.
bool bracketed_host(std::string_view uri) {
  auto p = uri.find("://");
  return p != std::string_view::npos && uri.substr(p + 3).starts_with("[");
}

}  // namespace

std::string random_hex(std::size_t n) {
  std::string bytes(n, '\0');
  random_bytes(bytes.data(), n);
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  // The bytes are read as unsigned char because a negative char would shift to a negative index
  // into digits. The high half comes first: 0x3F gives "3f".
  for (unsigned char b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0xF]);
  }
  return out;
}

// The 32-byte digest encodes to 44 base64 characters, the last of them "=", which leaves 43.
// Replacing "+" and "/" lets authorize_url_for append the result without escaping.
std::string code_challenge(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  std::string b64 = support::base64_encode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
  while (!b64.empty() && b64.back() == '=') b64.pop_back();
  for (char& c : b64) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return b64;
}

std::string encode_query_value(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  static constexpr std::string_view keep = "!'()*-./:_~";
  std::string out;
  // Works on bytes, not characters: "ă" in UTF-8 is C4 83 and becomes %C4%83. A blank becomes %20,
  // not "+".
  for (unsigned char c : s) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (alnum || keep.find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 0xF]);
    }
  }
  return out;
}

std::string authorize_url_for(const OAuthConfig& config, std::string_view challenge, std::string_view state) {
  std::string url = config.authorize_url;
  url += "?response_type=code&client_id=";
  url += encode_query_value(config.client_id);
  url += "&redirect_uri=";
  url += encode_query_value(config.redirect_uri);
  url += "&scope=&code_challenge=";
  // Challenge and state go in as they are: base64url and hex digits hold nothing that a query
  // needs escaped. Callers passing other text would have to encode it first.
  url += challenge;
  url += "&code_challenge_method=S256&state=";
  url += state;
  return url;
}

std::optional<std::string> callback_query_param(std::string_view target, std::string_view name) {
  auto q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  auto query = target.substr(q + 1);
  // A second "?" ends the query: in "/callback?code=a?state=x" the code is "a" and no state is
  // found.
  query = query.substr(0, query.find('?'));
  while (true) {
    auto amp = query.find('&');
    auto piece = query.substr(0, amp);
    // The "=" must follow the name directly, so a search for "code" passes over "code_x=1" and
    // over a bare "code". "code=" gives an empty string, not none.
    if (piece.size() > name.size() && piece.starts_with(name) && piece[name.size()] == '=') {
      auto raw = piece.substr(name.size() + 1);
      std::string out;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '+') {
          // An escape needs two hex digits after the "%": "%2B" gives 2 * 16 + 11 = 43, a "+".
          // "%2" at the end or "%zz" is kept literally.
          out.push_back(' ');
        } else if (raw[i] == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0 && hex_value(raw[i + 2]) >= 0) {
          out.push_back(static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2])));
          i += 2;
        } else {
          out.push_back(raw[i]);
        }
      }
      return out;
    }
    if (amp == std::string_view::npos) return std::nullopt;
    query.remove_prefix(amp + 1);
  }
}

TokenBundle run_authorization_flow(const OAuthConfig& config, platform::Opener& opener) {
  const std::string id = config.client_id;
  auto blank = [](const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; };
  // The compiled-in id is refused like a blank one, so a sign-in needs a client_id from the
  // settings. These checks come before the port is bound or the browser opened.
  if (blank(id) || id == kDefaultClientId)
    throw SignInError(
        "Conexiunea SPV nu este configurată: completați «client_id»-ul OAuth propriu (înregistrat la ANAF) în "
        "Setări → ANAF → Configurare avansată, apoi reîncercați.");
  if (blank(config.client_secret))
    throw SignInError(
        "Conexiunea SPV nu este configurată: completați «client_secret»-ul OAuth (generat la înregistrarea "
        "aplicației în SPV) în Setări → ANAF → Configurare avansată, apoi reîncercați.");
  // The listener is on IPv4 loopback only: a browser sent to [::1] would find nobody.
  if (bracketed_host(config.redirect_uri))
    throw SignInError("Redirect URI-ul „" + config.redirect_uri +
                      "” nu este acceptat: autorizarea ascultă doar pe 127.0.0.1. Folosiți http://localhost:" +
                      std::to_string(config.callback_port) +
                      "/callback în Setări → ANAF → Configurare avansată, apoi reîncercați.");

  // 64 hex digits. Only their hash goes into the URL; the verifier itself is kept back for the
  // exchange, where the token endpoint can check it against the challenge.
  const std::string verifier = random_hex(32);
  const std::string challenge = code_challenge(verifier);
  const std::string state = random_hex(16);
  const std::string url = authorize_url_for(config, challenge, state);

  // The handler holds its own reference, so a request served after this function has returned or
  // thrown still writes to a live object.
  auto channel = std::make_shared<Channel>();
  // Shared with the listener thread, which may outlive this call by a connection's
  // read timeout (a browser's idle preconnection) after the port has closed.
  auto server = std::make_shared<httplib::Server>();
  httplib::Server& svr = *server;
  // One owner per port: no SO_REUSEPORT, so a second sign-in cannot share it.
  svr.set_socket_options([](socket_t sock) {
    int yes = 1;
    // Lets a new sign-in bind the port while closed connections of an earlier one are still in
    // TIME_WAIT.
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  svr.set_read_timeout(kCallbackReadTimeout);
  svr.set_write_timeout(kCallbackReadTimeout);
  svr.set_keep_alive_max_count(1);
  svr.set_payload_max_length(kCallbackMaxRequest);
  svr.Get(R"(/.*)", [channel, state](const httplib::Request& req, httplib::Response& res) {
    // Browsers also ask for paths such as /favicon.ico; these get a 404 and do not end the wait.
    if (req.path != "/callback") {
      page(res, 404, kCallbackNotFoundPage);
      return;
    }
    // A missing state reads as "", which cannot equal the 32 digits generated above, so it is
    // refused like a wrong one.
    const auto got_state = callback_query_param(req.target, "state").value_or("");
    if (got_state != state) {
      // A foreign or stale redirect: the genuine one may still come.
      page(res, 400, kCallbackStatePage);
      return;
    }
    page(res, 200, kCallbackOkPage);
    // Once the state matches, the request settles the wait either way: a redirect without a code,
    // as after a refused consent, ends the sign-in at once instead of leaving it to the deadline.
    auto code = callback_query_param(req.target, "code");
    if (!code)
      channel->send({false, "Parametrul 'code' lipsește din callback"});
    else
      channel->send({true, *code});
  });
  // The library's own refusals (no route, a request it cannot read) get our pages;
  // answers of the handler above keep theirs.
  svr.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // The error handler also runs for the 400 and 404 answers set above; their non-empty body is
    // what marks them.
    if (!res.body.empty()) return;
    if (res.status == 404)
      page(res, 404, kCallbackNotFoundPage);
    else if (res.status == 400)
      page(res, 400, kCallbackBadRequestPage);
    else
      res.set_header("Connection", "close");
  });

  // Binding comes before the browser is opened, so a taken port is reported without a page
  // appearing, and a quick redirect finds the port already held.
  if (!svr.bind_to_port("127.0.0.1", config.callback_port))
    throw SignInError("Portul " + std::to_string(config.callback_port) +
                      " este ocupat. Închideți aplicația care îl folosește sau schimbați portul în Setări → ANAF "
                      "(câmpul Configurare avansată).");
  // Set when listen_after_bind returns. Without it the loop below would spin forever if the server
  // ended before it was seen running.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::thread listener([server, ended] {
    server->listen_after_bind();
    *ended = true;
  });
  // stop() only reaches a server that is running, and only stop() closes its socket.
  while (!svr.is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Closes the port at once; connections still being read end on their own.
  auto close_listener = [&] {
    svr.stop();
    // A std::thread destroyed while joinable terminates the program, so the paths below close the
    // listener before they throw or return. Joining instead would hold the caller until the last
    // connection had ended.
    listener.detach();
  };
  try {
    opener.open(url);
  } catch (const std::exception& e) {
    close_listener();
    throw SignInError(std::string("Nu pot deschide browser-ul: ") + e.what());
  }

  // The deadline counts from the return of opener.open, not from the start of the sign-in.
  const auto outcome = channel->wait_until(clock().now() + kSignInDeadline);
  // At the deadline as after the redirect, the port closes: a later request is refused.
  close_listener();

  // No outcome means the deadline passed; an outcome that is not ok is a callback without a code.
  if (!outcome) throw SignInError(kTimeoutText);
  if (!outcome->ok) throw SignInError(outcome->code_or_error);
  try {
    return exchange_authorization_code(config, outcome->code_or_error, verifier);
  } catch (const TokenError& e) {
    // Callers see one exception type for a failed exchange as for a failed redirect, with the
    // token error's text kept.
    throw SignInError(e.what());
  }
}

}  // namespace tavorin::anaf
