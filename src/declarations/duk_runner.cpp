/*
 * The validator runs as a child Java process, and what it leaves behind becomes a DukValidation.
 * Both public functions lead to run, which checks the kit, takes a permit, puts the XML in a fresh
 * folder and has run_process start the child and gather its output. The verdict comes from the
 * result file through classify_duk_report; the output only supplies the fallback message. Permit
 * and folder are given back by destructors, so a thrown error releases them too.
 */
#include "declarations/duk_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <semaphore>
#include <sstream>
#include <system_error>

#include "support/ids.h"
#include "support/private_files.h"
#include "support/text.h"

extern char** environ;

namespace tavorin::decl {

namespace fs = std::filesystem;

namespace {

// What is kept of each output stream; the rest is read and dropped so the
// validator never blocks on a full pipe.
constexpr std::size_t kOutputCap = 256 * 1024;

// Two validator runs at a time: each is a Java process of its own.
std::counting_semaphore<2> g_runs(2);

struct RunPermit {
  RunPermit() { g_runs.acquire(); }
  ~RunPermit() { g_runs.release(); }
  RunPermit(const RunPermit&) = delete;
  RunPermit& operator=(const RunPermit&) = delete;
};

bool is_plain_file(const fs::path& p) {
  // With an error_code the check does not throw: a path that cannot be examined counts as no file.
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

// Blank lines are skipped, so "\n  Eroare X\nY" gives "Eroare X"; text with nothing but blanks
// gives an empty string.
std::string first_line(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto nl = s.find('\n', i);
    if (nl == std::string_view::npos) nl = s.size();
    std::string line = text::trim(s.substr(i, nl - i));
    if (!line.empty()) return line;
    i = nl + 1;
  }
  return {};
}

struct Finished {
  std::string out;
  std::string err;
};

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

[[noreturn]] void cannot_start(int err) {
  throw AppError::other(std::string("Nu pot porni DUKIntegrator: ") + std::strerror(err));
}

// Starts `argv[0]` (absolute) with `argv`, stdin from /dev/null, both outputs
// captured, in a new process group; waits for it and its pipes until
// `timeout`, after which the whole group is killed.
Finished run_process(const std::vector<std::string>& argv, std::chrono::seconds timeout) {
  int out_pipe[2], err_pipe[2];
  // Close-on-exec keeps these ends out of other children started at the same time; one holding a
  // write end would delay end of file here. The copies made by dup2 below lose the flag, so the
  // validator still gets its outputs.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) cannot_start(errno);
  Fd out_r{out_pipe[0]}, out_w{out_pipe[1]};
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) cannot_start(errno);
  Fd err_r{err_pipe[0]}, err_w{err_pipe[1]};

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out_w.fd, 1);
  posix_spawn_file_actions_adddup2(&fa, err_w.fd, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Group 0 makes the child the leader of a new group whose id is its pid, which is what lets
  // kill(-pid) reach its descendants as well.
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none;
  sigemptyset(&none);
  // A blocked signal mask and ignored signals survive exec, so the child is given an empty mask
  // and the default SIGPIPE whatever the calling thread has set.
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t dflt;
  sigemptyset(&dflt);
  sigaddset(&dflt, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &dflt);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv[0].c_str(), &fa, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself, hence rc and not errno.
  if (rc != 0) cannot_start(rc);
  ::close(out_w.fd);
  // While this process held a write end, read would never report end of file. The -1 keeps the
  // destructor from closing the number again after another thread may have got it.
  out_w.fd = -1;
  ::close(err_w.fd);
  err_w.fd = -1;

  Finished f;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool out_open = true, err_open = true, exited = false, timed_out = false;
  char buf[8192];
  std::chrono::steady_clock::time_point exited_at{};
  // Done means both pipes at end of file and the child reaped. The exit status is not used.
  while (out_open || err_open || !exited) {
    if (!exited) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        // From here the pipes have two seconds to drain; a descendant that keeps them open cannot
        // hold the run until the full timeout.
        exited_at = std::chrono::steady_clock::now();
      }
    } else if (std::chrono::steady_clock::now() - exited_at > std::chrono::seconds(2)) {
      break;  // something it started still holds the pipes: killed below
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd fds[2];
    int n = 0;
    if (out_open) fds[n++] = {out_r.fd, POLLIN, 0};
    if (err_open) fds[n++] = {err_r.fd, POLLIN, 0};
    if (n == 0) {
      // Pipes closed, the process not yet reaped: look again shortly.
      ::usleep(10'000);
      continue;
    }
    // Waiting at most 100 ms brings the loop back to waitpid even when the pipes are silent.
    const int wait_ms = static_cast<int>(std::min<long long>(left.count(), 100));
    if (::poll(fds, static_cast<nfds_t>(n), wait_ms) < 0 && errno != EINTR) break;
    for (int k = 0; k < n; ++k) {
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const bool is_out = fds[k].fd == out_r.fd;
      const ssize_t got = ::read(fds[k].fd, buf, sizeof buf);
      // Zero is end of file. An interrupted read is tried again in the next round; other errors
      // close the stream for this loop.
      if (got <= 0) {
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        (is_out ? out_open : err_open) = false;
        continue;
      }
      std::string& into = is_out ? f.out : f.err;
      // The cap is 262144 bytes: with 260000 held and 8192 read, 2144 are kept and the rest
      // dropped.
      if (into.size() < kOutputCap) into.append(buf, std::min<std::size_t>(got, kOutputCap - into.size()));
    }
  }
  if (timed_out) {
    ::kill(-pid, SIGKILL);
    int status = 0;
    // After the kill the child is still waited for, so it does not stay a zombie; an interrupted
    // wait is repeated. A child already reaped is skipped.
    while (!exited && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    throw AppError::other("DUKIntegrator nu a răspuns în " + std::to_string(timeout.count()) + " s.");
  }
  // Whatever the validator left running in its group goes with it.
  ::kill(-pid, SIGKILL);
  return f;
}

std::optional<std::string> read_text_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (!in.good() && !in.eof()) return std::nullopt;
  return ss.str();
}

// Owns the run's folder. Removal ignores errors, because a destructor must not throw while another
// error is on its way.
struct RunFolder {
  fs::path path;
  ~RunFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

std::string lower_code(DeclFormKind form) { return text::ascii_lower(fmt_decl_form_kind(form)); }

DukValidation run(const DukSetup& s, DeclFormKind form, std::string_view xml, const fs::path* file) {
  const std::string code(fmt_decl_form_kind(form));
  // The default result has available and passed false, so a missing kit is an answer and not an
  // error. Here the form's own validator must exist, not just the launcher.
  if (s.root.empty() || !s.root.is_absolute() || !is_plain_file(s.root / "duk" / "lib" / (code + "Validator.jar")))
    return {};
  const fs::path launcher = s.root / "duk" / "DUKIntegrator.jar";
  if (s.java.empty() || !s.java.is_absolute() || !is_plain_file(s.java) || !is_plain_file(launcher)) return {};

  // Taken after the kit checks, so a call without a kit does not wait. Being declared before the
  // folder, it is released only after the folder is removed.
  RunPermit permit;
  RunFolder folder;
  const std::string copy_name = lower_code(form) + "_official_check_" + new_id() + ".xml";
  fs::path copy;
  try {
    support::make_private_dir(s.data_dir / "duk-runs");
    // The path is stored before the folder is made, so a failure halfway is still cleaned up.
    folder.path = s.data_dir / "duk-runs" / new_id();
    support::make_private_dir(folder.path);
    copy = folder.path / copy_name;
    if (file) {
      fs::copy_file(*file, copy);
    } else {
      support::write_private_file(copy, xml);
    }
  } catch (const std::exception& e) {
    throw AppError::other("Nu s-a putut scrie temp " + code + ": " + e.what());
  }
  const fs::path result =
      folder.path / ("duk_result_" + copy.stem().string() + "_" + new_id() + ".txt");
  const Finished f = run_process({s.java.string(), "-Djava.awt.headless=true", "-jar", launcher.string(), "-v", code,
                                  copy.string(), result.string()},
                                 s.timeout);
  // Standard error is used only when standard output is completely empty.
  const std::string fallback = first_line(text::utf8_lossy_per_subpart(f.out.empty() ? f.err : f.out));
  const auto report = read_text_file(result);
  DukValidation v;
  if (!report) {
    v.issues.push_back({"error", "DUK", fallback.empty() ? "DUKIntegrator nu a scris fișierul de rezultat." : fallback,
                        kDukErrorHint});
  } else {
    // A report that is not UTF-8 is still the verdict: read with the bad
    // bytes replaced, never swapped for the output, which may say less.
    v = classify_duk_report(text::utf8_lossy_per_subpart(*report), fallback);
  }
  // Set for both branches: a run without a result file is available but not passed, unlike a
  // missing kit.
  v.available = true;
  return v;
}

}  // namespace

DukValidation run_duk_validation(const DukSetup& setup, DeclFormKind form, std::string_view xml) {
  return run(setup, form, xml, nullptr);
}

DukValidation run_duk_validation_file(const DukSetup& setup, DeclFormKind form, const fs::path& xml) {
  return run(setup, form, {}, &xml);
}

}  // namespace tavorin::decl
