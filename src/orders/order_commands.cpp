// The commands of customer orders and of quotes and estimates: creation and
// editing, status, conversion into an invoice, reading, listing and deletion.
#include "commands/families.h"
#include "orders/orders.h"
#include "orders/orders_store.h"

namespace tavorin::cmd {

namespace {

using orders::DocKind;

// The whole argument object of a creation, and the `input` of an edit.
struct CreateOrderArgs {
  orders::OrderInput in;
  static CreateOrderArgs decode(const Json& v) { return {orders::OrderInput::decode_create(v)}; }
};
struct UpdateOrderArgs {
  orders::OrderInput in;
  static UpdateOrderArgs decode(const Json& v) { return {orders::OrderInput::decode_update(v)}; }
};
struct CreateQuoteArgs {
  orders::QuoteInput in;
  static CreateQuoteArgs decode(const Json& v) { return {orders::QuoteInput::decode_create(v)}; }
};
struct UpdateQuoteArgs {
  orders::QuoteInput in;
  static UpdateQuoteArgs decode(const Json& v) { return {orders::QuoteInput::decode_update(v)}; }
};

// ---- orders ----------------------------------------------------------------------------

Json create_order(Ctx&, AppState& state, CreateOrderArgs args) {
  return orders::create_order(*state.pool, args.in).to_json();
}

Json update_order(Ctx&, AppState& state, std::string id, std::string company_id, UpdateOrderArgs input) {
  return orders::update_order(*state.pool, id, company_id, input.in).to_json();
}

Json set_order_status(Ctx&, AppState& state, std::string id, std::string company_id, std::string status) {
  return orders::set_order_status(*state.pool, id, company_id, status).to_json();
}

Json convert_order_to_invoice(Ctx&, AppState& state, std::string company_id, std::string order_id) {
  return db::write_invoice_json(orders::convert_to_invoice(*state.pool, DocKind::Order, company_id, order_id));
}

JsonReply list_orders(Ctx&, AppState& state, std::string company_id) {
  auto c = state.pool->acquire();
  return {orders::store::list_orders_json(*c, company_id)};
}

Json get_order(Ctx&, AppState& state, std::string id, std::string company_id) {
  const auto d = orders::fetch_order_with_lines(*state.pool, id, company_id);
  Json lines = Json::array();
  for (const auto& l : d.lines) lines.push_back(l.to_json());
  Json out = Json::object();
  out["order"] = d.order.to_json();
  out["lines"] = std::move(lines);
  return out;
}

Json delete_order(Ctx&, AppState& state, std::string id, std::string company_id) {
  orders::delete_document(*state.pool, DocKind::Order, id, company_id);
  return nullptr;
}

// ---- quotes and estimates --------------------------------------------------------------

Json create_quote(Ctx&, AppState& state, CreateQuoteArgs args) {
  return orders::create_quote(*state.pool, args.in).to_json();
}

Json update_quote(Ctx&, AppState& state, std::string id, std::string company_id, UpdateQuoteArgs input) {
  return orders::update_quote(*state.pool, id, company_id, input.in).to_json();
}

Json set_quote_status(Ctx&, AppState& state, std::string id, std::string company_id, std::string status) {
  return orders::set_quote_status(*state.pool, id, company_id, status).to_json();
}

Json convert_quote_to_invoice(Ctx&, AppState& state, std::string company_id, std::string quote_id) {
  return db::write_invoice_json(orders::convert_to_invoice(*state.pool, DocKind::Quote, company_id, quote_id));
}

JsonReply list_quotes(Ctx&, AppState& state, std::string company_id) {
  auto c = state.pool->acquire();
  return {orders::store::list_quotes_json(*c, company_id)};
}

Json get_quote(Ctx&, AppState& state, std::string id, std::string company_id) {
  const auto d = orders::fetch_quote_with_lines(*state.pool, id, company_id);
  Json lines = Json::array();
  for (const auto& l : d.lines) lines.push_back(l.to_json());
  Json out = Json::object();
  out["quote"] = d.quote.to_json();
  out["lines"] = std::move(lines);
  return out;
}

Json delete_quote(Ctx&, AppState& state, std::string id, std::string company_id) {
  orders::delete_document(*state.pool, DocKind::Quote, id, company_id);
  return nullptr;
}

void register_order_commands(CommandTable& t) {
  t.add("create_order", Mode::Async, create_order, {"state", "args"});
  t.add("update_order", Mode::Async, update_order, {"state", "id", "companyId", "input"});
  t.add("set_order_status", Mode::Async, set_order_status, {"state", "id", "companyId", "status"});
  t.add("convert_order_to_invoice", Mode::Async, convert_order_to_invoice, {"state", "companyId", "orderId"});
  t.add("list_orders", Mode::Async, list_orders, {"state", "companyId"});
  t.add("get_order", Mode::Async, get_order, {"state", "id", "companyId"});
  t.add("delete_order", Mode::Async, delete_order, {"state", "id", "companyId"});
  t.add("create_quote", Mode::Async, create_quote, {"state", "args"});
  t.add("update_quote", Mode::Async, update_quote, {"state", "id", "companyId", "input"});
  t.add("set_quote_status", Mode::Async, set_quote_status, {"state", "id", "companyId", "status"});
  t.add("convert_quote_to_invoice", Mode::Async, convert_quote_to_invoice, {"state", "companyId", "quoteId"});
  t.add("list_quotes", Mode::Async, list_quotes, {"state", "companyId"});
  t.add("get_quote", Mode::Async, get_quote, {"state", "id", "companyId"});
  t.add("delete_quote", Mode::Async, delete_quote, {"state", "id", "companyId"});
}

}  // namespace

const FamilyRegistrar kOrdersFamily("orders", register_order_commands);

}  // namespace tavorin::cmd
