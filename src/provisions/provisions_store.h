#pragma once
// The statements of the provisions register. Every write runs on the
// caller's open transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::provisions {

struct Provision {
  std::string id, company_id, account_15x, description, amount;
  std::optional<std::string> probability, expected_settlement;
  bool deductible = false;
  std::string status, created_period;
  std::optional<std::string> reversed_period, notes;
  std::int64_t created_at = 0, updated_at = 0;
};

namespace store {

void insert_provision(db::Connection& c, const Provision& p);
std::optional<Provision> load_provision(db::Connection& c, std::string_view id, std::string_view company_id);
std::vector<Provision> list_provisions(db::Connection& c, std::string_view company_id);
// Moves an active provision to reversed; answers false when it was not active.
bool mark_reversed(db::Connection& c, std::string_view id, std::string_view company_id, std::string_view period,
                   std::int64_t now);
// Answers the number of rows removed.
int delete_provision(db::Connection& c, std::string_view id, std::string_view company_id);

}  // namespace store
}  // namespace tavorin::provisions
