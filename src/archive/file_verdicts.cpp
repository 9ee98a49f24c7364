#include "archive/file_verdicts.h"

#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "invoices/invoice_files.h"

namespace tavorin::archive {

namespace {

struct Identity {
  std::uint64_t dev = 0, ino = 0;
  std::int64_t size = 0, mtime_ns = 0, ctime_ns = 0;
  bool operator==(const Identity&) const = default;
};

// A file found intact: what it was on the disk, and the fingerprint its row
// recorded then.
struct Verdict {
  Identity id;
  std::string sha256;
  std::int64_t size = 0;
};

using Verdicts = std::unordered_map<std::string, Verdict>;

std::int64_t ns_of(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::optional<Identity> identity_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                  static_cast<std::int64_t>(st.st_size), ns_of(st.st_mtim), ns_of(st.st_ctim)};
}

// The kernel stamps a file's times from its coarse clock. A file whose times
// are older than that clock's reading taken before it was read gets later
// times from any write after: its identity then tells the write. A file
// written in the clock's current tick could be written again in that tick
// unseen, so it is not remembered. Times in whole seconds come from a file
// system that keeps coarser ones (FAT keeps two seconds): two seconds more.
bool settled(const Identity& id, std::int64_t coarse_now_ns) {
  const bool whole_seconds = id.mtime_ns % 1'000'000'000 == 0 && id.ctime_ns % 1'000'000'000 == 0;
  const std::int64_t margin = whole_seconds ? 2'000'000'000 : 0;
  return id.mtime_ns + margin < coarse_now_ns && id.ctime_ns + margin < coarse_now_ns;
}

std::int64_t coarse_now_ns() {
  struct timespec t {};
#ifdef CLOCK_REALTIME_COARSE
  ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
#else
  ::clock_gettime(CLOCK_REALTIME, &t);
#endif
  return ns_of(t);
}

std::mutex g_mutex;
// Each data folder's and company's verdicts, as its last check left them.
std::map<std::string, std::shared_ptr<const Verdicts>> g_folders;
std::atomic<std::uint64_t> g_files_read{0};

}  // namespace

struct FileVerdicts::Impl {
  std::string folder;
  std::shared_ptr<const Verdicts> before;
  Verdicts now;
};

FileVerdicts::FileVerdicts(const std::string& data_folder, const std::string& company_id, bool remembered)
    : impl_(new Impl{data_folder + '\n' + company_id, {}, {}}) {
  if (!remembered) return;
  const std::lock_guard lock(g_mutex);
  if (const auto it = g_folders.find(impl_->folder); it != g_folders.end()) impl_->before = it->second;
}

FileVerdicts::~FileVerdicts() { delete impl_; }

const char* FileVerdicts::check(const FileToCheck& f) {
  const std::string& path = *f.path;
  const std::int64_t clock = coarse_now_ns();
  const auto id = identity_of(path);
  if (!id) return "missing";
  if (impl_->before && f.sha256->has_value() && f.size->has_value()) {
    const auto it = impl_->before->find(path);
    if (it != impl_->before->end() && it->second.id == *id && it->second.sha256 == **f.sha256 &&
        it->second.size == **f.size) {
      impl_->now.emplace(path, it->second);
      return "ok";
    }
  }
  g_files_read.fetch_add(1, std::memory_order_relaxed);
  const char* verdict = invoicing::check_invoice_file(*f.path, *f.sha256, *f.size);
  // Remembered only when the file was the same before and after its read,
  // and settled before it.
  if (std::string_view(verdict) == "ok" && settled(*id, clock) && identity_of(path) == id)
    impl_->now.emplace(path, Verdict{*id, **f.sha256, **f.size});
  return verdict;
}

void FileVerdicts::keep() {
  auto kept = std::make_shared<const Verdicts>(std::move(impl_->now));
  impl_->now = {};
  const std::lock_guard lock(g_mutex);
  g_folders[impl_->folder] = std::move(kept);
}

std::uint64_t FileVerdicts::files_read() { return g_files_read.load(std::memory_order_relaxed); }

}  // namespace tavorin::archive
