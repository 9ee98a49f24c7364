/*
 * Speaks HTTP/1.1 by hand over one loopback socket, with a deadline on each exchange. Whatever
 * arrives is appended to in_, and parse cuts complete answers off its front, so bytes read by one
 * call remain for the next. Reads and writes never block by themselves: poll does the waiting, for
 * the time remaining_ms still allows. Two free helpers read the machine's load and a process's
 * memory, for checks on time and size.
 */
#include "support/raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavorin::fixture {

namespace {
using SteadyClock = std::chrono::steady_clock;

// Clamped to 0 through 60000 ms. The lower end matters because poll takes a negative timeout as
// waiting forever; the upper end keeps the value within an int, and callers that loop simply wait
// again.
int remaining_ms(SteadyClock::time_point until) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, 60'000));
}
}  // namespace

RawConn::RawConn(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error("socket");
  // With Nagle's algorithm off, small pieces go out at once instead of waiting for earlier ones to
  // be acknowledged.
  int yes = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A constructor that throws gets no destructor call, so the descriptor is closed by hand on this
  // path.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd_);
    throw std::runtime_error("connect");
  }
}

RawConn::~RawConn() { close(); }

// Setting the source to -1 leaves a single owner; otherwise both destructors would close the same
// descriptor number.
RawConn::RawConn(RawConn&& o) noexcept : fd_(o.fd_), in_(std::move(o.in_)), sent_(o.sent_) { o.fd_ = -1; }

void RawConn::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Tries to write first and polls only when the socket takes nothing. On false, part of the bytes
// may already have gone out; sent_ counts those the kernel accepted.
bool RawConn::send(std::string_view bytes, std::chrono::milliseconds limit) {
  const auto until = SteadyClock::now() + limit;
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE would
    // by default end the test program.
    const ssize_t k = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (k > 0) {
      bytes.remove_prefix(static_cast<size_t>(k));
      sent_ += static_cast<std::uint64_t>(k);
      continue;
    }
    if (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    pollfd p{fd_, POLLOUT, 0};
    if (SteadyClock::now() >= until || ::poll(&p, 1, remaining_ms(until)) <= 0) return false;
  }
  return true;
}

// Waits up to `wait` for bytes and appends them: 1 when some came, 0 when
// none did, -1 when the connection was closed or reset.
int RawConn::receive(std::chrono::milliseconds wait) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return 0;
  char buf[65536];
  const ssize_t k = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
  if (k > 0) {
    in_.append(buf, static_cast<size_t>(k));
    return 1;
  }
  // Nothing to read after all, or a signal came in between: the connection is still good, so this
  // counts as no bytes yet. An orderly close, where recv gives 0, falls through to -1.
  if (k < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  return -1;
}

// Takes one complete answer from the front of in_, or returns false and leaves both in_ and `r`
// untouched, so it can be tried again after each read.
bool RawConn::parse(RawResponse& r) {
  const size_t end = in_.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  const std::string head = in_.substr(0, end + 4);
  size_t length = 0;
  // Header names are case-insensitive, so the search runs on a lowered copy. Lowering keeps the
  // length, so an offset found there is valid in `head` too: the 17 added to it is the length of
  // the CRLF and "content-length:". Without that header the body counts as empty.
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
    length = std::strtoull(head.c_str() + at + 17, nullptr, 10);
  if (in_.size() < end + 4 + length) return false;
  // In "HTTP/1.1 200 OK" the status starts at offset 9. A head of another shape gives -1, which
  // stays distinct from 0 for no answer.
  r.status = head.rfind("HTTP/1.", 0) == 0 && head.size() > 12 ? std::atoi(head.c_str() + 9) : -1;
  r.head = head;
  r.body = in_.substr(end + 4, length);
  // Only this answer is removed; bytes of a following one stay for the next call.
  in_.erase(0, end + 4 + length);
  return true;
}

// An answer already buffered is returned without touching the socket. At the deadline the result
// has status 0, and a partial answer stays in in_.
RawResponse RawConn::read_response(std::chrono::milliseconds limit) {
  const auto until = SteadyClock::now() + limit;
  RawResponse r;
  while (!parse(r)) {
    if (SteadyClock::now() >= until) return {};
    if (receive(std::chrono::milliseconds(remaining_ms(until))) < 0) return parse(r) ? r : RawResponse{};
  }
  return r;
}

