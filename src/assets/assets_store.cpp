/*
 * Turns rows of the fixed-asset tables into structs and back, leaving the accounting rules to the
 * callers. Most reads build a SELECT from a shared column list, and a read_ function then decodes
 * each row by column name, collected by all() or db::first_row. The writes call
 * db::require_transaction before touching the database, so a caller can group several of them and
 * commit or roll back the lot. Apart from find_asset, the reads, updates and deletes filter on
 * company_id, so an id of another company matches nothing. Dates and months are compared and
 * sorted as text, which gives the order of time only while they are written year first and
 * zero-padded.
 */
#include "assets/assets_store.h"

#include "db/row.h"
#include "support/decimal.h"

namespace tavorin::assets::store {

namespace {

// Reading goes by name, but insert_asset fills its VALUES by position against this list. Moving or
// adding a column here means renumbering the insert as well, and update_asset spells out its own
// columns.
constexpr const char* kAssetColumns =
    "id, company_id, asset_code, account_id, description, valuation_class, supplier_id, supplier_name, "
    "date_of_acquisition, start_up_date, acquisition_cost, life_months, depreciation_method, depreciation_pct, "
    "disposal_date, active, created_at, updated_at, fiscal_method, is_new, subgroup, acquisition_source, "
    "received_invoice_id, received_line_position";

// Used by the SELECTs alone. upsert_depreciation_row names its columns itself, so a new column has
// to be added in both places and in read_depreciation.
constexpr const char* kDepreciationColumns =
    "id, company_id, asset_id, period, amount, accumulated, book_value, expense_acct, amort_acct, created_at";

// insert_revaluation binds ?1 to ?14 in exactly this order, so the list and the binds must change
// together.
constexpr const char* kRevaluationColumns =
    "id, company_id, asset_id, revaluation_date, fair_value, prior_net_value, prior_cost, prior_accumulated, "
    "surplus_or_deficit, reserve_movement, income_amount, expense_amount, method, created_at";

// Read by column name with the storage classes checked: a row that does not
// decode is a database fault, not an asset with blanks.
FixedAsset read_asset(const db::Statement& st) {
  const db::NamedRow row(st);
  FixedAsset a;
  a.id = row.text("id");
  a.company_id = row.text("company_id");
  a.asset_code = row.text("asset_code");
  a.account_id = row.text("account_id");
  a.description = row.text("description");
  a.valuation_class = row.text("valuation_class");
  a.supplier_id = row.text("supplier_id");
  a.supplier_name = row.text("supplier_name");
  a.date_of_acquisition = row.text("date_of_acquisition");
  a.start_up_date = row.text("start_up_date");
  // Amounts stay the text they are stored as. Nothing is parsed or rounded on the way in or out,
  // so a card that is read and written back keeps its figures digit for digit.
  a.acquisition_cost = row.text("acquisition_cost");
  a.life_months = row.integer("life_months");
  a.depreciation_method = row.text("depreciation_method");
  a.depreciation_pct = row.text("depreciation_pct");
  // The opt_ readers mark the columns in which a card may have no value: disposal, fiscal method,
  // subgroup, source and the tie to an invoice line. The other columns are required.
  a.disposal_date = row.opt_text("disposal_date");
  a.active = row.flag("active");
  a.created_at = row.integer("created_at");
  a.updated_at = row.integer("updated_at");
  a.fiscal_method = row.opt_text("fiscal_method");
  a.is_new = row.flag("is_new");
  a.subgroup = row.opt_text("subgroup");
  a.acquisition_source = row.opt_text("acquisition_source");
  // The tie to a received line is made of the invoice id and the position together. asset_of_line
  // compares both with =, so a card with NULL in either one is never found as tied.
  a.received_invoice_id = row.opt_text("received_invoice_id");
  a.received_line_position = row.opt_integer("received_line_position");
  return a;
}

// Decodes one row by name, so the order of kDepreciationColumns does not matter here, but each
// name read must be in that list.
DepreciationRow read_depreciation(const db::Statement& st) {
  const db::NamedRow row(st);
  DepreciationRow r;
  r.id = row.text("id");
  r.company_id = row.text("company_id");
  r.asset_id = row.text("asset_id");
  r.period = row.text("period");
  r.amount = row.text("amount");
  r.accumulated = row.text("accumulated");
  r.book_value = row.text("book_value");
  r.expense_acct = row.text("expense_acct");
  r.amort_acct = row.text("amort_acct");
  r.created_at = row.integer("created_at");
  return r;
}

AssetRevaluation read_revaluation(const db::Statement& st) {
  const db::NamedRow row(st);
  AssetRevaluation r;
  r.id = row.text("id");
  r.company_id = row.text("company_id");
  r.asset_id = row.text("asset_id");
  r.revaluation_date = row.text("revaluation_date");
  r.fair_value = row.text("fair_value");
  r.prior_net_value = row.text("prior_net_value");
  r.prior_cost = row.text("prior_cost");
  r.prior_accumulated = row.text("prior_accumulated");
  r.surplus_or_deficit = row.text("surplus_or_deficit");
  r.reserve_movement = row.text("reserve_movement");
  r.income_amount = row.text("income_amount");
  r.expense_amount = row.text("expense_amount");
  r.method = row.text("method");
  r.created_at = row.integer("created_at");
  return r;
}

// Row is named by the caller and Read is deduced. Each row is decoded while the statement still
// stands on it, before the next step moves on. A query without matches gives an empty vector.
template <class Row, class Read>
std::vector<Row> all(db::Statement& st, Read read) {
  std::vector<Row> out;
  while (st.step()) out.push_back(read(st));
  return out;
}

}  // namespace

std::optional<FixedAsset> find_asset(db::Connection& c, std::string_view id) {
  auto st = c.cached(std::string("SELECT ") + kAssetColumns + " FROM fixed_assets WHERE id = ?1");
  st.bind(1, id);
  return db::first_row(st, read_asset);
}

std::vector<FixedAsset> list_assets(db::Connection& c, std::string_view company_id) {
  // Codes are sorted as text, not as numbers, so "A10" comes before "A9".
  auto st = c.cached(std::string("SELECT ") + kAssetColumns +
                     " FROM fixed_assets WHERE company_id = ?1 ORDER BY asset_code ASC");
  st.bind(1, company_id);
  return all<FixedAsset>(st, read_asset);
}

std::optional<std::pair<std::string, std::string>> asset_of_line(db::Connection& c, std::string_view company_id,
                                                                 std::string_view received_id, std::int64_t position) {
  auto st = c.cached(
      "SELECT id, asset_code FROM fixed_assets WHERE company_id = ?1 AND received_invoice_id = ?2 AND "
      "received_line_position = ?3");
  st.bind(1, company_id).bind(2, received_id).bind(3, position);
  // Takes the first match, and the query sets no order, so the answer is definite only while a
  // line is tied to at most one card. No match means the line is free.
  if (!st.step()) return std::nullopt;
  return std::make_pair(st.get_text(0), st.get_text(1));
}

// Looks for the code on whatever card of the company has it, disposed ones and the card being
// edited included. For an update that keeps its own code this answers true, so a caller has to ask
// only when the code changes.
bool code_taken(db::Connection& c, std::string_view company_id, std::string_view code) {
  auto st = c.cached("SELECT id FROM fixed_assets WHERE company_id = ?1 AND asset_code = ?2 LIMIT 1");
  st.bind(1, company_id).bind(2, code);
  return st.step();
}

void insert_asset(db::Connection& c, const FixedAsset& a) {
  db::require_transaction(c, "insert_asset");
  // The 24 columns take 23 parameters because ?17 stands twice, for created_at and updated_at. A
  // new card therefore starts with both stamps equal, and the updated_at held in the struct is not
  // used.
  auto st = c.cached(std::string("INSERT INTO fixed_assets (") + kAssetColumns +
                     ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?17, "
                     "?18, ?19, ?20, ?21, ?22, ?23)");
  st.bind(1, a.id)
      .bind(2, a.company_id)
      .bind(3, a.asset_code)
      .bind(4, a.account_id)
      .bind(5, a.description)
      .bind(6, a.valuation_class)
      .bind(7, a.supplier_id)
      .bind(8, a.supplier_name)
      .bind(9, a.date_of_acquisition)
      .bind(10, a.start_up_date)
      .bind(11, a.acquisition_cost)
      .bind(12, a.life_months)
      .bind(13, a.depreciation_method)
      .bind(14, a.depreciation_pct)
      .bind(15, a.disposal_date)
      .bind(16, std::int64_t{a.active ? 1 : 0})
      .bind(17, a.created_at)
      .bind(18, a.fiscal_method)
      .bind(19, std::int64_t{a.is_new ? 1 : 0})
      .bind(20, a.subgroup)
      .bind(21, a.acquisition_source)
      .bind(22, a.received_invoice_id)
      .bind(23, a.received_line_position);
  st.run();
}

// Writes only the columns in its SET list. valuation_class, supplier_id, depreciation_pct and
// created_at keep their stored values, so changing them in the struct has no effect here.
void update_asset(db::Connection& c, const FixedAsset& a) {
  db::require_transaction(c, "update_asset");
  auto st = c.cached(
      "UPDATE fixed_assets SET asset_code=?3, account_id=?4, description=?5, date_of_acquisition=?6, "
      "start_up_date=?7, acquisition_cost=?8, life_months=?9, depreciation_method=?10, disposal_date=?11, "
      "active=?12, updated_at=?13, fiscal_method=?14, is_new=?15, subgroup=?16, acquisition_source=?17, "
      "supplier_name=?18, received_invoice_id=?19, received_line_position=?20 WHERE id=?1 AND company_id=?2");
  // The numbers differ from those of insert_asset: ?6 is the acquisition date here and the
  // valuation class there. Binds cannot be copied from one to the other.
  st.bind(1, a.id)
      .bind(2, a.company_id)
      .bind(3, a.asset_code)
      .bind(4, a.account_id)
      .bind(5, a.description)
      .bind(6, a.date_of_acquisition)
      .bind(7, a.start_up_date)
      .bind(8, a.acquisition_cost)
      .bind(9, a.life_months)
      .bind(10, a.depreciation_method)
      .bind(11, a.disposal_date)
      .bind(12, std::int64_t{a.active ? 1 : 0})
      .bind(13, a.updated_at)
      .bind(14, a.fiscal_method)
      .bind(15, std::int64_t{a.is_new ? 1 : 0})
      .bind(16, a.subgroup)
      .bind(17, a.acquisition_source)
      .bind(18, a.supplier_name)
      .bind(19, a.received_invoice_id)
      .bind(20, a.received_line_position);
  // The count of changed rows is not passed on. An id that is unknown or belongs to another
  // company changes nothing and the caller is not told, so the card should have been looked up
  // first.
  st.run();
}

std::int64_t delete_asset(db::Connection& c, std::string_view company_id, std::string_view id) {
  db::require_transaction(c, "delete_asset");
  auto st = c.cached("DELETE FROM fixed_assets WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  // Zero means that no card of this company has the id, which lets the caller tell a missing card
  // from a deleted one. The statement names the card's table alone; count_depreciation and
  // count_revaluations show beforehand whether the card has history.
  return st.run();
}

void set_disposed(db::Connection& c, std::string_view company_id, std::string_view id, std::string_view date,
                  std::int64_t now) {
  db::require_transaction(c, "set_disposed");
  // The date and the active flag change in one statement, so no reader can see a card with the
  // disposal date set by this call and still active.
  auto st = c.cached("UPDATE fixed_assets SET disposal_date=?3, active=0, updated_at=?4 WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id).bind(3, date).bind(4, now);
  st.run();
}

std::int64_t count_depreciation(db::Connection& c, std::string_view company_id, std::string_view asset_id) {
  auto st = c.cached("SELECT COUNT(*) FROM asset_depreciation WHERE company_id = ?1 AND asset_id = ?2");
  st.bind(1, company_id).bind(2, asset_id);
  // COUNT(*) without GROUP BY yields exactly one row, even when nothing matches, so the result of
  // step() needs no check and an asset without rows gives 0.
  st.step();
  return st.get_int(0);
}

std::int64_t count_revaluations(db::Connection& c, std::string_view company_id, std::string_view asset_id) {
  auto st = c.cached("SELECT COUNT(*) FROM asset_revaluations WHERE company_id = ?1 AND asset_id = ?2");
  st.bind(1, company_id).bind(2, asset_id);
  st.step();
  return st.get_int(0);
}

std::vector<DepreciationRow> month_rows(db::Connection& c, std::string_view company_id, std::string_view period) {
  // The month is matched exactly, as "YYYY-MM"; a full date would find nothing. No order is asked
  // for, so callers must not rely on one.
  auto st = c.cached(std::string("SELECT ") + kDepreciationColumns +
                     " FROM asset_depreciation WHERE company_id = ?1 AND period = ?2");
  st.bind(1, company_id).bind(2, period);
  return all<DepreciationRow>(st, read_depreciation);
}

std::vector<StoredAssetTransaction> asset_transactions_between(db::Connection& c, std::string_view company_id,
                                                                std::string_view from, std::string_view to) {
  // Prepared anew on each call, while the other statements here come from the connection's cache.
  // Both ends of the range are included, but as text: an upper bound of "2024-01" would leave out
  // "2024-01-15", because a longer text sorts after its own prefix. Pass full dates.
  auto st = c.prepare(
      "SELECT asset_id, transaction_code, transaction_type, transaction_date, description, gl_transaction_id, "
      "acq_prod_cost, book_value, amount FROM asset_transactions WHERE company_id = ?1 AND transaction_date >= ?2 "
      "AND transaction_date <= ?3 ORDER BY transaction_date ASC, transaction_code ASC");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<StoredAssetTransaction> out;
  // More lenient than the read_ functions: a value not stored as TEXT, whether NULL or a number,
  // takes the fallback instead of raising a fault. Columns are read by number here, so the indexes
  // below must follow the order of the SELECT.
  auto text_or = [&](int col, const char* fallback) {
    return st.column_type(col) == SQLITE_TEXT ? db::text_or_empty(st, col) : std::string(fallback);
  };
  while (st.step()) {
    StoredAssetTransaction t;
    t.asset_id = text_or(0, "");
    t.transaction_code = text_or(1, "");
    t.transaction_type = text_or(2, "130");
    t.transaction_date = text_or(3, "");
    t.description = text_or(4, "");
    // Has no fallback text: without a TEXT value the field keeps the default of a new struct.
    if (st.column_type(5) == SQLITE_TEXT) t.gl_transaction_id = db::text_or_empty(st, 5);
    t.acq_prod_cost = text_or(6, "0.00");
    t.book_value = text_or(7, "0.00");
    t.amount = text_or(8, "0.00");
    out.push_back(std::move(t));
  }
  return out;
}

std::vector<DepreciationRow> rows_between(db::Connection& c, std::string_view company_id, std::string_view from,
                                          std::string_view to) {
  // Both months are included, and the bounds should be months as well. With "2024-03-01" as the
  // lower bound, the row of "2024-03" would be left out, since it sorts before that text. The
  // order puts the rows of one month next to each other, by asset within it.
  auto st = c.cached(std::string("SELECT ") + kDepreciationColumns +
                     " FROM asset_depreciation WHERE company_id = ?1 AND period >= ?2 AND period <= ?3 "
                     "ORDER BY period, asset_id");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return all<DepreciationRow>(st, read_depreciation);
}

void delete_depreciation_row(db::Connection& c, std::string_view company_id, std::string_view asset_id,
                             std::string_view period) {
  db::require_transaction(c, "delete_depreciation_row");
  // The three keys together pick one asset's row of one month. When there is none, nothing is
  // deleted and no error follows.
  auto st = c.cached("DELETE FROM asset_depreciation WHERE company_id = ?1 AND asset_id = ?2 AND period = ?3");
  st.bind(1, company_id).bind(2, asset_id).bind(3, period);
  st.run();
}

void upsert_depreciation_row(db::Connection& c, const DepreciationRow& r) {
  db::require_transaction(c, "upsert_depreciation_row");
  // SQLite accepts this ON CONFLICT target only if the table has a unique constraint or index on
  // (company_id, asset_id, period). Charging a month again leaves one row: 100.00 stored for
  // "2024-03" and then 120.00 ends as 120.00. The id and created_at are replaced too, so an id
  // kept from the earlier row no longer finds it. A clash on another unique column still fails.
  auto st = c.cached(
      "INSERT INTO asset_depreciation (id, company_id, asset_id, period, amount, accumulated, book_value, "
      "expense_acct, amort_acct, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
      "ON CONFLICT(company_id, asset_id, period) DO UPDATE SET id=?1, amount=?5, accumulated=?6, book_value=?7, "
      "expense_acct=?8, amort_acct=?9, created_at=?10");
  st.bind(1, r.id)
      .bind(2, r.company_id)
      .bind(3, r.asset_id)
      .bind(4, r.period)
      .bind(5, r.amount)
      .bind(6, r.accumulated)
      .bind(7, r.book_value)
      .bind(8, r.expense_acct)
      .bind(9, r.amort_acct)
      .bind(10, r.created_at);
  st.run();
}

std::vector<std::string> asset_periods_from(db::Connection& c, std::string_view company_id,
                                             std::string_view asset_id, std::string_view period) {
  // Only months that have a row are returned, so gaps stay gaps: with rows for "2024-01" and
  // "2024-03", asking from "2024-02" gives just "2024-03". The starting month itself is included
  // when it has a row.
  auto st = c.cached(
      "SELECT period FROM asset_depreciation WHERE company_id = ?1 AND asset_id = ?2 AND period >= ?3 ORDER BY period");
  st.bind(1, company_id).bind(2, asset_id).bind(3, period);
  std::vector<std::string> out;
  while (st.step()) out.push_back(db::text_or_empty(st, 0));
  return out;
}

std::optional<Decimal> sum_charges(db::Connection& c, std::string_view company_id, std::string_view asset_id,
                                   const std::optional<std::string>& after, std::string_view up_to) {
  // The lower month is left out and the upper one counted: after "2024-03" up to "2024-06" adds
  // April, May and June. Neighbouring ranges that share a boundary month therefore never count it
  // twice.
  auto st = c.cached(
      "SELECT amount FROM asset_depreciation WHERE company_id = ?1 AND asset_id = ?2 AND period > ?3 "
      "AND period <= ?4");
  st.bind(1, company_id).bind(2, asset_id).bind(3, after.value_or("")).bind(4, up_to);
  // Stays empty until the first row arrives, so a caller can tell "no charges in the range" from
  // charges that add up to zero.
  std::optional<Decimal> sum;
  while (st.step()) {
    const auto text = db::text_or_empty(st, 0);
    // Added in Decimal and not with SQL's SUM, which would turn the stored text into floating
    // point: 0.10 and 0.20 give exactly 0.30 here. A text that does not parse adds zero, yet its
    // row still makes the result present.
    sum = sum.value_or(Decimal()) + support::parse_decimal_or_zero(text);
  }
  return sum;
}

std::vector<AssetRevaluation> asset_revaluations(db::Connection& c, std::string_view company_id,
                                                 std::string_view asset_id) {
  // Oldest first, so a caller can replay the revaluations in the order they took effect. Rows of
  // the same date have no further order.
  auto st = c.cached(std::string("SELECT ") + kRevaluationColumns +
                     " FROM asset_revaluations WHERE company_id=?1 AND asset_id=?2 ORDER BY revaluation_date ASC");
  st.bind(1, company_id).bind(2, asset_id);
  return all<AssetRevaluation>(st, read_revaluation);
}

std::vector<AssetRevaluation> company_revaluations(db::Connection& c, std::string_view company_id) {
  // Sorting by asset first keeps each asset's revaluations together, oldest first, so a caller can
  // go through the whole company in one pass without a query per asset.
  auto st = c.cached(std::string("SELECT ") + kRevaluationColumns +
                     " FROM asset_revaluations WHERE company_id=?1 ORDER BY asset_id, revaluation_date");
  st.bind(1, company_id);
  return all<AssetRevaluation>(st, read_revaluation);
}

std::vector<AssetRevaluation> company_revaluations_newest_first(db::Connection& c, std::string_view company_id) {
  // Puts the latest dates first across all assets; the asset id only settles the order within one
  // date.
  auto st = c.cached(std::string("SELECT ") + kRevaluationColumns +
                     " FROM asset_revaluations WHERE company_id=?1 ORDER BY revaluation_date DESC, asset_id ASC");
  st.bind(1, company_id);
  return all<AssetRevaluation>(st, read_revaluation);
}

std::optional<AssetRevaluation> revaluation_at(db::Connection& c, std::string_view company_id,
                                               std::string_view asset_id, std::string_view date) {
  // The date has to match the stored text exactly. A revaluation of the day before or after is not
  // found.
  auto st = c.cached(std::string("SELECT ") + kRevaluationColumns +
                     " FROM asset_revaluations WHERE company_id=?1 AND asset_id=?2 AND revaluation_date=?3");
  st.bind(1, company_id).bind(2, asset_id).bind(3, date);
  return db::first_row(st, read_revaluation);
}

void insert_revaluation(db::Connection& c, const AssetRevaluation& r) {
  db::require_transaction(c, "insert_revaluation");
  // A plain INSERT, so unlike a depreciation row an existing revaluation is never overwritten
  // here. revaluation_at lets a caller look first whether the asset already has one on that date.
  auto st = c.cached(std::string("INSERT INTO asset_revaluations (") + kRevaluationColumns +
                     ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  // The prior_ values record the asset as it stood before the revaluation. They come from the
  // caller's struct and are stored as given; nothing is computed or compared here.
  st.bind(1, r.id)
      .bind(2, r.company_id)
      .bind(3, r.asset_id)
      .bind(4, r.revaluation_date)
      .bind(5, r.fair_value)
      .bind(6, r.prior_net_value)
      .bind(7, r.prior_cost)
      .bind(8, r.prior_accumulated)
      .bind(9, r.surplus_or_deficit)
      .bind(10, r.reserve_movement)
      .bind(11, r.income_amount)
      .bind(12, r.expense_amount)
      .bind(13, r.method)
      .bind(14, r.created_at);
  st.run();
}

}  // namespace tavorin::assets::store
