#pragma once
// The database side of a backup and of its restore: the consistent copy of
// the live file, and the checks of a database taken from a backup archive.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/pool.h"

namespace tavorin::archive {

// "VACUUM INTO" the file at `path` (single quotes doubled): a transactionally
// consistent copy of the live database, taken while other connections read
// and write. Throws db::Error.
void vacuum_into(db::Connection& c, const std::string& path);
// "PRAGMA wal_checkpoint(TRUNCATE)"; its answer is not looked at.
void checkpoint_truncate(db::Connection& c);

// The first refusal of a backup's database, in the order the checks run, or
// none when it may become the live one: a migration this program does not
// know (a newer program's), the integrity check, the tables and invoice
// columns a backup must have, the record of applied migrations (present, no
// partial one, each script's checksum this program's), and the foreign keys.
std::optional<std::string> refuse_backup_database(db::Connection& c);

// On the scratch copy of a backup, before it goes live: the archive folder
// setting made this installation's (`archive_override` none: the setting
// removed, the default folder), in one transaction with the path rewrite.
void set_restored_archive_override(db::Connection& c, const std::optional<std::string>& archive_override);

}  // namespace tavorin::archive
