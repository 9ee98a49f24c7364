#include "support/app_fixture.h"

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "db/migrate.h"
#include "db/pool.h"
#include "error/app_error.h"
#include "platform/autostart.h"
#include "platform/opener.h"
#include "support/ids.h"

namespace tavorin::fixture {

namespace {

// Whether the running test is about what a killed or interrupted writer leaves
// on the disk: the suites named for a crash, the tests named for a kill, and
// those below, which stop a writer in its files or start the program as its
// own process and end it.
bool keeps_real_files() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return true;
  const std::string_view suite = info->test_suite_name(), name = info->name();
  if (suite.find("Crash") != std::string_view::npos || name.find("Kill") != std::string_view::npos) return true;
  for (std::string_view s : {"DataFileLocks", "ServeProcess", "InterruptedWrites", "PendingFileUndo"})
    if (suite.ends_with(s)) return true;
  return false;
}

// /dev/shm when it is a memory file system this user may write in with room
// for the largest books the tests make side by side, else "": a container's
// /dev/shm is often 64 MiB, which a few tests at once would fill.
const std::filesystem::path& memory_folder() {
  static const std::filesystem::path dir = [] {
    constexpr unsigned long long kRoomBytes = 2ull << 30;
    struct statfs fs {};
    if (::statfs("/dev/shm", &fs) != 0 || fs.f_type != TMPFS_MAGIC || ::access("/dev/shm", W_OK | X_OK) != 0 ||
        static_cast<unsigned long long>(fs.f_bavail) * static_cast<unsigned long long>(fs.f_bsize) < kRoomBytes)
      return std::filesystem::path();
    return std::filesystem::path("/dev/shm");
  }();
  return dir;
}

constexpr std::string_view kFolderPrefix = "tavorin-test-";

// The process a temporary folder's name says made it ("tavorin-test-<pid>-<id>"),
// or 0 when the name is not one of ours (the schema templates among them).
pid_t maker_of(std::string_view name) {
  if (!name.starts_with(kFolderPrefix)) return 0;
  name.remove_prefix(kFolderPrefix.size());
  const auto dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return 0;
  long pid = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + dash, pid);
  if (ec != std::errc() || end != name.data() + dash || pid <= 0) return 0;
  return static_cast<pid_t>(pid);
}

// A test process killed in the middle (a timeout, a crash, ^C) never removes
// its folders, and in /dev/shm they would hold memory until the machine
// restarts (on the disk the system's cleaning of the temporary folder sees
// to them). Once per base folder each test process removes the folders our
// naming says a process made that no longer runs. A process that runs, or
// that another user's (EPERM), keeps its folders; a pid used again by another
// process only leaves a dead one's folder for later. One read of the folder.
void sweep_folders_of_dead_tests(const std::filesystem::path& base) {
  static std::mutex mu;
  static std::set<std::filesystem::path> swept;
  {
    std::lock_guard lk(mu);
    if (!swept.insert(base).second) return;
  }
  const pid_t self = ::getpid();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t pid = maker_of(it->path().filename().native());
    if (pid == 0 || pid == self) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code dir_ec;
    if (!it->is_directory(dir_ec) || it->is_symlink(dir_ec)) continue;
    std::error_code rm_ec;
    std::filesystem::remove_all(it->path(), rm_ec);
  }
}

// Where a test's temporary folders go. Each commit of the books ends in a
// sync, and on the disk the syncs and the file system's own writes cost a
// test more than the rest of its work (half the time of a test of a thousand
// stock movements): a test whose point is not what the disk keeps puts its
// folders in memory, where the program reads and writes the same files and a
// sync costs nothing. The tests of what a killed writer leaves keep the disk.
std::filesystem::path scratch_base() {
  if (!memory_folder().empty() && !keeps_real_files()) return memory_folder();
  return std::filesystem::temp_directory_path();
}

// Every test process starts its backend on a database of its own; bringing a
// new one through every migration costs a quarter of a second, thousands of
// times a run. The first test of a schema keeps its freshly migrated database
// as a template beside the temporary folders, named by the migrations it ran,
// and the tests after it start from a copy (which the migrator then finds up
// to date). A template of other migrations never matches.
std::filesystem::path migrated_template() {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a over every checksum
  for (const auto& m : db::embedded_migrations())
    for (unsigned char b : m.checksum) h = (h ^ b) * 1099511628211ull;
  char name[64];
  std::snprintf(name, sizeof name, "tavorin-test-schema-%016llx.db", static_cast<unsigned long long>(h));
  const auto& base = memory_folder();
  return (base.empty() ? std::filesystem::temp_directory_path() : base) / name;
}

void keep_as_template(db::Pool& pool, const std::filesystem::path& target) {
  const auto part = std::filesystem::path(target).concat("." + new_id() + ".part");
  try {
    auto c = pool.acquire();
    auto st = c->prepare("VACUUM INTO ?1");
    st.bind(1, part.string());
    st.run();
    std::filesystem::rename(part, target);
  } catch (const std::exception&) {
    std::error_code ec;
    std::filesystem::remove(part, ec);
  }
}

}  // namespace

