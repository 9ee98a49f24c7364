#pragma once
// Namespace: tavorin::fixture (Serve).
// `tavorin serve` as a separate process on a data folder: its port and token
// once it listens, POSTs with the token, its exit, and SIGKILL when the test
// lets go of it. For the tests that stop or kill the program mid-way.
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_paths.h"

extern char** environ;

namespace tavorin::fixture {

struct Serve {
  pid_t pid = -1;
  int out = -1;
  int port = 0;
  std::string token;
  std::string first_line;
  std::string rest;

  explicit Serve(const std::filesystem::path& dir, const std::vector<std::string>& extra = {}) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    const std::string data = dir.string(), tok = (dir.parent_path() / (dir.filename().string() + ".token")).string();
    std::vector<std::string> args = {TAVORIN_BIN, "serve", "--data-dir", data, "--port", "0", "--token-file", tok};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, TAVORIN_BIN, &fa, nullptr, argv.data(), environ) != 0) throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    out = fds[0];
    first_line = read_line(std::chrono::seconds(20));
    std::smatch m;
    if (std::regex_match(first_line, m, std::regex(R"(Tavorin listening on http://127\.0\.0\.1:(\d+)/)")))
      port = std::stoi(m[1]);
    std::ifstream in(tok);
    std::getline(in, token);
    token_path = tok;
  }
  std::string token_path;

  std::string read_line(std::chrono::seconds limit) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(out, &c, 1) != 1) break;
      if (c == '\n') return line;
      line.push_back(c);
    }
    return line;
  }
  // Waits for the exit (10 s at most); answers the exit code (or -signal).
  // A killed program is gone within milliseconds: the test looks often.
  int wait_exit() {
    for (int i = 0; i < 2000; ++i) {
      int st = 0;
      pid_t r = waitpid(pid, &st, WNOHANG);
      if (r == pid) {
        char buf[4096];
        ssize_t n;
        while ((n = read(out, buf, sizeof buf)) > 0) rest.append(buf, static_cast<size_t>(n));
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1000;
  }
  httplib::Result ipc(const std::string& name) {
    httplib::Client c("127.0.0.1", port);
    return c.Post(("/ipc/" + name).c_str(), {{"X-Tavorin-Token", token}}, "{}", "application/json");
  }
  // A POST with the token and a JSON body; the answer's status and body.
  std::pair<int, std::string> post(const std::string& route, const std::string& body,
                                   std::chrono::seconds limit = std::chrono::seconds(20)) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(limit);
    auto r = c.Post(route.c_str(), {{"X-Tavorin-Token", token}}, body, "application/json");
    if (!r) return {0, ""};
    return {r->status, r->body};
  }
  ~Serve() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
};


}  // namespace tavorin::fixture
