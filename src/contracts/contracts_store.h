#pragma once
// The writes of contracts. The readers (the row record, load_contract, the
// lists) are in db/contracts.h, shared with the daily expiry check.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/contracts.h"
#include "db/pool.h"

namespace tavorin::contracts {

// The editable columns, as sent (defaults already applied).
struct ContractWrite {
  std::optional<std::string> contact_id, number, object, value, end_date, notes;
  std::string title, currency, start_date;
  std::optional<std::int64_t> payment_terms_days;
  bool auto_renew = false;
  std::int64_t renewal_notice_days = 30;
};

void insert_contract(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view status,
                     const ContractWrite& w, std::int64_t now);
// Answers the rows changed (0: no such contract in the company).
int update_contract(db::Pool& pool, std::string_view id, std::string_view company_id, const ContractWrite& w,
                    std::int64_t now);

// The status as stored, or none when the company has no such contract.
std::optional<std::string> contract_status(db::Pool& pool, std::string_view id, std::string_view company_id);
// Sets the status only while it is still `expected`; answers the rows changed.
int replace_contract_status(db::Pool& pool, std::string_view id, std::string_view company_id,
                            std::string_view expected, std::string_view status, std::int64_t now);

// In one transaction: the contract looked up in the company (AppError NotFound
// when absent), the company's templates detached from it, and, unless the
// contract is active, those templates switched off (each that was on gets the
// audit row "paused"); then the contract row deleted with its audit row.
void delete_contract_detaching(db::Pool& pool, std::string_view id, std::string_view company_id);

}  // namespace tavorin::contracts
