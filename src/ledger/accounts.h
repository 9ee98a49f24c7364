#pragma once
// A company's chart of accounts: one row per account code. Ledger entries name
// their account by code only, so changing or deleting an account never touches
// them; readers join on company and code for the name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"

namespace tavorin::ledger {

struct Account {
  std::string id;
  std::string company_id;
  std::string account_code;
  std::string account_name;
  std::optional<std::int64_t> account_class;
  std::optional<std::string> parent_code;
  bool active = true;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  Json to_json() const;
};

// The `input` of create_account: code and name stored exactly as sent.
struct AccountInput {
  std::string account_code;
  std::string account_name;
  std::optional<std::int64_t> account_class;
  std::optional<std::string> parent_code;
  std::optional<bool> active;
  static AccountInput decode(const Json& v);
};

// The `input` of update_account: absent or null keeps the stored value.
struct UpdateAccountInput {
  std::optional<std::string> account_code, account_name;
  std::optional<std::int64_t> account_class;
  std::optional<std::string> parent_code;
  std::optional<bool> active;
  static UpdateAccountInput decode(const Json& v);
};

// The account with this id when it belongs to the company, else NotFound.
Account load_account(db::Connection& conn, std::string_view id, std::string_view company_id);
Account load_account(db::Pool& pool, std::string_view id, std::string_view company_id);
// Every account of the company, active or not, by code in byte order.
std::vector<Account> list_company_accounts(db::Connection& conn, std::string_view company_id);
std::vector<Account> list_company_accounts(db::Pool& pool, std::string_view company_id);
// Conflict "Contul cu codul '{}' există deja pentru această companie." for a
// code the company has.
Account insert_account(db::Pool& pool, std::string_view company_id, const AccountInput& in);
Account insert_account(db::Connection& c, std::string_view company_id, const AccountInput& in);
Account update_account(db::Pool& pool, std::string_view id, std::string_view company_id, const UpdateAccountInput& in);
Account update_account(db::Connection& c, std::string_view id, std::string_view company_id, const UpdateAccountInput& in);
// NotFound when the company has no account with this id.
void delete_account(db::Pool& pool, std::string_view id, std::string_view company_id);
void delete_account(db::Connection& c, std::string_view id, std::string_view company_id);

// Seeds an empty chart with the standard accounts, then the program accounts,
// in one transaction: all of them or none. Answers the number of standard
// accounts written: 105 for an empty chart, 0 (nothing written) otherwise.
std::int64_t seed_standard_accounts(db::Pool& pool, std::string_view company_id);
std::int64_t seed_standard_accounts(db::Connection& c, std::string_view company_id);

}  // namespace tavorin::ledger