TempDir::TempDir() {
  const auto base = scratch_base();
  if (base == memory_folder()) sweep_folders_of_dead_tests(base);
  path_ = base / (std::string(kFolderPrefix) + std::to_string(::getpid()) + "-" + new_id());
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

TestApp::TestApp(bool start)
    : clock_(std::make_shared<VirtualClock>(Clock::time_point(std::chrono::seconds(kStartUnix)))) {
  set_clock(clock_);
  launch(start);
}

void TestApp::restart() {
  app_.reset();
  launch(true);
}

void TestApp::restart_with_the_programs_workers() {
  workers_ = AppConfig{}.command_workers;
  restart();
}

void TestApp::launch(bool start) {
  AppConfig cfg;
  cfg.data_dir = dir_.path();
  cfg.config_dir = config_.path();
  cfg.command_workers = workers_;
  // Supervised tasks would wake whenever a test moves the virtual clock.
  cfg.background_tasks = false;
  app_ = std::make_unique<App>(cfg);
  // Tests never touch the desktop: no real autostart entry, no real opener.
  app_->set_autostart(std::make_shared<platform::RecordingAutostart>());
  app_->set_opener(std::make_shared<platform::RecordingOpener>());
  if (!start) return;
  const auto db_file = app_->db_file();
  const auto tmpl = migrated_template();
  std::error_code ec;
  const bool fresh = !std::filesystem::exists(db_file, ec);
  const bool from_template = fresh && std::filesystem::copy_file(tmpl, db_file, ec);
  initialize_backend(*app_);
  // The start-up recoveries run on a thread of their own; a test begins once they
  // are done, or one of them (a stuck invoice, an unconfirmed upload) could act on
  // what the test has just written.
  app_->wait_for_jobs();
  if (fresh && !from_template && app_->state()) keep_as_template(*app_->state()->pool, tmpl);
}

TestApp::~TestApp() {
  app_.reset();
  set_clock(nullptr);
}

AppState& TestApp::state() {
  auto s = app_->state();
  if (!s) throw std::runtime_error("the backend did not start");
  return *s;
}

void TestApp::shorten_busy_timeout(std::chrono::milliseconds wait) {
  // Every connection the pool may hand out, held at once so each is a
  // different one; given back, they keep the setting (none expires within a test).
  std::vector<db::PooledConnection> all;
  for (int i = 0; i < db::PoolOptions{}.max_connections; ++i) all.push_back(pool().acquire());
  for (auto& c : all) c->set_busy_timeout(static_cast<int>(wait.count()));
}

cmd::Reply TestApp::call(const std::string& name, const Json& args) { return cmd::invoke(*app_, name, args); }

std::string TestApp::call_text(const std::string& name, const Json& args) {
  return cmd::wire_text(cmd::invoke_raw(*app_, name, compact(args)));
}

void TestApp::sign_in(const std::string& role, const std::string& user_id) {
  state().session->start(role_byte(role), user_id, now_unix());
}

std::int64_t q_int(TestApp& t, const std::string& sql) {
  auto c = t.pool().acquire();
  auto st = c->prepare(sql);
  if (!st.step()) throw std::runtime_error("no row: " + sql);
  return st.get_int(0);
}

std::string q_text(TestApp& t, const std::string& sql) {
  auto c = t.pool().acquire();
  auto st = c->prepare(sql);
  if (!st.step()) throw std::runtime_error("no row: " + sql);
  return st.is_null(0) ? "NULL" : st.get_text(0);
}

void exec(TestApp& t, const std::string& sql) {
  auto c = t.pool().acquire();
  c->exec(sql);
}

std::string TestApp::add_company(const std::string& cui, const std::string& legal_name) {
  auto r = call("create_company", {{"input", {{"cui", cui}, {"legalName", legal_name}, {"address", "Str. 1"},
                                              {"city", "Cluj"}, {"county", "Cluj"}}}});
  if (!r.ok) throw std::runtime_error(compact(r.value));
  return r.value["id"];
}

void migrated_data_folder(const std::filesystem::path& data) {
  std::filesystem::create_directories(data);
  const auto db = data / "data.db";
  std::error_code ec;
  if (std::filesystem::exists(db, ec)) return;
  const auto tmpl = migrated_template();
  if (!std::filesystem::exists(tmpl, ec)) TestApp made;  // its start keeps the template
  // Without a template the program migrates the folder itself: the same database, later.
  std::filesystem::copy_file(tmpl, db, ec);
}

std::string validation(const std::string& text) {
  return R"({"kind":"Validation","message":"Date invalide: )" + text + R"("})";
}

int mode_of(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

}  // namespace tavorin::fixture
