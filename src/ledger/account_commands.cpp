// The chart of accounts of a company and its seeding with the standard chart.
#include "commands/families.h"
#include "ledger/accounts.h"

namespace tavorin::cmd {

namespace {

Json list_accounts(Ctx&, AppState& state, std::string company_id) {
  Json out = Json::array();
  for (const auto& a : ledger::list_company_accounts(*state.pool, company_id)) out.push_back(a.to_json());
  return out;
}

// The id must belong to the company: another company's account ends in NotFound, just like an
// unknown id.
Json get_account(Ctx&, AppState& state, std::string id, std::string company_id) {
  return ledger::load_account(*state.pool, id, company_id).to_json();
}

Json create_account(Ctx&, AppState& state, std::string company_id, ledger::AccountInput input) {
  return ledger::insert_account(*state.pool, company_id, input).to_json();
}

// Changing the code leaves ledger entries under the old one: after 401 becomes 402, entries on 401
// no longer find this account's name.
Json update_account(Ctx&, AppState& state, std::string id, std::string company_id, ledger::UpdateAccountInput input) {
  return ledger::update_account(*state.pool, id, company_id, input).to_json();
}

Json delete_account(Ctx&, AppState& state, std::string id, std::string company_id) {
  ledger::delete_account(*state.pool, id, company_id);
  // Deletion has no result to send, so success is JSON null; an unknown id ends in NotFound
  // instead.
  return nullptr;
}

// The answer counts standard accounts only, so a second call on a seeded chart gives 0 and writes
// nothing.
Json seed_standard_accounts(Ctx&, AppState& state, std::string company_id) {
  return ledger::seed_standard_accounts(*state.pool, company_id);
}

// The names follow each handler's parameters after Ctx, in order. Keep both in step: id and
// companyId are both strings, so the compiler can't catch a swap.
void register_account_commands(CommandTable& t) {
  t.add("list_accounts", Mode::Async, list_accounts, {"state", "companyId"});
  t.add("get_account", Mode::Async, get_account, {"state", "id", "companyId"});
  t.add("create_account", Mode::Async, create_account, {"state", "companyId", "input"});
  t.add("update_account", Mode::Async, update_account, {"state", "id", "companyId", "input"});
  t.add("delete_account", Mode::Async, delete_account, {"state", "id", "companyId"});
  t.add("seed_standard_accounts", Mode::Async, seed_standard_accounts, {"state", "companyId"});
}

}  // namespace

// Built during static initialization, which hands over the register function without a call from
// this code.
const FamilyRegistrar kAccountsFamily("accounts", register_account_commands);

}  // namespace tavorin::cmd
