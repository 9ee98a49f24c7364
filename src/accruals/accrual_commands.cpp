// The commands of the accruals register and its monthly recognition.
#include "accruals/accruals.h"
#include "commands/families.h"

namespace tavorin::cmd {

namespace {

// Hands the accruals register to the command table as JSON: each handler passes its arguments to
// the function of the same name in the accruals namespace with the state's pool, and turns the
// result into JSON. Rules and refusals are left to those functions; nothing is caught here. The
// registrar at the end ties the handlers to their command names.
Json list_accruals(Ctx&, AppState& state, std::string company_id) {
  Json out = Json::array();
  for (const auto& a : accruals::list_accruals(*state.pool, company_id)) out.push_back(accruals::accrual_json(a));
  return out;
}

Json create_accrual(Ctx&, AppState& state, accruals::CreateAccrualInput input) {
  return accruals::accrual_json(accruals::create_accrual(*state.pool, input));
}

Json run_accruals(Ctx&, AppState& state, std::string company_id, std::string period) {
  const auto r = accruals::run_accruals(*state.pool, company_id, period);
  Json j = Json::object();
  j["total"] = r.total;
  j["posted"] = r.posted;
  j["entryDate"] = r.entry_date;
  return j;
}

Json delete_accrual(Ctx&, AppState& state, std::string id, std::string company_id) {
  accruals::delete_accrual(*state.pool, id, company_id);
  return nullptr;
}

// The name lists follow each handler's parameters in order, starting after Ctx, so a reordered
// parameter must be moved here too.
void register_accrual_commands(CommandTable& t) {
  t.add("list_accruals", Mode::Async, list_accruals, {"state", "companyId"});
  t.add("create_accrual", Mode::Async, create_accrual, {"state", "input"});
  t.add("run_accruals", Mode::Async, run_accruals, {"state", "companyId", "period"});
  t.add("delete_accrual", Mode::Async, delete_accrual, {"state", "id", "companyId"});
}

}  // namespace

const FamilyRegistrar kAccrualsFamily("accruals", register_accrual_commands);

}  // namespace tavorin::cmd
