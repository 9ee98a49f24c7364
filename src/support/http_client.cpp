/*
 * Sends one HTTP request per call and turns its outcome into an HttpReply or an HttpError. get and
 * post_json only fill in the request; exchange splits the base address, builds a fresh client,
 * gathers the body under the size cap and sorts the result. A Watchdog thread runs beside the send
 * and shuts the socket at the deadline. A status such as 404 is an ordinary reply; only a failed
 * exchange throws. The environment readers stand apart and return a given fallback instead of
 * failing.
 */
#include "support/http_client.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace tavorin::net {

namespace {

using Steady = std::chrono::steady_clock;

// Stops the client's socket once the deadline has passed. The per-read limits
// of the client do not bound a server that keeps trickling bytes; this does.
// A stop that lands while the connection is still being made has nothing to
// shut yet, so it is repeated until the exchange is over.
class Watchdog {
 public:
  // Starts the waiting thread at once. The thread keeps a reference to `cli`, so the client must
  // outlive this object.
  Watchdog(httplib::Client& cli, Steady::time_point deadline)
      : thread_([this, &cli, deadline] {
          std::unique_lock lk(mu_);
          // True means the exchange ended in time; the predicate also absorbs spurious wake-ups.
          if (cv_.wait_until(lk, deadline, [&] { return done_; })) return;
          // Set before the first stop(), so a send broken off by that stop finds fired() already
          // true.
          fired_ = true;
          while (!done_) {
            // The lock is released around stop(), so the destructor can set done_ while the socket
            // is being shut.
            lk.unlock();
            cli.stop();
            lk.lock();
            cv_.wait_for(lk, std::chrono::milliseconds(20), [&] { return done_; });
          }
        }) {}
  // Ends the wait and joins. done_ changes under the mutex, so the thread cannot test it, miss the
  // notify and then sleep on until the deadline.
  ~Watchdog() {
    {
      std::lock_guard lk(mu_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  bool fired() const { return fired_; }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  // Atomic because fired() reads it without taking the mutex.
  std::atomic<bool> fired_{false};
  // Declared last: members are initialised in this order, and the thread uses all the others as
  // soon as it starts.
  std::thread thread_;
};

// What went wrong, in words; the client's own names are terse ("Connection").
HttpError::Failure failure_kind(httplib::Error e) {
  using E = httplib::Error;
  using F = HttpError::Failure;
  switch (e) {
    case E::Connection:
    case E::ConnectionTimeout: return F::Connect;
    case E::Read: return F::Read;
    case E::Write: return F::Send;
    case E::SSLConnection:
    case E::SSLLoadingCerts:
    case E::SSLServerVerification: return F::Tls;
    // A cancelled exchange lands here too; exchange tests its own size and time flags first, so
    // those causes keep their own kinds.
    default: return F::Other;
  }
}

std::string failure_text(httplib::Error e, const std::string& origin) {
  using E = httplib::Error;
  switch (e) {
    case E::Connection: return "could not connect to " + origin;
    case E::ConnectionTimeout: return "connecting to " + origin + " timed out";
    case E::Read: return "failed to read the reply of " + origin;
    case E::Write: return "failed to send the request to " + origin;
    case E::SSLConnection: return "TLS handshake with " + origin + " failed";
    case E::SSLLoadingCerts: return "could not load the trusted certificates";
    case E::SSLServerVerification: return "the certificate of " + origin + " could not be verified";
    case E::Canceled: return "the exchange with " + origin + " was cancelled";
    // Errors without a sentence of their own keep the library's name, followed by the origin.
    default: return httplib::to_string(e) + " (" + origin + ")";
  }
}

std::string limit_text(std::chrono::milliseconds limit) {
  return "no complete reply within " + std::to_string(limit.count()) + " ms";
}

// The common path of get and post_json. `req.path` arrives without the prefix of the base address,
// which is put in front here.
HttpReply exchange(std::string_view base_url, httplib::Request req, const HttpOptions& opt) {
  const BaseUrl base = split_base_url(base_url);
  req.path = base.prefix + req.path;
  for (const auto& [name, value] : opt.headers) req.set_header(name, value);

  // An optional lets the constructor run inside the try block while the client itself lives on to
  // the end of the function.
  std::optional<httplib::Client> cli;
  try {
    cli.emplace(base.origin);
  } catch (const std::exception& e) {
    throw HttpError(HttpError::Failure::Build, e.what());
  }
  if (!cli->is_valid()) throw HttpError(HttpError::Failure::Build, "cannot build an HTTP client for " + base.origin);
  if (!opt.ca_file.empty()) cli->set_ca_cert_path(opt.ca_file);

  const auto limit = opt.time_limit;
  // The client takes seconds and microseconds apart: 1500 ms becomes 1 s and 500000 us.
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(limit);
  const auto usecs = std::chrono::duration_cast<std::chrono::microseconds>(limit - secs);
  cli->set_connection_timeout(secs.count(), usecs.count());
  cli->set_read_timeout(secs.count(), usecs.count());
  cli->set_write_timeout(secs.count(), usecs.count());

  // The clock starts before connecting, so connection time counts against the same limit as
  // sending and reading.
  const auto deadline = Steady::now() + limit;
  std::string body;
  bool too_big = false;
  bool announced_too_big = false;
  bool late = false;
  // Runs once the headers are in and before the body; returning false gives up the exchange
  // without reading the body.
  req.response_handler = [&](const httplib::Response& r) {
    if (!r.has_header("Content-Length")) return true;
    const std::string v = r.get_header_value("Content-Length");
    unsigned long long n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // Only a value that is a number from end to end is believed. Otherwise the reply goes on, and
    // the count of received bytes below enforces the cap.
    if (ec == std::errc() && end == v.data() + v.size() && n > opt.max_body) {
      announced_too_big = true;
      return false;
    }
    return true;
  };
  // With a receiver set, the body comes here in pieces and not into the response, so it is
  // gathered in `body`.
  req.content_receiver = [&](const char* data, std::size_t n, std::uint64_t, std::uint64_t) {
    if (Steady::now() > deadline) {
      late = true;
      return false;
    }
    // Tested before appending, so `body` never grows past the cap; a body of exactly max_body
    // bytes still passes.
    if (body.size() + n > opt.max_body) {
      too_big = true;
      return false;
    }
    body.append(data, n);
    return true;
  };

  bool fired = false;
  // The inner scope ends the watchdog, joining its thread, before the result is looked at. `fired`
  // is copied out first because the watchdog is gone afterwards.
  auto res = [&] {
    Watchdog dog(*cli, deadline);
    auto r = cli->send(req);
    fired = dog.fired();
    return r;
  }();
  // Announced or read, a reply past the cap is the same fault to the caller.
  if (announced_too_big || too_big)
    throw HttpError(HttpError::Failure::TooLarge, "reply larger than " + std::to_string(opt.max_body) + " bytes");
  // A per-read limit that ran out is the time limit too: every read starts
  // after the deadline's own start.
  if (late || (!res && (fired || Steady::now() >= deadline)))
    throw HttpError(HttpError::Failure::TimeLimit, limit_text(limit));
  // Reached only when neither the cap nor the time limit explains the failure, since a stopped or
  // refused exchange also shows up as a client error.
  if (!res) throw HttpError(failure_kind(res.error()), failure_text(res.error(), base.origin));
  return HttpReply{res->status, std::move(body), reason_phrase(res->status)};
}

}  // namespace

std::string reason_phrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 511: return "Network Authentication Required";
    default: return "<unknown status code>";
  }
}

BaseUrl split_base_url(std::string_view base_in) {
  BaseUrl out{std::string(base_in), {}};
  const auto scheme_end = out.origin.find("://");
  const auto path_start = out.origin.find('/', scheme_end == std::string::npos ? 0 : scheme_end + 3);
  if (path_start != std::string::npos) {
    // Copied before the erase, which cuts the path out of the same string.
    out.prefix = out.origin.substr(path_start);
    out.origin.erase(path_start);
    while (!out.prefix.empty() && out.prefix.back() == '/') out.prefix.pop_back();
  }
  return out;
}

HttpReply get(std::string_view base_url, std::string_view path, const HttpOptions& opt) {
  httplib::Request req;
  req.method = "GET";
  req.path = std::string(path);
  return exchange(base_url, std::move(req), opt);
}

// As with get, an error status comes back in the reply and does not throw.
HttpReply post_json(std::string_view base_url, std::string_view path, const std::string& body,
                    const HttpOptions& opt) {
  httplib::Request req;
  req.method = "POST";
  req.path = std::string(path);
  req.headers.emplace("Content-Type", "application/json");
  req.headers.emplace("Accept", "application/json");
  req.body = body;
  return exchange(base_url, std::move(req), opt);
}

std::string env_text(const char* name, std::string_view fallback) {
  const char* v = std::getenv(name);
  // A variable set to nothing counts as unset.
  return v && *v ? std::string(v) : std::string(fallback);
}

std::chrono::milliseconds env_millis(const char* name, std::chrono::milliseconds fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  long long n = 0;
  const std::string_view s(v);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The whole text must be the number: "2500" gives 2500 ms, while "2500ms", " 2500", "0", "-1"
  // and a number too large for long long all give the fallback.
  if (ec != std::errc() || end != s.data() + s.size() || n <= 0) return fallback;
  return std::chrono::milliseconds(n);
}

}  // namespace tavorin::net
