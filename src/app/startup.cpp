#include "app/startup.h"

#include <system_error>

#include "app/log.h"
#include "app/tray.h"
#include "companies/companies.h"
#include "db/migrate.h"
#include "error/app_error.h"

namespace tavorin {

namespace {
constexpr const char* kTarget = "rovendra_desktop_lib";
}

std::filesystem::path db_file_path(App& app) {
  const auto dir = app.app_data_dir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    throw AppError::io(ec ? ec.message() + " (" + dir.string() + ")" : "not a directory: " + dir.string());
  }
  return dir / "data.db";
}

void initialize_backend(App& app) {
  db::PoolPtr pool;
  try {
    const auto path = db_file_path(app);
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
  } catch (const AppError& e) {
    log::error(kTarget, "Failed to initialize SQLite pool", {{"err", e.debug()}});
    return;
  }

  auto state = std::make_shared<AppState>();
  state->pool = pool;
  app.manage(state);
  log::info(kTarget, "AppState initialized");

  auto& hooks = app.hooks();
  if (hooks.recover_stock_transfers) {
    std::vector<std::string> companies;
    bool listed = true;
    try {
      companies = db::list_active_company_ids(*pool);
    } catch (...) {
      listed = false;
    }
    if (listed) {
      for (auto& id : companies) {
        try {
          const auto n = hooks.recover_stock_transfers(*pool, id);
          if (n > 0)
            log::warn(kTarget, "Recovered incomplete stock transfers at startup",
                      {{"company", id}, {"recovered", std::to_string(n)}});
        } catch (const AppError& e) {
          log::warn(kTarget, "Stock-transfer recovery failed", {{"err", e.debug()}, {"company", id}});
        } catch (const std::exception& e) {
          log::warn(kTarget, "Stock-transfer recovery failed", {{"err", e.what()}, {"company", id}});
        }
      }
    }
  }

  for (auto& task : hooks.periodic_tasks) {
    if (hooks.supervise) {
      auto body = task.body;
      auto name = task.name;
      auto supervise = hooks.supervise;
      app.spawn([supervise, name, body, &app] { supervise(name, app, body); });
    }
  }
  if (hooks.crash_recovery) {
    auto rec = hooks.crash_recovery;
    app.spawn([rec, &app] { rec(app); });
  }
}

void setup_app(App& app, platform::TrayHost* tray) {
  log::init(log::options_from_env(app.log_dir()));
  initialize_backend(app);
  if (tray) build_tray(app, *tray);
}

}  // namespace tavorin
