#pragma once
// The one read the door makes of the books: the company a stored id belongs to.
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::db {
class Connection;
}

namespace tavorin::cmd::door {

// The company column of the row with this id in `table` (its own id for the
// companies' table, `company_column` empty); none when no row has the id.
std::optional<std::string> stored_owner(db::Connection& c, const std::string& table, const std::string& company_column,
                                        std::string_view id);

}  // namespace tavorin::cmd::door
