#include "support/app_fixture.h"

#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <stdexcept>

#include "db/migrate.h"
#include "error/app_error.h"
#include "platform/autostart.h"
#include "platform/opener.h"
#include "support/ids.h"

namespace tavorin::fixture {

namespace {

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
  return std::filesystem::temp_directory_path() / name;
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
  auto base = std::filesystem::temp_directory_path();
  path_ = base / ("tavorin-test-" + std::to_string(::getpid()) + "-" + new_id());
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

void TestApp::launch(bool start) {
  AppConfig cfg;
  cfg.data_dir = dir_.path();
  cfg.config_dir = config_.path();
  cfg.command_workers = 4;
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

std::string validation(const std::string& text) {
  return R"({"kind":"Validation","message":"Date invalide: )" + text + R"("})";
}

int mode_of(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

}  // namespace tavorin::fixture
