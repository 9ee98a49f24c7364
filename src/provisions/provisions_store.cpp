/*
 * Turns provisions rows into Provision values and back, with one row reader shared by the single
 * and list queries. A row is inserted as active and can move once to reversed. Loading, listing,
 * reversing and deleting all filter on the company, so an id of another company simply matches
 * nothing. The writers first require an open transaction; the reads do not.
 */
#include "provisions/provisions_store.h"

#include "db/row.h"

namespace tavorin::provisions::store {

namespace {

// Columns are fetched by name, which lets the queries use SELECT * whatever the column order; a
// renamed column must be changed here too.
Provision read_row(const db::Statement& st) {
  db::NamedRow r(st);
  Provision p;
  p.id = r.text("id");
  p.company_id = r.text("company_id");
  p.account_15x = r.text("account_15x");
  p.description = r.text("description");
  p.amount = r.text("amount");
  p.probability = r.opt_text("probability");
  p.expected_settlement = r.opt_text("expected_settlement");
  p.deductible = r.flag("deductible");
  p.status = r.text("status");
  p.created_period = r.text("created_period");
  p.reversed_period = r.opt_text("reversed_period");
  p.notes = r.opt_text("notes");
  p.created_at = r.integer("created_at");
  p.updated_at = r.integer("updated_at");
  return p;
}

}  // namespace

// p.status, p.reversed_period and p.updated_at are ignored: the status is the literal 'active',
// and ?11 fills both timestamps from created_at.
void insert_provision(db::Connection& c, const Provision& p) {
  db::require_transaction(c, "insert_provision");
  auto st = c.cached(
      "INSERT INTO provisions (id, company_id, account_15x, description, amount, probability, expected_settlement, "
      "deductible, status, created_period, notes, created_at, updated_at) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7,?8,'active',?9,?10,?11,?11)");
  st.bind(1, p.id).bind(2, p.company_id).bind(3, p.account_15x).bind(4, p.description).bind(5, p.amount);
  st.bind(6, p.probability).bind(7, p.expected_settlement).bind(8, p.deductible ? 1 : 0);
  st.bind(9, p.created_period).bind(10, p.notes).bind(11, p.created_at);
  st.run();
}

std::optional<Provision> load_provision(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached("SELECT * FROM provisions WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  return db::first_row(st, read_row);
}

std::vector<Provision> list_provisions(db::Connection& c, std::string_view company_id) {
  // Within a period the newest comes first; rowid settles rows with an equal created_at, so their
  // order stays stable between calls.
  auto st = c.cached(
      "SELECT * FROM provisions WHERE company_id=?1 ORDER BY created_period DESC, created_at DESC, rowid DESC");
  st.bind(1, company_id);
  return db::all_rows(st, read_row);
}

bool mark_reversed(db::Connection& c, std::string_view id, std::string_view company_id, std::string_view period,
                   std::int64_t now) {
  db::require_transaction(c, "mark_provision_reversed");
  // The status condition makes a second call change no row, so the first reversed_period is kept.
  auto st = c.cached(
      "UPDATE provisions SET status='reversed', reversed_period=?3, updated_at=?4 WHERE id=?1 AND company_id=?2 AND "
      "status='active'");
  st.bind(1, id).bind(2, company_id).bind(3, period).bind(4, now);
  st.run();
  // The count belongs to the connection's latest write, so it must be read before another
  // statement runs.
  return c.changes() > 0;
}

int delete_provision(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_provision");
  auto st = c.cached("DELETE FROM provisions WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  st.run();
  return static_cast<int>(c.changes());
}

}  // namespace tavorin::provisions::store
