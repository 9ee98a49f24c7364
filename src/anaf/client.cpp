/*
 * Builds the ANAF addresses and client handle, and runs one request to a final outcome.
 * send_with_retries loops over sends: it waits and resends after 429 and, where the policy allows,
 * 5xx, and turns other failures into a kind and a text. Waits pass through one function that a
 * process-wide hook can replace. Failures come back in the Exchange, so callers test ok() before
 * reading the response.
 */
#include "anaf/client.h"

#include <charconv>
#include <cstdlib>
#include <mutex>

#include "support/log.h"

namespace tavorin::anaf {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::anaf::client";

// An empty variable counts as unset. Trailing slashes go because callers append paths that begin
// with one; a value ending in "//" loses both.
std::string env_or(const char* name, std::string_view fallback) {
  const char* v = std::getenv(name);
  std::string s = v && *v ? std::string(v) : std::string(fallback);
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

std::mutex g_hook_mu;
WaitHook g_hook;

void wait(const AnafClient& c, std::uint64_t secs) {
  WaitHook hook;
  {
    // The hook is copied under the lock and called after its release, so a hook may itself call
    // set_wait_hook without deadlock and a slow one holds up nobody.
    std::lock_guard lk(g_hook_mu);
    hook = g_hook;
  }
  // The hook comes before the zero test, so it sees waits of 0 seconds too.
  if (hook) return hook(std::chrono::seconds(secs));
  if (secs == 0) return;
  (c.clock ? *c.clock : tavorin::clock()).sleep_for(std::chrono::seconds(secs));
}

}  // namespace

std::string api_root() { return env_or("TAVORIN_ANAF_API_ROOT", "https://api.anaf.ro"); }
std::string api_base(bool test_mode) { return api_root() + (test_mode ? "/test" : "/prod"); }
std::string oauth_root() { return env_or("TAVORIN_ANAF_OAUTH_ROOT", "https://logincert.anaf.ro"); }
std::string oauth_authorize_url() { return oauth_root() + "/anaf-oauth2/v1/authorize"; }
std::string oauth_token_url() { return oauth_root() + "/anaf-oauth2/v1/token"; }
std::string oauth_revoke_url() { return oauth_root() + "/anaf-oauth2/v1/revoke"; }
std::string spvws_base() { return env_or("TAVORIN_ANAF_SPVWS_ROOT", "https://webserviced.anaf.ro") + "/SPVWS2/rest"; }
// A bare domain and not an address to extend, hence no trimming of slashes as in env_or.
std::string anaf_domain() {
  const char* v = std::getenv("TAVORIN_ANAF_DOMAIN");
  return v && *v ? std::string(v) : std::string("anaf.ro");
}

void set_wait_hook(WaitHook hook) {
  std::lock_guard lk(g_hook_mu);
  g_hook = std::move(hook);
}

AnafClient new_anaf_client(bool test_mode) {
  AnafClient c;
  c.base_url = api_base(test_mode);
  c.http = build_pinned_client(std::chrono::seconds(30), &c.build_error);
  return c;
}

// "+7" gives 7, "120" is capped to 60 and "0" means resend at once. Just one plus is dropped, so
// "++7" fails the digit test and gives 5.
std::uint64_t retry_after_value_secs(std::optional<std::string_view> value) {
  constexpr std::uint64_t kDefault = 5, kMax = 60;
  if (!value || value->empty()) return kDefault;
  std::string_view v = *value;
  for (unsigned char ch : v)
    if (ch != '\t' && (ch < 0x20 || ch > 0x7e)) return kDefault;
  if (v == "+" || v == "-") return kDefault;
  if (v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return kDefault;
  for (char ch : v)
    if (ch < '0' || ch > '9') return kDefault;
  std::uint64_t n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // A number too big for 64 bits ends here with the default 5, not the cap of 60.
  if (ec != std::errc() || p != v.data() + v.size()) return kDefault;
  return n < kMax ? n : kMax;
}

std::uint64_t retry_after_secs(const HttpResponse& r) {
  const auto v = r.header("retry-after");
  // The view points into v, which therefore has to live until the call returns.
  return retry_after_value_secs(v ? std::optional<std::string_view>(*v) : std::nullopt);
}

std::string server_error_text(long status) {
  return "Eroare server ANAF (" + status_text(status) + "). Serviciul poate fi temporar indisponibil.";
}

std::string communication_error_text(long status) {
  return "Eroare comunicare ANAF (" + status_text(status) + "). Reîncercați sau contactați suportul.";
}

Exchange send_with_retries(const AnafClient& c, HttpRequest req, std::string_view access_token,
                           const ReplyPolicy& p) {
  Exchange ex;
  if (!c.http) {
    ex.kind = FailureKind::NotSent;
    ex.error = p.send_prefix + (c.build_error.empty() ? "clientul HTTP ANAF lipsește" : c.build_error);
    return ex;
  }
  // An Authorization header set by the caller wins over access_token. The name is compared
  // exactly, capitals included.
  bool has_auth = false;
  for (const auto& [k, v] : req.headers) has_auth = has_auth || k == "Authorization";
  if (!has_auth && !access_token.empty()) {
    // A control character such as a line break would corrupt the header line, so the call ends
    // before anything is sent.
    for (unsigned char ch : access_token) {
      if (ch < 0x20 || ch == 0x7f) {
        ex.kind = FailureKind::NotSent;
        ex.error = p.send_prefix + "tokenul de acces conține caractere de control";
        return ex;
      }
    }
    req.headers.emplace_back("Authorization", "Bearer " + std::string(access_token));
  }
  // Indexed by the 5xx retries already made, so a policy that retries 5xx must keep max_retries at
  // 3 or less. All three waits add up to 40 seconds.
  static constexpr int kServerWaits[] = {2, 8, 30};
  // Counted apart: with max_retries = 3, a call meeting both kinds of reply can send up to seven
  // times, the first send plus three resends for each.
  int retries_429 = 0, retries_5xx = 0;
  for (;;) {
    HttpOutcome out = c.http->send(req);
    if (!out.ok()) {
      // Size is tested first, so an oversized reply is reported as TooLarge whatever request_sent
      // says. The kind describes the last attempt alone; earlier ones may have reached the server.
      ex.kind = out.failure.too_large ? FailureKind::TooLarge
                : out.failure.request_sent ? FailureKind::Sent
                                           : FailureKind::NotSent;
      ex.error = p.send_prefix + out.failure.text;
      return ex;
    }
    HttpResponse& r = *out.response;
    // Kept across attempts: a 503 followed by a broken connection ends with status 503 and the
    // connection's error text.
    ex.status = r.status;
    if (r.status == 429) {
      // With max_retries = 3 the fourth 429 ends the call; with 0 the first one does.
      if (retries_429 >= p.max_retries) {
        log::warn(kTarget, p.rate_limited, {{"body_len", std::to_string(r.body.size())}});
        ex.kind = FailureKind::RateLimited;
        ex.error = p.rate_limited;
        return ex;
      }
      const auto delay = retry_after_secs(r);
      log::warn(kTarget, "ANAF 429 rate-limit — așteptăm", {{"delay", std::to_string(delay)}});
      wait(c, delay);
      ++retries_429;
      continue;
    }
    if (r.status == 401) {
      ex.kind = FailureKind::Unauthorized;
      ex.error = kUnauthorized;
      return ex;
    }
    if (r.status >= 500 && r.status <= 599) {
      if (!p.retry_5xx || retries_5xx >= p.max_retries) {
        log::warn(kTarget, p.server_log,
                  {{"status", std::to_string(r.status)}, {"body_len", std::to_string(r.body.size())}});
        ex.kind = FailureKind::ServerError;
        ex.error = server_error_text(r.status);
        return ex;
      }
      const int delay = kServerWaits[retries_5xx];
      log::warn(kTarget, "ANAF 5xx — reîncercare",
                {{"attempt", std::to_string(retries_5xx + 1)},
                 {"delay", std::to_string(delay)},
                 {"status", std::to_string(r.status)}});
      wait(c, static_cast<std::uint64_t>(delay));
      ++retries_5xx;
      continue;
    }
    // Redirects that reach this point count as failures too.
    if (r.status < 200 || r.status > 299) {
      log::warn(kTarget, p.other_log, {{"status", std::to_string(r.status)}, {"body_len", std::to_string(r.body.size())}});
      ex.kind = FailureKind::OtherStatus;
      ex.error = communication_error_text(r.status);
      return ex;
    }
    // kind keeps its initial NotSent on success, so it means something only when ok() is false.
    ex.response = std::move(r);
    return ex;
  }
}

}  // namespace tavorin::anaf
