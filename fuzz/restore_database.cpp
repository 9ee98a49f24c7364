// The restore's check of a backup's database, fed databases it did not make.
// The first byte chooses how the rest is read:
//   'F' the bytes of a database file, as a backup's "data.db" carries them;
//   'S' SQL run on a copy of the program's own database (every migration
//       applied), as a tampered backup would have been edited: a planted
//       trigger, a view, a changed index, a rewritten migration record, a
//       hand-edited sqlite_master.
// Only a refusal may come out; a database the check lets through holds no
// trigger or view the program's schema lacks, and after the machine's
// settings are stripped it holds none of them.
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/backup_store.h"
#include "db/machine_settings.h"
#include "db/migrate.h"
#include "db/sqlite.h"
#include "error/app_error.h"

namespace archive = tavorin::archive;
namespace db = tavorin::db;
namespace fs = std::filesystem;

namespace {

// The program's database once, as bytes to start every 'S' input from.
const std::vector<unsigned char>& migrated_image() {
  static const std::vector<unsigned char> image = [] {
    auto c = db::Connection::open(":memory:");
    db::run_migrations(c, db::embedded_migrations());
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(c.raw(), "main", &size, 0);
    std::vector<unsigned char> out(bytes, bytes + size);
    sqlite3_free(bytes);
    return out;
  }();
  return image;
}

std::vector<std::int64_t> all_versions() {
  std::vector<std::int64_t> out;
  for (const auto& m : db::embedded_migrations()) out.push_back(m.version);
  return out;
}

// An edit may neither leave the database nor run for ever.
int deny_outside(void*, int action, const char*, const char*, const char*, const char*) {
  return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}
int stop_long(void* steps) { return ++*static_cast<long*>(steps) > 20000 ? 1 : 0; }

void check(db::Connection& c) {
  std::optional<std::string> refusal;
  try {
    refusal = archive::refuse_backup_database(c);
  } catch (const db::Error&) {
    return;
  } catch (const tavorin::AppError&) {
    return;
  }
  if (refusal) {
    if (refusal->empty()) std::abort();
    return;
  }
  const auto expected = archive::expected_schema(all_versions());
  for (const auto& o : archive::schema_objects(c)) {
    if (o.type != "trigger" && o.type != "view") continue;
    bool ours = false;
    for (const auto& e : expected) ours = ours || e == o;
    if (!ours) std::abort();
  }
  try {
    db::Transaction tx(c);
    archive::strip_machine_settings(c);
    tx.commit();
  } catch (const db::Error&) {
    return;
  }
  auto st = c.prepare("SELECT key FROM settings");
  while (st.step())
    if (db::is_machine_setting_key(st.get_text(0))) std::abort();
}

}  // namespace

// The migrated image and the expected schema are built once, before the
// first input: every migration run under the fuzzer's instrumentation took
// the first input past its time limit on a loaded two-core machine.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  migrated_image();
  archive::expected_schema(all_versions());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 'F') {
    static const fs::path file =
        fs::temp_directory_path() / ("tavorin-fuzz-restore-" + std::to_string(::getpid()) + ".db");
    for (const char* sfx : {"", "-wal", "-shm"}) fs::remove(fs::path(file).concat(sfx));
    std::ofstream(file, std::ios::binary) << rest;
    try {
      auto c = db::Connection::open(file.string());
      check(c);
    } catch (const db::Error&) {
    }
    for (const char* sfx : {"", "-wal", "-shm"}) fs::remove(fs::path(file).concat(sfx));
  } else if (data[0] == 'S') {
    // VACUUM INTO would write a file wherever the text says.
    std::string lower(rest);
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower.find("vacuum") != std::string::npos) return 0;
    const auto& image = migrated_image();
    try {
      auto c = db::Connection::open(":memory:");
      auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
      std::copy(image.begin(), image.end(), copy);
      if (sqlite3_deserialize(c.raw(), "main", copy, static_cast<sqlite3_int64>(image.size()),
                              static_cast<sqlite3_int64>(image.size()),
                              SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
        return 0;
      long steps = 0;
      sqlite3_set_authorizer(c.raw(), deny_outside, nullptr);
      sqlite3_progress_handler(c.raw(), 1000, stop_long, &steps);
      try {
        c.exec(rest);
      } catch (const db::Error&) {
        // What ran before the failing statement stays, as in an edited file.
      }
      sqlite3_progress_handler(c.raw(), 0, nullptr, nullptr);
      sqlite3_set_authorizer(c.raw(), nullptr, nullptr);
      check(c);
    } catch (const db::Error&) {
    }
  }
  return 0;
}
