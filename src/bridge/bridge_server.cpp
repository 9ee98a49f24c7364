#include "bridge/bridge_server.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "support/log.h"

namespace tavorin::bridge {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::bridge";
using SteadyClock = std::chrono::steady_clock;
constexpr std::uint64_t kTrimAfter = 4u << 20;
constexpr size_t kMaxTarget = 1024;
constexpr size_t kMaxRange = 256;

// Set on the accepting thread while the library hands an accepted socket over:
// the socket is given back (t_probed) to wait in the room instead of served.
thread_local bool t_probe = false;
thread_local int t_probed = -1;
thread_local detail::BridgeConnection* t_conn = nullptr;

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Follows the framing of a chunked body as its bytes pass on to the HTTP
// library, adding up the chunk sizes. A chunk that would take the body past the
// limit is refused from its size line, before any of its data is read; framing
// the library might read differently is refused as malformed, so the library
// never takes in more body than was counted here.
class ChunkMeter {
 public:
  enum class Verdict { Ok, OverLimit, Malformed };
  explicit ChunkMeter(std::uint64_t max) : max_(max) {}

  // How many of the n bytes belong to the body: all of them, or fewer when the
  // body ends among them (what follows is the next request).
  size_t feed(const char* p, size_t n) {
    size_t i = 0;
    while (i < n && st_ != St::Done && verdict_ == Verdict::Ok) {
      const char c = p[i];
      switch (st_) {
        case St::Size: {
          if (const int v = hex_value(c); v >= 0) {
            // Sixteen hex digits are past any limit, and past what the library can hold.
            if (++digits_ > 15) {
              verdict_ = Verdict::OverLimit;
              break;
            }
            chunk_ = chunk_ * 16 + static_cast<std::uint64_t>(v);
            ++i;
          } else if (digits_ == 0) {
            verdict_ = Verdict::Malformed;
          } else if (c == ';' || c == ' ' || c == '\t') {
            st_ = St::Ext;
            ++i;
          } else if (c == '\r') {
            st_ = St::SizeLf;
            ++i;
          } else if (c == '\n') {
            ++i;
            end_size_line();
          } else {
            verdict_ = Verdict::Malformed;
          }
          break;
        }
        case St::Ext:
          ++i;
          if (c == '\n') end_size_line();
          break;
        case St::SizeLf:
          if (c != '\n') {
            verdict_ = Verdict::Malformed;
            break;
          }
          ++i;
          end_size_line();
          break;
        case St::Data: {
          const size_t k = static_cast<size_t>(std::min<std::uint64_t>(n - i, left_));
          i += k;
          left_ -= k;
          if (left_ == 0) st_ = St::DataCr;
          break;
        }
        case St::DataCr:
          if (c != '\r') {
            verdict_ = Verdict::Malformed;
            break;
          }
          ++i;
          st_ = St::DataLf;
          break;
        case St::DataLf:
        case St::LastLf:
          if (c != '\n') {
            verdict_ = Verdict::Malformed;
            break;
          }
          ++i;
          st_ = st_ == St::DataLf ? St::Size : St::Done;
          break;
        case St::Last:
          // The library takes no trailer fields: the empty line must follow.
          if (c != '\r') {
            verdict_ = Verdict::Malformed;
            break;
          }
          ++i;
          st_ = St::LastLf;
          break;
        case St::Done: break;
      }
    }
    return i;
  }
  bool done() const { return st_ == St::Done; }
  Verdict verdict() const { return verdict_; }

