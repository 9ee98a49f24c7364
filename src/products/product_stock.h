#pragma once
// The stock's figures kept on the product row (its valuation method, stock
// account and the cached quantity, average cost and value). The stock reads
// and writes them through these functions, on the caller's connection: a
// stock document's transaction updates its products inside itself.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "db/sqlite.h"

namespace tavorin::products {

bool product_exists(db::Connection& c, std::string_view company_id, std::string_view product_id);

struct ProductValuation {
  std::string method, stock_account;
};
// The product's valuation method ("CMP" when unset) and stock account ("371"
// when unset); none when no such product.
std::optional<ProductValuation> product_valuation(db::Connection& c, std::string_view company_id,
                                                  std::string_view product_id);
void set_product_valuation(db::Connection& c, std::string_view company_id, std::string_view product_id,
                           std::string_view method, std::string_view stock_account);

void set_product_cache(db::Connection& c, std::string_view company_id, std::string_view product_id,
                       const std::string& qty, const std::string& avg, const std::string& value);
// (stock_qty, stock_value) of the product's cache; none when no such product.
std::optional<std::pair<std::optional<std::string>, std::optional<std::string>>> product_cache(
    db::Connection& c, std::string_view company_id, std::string_view product_id);
// The product's cached average cost as stored; none when no such product or NULL.
std::optional<std::string> product_avg_cost(db::Connection& c, std::string_view company_id,
                                            std::string_view product_id);

}  // namespace tavorin::products
