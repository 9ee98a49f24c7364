#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "db/pool.h"

namespace tavorin::db {

// Whether the company's accounting month ("YYYY-MM") is locked. db::Error on a
// failure of the read.
bool period_lock_exists(Pool& pool, std::string_view company_id, std::string_view period);
bool period_lock_exists(Connection& conn, std::string_view company_id, std::string_view period);

// What locked the company's month: "manual" or "declaration:" and the
// declaration's code; none when the month is open.
std::optional<std::string> period_lock_source(Connection& conn, std::string_view company_id,
                                              std::string_view period);

// The company's locked months taken by `source` ("declaration:D300"), with
// the time each was locked (Unix seconds).
std::map<std::string, std::int64_t> period_locks_of_source(Connection& conn, std::string_view company_id,
                                                           std::string_view source);

}  // namespace tavorin::db
