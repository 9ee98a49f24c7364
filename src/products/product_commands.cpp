// The product catalogue of a company, its groups, and the ledger accounts of each
// product type. None of these commands writes an audit row or emits an event.
#include "commands/families.h"
#include "products/account_mappings.h"
#include "products/product_groups.h"
#include "products/products.h"
#include "support/search_text.h"

namespace tavorin::cmd {

namespace {

struct ProductGroupInput {
  std::string name;
  static ProductGroupInput decode(const Json& v) {
    args::expect_object(v, "ProductGroupInput");
    return {args::field<std::string>(v, "name")};
  }
};

template <class T>
Json json_list(const std::vector<T>& items) {
  Json out = Json::array();
  for (const auto& i : items) out.push_back(i.to_json());
  return out;
}

Json list_products(Ctx&, AppState& state, std::string company_id, std::optional<std::string> query) {
  support::check_search_text(query);
  return json_list(db::query_products(*state.pool, company_id, query));
}

Json search_products(Ctx&, AppState& state, std::string company_id, std::string query) {
  support::check_search_text(query);
  return json_list(db::query_products(*state.pool, company_id, query));
}

Json get_product(Ctx&, AppState& state, std::string id, std::string company_id) {
  return db::get_product_row(*state.pool, id, company_id).to_json();
}

Json create_product(Ctx&, AppState& state, std::string company_id, db::ProductInput input) {
  return db::insert_product(*state.pool, company_id, input).to_json();
}

Json update_product(Ctx&, AppState& state, std::string id, std::string company_id, db::UpdateProductInput input) {
  return db::update_product(*state.pool, id, company_id, input).to_json();
}

Json delete_product(Ctx&, AppState& state, std::string id, std::string company_id) {
  db::delete_product(*state.pool, id, company_id);
  return nullptr;
}

Json list_product_groups(Ctx&, AppState& state, std::string company_id) {
  return json_list(db::list_product_groups(*state.pool, company_id));
}

Json create_product_group(Ctx&, AppState& state, std::string company_id, ProductGroupInput input) {
  return db::create_product_group(*state.pool, company_id, input.name).to_json();
}

Json delete_product_group(Ctx&, AppState& state, std::string id, std::string company_id) {
  db::delete_product_group(*state.pool, id, company_id);
  return nullptr;
}

Json list_account_mappings(Ctx&, AppState& state, std::string company_id) {
  return json_list(db::list_account_mappings(*state.pool, company_id));
}

Json set_account_mapping(Ctx&, AppState& state, std::string company_id, std::string product_type,
                         db::SetAccountMappingInput input) {
  return db::set_account_mapping(*state.pool, company_id, product_type, input).to_json();
}

Json reset_account_mapping(Ctx&, AppState& state, std::string company_id, std::string product_type) {
  return db::reset_account_mapping(*state.pool, company_id, product_type).to_json();
}

Json resolve_accounts(Ctx&, AppState& state, std::string company_id, std::string product_type) {
  return db::find_account_mapping(*state.pool, company_id, product_type).to_json();
}

}  // namespace

static void register_product_commands(CommandTable& t) {
  t.add("list_products", Mode::Async, list_products, {"state", "companyId", "query"});
  t.add("search_products", Mode::Async, search_products, {"state", "companyId", "query"});
  t.add("get_product", Mode::Async, get_product, {"state", "id", "companyId"});
  t.add("create_product", Mode::Async, create_product, {"state", "companyId", "input"});
  t.add("update_product", Mode::Async, update_product, {"state", "id", "companyId", "input"});
  t.add("delete_product", Mode::Async, delete_product, {"state", "id", "companyId"});
  t.add("list_product_groups", Mode::Async, list_product_groups, {"state", "companyId"});
  t.add("create_product_group", Mode::Async, create_product_group, {"state", "companyId", "input"});
  t.add("delete_product_group", Mode::Async, delete_product_group, {"state", "id", "companyId"});
  t.add("list_account_mappings", Mode::Async, list_account_mappings, {"state", "companyId"});
  t.add("set_account_mapping", Mode::Async, set_account_mapping, {"state", "companyId", "productType", "input"});
  t.add("reset_account_mapping", Mode::Async, reset_account_mapping, {"state", "companyId", "productType"});
  t.add("resolve_accounts", Mode::Async, resolve_accounts, {"state", "companyId", "productType"});
}

const FamilyRegistrar kFamily("products", register_product_commands);

}  // namespace tavorin::cmd
