#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/row.h"
#include "db/pool.h"
#include "error/app_error.h"

namespace tavorin::db {

// A company's commercial agreement with a partner; never posts to the ledger.
struct Contract {
  std::string id;
  std::string company_id;
  std::optional<std::string> contact_id;
  std::optional<std::string> number;
  std::string title;
  std::optional<std::string> object;
  std::optional<std::string> value;  // decimal text, passed on unparsed
  std::string currency;
  std::string start_date;
  std::optional<std::string> end_date;  // absent for an open-ended contract
  std::string status;                   // draft, active, expired, terminated
  std::optional<std::int64_t> payment_terms_days;
  bool auto_renew = false;
  std::int64_t renewal_notice_days = 30;
  std::optional<std::string> notes;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  // camelCase keys in field order; absent fields as null.
  Json to_json() const;
};

// Every query that reads whole contracts selects exactly these columns.
inline constexpr std::string_view kContractSelect =
    "SELECT id, company_id, contact_id, number, title, object, value, currency, start_date, end_date, status, "
    "payment_terms_days, auto_renew, renewal_notice_days, notes, created_at, updated_at FROM contracts";

Contract read_contract_row(const NamedRow& row);
Contract read_contract_row(const Statement& st);

// One contract of the company; AppError NotFound when there is none under it.
Contract load_contract(Pool& pool, std::string_view contract_id, std::string_view company_id);
Contract load_contract(Connection& conn, std::string_view contract_id, std::string_view company_id);

// A company's contracts, newest start first (then newest created, then id, so
// the order is the same from call to call).
std::vector<Contract> list_contracts(Pool& pool, std::string_view company_id);

// Every active contract with an end date, of all companies: what the daily
// expiry check looks at. Ordered by company, end date and id.
std::vector<Contract> list_active_contracts_with_end_date(Pool& pool);

}  // namespace tavorin::db
