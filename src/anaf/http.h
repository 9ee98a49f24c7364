#pragma once
// The HTTPS client of every exchange with the tax authority, on libcurl and
// OpenSSL. Each client checks the server's chain with the platform's usual
// verification plus the SPKI pin check of pinning.h (hooked into the OpenSSL
// context), bounds the whole exchange by a time limit and the reply body by a
// size cap, and answers the status, the response headers, the body and the
// server's leaf certificate. A client that cannot be built this way is never
// replaced by a plainer one: building fails and the call with it.
//
// While a caller holds the client's connections open (keep_connections), a
// GET leaves its connection for the client's next GET: a synchronisation's
// downloads come by the thousand, each a TLS handshake of its own otherwise.
// The chain and pin checks are made when a connection is opened, by this
// client with its own settings, and a connection that failed an exchange is
// closed. Any other method opens a connection of its own and closes it after,
// so that a request that changes something is never sent again on a
// connection the server dropped.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin::anaf {

class PinningVerifier;

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";  // "GET", "POST", ...
  std::string url;             // the whole address, query included
  Headers headers;             // sent in this order; "Authorization" is never logged
  std::string body;            // sent as is when not empty or when the method is POST
};

struct HttpResponse {
  long status = 0;
  Headers headers;      // in the order received; names lower-cased, values trimmed
  std::string body;
  std::string url;      // the address that answered
  std::string leaf_der; // the server's leaf certificate (DER); empty when none was seen
  // The first header of that name (case-insensitive), if any.
  std::optional<std::string> header(std::string_view name) const;
  // The reply's declared Content-Length, when it declared a valid one.
  std::optional<std::uint64_t> declared_length() const;
};

struct HttpFailure {
  std::string text;           // the client's own words ("Connection refused", the pin refusal, ...)
  bool request_sent = false;  // some byte of the request left this side
  bool timed_out = false;     // the time limit ran out
  bool too_large = false;     // the body passed the size cap (declared or read)
};

// Either a response (any status) or the failure of the exchange.
struct HttpOutcome {
  std::optional<HttpResponse> response;
  HttpFailure failure;
  bool ok() const { return response.has_value(); }
};

inline constexpr std::size_t kMaxReplyBytes = 26'214'400;  // 25 MiB

struct HttpOptions {
  // Connecting, sending and reading the whole reply together.
  std::chrono::milliseconds time_limit{30'000};
  // A body above this many bytes fails the exchange (too_large).
  std::size_t max_body = kMaxReplyBytes;
  // A PEM file of trusted authorities instead of the system's; empty: the system's.
  std::string ca_file;
};

class HttpClient {
 public:
  // Fails (none, with `error` set) when libcurl or the pin check cannot be set up.
  static std::shared_ptr<HttpClient> build(const HttpOptions& opt, std::shared_ptr<const PinningVerifier> pins,
                                           std::string* error);
  // Blocking; safe to call from several threads at once (each call has a
  // libcurl handle of its own while it runs).
  HttpOutcome send(const HttpRequest& req) const;
  const HttpOptions& options() const { return opt_; }
  // While the answer (or a copy) lives, GETs keep their connections open for
  // the next ones; when the last such hold goes, the kept connections close.
  // Without one, each exchange closes its connection: no server is left
  // waiting on an idle one.
  std::shared_ptr<void> keep_connections() const;

  HttpClient(HttpOptions opt, std::shared_ptr<const PinningVerifier> pins);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  struct Handle;  // a libcurl handle with the connections it keeps

 private:
  HttpOptions opt_;
  std::shared_ptr<const PinningVerifier> pins_;
  struct Idle;
  std::shared_ptr<Idle> idle_;  // the handles of finished GETs, for the next ones
};

// The client of the ANAF hosts: the pin configuration read from the
// environment now, the CA file of TAVORIN_ANAF_CA_FILE, the given time limit
// (TAVORIN_ANAF_TIMEOUT_MS, when set, replaces it: tests use a short one).
// None with `error` set when it cannot be built.
std::shared_ptr<HttpClient> build_pinned_client(std::chrono::seconds time_limit, std::string* error);

// Helpers for building requests.
std::string url_encode(std::string_view s);  // every byte but A-Z a-z 0-9 - . _ ~ as %XX
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs);  // a=1&b=2
std::string basic_auth(std::string_view user, std::string_view password);  // "Basic " + base64

// "503 Service Unavailable"; "599 <unknown status code>" for a code without a standard phrase.
std::string status_text(long status);

// Logs the first sighting of a leaf certificate per host (SHA-256 of its DER).
void observe_tls_leaf(const HttpResponse& r, std::string_view request_url);

}  // namespace tavorin::anaf
