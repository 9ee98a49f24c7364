/*
 * Creates, narrows and replaces files and folders so that only their owner can reach them. Each
 * public function ends in an explicit mode change where one is needed, because the mode given at
 * creation is cut by the umask and ignored for what already exists. Failed system calls become
 * exceptions carrying errno, so errno has to survive any cleanup done before the throw.
 */
#include "support/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace tavorin::support {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

void narrow(const fs::path& p, mode_t keep) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    fail(p.string());
  }
  if (S_ISLNK(st.st_mode)) return;  // the target's mode is its owner's business
  // Bits are only taken away: with keep 0700, 0755 becomes 0700, while 0500 has nothing extra and
  // stays as it is.
  if ((st.st_mode & 07777 & ~keep) != 0 && ::chmod(p.c_str(), st.st_mode & keep) != 0) fail(p.string());
}

}  // namespace

void make_private_dir(const fs::path& dir) {
  std::vector<fs::path> missing;
  // Collects the missing folders from the deepest up; the reverse walk below then creates each
  // parent before its child. EEXIST is accepted there, since another process may create the same
  // folder in between.
  for (fs::path p = dir; !p.empty() && !fs::exists(p); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) fail(it->string());
  if (!fs::is_directory(dir)) throw fs::filesystem_error("not a directory", dir, std::make_error_code(std::errc::not_a_directory));
  narrow(dir, 0700);
}

void narrow_private_file(const fs::path& file) { narrow(file, 0600); }

void touch_private_file(const fs::path& file) {
  // An existing file is narrowed by its path and never opened: closing a
  // descriptor of a database this process has open would drop SQLite's locks.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) ::close(fd);
  else if (errno != EEXIST) fail(file.string());
  narrow(file, 0600);
}

void write_private_file(const fs::path& path, std::string_view bytes) {
  const fs::path part = fs::path(path).concat(".part");
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) fail(part.string());
  // close and unlink may overwrite errno, so the cause of the failure is kept across them. This
  // never returns, because fail throws.
  auto give_up = [&] {
    const int saved = errno;
    ::close(fd);
    ::unlink(part.c_str());
    errno = saved;
    fail(path.string());
  };
  // A leftover .part file keeps its old mode through open, so the mode is set again before any
  // byte is written.
  if (::fchmod(fd, 0600) != 0) give_up();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      give_up();
    }
    // write may take fewer bytes than asked; the loop goes on from where it stopped.
    done += static_cast<std::size_t>(n);
  }
  // The bytes reach the disk before the rename, so a crash cannot leave the final name on content
  // that was never stored.
  if (::fsync(fd) != 0) give_up();
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(part.c_str());
    errno = saved;
    fail(path.string());
  }
  if (::rename(part.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(part.c_str());
    errno = saved;
    fail(path.string());
  }
}

}  // namespace tavorin::support
