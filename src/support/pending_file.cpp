#include "support/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::support {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

constexpr std::size_t kTagLength = 12;
// A writer that was killed leaves its temporary file (and, when killed between the rename and
// its database commit, the previous content's second name) beside the destination. Each
// write of a destination removes those an hour old or more: a live writer touches its file
// (a write, or the link that makes the second name) far more recently than that.
constexpr std::int64_t kAbandonedAfterSeconds = 3600;

bool is_leftover_name(const std::string& name, const std::string& base) {
  if (name.size() != base.size() + 1 + kTagLength + 5 || name.compare(0, base.size(), base) != 0) return false;
  if (name[base.size()] != '.') return false;
  for (std::size_t i = base.size() + 1; i < base.size() + 1 + kTagLength; ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return false;
  const std::string ext = name.substr(name.size() - 5);
  return ext == ".part" || ext == ".prev";
}

void remove_abandoned_siblings(const fs::path& destination) {
  const fs::path dir = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  const std::string base = destination.filename().string();
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  const std::int64_t now = now_unix();
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (!is_leftover_name(name, base)) continue;
    const fs::path path = dir / name;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (now - static_cast<std::int64_t>(st.st_ctime) >= kAbandonedAfterSeconds) ::unlink(path.c_str());
  }
  ::closedir(d);
}

}  // namespace

PendingFile::PendingFile(const fs::path& destination) : dest_(destination) {
  remove_abandoned_siblings(destination);
  for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
    const std::string tag = random_hex(kTagLength / 2);
    temp_ = fs::path(destination).concat("." + tag + ".part");
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0 && errno != EEXIST) fail(temp_.string());
  }
  if (fd_ < 0) fail(temp_.string());
  if (::fchmod(fd_, 0600) != 0) {
    const int saved = errno;
    ::close(fd_);
    ::unlink(temp_.c_str());
    errno = saved;
    fail(temp_.string());
  }
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
  if (!previous_.empty()) ::unlink(previous_.c_str());
}

void PendingFile::write(std::string_view bytes) {
  if (fd_ < 0) {
    errno = EBADF;
    fail(temp_.string());
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(dest_.string());
    }
    done += static_cast<std::size_t>(n);
  }
}

void PendingFile::finish() {
  if (fd_ < 0) return;
  if (::fsync(fd_) != 0) fail(dest_.string());
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail(dest_.string());
}

void PendingFile::commit() {
  finish();
  if (::rename(temp_.c_str(), dest_.c_str()) != 0) fail(dest_.string());
  committed_ = true;
}

void PendingFile::commit_reversibly() {
  finish();
  struct stat st {};
  if (::stat(temp_.c_str(), &st) != 0) fail(temp_.string());
  written_inode_ = st.st_ino;
  const fs::path prev = fs::path(temp_).replace_extension(".prev");
  ::unlink(prev.c_str());
  if (::link(dest_.c_str(), prev.c_str()) == 0) {
    previous_ = prev;
    had_previous_ = true;
  } else if (errno != ENOENT) {
    fail(dest_.string());
  }
  if (::rename(temp_.c_str(), dest_.c_str()) != 0) {
    const int saved = errno;
    if (!previous_.empty()) ::unlink(previous_.c_str());
    previous_.clear();
    errno = saved;
    fail(dest_.string());
  }
  committed_ = true;
}

void PendingFile::keep() {
  if (!previous_.empty()) ::unlink(previous_.c_str());
  previous_.clear();
}

bool PendingFile::undo() noexcept {
  if (!committed_) return true;
  struct stat st {};
  const bool ours = ::lstat(dest_.c_str(), &st) == 0 && st.st_ino == written_inode_;
  bool restored = false;
  if (ours) {
    if (had_previous_ && !previous_.empty())
      restored = ::rename(previous_.c_str(), dest_.c_str()) == 0;
    else if (!had_previous_)
      restored = ::unlink(dest_.c_str()) == 0;
  }
  if (restored) previous_.clear();
  return restored;
}

}  // namespace tavorin::support
