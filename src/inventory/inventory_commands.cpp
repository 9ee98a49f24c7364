// The commands of stock-taking sessions, the inventory register and the
// posting of counted differences.
#include "commands/families.h"
#include "inventory/inventory.h"
#include "inventory/inventory_posting.h"
#include "support/json_args.h"

namespace tavorin::cmd {

namespace {

template <class T>
Json json_list(const std::vector<T>& rows) {
  Json out = Json::array();
  for (const auto& r : rows) out.push_back(r.to_json());
  return out;
}

Json create_inventory_session(Ctx&, AppState& state, inventory::CreateSessionInput input) {
  return inventory::create_session(*state.pool, input).to_json();
}

Json get_inventory_session(Ctx&, AppState& state, std::string id, std::string company_id) {
  return inventory::load_inventory_session(*state.pool, id, company_id).to_json();
}

Json list_inventory_sessions(Ctx&, AppState& state, std::string company_id,
                             std::optional<std::int64_t> fiscal_year) {
  return json_list(inventory::list_sessions(*state.pool, company_id, fiscal_year));
}

Json delete_inventory_session(Ctx&, AppState& state, std::string id, std::string company_id) {
  inventory::delete_session(*state.pool, id, company_id);
  return nullptr;
}

Json prefill_inventory_session(Ctx&, AppState& state, std::string session_id, std::string company_id) {
  return json_list(inventory::prefill_session(*state.pool, session_id, company_id));
}

Json list_inventory_lines(Ctx&, AppState& state, std::string session_id, std::string company_id) {
  return json_list(inventory::list_session_lines(*state.pool, session_id, company_id));
}

Json update_inventory_line_faptic(Ctx&, AppState& state, inventory::UpdateLineFapticInput input) {
  return inventory::update_line_faptic(*state.pool, input).to_json();
}

Json finalize_inventory_session(Ctx&, AppState& state, std::string session_id, std::string company_id) {
  return inventory::finalize_session(*state.pool, session_id, company_id).to_json();
}

Json list_registru_inventar(Ctx&, AppState& state, std::string company_id, std::int64_t fiscal_year) {
  return json_list(inventory::list_register(*state.pool, company_id, fiscal_year));
}

Json post_inventory_diffs(Ctx&, AppState& state, std::string session_id, std::string company_id) {
  inventory::post_inventory_diffs(*state.pool, session_id, company_id);
  return nullptr;
}

void register_inventory_commands(CommandTable& t) {
  t.add("create_inventory_session", Mode::Async, create_inventory_session, {"state", "input"});
  t.add("get_inventory_session", Mode::Async, get_inventory_session, {"state", "id", "companyId"});
  t.add("list_inventory_sessions", Mode::Async, list_inventory_sessions, {"state", "companyId", "fiscalYear"});
  t.add("delete_inventory_session", Mode::Async, delete_inventory_session, {"state", "id", "companyId"});
  t.add("prefill_inventory_session", Mode::Async, prefill_inventory_session, {"state", "sessionId", "companyId"});
  t.add("list_inventory_lines", Mode::Async, list_inventory_lines, {"state", "sessionId", "companyId"});
  t.add("update_inventory_line_faptic", Mode::Async, update_inventory_line_faptic, {"state", "input"});
  t.add("finalize_inventory_session", Mode::Async, finalize_inventory_session,
        {"state", "sessionId", "companyId"});
  t.add("list_registru_inventar", Mode::Async, list_registru_inventar, {"state", "companyId", "fiscalYear"});
  t.add("post_inventory_diffs", Mode::Async, post_inventory_diffs, {"state", "sessionId", "companyId"});
}

}  // namespace

const FamilyRegistrar kInventoryFamily("inventory", register_inventory_commands);

}  // namespace tavorin::cmd
