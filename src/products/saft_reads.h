#pragma once
// The company's products as the D406 master files list them, streamed.
// Lenient reads; db::Error on a failing statement.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::db {

struct SaftProductRow {
  std::string_view id, name, unit;  // unit "buc" when not text
  std::optional<std::string_view> code;
};
// Every product of the company by name (then id).
void for_each_saft_product(db::Connection& c, std::string_view company_id,
                           const std::function<void(const SaftProductRow&)>& f);
// The distinct non-empty units of the company's products, ascending.
std::vector<std::string> saft_product_units(db::Connection& c, std::string_view company_id);

}  // namespace tavorin::db
