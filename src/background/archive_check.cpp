/*
 * Checks each recorded invoice XML path against the file system and tells the user once per pass,
 * giving the total and not the paths. The registrar hands the same function to the supervisor as a
 * single pass and as a 30-day repeat.
 */
#include "background/archive_check.h"

#include <filesystem>
#include <system_error>

#include "support/log.h"
#include "background/supervisor.h"
#include "background/maintenance_store.h"
#include "invoices/uploads.h"
#include "system/notifications.h"

namespace tavorin::background {

namespace {
constexpr const char* kTarget = "rovendra_desktop_lib::background::recovery";

bool present(const std::string& path) {
  if (path.empty()) return false;
  // With the error_code overload a path that cannot be examined counts as absent instead of
  // throwing out of the pass.
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(st);
}
}  // namespace

std::int64_t check_archive_files(App& app) {
  auto state = app.state();
  if (!state) return 0;
  std::vector<std::string> paths;
  try {
    paths = db::recorded_invoice_xml_paths(*state->pool);
  } catch (const std::exception& e) {
    // A failed query answers 0, as a complete archive does; only the log tells them apart.
    log::warn(kTarget, "archive_check: failed to query invoices, skipping run", {{"error", e.what()}});
    return 0;
  }
  std::int64_t missing = 0;
  for (const auto& p : paths)
    if (!present(p)) ++missing;
  if (missing > 0)
    notifications::show_os_notification(app, "general", "Verificare arhivă",
                                        std::to_string(missing) + " fișiere XML lipsesc din arhivă.");
  return missing;
}

namespace {
const hooks::TaskRegistrar kTask({.name = "archive_check",
                                  .order = kOrderArchiveCheck,
                                  .pass = check_archive_files,
                                  .run = every("archive_check", std::chrono::days(30), check_archive_files)});
}  // namespace

}  // namespace tavorin::background
