#pragma once
#include <string>
#include <vector>

#include "db/pool.h"

namespace tavorin::db {

// The ids of the active companies, by legal name.
std::vector<std::string> list_active_company_ids(Pool& pool);

}  // namespace tavorin::db
