// The commands of the capital-goods register and its VAT adjustments.
#include "capital_goods/capital_goods.h"
#include "commands/families.h"

namespace tavorin::cmd {

namespace {

namespace cg = capital_goods;

Json create_capital_good(Ctx&, AppState& state, cg::CreateCapitalGoodInput input) {
  return cg::good_json(cg::create_good(*state.pool, input));
}

// Starts from an array so that a company without goods answers [] and not null.
Json list_capital_goods(Ctx&, AppState& state, std::string company_id) {
  Json out = Json::array();
  for (const auto& g : cg::list_goods(*state.pool, company_id)) out.push_back(cg::good_json(g));
  return out;
}

// The reply is JSON null whatever was deleted, so a failure reaches the caller only if delete_good
// throws.
Json delete_capital_good(Ctx&, AppState& state, std::string id, std::string company_id) {
  cg::delete_good(*state.pool, id, company_id);
  return nullptr;
}

Json record_capital_good_adjustment(Ctx&, AppState& state, cg::RecordAdjustmentInput input) {
  return cg::adjustment_json(cg::record_adjustment(*state.pool, input));
}

Json list_capital_good_adjustments(Ctx&, AppState& state, std::string capital_good_id, std::string company_id) {
  Json out = Json::array();
  for (const auto& a : cg::list_adjustments(*state.pool, capital_good_id, company_id))
    out.push_back(cg::adjustment_json(a));
  return out;
}

// The result is returned as it comes, with no conversion helper like those the other commands use
// for goods and adjustments.
Json capital_good_period_adjustment(Ctx&, AppState& state, std::string company_id, std::string period) {
  return cg::period_adjustment(*state.pool, company_id, period);
}

// Each list names the handler's parameters after Ctx, in order. For list_capital_good_adjustments,
// "capitalGoodId" and "companyId" stand for two strings, so swapping them would still compile and
// pass each id in the other's place. Keep the list and the signature in step.
void register_capital_good_commands(CommandTable& t) {
  t.add("create_capital_good", Mode::Async, create_capital_good, {"state", "input"});
  t.add("list_capital_goods", Mode::Async, list_capital_goods, {"state", "companyId"});
  t.add("delete_capital_good", Mode::Async, delete_capital_good, {"state", "id", "companyId"});
  t.add("record_capital_good_adjustment", Mode::Async, record_capital_good_adjustment, {"state", "input"});
  t.add("list_capital_good_adjustments", Mode::Async, list_capital_good_adjustments,
        {"state", "capitalGoodId", "companyId"});
  t.add("capital_good_period_adjustment", Mode::Async, capital_good_period_adjustment,
        {"state", "companyId", "period"});
}

}  // namespace

// Constructing this object during static initialization hands over the family; nothing else here
// calls register_capital_good_commands, so without it the six commands would not be registered.
const FamilyRegistrar kCapitalGoodsFamily("capital_goods", register_capital_good_commands);

}  // namespace tavorin::cmd
