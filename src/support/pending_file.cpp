#include "support/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <fstream>
#include <vector>

#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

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

// The journal of pending files: one record "<tag>.pending" per file being
// written, a JSON object {"temp", "dest"} and, from the moment a reversible
// commit is about to rename, {"renaming": true, "prev", "inode", "claim"}.
std::mutex g_journal_mu;
fs::path g_journal;

fs::path journal_dir() {
  std::lock_guard lk(g_journal_mu);
  return g_journal;
}

constexpr std::string_view kRecordExt = ".pending";

void sync_dir(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Replaces the record whole (written beside it, then renamed); made durable
// when `durable`. False when it could not be written.
bool write_record(const fs::path& entry, const nlohmann::json& j, bool durable) {
  const fs::path tmp = fs::path(entry).concat(".tmp");
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const std::string text = j.dump();
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (ok && durable) ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(tmp.c_str(), entry.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (durable) sync_dir(entry.parent_path());
  return true;
}

bool regular_and_ours(const fs::path& p, unsigned long long* inode = nullptr) {
  struct stat st{};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if (inode) *inode = st.st_ino;
  return true;
}

}  // namespace

void set_pending_file_journal(const fs::path& dir) {
  std::lock_guard lk(g_journal_mu);
  g_journal = dir;
}

PendingFile::PendingFile(const fs::path& destination) : dest_(destination) {
  remove_abandoned_siblings(destination);
  if (const fs::path dir = journal_dir(); !dir.empty()) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) entry_ = dir / (random_hex(kTagLength / 2) + std::string(kRecordExt));
  }
  for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
    const std::string tag = random_hex(kTagLength / 2);
    temp_ = fs::path(destination).concat("." + tag + ".part");
    // Recorded before it exists, so that no kill leaves it unrecorded.
    record(false, {});
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0 && errno != EEXIST) {
      const int saved = errno;
      forget();
      errno = saved;
      fail(temp_.string());
    }
  }
  if (fd_ < 0) {
    forget();
    fail(temp_.string());
  }
  if (::fchmod(fd_, 0600) != 0) {
    const int saved = errno;
    ::close(fd_);
    ::unlink(temp_.c_str());
    forget();
    errno = saved;
    fail(temp_.string());
  }
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
  if (!previous_.empty()) ::unlink(previous_.c_str());
  forget();
}

void PendingFile::record(bool renaming, std::string_view claim) {
  if (entry_.empty()) return;
  nlohmann::json j = {{"temp", temp_.string()}, {"dest", dest_.string()}};
  if (renaming) {
    j["renaming"] = true;
    j["prev"] = fs::path(temp_).replace_extension(".prev").string();
    j["inode"] = written_inode_;
    j["claim"] = std::string(claim);
  }
  // The record that a rename may have to be undone must be on disk before
  // the rename; the one of a file being written only has to exist.
  if (!write_record(entry_, j, renaming)) {
    if (renaming) {
      if (errno == 0) errno = EIO;
      fail(entry_.string());
    }
    entry_.clear();  // the write goes on unrecorded: only a later write of the name sweeps a leftover
  }
}

void PendingFile::forget() noexcept {
  if (entry_.empty()) return;
  ::unlink(entry_.c_str());
  entry_.clear();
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
  forget();
}

void PendingFile::commit_reversibly(std::string_view claim) {
  finish();
  struct stat st {};
  if (::stat(temp_.c_str(), &st) != 0) fail(temp_.string());
  written_inode_ = st.st_ino;
  record(true, claim);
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
  forget();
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

void write_file_in_place(const fs::path& destination, std::string_view bytes) {
  PendingFile f(destination);
  f.write(bytes);
  f.commit();
}

SettledPendingFiles settle_pending_files(const fs::path& dir,
                                         const std::function<ClaimState(std::string_view claim)>& claim_state) {
  SettledPendingFiles out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  std::vector<fs::path> records;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    const std::string name = p.filename().string();
    if (name.ends_with(std::string(kRecordExt) + ".tmp")) ::unlink(p.c_str());  // a record cut short
    else if (name.ends_with(kRecordExt)) records.push_back(p);
  }
  for (const fs::path& entry : records) {
    nlohmann::json j;
    {
      std::ifstream in(entry, std::ios::binary);
      j = nlohmann::json::parse(in, nullptr, false);
    }
    auto text = [&](const char* k) {
      const auto it = j.is_object() ? j.find(k) : j.end();
      return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const fs::path dest = text("dest"), temp = text("temp"), prev = text("prev");
    const bool renaming = j.is_object() && j.value("renaming", false);
    const std::string base = dest.filename().string();
    auto beside = [&](const fs::path& p, const char* ext) {
      return !p.empty() && p.parent_path() == dest.parent_path() && is_leftover_name(p.filename().string(), base) &&
             p.filename().string().ends_with(ext);
    };
    // A record that names anything but the program's own files beside its
    // destination is dropped without touching a file.
    if (dest.empty() || !beside(temp, ".part") || (renaming && !beside(prev, ".prev"))) {
      ::unlink(entry.c_str());
      continue;
    }
    if (!renaming) {
      if (regular_and_ours(temp) && ::unlink(temp.c_str()) == 0) ++out.removed;
      ::unlink(entry.c_str());
      continue;
    }
    const std::string claim = text("claim");
    const ClaimState state = claim.empty() ? ClaimState::Committed : claim_state(claim);
    if (state == ClaimState::Unknown) {
      ++out.left;
      continue;
    }
    if (state == ClaimState::Committed) {
      // Killed between the commit and the rename: the rename is finished.
      if (regular_and_ours(temp)) ::rename(temp.c_str(), dest.c_str());
      if (regular_and_ours(prev)) ::unlink(prev.c_str());
      ++out.finished;
    } else {
      unsigned long long inode = 0;
      const unsigned long long written = j.value("inode", 0ull);
      if (regular_and_ours(temp)) {
        ::unlink(temp.c_str());  // the rename never happened
      } else if (written != 0 && regular_and_ours(dest, &inode) && inode == written) {
        if (regular_and_ours(prev))
          ::rename(prev.c_str(), dest.c_str());
        else
          ::unlink(dest.c_str());  // there was no file before
      }
      if (regular_and_ours(prev)) ::unlink(prev.c_str());
      ++out.undone;
    }
    sync_dir(dest.parent_path());
    ::unlink(entry.c_str());
  }
  return out;
}

}  // namespace tavorin::support
