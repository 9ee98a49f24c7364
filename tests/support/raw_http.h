#pragma once
// Namespace: tavorin::fixture (RawConn, RawResponse, load_slack).
// Plain loopback TCP connections to the bridge, for what an HTTP client will
// not send (a head that never ends, a body past the limit, a few hundred
// connections held open at once).
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavorin::fixture {

struct RawResponse {
  int status = 0;  // 0: no answer
  std::string head;
  std::string body;
};

class RawConn {
 public:
  explicit RawConn(int port);  // connects to 127.0.0.1:port; throws when it cannot
  ~RawConn();
  RawConn(RawConn&& o) noexcept;
  RawConn(const RawConn&) = delete;
  RawConn& operator=(const RawConn&) = delete;
  RawConn& operator=(RawConn&&) = delete;

  bool send(std::string_view bytes, std::chrono::milliseconds limit = std::chrono::seconds(5));
  // One answer with a Content-Length body (what the bridge sends but for events).
  RawResponse read_response(std::chrono::milliseconds limit);
  // Reads until `needle` has arrived.
  bool read_until(std::string_view needle, std::chrono::milliseconds limit);
  // Whether the other end closed the connection within the time.
  bool closed_by_peer(std::chrono::milliseconds limit);
  // Sends a chunked body of `total` bytes made on the fly, while reading: stops
  // sending once an answer has come. `tick` is called between chunks.
  RawResponse stream_chunked(std::uint64_t total, std::chrono::milliseconds limit,
                             const std::function<void()>& tick = {});
  std::uint64_t sent() const { return sent_; }
  void close();

 private:
  bool parse(RawResponse& r);
  int receive(std::chrono::milliseconds wait);
  int fd_ = -1;
  std::string in_;
  std::uint64_t sent_ = 0;
};

// A request head for the bridge at 127.0.0.1:port, with the token when one is given.
std::string request_head(std::string_view method, std::string_view path, int port, std::string_view token,
                         std::string_view extra_headers = {});

// How much longer than its limit a timing check may take: more on a machine
// busier than its cores.
double load_slack();

// The resident memory of a process, in bytes (0 when it cannot be read).
std::uint64_t resident_bytes(int pid);

}  // namespace tavorin::fixture
