// The credential store: the memory stand-in, the fallback when no Secret
// Service answers (one warning, nothing on disk), and a real round trip
// through libsecret against gnome-keyring in a private D-Bus session.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/log.h"
#include "platform/credentials.h"
#include "support/app_fixture.h"

using namespace tavorin;
namespace fs = std::filesystem;

namespace {

// Runs the store through what the token store needs of it.
void round_trip(platform::CredentialStore& s) {
  const std::string svc = "rovendra-test", acc = "c-" + std::to_string(::getpid());
  EXPECT_EQ(s.read(svc, acc), std::nullopt);
  s.write(svc, acc + "::at::0", std::string(2000, 'a'));
  const std::string unicode = "Țară-Științe-€-" + std::string(100, 'z');
  s.write(svc, acc, unicode);
  EXPECT_EQ(s.read(svc, acc), unicode);
  EXPECT_EQ(s.read(svc, acc + "::at::0"), std::string(2000, 'a'));
  s.write(svc, acc, "replaced");  // replaces, never a second entry
  EXPECT_EQ(s.read(svc, acc), "replaced");
  EXPECT_EQ(s.read("other-service", acc), std::nullopt);
  EXPECT_TRUE(s.remove(svc, acc));
  EXPECT_FALSE(s.remove(svc, acc));
  EXPECT_EQ(s.read(svc, acc), std::nullopt);
  EXPECT_TRUE(s.remove(svc, acc + "::at::0"));
}

struct EnvGuard {
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  void set(const char* k, const char* v) {
    const char* old = std::getenv(k);
    saved.emplace_back(k, old ? std::optional<std::string>(old) : std::nullopt);
    if (v) setenv(k, v, 1);
    else unsetenv(k);
  }
  ~EnvGuard() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }
};

bool on_path(const char* prog) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  size_t start = 0;
  while (start <= p.size()) {
    auto end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    if (::access((p.substr(start, end - start) + "/" + prog).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

TEST(CredentialStore, MemoryAndRecordingStandIns) {
  platform::MemoryCredentialStore mem;
  round_trip(mem);
  EXPECT_EQ(mem.backend(), "memory");

  platform::RecordingCredentialStore rec;
  rec.write("rovendra", "c1", "t");
  EXPECT_EQ(rec.read("rovendra", "c1"), "t");
  rec.fail_with("keyring locked");
  try {
    rec.write("rovendra", "c1", "u");
    FAIL() << "no error";
  } catch (const platform::FacilityError& e) {
    EXPECT_STREQ(e.what(), "keyring locked");
  }
  rec.fail_with(std::nullopt);
  EXPECT_EQ(rec.read("rovendra", "c1"), "t");  // the failed write changed nothing
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"write rovendra/c1", "read rovendra/c1", "write rovendra/c1",
                                                   "read rovendra/c1"}));
}

TEST(CredentialStore, WithoutASecretServiceMemoryAndOneWarning) {
  fixture::TempDir dir;
  EnvGuard env;
  // A session bus address that leads nowhere, as on a machine without one.
  env.set("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir.path() / "no-bus").string()).c_str());
  env.set("XDG_RUNTIME_DIR", dir.path().c_str());
  env.set("HOME", dir.path().c_str());
  int warnings = 0;
  int id = log::add_observer([&](log::Level l, std::string_view target, std::string_view, const log::Fields&) {
    if (l == log::Level::Warn && target.find("credentials") != std::string_view::npos) ++warnings;
  });
  platform::AutoCredentialStore store;
  EXPECT_EQ(store.backend(), "undecided");
  round_trip(store);
  round_trip(store);
  log::remove_observer(id);
  EXPECT_EQ(store.backend(), "memory");
  EXPECT_EQ(warnings, 1);
  // Nothing was written to disk for it.
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir.path()), fs::recursive_directory_iterator()), 0);
}

TEST(CredentialStore, SecretServiceRoundTrip) {
  if (std::getenv("TAVORIN_PRIVATE_SECRET_SERVICE")) {
    // Inside the private session started below.
    ASSERT_TRUE(platform::SecretServiceStore::reachable());
    platform::AutoCredentialStore store;
    round_trip(store);
    EXPECT_EQ(store.backend(), "secret-service");
    // A second store (a later run) sees what the first wrote.
    platform::SecretServiceStore a, b;
    a.write("rovendra", "persisted", "v1");
    EXPECT_EQ(b.read("rovendra", "persisted"), "v1");
    EXPECT_TRUE(b.remove("rovendra", "persisted"));
    return;
  }
  if (!on_path("dbus-run-session") || !on_path("gnome-keyring-daemon"))
    GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon missing (apt-get install dbus-daemon gnome-keyring)";
  fixture::TempDir home;
  fs::create_directories(home.path() / "run");
  fs::permissions(home.path() / "run", fs::perms::owner_all);
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home.path() / "run").c_str(), 1);
    setenv("TAVORIN_PRIVATE_SECRET_SERVICE", "1", 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The keyring is created and unlocked with a test password; the test run
    // itself is the session's one program.
    const char* script =
        "printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 3; "
        "exec \"$0\" --gtest_filter=CredentialStore.SecretServiceRoundTrip";
    ::execlp("dbus-run-session", "dbus-run-session", "--", "sh", "-c", script, self, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the round trip inside the private session failed";
}
