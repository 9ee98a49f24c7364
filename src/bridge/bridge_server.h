#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>

namespace tavorin::bridge {

namespace detail {
class BridgeConnection;
}

struct ConnectionLimits {
  std::size_t max_body = 64u << 20;
  // The request line and headers together.
  std::size_t max_head = 64u << 10;
  // From the first byte of a request to the end of its headers.
  std::chrono::milliseconds head_deadline{5000};
  // Waiting for the next request on a kept-alive connection (and the first one on a new one).
  std::chrono::milliseconds idle_timeout{5000};
  // A body, or an answer, that makes no progress for this long ends the connection.
  std::chrono::milliseconds body_idle{30000};
  std::chrono::milliseconds write_idle{5000};
  // Connections served at once, each on a thread of its own.
  std::size_t max_connections = 4096;
  // Connections that have not sent a byte yet, waiting together without a
  // thread; past this many the oldest silent one is closed.
  std::size_t max_silent = 1024;
  std::size_t max_requests_per_connection = 100000;
  std::size_t thread_stack = 2u << 20;
};

// The HTTP library's server with the bridge's own connection handling. An
// accepted connection waits, with the others that have sent nothing yet, in a
// room of its own budget watched by one thread; once its first bytes arrive it
// gets a thread of its own with a small stack, up to a cap past which it is
// closed at once; commands still run on the app's bounded worker pool. So a
// client that connects and sends nothing (however many, however often), one
// that keeps its connection for later, or an open event stream never stands in
// the way of the next call.
//
// The connection reads the request head itself, within a deadline and a size
// limit, and measures the body as it passes: a declared length past the limit
// is answered 413 before a byte of it is read, and a chunked body is stopped
// (413) as soon as its chunk sizes pass the limit, so it is never held whole.
class BridgeServer : public httplib::Server {
 public:
  explicit BridgeServer(ConnectionLimits limits);
  ~BridgeServer() override;

  // Makes every connection that waits for a request end now (the server stops).
  void wake_all();

  // On a connection's thread: whether its client has closed or reset the
  // connection. An event stream has nothing to read from its client and only
  // learns this way that nobody listens any more.
  static bool peer_gone();

 private:
  bool process_and_close_socket(socket_t sock) override;
  void serve_socket(int sock);
  void serve(detail::BridgeConnection& c);

  ConnectionLimits limits_;
  int wake_fd_ = -1;
  std::atomic<bool> waking_{false};
};

}  // namespace tavorin::bridge