 private:
  enum class St { Size, Ext, SizeLf, Data, DataCr, DataLf, Last, LastLf, Done };
  void end_size_line() {
    if (chunk_ > max_ - total_) {
      verdict_ = Verdict::OverLimit;
      return;
    }
    total_ += chunk_;
    left_ = chunk_;
    st_ = chunk_ == 0 ? St::Last : St::Data;
    chunk_ = 0;
    digits_ = 0;
  }
  std::uint64_t max_, total_ = 0, chunk_ = 0, left_ = 0;
  int digits_ = 0;
  St st_ = St::Size;
  Verdict verdict_ = Verdict::Ok;
};

// What the connection needs to know of a request head before the library reads it.
struct HeadFacts {
  bool chunked = false;
  bool has_length = false;
  std::uint64_t length = 0;
  bool bad_length = false;
  bool unknown_transfer = false;
  bool encoded = false;
  size_t target_size = 0;
  size_t range_size = 0;
};

HeadFacts inspect_head(std::string_view head) {
  HeadFacts f;
  bool seen_te = false, seen_ce = false;
  bool first = true;
  while (!head.empty()) {
    const size_t nl = head.find('\n');
    std::string_view line = head.substr(0, nl);
    head.remove_prefix(nl == std::string_view::npos ? head.size() : nl + 1);
    if (first) {  // the request line: method, target, version
      first = false;
      const size_t a = line.find(' '), b = line.rfind(' ');
      f.target_size = a != std::string_view::npos && b > a ? b - a - 1 : line.size();
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon), value = trim(line.substr(colon + 1));
    if (iequal(name, "Content-Length")) {
      std::uint64_t n = 0;
      bool ok = !value.empty() && value.size() <= 18;
      for (char c : value) {
        if (c < '0' || c > '9') ok = false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
      }
      if (!ok || (f.has_length && n != f.length)) f.bad_length = true;
      f.has_length = true;
      f.length = n;
    } else if (iequal(name, "Transfer-Encoding") && !seen_te) {
      seen_te = true;
      if (iequal(value, "chunked"))
        f.chunked = true;
      else
        f.unknown_transfer = true;
    } else if (iequal(name, "Range")) {
      f.range_size = std::max(f.range_size, value.size());
    } else if (iequal(name, "Content-Encoding") && !seen_ce) {
      seen_ce = true;
      f.encoded = !value.empty() && !iequal(value, "identity");
    }
  }
  return f;
}

const char* reason_of(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    default: return "Error";
  }
}

}  // namespace

namespace detail {

// One accepted connection: the byte stream the HTTP library reads requests
// from and writes answers to, with the deadlines and limits of the bridge.
class BridgeConnection final : public httplib::Stream {
 public:
  enum class Wait { Ready, Timeout, Closed, Woken };
  enum class Body { None, Length, Chunked };

  BridgeConnection(int fd, int wake_fd, const ConnectionLimits& lim)
      : fd_(fd), wake_fd_(wake_fd), lim_(lim), meter_(lim.max_body) {}
  ~BridgeConnection() override {
    if (fd_ >= 0) ::close(fd_);
  }
  BridgeConnection(const BridgeConnection&) = delete;
  BridgeConnection& operator=(const BridgeConnection&) = delete;

  bool is_readable() const override { return beg_ < end_ || wait(POLLIN, SteadyClock::now(), false) == Wait::Ready; }
  bool is_writable() const override {
    return wait(POLLOUT, SteadyClock::now() + lim_.write_idle, false) == Wait::Ready;
  }

  ssize_t read(char* p, size_t n) override {
    if (n == 0) return 0;
    if (head_left_ > 0) {  // the head is in the buffer already
      const size_t k = std::min(n, head_left_);
      std::memcpy(p, buf_.data() + beg_, k);
      beg_ += k;
      head_left_ -= k;
      return static_cast<ssize_t>(k);
    }
    switch (body_) {
      case Body::None: return 0;
      case Body::Length: {
        if (length_left_ == 0) return 0;
        const size_t k = take(p, static_cast<size_t>(std::min<std::uint64_t>(n, length_left_)));
        if (k == 0) return -1;
        length_left_ -= k;
        body_read_ += k;
        return static_cast<ssize_t>(k);
      }
      case Body::Chunked: {
        if (meter_.done()) return 0;
        if (meter_.verdict() != ChunkMeter::Verdict::Ok) return -1;
        const size_t k = take(p, n);
        if (k == 0) return -1;
        const size_t body = meter_.feed(p, k);
        if (meter_.verdict() != ChunkMeter::Verdict::Ok) {
          if (meter_.verdict() == ChunkMeter::Verdict::OverLimit) over_limit_ = true;
          return -1;
        }
        beg_ -= k - body;  // past the body's end: the next request's bytes stay
        body_read_ += body;
        return static_cast<ssize_t>(body);
      }
    }
    return -1;
  }

