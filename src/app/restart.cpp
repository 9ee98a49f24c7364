/*
 * Passes a port and a token across an exec through an inherited in-memory file, whose descriptor
 * number travels in an environment variable. Writer and reader apply the same checks to both
 * values, so what one accepts the other can parse. On success the writer leaves its descriptor
 * open, and the reader closes it after one reading.
 */
#include "app/restart.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace tavorin {

namespace {

constexpr const char* kHandoverVar = "TAVORIN_RESTART_FD";

bool is_token(std::string_view t) {
  if (t.size() != 64) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<RestartHandover> read_handover() {
  const char* named = std::getenv(kHandoverVar);
  if (!named) return std::nullopt;
  const std::string text = named;
  ::unsetenv(kHandoverVar);
  int fd = -1;
  try {
    std::size_t used = 0;
    fd = std::stoi(text, &used);
    // Refuses trailing text such as "7x", and 0 to 2, which are the standard streams and must not
    // be closed here.
    if (used != text.size() || fd < 3) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  char buf[128];
  std::size_t have = 0;
  while (have < sizeof buf) {
    // Reading at explicit offsets makes the descriptor's own position irrelevant. The longest
    // valid text is 5 + 1 + 64 = 70 bytes, so the buffer holds it whole.
    const ssize_t n = ::pread(fd, buf + have, sizeof buf - have, static_cast<off_t>(have));
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // "<port> <token>"
  const std::string_view all(buf, have);
  const auto space = all.find(' ');
  // At most five digits come before the space, so the sum below stays within 99999 and cannot
  // overflow.
  if (space == std::string_view::npos || space == 0 || space > 5) return std::nullopt;
  int port = 0;
  for (char c : all.substr(0, space)) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  const std::string_view token = all.substr(space + 1);
  if (port < 1 || port > 65535 || !is_token(token)) return std::nullopt;
  return RestartHandover{std::string(token), port};
}

}  // namespace

void hand_over_for_restart(const RestartHandover& h) {
  if (!is_token(h.token) || h.port < 1 || h.port > 65535) return;
  // Not close-on-exec: the next program reads it.
  const int fd = ::memfd_create("tavorin-restart", 0);
  if (fd < 0) return;
  const std::string text = std::to_string(h.port) + " " + h.token;
  if (::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
    ::close(fd);
    return;
  }
  ::setenv(kHandoverVar, std::to_string(fd).c_str(), 1);
}

std::optional<RestartHandover> take_restart_handover() { return read_handover(); }

}  // namespace tavorin
