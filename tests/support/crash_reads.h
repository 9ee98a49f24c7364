#pragma once
// What the crash tests read after the program was killed: one value straight
// from the database file, a whole file, and how many kills a pause point gets
// (one by default, keeping ./test short; TAVORIN_CRASH_ROUNDS asks for more).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "db/sqlite.h"
#include "support/app_fixture.h"

namespace tavorin::fixture {

// The first column of the first row as text; "NULL" for no row or a NULL.
inline std::string one_text(const std::filesystem::path& db, const std::string& sql) {
  auto c = tavorin::db::Connection::open(db.string());
  auto st = c.prepare(sql);
  if (!st.step() || st.is_null(0)) return "NULL";
  if (st.column_type(0) == SQLITE_INTEGER) return std::to_string(st.get_int(0));
  return st.get_text(0);
}

inline int crash_rounds() {
  const char* v = std::getenv("TAVORIN_CRASH_ROUNDS");
  const int n = v ? std::atoi(v) : 1;
  return n < 1 ? 1 : n;
}


}  // namespace tavorin::fixture
