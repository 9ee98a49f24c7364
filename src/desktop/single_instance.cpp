#include "desktop/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace tavorin::desktop {

namespace fs = std::filesystem;

namespace {

bool fill_addr(const fs::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  if (s.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return true;
}

// Knocks on a running program; true when it answered.
bool knock(const fs::path& path) {
  sockaddr_un addr;
  if (!fill_addr(path, addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return false;
  }
  static const char msg[] = "restore\n";
  bool ok = ::write(fd, msg, sizeof msg - 1) == static_cast<ssize_t>(sizeof msg - 1);
  // Wait briefly for the acknowledgement, so the window is on its way back
  // when this process ends.
  pollfd p{fd, POLLIN, 0};
  if (ok && ::poll(&p, 1, 3000) > 0) {
    char buf[8];
    (void)::read(fd, buf, sizeof buf);
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool SingleInstance::hand_over(const fs::path& path) { return knock(path); }

fs::path SingleInstance::socket_path(const std::optional<fs::path>& data_dir) {
  fs::path dir;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r && fs::path(r).is_absolute()) {
    dir = r;
  } else {
    dir = fs::path("/tmp") / ("com.merovan.rovendra-" + std::to_string(::getuid()));
    ::mkdir(dir.c_str(), 0700);
  }
  std::string name = "com.merovan.rovendra";
  if (data_dir) {
    // Another data folder is another program: a short hash of its path.
    auto norm = fs::absolute(*data_dir).lexically_normal();
    if (norm.has_parent_path() && norm.filename().empty()) norm = norm.parent_path();  // "/x/" is "/x"
    const auto h = std::hash<std::string>{}(norm.string());
    char buf[20];
    std::snprintf(buf, sizeof buf, "-%08x", static_cast<unsigned>(h ^ (h >> 32)));
    name += buf;
  }
  return dir / (name + ".sock");
}

SingleInstance::Outcome SingleInstance::acquire(const fs::path& path, std::function<void()> on_restore) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (knock(path)) return Outcome::HandedOver;
    sockaddr_un addr;
    if (!fill_addr(path, addr)) throw std::runtime_error("socket path too long: " + path.string());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    // Nobody answered: a socket file left by a program that ended is removed.
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 8) == 0) {
      ::chmod(path.c_str(), 0600);
      fd_ = fd;
      path_ = path;
      on_restore_ = std::move(on_restore);
      if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
      thread_ = std::thread([this] { serve(); });
      return Outcome::First;
    }
    ::close(fd);  // another start bound it between our knock and bind: knock again
  }
  throw std::runtime_error("cannot listen on " + path.string());
}

void SingleInstance::serve() {
  for (;;) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    // What the second start says beyond the knock is not read: its arguments
    // and folder change nothing.
    pollfd q{c, POLLIN, 0};
    if (::poll(&q, 1, 1000) > 0) {
      char buf[64];
      (void)::read(c, buf, sizeof buf);
    }
    if (on_restore_) on_restore_();
    (void)::write(c, "ok\n", 3);
    ::close(c);
  }
}

SingleInstance::~SingleInstance() {
  if (thread_.joinable()) {
    (void)::write(wake_[1], "x", 1);
    thread_.join();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  for (int f : wake_)
    if (f >= 0) ::close(f);
}

}  // namespace tavorin::desktop
