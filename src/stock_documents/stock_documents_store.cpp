/*
 * Reads and writes the rows of disassemblies, delivery notes and their lines in SQLite, on a
 * connection the caller passes in. The reads build plain structs by column name. The writes call
 * db::require_transaction before their statement, so several of them can succeed or fail as one
 * unit. Status changes are guarded updates: the WHERE clause names the status expected, and the
 * returned bool says whether a row moved. Amounts, quantities and unit values pass through as
 * text, with no arithmetic here.
 */
#include "stock_documents/stock_documents_store.h"

#include "db/row.h"

namespace tavorin::stock_documents::store {

namespace {

// Ends in a space because callers append their own WHERE clause to it. The alias on COALESCE is
// needed: the reader looks the column up by the name "number", which the bare expression would not
// have.
constexpr const char* kDezmembrareColumns =
    "SELECT id, company_id, gestiune_id, dismantled_product_id, dismantled_qty, dismantled_carrying_cost, "
    "dezmembrare_date, status, notes, created_at, updated_at, series, COALESCE(number, 0) AS number FROM dezmembrari ";

// Columns are looked up by name, so the SELECT may list them in a different order, but a column
// read here has to be in kDezmembrareColumns under the same name.
Dezmembrare read_dezmembrare(const db::Statement& st) {
  db::NamedRow r(st);
  Dezmembrare d;
  d.id = r.text("id");
  d.company_id = r.text("company_id");
  d.gestiune_id = r.text("gestiune_id");
  d.dismantled_product_id = r.text("dismantled_product_id");
  d.dismantled_qty = r.text("dismantled_qty");
  d.dismantled_carrying_cost = r.text("dismantled_carrying_cost");
  d.dezmembrare_date = r.text("dezmembrare_date");
  d.status = r.text("status");
  d.notes = r.opt_text("notes");
  d.created_at = r.integer("created_at");
  d.updated_at = r.integer("updated_at");
  // A draft without a number comes back with series none and number 0; the two are told apart by
  // type, since only the series is optional.
  d.series = r.opt_text("series");
  d.number = r.integer("number");
  return d;
}

// Shared by the single read and the list, so both fill the same Aviz fields. A new field of the
// note goes here, in read_aviz and in insert_aviz together.
constexpr const char* kAvizColumns =
    "SELECT id, company_id, contact_id, series, number, full_number, aviz_date, transport_means, driver_name, "
    "vehicle_plate, destination, status, invoice_id, gestiune_id, currency, exchange_rate, subtotal_amount, "
    "vat_amount, total_amount, notes, created_at, updated_at FROM avize ";

Aviz read_aviz(const db::Statement& st) {
  db::NamedRow r(st);
  Aviz a;
  a.id = r.text("id");
  a.company_id = r.text("company_id");
  a.contact_id = r.text("contact_id");
  a.series = r.text("series");
  a.number = r.integer("number");
  a.full_number = r.text("full_number");
  a.aviz_date = r.text("aviz_date");
  a.transport_means = r.opt_text("transport_means");
  a.driver_name = r.opt_text("driver_name");
  a.vehicle_plate = r.opt_text("vehicle_plate");
  a.destination = r.opt_text("destination");
  a.status = r.text("status");
  a.invoice_id = r.opt_text("invoice_id");
  a.gestiune_id = r.opt_text("gestiune_id");
  a.currency = r.text("currency");
  // The one floating-point field of the note. A NULL rate stays none, which keeps "no rate was
  // given" distinct from a rate of 0.
  a.exchange_rate = r.opt_real("exchange_rate");
  a.subtotal_amount = r.text("subtotal_amount");
  a.vat_amount = r.text("vat_amount");
  a.total_amount = r.text("total_amount");
  a.notes = r.opt_text("notes");
  a.created_at = r.integer("created_at");
  a.updated_at = r.integer("updated_at");
  return a;
}

// Takes product_id as required text, whereas a delivery note line reads it as optional.
DezmembrareLine read_dezmembrare_line(const db::Statement& st) {
  db::NamedRow r(st);
  DezmembrareLine l;
  l.id = r.text("id");
  l.dezmembrare_id = r.text("dezmembrare_id");
  l.position = r.integer("position");
  l.product_id = r.text("product_id");
  l.qty = r.text("qty");
  l.unit_fair_value = r.text("unit_fair_value");
  l.total_fair_value = r.text("total_fair_value");
  return l;
}

// A note line may name no product: product_id is then none, and the line is described by its name
// and unit alone.
AvizLine read_aviz_line(const db::Statement& st) {
  db::NamedRow r(st);
  AvizLine l;
  l.id = r.text("id");
  l.aviz_id = r.text("aviz_id");
  l.position = r.integer("position");
  l.product_id = r.opt_text("product_id");
  l.name = r.text("name");
  l.description = r.opt_text("description");
  l.quantity = r.text("quantity");
  l.unit = r.text("unit");
  l.unit_price = r.text("unit_price");
  l.vat_rate = r.text("vat_rate");
  l.vat_category = r.text("vat_category");
  l.subtotal_amount = r.text("subtotal_amount");
  l.vat_amount = r.text("vat_amount");
  l.total_amount = r.text("total_amount");
  l.revenue_kind = r.text("revenue_kind");
  return l;
}

}  // namespace

// ---- disassemblies -----------------------------------------------------------------

std::optional<Dezmembrare> find_dezmembrare(db::Connection& c, std::string_view company_id, std::string_view id) {
  // The company is part of the match, so an id that belongs to another company gives none, just as
  // an unknown id does.
  auto st = c.cached(std::string(kDezmembrareColumns) + "WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  return db::first_row(st, read_dezmembrare);
}

// There is no company filter here. A caller that must keep companies apart finds the document by
// company first, then reads its lines. The rowid settles the order of lines that share a position.
std::vector<DezmembrareLine> dezmembrare_lines(db::Connection& c, std::string_view id) {
  auto st = c.cached(
      "SELECT id, dezmembrare_id, position, product_id, qty, unit_fair_value, total_fair_value "
      "FROM dezmembrare_lines WHERE dezmembrare_id=?1 ORDER BY position, rowid");
  st.bind(1, id);
  return db::all_rows(st, read_dezmembrare_line);
}

// Newest day first; within one day the latest created comes first, and rowid decides between rows
// with the same creation time, so the list keeps a stable order.
std::vector<Dezmembrare> list_dezmembrari(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(std::string(kDezmembrareColumns) +
                     "WHERE company_id=?1 ORDER BY dezmembrare_date DESC, created_at DESC, rowid DESC");
  st.bind(1, company_id);
  return db::all_rows(st, read_dezmembrare);
}

// The series and number held in the struct are not written: set_dezmembrare_number stores them
// later. Status and carrying cost are taken from the struct as given, unlike insert_aviz, which
// fixes the status itself.
void insert_dezmembrare(db::Connection& c, const Dezmembrare& d) {
  db::require_transaction(c, "insert_dezmembrare");
  auto st = c.cached(
      "INSERT INTO dezmembrari (id, company_id, gestiune_id, dismantled_product_id, dismantled_qty, "
      "dismantled_carrying_cost, dezmembrare_date, status, notes, created_at, updated_at) "
      "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)");
  st.bind(1, d.id).bind(2, d.company_id).bind(3, d.gestiune_id).bind(4, d.dismantled_product_id);
  st.bind(5, d.dismantled_qty).bind(6, d.dismantled_carrying_cost).bind(7, d.dezmembrare_date).bind(8, d.status);
  st.bind(9, d.notes).bind(10, d.created_at).bind(11, d.updated_at);
  st.run();
}

void insert_dezmembrare_line(db::Connection& c, const DezmembrareLine& l) {
  db::require_transaction(c, "insert_dezmembrare_line");
  auto st = c.cached(
      "INSERT INTO dezmembrare_lines (id, dezmembrare_id, position, product_id, qty, unit_fair_value, "
      "total_fair_value) VALUES (?1,?2,?3,?4,?5,?6,?7)");
  st.bind(1, l.id).bind(2, l.dezmembrare_id).bind(3, l.position).bind(4, l.product_id).bind(5, l.qty);
  st.bind(6, l.unit_fair_value).bind(7, l.total_fair_value);
  st.run();
}

// Test and change are one statement. With two calls for the same draft, the first updates one row
// and returns true; the second finds POSTED, updates none and returns false. False also covers an
// unknown id or another company's document, so a caller that needs the reason has to read the row.
bool claim_dezmembrare(db::Connection& c, std::string_view company_id, std::string_view id, std::int64_t now) {
  db::require_transaction(c, "claim_dezmembrare");
  auto st = c.cached(
      "UPDATE dezmembrari SET status='POSTED', updated_at=?3 WHERE id=?1 AND company_id=?2 AND status='DRAFT'");
  st.bind(1, id).bind(2, company_id).bind(3, now);
  return st.run() > 0;
}

// Does not test the status and reports nothing when no row matches, so it relies on the caller
// having claimed the document beforehand.
void set_dezmembrare_number(db::Connection& c, std::string_view company_id, std::string_view id, std::string_view series,
                            std::int64_t number) {
  db::require_transaction(c, "set_dezmembrare_number");
  auto st = c.cached("UPDATE dezmembrari SET series=?3, number=?4 WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id).bind(3, series).bind(4, number);
  st.run();
}

// Replaces the stored cost whatever the status, so it can run again when the value of the stock
// changes after posting. updated_at is left as it was.
void set_carrying_cost(db::Connection& c, std::string_view company_id, std::string_view id, std::string_view cost) {
  db::require_transaction(c, "set_carrying_cost");
  auto st = c.cached("UPDATE dezmembrari SET dismantled_carrying_cost=?3 WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id).bind(3, cost);
  st.run();
}

// ---- delivery notes ------------------------------------------------------------------

std::optional<Aviz> find_aviz(db::Connection& c, std::string_view company_id, std::string_view id) {
  auto st = c.cached(std::string(kAvizColumns) + "WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  return db::first_row(st, read_aviz);
}

// Matches by note id alone, like dezmembrare_lines, so the company check belongs to the read of
// the note itself.
std::vector<AvizLine> aviz_lines(db::Connection& c, std::string_view id) {
  auto st = c.cached(
      "SELECT id, aviz_id, position, product_id, name, description, quantity, unit, unit_price, vat_rate, "
      "vat_category, subtotal_amount, vat_amount, total_amount, revenue_kind FROM aviz_lines WHERE aviz_id = ?1 "
      "ORDER BY position, rowid");
  st.bind(1, id);
  return db::all_rows(st, read_aviz_line);
}

// Within a day the higher number comes first, whatever the series: number 12 of one series
// precedes number 7 of another.
std::vector<Aviz> list_avize(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(std::string(kAvizColumns) + "WHERE company_id = ?1 ORDER BY aviz_date DESC, number DESC");
  st.bind(1, company_id);
  return db::all_rows(st, read_aviz);
}

// Drafts count too, since status is not in the filter. MAX over no rows is NULL, turned into 0, so
// a caller that adds one starts a new series at 1. The result only holds while no one else
// inserts: read it in the same write transaction as insert_aviz, otherwise two notes could be
// given the same number.
std::int64_t max_aviz_number(db::Connection& c, std::string_view company_id, std::string_view series) {
  auto st = c.cached("SELECT COALESCE(MAX(number), 0) FROM avize WHERE company_id = ?1 AND series = ?2");
  st.bind(1, company_id).bind(2, series);
  return st.step() ? st.get_int(0) : 0;
}

// A new note is always a draft without an invoice: both are literals in the SQL, so status and
// invoice_id of the struct are ignored. So is updated_at, because ?19 fills both timestamps with
// created_at.
void insert_aviz(db::Connection& c, const Aviz& a) {
  db::require_transaction(c, "insert_aviz");
  auto st = c.cached(
      "INSERT INTO avize (id, company_id, contact_id, series, number, full_number, aviz_date, transport_means, "
      "driver_name, vehicle_plate, destination, status, invoice_id, gestiune_id, currency, exchange_rate, "
      "subtotal_amount, vat_amount, total_amount, notes, created_at, updated_at) "
      "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,'DRAFT',NULL,?12,?13,?14,?15,?16,?17,?18,?19,?19)");
  // The two literals take no parameter, so from there on the parameter number is two behind the
  // column position: gestiune_id is the 14th column but ?12.
  st.bind(1, a.id).bind(2, a.company_id).bind(3, a.contact_id).bind(4, a.series).bind(5, a.number);
  st.bind(6, a.full_number).bind(7, a.aviz_date).bind(8, a.transport_means).bind(9, a.driver_name);
  st.bind(10, a.vehicle_plate).bind(11, a.destination).bind(12, a.gestiune_id).bind(13, a.currency);
  st.bind(14, a.exchange_rate).bind(15, a.subtotal_amount).bind(16, a.vat_amount).bind(17, a.total_amount);
  st.bind(18, a.notes).bind(19, a.created_at);
  st.run();
}

void insert_aviz_line(db::Connection& c, const AvizLine& l) {
  db::require_transaction(c, "insert_aviz_line");
  auto st = c.cached(
      "INSERT INTO aviz_lines (id, aviz_id, position, product_id, name, description, quantity, unit, unit_price, "
      "vat_rate, vat_category, subtotal_amount, vat_amount, total_amount, revenue_kind) "
      "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15)");
  st.bind(1, l.id).bind(2, l.aviz_id).bind(3, l.position).bind(4, l.product_id).bind(5, l.name);
  st.bind(6, l.description).bind(7, l.quantity).bind(8, l.unit).bind(9, l.unit_price).bind(10, l.vat_rate);
  st.bind(11, l.vat_category).bind(12, l.subtotal_amount).bind(13, l.vat_amount).bind(14, l.total_amount);
  st.bind(15, l.revenue_kind);
  st.run();
}

// Works as claim_dezmembrare does, from DRAFT to ISSUED; a second call on the same note returns
// false.
bool claim_aviz(db::Connection& c, std::string_view company_id, std::string_view id, std::int64_t now) {
  db::require_transaction(c, "claim_aviz");
  auto st = c.cached(
      "UPDATE avize SET status = 'ISSUED', updated_at = ?3 WHERE id = ?1 AND company_id = ?2 AND status = 'DRAFT'");
  st.bind(1, id).bind(2, company_id).bind(3, now);
  return st.run() > 0;
}

// Needs an issued note with no invoice, so an existing link is never overwritten. Linking the same
// invoice a second time also returns false, because the note is INVOICED by then.
bool mark_aviz_invoiced(db::Connection& c, std::string_view company_id, std::string_view id,
                        std::string_view invoice_id, std::int64_t now) {
  db::require_transaction(c, "mark_aviz_invoiced");
  auto st = c.cached(
      "UPDATE avize SET status = 'INVOICED', invoice_id = ?3, updated_at = ?4 WHERE id = ?1 AND company_id = ?2 "
      "AND status = 'ISSUED' AND invoice_id IS NULL");
  st.bind(1, id).bind(2, company_id).bind(3, invoice_id).bind(4, now);
  return st.run() > 0;
}

// Pairs of note id and invoice id. The NULL test keeps each pair complete.
std::vector<std::pair<std::string, std::string>> invoiced_avize(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(
      "SELECT id, invoice_id FROM avize WHERE company_id = ?1 AND status = 'INVOICED' AND invoice_id IS NOT NULL "
      "ORDER BY rowid");
  st.bind(1, company_id);
  // The rows are copied out before returning, so the caller can update notes while walking the
  // list without the query still reading the table.
  std::vector<std::pair<std::string, std::string>> out;
  while (st.step()) out.emplace_back(st.get_text(0), st.get_text(1));
  return out;
}

// Nothing here limits an invoice to one note, hence a list, in no set order. The status filter
// matches the one in unmark_aviz_invoiced, so the ids found can be passed to it.
std::vector<std::string> avize_invoiced_by(db::Connection& c, std::string_view company_id,
                                           std::string_view invoice_id) {
  auto st = c.cached("SELECT id FROM avize WHERE company_id = ?1 AND invoice_id = ?2 AND status = 'INVOICED'");
  st.bind(1, company_id).bind(2, invoice_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

// Status and invoice_id are reset together because mark_aviz_invoiced asks for both ISSUED and a
// NULL invoice; with the old id left in place the note could not be linked again.
bool unmark_aviz_invoiced(db::Connection& c, std::string_view company_id, std::string_view id, std::int64_t now) {
  db::require_transaction(c, "unmark_aviz_invoiced");
  auto st = c.cached(
      "UPDATE avize SET status = 'ISSUED', invoice_id = NULL, updated_at = ?3 WHERE id = ?1 AND company_id = ?2 "
      "AND status = 'INVOICED'");
  st.bind(1, id).bind(2, company_id).bind(3, now);
  return st.run() > 0;
}

}  // namespace tavorin::stock_documents::store
