#pragma once
// The read of the Z reports the ledger generation posts.
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::fiscal::journal_store {

// The ids of the company's POSTED reports dated in the range.
std::vector<std::string> posted_in_range(db::Connection& read, std::string_view company_id, std::string_view from,
                                         std::string_view to);

}  // namespace tavorin::fiscal::journal_store
