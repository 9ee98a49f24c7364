#pragma once
// The database side of a backup and of its restore: the consistent copy of
// the live file, and the checks of a database taken from a backup archive.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/pool.h"

namespace tavorin::archive {

// A transactionally consistent copy of the live database in the file at
// `path`, page by page through SQLite's backup API in one step (a read
// transaction of `c`: other connections go on reading and writing), at the
// speed of the disk rather than of rebuilding every table and index. Throws
// db::Error.
void backup_into(db::Connection& c, const std::string& path);
// The WAL copied into the database file and emptied (TRUNCATE), the pool's
// background checkpoint waited out; a database still busy is not an error.
void checkpoint_truncate(db::Connection& c);

// The first refusal of a backup's database, in the order the checks run, or
// none when it may become the live one: a migration this program does not
// know (a newer program's), the integrity check, the tables and invoice
// columns a backup must have, the record of applied migrations (present, no
// partial one, each script's checksum this program's), the schema itself
// (exactly the objects those migrations create, see below), and the foreign
// keys. The connection is first set up for a file from outside (no memory
// mapping, cell sizes checked, no functions with side effects in its
// schema's SQL).
std::optional<std::string> refuse_backup_database(db::Connection& c);

// One entry of a database's sqlite_master.
struct SchemaObject {
  std::string type;  // "table", "index", "trigger", "view"
  std::string name;
  std::string table;                // tbl_name
  std::optional<std::string> sql;   // none for the automatic indexes
  bool operator==(const SchemaObject&) const = default;
};

// The objects of the database, in sqlite_master's order.
std::vector<SchemaObject> schema_objects(db::Connection& c);

// What the program's own migrations of these versions create, applied in
// order to an empty database in memory (the last set asked for is kept).
std::vector<SchemaObject> expected_schema(const std::vector<std::int64_t>& versions);

// The first difference of `found` from `expected`, as the refusal's text: an
// object the migrations do not create (its name and kind), one whose SQL is
// not theirs (a trigger's changed body, a table's changed columns), then one
// they create that is missing. None when both hold the same objects. SQLite's
// own statistics tables (sqlite_stat1, sqlite_stat4, as ANALYZE makes them)
// count on neither side: a database the program analysed holds them.
std::optional<std::string> schema_difference(const std::vector<SchemaObject>& found,
                                             const std::vector<SchemaObject>& expected);

// On the scratch copy of a backup, before it goes live: the rows of this
// machine's settings the backup's database holds are deleted (the machine
// keeps its own, db/machine_settings.h). Answers the keys removed.
std::vector<std::string> strip_machine_settings(db::Connection& c);

}  // namespace tavorin::archive
