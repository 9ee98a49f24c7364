#pragma once
// The data version of a connection (SQLite's): it changes, from one read of
// it to the next on the same connection, whenever another connection has
// committed in between (a checkpoint that moved the log back to its start
// changes it too). Read outside a transaction, it is that of the books as
// they are now; read first in a transaction, that of the books the
// transaction sees. Throws db::Error. Implemented in books_version_store.cpp.
#include <cstdint>

#include "db/sqlite.h"

namespace tavorin::reports {

std::int64_t books_version(db::Connection& c);

}  // namespace tavorin::reports
