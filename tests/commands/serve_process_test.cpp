// `tavorin serve` as a separate process: the listening line, the token file,
// signals, the page's exit, and a database that cannot be migrated.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>

#include "db/sqlite.h"
#include "support/app_fixture.h"

extern char** environ;

namespace {

struct Serve {
  pid_t pid = -1;
  int out = -1;
  int port = 0;
  std::string token;
  std::string first_line;
  std::string rest;

  Serve(const std::filesystem::path& dir) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    const std::string data = dir.string(), tok = (dir.parent_path() / (dir.filename().string() + ".token")).string();
    std::vector<std::string> args = {TAVORIN_BIN, "serve", "--data-dir", data, "--port", "0", "--token-file", tok};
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
  // Waits for the exit; answers the exit code (or -signal).
  int wait_exit() {
    for (int i = 0; i < 200; ++i) {
      int st = 0;
      pid_t r = waitpid(pid, &st, WNOHANG);
      if (r == pid) {
        char buf[4096];
        ssize_t n;
        while ((n = read(out, buf, sizeof buf)) > 0) rest.append(buf, static_cast<size_t>(n));
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1000;
  }
  httplib::Result ipc(const std::string& name) {
    httplib::Client c("127.0.0.1", port);
    return c.Post(("/ipc/" + name).c_str(), {{"X-Tavorin-Token", token}}, "{}", "application/json");
  }
  ~Serve() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
};

}  // namespace

TEST(ServeProcess, ListensWritesTheTokenAndStopsOnSigterm) {
  tavorin::fixture::TempDir dir;
  Serve s(dir.path() / "data");
  ASSERT_GT(s.port, 0) << s.first_line;
  EXPECT_EQ(s.token.size(), 64u);
  struct stat st{};
  ASSERT_EQ(stat(s.token_path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_EQ(st.st_size, 64);

  auto r = s.ipc("get_app_info");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->body.find("\"version\":\"0.7.16\""), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "data.db"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "logs" / "rovendra.log"));

  kill(s.pid, SIGTERM);
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(s.rest, "");  // the listening line is the only line on standard output
}

TEST(ServeProcess, PageExitEndsWithItsCode) {
  tavorin::fixture::TempDir dir;
  Serve s(dir.path() / "data");
  ASSERT_GT(s.port, 0);
  httplib::Client c("127.0.0.1", s.port);
  auto r = c.Post("/plugin/process/exit", {{"X-Tavorin-Token", s.token}}, R"({"code":7})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(s.wait_exit(), 7);
}

TEST(ServeProcess, ADatabaseThatCannotBeMigratedLeavesTheProgramAnswering) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  {
    Serve s(data);
    ASSERT_GT(s.port, 0);
    kill(s.pid, SIGTERM);
    ASSERT_EQ(s.wait_exit(), 0);
  }
  {
    auto c = tavorin::db::Connection::open((data / "data.db").string());
    c.exec("UPDATE _schema_migrations SET checksum = zeroblob(48) WHERE version = 3");
  }
  Serve s(data);
  ASSERT_GT(s.port, 0);
  EXPECT_EQ(s.ipc("get_app_info")->status, 200);
  for (auto name : {"get_db_path", "list_companies", "create_user"}) {
    auto r = s.ipc(name);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, R"("SERVICE_UNAVAILABLE")") << name;
  }
  std::ifstream log(data / "logs" / "rovendra.log");
  std::stringstream ss;
  ss << log.rdbuf();
  EXPECT_NE(ss.str().find("Failed to initialize SQLite pool"), std::string::npos);
  EXPECT_NE(ss.str().find("migration 3 was previously applied but has been modified"), std::string::npos);
}
