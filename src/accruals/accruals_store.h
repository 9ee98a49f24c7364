#pragma once
// The statements of the accruals register. Every write runs on the caller's
// open transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::accruals {

struct Accrual {
  std::string id, company_id, kind, description, counter_acct, total_amount, start_period;
  std::int64_t months = 0;
  std::optional<std::string> notes;
  std::int64_t created_at = 0, updated_at = 0;
};

namespace store {

void insert_accrual(db::Connection& c, const Accrual& a);
std::optional<Accrual> load_accrual(db::Connection& c, std::string_view id, std::string_view company_id);
// Newest start month first, then the most recently created.
std::vector<Accrual> load_company_accruals(db::Connection& c, std::string_view company_id);
// Answers the number of rows removed.
int delete_accrual(db::Connection& c, std::string_view id, std::string_view company_id);

}  // namespace store
}  // namespace tavorin::accruals
