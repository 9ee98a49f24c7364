#pragma once
// Production: bills of materials ("rețete") and production orders, planned and
// executed later or produced in one step. An execution issues the components
// of the bill from the order's location and receives the finished good there
// at its full production cost (materials + direct labour + absorbed overhead),
// all through one StockWrite-valued transaction: the order's status, its cost
// columns, the stock rows (doc_type "PRODUCTION", doc_ref = the order id) and
// their STOCK journals commit or roll back together.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"
#include "support/json_args.h"

namespace tavorin::production {

using args::Json;

// ---- records ----------------------------------------------------------------------

struct Bom {
  std::string id, company_id, product_id, name, output_qty;
  std::int64_t active = 1, created_at = 0;
};
struct BomLine {
  std::string id, bom_id, component_product_id, qty;
  std::optional<std::string> um;
  std::int64_t line_no = 0;
};
struct BomWithLines {
  Bom bom;
  std::vector<BomLine> lines;
};
Json bom_json(const Bom& b);
Json bom_line_json(const BomLine& l);
Json bom_with_lines_json(const BomWithLines& b);

struct ProductieOrder {
  std::string id, company_id, bom_id, product_id, gestiune_id, qty_produced, production_date, total_material_cost,
      unit_cost, labour_cost, overhead_cost;
  std::optional<std::string> overhead_fixed, overhead_variable, normal_capacity_qty;
  std::string overhead_absorbed, overhead_unabsorbed, full_cost, full_unit_cost, status;
  std::optional<std::string> notes, planned_date;
  std::int64_t created_at = 0;
  // The order's series and running number in the company, taken when the
  // order is made ("PRD-0001"); the document's number in the books.
  std::optional<std::string> series;
  std::int64_t number = 0;
  std::string full_number() const;
};
Json order_json(const ProductieOrder& o);

// The series production orders are numbered in.
inline constexpr const char* kProductionSeries = "PRD";

// An order may still be executed or cancelled.
bool is_open_status(std::string_view status);

// ---- inputs ------------------------------------------------------------------------

struct BomLineInput {
  std::string component_product_id, qty;
  std::optional<std::string> um;
  std::int64_t line_no = 0;
  static BomLineInput decode(const Json& v);
};
struct BomInput {
  std::string product_id, name, output_qty;
  std::vector<BomLineInput> lines;
  static BomInput decode(const Json& v);
};

struct CreatePlannedOrderInput {
  std::string bom_id, gestiune_id, qty_produced, planned_date;
  std::optional<std::string> production_date, notes, labour_cost, overhead_cost, overhead_fixed, overhead_variable,
      normal_capacity_qty;
  static CreatePlannedOrderInput decode(const Json& v);
};

struct ProduceInput {
  std::string bom_id, gestiune_id, qty_produced, production_date;
  std::optional<std::string> notes, labour_cost, overhead_cost, overhead_fixed, overhead_variable,
      normal_capacity_qty;
  static ProduceInput decode(const Json& v);
};

// ---- operations ----------------------------------------------------------------------

BomWithLines create_bom(db::Pool& pool, const std::string& company_id, const BomInput& in);
BomWithLines update_bom(db::Pool& pool, const std::string& company_id, const std::string& bom_id,
                        const BomInput& in);
void delete_bom(db::Pool& pool, const std::string& company_id, const std::string& bom_id);
BomWithLines load_bom_with_lines(db::Connection& c, std::string_view company_id, std::string_view bom_id);
std::vector<Bom> list_bom(db::Pool& pool, const std::string& company_id);

struct PlannedOrderEstimate {
  std::string estimated_material_cost, labour_cost, overhead_absorbed, overhead_unabsorbed, estimated_full_cost;
};
Json estimate_json(const PlannedOrderEstimate& e);
std::pair<ProductieOrder, PlannedOrderEstimate> create_planned_order(db::Pool& pool, const std::string& company_id,
                                                                     const CreatePlannedOrderInput& in);

ProductieOrder execute_order(db::Pool& pool, const std::string& company_id, const std::string& order_id);
ProductieOrder produce(db::Pool& pool, const std::string& company_id, const ProduceInput& in);
ProductieOrder cancel_order(db::Pool& pool, const std::string& company_id, const std::string& order_id);

ProductieOrder load_productie_order(db::Connection& c, std::string_view company_id, std::string_view order_id);
std::vector<ProductieOrder> list_productie(db::Pool& pool, const std::string& company_id,
                                           const std::optional<std::string>& status);

// What an order issued: its OUT rows in the order written.
struct ConsumedRow {
  std::string product_id, qty, value;
};
std::vector<ConsumedRow> consumed_of(db::Connection& c, std::string_view company_id, std::string_view order_id);

}  // namespace tavorin::production