  ssize_t write(const char* p, size_t n) override {
    size_t off = 0;
    while (off < n) {
      const ssize_t k = ::send(fd_, p + off, n - off, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (k > 0) {
        off += static_cast<size_t>(k);
      } else if (k < 0 && errno == EINTR) {
        continue;
      } else if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (wait(POLLOUT, SteadyClock::now() + lim_.write_idle, false) != Wait::Ready) return -1;
      } else {
        return -1;
      }
    }
    return static_cast<ssize_t>(n);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
  socket_t socket() const override { return fd_; }

  // Waits for the first byte of the next request.
  Wait await_request() {
    if (beg_ < end_) return Wait::Ready;
    // An idle connection does not keep the buffer a large body grew.
    if (buf_.capacity() > kReadAhead * 2) std::vector<char>().swap(buf_);
    beg_ = end_ = 0;
    const auto w = wait(POLLIN, SteadyClock::now() + lim_.idle_timeout, true);
    if (w != Wait::Ready) return w;
    return fill(SteadyClock::now() + lim_.idle_timeout) ? Wait::Ready : Wait::Closed;
  }

  enum class Head { Ok, Closed, Timeout, TooLarge };
  // Reads until the request line and headers are all in the buffer; the
  // library then parses them from memory.
  Head read_head() {
    const auto deadline = SteadyClock::now() + lim_.head_deadline;
    size_t scan = beg_, line_start = beg_, lines = 0;
    for (;;) {
      for (; scan < end_; ++scan) {
        if (buf_[scan] != '\n') continue;
        const size_t len = scan + 1 - line_start;
        // An empty line after the request line ends the head; the library
        // ends it at a bare LF line too when built to take those.
        if (lines > 0 && (len == 1 || (len == 2 && buf_[line_start] == '\r'))) {
          if (scan + 1 - beg_ > lim_.max_head) return Head::TooLarge;
          head_left_ = scan + 1 - beg_;
          body_ = Body::None;
          return Head::Ok;
        }
        ++lines;
        line_start = scan + 1;
      }
      if (end_ - beg_ >= lim_.max_head) return Head::TooLarge;
      const auto w = wait(POLLIN, deadline, true);
      if (w == Wait::Timeout) return Head::Timeout;
      if (w != Wait::Ready) return Head::Closed;
      const size_t keep = beg_;
      if (!fill(deadline)) return Head::Closed;
      // fill() may have moved the unread bytes to the front.
      const size_t moved = keep - beg_;
      scan -= moved;
      line_start -= moved;
    }
  }
  std::string_view head() const { return {buf_.data() + beg_, head_left_}; }

  void expect_body(Body kind, std::uint64_t length) {
    body_ = kind;
    length_left_ = length;
    meter_ = ChunkMeter(lim_.max_body);
    over_limit_ = false;
    body_read_ = 0;
  }
  std::uint64_t body_read() const { return body_read_; }
  // Whether the body of the request just answered was read to its end (else
  // the next request would start in the middle of it).
  bool body_complete() const {
    switch (body_) {
      case Body::None: return true;
      case Body::Length: return length_left_ == 0;
      case Body::Chunked: return meter_.done();
    }
    return false;
  }
  bool over_limit() const { return over_limit_; }

  // An answer of the connection itself, which then closes.
  void refuse(int status, std::string_view code) {
    const std::string body = "\"" + std::string(code) + "\"";
    const std::string msg = "HTTP/1.1 " + std::to_string(status) + " " + reason_of(status) +
                            "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    write(msg.data(), msg.size());
  }

  // Closes the connection. With unread input (a body that was refused) the
  // client first gets the end of the answer and a moment to stop sending:
  // closing on unread bytes would reset the connection, and the client could
  // lose the answer it was sent.
  void close(bool unread_input) {
    if (fd_ < 0) return;
    if (unread_input) {
      ::shutdown(fd_, SHUT_WR);
      const auto until = SteadyClock::now() + std::chrono::seconds(2);
      char sink[16384];
      while (wait(POLLIN, until, true) == Wait::Ready) {
        const ssize_t k = ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
        if (k == 0 || (k < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
      }
    }
    ::close(fd_);
    fd_ = -1;
  }

  // The client has closed its end or reset the connection.
  bool peer_gone() const {
    if (fd_ < 0) return true;
    char c;
    const ssize_t k = ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (k == 0) return true;
    return k < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
  }

 private:
  static constexpr size_t kReadAhead = 64u << 10;

  Wait wait(short events, SteadyClock::time_point deadline, bool wakeable) const {
    pollfd p[2] = {{fd_, events, 0}, {wake_fd_, POLLIN, 0}};
    const nfds_t n = wakeable && wake_fd_ >= 0 ? 2 : 1;
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
      const int r = ::poll(p, n, static_cast<int>(std::clamp<long long>(left, 0, 60'000)));
      if (r < 0) {
        if (errno == EINTR) continue;
        return Wait::Closed;
      }
      if (n == 2 && p[1].revents) return Wait::Woken;
      if (p[0].revents & (events | POLLHUP | POLLERR)) return Wait::Ready;
      if (p[0].revents & POLLNVAL) return Wait::Closed;
      if (SteadyClock::now() >= deadline) return Wait::Timeout;
    }
  }

  // Reads what has arrived (waiting up to the deadline for something) into the
  // buffer; false when the client closed or the wait ran out.
  bool fill(SteadyClock::time_point deadline) {
    if (beg_ == end_) beg_ = end_ = 0;
    if (buf_.size() - end_ < kReadAhead) {
      if (beg_ > 0) {
        std::memmove(buf_.data(), buf_.data() + beg_, end_ - beg_);
        end_ -= beg_;
        beg_ = 0;
      }
      if (buf_.size() - end_ < kReadAhead) buf_.resize(end_ + kReadAhead);
    }
    for (;;) {
      const ssize_t k = ::recv(fd_, buf_.data() + end_, buf_.size() - end_, MSG_DONTWAIT);
      if (k > 0) {
        end_ += static_cast<size_t>(k);
        return true;
      }
      if (k == 0) return false;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (wait(POLLIN, deadline, false) != Wait::Ready) return false;
    }
  }

  // Up to n body bytes into p; 0 when the client stopped sending.
  size_t take(char* p, size_t n) {
    if (beg_ == end_ && !fill(SteadyClock::now() + lim_.body_idle)) return 0;
    const size_t k = std::min(n, end_ - beg_);
    std::memcpy(p, buf_.data() + beg_, k);
    beg_ += k;
    return k;
  }

  void address(bool peer, std::string& ip, int& port) const {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    auto* sa = reinterpret_cast<sockaddr*>(&ss);
    if ((peer ? ::getpeername(fd_, sa, &len) : ::getsockname(fd_, sa, &len)) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (ss.ss_family == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(&ss);
      ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      port = ntohs(in->sin_port);
    } else if (ss.ss_family == AF_INET6) {
      auto* in = reinterpret_cast<sockaddr_in6*>(&ss);
      ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
      port = ntohs(in->sin6_port);
    }
    ip = text;
  }

  int fd_;
  int wake_fd_;
  const ConnectionLimits& lim_;
  std::vector<char> buf_;
  size_t beg_ = 0, end_ = 0;
  size_t head_left_ = 0;
  Body body_ = Body::None;
  std::uint64_t length_left_ = 0;
  ChunkMeter meter_;
  bool over_limit_ = false;
  std::uint64_t body_read_ = 0;
};

}  // namespace detail

namespace {

// Connections that have sent nothing yet wait here, watched together by one
// thread, without a thread or a place of their own: a client that connects and
// stays silent, however many times it comes back, costs a descriptor and never
// a place the page's calls need. A connection leaves as soon as its first bytes
// arrive; past the budget the oldest silent one is closed, and one whose bytes
// have arrived is let in rather than closed, so a client that writes right
// after it connects is never pushed out by the ones that do not.
class WaitingRoom {
 public:
  using Admit = std::function<void(int fd)>;
  WaitingRoom(size_t budget, std::chrono::milliseconds timeout, Admit admit)
      : budget_(std::max<size_t>(budget, 1)), timeout_(timeout), admit_(std::move(admit)) {
    ep_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (ep_ >= 0 && wake_ >= 0) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = kWake;
      if (::epoll_ctl(ep_, EPOLL_CTL_ADD, wake_, &ev) == 0) thread_ = std::thread([this] { run(); });
    }
  }
  ~WaitingRoom() { stop(); }

  // From the accepting thread.
  void add(int fd) {
    if (!thread_.joinable() || has_input(fd)) return admit_(fd);
    std::vector<int> ready;
    {
      std::lock_guard lk(mu_);
      while (order_.size() >= budget_) {
        const Member oldest = order_.front();
        drop_locked(oldest.fd);
        if (has_input(oldest.fd))
          ready.push_back(oldest.fd);
        else
          ::close(oldest.fd);
      }
      const std::uint64_t key = (++generation_ << 32) | static_cast<std::uint32_t>(fd);
      order_.push_back({fd, key, SteadyClock::now() + timeout_});
      at_[fd] = std::prev(order_.end());
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
      ev.data.u64 = key;
      if (::epoll_ctl(ep_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        drop_locked(fd);
        ready.push_back(fd);
      }
    }
    for (int r : ready) admit_(r);
  }

  void stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
    thread_.join();
    std::lock_guard lk(mu_);
    for (const Member& m : order_) ::close(m.fd);
    order_.clear();
    at_.clear();
    ::close(ep_);
    ::close(wake_);
  }

 private:
  struct Member {
    int fd;
    std::uint64_t key;
    SteadyClock::time_point until;
  };
  static constexpr std::uint64_t kWake = ~std::uint64_t{0};

  static bool has_input(int fd) {
    char c;
    const ssize_t k = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    // Bytes, an orderly close or an error: either way the connection's thread
    // has something to do, and it ends quickly when there is nothing to serve.
    return k > 0 || k == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  }

  void drop_locked(int fd) {
    auto it = at_.find(fd);
    if (it == at_.end()) return;
    ::epoll_ctl(ep_, EPOLL_CTL_DEL, fd, nullptr);
    order_.erase(it->second);
    at_.erase(it);
  }

  void run() {
    epoll_event evs[64];
    while (!stopping_) {
      int wait_ms = 1000;
      {
        std::lock_guard lk(mu_);
        if (!order_.empty()) {
          const auto left = std::chrono::ceil<std::chrono::milliseconds>(order_.front().until - SteadyClock::now());
          wait_ms = static_cast<int>(std::clamp<long long>(left.count(), 0, 1000));
        }
      }
      const int n = ::epoll_wait(ep_, evs, 64, wait_ms);
      if (n < 0 && errno != EINTR) return;
      std::vector<int> ready;
      {
        std::lock_guard lk(mu_);
        for (int i = 0; i < n; ++i) {
          if (evs[i].data.u64 == kWake) continue;
          const int fd = static_cast<int>(evs[i].data.u64 & 0xffffffffu);
          auto it = at_.find(fd);
          // Closed and its number reused since the event was raised: not this one.
          if (it == at_.end() || it->second->key != evs[i].data.u64) continue;
          drop_locked(fd);
          ready.push_back(fd);
        }
        // Silent for as long as a kept-alive connection may be: closed, as the
        // connection's own thread would have closed it.
        const auto now = SteadyClock::now();
        while (!order_.empty() && order_.front().until <= now) {
          const int fd = order_.front().fd;
          drop_locked(fd);
          ::close(fd);
        }
      }
      if (stopping_) {
        for (int fd : ready) ::close(fd);
        return;
      }
      for (int fd : ready) admit_(fd);
    }
  }

  const size_t budget_;
  const std::chrono::milliseconds timeout_;
  const Admit admit_;
  int ep_ = -1, wake_ = -1;
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::list<Member> order_;
  std::unordered_map<int, std::list<Member>::iterator> at_;
  std::uint64_t generation_ = 0;
  std::thread thread_;
};

// A thread of its own for every connection that has sent something, with a
// small stack, up to a cap; connections still silent wait in the room.
class ConnectionThreads final : public httplib::TaskQueue {
 public:
  ConnectionThreads(const ConnectionLimits& lim, std::function<void(int)> serve)
      : cap_(lim.max_connections), stack_(lim.thread_stack), serve_(std::move(serve)),
        room_(lim.max_silent, lim.idle_timeout, [this](int fd) { spawn(fd); }) {}

  void enqueue(std::function<void()> fn) override {
    // The library hands over a call that serves the accepted socket; asked in
    // this mode, it gives the socket back instead.
    t_probe = true;
    t_probed = -1;
    fn();
    t_probe = false;
    if (t_probed >= 0) room_.add(t_probed);
  }

  void shutdown() override {
    room_.stop();
    std::unique_lock lk(mu_);
    cv_.wait(lk, [&] { return live_ == 0; });
  }

 private:
  struct Job {
    ConnectionThreads* q;
    int fd;
  };

  void spawn(int fd) {
    {
      std::lock_guard lk(mu_);
      if (live_ >= cap_) {
        // Past the cap: the connection is closed at once.
        ::close(fd);
        return;
      }
      ++live_;
    }
    auto job = std::make_unique<Job>(Job{this, fd});
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack_);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t th;
    const int rc = pthread_create(&th, &attr, &ConnectionThreads::run, job.get());
    pthread_attr_destroy(&attr);
    if (rc == 0) {
      job.release();
      return;
    }
    ::close(fd);
    finished();
  }

  static void* run(void* p) {
    ConnectionThreads* q;
    {
      std::unique_ptr<Job> job(static_cast<Job*>(p));
      q = job->q;
      try {
        q->serve_(job->fd);
      } catch (const std::exception& e) {
        log::error(kTarget, "connection failed", {{"err", e.what()}});
      } catch (...) {
        log::error(kTarget, "connection failed", {});
      }
    }
    q->finished();
    return nullptr;
  }
  void finished() {
    std::lock_guard lk(mu_);
    --live_;
    cv_.notify_all();
  }

  std::mutex mu_;
  std::condition_variable cv_;
  size_t live_ = 0;
  const size_t cap_, stack_;
  const std::function<void(int)> serve_;
  WaitingRoom room_;
};

// Connections are file descriptors: a soft limit below what the hard limit
// allows is raised, and the cap keeps room for the database, logs and files.
size_t connection_cap(size_t wanted) {
  rlimit rl{};
  if (::getrlimit(RLIMIT_NOFILE, &rl) != 0) return std::min<size_t>(wanted, 512);
  const rlim_t want = static_cast<rlim_t>(wanted + 1024);
  if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < want) {
    rlimit raised = rl;
    raised.rlim_cur = rl.rlim_max == RLIM_INFINITY ? want : std::min(want, rl.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) rl = raised;
  }
  if (rl.rlim_cur == RLIM_INFINITY) return wanted;
  const size_t fds = static_cast<size_t>(rl.rlim_cur);
  return std::clamp<size_t>(fds > 256 ? fds - 256 : fds / 2, 16, wanted);
}

}  // namespace

BridgeServer::BridgeServer(ConnectionLimits limits) : limits_(limits) {
  // A body grows by doubling; with the allocator's moving threshold its last
  // steps land in a thread's arena, which keeps them, so every body refused at
  // the limit could leave tens of MiB behind. A fixed threshold gives large
  // blocks mappings of their own, returned when freed.
  static const bool fixed = [] { return ::mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1; }();
  (void)fixed;
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  limits_.max_connections = connection_cap(limits_.max_connections + limits_.max_silent);
  limits_.max_connections -= std::min(limits_.max_connections / 2, limits_.max_silent);
  new_task_queue = [this] { return new ConnectionThreads(limits_, [this](int fd) { serve_socket(fd); }); };
  set_payload_max_length(limits_.max_body);
  set_keep_alive_max_count(limits_.max_requests_per_connection);
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.idle_timeout).count());
  // A chunked body stopped at the limit fails in the library as a bad body;
  // the answer says why.
  set_error_handler(HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (!t_conn || !t_conn->over_limit()) return HandlerResponse::Unhandled;
    res.status = 413;
    res.set_header("Connection", "close");
    res.set_content("\"PAYLOAD_TOO_LARGE\"", "application/json; charset=utf-8");
    return HandlerResponse::Handled;
  }));
}

