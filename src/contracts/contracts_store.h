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
void insert_contract(db::Connection& c, std::string_view id, std::string_view company_id, std::string_view status,
                     const ContractWrite& w, std::int64_t now);
// Answers the rows changed (0: no such contract in the company).
int update_contract(db::Pool& pool, std::string_view id, std::string_view company_id, const ContractWrite& w,
                    std::int64_t now);
int update_contract(db::Connection& c, std::string_view id, std::string_view company_id, const ContractWrite& w,
                    std::int64_t now);

// In one transaction: the status read, `allows(current, status)` asked (its
// AppError goes out as it is), the status written on the status read and the
// audit row `contract_status_changed` with the bare status, so that the audit
// rows come in the order of the changes. AppError NotFound when the company
// has no such contract.
void change_contract_status(db::Pool& pool, std::string_view id, std::string_view company_id,
                            std::string_view status, std::int64_t now,
                            void (*allows)(const std::string& current, std::string_view status));
void change_contract_status(db::Connection& c, std::string_view id, std::string_view company_id,
                            std::string_view status, std::int64_t now,
                            void (*allows)(const std::string& current, std::string_view status));

// In one transaction: the contract looked up in the company (AppError NotFound
// when absent), the company's templates detached from it, and, unless the
// contract is active, those templates switched off (each that was on gets the
// audit row "paused"); then the contract row deleted with its audit row.
void delete_contract_detaching(db::Pool& pool, std::string_view id, std::string_view company_id);
void delete_contract_detaching(db::Connection& c, std::string_view id, std::string_view company_id);

}  // namespace tavorin::contracts
