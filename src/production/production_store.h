#pragma once
// The SQL of the production tables: bom, bom_lines, productie_orders. Writes
// run on the caller's transaction.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/document_numbers.h"
#include "db/pool.h"
#include "production/production.h"

namespace tavorin::production::store {

std::optional<Bom> find_bom(db::Connection& c, std::string_view company_id, std::string_view bom_id);
std::vector<BomLine> bom_lines(db::Connection& c, std::string_view bom_id);  // by line_no
std::vector<Bom> list_boms(db::Connection& c, std::string_view company_id);  // by name
void insert_bom(db::Connection& c, const Bom& b);
void insert_bom_line(db::Connection& c, const BomLine& l);
void update_bom_header(db::Connection& c, std::string_view company_id, std::string_view bom_id,
                       std::string_view product_id, std::string_view name, std::string_view output_qty);
void delete_bom_lines(db::Connection& c, std::string_view bom_id);
bool bom_has_orders(db::Connection& c, std::string_view company_id, std::string_view bom_id);
int delete_bom(db::Connection& c, std::string_view company_id, std::string_view bom_id);

std::optional<ProductieOrder> find_order(db::Connection& c, std::string_view company_id, std::string_view order_id);
// Newest production date first, then newest created; a status when given.
std::vector<ProductieOrder> list_orders(db::Connection& c, std::string_view company_id,
                                        const std::optional<std::string>& status);
void insert_order(db::Connection& c, const ProductieOrder& o);
// Moves an open order (planned, draft, in_progress) to `status`; answers
// whether it was open. Only one of concurrent callers wins it.
bool claim_open_order(db::Connection& c, std::string_view company_id, std::string_view order_id,
                      std::string_view status);
// The cost columns of an executed order.
void set_order_costs(db::Connection& c, const ProductieOrder& o);
// The company's next production order number, on the caller's transaction.
db::TakenDocumentNumber take_order_number(db::Connection& c, std::string_view company_id);
// The numbered orders produced in [from, to]: id → "PRD-0001".
std::unordered_map<std::string, std::string> order_numbers(db::Connection& c, std::string_view company_id,
                                                           std::string_view from, std::string_view to);

}  // namespace tavorin::production::store
