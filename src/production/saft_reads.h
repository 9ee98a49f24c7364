#pragma once
// The production orders as the D406 audit file reads them beside their stock
// rows: each order's number as the user sees it. One statement on the
// caller's connection (its read transaction holds the moment).
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/sqlite.h"

namespace tavorin::production {

// The company's numbered orders produced in [from, to]: id → "PRD-0001".
std::unordered_map<std::string, std::string> saft_order_numbers(db::Connection& c, std::string_view company_id,
                                                                std::string_view from, std::string_view to);

}  // namespace tavorin::production
