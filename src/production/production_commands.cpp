// The production commands: bills of materials, planned orders and their
// execution or cancellation, direct production, and the order queries.
#include <map>

#include "commands/families.h"
#include "error/app_error.h"
#include "production/production.h"
#include "products/products.h"

namespace tavorin::cmd {

namespace {

using production::BomInput;
using production::CreatePlannedOrderInput;
using production::ProduceInput;

// The products a list names, each read once (through the products' own
// read) however many rows name it; "" for one that is gone. The lists carry
// them so the production screen names its rows without the whole catalogue.
class ProductNames {
 public:
  // Takes one connection from the pool and keeps it until the object is destroyed, so a list of
  // any length resolves its names on that single connection. Build it after the rows are loaded,
  // as both users below do, so that it isn't held while the list call does its own work on the
  // pool.
  ProductNames(db::Pool& pool, std::string_view company_id) : c_(pool.acquire()), company_id_(company_id) {}
  // Rows naming products A, B, A cost two reads: the third call finds A in the map. The returned
  // reference points into the map, whose nodes stay put when others are added, so it remains valid
  // for as long as this object lives.
  const std::string& operator()(const std::string& product_id) {
    auto at = names_.find(product_id);
    if (at != names_.end()) return at->second;
    std::string name;
    try {
      name = db::get_product_row(*c_, product_id, company_id_).name;
    } catch (const AppError& e) {
      // Only a missing product is tolerated, leaving the name empty so its row is still listed.
      // Any other failure is rethrown and ends the whole list.
      if (e.kind() != AppError::Kind::NotFound) throw;
    }
    // The empty name is stored too, so a missing product named by ten rows is looked up once, not
    // ten times.
    return names_.emplace(product_id, std::move(name)).first->second;
  }

 private:
  db::PooledConnection c_;
  // An owned copy, because the constructor receives only a view and the lookups happen later.
  std::string company_id_;
  std::map<std::string, std::string, std::less<>> names_;
};

// Each order also names its product as named now (productName).
Json orders_json(AppState& state, std::string_view company_id, const std::vector<production::ProductieOrder>& orders) {
  ProductNames name(*state.pool, company_id);
  Json out = Json::array();
  for (const auto& o : orders) {
    Json row = production::order_json(o);
    // The name is copied into the row, and the cached one stays intact for later rows of the same
    // product.
    row["productName"] = name(o.product_id);
    out.push_back(std::move(row));
  }
  return out;
}

Json create_bom(Ctx&, AppState& state, std::string company_id, BomInput input) {
  return production::bom_with_lines_json(production::create_bom(*state.pool, company_id, input));
}

Json update_bom(Ctx&, AppState& state, std::string company_id, std::string bom_id, BomInput input) {
  return production::bom_with_lines_json(production::update_bom(*state.pool, company_id, bom_id, input));
}

Json delete_bom(Ctx&, AppState& state, std::string company_id, std::string bom_id) {
  production::delete_bom(*state.pool, company_id, bom_id);
  // A deletion has no record to return, so success is reported as JSON null.
  return nullptr;
}

Json get_bom(Ctx&, AppState& state, std::string company_id, std::string bom_id) {
  auto c = state.pool->acquire();
  return production::bom_with_lines_json(production::load_bom_with_lines(*c, company_id, bom_id));
}

// Each bill also names its finished product as named now (productName).
Json list_bom(Ctx&, AppState& state, std::string company_id) {
  // Loaded in full before the name lookup below takes its connection.
  const auto boms = production::list_bom(*state.pool, company_id);
  ProductNames name(*state.pool, company_id);
  Json out = Json::array();
  for (const auto& b : boms) {
    Json row = production::bom_json(b);
    row["productName"] = name(b.product_id);
    out.push_back(std::move(row));
  }
  return out;
}

Json create_planned_order(Ctx&, AppState& state, std::string company_id, CreatePlannedOrderInput input) {
  auto [order, estimate] = production::create_planned_order(*state.pool, company_id, input);
  // The result is positional: the order at index 0, its estimate at index 1.
  return Json::array({production::order_json(order), production::estimate_json(estimate)});
}

Json execute_order(Ctx&, AppState& state, std::string company_id, std::string order_id) {
  return production::order_json(production::execute_order(*state.pool, company_id, order_id));
}

// The order with what it issued: {productId, qty, value} per OUT row, as stored.
Json get_productie(Ctx&, AppState& state, std::string company_id, std::string order_id) {
  // Both reads below share this connection.
  auto c = state.pool->acquire();
  Json j = production::order_json(production::load_productie_order(*c, company_id, order_id));
  // Starts as an array, so an order with no OUT rows gives "consumed": [] and the key is present
  // in either case.
  Json consumed = Json::array();
  for (const auto& r : production::consumed_of(*c, company_id, order_id))
    consumed.push_back({{"productId", r.product_id}, {"qty", r.qty}, {"value", r.value}});
  j["consumed"] = std::move(consumed);
  return j;
}

Json list_productie(Ctx&, AppState& state, std::string company_id) {
  // nullopt asks for no status filter. The orders are fetched before orders_json starts, so its
  // name lookup takes a connection only afterwards.
  return orders_json(state, company_id, production::list_productie(*state.pool, company_id, std::nullopt));
}

Json list_productie_by_status(Ctx&, AppState& state, std::string company_id, std::string status) {
  // The status is passed on as received, with no check here against the known values.
  return orders_json(state, company_id, production::list_productie(*state.pool, company_id, status));
}

Json cancel_order(Ctx&, AppState& state, std::string company_id, std::string order_id) {
  return production::order_json(production::cancel_order(*state.pool, company_id, order_id));
}

Json produce(Ctx&, AppState& state, std::string company_id, ProduceInput input) {
  return production::order_json(production::produce(*state.pool, company_id, input));
}

// Each name list follows its handler's parameters after Ctx, one name per parameter and in the
// same order. A parameter added to or moved in a handler needs the same change here.
void register_production_commands(CommandTable& t) {
  t.add("create_bom", Mode::Async, create_bom, {"state", "companyId", "input"});
  t.add("update_bom", Mode::Async, update_bom, {"state", "companyId", "bomId", "input"});
  t.add("delete_bom", Mode::Async, delete_bom, {"state", "companyId", "bomId"});
  t.add("get_bom", Mode::Async, get_bom, {"state", "companyId", "bomId"});
  t.add("list_bom", Mode::Async, list_bom, {"state", "companyId"});
  t.add("create_planned_order", Mode::Async, create_planned_order, {"state", "companyId", "input"});
  t.add("execute_order", Mode::Async, execute_order, {"state", "companyId", "orderId"});
  t.add("get_productie", Mode::Async, get_productie, {"state", "companyId", "orderId"});
  t.add("list_productie", Mode::Async, list_productie, {"state", "companyId"});
  t.add("list_productie_by_status", Mode::Async, list_productie_by_status, {"state", "companyId", "status"});
  t.add("cancel_order", Mode::Async, cancel_order, {"state", "companyId", "orderId"});
  t.add("produce", Mode::Async, produce, {"state", "companyId", "input"});
}

}  // namespace

// A namespace-scope object, so its constructor is handed the family name and the function during
// static initialisation, with no explicit call here.
const FamilyRegistrar kProductionFamily("production", register_production_commands);

}  // namespace tavorin::cmd
