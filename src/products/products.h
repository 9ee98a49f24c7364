#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/row.h"
#include "db/pool.h"
#include "error/app_error.h"
#include "support/json_args.h"

namespace tavorin::db {

// The five product types, in the order every list shows them. The type picks
// the product's default ledger accounts.
inline constexpr const char* kProductTypes[] = {"marfa", "produs_finit", "materie_prima", "material_consumabil",
                                                "serviciu"};

// One row of `products` as the rest of the system reads it.
struct Product {
  std::string id;
  std::string company_id;
  std::string name;
  std::string unit;
  std::string unit_price;
  std::string vat_rate;
  std::string vat_category;
  std::optional<std::string> code;
  std::optional<std::string> barcode;
  std::optional<std::string> stock_qty;
  std::optional<std::string> art331_code;
  std::optional<std::string> valuation_method;
  std::optional<std::string> stock_account;
  bool is_service = false;
  std::string product_type;
  std::optional<std::string> product_group_id;
  bool active = true;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  // camelCase keys in field order; absent values as null.
  Json to_json() const;
};

// What creates a product: the `input` of create_product, and what imports build.
struct ProductInput {
  std::string name;
  std::optional<std::string> unit, unit_price, vat_rate, vat_category, code, barcode, stock_qty, art331_code;
  std::optional<bool> is_service;
  std::optional<std::string> product_type, product_group_id;
  std::optional<bool> active;
  // The opening stock of `stock_qty`: its unit cost (asked with the quantity)
  // and its day (today when absent). Read by create_product, which records it
  // as a stock receipt; insert_product itself takes none of them.
  std::optional<std::string> stock_unit_cost, stock_date;
  static ProductInput decode(const Json& v);
};

// The `input` of update_product: every key optional; absent or null keeps the stored value.
struct UpdateProductInput {
  std::optional<std::string> name, unit, unit_price, vat_rate, vat_category, code, barcode, stock_qty, art331_code;
  std::optional<bool> is_service;
  std::optional<std::string> product_type, product_group_id;
  std::optional<bool> active;
  static UpdateProductInput decode(const Json& v);
};

// Reads a row of the store's product select by column name; db::Error for a missing column or a
// null where a value is required.
Product decode_product_row(const NamedRow& row);

// The product with this id if it belongs to this company, else AppError NotFound.
Product get_product_row(Pool& pool, std::string_view id, std::string_view company_id);
Product get_product_row(Connection& c, std::string_view id, std::string_view company_id);

// The type to store: the trimmed text when it is exactly one of the five types,
// otherwise "serviciu" for a service and "marfa" for anything else.
std::string normalize_product_type(const std::optional<std::string>& type, bool is_service);

// The texts to store for a price and a VAT rate that passed the checks: trimmed,
// without a plus sign or leading zeros ("+021" is stored as "21", " 9 " as "9",
// "007.50" as "7.50"), so readers that parse strictly never meet another spelling.
struct CanonicalPriceAndVat {
  std::optional<std::string> unit_price;
  std::optional<std::string> vat_rate;
};

// Tests the given price and rate (in this order, the first failure wins) and
// answers their canonical texts; AppError Validation with the Romanian text of
// the failure.
CanonicalPriceAndVat validate_product_price_and_vat(const std::optional<std::string>& unit_price,
                                                    const std::optional<std::string>& vat_rate);

// The keys the import from other programs matches products on, for every
// product of the company in the order they were made.
struct ProductKey {
  std::string id;
  std::optional<std::string> code, barcode;
  std::string name, unit;
};
std::vector<ProductKey> list_product_keys(Connection& c, std::string_view company_id);
// The same for only the company's products of these bar codes, codes or
// names with their unit, each once, in the order they were made: a part of an
// import looks up its own rows' keys instead of reading the whole catalogue.
std::vector<ProductKey> list_product_keys_among(Connection& c, std::string_view company_id,
                                                const std::vector<std::string>& barcodes,
                                                const std::vector<std::string>& codes,
                                                const std::vector<std::pair<std::string, std::string>>& name_units);

// The products a received line may name, found through the keys each product
// keeps beside its name and codes (text::name_match_key, text::code_match_key),
// each with only its id, name, code, bar code and whether it is active read,
// the other fields left at their defaults:
//   - the first active product by name (then by when it was written) whose
//     code or bar code has this key;
//   - the active products whose name has this key, at most `most`;
//   - the company's product of this id, active or not.
// A look-up costs the line's candidates, not the catalogue.
std::optional<Product> active_product_of_code_key(Connection& c, std::string_view company_id, std::string_view key);
std::vector<Product> active_products_of_name_key(Connection& c, std::string_view company_id, std::string_view key,
                                                 int most);
std::optional<Product> product_match_row(Connection& c, std::string_view company_id, std::string_view id);

// Creates a product after its checks and answers it as stored. The code check and
// the insert share one write transaction (the caller's, when the connection is
// already in one), so two inserts of one code cannot both pass.
Product insert_product(Pool& pool, std::string_view company_id, const ProductInput& in);
Product insert_product(Connection& c, std::string_view company_id, const ProductInput& in);

// The products of the company whose name (letter case and diacritics aside) or
// code contains the text (the database's LIKE), all of them for an absent or
// empty text; ordered by name (the id between equal names of a search).
std::vector<Product> query_products(Pool& pool, std::string_view company_id, const std::optional<std::string>& text);
std::vector<Product> query_products(Connection& c, std::string_view company_id, const std::optional<std::string>& text);

// A picker's search: the first `limit` products by name (the id between equal
// names) whose name or code contains the text as query_products matches it
// (every product for no text), of the kind the form offers. The kind is in
// the query, so a page never comes back short while matches are left out.
enum class ProductOffer {
  Any,
  Goods,       // no services
  Finished,    // goods that are finished products (type or account 345); every good when none matches
  Components,  // goods, raw materials and consumables (types or accounts 301, 302) first
};
inline constexpr std::int64_t kProductSearchMost = 50;
struct ProductSearch {
  std::optional<std::string> text;
  ProductOffer offer = ProductOffer::Any;
  std::int64_t limit = kProductSearchMost;
};
struct ProductSearchPage {
  std::vector<Product> items;
  bool more = false;  // other products match beyond the page
};
ProductSearchPage search_products(Connection& c, std::string_view company_id, const ProductSearch& search);

// One page of the catalogue as the products screen shows it, in name order:
// the products whose name or code holds the text (letter case and diacritics
// not counted: "surub" finds "Șurub"; none for an absent or blank text),
// only the active ones when asked, with the count of those that match and the
// counts and the first products below zero of the whole catalogue.
struct ProductPage {
  std::vector<Product> items;
  std::int64_t total = 0;             // products that match
  std::int64_t all = 0, active = 0;   // the whole catalogue, its active products
  std::vector<Product> negative;      // the first three below zero, in name order
  std::int64_t negative_count = 0;
};
ProductPage query_product_page(Connection& c, std::string_view company_id, const std::optional<std::string>& text,
                               bool active_only, std::int64_t offset, std::int64_t limit);

// Changes the given fields of a product of the company and answers it as stored.
Product update_product(Pool& pool, std::string_view id, std::string_view company_id, const UpdateProductInput& in);
Product update_product(Connection& c, std::string_view id, std::string_view company_id, const UpdateProductInput& in);

// Removes a product of the company. A product that documents still name is
// refused with a Validation text naming them; NotFound for an unknown product.
void delete_product(Pool& pool, std::string_view id, std::string_view company_id);
void delete_product(Connection& c, std::string_view id, std::string_view company_id);

std::string duplicate_product_code_text(std::string_view code);

}  // namespace tavorin::db
