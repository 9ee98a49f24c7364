#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tavorin_version.h"

#include "platform/autostart.h"
#include "platform/events.h"
#include "platform/opener.h"
#include "platform/shell.h"
#include "state/app_state.h"
#include "state/hooks.h"
#include "support/clock.h"
#include "support/thread_pool.h"

namespace tavorin {

class App;

struct AppConfig {
  // Replaces the application-data folder (database, archive, invoices,
  // receipts); logs then go to its "logs" folder.
  std::optional<std::filesystem::path> data_dir;
  // Replaces the application's configuration folder (this machine's settings,
  // db/machine_settings.h); by default $XDG_CONFIG_HOME (or ~/.config) with
  // the identifier. `data_dir` does not move it: the machine stays the same.
  std::optional<std::filesystem::path> config_dir;
  unsigned command_workers = 16;
  // Whether start-up puts the tasks with a `run` under the supervisor. Command
  // tests switch it off and run a task's pass, or its supervisor, themselves.
  bool background_tasks = true;
};

// The application handle: paths, the registry of the shared state, events,
// windows and the OS facilities.
class App {
 public:
  explicit App(AppConfig cfg);
  ~App();

  static constexpr const char* kIdentifier = "com.merovan.rovendra";
  static constexpr const char* kName = "Tavorin";
  static constexpr const char* kVersion = TAVORIN_VERSION;

  // The application-data folder (not created here). Throws AppError Shell when
  // the system names no data folder.
  std::filesystem::path app_data_dir() const;
  std::filesystem::path log_dir() const;
  // The application's configuration folder (not created here). Throws
  // AppError Shell when the system names none.
  std::filesystem::path config_dir() const;
  // Whether the data folder was named at start (--data-dir) rather than the
  // system's default one.
  bool data_dir_named() const { return cfg_.data_dir.has_value(); }
  // The database file "data.db" in the application-data folder: only its
  // path. Nothing here opens it: closing any descriptor of the database drops
  // every lock SQLite holds on it in this process (POSIX record locks belong
  // to the process, not the descriptor), and another program reading the file
  // would then take the live WAL for its own and delete it.
  std::filesystem::path db_file() const { return app_data_dir() / "data.db"; }

  std::shared_ptr<AppState> state() const;
  void manage(std::shared_ptr<AppState> s);

  platform::EventBus& events() { return events_; }
  void emit(const std::string& name, platform::Json payload) { events_.emit(name, std::move(payload)); }

  void set_main_window(std::shared_ptr<platform::Window> w);
  std::shared_ptr<platform::Window> window(const std::string& label) const;

  // The tray icon "main" once it is built (not owned); none headless.
  void set_tray(platform::TrayHost* t);
  platform::TrayHost* tray() const;

  void set_notifier(std::shared_ptr<platform::OsNotifier> n);
  std::shared_ptr<platform::OsNotifier> notifier() const;

  // Launch at login and the opener; the real ones unless replaced.
  void set_autostart(std::shared_ptr<platform::Autostart> a);
  std::shared_ptr<platform::Autostart> autostart() const;
  void set_opener(std::shared_ptr<platform::Opener> o);
  std::shared_ptr<platform::Opener> opener() const;

  // The tasks, recoveries and sync contributors of this program: what was
  // registered, and what a test added.
  hooks::Hooks& hooks() { return hooks_; }
  ThreadPool& workers() { return *workers_; }
  bool background_tasks() const { return cfg_.background_tasks; }
  // Starts a detached background job (tasks, tray synchronisation).
  void spawn(std::function<void()> job);
  // Blocks until no job of spawn() runs: a start without supervised tasks
  // (the tests') has then finished its start-up recoveries.
  void wait_for_jobs();
  // Raised when an exit is requested or the handle goes away: the waits of the
  // background jobs made with it end at once (see support/clock.h).
  const StopToken& stop_token() const { return stop_; }

  void request_exit(int code);
  // The exit code that asks the program's entry to start the program again
  // (after a restore, whose closed database cannot be reopened in place).
  static constexpr int kRestartExitCode = 75;
  void request_restart() { request_exit(kRestartExitCode); }
  // Blocks until an exit is requested; answers the code.
  int wait_for_exit();
  std::optional<int> exit_code() const;

 private:
  AppConfig cfg_;
  mutable std::mutex mu_;
  std::shared_ptr<AppState> state_;
  std::shared_ptr<platform::Window> main_;
  std::shared_ptr<platform::OsNotifier> notifier_;
  platform::TrayHost* tray_ = nullptr;
  std::shared_ptr<platform::Autostart> autostart_ = platform::make_default_autostart();
  std::shared_ptr<platform::Opener> opener_ = platform::make_default_opener();
  platform::EventBus events_;
  hooks::Hooks hooks_ = hooks::registered();
  std::unique_ptr<ThreadPool> workers_;
  std::condition_variable exit_cv_;
  std::optional<int> exit_code_;
  StopToken stop_;
  // Jobs of spawn() still running; the destructor lets them finish first.
  std::condition_variable jobs_cv_;
  int running_jobs_ = 0;
};

// Sets the tooltip of the tray icon; false (nothing done) when there is no
// tray. A tray that refuses the text is ignored.
bool set_tray_tooltip(App& app, const std::string& text);

}  // namespace tavorin
