#include "app/startup.h"

#include <system_error>
#include <thread>

#include "support/log.h"
#include "support/private_files.h"
#include "app/tray.h"
#include "archive/archive_root.h"
#include "archive/backup.h"
#include "archive/restore_journal.h"
#include "background/supervisor.h"
#include "companies/companies.h"
#include "contacts/partner_batch.h"
#include "db/machine_settings.h"
#include "db/migrate.h"
#include "db/settings.h"
#include "declarations/filings.h"
#include "declarations/filings_locks.h"
#include "error/app_error.h"
#include "invoices/issued.h"
#include "platform/credentials.h"
#include "products/product_batch.h"
#include "support/pending_file.h"

namespace tavorin {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib";

// Runs the recoveries of one phase for every active company, one after the
// other; a failed one is logged and the next goes on.
void run_recoveries(App& app, db::Pool& pool, const std::vector<hooks::StartupRecovery>& recoveries) {
  if (recoveries.empty()) return;
  std::vector<std::string> companies;
  try {
    companies = db::list_active_company_ids(pool);
  } catch (...) {
    return;
  }
  for (const auto& r : recoveries) {
    for (const auto& id : companies) {
      try {
        const auto n = r.run(app, pool, id);
        if (n > 0)
          log::warn(kTarget, "Recovered incomplete work at startup",
                    {{"recovery", r.name}, {"company", id}, {"recovered", std::to_string(n)}});
      } catch (const AppError& e) {
        log::warn(kTarget, "Start-up recovery failed", {{"recovery", r.name}, {"err", e.debug()}, {"company", id}});
      } catch (const std::exception& e) {
        log::warn(kTarget, "Start-up recovery failed", {{"recovery", r.name}, {"err", e.what()}, {"company", id}});
      }
    }
  }
}

std::vector<hooks::StartupRecovery> recoveries_of(App& app, hooks::RecoveryPhase phase) {
  std::vector<hooks::StartupRecovery> out;
  for (const auto& r : app.hooks().recoveries)
    if (r.phase == phase && r.run) out.push_back(r);
  return out;
}

}  // namespace

void supervise(App& app, const hooks::BackgroundTask& task) { background::supervise_task(app, task); }

void start_background(App& app, db::Pool& pool, bool with_tasks) {
  run_recoveries(app, pool, recoveries_of(app, hooks::RecoveryPhase::Blocking));
  for (const auto& task : app.hooks().tasks) {
    if (!task.run || !with_tasks) continue;
    app.spawn([&app, task] { supervise(app, task); });
  }
  auto later = recoveries_of(app, hooks::RecoveryPhase::Background);
  if (!later.empty()) {
    auto shared = pool.shared_from_this();
    app.spawn([&app, shared, later] { run_recoveries(app, *shared, later); });
  }
}

