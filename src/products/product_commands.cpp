// The product catalogue of a company, its groups, and the ledger accounts of each
// product type. None of these commands writes an audit row or emits an event.
#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "commands/families.h"
#include "products/account_mappings.h"
#include "products/product_groups.h"
#include "products/products.h"
#include "stock/opening_stock.h"
#include "stock/stock_reads.h"
#include "stock/stock_write.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/search_text.h"
#include "support/text.h"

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

// The products screen's page: `offset` from 0, `limit` 1 to 500.
Json list_products_paged(Ctx&, AppState& state, std::string company_id, std::optional<std::string> query,
                         std::optional<bool> active_only, std::int64_t offset, std::int64_t limit) {
  support::check_search_text(query);
  if (offset < 0) throw AppError::validation("Poziția paginii nu poate fi negativă.");
  if (limit < 1 || limit > 500) throw AppError::validation("O pagină are între 1 și 500 de rânduri.");
  auto c = state.pool->acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  const auto page = db::query_product_page(*c, company_id, query, active_only.value_or(false), offset, limit);
  tx.commit();
  Json j = Json::object();
  j["items"] = json_list(page.items);
  j["total"] = page.total;
  j["offset"] = offset;
  j["limit"] = limit;
  j["all"] = page.all;
  j["active"] = page.active;
  j["negative"] = json_list(page.negative);
  j["negativeCount"] = page.negative_count;
  return j;
}

// The products that match. Asked with a page's arguments (the pickers): the
// first `limit` (at most 50, 50 when not given) of those of the `kind` the
// form offers ("goods", "finished", "components"; every product when not
// given), and whether more match. Asked with the text alone: every match in
// one array, as the list answers it, which callers of the search before it
// had pages still rely on.
Json search_products(Ctx&, AppState& state, std::string company_id, std::string query,
                     std::optional<std::int64_t> limit, std::optional<std::string> kind) {
  support::check_search_text(query);
  if (!limit && !kind) return json_list(db::query_products(*state.pool, company_id, query));
  db::ProductSearch search;
  search.text = query;
  search.limit = limit.value_or(db::kProductSearchMost);
  if (search.limit < 1 || search.limit > db::kProductSearchMost)
    throw AppError::validation("O căutare arată între 1 și 50 de rânduri.");
  if (kind) {
    constexpr std::pair<std::string_view, db::ProductOffer> kKinds[] = {
        {"goods", db::ProductOffer::Goods},
        {"finished", db::ProductOffer::Finished},
        {"components", db::ProductOffer::Components},
    };
    const auto it = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return k.first == *kind; });
    if (it == std::end(kKinds)) throw AppError::validation("Tip de articole necunoscut: '" + *kind + "'.");
    search.offer = it->second;
  }
  auto c = state.pool->acquire();
  const db::ProductSearchPage page = db::search_products(*c, company_id, search);
  Json j = Json::object();
  j["items"] = json_list(page.items);
  j["more"] = page.more;
  return j;
}

Json get_product(Ctx&, AppState& state, std::string id, std::string company_id) {
  return db::get_product_row(*state.pool, id, company_id).to_json();
}

constexpr const char* kStockField = "Stoc (cantitate)";

// A stock quantity as typed; none for an absent or blank text.
std::optional<support::Decimal> typed_quantity(const std::optional<std::string>& text) {
  if (!text || text::trim(*text).empty()) return std::nullopt;
  const auto q = support::Decimal::parse(text::trim(*text));
  if (!q) throw AppError::validation(std::string(kStockField) + ": valoare numerică invalidă: '" + *text + "'.");
  if (q->is_negative()) throw AppError::validation(std::string(kStockField) + ": cantitatea nu poate fi negativă.");
  return q;
}

// A product's initial quantity is an opening stock receipt, valued at the
// unit cost given with it and booked like any receipt (the stock card, the
// stock account), so the next reception adds to it; never a figure of the
// product alone.
Json create_product(Ctx&, AppState& state, std::string company_id, db::ProductInput input) {
  const auto qty = typed_quantity(input.stock_qty);
  const bool opening = qty && !qty->is_zero();
  if (opening) {
    const std::string type = db::normalize_product_type(input.product_type, input.is_service.value_or(false));
    if (input.is_service.value_or(false) || type == "serviciu")
      throw AppError::validation(std::string(kStockField) + ": un serviciu nu ține stoc.");
    const std::string cost = text::trim(input.stock_unit_cost.value_or(""));
    if (cost.empty())
      throw AppError::validation(
          "Cost unitar stoc inițial: indicați costul unitar al cantității inițiale — stocul intră în contabilitate "
          "la valoarea lui.");
    const auto c = support::Decimal::parse(cost);
    if (!c || c->is_negative())
      throw AppError::validation("Cost unitar stoc inițial: valoare invalidă: '" + cost +
                                 "' — folosiți formatul 12.34, fără semn.");
  }
  db::ProductInput in = input;
  if (opening) in.stock_qty.reset();  // the stock engine writes the figure from the receipt
  return db::with_transaction(*state.pool, [&](db::Connection& c) {
    db::Product p = db::insert_product(c, company_id, in);
    if (!opening) return p.to_json();
    stock::StockWrite w(c);
    stock::StockMovementInput m;
    m.company_id = company_id;
    m.product_id = p.id;
    // Undated, the opening stock stands on the first day of the books, before
    // every movement its card may be given later.
    m.entry_date = input.stock_date && !text::trim(*input.stock_date).empty()
                       ? *input.stock_date
                       : stock::opening_stock_first_day(c, company_id);
    m.qty = text::trim(*input.stock_qty);
    m.unit_cost = text::trim(*input.stock_unit_cost);
    m.doc_type = "STOC_INITIAL";
    m.doc_ref = p.id;
    stock::record_movement(w, m, stock::Dir::In);
    w.finish();
    return db::get_product_row(c, p.id, company_id).to_json();
  });
}

// The stock quantity follows the stock documents: an edit that sends another
// figure than the one held is refused instead of changing the quantity
// without a movement behind it.
Json update_product(Ctx&, AppState& state, std::string id, std::string company_id, db::UpdateProductInput input) {
  return db::with_transaction(*state.pool, [&](db::Connection& c) {
    const db::Product old = db::get_product_row(c, id, company_id);
    if (const auto qty = typed_quantity(input.stock_qty)) {
      const auto held = support::Decimal::parse(text::trim(old.stock_qty.value_or("0")));
      if (!held || *held != *qty)
        throw AppError::validation(std::string(kStockField) +
                                   ": stocul se modifică prin documente de stoc (NIR, consum, inventariere), nu din "
                                   "fișa articolului.");
    }
    input.stock_qty.reset();
    return db::update_product(c, id, company_id, input).to_json();
  });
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
  t.add("list_products_paged", Mode::Async, list_products_paged,
        {"state", "companyId", "query", "activeOnly", "offset", "limit"});
  t.add("search_products", Mode::Async, search_products, {"state", "companyId", "query", "limit", "kind"});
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
