#pragma once
#include <filesystem>

#include "platform/shell.h"
#include "state/app.h"

namespace tavorin {

// Opens the pool, migrates, registers AppState and starts the background work.
// Never fails: when the database cannot be used, it logs "Failed to initialize
// SQLite pool" and the program runs without state.
void initialize_backend(App& app);

// The registered work around a database just opened: the blocking recoveries
// for every active company, then every task that has a `run` under the
// supervisor (unless `with_tasks` is false), then the background recoveries
// on a thread of their own.
void start_background(App& app, db::Pool& pool, bool with_tasks = true);

// Runs a task's `run` under the supervisor (background/supervisor.h): one that
// returns or throws is started again after the task's restart delay, until
// the program stops.
void supervise(App& app, const hooks::BackgroundTask& task);

// Logging, start-up sequence, tray; throws only when the tray cannot be built.
void setup_app(App& app, platform::TrayHost* tray);

}  // namespace tavorin
