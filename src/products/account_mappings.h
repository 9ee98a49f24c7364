#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"
#include "support/json_args.h"

namespace tavorin::db {

// The ledger accounts that stock documents use for products of one type.
struct EffectiveAccounts {
  std::optional<std::string> stock_account;
  std::optional<std::string> expense_account;
  std::optional<std::string> income_account;
  bool uses_stock = false;
  bool retail_capable = false;
  // {stockAccount, expenseAccount, incomeAccount, usesStock, retailCapable}
  Json to_json() const;
  bool operator==(const EffectiveAccounts&) const = default;
};

// The built-in accounts of the standard chart for a product type. Any text other
// than the five types, exactly spelt, gets the accounts of "marfa".
EffectiveAccounts default_accounts_for_type(std::string_view product_type);

// The accounts that apply to products of the type in the company: the company's
// override when it has one (its null accounts stay null: the type has no such
// account), the built-in accounts otherwise. Postings call this; the connection
// form lets them read inside their own transaction. db::Error on a failed read.
EffectiveAccounts find_account_mapping(Pool& pool, std::string_view company_id, std::string_view product_type);
EffectiveAccounts find_account_mapping(Connection& c, std::string_view company_id, std::string_view product_type);
inline EffectiveAccounts resolve_accounts(Connection& c, std::string_view company_id, std::string_view product_type) {
  return find_account_mapping(c, company_id, product_type);
}

// The accounts one product's stock and sales are booked on.
//   stock: the product's own stock account (set from its type's mapping when
//     the product is made, or chosen on its stock card); blank: the type's,
//     else 371.
//   expense: the type's expense account while the product keeps the type's
//     stock account; a stock account of its own pairs by its class (301→601,
//     345→711, 371→607, ...).
//   income: the type's income account (none for raw and consumable materials).
struct ProductAccounts {
  std::string product_type;
  std::string stock_account;
  std::string expense_account;
  std::optional<std::string> income_account;
  bool uses_stock = true;
  bool is_service = false;
};
ProductAccounts accounts_of_product(std::string_view product_type, std::string_view stored_stock_account,
                                    bool is_service, const EffectiveAccounts& type_accounts);
// The product's accounts in the company; a product that is not the company's
// (or gone) is booked as goods on 371.
ProductAccounts product_accounts(Connection& c, std::string_view company_id, std::string_view product_id);

// The stock account a new product of the type starts with: its mapping's, or
// 371 for a type that keeps no stock account.
std::string initial_stock_account(const EffectiveAccounts& type_accounts);

// One product type as the settings card shows it.
struct AccountMappingView {
  std::string product_type;
  bool is_override = false;
  EffectiveAccounts accounts;
  Json to_json() const;
};

struct SetAccountMappingInput {
  std::optional<std::string> stock_account, expense_account, income_account;
  bool uses_stock = false;
  bool retail_capable = false;
  static SetAccountMappingInput decode(const Json& v);
};

// The five types in their order, each with the company's override or the defaults.
std::vector<AccountMappingView> list_account_mappings(Pool& pool, std::string_view company_id);

// Stores the override of a type (exactly one of the five; Validation otherwise),
// keeping the id of an earlier override of the same type. The account codes are
// stored as given.
AccountMappingView set_account_mapping(Pool& pool, std::string_view company_id, const std::string& product_type,
                                       const SetAccountMappingInput& in);
AccountMappingView set_account_mapping(Connection& c, std::string_view company_id, const std::string& product_type,
                                       const SetAccountMappingInput& in);

// Removes the override of the type, if any, and answers its defaults.
AccountMappingView reset_account_mapping(Pool& pool, std::string_view company_id, const std::string& product_type);
AccountMappingView reset_account_mapping(Connection& c, std::string_view company_id, const std::string& product_type);

}  // namespace tavorin::db
