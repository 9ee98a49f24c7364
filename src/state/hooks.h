#pragma once
// Where the subsystems plug into start-up, the background and the
// synchronisation of the tray and `manual_sync`. Each registers itself from
// its own file with one line at namespace scope, like a command family:
//
//   const hooks::TaskRegistrar kTask({.name = "status_poll", .order = 20, .pass = poll_pass, .run = poll_loop});
//   const hooks::RecoveryRegistrar kRecovery({.name = "stock_transfers", .phase = hooks::RecoveryPhase::Blocking,
//                                             .run = recover_stock_transfers});
//   const hooks::SyncRegistrar kSync({.name = "status_poll", .order = 10, .counts = hooks::SyncCount::StatusPolls,
//                                     .applies = has_token_bundle, .run = poll_company});
//
// Every `App` starts with a copy of what was registered (`App::hooks()`), so a
// test adds its fakes to its own program without touching the others.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tavorin {

class App;
namespace db {
class Pool;
}

namespace hooks {

// A periodic task of the background.
struct BackgroundTask {
  std::string name;  // unique; names the task in the logs and in /test/task/run
  int order = 0;     // the supervisor starts the tasks by ascending order (then name)
  // One pass now: the work of one tick, callable alone. Answers how many
  // items it handled (invoices polled, messages taken in, rows removed…).
  std::function<std::int64_t(App&)> pass;
  // The task's life under the supervisor: its timing around `pass`. A task
  // without one is only ever run on demand.
  std::function<void(App&)> run;
  // A `run` that throws is started again after this long.
  std::chrono::milliseconds restart_delay = std::chrono::seconds(60);
};

enum class RecoveryPhase {
  Blocking,    // before anything else runs: start-up waits for it
  Background,  // once, on a thread of its own, after the tasks have started
};

// A repair of what a crash left half done, run at every start for every
// active company.
struct StartupRecovery {
  std::string name;
  int order = 0;  // within its phase, ascending (then name)
  RecoveryPhase phase = RecoveryPhase::Blocking;
  // Answers how many records it repaired.
  std::function<std::int64_t(App&, db::Pool&, const std::string& company_id)> run;
};

// Which count of the synchronisation result a contributor's answer adds to.
enum class SyncCount { None, StatusPolls, NewReceived };

struct SyncContext {
  App& app;
  db::Pool& pool;
  const std::string& company_id;
  std::mutex& token_lock;  // serialises the use and refresh of the ANAF tokens
  bool use_test_env;       // the setting `use_anaf_test_env`
  // The tray's run tells the user of each verdict; `manual_sync` changes statuses silently.
  bool notify = false;
};

// One step of a synchronisation run (the tray's "Sincronizare ANAF" and
// `manual_sync`), run for every active company it applies to.
struct SyncContributor {
  std::string name;
  int order = 0;  // within a company, ascending (then name)
  SyncCount counts = SyncCount::None;
  // A success of this step is what makes a run a synchronisation: it moves
  // `last_sync_at`.
  bool marks_sync = false;
  // Whether the step runs for the company (it has ANAF tokens, say); none: for every one.
  std::function<bool(const std::string& company_id)> applies;
  // Answers its count (see `counts`).
  std::function<std::int64_t(const SyncContext&)> run;
};

// What one program has plugged in; each list in its run order.
struct Hooks {
  std::vector<BackgroundTask> tasks;
  std::vector<StartupRecovery> recoveries;
  std::vector<SyncContributor> sync;

  // Add one after start-up built the lists (tests), keeping the run order.
  void add(BackgroundTask t);
  void add(StartupRecovery r);
  void add(SyncContributor s);
  const BackgroundTask* find_task(const std::string& name) const;
};

// Everything the registrars of this program registered, each list in its run order.
Hooks registered();

// One pass of a task at a time: the supervisor's runs and a pass asked for
// on demand (/test/task/run) hold the task's lock, so a pass asked for while
// a scheduled one is under way starts once that one has finished instead of
// finding its rows half settled.
std::mutex& pass_lock(const std::string& task);

struct TaskRegistrar {
  explicit TaskRegistrar(BackgroundTask t);
};
struct RecoveryRegistrar {
  explicit RecoveryRegistrar(StartupRecovery r);
};
struct SyncRegistrar {
  explicit SyncRegistrar(SyncContributor s);
};

// The counts of one synchronisation run.
struct SyncOutcome {
  std::int64_t status_polls = 0;
  std::int64_t new_received = 0;
  int attempted = 0;  // steps that ran
  int succeeded = 0;  // steps that ran without an error
  bool marked = false;  // a step that marks a synchronisation succeeded
};

// Runs every contributor for each of the companies, in order, one company
// after the other. A failed step is passed over; what failed shows in the counts.
SyncOutcome run_sync(App& app, db::Pool& pool, std::mutex& token_lock, const std::vector<std::string>& companies,
                     bool notify = false);

}  // namespace hooks
}  // namespace tavorin
