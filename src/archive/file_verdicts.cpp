#include "archive/file_verdicts.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "invoices/invoice_files.h"

namespace tavorin::archive {

namespace {

struct Identity {
  std::uint64_t dev = 0, ino = 0;
  std::int64_t size = 0, mtime_ns = 0, ctime_ns = 0;
  bool operator==(const Identity&) const = default;
};

// A file found intact: what it was on the disk, the fingerprint its row
// recorded then, and the last check that saw it.
struct Verdict {
  Identity id;
  std::string sha256;
  std::int64_t size = 0;
  std::uint64_t seen = 0;
};

// Looked up by the row's path as it lies in the rows' text, without a copy.
struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using Verdicts = std::unordered_map<std::string, Verdict, PathHash, std::equal_to<>>;

// A data folder's and company's verdicts, and the lock a check holds on them
// from its start to its end.
struct Folder {
  std::mutex checking;
  Verdicts files;
  std::uint64_t checks = 0;
};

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

// What a file's look leaves for the next check: the verdict it kept (its
// entry), or the identity of a file read now and found intact and settled.
struct Outcome {
  Verdict* kept = nullptr;
  bool fresh = false;
  Identity id;
};

// The files of a stretch, and the threads beside the caller's at most: the
// stats of the bench's 50,000 files took 140-190 ms on one thread, 48-54 ms
// on four and 57-66 ms on eight (the kernel's path walk then waits on itself).
constexpr std::size_t kStretch = 512;
constexpr unsigned kThreads = 4;

std::mutex g_mutex;
std::map<std::string, std::shared_ptr<Folder>> g_folders;
std::atomic<std::uint64_t> g_files_read{0};
std::atomic<std::uint64_t> g_side_by_side{0};
std::atomic<std::size_t> g_stretch{0};

// One stretch handed over.
struct Job {
  const FileToCheck* files;
  const char** verdicts;
  std::size_t n;
  std::vector<Outcome> outcomes;
};

// invoicing::check_invoice_file's answer for one file, refined for a file
// without a fingerprint, with what it leaves for the next check.
const char* look_at(const FileToCheck& f, Verdicts* before, std::string& path, Outcome& o) {
  path.assign(f.path);
  if (!f.sha256 || !f.size) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? "not_fingerprinted" : "missing";
  }
  const std::int64_t clock = coarse_now_ns();
  const auto id = identity_of(path);
  if (!id) return "missing";
  if (before) {
    const auto it = before->find(f.path);
    if (it != before->end() && it->second.id == *id && it->second.sha256 == *f.sha256 && it->second.size == *f.size) {
      o.kept = &it->second;
      return "ok";
    }
  }
  g_files_read.fetch_add(1, std::memory_order_relaxed);
  const char* verdict = invoicing::check_invoice_file(path, std::string(*f.sha256), f.size);
  // Remembered only when the file was the same before and after its read,
  // and settled before it.
  if (std::string_view(verdict) == "ok" && settled(*id, clock) && identity_of(path) == id) {
    o.fresh = true;
    o.id = *id;
  }
  return verdict;
}

}  // namespace

struct FileVerdicts::Impl {
  std::shared_ptr<Folder> folder;
  std::unique_lock<std::mutex> held;
  Verdicts* before = nullptr;  // only looked up until finish(), which writes it
  std::uint64_t check = 0;     // this check's number, once finished
  std::size_t marked = 0;      // entries this check saw intact

  // The stretches handed over; a reference stays valid while more come.
  std::mutex mutex;
  std::condition_variable more;
  std::deque<Job> jobs;
  std::size_t next = 0;  // the first stretch no thread has taken
  bool closed = false;   // no stretch will follow
  bool stop = false;     // a fault: the rest is not looked at
  std::exception_ptr failed;
  std::vector<std::thread> helpers;

