/*
 * Resolves the application's folders, holds the platform handles that other code installs and
 * looks up, and tracks background jobs and the exit code. One mutex, mu_, guards the handles, the
 * job count and the exit code. The getters of shared handles copy the pointer under it, so a
 * caller's object outlives a later replacement. spawn() raises the job count that wait_for_jobs()
 * and the destructor watch, while request_exit() wakes wait_for_exit() and raises the stop token.
 */
#include "state/app.h"

#include <cstdlib>
#include <thread>

#include "error/app_error.h"

namespace tavorin {

namespace {
// An unset, empty or relative XDG_DATA_HOME gives way to HOME; nullopt means neither helped, and
// each caller decides whether that is an error.
std::optional<std::filesystem::path> xdg_data_home() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && std::filesystem::path(x).is_absolute())
    return std::filesystem::path(x);
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local" / "share";
  return std::nullopt;
}
}  // namespace

App::App(AppConfig cfg) : cfg_(std::move(cfg)), workers_(std::make_unique<ThreadPool>(cfg_.command_workers)) {}

App::~App() {
  // Background jobs hold this handle: stop their waits and let a pass under
  // way end before the handle goes (a job that does not end in time is left).
  stop_.request_stop();
  {
    std::unique_lock lk(mu_);
    jobs_cv_.wait_for(lk, std::chrono::seconds(30), [&] { return running_jobs_ == 0; });
  }
  events_.close_all();
}

std::filesystem::path App::app_data_dir() const {
  if (cfg_.data_dir) return std::filesystem::absolute(*cfg_.data_dir).lexically_normal();
  auto base = xdg_data_home();
  if (!base) throw AppError::shell("unknown path");
  return *base / kIdentifier;
}

std::filesystem::path App::log_dir() const {
  if (cfg_.data_dir) return app_data_dir() / "logs";
  auto base = xdg_data_home();
  // An empty path, not the exception of app_data_dir(), reports that there is no log folder.
  if (!base) return {};
  return *base / kIdentifier / "logs";
}

std::filesystem::path App::config_dir() const {
  if (cfg_.config_dir) return std::filesystem::absolute(*cfg_.config_dir).lexically_normal();
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && std::filesystem::path(x).is_absolute())
    return std::filesystem::path(x) / kIdentifier;
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".config" / kIdentifier;
  throw AppError::shell("unknown path");
}

std::shared_ptr<AppState> App::state() const {
  std::lock_guard lk(mu_);
  return state_;
}

void App::manage(std::shared_ptr<AppState> s) {
  std::lock_guard lk(mu_);
  if (!state_) state_ = std::move(s);  // one value per process, never replaced
}

void App::set_main_window(std::shared_ptr<platform::Window> w) {
  std::lock_guard lk(mu_);
  main_ = std::move(w);
}

std::shared_ptr<platform::Window> App::window(const std::string& label) const {
  std::lock_guard lk(mu_);
  // Null for every other label, and for "main" until set_main_window() has run.
  return label == "main" ? main_ : nullptr;
}

void App::set_tray(platform::TrayHost* t) {
  std::lock_guard lk(mu_);
  tray_ = t;
}

platform::TrayHost* App::tray() const {
  std::lock_guard lk(mu_);
  return tray_;
}

void App::set_notifier(std::shared_ptr<platform::OsNotifier> n) {
  std::lock_guard lk(mu_);
  notifier_ = std::move(n);
}

std::shared_ptr<platform::OsNotifier> App::notifier() const {
  std::lock_guard lk(mu_);
  return notifier_;
}

void App::set_autostart(std::shared_ptr<platform::Autostart> a) {
  std::lock_guard lk(mu_);
  autostart_ = std::move(a);
}

std::shared_ptr<platform::Autostart> App::autostart() const {
  std::lock_guard lk(mu_);
  return autostart_;
}

void App::set_opener(std::shared_ptr<platform::Opener> o) {
  std::lock_guard lk(mu_);
  opener_ = std::move(o);
}

std::shared_ptr<platform::Opener> App::opener() const {
  std::lock_guard lk(mu_);
  return opener_;
}

void App::spawn(std::function<void()> job) {
  {
    std::lock_guard lk(mu_);
    // Counted before the thread exists, so a wait_for_jobs() right after spawn() cannot see zero
    // and return early.
    ++running_jobs_;
  }
  std::thread([this, job = std::move(job)] {
    try {
      // An exception leaving a thread's function would end the process through std::terminate;
      // swallowed here, it still lets the count fall.
      job();
    } catch (...) {
    }
    std::lock_guard lk(mu_);
    --running_jobs_;
    // Notified with mu_ still held, so the destructor's wait cannot return and the condition
    // variable go away in the middle of this call.
    jobs_cv_.notify_all();
  }).detach();
}

void App::wait_for_jobs() {
  std::unique_lock lk(mu_);
  jobs_cv_.wait(lk, [&] { return running_jobs_ == 0; });
}

void App::request_exit(int code) {
  {
    std::lock_guard lk(mu_);
    // The first request wins: request_exit(0) followed by request_restart() still ends with 0.
    if (!exit_code_) exit_code_ = code;
  }
  exit_cv_.notify_all();
  stop_.request_stop();
}

int App::wait_for_exit() {
  std::unique_lock lk(mu_);
  // The predicate lets an exit requested before this call return at once.
  exit_cv_.wait(lk, [&] { return exit_code_.has_value(); });
  return *exit_code_;
}

std::optional<int> App::exit_code() const {
  std::lock_guard lk(mu_);
  return exit_code_;
}

bool set_tray_tooltip(App& app, const std::string& text) {
  auto* host = app.tray();
  if (!host) return false;
  try {
    // The result says that a tray exists, even when this call throws.
    host->set_tooltip(text);
  } catch (...) {
  }
  return true;
}

}  // namespace tavorin
