#pragma once
#include <string_view>

#include "db/pool.h"

namespace tavorin::db {

// Whether the company's accounting month ("YYYY-MM") is locked. db::Error on a
// failure of the read.
bool period_lock_exists(Pool& pool, std::string_view company_id, std::string_view period);
bool period_lock_exists(Connection& conn, std::string_view company_id, std::string_view period);

}  // namespace tavorin::db
