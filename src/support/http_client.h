#pragma once
// One small HTTP(S) client for the outside services: a base address that may
// carry a path prefix, a time limit over the whole exchange, a cap on the size
// of the reply, and failures as text the callers can put in their messages.
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin::net {

inline constexpr std::size_t kDefaultMaxBody = 1024 * 1024;

struct HttpOptions {
  // Bounds connecting, sending and reading together; also every single read.
  std::chrono::milliseconds time_limit{15000};
  // A reply body longer than this is a failure of the exchange (TooLarge),
  // refused before reading when the reply announces a longer Content-Length.
  std::size_t max_body = kDefaultMaxBody;
  // A PEM file of trusted certificates instead of the system's (tests).
  std::string ca_file;
  // Extra request headers (an Authorization among them): sent as given and
  // never written to a log or an error text.
  std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpReply {
  int status = 0;
  std::string body;
  // The standard reason phrase of the status ("Not Found"), or
  // "<unknown status code>"; the server's own phrase is not trusted.
  std::string reason;
  // "404 Not Found".
  std::string status_text() const { return std::to_string(status) + " " + reason; }
};

// The standard reason phrase of an HTTP status, "<unknown status code>" for others.
std::string reason_phrase(int status);

class HttpError : public std::runtime_error {
 public:
  enum class Stage {
    Build,     // the client could not be made for this address
    Exchange,  // connecting, TLS, sending, reading, the time limit or the size cap
  };
  // What went wrong in the exchange, for callers whose messages tell them apart.
  enum class Failure {
    Build,      // no client for this address
    Connect,    // no connection (refused, unreachable, connect time-out)
    Tls,        // handshake, certificates
    TimeLimit,  // no complete reply within the time limit
    TooLarge,   // the announced or received body passes the cap
    Send,       // the request could not be written
    Read,       // the reply could not be read
    Other,
  };
  HttpError(Stage stage, const std::string& text)
      : std::runtime_error(text), stage_(stage), failure_(stage == Stage::Build ? Failure::Build : Failure::Other) {}
  HttpError(Failure failure, const std::string& text)
      : std::runtime_error(text),
        stage_(failure == Failure::Build ? Stage::Build : Stage::Exchange),
        failure_(failure) {}
  Stage stage() const { return stage_; }
  Failure failure() const { return failure_; }

 private:
  Stage stage_;
  Failure failure_;
};

// "https://host:port/some/path/" as the client's origin ("https://host:port")
// and the path prefix put before every request path ("/some/path").
struct BaseUrl {
  std::string origin;
  std::string prefix;
};
BaseUrl split_base_url(std::string_view base);

// A plain GET of base + path. The status is answered, not judged.
HttpReply get(std::string_view base_url, std::string_view path, const HttpOptions& opt = {});

// POST of a JSON body with "Content-Type" and "Accept" both "application/json".
HttpReply post_json(std::string_view base_url, std::string_view path, const std::string& body,
                    const HttpOptions& opt = {});

// The environment variable when set and not empty, otherwise the fallback.
std::string env_text(const char* name, std::string_view fallback);
// A positive whole number of milliseconds from the environment, otherwise the fallback.
std::chrono::milliseconds env_millis(const char* name, std::chrono::milliseconds fallback);

}  // namespace tavorin::net
