// The day the products page proposes for a new product's opening stock.
#include "commands/families.h"
#include "state/app_state.h"
#include "stock/opening_stock.h"

namespace tavorin::cmd {

namespace {

Json get_opening_stock_date(Ctx&, AppState& s, std::string company_id) {
  auto c = s.pool->acquire();
  Json out;
  out["date"] = stock::opening_stock_first_day(*c, company_id);
  return out;
}

void register_opening_stock_commands(CommandTable& t) {
  t.add("get_opening_stock_date", Mode::Async, get_opening_stock_date, {"state", "companyId"});
}

}  // namespace

const FamilyRegistrar kOpeningStockFamily("opening_stock", register_opening_stock_commands);

}  // namespace tavorin::cmd
