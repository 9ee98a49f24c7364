#pragma once
// Namespace: tavorin::fixture (TestApp, TempDir, kStartUnix).
// A whole backend in a temporary data folder, driven through the same road as
// the bridge (guard, dispatcher, handler), with a virtual clock.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/startup.h"
#include "commands/registry.h"
#include "state/app.h"
#include "support/clock.h"

namespace tavorin::fixture {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// 2026-12-15 10:00:00 UTC, a Tuesday.
constexpr std::int64_t kStartUnix = 1797328800;

class TestApp {
 public:
  // Starts the backend (pool, migrations, AppState) unless `start` is false.
  explicit TestApp(bool start = true);
  ~TestApp();

  App& app() { return *app_; }
  AppState& state();
  db::Pool& pool() { return *state().pool; }
  VirtualClock& clock() { return *clock_; }
  const std::filesystem::path& dir() const { return dir_.path(); }
  // This machine's configuration folder for the test (machine-settings.json),
  // apart from the data folder; it survives restart() like the machine does.
  const std::filesystem::path& config_dir() const { return config_.path(); }

  cmd::Reply call(const std::string& name, const Json& args = Json::object());
  // The answer as the bridge sends it: the arguments as JSON text in, the
  // reply's text out (a handler that writes its own text is not read back).
  std::string call_text(const std::string& name, const Json& args = Json::object());
  // Puts a signed-in session in place (sign-in commands are tested on their own).
  void sign_in(const std::string& role, const std::string& user_id = "user-1");
  void advance(std::chrono::seconds s) { clock_->advance(s); }
  // The program started again on the same data folder (after a restore asked
  // for it): a new App, the same clock; nobody signed in.
  void restart();
  // The same with as many command workers as the program runs (16, more than
  // the pool's connections) instead of the tests' 4: for a test of many
  // clients at once, whose calls then wait on the pool as the bridge's do.
  void restart_with_the_programs_workers();
  // Every pool connection waits `wait` for a held lock instead of the
  // program's 5 s: for a test of a write refused on a lock another holds, so
  // it does not wait the program's whole timeout. Only the test's pool changes.
  void shorten_busy_timeout(std::chrono::milliseconds wait);
  // A company made through create_company with a plain Cluj address; its id.
  std::string add_company(const std::string& cui, const std::string& legal_name);

 private:
  void launch(bool start);
  TempDir dir_;
  TempDir config_;
  std::shared_ptr<VirtualClock> clock_;
  std::unique_ptr<App> app_;
  unsigned workers_ = 4;
};

// Puts in the data folder `data` (made if missing) a database already brought
// through every migration, unless it holds one: a copy of the template the
// TestApps start from (made first if no test has made it yet; call it with no
// TestApp alive, as making one sets the process's clock). For the tests that
// start the program as a process of its own on a new folder and whose point is
// not that first start: the program then opens an up-to-date database, as at
// every later start, instead of running every migration (most of a second).
void migrated_data_folder(const std::filesystem::path& data);

// Refusals as the bridge sends them.
std::string validation(const std::string& text);
inline constexpr const char* kNotFound = R"({"kind":"NotFound","message":"Înregistrare inexistentă"})";
inline constexpr const char* kDatabase = R"({"kind":"Database","message":"Eroare la accesarea bazei de date."})";

// One-value queries for checking rows in tests.
std::int64_t q_int(TestApp& t, const std::string& sql);
std::string q_text(TestApp& t, const std::string& sql);  // "NULL" for a null value
void exec(TestApp& t, const std::string& sql);

// A file's whole content as bytes ("" when it cannot be read).
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The permission bits of a file or folder (e.g. 0600), or -1 when it is missing.
int mode_of(const std::filesystem::path& p);

}  // namespace tavorin::fixture
