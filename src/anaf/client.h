#pragma once
// The handle of the e-Factura REST API: the base address (production or
// test) and the pinned HTTP client with its 30-second limit, plus the reply
// handling every e-Factura operation shares: the waits after HTTP 429
// (`retry-after`) and HTTP 5xx, "ANAF_UNAUTHORIZED" after HTTP 401 and the
// Romanian texts of the other statuses.
//
// Addresses: real hosts by default; each can be moved by the environment
// (tests point them at the local fake):
//   TAVORIN_ANAF_API_ROOT    "https://api.anaf.ro"  -> base = root + "/prod" | "/test"
//   TAVORIN_ANAF_OAUTH_ROOT  "https://logincert.anaf.ro" -> + "/anaf-oauth2/v1/{authorize,token,revoke}"
//   TAVORIN_ANAF_SPVWS_ROOT  "https://webserviced.anaf.ro" -> + "/SPVWS2/rest/listaMesaje"
//   TAVORIN_ANAF_DOMAIN      "anaf.ro" (the OAuth endpoint allow-list domain)
//   TAVORIN_ANAF_CA_FILE     PEM of trusted authorities instead of the system's
//   TAVORIN_ANAF_TIMEOUT_MS  whole-request limit in ms instead of the caller's
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "anaf/http.h"
#include "support/clock.h"

namespace tavorin::anaf {

// The exact text of every operation after HTTP 401.
inline constexpr const char* kUnauthorized = "ANAF_UNAUTHORIZED";

struct Failure {
  std::string text;
};
inline Failure fail(std::string text) { return Failure{std::move(text)}; }

// A value or the error text of an ANAF operation.
template <class T>
class Result {
 public:
  Result(T v) : value_(std::move(v)) {}  // NOLINT: implicit on purpose
  Result(Failure f) : error_(std::move(f.text)) {}  // NOLINT
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T& operator*() const& { return *value_; }
  const T* operator->() const { return &*value_; }
  const std::string& error() const { return error_; }
  bool unauthorized() const { return !ok() && error_ == kUnauthorized; }

 private:
  std::optional<T> value_;
  std::string error_;
};

// The form of a company's fiscal code the e-Factura API takes in `cif`:
// digits only, without the country prefix and blanks ("RO 12345674" ->
// "12345674"). The service answers any other form with "CIF introdus= …
// nu este un numar", so every call passes its code through here.
std::string query_cif(std::string_view cui);

// Default hosts and the environment overrides above.
std::string api_root();          // no trailing slash
std::string api_base(bool test_mode);  // api_root() + "/test" | "/prod"
std::string oauth_root();
std::string oauth_authorize_url();  // oauth_root() + "/anaf-oauth2/v1/authorize"
std::string oauth_token_url();
std::string oauth_revoke_url();
std::string spvws_base();        // spvws root + "/SPVWS2/rest"
std::string anaf_domain();       // "anaf.ro" unless TAVORIN_ANAF_DOMAIN

struct AnafClient {
  std::string base_url;               // api_base(test_mode), no trailing slash
  std::shared_ptr<HttpClient> http;   // none when it could not be built
  std::string build_error;            // why, when `http` is none
  Clock* clock = nullptr;             // the waits between retries; null: the process clock
};

// The waits between retries. By default the client's clock (else the
// process clock) sleeps; a test installs a hook that records the wait and
// returns at once (an empty hook restores the default).
using WaitHook = std::function<void(std::chrono::seconds)>;
void set_wait_hook(WaitHook hook);

// Never throws. When the pinned client cannot be built the handle has no
// `http`, and every operation fails with its send-error text and the reason.
AnafClient new_anaf_client(bool test_mode);

// The wait after HTTP 429 from its first `retry-after` header: whole
// seconds, optionally "+"; at most 60; anything else (missing, empty, "-3",
// "7.5", a date, too long) 5.
std::uint64_t retry_after_secs(const HttpResponse& r);
std::uint64_t retry_after_value_secs(std::optional<std::string_view> value);

// "Eroare server ANAF (503 Service Unavailable). Serviciul poate fi temporar indisponibil."
std::string server_error_text(long status);
// "Eroare comunicare ANAF (404 Not Found). Reîncercați sau contactați suportul."
std::string communication_error_text(long status);

// The texts and switches of one operation for the shared reply handling.
struct ReplyPolicy {
  std::string send_prefix;       // "Upload request eșuat: " (+ the client's text)
  std::string rate_limited;      // after three retries on 429
  std::string server_log;        // warning after three retries on 5xx
  std::string other_log;         // warning for another non-2xx status
  bool retry_5xx = true;         // false: the first 5xx ends the call (upload: nothing sent twice)
  int max_retries = 3;           // for each of 429 and 5xx
};

// Why an exchange ended without a 2xx reply.
enum class FailureKind {
  NotSent,       // nothing reached the authority (no connection, TLS or pin refusal, no client)
  Sent,          // sent, outcome unknown (time-out, reset, unreadable reply)
  RateLimited,   // 429 after the retries
  Unauthorized,  // 401
  ServerError,   // 5xx (after the retries, when any)
  OtherStatus,   // another non-2xx status
  TooLarge,      // body above the cap
};

struct Exchange {
  std::optional<HttpResponse> response;  // a 2xx reply
  FailureKind kind = FailureKind::NotSent;
  std::string error;                     // the text for the caller when there is no response
  long status = 0;                       // the last status seen, 0 when none
  bool ok() const { return response.has_value(); }
};

// Sends `req` with the bearer token, following the shared order: send error
// -> fail; 429 -> wait retry_after_secs, resend (at most 3 times); 401 ->
// "ANAF_UNAUTHORIZED"; 5xx -> wait 2, 8, 30 s and resend (at most 3 times);
// other non-2xx -> the communication text. Waits go through the client's clock.
Exchange send_with_retries(const AnafClient& c, HttpRequest req, std::string_view access_token,
                           const ReplyPolicy& p);

}  // namespace tavorin::anaf
