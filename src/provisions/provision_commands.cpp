// The commands of the provisions register.
#include "commands/families.h"
#include "provisions/provisions.h"

namespace tavorin::cmd {

namespace {

// Rows keep the order of the store's query, and a company without provisions gives an empty array
// rather than null.
Json list_provisions(Ctx&, AppState& state, std::string company_id) {
  Json out = Json::array();
  for (const auto& p : provisions::list_provisions(*state.pool, company_id)) out.push_back(provisions::provision_json(p));
  return out;
}

Json create_provision(Ctx&, AppState& state, provisions::CreateProvisionInput input) {
  return provisions::provision_json(provisions::create_provision(*state.pool, input));
}

Json reverse_provision(Ctx&, AppState& state, std::string id, std::string company_id, std::string period) {
  return provisions::provision_json(provisions::reverse_provision(*state.pool, id, company_id, period));
}

// Success answers JSON null; an id that matches no row of the company leaves as the not-found
// error thrown by the call below.
Json delete_provision(Ctx&, AppState& state, std::string id, std::string company_id) {
  provisions::delete_provision(*state.pool, id, company_id);
  return nullptr;
}

// Each name list follows the handler's parameters after Ctx, in the same order, so adding or
// moving a parameter means changing both.
void register_provision_commands(CommandTable& t) {
  t.add("list_provisions", Mode::Async, list_provisions, {"state", "companyId"});
  t.add("create_provision", Mode::Async, create_provision, {"state", "input"});
  t.add("reverse_provision", Mode::Async, reverse_provision, {"state", "id", "companyId", "period"});
  t.add("delete_provision", Mode::Async, delete_provision, {"state", "id", "companyId"});
}

}  // namespace

const FamilyRegistrar kProvisionsFamily("provisions", register_provision_commands);

}  // namespace tavorin::cmd