namespace {

// Makes the data folder and the database file private before the pool opens
// them; once a connection is open nothing but SQLite may open the files.
std::filesystem::path prepare_db_file(App& app) {
  const auto dir = app.app_data_dir();
  const auto file = app.db_file();
  try {
    support::make_private_dir(dir);
    // Folders and files an earlier version made readable by others (the sent
    // archive, the logs) become private again before anything else runs.
    support::narrow_private_tree(dir);
    // A database made by an earlier version may still be readable by others;
    // its journal files take its mode when SQLite creates them.
    support::touch_private_file(file);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
      support::narrow_private_file(std::filesystem::path(file).concat(suffix));
  } catch (const std::exception& e) {
    throw AppError::io(std::string(e.what()) + " (" + dir.string() + ")");
  }
  return file;
}

// What killed writers left beside the files they were writing: settled
// before anything writes again (a declaration's file goes by whether its
// filing committed), and every write recorded from here on.
void settle_interrupted_writes(App& app, db::Pool& pool) {
  const auto journal = app.app_data_dir() / "pending-files";
  try {
    support::make_private_dir(journal);
    const auto n = support::settle_pending_files(
        journal, [&](std::string_view claim) { return decl::filing_claim_state(pool, claim); });
    if (n.removed + n.undone + n.finished + n.left > 0)
      log::warn(kTarget, "Files left by an interrupted write settled at startup",
                {{"removed", std::to_string(n.removed)}, {"undone", std::to_string(n.undone)},
                 {"finished", std::to_string(n.finished)}, {"left", std::to_string(n.left)}});
  } catch (const std::exception& e) {
    log::warn(kTarget, "Files left by an interrupted write could not be settled", {{"err", e.what()}});
  }
  support::set_pending_file_journal(journal);
  decl::release_locks_of_unrecorded_filings(pool);
}

// An import stopped between its invoices' commit and their search rows': the
// search rows are made now (until then a search reads every invoice).
void settle_imported_invoice_search(db::Pool& pool) {
  try {
    if (const auto n = invoicing::mend_imported_invoice_search(pool); n > 0)
      log::warn(kTarget, "Search rows of imported invoices made at startup", {{"count", std::to_string(n)}});
  } catch (const std::exception& e) {
    log::warn(kTarget, "Search rows of imported invoices could not be made", {{"err", e.what()}});
  }
}

// An import stopped between its partners' and products' commit and their
// full-text rows: those are written now (until then the company's searches
// walk the name index).
void settle_imported_name_search(db::Pool& pool) {
  try {
    auto c = pool.acquire();
    const auto n = db::PartnerBatch::mend_search_rows(*c) + db::ProductBatch::mend_search_rows(*c);
    if (n > 0) log::warn(kTarget, "Search rows of imported partners and products made at startup", {{"count", std::to_string(n)}});
  } catch (const std::exception& e) {
    log::warn(kTarget, "Search rows of imported partners and products could not be made", {{"err", e.what()}});
  }
}

// This machine's settings beside the database and the data folder's own in
// it, and the rows a database from before them still holds moved there once.
void attach_machine_settings(App& app, db::Pool& pool) {
  try {
    pool.attach_folder_settings(std::make_shared<db::MachineSettings>(app.app_data_dir(), db::kFolderSettingsFile));
  } catch (const AppError& e) {
    log::warn(kTarget, "No data folder: its own settings cannot be kept", {{"err", e.debug()}});
  }
  std::filesystem::path dir;
  try {
    dir = app.config_dir();
  } catch (const AppError& e) {
    log::warn(kTarget, "No configuration folder: this machine's settings cannot be kept", {{"err", e.debug()}});
    return;
  }
  pool.attach_machine_settings(std::make_shared<db::MachineSettings>(dir));
  try {
    if (const auto n = db::move_machine_settings_out(pool); n > 0)
      log::info(kTarget, "Machine settings moved out of the database", {{"count", std::to_string(n)},
                                                                        {"dir", dir.string()}});
  } catch (const std::exception& e) {
    log::warn(kTarget, "Machine settings could not be moved out of the database", {{"err", e.what()}});
  }
  try {
    if (archive::adopt_machine_archive_override(app, pool))
      log::info(kTarget, "The archive folder setting moved to the data folder's own settings");
  } catch (const std::exception& e) {
    log::warn(kTarget, "The archive folder setting could not be moved to the data folder", {{"err", e.what()}});
  }
}

}  // namespace

void initialize_backend(App& app) {
  db::PoolPtr pool;
  try {
    // A restore cut short is settled before anything opens the database:
    // undone while it was still unpacking, completed once its swap had begun.
    try {
      if (auto done = archive::settle_restore(app.app_data_dir()))
        log::warn(kTarget, "Backup restore settled at startup", {{"outcome", *done}});
    } catch (const std::exception& e) {
      throw AppError::io(std::string("restore journal: ") + e.what());
    }
    // The copies of the books a backup, an export or a restore killed in the
    // middle left beside them go before anything serves.
    if (const int n = archive::remove_interrupted_copies(app.app_data_dir()); n > 0)
      log::warn(kTarget, "Copies left by an interrupted backup, export or restore removed at startup",
                {{"count", std::to_string(n)}});
    const auto path = prepare_db_file(app);
    // Without a Secret Service the credentials (the ANAF tokens) survive a
    // restart in a private file beside the database.
    platform::set_credential_fallback_file(app.app_data_dir() / "credentials.json");
    try {
      pool = db::Pool::open({.path = path.string()});
    } catch (const db::Error& e) {
      throw AppError::database(e.what());
    }
    try {
      db::run_schema_migrations(*pool);
    } catch (const std::exception& e) {
      pool->close();
      throw AppError::migration(e.what());
    }
    log::info("rovendra_desktop_lib::db::pool", "SQLite pool ready", {{"path", path.string()}});
    settle_interrupted_writes(app, *pool);
    settle_imported_invoice_search(*pool);
    settle_imported_name_search(*pool);
    attach_machine_settings(app, *pool);
  } catch (const AppError& e) {
    log::error(kTarget, "Failed to initialize SQLite pool", {{"err", e.debug()}});
    return;
  }

  auto state = std::make_shared<AppState>();
  state->pool = pool;
  app.manage(state);
  log::info(kTarget, "AppState initialized");

  start_background(app, *pool, app.background_tasks());
}

void setup_app(App& app, platform::TrayHost* tray) {
  log::init(log::options_from_env(app.log_dir()));
  initialize_backend(app);
  if (tray) build_tray(app, *tray);
}

}  // namespace tavorin
