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

namespace tavorin::cmd {

namespace {

namespace fs = std::filesystem;

Json export_backup(Ctx& cx, AppState& state, std::optional<std::string> dest_path) {
  const fs::path data_dir = cx.app.app_data_dir();
  const std::int64_t now = now_unix();
  const std::string stamp = archive::utc_stamp(now);
  const fs::path dest = dest_path ? support::validate_dest_path(*dest_path, data_dir)
                                  : data_dir / ("rovendra_backup_" + stamp + ".zip");

  // Named for this run alone: two exports in the same second never share it.
  const fs::path snapshot = data_dir / ("rovendra_snapshot_" + stamp + "_" + archive::random_tag() + ".db");
  struct Remove {
    fs::path p;
    ~Remove() {
      std::error_code ec;
      fs::remove(p, ec);
    }
  } remove_snapshot{snapshot};
  try {
    support::touch_private_file(snapshot);
    auto c = state.pool->acquire();
    archive::vacuum_into(*c, snapshot.string());
  } catch (const std::exception& e) {
    throw AppError::other(std::string("VACUUM INTO failed: ") + e.what());
  }
  test_hooks::pause_point("archive.backup.after_snapshot");
  // Walked after the copy: every file a copied row names is already written.
  const auto documents = archive::backup_document_entries(archive::archive_files(cx.app, *state.pool), data_dir);
  archive::write_backup(dest, snapshot, documents, now);
  return dest.string();
}

Json import_backup(Ctx& cx, AppState& state, std::string path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw AppError::io("cannot open " + path);
  archive::restore_backup(cx.app, state, path);
  return nullptr;
}

}  // namespace

static void register_backup_commands(CommandTable& t) {
  t.add("export_backup", Mode::Async, export_backup, {"state", "destPath"});
  t.add("import_backup", Mode::Async, import_backup, {"state", "path"});
}

const FamilyRegistrar kFamily("backup", register_backup_commands);

}  // namespace tavorin::cmd
