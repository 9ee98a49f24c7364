#pragma once
// Provisions (group 151, OMFP 1802/2014 pt. 374): constituted debit 6812 /
// credit the provision account, reversed once debit the provision account /
// credit 7812, both notes in the journal "DIVERSE". Every write runs in one
// BEGIN IMMEDIATE transaction with its notes and their lock checks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/pool.h"
#include "provisions/provisions_store.h"

namespace tavorin::provisions {

using Json = nlohmann::ordered_json;

struct CreateProvisionInput {
  std::string company_id, account_15x, description, amount;
  std::optional<std::string> probability, expected_settlement;
  bool deductible = false;
  std::string created_period;
  std::optional<std::string> notes;
  bool obligation_present = false, outflow_probable = false, estimate_reliable = false;
  static CreateProvisionInput decode(const Json& v);
};

// 1511 to 1518, nothing around it.
bool is_provision_account(std::string_view code);

Provision create_provision(db::Pool& pool, const CreateProvisionInput& in);
Provision reverse_provision(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view period);
void delete_provision(db::Pool& pool, std::string_view id, std::string_view company_id);
std::vector<Provision> list_provisions(db::Pool& pool, std::string_view company_id);

Json provision_json(const Provision& p);

}  // namespace tavorin::provisions
