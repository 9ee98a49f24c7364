#pragma once
// Stock movement documents kept for the audit file (MovementOfGoods): a
// header and its lines, stored as sent once checked; they write no stock row
// and no journal.
#include <optional>
#include <string>
#include <vector>

#include "db/pool.h"
#include "stock/stock_store.h"

namespace tavorin::stock {

struct MovementLineInput {
  std::optional<std::string> product_id;
  std::string product_code;
  std::optional<std::string> account_id, customer_id, supplier_id;
  std::string quantity;
  std::optional<std::string> unit_of_measure, uom_conv_factor, book_value;
  std::string movement_subtype;
  std::optional<std::string> comments;
  static MovementLineInput decode(const Json& v);
};

struct MovementDocInput {
  std::string movement_ref, movement_date;
  std::optional<std::string> posting_date;
  std::string movement_type;
  std::optional<std::string> direction, document_type, document_number, source_type, source_id, notes;
  std::vector<MovementLineInput> lines;
  static MovementDocInput decode(const Json& v);
};

store::Movement create_stock_movement(db::Pool& pool, const std::string& company_id, const MovementDocInput& in);
std::vector<store::Movement> list_stock_movements(db::Pool& pool, const std::string& company_id,
                                                  const std::string& from, const std::string& to);
void delete_stock_movement(db::Pool& pool, const std::string& id, const std::string& company_id);

}  // namespace tavorin::stock
