#pragma once
// Namespace: tavorin::fixture (MigrationHarness, MigrationList, sha384).
// A database file brought forward one stretch of scripts at a time, so a test
// can seed rows the way an older program wrote them and then let the newer
// scripts run over them.
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/migrate.h"
#include "db/sqlite.h"
#include "support/app_fixture.h"

namespace tavorin::fixture {

std::array<unsigned char, 48> sha384(std::string_view bytes);

// The embedded scripts with a version up to `last`, inclusive.
std::span<const db::EmbeddedMigration> migrations_through(std::int64_t last);

// A list of scripts built from the embedded one and then changed: a script
// replaced (its checksum follows the new text, as a rebuilt program would
// carry it), dropped, or a new one added.
class MigrationList {
 public:
  explicit MigrationList(std::span<const db::EmbeddedMigration> base = db::embedded_migrations());

  MigrationList& replace(std::int64_t version, std::string sql);
  MigrationList& add(std::int64_t version, std::string description, std::string sql);
  MigrationList& remove(std::int64_t version);
  MigrationList& through(std::int64_t last);

  // The text of a script of this list.
  std::string sql(std::int64_t version) const;
  std::span<const db::EmbeddedMigration> span() const { return list_; }

 private:
  std::deque<std::string> texts_;  // owns the changed texts; a deque never moves them
  std::vector<db::EmbeddedMigration> list_;
};

class MigrationHarness {
 public:
  MigrationHarness();

  db::Connection& db() { return *conn_; }
  const std::filesystem::path& file() const { return file_; }

  // Applies every embedded script up to `version` that the file has not seen.
  void migrate_through(std::int64_t version);
  void migrate_all();
  void run(std::span<const db::EmbeddedMigration> list);

  // The highest applied version, 0 for a file without scripts.
  std::int64_t version();
  std::vector<std::int64_t> applied_versions();

  // Single-value queries for the checks.
  std::int64_t count(std::string_view sql);
  std::optional<std::string> text(std::string_view sql);
  bool has_table(std::string_view name);
  bool has_column(std::string_view table, std::string_view column);

  // Closes the connection and opens the file again, as a new start does.
  void reopen();

 private:
  TempDir dir_;
  std::filesystem::path file_;
  std::optional<db::Connection> conn_;
};

}  // namespace tavorin::fixture
