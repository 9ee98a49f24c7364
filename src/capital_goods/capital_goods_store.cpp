/*
 * Reads and writes the two tables of the register, capital_goods and capital_good_adjustments, and
 * totals a company's adjustments over a range of periods. The queries that answer whole rows share
 * one reader per table, which fills the struct by column name. Each write first demands an open
 * transaction, so that the caller can commit rows and ledger notes together. Lookups by id also
 * filter on the company, so an id from another company's books matches nothing. Values are stored
 * as given; their rules are checked by the callers.
 */
#include "capital_goods/capital_goods_store.h"

#include "capital_goods/capital_good_reads.h"
#include "db/row.h"
#include "support/decimal.h"

namespace tavorin::capital_goods {

namespace {

// Columns are found by name, so their order in the table does not matter to SELECT *. A NULL
// percentage reads as 100, the same full deduction a call gets when it leaves the field out.
CapitalGood read_good(const db::Statement& st) {
  db::NamedRow r(st);
  CapitalGood g;
  g.id = r.text("id");
  g.company_id = r.text("company_id");
  g.asset_id = r.opt_text("asset_id");
  g.description = r.text("description");
  g.kind = r.text("kind");
  g.acquisition_date = r.text("acquisition_date");
  g.base_value = r.text("base_value");
  g.vat_deducted = r.text("vat_deducted");
  g.adjustment_years = r.integer("adjustment_years");
  g.initial_deduction_pct = r.opt_real("initial_deduction_pct").value_or(100);
  g.status = r.text("status");
  g.disposed_date = r.opt_text("disposed_date");
  g.notes = r.opt_text("notes");
  g.created_at = r.integer("created_at");
  g.updated_at = r.integer("updated_at");
  return g;
}

// A NULL percentage reads as 0 here, not as the 100 of a good.
Adjustment read_adjustment(const db::Statement& st) {
  db::NamedRow r(st);
  Adjustment a;
  a.id = r.text("id");
  a.company_id = r.text("company_id");
  a.capital_good_id = r.text("capital_good_id");
  a.year = r.integer("year");
  a.new_deduction_pct = r.opt_real("new_deduction_pct").value_or(0);
  a.adjustment_amount = r.text("adjustment_amount");
  a.period = r.text("period");
  a.posted = r.flag("posted");
  a.notes = r.opt_text("notes");
  a.created_at = r.integer("created_at");
  return a;
}

}  // namespace

namespace store {

// The status is fixed to 'active' and ?12 fills both timestamps, so the status, updated_at and
// disposed_date of g are not written.
void insert_good(db::Connection& c, const CapitalGood& g) {
  db::require_transaction(c, "insert_capital_good");
  auto st = c.cached(
      "INSERT INTO capital_goods (id, company_id, asset_id, description, kind, acquisition_date, base_value, "
      "vat_deducted, adjustment_years, initial_deduction_pct, status, notes, created_at, updated_at) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,'active',?11,?12,?12)");
  st.bind(1, g.id).bind(2, g.company_id).bind(3, g.asset_id).bind(4, g.description).bind(5, g.kind);
  st.bind(6, g.acquisition_date).bind(7, g.base_value).bind(8, g.vat_deducted).bind(9, g.adjustment_years);
  st.bind(10, g.initial_deduction_pct).bind(11, g.notes).bind(12, g.created_at);
  st.run();
}

// Empty both for an unknown id and for a good of another company; callers cannot tell the two
// apart and answer "not found" for either.
std::optional<CapitalGood> load_good(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached("SELECT * FROM capital_goods WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  return db::first_row(st, read_good);
}

// Dates are compared as text, which is calendar order for AAAA-LL-ZZ. Goods acquired on the same
// day come newest entry first, and rowid settles those created at the same moment.
std::vector<CapitalGood> list_goods(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(
      "SELECT * FROM capital_goods WHERE company_id=?1 ORDER BY acquisition_date DESC, created_at DESC, rowid DESC");
  st.bind(1, company_id);
  return db::all_rows(st, read_good);
}

int delete_good(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_capital_good");
  auto st = c.cached("DELETE FROM capital_goods WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  st.run();
  return static_cast<int>(c.changes());
}

// Ordered by year, so when several months are locked, delete_good names the one met at the lowest
// year.
std::vector<std::string> adjustment_ids(db::Connection& c, std::string_view good_id, std::string_view company_id) {
  auto st = c.cached("SELECT id FROM capital_good_adjustments WHERE capital_good_id=?1 AND company_id=?2 ORDER BY year");
  st.bind(1, good_id).bind(2, company_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

// The conflict target needs a unique index on exactly (company_id, capital_good_id, year); SQLite
// refuses the statement without one. If year 2 is recorded at 60 and then at 80, the second call
// changes the existing row and its own id and creation time are dropped.
void upsert_adjustment(db::Connection& c, const Adjustment& a) {
  db::require_transaction(c, "upsert_capital_good_adjustment");
  auto st = c.cached(
      "INSERT INTO capital_good_adjustments (id, company_id, capital_good_id, year, new_deduction_pct, "
      "adjustment_amount, period, posted, notes, created_at) VALUES (?1,?2,?3,?4,?5,?6,?7,0,?8,?9) "
      "ON CONFLICT(company_id, capital_good_id, year) DO UPDATE SET new_deduction_pct=excluded.new_deduction_pct, "
      "adjustment_amount=excluded.adjustment_amount, period=excluded.period, notes=excluded.notes");
  st.bind(1, a.id).bind(2, a.company_id).bind(3, a.capital_good_id).bind(4, a.year).bind(5, a.new_deduction_pct);
  st.bind(6, a.adjustment_amount).bind(7, a.period).bind(8, a.notes).bind(9, a.created_at);
  st.run();
}

// Takes the company before the good, the reverse of list_adjustments and adjustment_ids. Both are
// string views, so swapped arguments still compile and simply match no row.
std::optional<Adjustment> load_adjustment(db::Connection& c, std::string_view company_id, std::string_view good_id,
                                          std::int64_t year) {
  auto st = c.cached("SELECT * FROM capital_good_adjustments WHERE company_id=?1 AND capital_good_id=?2 AND year=?3");
  st.bind(1, company_id).bind(2, good_id).bind(3, year);
  return db::first_row(st, read_adjustment);
}

void set_adjustment_posted(db::Connection& c, std::string_view id, std::string_view company_id, bool posted) {
  db::require_transaction(c, "set_capital_good_adjustment_posted");
  auto st = c.cached("UPDATE capital_good_adjustments SET posted=?3 WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id).bind(3, static_cast<std::int64_t>(posted ? 1 : 0));
  st.run();
}

std::vector<Adjustment> list_adjustments(db::Connection& c, std::string_view good_id, std::string_view company_id) {
  auto st = c.cached("SELECT * FROM capital_good_adjustments WHERE capital_good_id=?1 AND company_id=?2 ORDER BY year");
  st.bind(1, good_id).bind(2, company_id);
  return db::all_rows(st, read_adjustment);
}

}  // namespace store

// Both ends are included and compared as text, which follows month order for zero-padded AAAA-LL:
// "2024-12" sorts before "2025-01". Rows count whether or not they are posted, and clawbacks
// offset extra deductions.
std::int64_t sum_capital_good_adjustments(db::Connection& conn, std::string_view company_id, std::string_view first,
                                          std::string_view last) {
  auto st = conn.cached(
      "SELECT adjustment_amount FROM capital_good_adjustments WHERE company_id=?1 AND period >= ?2 AND period <= ?3");
  st.bind(1, company_id).bind(2, first).bind(3, last);
  support::Decimal sum;
  try {
    while (st.step())
      if (auto d = support::Decimal::parse(db::text_or_empty(st, 0))) sum += *d;
    // Only the total is rounded: 10.40 + 10.40 is 20.80 and answers 21, where rounding each row
    // would give 20.
    return sum.round_dp(0).to_int64().value_or(0);
  } catch (const support::DecimalOverflow&) {
    return 0;
  }
}

}  // namespace tavorin::capital_goods
