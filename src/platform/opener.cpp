/*
 * Starts a launcher program and polls it up to a time limit, turning a failed start, a non-zero
 * exit or a fatal signal into FacilityError. A launcher that outlives the limit is passed to a
 * detached thread that reaps it. The recording variant notes targets and starts nothing.
 */
#include "platform/opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace tavorin::platform {

XdgOpener::XdgOpener(std::string program, std::chrono::milliseconds wait)
    : program_(std::move(program)), wait_(wait) {}

void XdgOpener::open(const std::string& target) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // argv needs writable char pointers, hence these copies, which must live until the spawn
  // returns.
  std::string prog = program_;
  std::string arg = target;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number instead of setting errno, so strerror gets rc.
  if (rc != 0) throw FacilityError(program_ + " nu poate fi pornit: " + std::strerror(rc));

  // The launcher normally hands the target to the file manager and ends at
  // once; one that stays (it runs the viewer itself) is left running.
  const auto deadline = std::chrono::steady_clock::now() + wait_;
  for (;;) {
    int status = 0;
    // WNOHANG gives 0 while the child runs, which leads on to the deadline test and the short
    // sleep.
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
      if (WIFEXITED(status))
        throw FacilityError(program_ + " a ieșit cu codul " + std::to_string(WEXITSTATUS(status)) + ".");
      throw FacilityError(program_ + " a fost oprit de semnalul " + std::to_string(WTERMSIG(status)) + ".");
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      return;  // reaped elsewhere (SIGCHLD ignored): nothing more to learn
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      // Collects the child's exit so that it does not stay a zombie; pid is captured by value
      // because open() returns first.
      std::thread([pid] {
        int st = 0;
        while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
      }).detach();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void RecordingOpener::open(const std::string& target) {
  std::lock_guard lk(mu_);
  // A failing call leaves no record, as the target is added after this test.
  if (fail_) throw FacilityError(*fail_);
  opened_.push_back(target);
}

void RecordingOpener::fail_with(std::optional<std::string> text) {
  std::lock_guard lk(mu_);
  fail_ = std::move(text);
}

std::vector<std::string> RecordingOpener::opened() const {
  std::lock_guard lk(mu_);
  return opened_;
}

std::shared_ptr<Opener> make_default_opener() { return std::make_shared<XdgOpener>(); }

}  // namespace tavorin::platform
