/*
 * Reads and writes the stock figures on a product's row, each call running one cached statement on
 * the caller's connection. Rows are matched by product id and company id together, so another
 * company's product is treated like an unknown one. The setters demand an open transaction, the
 * readers do not, and figures pass through as text without being parsed or computed.
 */
#include "products/product_stock.h"

#include "db/row.h"

namespace tavorin::products {

bool product_exists(db::Connection& c, std::string_view company_id, std::string_view product_id) {
  auto st = c.cached("SELECT id FROM products WHERE id=?1 AND company_id=?2");
  st.bind(1, product_id).bind(2, company_id);
  return st.step();
}

std::optional<ProductValuation> product_valuation(db::Connection& c, std::string_view company_id,
                                                  std::string_view product_id) {
  // COALESCE replaces only NULL: an empty text stored in either column comes back empty, not as
  // the default.
  auto st = c.cached(
      "SELECT COALESCE(valuation_method,'CMP'), COALESCE(stock_account,'371') FROM products WHERE id=?1 AND "
      "company_id=?2");
  st.bind(1, product_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return ProductValuation{st.get_text(0), st.get_text(1)};
}

void set_product_valuation(db::Connection& c, std::string_view company_id, std::string_view product_id,
                           std::string_view method, std::string_view stock_account) {
  db::require_transaction(c, "set_product_valuation");
  auto st = c.cached("UPDATE products SET valuation_method=?2, stock_account=?3 WHERE id=?1 AND company_id=?4");
  st.bind(1, product_id).bind(2, method).bind(3, stock_account).bind(4, company_id);
  st.run();
}

void set_product_cache(db::Connection& c, std::string_view company_id, std::string_view product_id,
                       const std::string& qty, const std::string& avg, const std::string& value) {
  db::require_transaction(c, "set_product_cache");
  // One statement sets all three figures, so quantity, average cost and value change together and
  // a reader never meets a new quantity beside an old value.
  auto st = c.cached("UPDATE products SET stock_qty=?2, avg_cost=?3, stock_value=?4 WHERE id=?1 AND company_id=?5");
  st.bind(1, product_id).bind(2, qty).bind(3, avg).bind(4, value).bind(5, company_id);
  st.run();
}

std::optional<std::pair<std::optional<std::string>, std::optional<std::string>>> product_cache(
    db::Connection& c, std::string_view company_id, std::string_view product_id) {
  auto st = c.cached("SELECT stock_qty, stock_value FROM products WHERE id=?1 AND company_id=?2");
  st.bind(1, product_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  // The outer optional tells whether the product exists, the inner ones whether each column is
  // NULL: a product with neither figure gives a pair of two empty optionals, not nullopt.
  return std::make_pair(st.opt_text(0), st.opt_text(1));
}

std::optional<std::string> product_avg_cost(db::Connection& c, std::string_view company_id,
                                            std::string_view product_id) {
  auto st = c.cached("SELECT avg_cost FROM products WHERE id=?1 AND company_id=?2");
  st.bind(1, product_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return db::text_or_none(st, 0);
}

}  // namespace tavorin::products