BridgeServer::~BridgeServer() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void BridgeServer::wake_all() {
  waking_ = true;
  if (wake_fd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
  }
}

bool BridgeServer::peer_gone() { return !t_conn || t_conn->peer_gone(); }

bool BridgeServer::process_and_close_socket(socket_t sock) {
  if (t_probe) {
    t_probed = sock;
    return true;
  }
  serve_socket(sock);
  return true;
}

void BridgeServer::serve_socket(int sock) {
  detail::BridgeConnection c(sock, wake_fd_, limits_);
  t_conn = &c;
  try {
    serve(c);
  } catch (...) {
    t_conn = nullptr;
    throw;
  }
  t_conn = nullptr;
}

void BridgeServer::serve(detail::BridgeConnection& c) {
  using Conn = detail::BridgeConnection;
  for (size_t n = 0; n < limits_.max_requests_per_connection; ++n) {
    if (c.await_request() != Conn::Wait::Ready) return c.close(false);
    switch (c.read_head()) {
      case Conn::Head::Ok: break;
      case Conn::Head::TooLarge: c.refuse(431, "HEADERS_TOO_LARGE"); return c.close(true);
      case Conn::Head::Timeout: c.refuse(408, "REQUEST_TIMEOUT"); return c.close(true);
      case Conn::Head::Closed: return c.close(false);
    }
    const HeadFacts f = inspect_head(c.head());
    // The library matches the path and a Range header with regular
    // expressions, whose depth grows with the text; the bridge's own paths and
    // ranges are short, and so the connection's stack can be.
    if (f.target_size > kMaxTarget) {
      c.refuse(414, "URI_TOO_LONG");
      return c.close(true);
    }
    if (f.range_size > kMaxRange) {
      c.refuse(416, "RANGE_NOT_SATISFIABLE");
      return c.close(true);
    }
    if (f.bad_length) {
      c.refuse(400, "BAD_CONTENT_LENGTH");
      return c.close(true);
    }
    if (f.unknown_transfer) {
      c.refuse(501, "UNSUPPORTED_TRANSFER_ENCODING");
      return c.close(true);
    }
    // The page sends plain bodies; a compressed one could unpack past any limit.
    if (f.encoded) {
      c.refuse(415, "UNSUPPORTED_CONTENT_ENCODING");
      return c.close(true);
    }
    if (!f.chunked && f.length > limits_.max_body) {
      c.refuse(413, "PAYLOAD_TOO_LARGE");
      return c.close(true);
    }
    if (f.chunked)
      c.expect_body(Conn::Body::Chunked, 0);
    else if (f.has_length)
      c.expect_body(Conn::Body::Length, f.length);
    else
      c.expect_body(Conn::Body::None, 0);

    const bool last = n + 1 == limits_.max_requests_per_connection || waking_;
    bool closed = false;
    const bool ok = process_request(c, last, closed, nullptr);
    // What a large body took goes back to the system rather than staying
    // with this thread's arena.
    if (c.body_read() >= kTrimAfter) ::malloc_trim(0);
    if (!ok || closed || last || !c.body_complete()) return c.close(!c.body_complete());
  }
}

}  // namespace tavorin::bridge
