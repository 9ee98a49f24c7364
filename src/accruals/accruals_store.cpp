/*
 * Maps Accrual values to rows of the accruals table and back. Both selects hand their rows to one
 * reader, so a single accrual and a list are filled the same way. Reads and the delete filter on
 * the company id as well as their other keys, and the two writes check for an open transaction
 * before they prepare a statement.
 */
#include "accruals/accruals_store.h"

#include "db/row.h"

namespace tavorin::accruals::store {

namespace {

// Columns are fetched by name, so SELECT * does not depend on their order in the table. The total
// stays text here; no decimal is parsed.
Accrual read_accrual_row(const db::Statement& st) {
  db::NamedRow r(st);
  Accrual a;
  a.id = r.text("id");
  a.company_id = r.text("company_id");
  a.kind = r.text("kind");
  a.description = r.text("description");
  a.counter_acct = r.text("counter_acct");
  a.total_amount = r.text("total_amount");
  a.start_period = r.text("start_period");
  a.months = r.integer("months");
  a.notes = r.opt_text("notes");
  a.created_at = r.integer("created_at");
  a.updated_at = r.integer("updated_at");
  return a;
}

}  // namespace

void insert_accrual(db::Connection& c, const Accrual& a) {
  db::require_transaction(c, "insert_accrual");
  // ?10 fills both created_at and updated_at, so a new row starts with the two equal and
  // a.updated_at is not read: created_at 1000 stores 1000 twice.
  auto st = c.cached(
      "INSERT INTO accruals (id, company_id, kind, description, counter_acct, total_amount, start_period, months, "
      "notes, created_at, updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?10)");
  st.bind(1, a.id).bind(2, a.company_id).bind(3, a.kind).bind(4, a.description).bind(5, a.counter_acct);
  st.bind(6, a.total_amount).bind(7, a.start_period).bind(8, a.months).bind(9, a.notes).bind(10, a.created_at);
  st.run();
}

std::optional<Accrual> load_accrual(db::Connection& c, std::string_view id, std::string_view company_id) {
  // An id that belongs to another company finds no row, exactly like an unknown id.
  auto st = c.cached("SELECT * FROM accruals WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  return db::first_row(st, read_accrual_row);
}

std::vector<Accrual> load_company_accruals(db::Connection& c, std::string_view company_id) {
  // rowid settles ties between accruals with equal start_period and created_at, the higher rowid
  // first.
  auto st = c.cached(
      "SELECT * FROM accruals WHERE company_id=?1 ORDER BY start_period DESC, created_at DESC, rowid DESC");
  st.bind(1, company_id);
  return db::all_rows(st, read_accrual_row);
}

int delete_accrual(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_accrual");
  auto st = c.cached("DELETE FROM accruals WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  st.run();
  // Read straight after run(), since a later write on this connection would replace the count; 0
  // means the id and company matched no row.
  return static_cast<int>(c.changes());
}

}  // namespace tavorin::accruals::store