  // Takes stretches until none is left (and, unless `until_closed` is
  // false, none will follow).
  void work(bool until_closed) {
    std::string path;
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock lock(mutex);
        if (until_closed) more.wait(lock, [&] { return stop || next < jobs.size() || closed; });
        if (stop || next >= jobs.size()) return;
        job = &jobs[next++];
      }
      try {
        for (std::size_t i = 0; i < job->n; ++i)
          job->verdicts[i] = look_at(job->files[i], before, path, job->outcomes[i]);
      } catch (...) {
        const std::lock_guard lock(mutex);
        if (!failed) failed = std::current_exception();
        stop = true;
        more.notify_all();
        return;
      }
    }
  }

  void join() {
    {
      const std::lock_guard lock(mutex);
      closed = true;
    }
    more.notify_all();
    for (auto& h : helpers) h.join();
    helpers.clear();
  }
};

FileVerdicts::FileVerdicts(const std::string& data_folder, const std::string& company_id, bool remembered)
    : impl_(new Impl) {
  {
    const std::lock_guard lock(g_mutex);
    auto& slot = g_folders[data_folder + '\n' + company_id];
    if (!slot) slot = std::make_shared<Folder>();
    impl_->folder = slot;
  }
  // A second check of the folder meanwhile waits for the first: it then
  // finds the first's verdicts instead of reading every file itself.
  impl_->held = std::unique_lock(impl_->folder->checking);
  if (remembered) impl_->before = &impl_->folder->files;
}

FileVerdicts::~FileVerdicts() {
  // A check left half-way (its reading failed): the threads stop before the
  // files they were handed go.
  {
    const std::lock_guard lock(impl_->mutex);
    impl_->stop = true;
  }
  impl_->join();
  delete impl_;
}

void FileVerdicts::look(const FileToCheck* files, const char** verdicts, std::size_t n) {
  if (n == 0) return;
  std::size_t handed = 0;
  {
    const std::lock_guard lock(impl_->mutex);
    impl_->jobs.push_back(Job{files, verdicts, n, std::vector<Outcome>(n)});
    handed = impl_->jobs.size();
  }
  impl_->more.notify_one();
  // One stretch alone (a small company's books) is looked at by the caller.
  if (handed == 2) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    try {
      for (unsigned t = 0; t < std::min(kThreads, cores); ++t) impl_->helpers.emplace_back([this] { impl_->work(true); });
    } catch (...) {
      // No thread to be had: those made and this one look at every file.
    }
    if (!impl_->helpers.empty()) g_side_by_side.fetch_add(1, std::memory_order_relaxed);
  }
}

void FileVerdicts::finish() {
  {
    const std::lock_guard lock(impl_->mutex);
    impl_->closed = true;
  }
  impl_->more.notify_all();
  impl_->work(false);
  impl_->join();
  if (impl_->failed) std::rethrow_exception(impl_->failed);

  Folder& folder = *impl_->folder;
  impl_->check = ++folder.checks;
  for (Job& job : impl_->jobs) {
    for (std::size_t i = 0; i < job.n; ++i) {
      const Outcome& o = job.outcomes[i];
      Verdict* v = o.kept;
      if (o.fresh) {
        v = &folder.files[std::string(job.files[i].path)];
        const std::uint64_t seen = v->seen;
        *v = Verdict{o.id, std::string(*job.files[i].sha256), *job.files[i].size, seen};
      }
      if (v && v->seen != impl_->check) {
        v->seen = impl_->check;
        ++impl_->marked;
      }
    }
  }
}

void FileVerdicts::keep() {
  // A file this check did not see, or saw other than intact, is forgotten
  // (none when every one it remembers was seen so).
  Folder& folder = *impl_->folder;
  if (impl_->check != 0 && impl_->marked == folder.files.size()) return;
  std::erase_if(folder.files, [&](const auto& e) { return e.second.seen != impl_->check; });
}

std::uint64_t FileVerdicts::files_read() { return g_files_read.load(std::memory_order_relaxed); }

std::size_t FileVerdicts::stretch() {
  const std::size_t n = g_stretch.load();
  return n ? n : kStretch;
}

void FileVerdicts::set_stretch_for_tests(std::size_t files) { g_stretch.store(files); }

std::uint64_t FileVerdicts::checks_side_by_side() { return g_side_by_side.load(std::memory_order_relaxed); }

}  // namespace tavorin::archive
