#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"

namespace tavorin::db {

// A named grouping of a company's products. Products name their group without a
// foreign key, so deleting a group leaves their group id in place.
struct ProductGroup {
  std::string id;
  std::string company_id;
  std::string name;
  std::int64_t created_at = 0;
  Json to_json() const;
};

// The groups of the company by the bytes of their name.
std::vector<ProductGroup> list_product_groups(Pool& pool, std::string_view company_id);

// Stores the name exactly as given (the settings card trims it first); the same
// name may be used twice. db::Error when the company does not exist.
ProductGroup create_product_group(Pool& pool, std::string_view company_id, const std::string& name);
ProductGroup create_product_group(Connection& c, std::string_view company_id, const std::string& name);

// AppError NotFound when the company has no group with the id.
void delete_product_group(Pool& pool, std::string_view id, std::string_view company_id);
void delete_product_group(Connection& c, std::string_view id, std::string_view company_id);

}  // namespace tavorin::db