// Consumes nothing: the needle stays in in_, so asking for the same one again succeeds at once.
bool RawConn::read_until(std::string_view needle, std::chrono::milliseconds limit) {
  const auto until = SteadyClock::now() + limit;
  while (in_.find(needle) == std::string::npos) {
    if (SteadyClock::now() >= until) return false;
    if (receive(std::chrono::milliseconds(remaining_ms(until))) < 0) return in_.find(needle) != std::string::npos;
  }
  return true;
}

bool RawConn::closed_by_peer(std::chrono::milliseconds limit) {
  const auto until = SteadyClock::now() + limit;
  // Data that arrives meanwhile does not end the wait; it is kept in in_, and only a close or an
  // error gives true.
  while (SteadyClock::now() < until)
    if (receive(std::chrono::milliseconds(remaining_ms(until))) < 0) return true;
  return false;
}

// One loop both writes and reads, so an early refusal is seen while the body is still going out. A
// `total` of 2.5 MiB goes as two chunks headed 100000 (hex for 1 MiB), one headed 80000, then the
// zero chunk. sent_ grows by the framing as well as the body.
RawResponse RawConn::stream_chunked(std::uint64_t total, std::chrono::milliseconds limit,
                                    const std::function<void()>& tick) {
  const auto until = SteadyClock::now() + limit;
  constexpr size_t kChunk = 1u << 20;
  std::string chunk;
  {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", kChunk);
    chunk = size + std::string(kChunk, ' ') + "\r\n";
  }
  std::uint64_t left = total;
  // A view of what is left of `chunk`, which may therefore be rebuilt only once this is empty.
  std::string_view pending;
  bool sending = true;
  RawResponse r;
  while (SteadyClock::now() < until) {
    if (parse(r)) return r;
    if (sending && pending.empty()) {
      if (left == 0) {
        pending = "0\r\n\r\n";
        sending = false;
      } else {
        const size_t n = static_cast<size_t>(std::min<std::uint64_t>(left, kChunk));
        // Only the last chunk can be short, so the full one is built once and reused until then.
        if (n < kChunk) {
          char size[32];
          std::snprintf(size, sizeof size, "%zx\r\n", n);
          chunk = size + std::string(n, ' ') + "\r\n";
        }
        pending = chunk;
        left -= n;
        if (tick) tick();
      }
    }
    // POLLOUT is asked for only while something is pending; an idle socket is nearly always
    // writable and would make the loop spin.
    pollfd p{fd_, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
    if (::poll(&p, 1, std::min(remaining_ms(until), 100)) <= 0) continue;
    if (p.revents & POLLIN) {
      char buf[65536];
      const ssize_t k = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (k > 0) {
        in_.append(buf, static_cast<size_t>(k));
        // Back to parse before writing more. This also drains everything readable before the
        // hang-up check below can end the loop.
        continue;
      }
      if (k == 0 || (errno != EAGAIN && errno != EINTR)) break;
    }
    if ((p.revents & POLLOUT) && !pending.empty()) {
      const ssize_t k = ::send(fd_, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (k > 0) {
        pending.remove_prefix(static_cast<size_t>(k));
        sent_ += static_cast<std::uint64_t>(k);
      } else if (k < 0 && errno != EAGAIN && errno != EINTR) {
        pending = {};
        sending = false;  // the other end stopped reading: what it answered may still be there
      }
    }
    if (p.revents & (POLLHUP | POLLERR)) {
      parse(r);
      break;
    }
  }
  // The loop may have ended on the deadline or a close, so the buffer gets a last look; without a
  // complete answer the status stays 0.
  parse(r);
  return r;
}

std::string request_head(std::string_view method, std::string_view path, int port, std::string_view token,
                         std::string_view extra_headers) {
  std::string h = std::string(method) + " " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                  std::to_string(port) + "\r\n";
  if (!token.empty()) h += "X-Tavorin-Token: " + std::string(token) + "\r\n";
  // Each extra header must bring its own CRLF, since the blank line that ends the head follows
  // directly. A body's length or encoding has to be given here too.
  h += extra_headers;
  h += "\r\n";
  return h;
}

double load_slack() {
  double load[1] = {0};
  if (::getloadavg(load, 1) != 1) return 1.0;
  const double cores = std::max(1u, std::thread::hardware_concurrency());
  // A load of 12 on 8 cores gives 12 / 8 * 1.5 = 2.25; a load of 8 gives 1, and the factor never
  // passes 5. The core count is at least 1 because hardware_concurrency may return 0.
  return load[0] > cores ? std::min(5.0, load[0] / cores * 1.5) : 1.0;
}

// The kernel gives VmRSS in kB, hence the 1024; strtoull skips the blanks after the label.
std::uint64_t resident_bytes(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
  return 0;
}

}  // namespace tavorin::fixture
