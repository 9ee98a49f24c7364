// The backup of the whole installation and its restore.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "archive/archive_root.h"
#include "archive/backup.h"
#include "archive/backup_store.h"
#include "commands/families.h"
#include "state/app.h"
#include "support/clock.h"
#include "support/dest_path.h"
#include "support/ids.h"
#include "support/private_files.h"
#include "support/test_hooks.h"
#include "support/uploads.h"

namespace tavorin::cmd {

namespace {

namespace fs = std::filesystem;

Json export_backup(Ctx& cx, AppState& state, std::optional<std::string> dest_path) {
  const fs::path data_dir = cx.app.app_data_dir();
  const std::int64_t now = now_unix();
  const fs::path dest = dest_path ? support::validate_dest_path(*dest_path, data_dir)
                                  : data_dir / ("rovendra_backup_" + archive::utc_stamp(now) + ".zip");
  archive::write_backup(cx.app, state, dest, now);
  return dest.string();
}

Json import_backup(Ctx& cx, AppState& state, std::string path) {
  // A backup the page sent from a browser is a copy of the data folder's own:
  // it goes once read, whether the restore took it or refused it.
  struct RemoveUpload {
    fs::path data_dir, path;
    ~RemoveUpload() { support::remove_if_upload(data_dir, path); }
  } remove_upload{cx.app.app_data_dir(), path};
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw AppError::io("Nu se poate deschide fișierul " + path);
  const auto kept = archive::restore_backup(cx.app, state, path);
  Json out = {{"safetyCopy", kept.safety_copy.string()}};
  out["archiveSafetyCopy"] = kept.archive_safety_copy ? Json(kept.archive_safety_copy->string()) : Json(nullptr);
  out["unbalancedJournalCount"] = kept.unbalanced_journals;
  out["unbalancedJournals"] = kept.first_unbalanced;
  out["remadeInvoiceTotals"] = kept.remade_totals;
  return out;
}

// Where the last restore kept what it replaced, for the settings card after
// the restart.
Json get_restore_safety_copy(Ctx& cx) {
  const auto found = archive::latest_safety_copy(cx.app.app_data_dir());
  return found ? Json(found->string()) : Json(nullptr);
}

}  // namespace

static void register_backup_commands(CommandTable& t) {
  t.add("export_backup", Mode::Async, export_backup, {"state", "destPath"});
  t.add("import_backup", Mode::Async, import_backup, {"state", "path"});
  t.add("get_restore_safety_copy", Mode::Async, get_restore_safety_copy, {});
}

const FamilyRegistrar kFamily("backup", register_backup_commands);

}  // namespace tavorin::cmd
