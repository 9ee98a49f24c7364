/*
 * Reads and writes bills of materials, their lines and production orders in SQLite through cached
 * statements. The shared column lists are paired with row readers that look columns up by name,
 * and the finders and listers add their own WHERE and ORDER BY to them. Writers start with
 * require_transaction, so the caller opens and ends the transaction and can join several writes in
 * it, such as taking a number and inserting the order that carries it. Decimal values pass through
 * as text, with no arithmetic done on them here.
 */
#include "production/production_store.h"

#include "db/document_numbers.h"
#include "db/row.h"

namespace tavorin::production::store {

namespace {

// Ends in a space so that a WHERE clause can be appended directly. A column added here also needs
// its line in read_bom, which looks columns up by name.
constexpr const char* kBomColumns = "SELECT id, company_id, product_id, name, output_qty, active, created_at FROM bom ";

Bom read_bom(const db::Statement& st) {
  db::NamedRow r(st);
  Bom b;
  b.id = r.text("id");
  b.company_id = r.text("company_id");
  b.product_id = r.text("product_id");
  b.name = r.text("name");
  b.output_qty = r.text("output_qty");
  b.active = r.integer("active");
  b.created_at = r.integer("created_at");
  return b;
}

// Rows written before the full-cost columns read with their defaults.
constexpr const char* kOrderColumns =
    "SELECT id, company_id, bom_id, product_id, gestiune_id, qty_produced, production_date, total_material_cost, "
    "unit_cost, COALESCE(labour_cost,'0') as labour_cost, COALESCE(overhead_cost,'0') as overhead_cost, "
    "overhead_fixed, overhead_variable, normal_capacity_qty, COALESCE(overhead_absorbed,'0') as overhead_absorbed, "
    "COALESCE(overhead_unabsorbed,'0') as overhead_unabsorbed, COALESCE(full_cost, total_material_cost) as "
    "full_cost, COALESCE(full_unit_cost, unit_cost) as full_unit_cost, status, notes, planned_date, created_at, "
    "series, COALESCE(number, 0) AS number FROM productie_orders ";

// Overhead_fixed, overhead_variable and normal_capacity_qty stay optional while the other cost
// columns get defaults. The difference matters to compute_overhead_absorption: with both parts
// absent it absorbs the total overhead, whereas a fixed part of '0' would select the fixed branch
// and leave that total out. An order without a number reads as number 0.
ProductieOrder read_order(const db::Statement& st) {
  db::NamedRow r(st);
  ProductieOrder o;
  o.id = r.text("id");
  o.company_id = r.text("company_id");
  o.bom_id = r.text("bom_id");
  o.product_id = r.text("product_id");
  o.gestiune_id = r.text("gestiune_id");
  o.qty_produced = r.text("qty_produced");
  o.production_date = r.text("production_date");
  o.total_material_cost = r.text("total_material_cost");
  o.unit_cost = r.text("unit_cost");
  o.labour_cost = r.text("labour_cost");
  o.overhead_cost = r.text("overhead_cost");
  o.overhead_fixed = r.opt_text("overhead_fixed");
  o.overhead_variable = r.opt_text("overhead_variable");
  o.normal_capacity_qty = r.opt_text("normal_capacity_qty");
  o.overhead_absorbed = r.text("overhead_absorbed");
  o.overhead_unabsorbed = r.text("overhead_unabsorbed");
  o.full_cost = r.text("full_cost");
  o.full_unit_cost = r.text("full_unit_cost");
  o.status = r.text("status");
  o.notes = r.opt_text("notes");
  o.planned_date = r.opt_text("planned_date");
  o.created_at = r.integer("created_at");
  o.series = r.opt_text("series");
  o.number = r.integer("number");
  return o;
}

BomLine read_bom_line(const db::Statement& st) {
  db::NamedRow r(st);
  BomLine l;
  l.id = r.text("id");
  l.bom_id = r.text("bom_id");
  l.component_product_id = r.text("component_product_id");
  l.qty = r.text("qty");
  l.um = r.opt_text("um");
  l.line_no = r.integer("line_no");
  return l;
}

}  // namespace

// The company is part of the key, so a bill of another company reads as absent, just like an
// unknown id.
std::optional<Bom> find_bom(db::Connection& c, std::string_view company_id, std::string_view bom_id) {
  auto st = c.cached(std::string(kBomColumns) + "WHERE id=?1 AND company_id=?2");
  st.bind(1, bom_id).bind(2, company_id);
  return db::first_row(st, read_bom);
}

// Lines are selected by the bill's id alone, so a caller that must respect company boundaries
// checks the bill first, for example with find_bom. Rowid settles the order of lines that share a
// line_no.
std::vector<BomLine> bom_lines(db::Connection& c, std::string_view bom_id) {
  auto st = c.cached(
      "SELECT id, bom_id, component_product_id, qty, um, line_no FROM bom_lines WHERE bom_id=?1 "
      "ORDER BY line_no, rowid");
  st.bind(1, bom_id);
  return db::all_rows(st, read_bom_line);
}

std::vector<Bom> list_boms(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(std::string(kBomColumns) + "WHERE company_id=?1 ORDER BY name, created_at, rowid");
  st.bind(1, company_id);
  return db::all_rows(st, read_bom);
}

// A new bill is written as active: the 1 stands in the SQL and b.active is not read. Lines are
// separate rows, added with insert_bom_line in the same transaction if the bill is to appear
// complete.
void insert_bom(db::Connection& c, const Bom& b) {
  db::require_transaction(c, "insert_bom");
  auto st = c.cached(
      "INSERT INTO bom (id, company_id, product_id, name, output_qty, active, created_at) "
      "VALUES (?1,?2,?3,?4,?5,1,?6)");
  st.bind(1, b.id).bind(2, b.company_id).bind(3, b.product_id).bind(4, b.name).bind(5, b.output_qty);
  st.bind(6, b.created_at);
  st.run();
}

void insert_bom_line(db::Connection& c, const BomLine& l) {
  db::require_transaction(c, "insert_bom_line");
  auto st = c.cached(
      "INSERT INTO bom_lines (id, bom_id, component_product_id, qty, um, line_no) VALUES (?1,?2,?3,?4,?5,?6)");
  st.bind(1, l.id).bind(2, l.bom_id).bind(3, l.component_product_id).bind(4, l.qty).bind(5, l.um);
  st.bind(6, l.line_no);
  st.run();
}

// Changes the product, name and output quantity and leaves active, created_at and the lines as
// they are. An id that does not belong to the company updates no row and is not reported.
void update_bom_header(db::Connection& c, std::string_view company_id, std::string_view bom_id,
                       std::string_view product_id, std::string_view name, std::string_view output_qty) {
  db::require_transaction(c, "update_bom_header");
  auto st = c.cached("UPDATE bom SET product_id=?3, name=?4, output_qty=?5 WHERE id=?1 AND company_id=?2");
  st.bind(1, bom_id).bind(2, company_id).bind(3, product_id).bind(4, name).bind(5, output_qty);
  st.run();
}

// Empties the bill but keeps its header, so the lines can be written anew. Run in one transaction
// with the following inserts, a failure among them brings the old lines back on rollback.
void delete_bom_lines(db::Connection& c, std::string_view bom_id) {
  db::require_transaction(c, "delete_bom_lines");
  auto st = c.cached("DELETE FROM bom_lines WHERE bom_id=?1");
  st.bind(1, bom_id);
  st.run();
}

// One matching order is enough, hence LIMIT 1; the order's status plays no part in the answer.
bool bom_has_orders(db::Connection& c, std::string_view company_id, std::string_view bom_id) {
  auto st = c.cached("SELECT id FROM productie_orders WHERE company_id=?1 AND bom_id=?2 LIMIT 1");
  st.bind(1, company_id).bind(2, bom_id);
  return st.step();
}

// Returns the number of rows removed, so 0 tells the caller that the company has no such bill. It
// does not look for orders that refer to the bill; bom_has_orders answers that separately.
int delete_bom(db::Connection& c, std::string_view company_id, std::string_view bom_id) {
  db::require_transaction(c, "delete_bom");
  auto st = c.cached("DELETE FROM bom WHERE id=?1 AND company_id=?2");
  st.bind(1, bom_id).bind(2, company_id);
  return st.run();
}

std::optional<ProductieOrder> find_order(db::Connection& c, std::string_view company_id, std::string_view order_id) {
  auto st = c.cached(std::string(kOrderColumns) + "WHERE id=?1 AND company_id=?2");
  st.bind(1, order_id).bind(2, company_id);
  return db::first_row(st, read_order);
}

std::vector<ProductieOrder> list_orders(db::Connection& c, std::string_view company_id,
                                        const std::optional<std::string>& status) {
  // There are two SQL texts because the filtered one has a second parameter. The status is
  // therefore bound under the same condition, since binding ?2 on the shorter statement would be
  // out of range. Rowid as the last sort key keeps orders with equal dates in a fixed sequence.
  auto st = status ? c.cached(std::string(kOrderColumns) +
                              "WHERE company_id=?1 AND status=?2 ORDER BY production_date DESC, created_at DESC, "
                              "rowid DESC")
                   : c.cached(std::string(kOrderColumns) +
                              "WHERE company_id=?1 ORDER BY production_date DESC, created_at DESC, rowid DESC");
  st.bind(1, company_id);
  if (status) st.bind(2, *status);
  return db::all_rows(st, read_order);
}

// Stores the order exactly as filled in by the caller, including its number, status and computed
// costs. The column list, the 24 placeholders and the bind indexes must stay in step: a column
// inserted in the middle shifts all the indexes after it.
void insert_order(db::Connection& c, const ProductieOrder& o) {
  db::require_transaction(c, "insert_order");
  auto st = c.cached(
      "INSERT INTO productie_orders (id, company_id, bom_id, product_id, gestiune_id, qty_produced, "
      "production_date, total_material_cost, unit_cost, labour_cost, overhead_cost, overhead_fixed, "
      "overhead_variable, normal_capacity_qty, overhead_absorbed, overhead_unabsorbed, full_cost, full_unit_cost, "
      "status, notes, planned_date, created_at, series, number) "
      "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,?24)");
  st.bind(1, o.id).bind(2, o.company_id).bind(3, o.bom_id).bind(4, o.product_id).bind(5, o.gestiune_id);
  st.bind(6, o.qty_produced).bind(7, o.production_date).bind(8, o.total_material_cost).bind(9, o.unit_cost);
  st.bind(10, o.labour_cost).bind(11, o.overhead_cost).bind(12, o.overhead_fixed).bind(13, o.overhead_variable);
  st.bind(14, o.normal_capacity_qty).bind(15, o.overhead_absorbed).bind(16, o.overhead_unabsorbed);
  st.bind(17, o.full_cost).bind(18, o.full_unit_cost).bind(19, o.status).bind(20, o.notes);
  st.bind(21, o.planned_date).bind(22, o.created_at).bind(23, o.series).bind(24, o.number);
  st.run();
}

// Taking the number inside the caller's transaction ties it to the order it is meant for: if the
// insert fails and the transaction rolls back, the counter goes back with it.
db::TakenDocumentNumber take_order_number(db::Connection& c, std::string_view company_id) {
  db::require_transaction(c, "take_order_number");
  return db::take_document_number(c, company_id, db::DocumentCounter::ProductionOrder);
}

// Both date bounds are inclusive and compared as stored text, so from and to must be written in
// the same sortable form as production_date. Orders whose number is null are left out, so a
// missing key means there is no number to show.
std::unordered_map<std::string, std::string> order_numbers(db::Connection& c, std::string_view company_id,
                                                           std::string_view from, std::string_view to) {
  auto st = c.cached(
      "SELECT id, series, COALESCE(number, 0) FROM productie_orders WHERE company_id = ?1 AND production_date >= ?2 "
      "AND production_date <= ?3 AND number IS NOT NULL");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::unordered_map<std::string, std::string> out;
  while (st.step()) {
    // A blank order carrying just the series and number is enough to let full_number() format
    // them, which keeps the format in one place.
    ProductieOrder o;
    o.series = st.opt_text(1);
    o.number = st.get_int(2);
    out.emplace(st.get_text(0), o.full_number());
  }
  return out;
}

// The test for an open status and the change are one UPDATE, so no other writer can step in
// between them. If the target is outside the three open statuses, the first call changes one row
// and answers true, while a second finds the status no longer listed and answers false. If the
// target is itself one of the three, a repeated call succeeds again. An unknown id or another
// company's order also answers false.
bool claim_open_order(db::Connection& c, std::string_view company_id, std::string_view order_id,
                      std::string_view status) {
  db::require_transaction(c, "claim_open_order");
  auto st = c.cached(
      "UPDATE productie_orders SET status=?3 WHERE id=?1 AND company_id=?2 AND "
      "status IN ('planned','draft','in_progress')");
  st.bind(1, order_id).bind(2, company_id).bind(3, status);
  return st.run() > 0;
}

// Writes the computed amounts and leaves overhead_fixed, overhead_variable and normal_capacity_qty
// as entered, so the inputs of the absorption remain on the order. The caller fills in id and
// company_id as well as the costs; if they match no row, nothing is written and nothing is
// reported.
void set_order_costs(db::Connection& c, const ProductieOrder& o) {
  db::require_transaction(c, "set_order_costs");
  auto st = c.cached(
      "UPDATE productie_orders SET total_material_cost=?2, unit_cost=?3, labour_cost=?4, overhead_cost=?5, "
      "overhead_absorbed=?6, overhead_unabsorbed=?7, full_cost=?8, full_unit_cost=?9 WHERE id=?1 AND "
      "company_id=?10");
  st.bind(1, o.id).bind(2, o.total_material_cost).bind(3, o.unit_cost).bind(4, o.labour_cost);
  st.bind(5, o.overhead_cost).bind(6, o.overhead_absorbed).bind(7, o.overhead_unabsorbed).bind(8, o.full_cost);
  st.bind(9, o.full_unit_cost).bind(10, o.company_id);
  st.run();
}

}  // namespace tavorin::production::store
