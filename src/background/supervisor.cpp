/*
 * Runs one background task in an endless loop and supplies the timed loops it can run. Two layers
 * catch failures: run_pass logs one that a pass throws and lets the timed loop go on, while
 * supervise_task sees what escapes the run itself and starts it again after a delay. Cancelled
 * crosses both layers, so a stop request during a wait unwinds from the wait through the run to
 * the supervisor, which returns.
 */
#include "background/supervisor.h"

#include <limits>

#include "state/hooks.h"
#include "support/log.h"
#include "error/app_error.h"

namespace tavorin::background {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::background";

void log_cancelled(const std::string& task, const std::string& why) {
  log::error(kTarget, "Background task supervisor: task cancelled, exiting", {{"task", task}, {"error", why}});
}

std::string describe_error(const std::exception& e) {
  if (const auto* a = dynamic_cast<const AppError*>(&e)) return a->debug();
  return e.what();
}

}  // namespace

std::uint32_t supervise_task(App& app, const hooks::BackgroundTask& task) {
  std::uint32_t restart_count = 0;
  const auto& stop = app.stop_token();
  // run_id counts every start, restart_count only the runs that threw: a normal return followed by
  // a throw gives run 2 with restart_count 1.
  for (std::uint64_t run_id = 1;; ++run_id) {
    if (stop.stop_requested()) {
      log_cancelled(task.name, "task " + std::to_string(run_id) + " was cancelled");
      return restart_count;
    }
    try {
      if (task.run) task.run(app);
      log::warn(kTarget, "Background task exited normally — respawning in 60s", {{"task", task.name}});
    } catch (const Cancelled&) {
      // Cancelled derives from std::exception, so its handler has to come first, or a stop would
      // be counted as a panic.
      log_cancelled(task.name, "task " + std::to_string(run_id) + " was cancelled");
      return restart_count;
    } catch (const std::exception& e) {
      // The guard keeps the unsigned count from wrapping to 0.
      if (restart_count < std::numeric_limits<std::uint32_t>::max()) ++restart_count;
      log::error(kTarget,
                 "Background task PANICKED — respawning in 60s. Panic: task " + std::to_string(run_id) +
                     " panicked with message \"" + describe_error(e) + "\"",
                 {{"task", task.name}, {"restart_count", std::to_string(restart_count)}});
    } catch (...) {
      if (restart_count < std::numeric_limits<std::uint32_t>::max()) ++restart_count;
      log::error(kTarget, "Background task PANICKED — respawning in 60s. Panic: task " + std::to_string(run_id) + " panicked",
                 {{"task", task.name}, {"restart_count", std::to_string(restart_count)}});
    }
    if (!sleep_for(std::chrono::duration_cast<std::chrono::nanoseconds>(task.restart_delay), stop)) {
      // The stop came between runs, so the log names the next run, which never began.
      log_cancelled(task.name, "task " + std::to_string(run_id + 1) + " was cancelled");
      return restart_count;
    }
  }
}

void wait_for(App& app, std::chrono::nanoseconds d) {
  if (!sleep_for(d, app.stop_token())) throw Cancelled();
}

void wait_until_daily(App& app, unsigned hour, unsigned minute) {
  if (!sleep_until_daily(hour, minute, app.stop_token())) throw Cancelled();
}

std::optional<std::int64_t> run_pass(App& app, const std::string& task, const Pass& pass) {
  try {
    // Held until the pass returns or throws; the waits of the timed loops stay outside it.
    std::lock_guard one_at_a_time(hooks::pass_lock(task));
    return pass(app);
  } catch (const Cancelled&) {
    throw;
  } catch (const std::exception& e) {
    log::warn(kTarget, "Background pass failed", {{"task", task}, {"error", describe_error(e)}});
  } catch (...) {
    log::warn(kTarget, "Background pass failed", {{"task", task}});
  }
  // Distinct from 0, which a successful pass may answer.
  return std::nullopt;
}

Run daily(std::string task, unsigned hour, unsigned minute, Pass pass) {
  return [task = std::move(task), hour, minute, pass = std::move(pass)](App& app) {
    for (;;) {
      wait_until_daily(app, hour, minute);
      run_pass(app, task, pass);
    }
  };
}

Run every(std::string task, std::chrono::seconds period, Pass pass) {
  return [task = std::move(task), period, pass = std::move(pass)](App& app) {
    // Created anew at each start of the run, so a respawned task makes a pass at once.
    Interval tick(period);
    for (;;) {
      if (!tick.tick(app.stop_token())) throw Cancelled();
      run_pass(app, task, pass);
    }
  };
}

Run paused(std::string task, std::chrono::seconds pause, Pass pass) {
  return [task = std::move(task), pause, pass = std::move(pass)](App& app) {
    for (;;) {
      // With a 60 s pause, a pass that takes 20 s starts every 80 s.
      wait_for(app, pause);
      run_pass(app, task, pass);
    }
  };
}

}  // namespace tavorin::background
