/*
 * Holds the SQL behind the stock ledger, its locations, transfers and movements, and maps rows to
 * structs and structs to JSON. A card is the ledger rows of one product in one location, read in
 * the order entry_date, seq, created_at, rowid; the running figures on each row make sense only in
 * that order. Quantities and values travel as the stored text, and valuing a card is left to the
 * caller, who reads rows here and writes the figures back. The exported writes call
 * db::require_transaction first, so a row and the figures that depend on it can be committed
 * together.
 */
#include "stock/stock_store.h"

#include "db/row.h"

namespace tavorin::stock::store {

namespace {

// read_ledger takes these twenty columns by position, 0 to 19. A column added or moved here must
// be added or moved there too, or the values land in the wrong fields; appending at the end
// disturbs the fewest.
constexpr const char* kLedgerCols =
    "rowid, id, company_id, product_id, gestiune_id, entry_date, seq, created_at, direction, qty, unit_cost, "
    "value, run_qty, run_value, fifo_remaining, doc_type, doc_ref, source_type, source_id, stated_value";

// Fits only statements built by sql_ledger, since the indexes follow kLedgerCols. The columns read
// with opt_text keep NULL apart from an empty string, which matters for gestiune_id: a row without
// a location belongs to no card.
LedgerRow read_ledger(const db::Statement& st) {
  LedgerRow r;
  r.rowid = st.get_int(0);
  r.id = st.get_text(1);
  r.company_id = st.get_text(2);
  r.product_id = st.get_text(3);
  r.gestiune_id = st.opt_text(4);
  r.entry_date = st.get_text(5);
  r.seq = st.get_int(6);
  r.created_at = st.get_int(7);
  r.direction = st.get_text(8);
  r.qty = st.get_text(9);
  r.unit_cost = st.get_text(10);
  r.value = st.get_text(11);
  r.run_qty = st.get_text(12);
  r.run_value = st.get_text(13);
  r.fifo_remaining = st.get_text(14);
  r.doc_type = st.opt_text(15);
  r.doc_ref = st.opt_text(16);
  r.source_type = st.opt_text(17);
  r.source_id = st.opt_text(18);
  r.stated_value = st.opt_text(19);
  return r;
}

// The tail goes into the statement as it stands, so callers pass fixed text and leave values to
// numbered parameters.
std::string sql_ledger(const std::string& tail) { return std::string("SELECT ") + kLedgerCols + " FROM stock_ledger " + tail; }

// Columns are found by name, so the order of kGestiuneCols does not matter for reading;
// insert_gestiune is what depends on it.
Gestiune read_gestiune(const db::NamedRow& r) {
  Gestiune g;
  g.id = r.text("id");
  g.company_id = r.text("company_id");
  g.cod = r.text("cod");
  g.denumire = r.text("denumire");
  g.tip = r.text("tip");
  g.metoda_evaluare = r.text("metoda_evaluare");
  g.cont_stoc = r.text("cont_stoc");
  g.adresa = r.opt_text("adresa");
  g.dispersata_teritorial = r.integer("dispersata_teritorial");
  g.is_default = r.integer("is_default");
  g.activ = r.integer("activ");
  g.created_at = r.integer("created_at");
  return g;
}

// insert_gestiune uses this same list as its column list against ?1 to ?12, so a change in order
// or number here needs the same change in its binds.
constexpr const char* kGestiuneCols =
    "id, company_id, cod, denumire, tip, metoda_evaluare, cont_stoc, adresa, dispersata_teritorial, is_default, "
    "activ, created_at";

Transfer read_transfer(const db::NamedRow& r) {
  Transfer t;
  t.id = r.text("id");
  t.company_id = r.text("company_id");
  t.product_id = r.text("product_id");
  t.from_gestiune_id = r.text("from_gestiune_id");
  t.to_gestiune_id = r.text("to_gestiune_id");
  t.transfer_date = r.text("transfer_date");
  t.qty = r.text("qty");
  t.unit_cost = r.text("unit_cost");
  t.value = r.text("value");
  t.transfer_ref = r.opt_text("transfer_ref");
  t.notes = r.opt_text("notes");
  t.created_at = r.integer("created_at");
  return t;
}

// Shared by the transfer reads, which go by name, and by insert_transfer, which binds twelve
// values in exactly this order.
constexpr const char* kTransferCols =
    "id, company_id, product_id, from_gestiune_id, to_gestiune_id, transfer_date, qty, unit_cost, value, "
    "transfer_ref, notes, created_at";

// Fourteen columns, yet insert_movement binds thirteen values: the last two, created_at and
// updated_at, take the same parameter.
constexpr const char* kMovementCols =
    "id, company_id, movement_ref, movement_date, posting_date, movement_type, direction, document_type, "
    "document_number, source_type, source_id, notes, created_at, updated_at";

// Fills the header only. The lines stay empty until load_movement or list_movements fetches them
// with movement_lines.
Movement read_movement(const db::NamedRow& r) {
  Movement m;
  m.id = r.text("id");
  m.company_id = r.text("company_id");
  m.movement_ref = r.text("movement_ref");
  m.movement_date = r.text("movement_date");
  m.posting_date = r.text("posting_date");
  m.movement_type = r.text("movement_type");
  m.direction = r.text("direction");
  m.document_type = r.opt_text("document_type");
  m.document_number = r.opt_text("document_number");
  m.source_type = r.opt_text("source_type");
  m.source_id = r.opt_text("source_id");
  m.notes = r.opt_text("notes");
  m.created_at = r.integer("created_at");
  m.updated_at = r.integer("updated_at");
  return m;
}

// Finds lines by movement id alone, without a company condition, because both callers pass the id
// of a header they have just read. A movement without lines gives an empty vector.
std::vector<MovementLine> movement_lines(db::Connection& c, std::string_view movement_id) {
  auto st = c.cached(
      "SELECT id, movement_id, line_number, product_id, product_code, account_id, customer_id, supplier_id, "
      "quantity, unit_of_measure, uom_conv_factor, book_value, movement_subtype, comments FROM "
      "stock_movement_lines WHERE movement_id = ?1 ORDER BY line_number ASC");
  st.bind(1, movement_id);
  std::vector<MovementLine> out;
  // One NamedRow is built on the statement and serves the whole loop, reading whichever row the
  // statement currently stands on.
  db::NamedRow r(st);
  while (st.step()) {
    MovementLine l;
    l.id = r.text("id");
    l.movement_id = r.text("movement_id");
    l.line_number = r.integer("line_number");
    l.product_id = r.opt_text("product_id");
    l.product_code = r.text("product_code");
    l.account_id = r.text("account_id");
    l.customer_id = r.text("customer_id");
    l.supplier_id = r.text("supplier_id");
    l.quantity = r.text("quantity");
    l.unit_of_measure = r.text("unit_of_measure");
    l.uom_conv_factor = r.text("uom_conv_factor");
    l.book_value = r.text("book_value");
    l.movement_subtype = r.text("movement_subtype");
    l.comments = r.opt_text("comments");
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace

// ---- stock_ledger ----------------------------------------------------------------

namespace {
// The row with the running figures given: a new row's are filled in when its
// card is valued, a card's first row may come valued already.
std::int64_t insert_row(db::Connection& c, const InsertRow& r, std::string_view run_qty, std::string_view run_value,
                        std::string_view fifo_remaining) {
  // seq is written as a literal 0, so rows of the same date are ordered by created_at and then
  // rowid. The three running figures are parameters 18 to 20 although they sit in the middle of
  // the column list; the binds follow the numbers, not the position.
  auto st = c.cached(
      "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, seq, direction, qty, unit_cost, value, "
      "run_qty, run_value, fifo_remaining, doc_type, doc_ref, source_type, source_id, notes, aviz_id, "
      "gestiune_id, created_at, stated_value) VALUES (?1,?2,?3,?4,0,?5,?6,?7,?8,?18,?19,?20,?9,"
      "?10,?11,?12,?13,?14,?15,?16,?17)");
  st.bind(1, r.id).bind(2, r.company_id).bind(3, r.product_id).bind(4, r.entry_date).bind(5, r.direction);
  st.bind(6, r.qty).bind(7, r.unit_cost).bind(8, r.value).bind(9, r.doc_type).bind(10, r.doc_ref);
  st.bind(11, r.source_type).bind(12, r.source_id).bind(13, r.notes).bind(14, r.aviz_id);
  st.bind(15, r.gestiune_id).bind(16, r.created_at).bind(17, r.stated_value);
  st.bind(18, run_qty).bind(19, run_value).bind(20, fifo_remaining);
  st.run();
  // Read straight after the insert, since another insert on this connection would replace it. The
  // rowid is the last part of the ledger order, so with it a caller can form the complete OrderKey
  // of the new row.
  return sqlite3_last_insert_rowid(c.raw());
}
}  // namespace

// The zeros are placeholders until update_row_figures writes the real ones. While they stand, a
// new row that is the latest of its card makes last_figures report a quantity of 0.000000,
// whatever the stock before it was.
std::int64_t insert_ledger_row(db::Connection& c, const InsertRow& r) {
  db::require_transaction(c, "insert_ledger_row");
  return insert_row(c, r, "0.000000", "0.00", "0.000000");
}

// The three figures are stored as the caller gives them and are not compared with the row's own
// quantity or value.
void insert_valued_row(db::Connection& c, const InsertRow& r, const std::string& run_qty,
                       const std::string& run_value, const std::string& fifo_remaining) {
  db::require_transaction(c, "insert_valued_row");
  insert_row(c, r, run_qty, run_value, fifo_remaining);
}

// Looks across all locations of the product and at rows without one. SELECT EXISTS yields a row
// either way, so the answer is the 0 or 1 in it and not whether step() found something.
bool has_rows(db::Connection& c, std::string_view company_id, std::string_view product_id) {
  auto st = c.cached("SELECT EXISTS (SELECT 1 FROM stock_ledger WHERE company_id = ?1 AND product_id = ?2)");
  st.bind(1, company_id).bind(2, product_id);
  return st.step() && st.get_int(0) != 0;
}

namespace {
// Fixes the numbering shared by the queries that cut a card at a place: ?1 to ?3 name the card, ?4
// to ?7 the place in ledger order. A query using it must keep those numbers. The location is
// compared with =, so rows whose gestiune_id is NULL never match.
void bind_pair_key(db::Statement& st, std::string_view co, std::string_view product, std::string_view gestiune,
                   const OrderKey& k) {
  st.bind(1, co).bind(2, product).bind(3, gestiune).bind(4, k.entry_date).bind(5, k.seq).bind(6, k.created_at);
  st.bind(7, k.rowid);
}
}  // namespace

// The row at the key itself is included, while row_before leaves it out, so together they split a
// card with no row lost or taken twice. With two rows alike but for rowid 7 and 9, a key with
// rowid 9 gives row 9 here and row 7 there.
std::vector<LedgerRow> pair_rows_from(db::Connection& c, std::string_view company_id, std::string_view product_id,
                                      std::string_view gestiune_id, const OrderKey& from) {
  // The tuple is compared from left to right: a row of 6 March with seq 0 comes after one of 5
  // March with seq 3, because the date already decides. Dates compare as text, which follows the
  // calendar only when they are written year first with leading zeros.
  auto st = c.cached(sql_ledger("WHERE company_id=?1 AND product_id=?2 AND gestiune_id=?3 AND "
                                "(entry_date, seq, created_at, rowid) >= (?4, ?5, ?6, ?7) "
                                "ORDER BY entry_date, seq, created_at, rowid"));
  bind_pair_key(st, company_id, product_id, gestiune_id, from);
  std::vector<LedgerRow> out;
  while (st.step()) out.push_back(read_ledger(st));
  return out;
}

// Gives the row whose running figures a revaluation starting at the key continues from; an empty
// result means the card starts there.
std::optional<LedgerRow> row_before(db::Connection& c, std::string_view company_id, std::string_view product_id,
                                    std::string_view gestiune_id, const OrderKey& from) {
  // All four columns are reversed. Leaving one ascending would make LIMIT 1 pick a row other than
  // the nearest one among those that tie on the columns before it.
  auto st = c.cached(sql_ledger("WHERE company_id=?1 AND product_id=?2 AND gestiune_id=?3 AND "
                                "(entry_date, seq, created_at, rowid) < (?4, ?5, ?6, ?7) "
                                "ORDER BY entry_date DESC, seq DESC, created_at DESC, rowid DESC LIMIT 1"));
  bind_pair_key(st, company_id, product_id, gestiune_id, from);
  if (!st.step()) return std::nullopt;
  return read_ledger(st);
}

// Walks back from the key through the receipts and returns the running quantity and value left by
// the nearest one with a quantity above zero. If the receipts, newest first, left "0.000000",
// "-2.000000" and "5.000000", the first two are passed over and the third is returned with its
// value. Issues are not considered, even where they left a positive quantity.
std::optional<std::pair<std::string, std::string>> last_positive_receipt_before(db::Connection& c,
                                                                                std::string_view company_id,
                                                                                std::string_view product_id,
                                                                                std::string_view gestiune_id,
                                                                                const OrderKey& from) {
  // There is no LIMIT because the sign is tested in the loop below; the loop stops at the first
  // row that qualifies.
  auto st = c.cached(
      "SELECT run_qty, run_value FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND gestiune_id=?3 AND "
      "(entry_date, seq, created_at, rowid) < (?4, ?5, ?6, ?7) AND direction='IN' "
      "ORDER BY entry_date DESC, seq DESC, created_at DESC, rowid DESC");
  bind_pair_key(st, company_id, product_id, gestiune_id, from);
  while (st.step()) {
    std::string q = st.get_text(0);
    // Judges the sign on the text, without parsing: a leading minus is negative, and text made
    // only of zeros and points is zero. "0.500000" passes because of its 5.
    if (q.empty() || q[0] == '-' || q.find_first_not_of("0.") == std::string::npos) continue;
    return std::make_pair(std::move(q), st.get_text(1));
  }
  return std::nullopt;
}

// True when a row of the card before the key, receipt or issue, left a running quantity written
// with a minus. It relies on the stored running figures, so rows before the key must already be
// valued.
bool negative_before(db::Connection& c, std::string_view company_id, std::string_view product_id,
                     std::string_view gestiune_id, const OrderKey& from) {
  // No order is given, since one matching row answers the question wherever it stands.
  auto st = c.cached(
      "SELECT 1 FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND gestiune_id=?3 AND "
      "substr(run_qty, 1, 1)='-' AND (entry_date, seq, created_at, rowid) < (?4, ?5, ?6, ?7) LIMIT 1");
  bind_pair_key(st, company_id, product_id, gestiune_id, from);
  return st.step();
}

// The whole card, in the same order as pair_rows_from, for a valuation that starts at the first
// row.
std::vector<LedgerRow> pair_rows(db::Connection& c, std::string_view company_id, std::string_view product_id,
                                 std::string_view gestiune_id) {
  auto st = c.cached(sql_ledger("WHERE company_id=?1 AND product_id=?2 AND gestiune_id=?3 "
                                "ORDER BY entry_date, seq, created_at, rowid"));
  st.bind(1, company_id).bind(2, product_id).bind(3, gestiune_id);
  std::vector<LedgerRow> out;
  while (st.step()) out.push_back(read_ledger(st));
  return out;
}

// Sorted by rowid and not by ledger order, so a row entered late with an earlier date keeps its
// place among the rows of its document. The type is not part of the condition: a reception note
// "1" and a consumption slip "1" are returned together, and doc_type tells them apart.
std::vector<LedgerRow> rows_by_doc_ref(db::Connection& c, std::string_view company_id, std::string_view doc_ref) {
  auto st = c.cached(sql_ledger("WHERE company_id=?1 AND doc_ref=?2 ORDER BY rowid"));
  st.bind(1, company_id).bind(2, doc_ref);
  std::vector<LedgerRow> out;
  while (st.step()) out.push_back(read_ledger(st));
  return out;
}

// An id that belongs to another company gives the same empty result as an id that does not exist.
std::optional<LedgerRow> row_by_id(db::Connection& c, std::string_view company_id, std::string_view id) {
  auto st = c.cached(sql_ledger("WHERE company_id=?1 AND id=?2"));
  st.bind(1, company_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_ledger(st);
}

// This statement removes one row and does not recompute the others: later rows of the card were
// valued with it and need their figures written again. The caller must note the row's card and
// place beforehand, as they cannot be read afterwards. An unknown id is passed over without a
// signal.
void delete_ledger_row(db::Connection& c, std::string_view company_id, std::string_view id) {
  db::require_transaction(c, "delete_ledger_row");
  auto st = c.cached("DELETE FROM stock_ledger WHERE company_id=?1 AND id=?2");
  st.bind(1, company_id).bind(2, id);
  st.run();
}

// Writes what a valuation works out and leaves the quantity, direction, stated_value and the
// ordering columns alone. Rewriting the rows of a card therefore cannot change their order while a
// caller goes through them.
void update_row_figures(db::Connection& c, std::string_view id, const std::string& unit_cost,
                        const std::string& value, const std::string& run_qty, const std::string& run_value,
                        const std::string& fifo_remaining) {
  db::require_transaction(c, "update_row_figures");
  auto st = c.cached(
      "UPDATE stock_ledger SET unit_cost=?2, value=?3, run_qty=?4, run_value=?5, fifo_remaining=?6 WHERE id=?1");
  st.bind(1, id).bind(2, unit_cost).bind(3, value).bind(4, run_qty).bind(5, run_value).bind(6, fifo_remaining);
  st.run();
}

// Changes what a receipt was bought for, not what follows from it: value and the running figures
// stay as they were until the card is valued again. An empty stated_value replaces one stored
// earlier.
void set_receipt_cost(db::Connection& c, std::string_view id, const std::string& unit_cost,
                      const std::optional<std::string>& stated_value) {
  db::require_transaction(c, "set_receipt_cost");
  // The direction condition keeps issues out. Given the id of an issue, the statement changes
  // nothing and the caller is not told.
  auto st = c.cached("UPDATE stock_ledger SET unit_cost=?2, stated_value=?3 WHERE id=?1 AND direction='IN'");
  st.bind(1, id).bind(2, unit_cost).bind(3, stated_value);
  st.run();
}

// Unlike set_receipt_cost this accepts issues as well and writes value directly. It leaves
// stated_value and the running figures untouched, so run_value on this row and later ones is still
// the caller's to bring in line.
void set_row_value(db::Connection& c, std::string_view id, const std::string& unit_cost, const std::string& value) {
  db::require_transaction(c, "set_row_value");
  auto st = c.cached("UPDATE stock_ledger SET unit_cost=?2, value=?3 WHERE id=?1");
  st.bind(1, id).bind(2, unit_cost).bind(3, value);
  st.run();
}

// Finds the receiving side of a transfer through the reference its ledger rows carry. Should
// several receipts share the reference, the one with the lowest rowid is taken, so repeated calls
// agree.
std::optional<LedgerRow> transfer_receipt(db::Connection& c, std::string_view company_id, std::string_view doc_ref) {
  auto st = c.cached(sql_ledger(
      "WHERE company_id=?1 AND doc_ref=?2 AND doc_type='TRANSFER' AND direction='IN' ORDER BY rowid LIMIT 1"));
  st.bind(1, company_id).bind(2, doc_ref);
  if (!st.step()) return std::nullopt;
  return read_ledger(st);
}

// Taken from the ledger rows themselves, so a location appears only if the product has moved
// there. Rows without a location are left out here and are reached through unlocated_figures.
// Sorting by id gives callers the same sequence on each call.
std::vector<std::string> product_locations(db::Connection& c, std::string_view company_id,
                                           std::string_view product_id) {
  auto st = c.cached(
      "SELECT DISTINCT gestiune_id FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND gestiune_id IS "
      "NOT NULL ORDER BY gestiune_id");
  st.bind(1, company_id).bind(2, product_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

// The latest row is the last in ledger order, not the last one inserted: a row entered today with
// last month's date does not become the current figure if a newer date exists. An empty result
// means the card has no rows, which is different from a stored zero.
std::optional<std::pair<std::string, std::string>> last_figures(db::Connection& c, std::string_view company_id,
                                                                std::string_view product_id,
                                                                std::string_view gestiune_id) {
  auto st = c.cached(
      "SELECT run_qty, run_value FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND gestiune_id=?3 "
      "ORDER BY entry_date DESC, seq DESC, created_at DESC, rowid DESC LIMIT 1");
  st.bind(1, company_id).bind(2, product_id).bind(3, gestiune_id);
  if (!st.step()) return std::nullopt;
  return std::make_pair(st.get_text(0), st.get_text(1));
}

// Needs its own query because gestiune_id = NULL matches nothing in SQL. It returns one pair for
// each row, in no promised order, so a caller may add them up but not take the last as the latest.
std::vector<std::pair<std::string, std::string>> unlocated_figures(db::Connection& c, std::string_view company_id,
                                                                   std::string_view product_id) {
  auto st = c.cached(
      "SELECT run_qty, run_value FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND gestiune_id IS NULL");
  st.bind(1, company_id).bind(2, product_id);
  std::vector<std::pair<std::string, std::string>> out;
  while (st.step()) out.emplace_back(st.get_text(0), st.get_text(1));
  return out;
}

// Splits the card at the close of a day: first is the running quantity once that day's rows are
// counted, second the quantities after each later row. With 10 on 1 March, 4 on 5 March and 9 on 8
// March, the date 5 March gives "4" and then {"9"}. The lowest of them shows how far stock falls
// from that day on.
std::pair<std::optional<std::string>, std::vector<std::string>> run_qty_from(db::Connection& c,
                                                                             std::string_view company_id,
                                                                             std::string_view product_id,
                                                                             std::string_view gestiune_id,
                                                                             std::string_view date) {
  std::pair<std::optional<std::string>, std::vector<std::string>> out;
  {
    auto st = c.cached(
        "SELECT run_qty FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND gestiune_id=?3 AND "
        "entry_date <= ?4 ORDER BY entry_date DESC, seq DESC, created_at DESC, rowid DESC LIMIT 1");
    st.bind(1, company_id).bind(2, product_id).bind(3, gestiune_id).bind(4, date);
    // Stays empty when the card has no row up to that day, so a caller can tell a card not yet
    // begun from a stock of zero.
    if (st.step()) out.first = st.get_text(0);
  }
  auto st = c.cached(
      "SELECT run_qty FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND gestiune_id=?3 AND "
      "entry_date > ?4 ORDER BY entry_date, seq, created_at, rowid");
  st.bind(1, company_id).bind(2, product_id).bind(3, gestiune_id).bind(4, date);
  while (st.step()) out.second.push_back(st.get_text(0));
  return out;
}

// Lists transfer references still present in the ledger although stock_transfers has no such id
// for the company. Both doc_type and source_type must say TRANSFER, so a row carrying only the
// document type is not reported. DISTINCT names a transfer once even if several of its rows
// remain.
std::vector<std::string> orphan_transfer_refs(db::Connection& c, std::string_view company_id) {
  // The NOT NULL test matters when the company has no transfers at all: in SQLite NULL NOT IN an
  // empty list is true, so rows without a reference would otherwise be selected.
  auto st = c.cached(
      "SELECT DISTINCT doc_ref FROM stock_ledger WHERE company_id=?1 AND doc_type='TRANSFER' AND "
      "source_type='TRANSFER' AND doc_ref IS NOT NULL AND doc_ref NOT IN (SELECT id FROM stock_transfers WHERE company_id=?1) ORDER BY doc_ref");
  st.bind(1, company_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

namespace {

// rowid needs its alias because read_views fetches it by the name "rid". The order of the others
// is free, as they too are read by name.
constexpr const char* kViewCols =
    "id, entry_date, direction, qty, unit_cost, value, run_qty, run_value, doc_type, doc_ref, gestiune_id, "
    "source_type, source_id, notes, seq, created_at, rowid AS rid";

// Expects a statement already bound and runs it to the end. Besides what a card shows, each view
// carries seq, created_at and rowid, so that it can be handed back to figures_before as a place in
// the ledger.
std::vector<LedgerView> read_views(db::Statement& st) {
  std::vector<LedgerView> out;
  db::NamedRow r(st);
  while (st.step()) {
    LedgerView v;
    v.id = r.text("id");
    v.entry_date = r.text("entry_date");
    v.direction = r.text("direction");
    v.qty = r.text("qty");
    v.unit_cost = r.text("unit_cost");
    v.value = r.text("value");
    v.run_qty = r.text("run_qty");
    v.run_value = r.text("run_value");
    v.doc_type = r.opt_text("doc_type");
    v.doc_ref = r.opt_text("doc_ref");
    v.gestiune_id = r.opt_text("gestiune_id");
    v.source_type = r.opt_text("source_type");
    v.source_id = r.opt_text("source_id");
    v.notes = r.opt_text("notes");
    v.seq = r.integer("seq");
    v.created_at = r.integer("created_at");
    v.rowid = r.integer("rid");
    out.push_back(std::move(v));
  }
  return out;
}

// Fills four consecutive parameters from first on, in the order of the tuple they are compared
// with. The start differs by query: 4 where a location is bound before it, 3 where none is.
void bind_place(db::Statement& st, int first, const LedgerView& at) {
  st.bind(first, at.entry_date).bind(first + 1, at.seq).bind(first + 2, at.created_at).bind(first + 3, at.rowid);
}

}  // namespace

// Without a location it returns the product's rows from all locations, including those with none,
// merged by date. The running figures of neighbouring rows may then belong to different cards and
// do not continue one another.
std::vector<LedgerView> ledger_view(db::Connection& c, std::string_view company_id, std::string_view product_id,
                                    const std::optional<std::string>& gestiune_id) {
  auto st = c.cached(std::string("SELECT ") + kViewCols +
                     " FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND (?3 IS NULL OR gestiune_id=?3) "
                     "ORDER BY entry_date, seq, created_at, rowid");
  st.bind(1, company_id).bind(2, product_id).bind(3, gestiune_id);
  return read_views(st);
}

// The page's places are picked first (along an index of the card's order),
// then only the page's rows are read whole.
std::vector<LedgerView> ledger_page(db::Connection& c, std::string_view company_id, std::string_view product_id,
                                    const std::optional<std::string>& gestiune_id, std::int64_t offset,
                                    std::int64_t limit) {
  // Used twice on purpose. The inner query needs it to decide which rows make up the page, the
  // outer one because selecting by rowid IN (...) does not keep the order in which the rowids were
  // picked.
  const std::string order = " ORDER BY entry_date, seq, created_at, rowid";
  // Two texts replace the "?3 IS NULL OR" test of ledger_view, so that a given location is a plain
  // equality. The text without a location still mentions ?3, and both take the same five binds.
  const std::string picked =
      gestiune_id ? "SELECT rowid FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND gestiune_id=?3" + order +
                        " LIMIT ?5 OFFSET ?4"
                  : "SELECT rowid FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND ?3 IS NULL" + order +
                        " LIMIT ?5 OFFSET ?4";
  auto st = c.cached(std::string("SELECT ") + kViewCols + " FROM stock_ledger WHERE rowid IN (" + picked + ")" + order);
  // In the text LIMIT is ?5 and OFFSET is ?4, the reverse of their order of appearance. An offset
  // of 50 with a limit of 25 gives the 51st to the 75th row; an offset past the end gives an empty
  // page.
  st.bind(1, company_id).bind(2, product_id).bind(3, gestiune_id).bind(4, offset).bind(5, limit);
  return read_views(st);
}

// Passes direction, quantity and value of each row to fn without copying them. The views point
// into the current row and lose their meaning at the next step, so fn must copy whatever it wants
// to keep. Rows come in no set order, which suits sums but not running figures. NULL arrives as an
// empty view.
void for_each_ledger_amount(db::Connection& c, std::string_view company_id, std::string_view product_id,
                            const std::optional<std::string>& gestiune_id,
                            const std::function<void(std::string_view, std::string_view, std::string_view)>& fn) {
  auto st = gestiune_id
                ? c.cached("SELECT direction, qty, value FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND "
                           "gestiune_id=?3")
                : c.cached("SELECT direction, qty, value FROM stock_ledger WHERE company_id=?1 AND product_id=?2");
  st.bind(1, company_id).bind(2, product_id);
  // Bound only when the chosen text has a third parameter; the other text ends at ?2, and SQLite
  // rejects a bind to a number the statement does not have.
  if (gestiune_id) st.bind(3, *gestiune_id);
  while (st.step())
    fn(st.opt_text_view(0).value_or(""), st.opt_text_view(1).value_or(""), st.opt_text_view(2).value_or(""));
}

// Adds up the kept sums, one record for each location key, instead of going through the ledger. An
// empty result means that the sums cannot be relied on to be exact and the rows must be added, as
// for_each_ledger_amount allows. A product with no records is not such a case: it returns the sums
// as they start out.
std::optional<CardSums> card_sums(db::Connection& c, std::string_view company_id, std::string_view product_id,
                                  const std::optional<std::string>& gestiune_id) {
  auto st = c.cached(
      "SELECT rows, in_qty, in_value, out_qty, out_value, irregular FROM stock_card_sums "
      "WHERE company_id=?1 AND product_id=?2 AND (?3 IS NULL OR gestiune_key=?3)");
  st.bind(1, company_id).bind(2, product_id).bind(3, gestiune_id);
  CardSums out;
  // The order matches the first five selected columns, so index i serves both sides; irregular is
  // column 5 and is tested apart. The loop adds onto these fields, which therefore have to start
  // at zero.
  std::int64_t* const into[] = {&out.rows, &out.in_qty, &out.in_value, &out.out_qty, &out.out_value};
  while (st.step()) {
    // One irregular record discards the whole answer, including what was already added from other
    // locations, because a partial total would look like a complete one.
    if (st.get_int(5) != 0) return std::nullopt;
    // The type is asked before the value is read, since reading a real as an integer would convert
    // it and hide that it was one. After an overflow the field holds a wrapped number, but out is
    // abandoned at that point.
    for (int i = 0; i < 5; ++i) {
      // A sum past an integer's range is kept by SQLite as a real: it no
      // longer counts exactly, and the card adds its rows instead.
      if (st.column_type(i) != SQLITE_INTEGER || __builtin_add_overflow(*into[i], st.get_int(i), into[i]))
        return std::nullopt;
    }
  }
  return out;
}

// Answers much the same question as product_locations from the sums instead of the ledger rows.
// The test on rows passes over a location whose record remains with nothing counted in it, and the
// empty key is left out because it names no location.
std::vector<std::string> card_locations(db::Connection& c, std::string_view company_id, std::string_view product_id) {
  auto st = c.cached(
      "SELECT gestiune_key FROM stock_card_sums WHERE company_id=?1 AND product_id=?2 AND gestiune_key <> '' AND "
      "rows > 0 ORDER BY gestiune_key");
  st.bind(1, company_id).bind(2, product_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

// Gives the balance a page of the card starts from when at is its first row. The comparison is
// strict, so the figures of that row are not included; an empty result means nothing precedes it
// in this location.
std::optional<std::pair<std::string, std::string>> figures_before(db::Connection& c, std::string_view company_id,
                                                                  std::string_view product_id,
                                                                  std::string_view gestiune_id, const LedgerView& at) {
  auto st = c.cached(
      "SELECT run_qty, run_value FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND gestiune_id=?3 AND "
      "(entry_date, seq, created_at, rowid) < (?4, ?5, ?6, ?7) "
      "ORDER BY entry_date DESC, seq DESC, created_at DESC, rowid DESC LIMIT 1");
  st.bind(1, company_id).bind(2, product_id).bind(3, gestiune_id);
  bind_place(st, 4, at);
  if (!st.step()) return std::nullopt;
  return std::make_pair(st.get_text(0), st.get_text(1));
}

// The counterpart of figures_before for rows without a location. It returns all the earlier rows
// and not just the nearest, as unlocated_figures does, and in no promised order.
std::vector<std::pair<std::string, std::string>> unlocated_figures_before(db::Connection& c,
                                                                          std::string_view company_id,
                                                                          std::string_view product_id,
                                                                          const LedgerView& at) {
  auto st = c.cached(
      "SELECT run_qty, run_value FROM stock_ledger WHERE company_id=?1 AND product_id=?2 AND gestiune_id IS NULL "
      "AND (entry_date, seq, created_at, rowid) < (?3, ?4, ?5, ?6)");
  st.bind(1, company_id).bind(2, product_id);
  bind_place(st, 3, at);
  std::vector<std::pair<std::string, std::string>> out;
  while (st.step()) out.emplace_back(st.get_text(0), st.get_text(1));
  return out;
}

// ---- gestiune ------------------------------------------------------------------------

Json gestiune_json(const Gestiune& g) {
  // The flags go out as the stored integers, 0 or 1, not as JSON booleans. A missing address is
  // written as null, so the key is present either way.
  Json j = Json::object();
  j["id"] = g.id;
  j["companyId"] = g.company_id;
  j["cod"] = g.cod;
  j["denumire"] = g.denumire;
  j["tip"] = g.tip;
  j["metodaEvaluare"] = g.metoda_evaluare;
  j["contStoc"] = g.cont_stoc;
  j["adresa"] = db::json_or_null(g.adresa);
  j["dispersataTeritorial"] = g.dispersata_teritorial;
  j["isDefault"] = g.is_default;
  j["activ"] = g.activ;
  j["createdAt"] = g.created_at;
  return j;
}

// Empty when no location of the company is marked as default, which is the state before
// insert_default_gestiune has run for a new company.
std::optional<std::string> default_gestiune_id(db::Connection& c, std::string_view company_id) {
  auto st = c.cached("SELECT id FROM gestiune WHERE company_id=?1 AND is_default=1 LIMIT 1");
  st.bind(1, company_id);
  if (!st.step()) return std::nullopt;
  return st.get_text(0);
}

// Looks at ids across all companies, so an id used by another company counts as existing. For the
// question of ownership there is gestiune_of_company.
bool gestiune_id_exists(db::Connection& c, std::string_view id) {
  auto st = c.cached("SELECT 1 FROM gestiune WHERE id=?1");
  st.bind(1, id);
  return st.step();
}

bool gestiune_of_company(db::Connection& c, std::string_view company_id, std::string_view id) {
  auto st = c.cached("SELECT id FROM gestiune WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  return st.step();
}

// Compares the code exactly as given. A location's own code counts as taken too, so a caller
// changing other fields of a location has to allow for finding the location itself.
bool gestiune_code_taken(db::Connection& c, std::string_view company_id, std::string_view cod) {
  auto st = c.cached("SELECT 1 FROM gestiune WHERE company_id=?1 AND cod=?2");
  st.bind(1, company_id).bind(2, cod);
  return st.step();
}

// The id is derived from the company: "c1" gives "gest-default-c1". A repeated call therefore
// proposes the same id again, and OR IGNORE turns a clash with a unique key into no change instead
// of an error. The result tells whether this call created the location.
bool insert_default_gestiune(db::Connection& c, std::string_view company_id, std::string_view cod,
                             std::int64_t now) {
  db::require_transaction(c, "insert_default_gestiune");
  // The literals 0,1,1 near the end are dispersata_teritorial, is_default and activ, in the order
  // of the column list.
  auto st = c.cached(
      "INSERT OR IGNORE INTO gestiune (id, company_id, cod, denumire, tip, metoda_evaluare, cont_stoc, "
      "dispersata_teritorial, is_default, activ, created_at) VALUES (?1,?2,?3,'Gestiune principală',"
      "'cantitativ_valorica','CMP','371',0,1,1,?4)");
  st.bind(1, "gest-default-" + std::string(company_id)).bind(2, company_id).bind(3, cod).bind(4, now);
  st.run();
  // Has to follow the insert directly, because another write on the connection would change the
  // count it reports.
  return c.changes() > 0;
}

// The default location comes first and the rest follow by code, so a caller can take the first
// entry as the one to propose, provided a default is set.
std::vector<Gestiune> list_gestiuni(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(std::string("SELECT ") + kGestiuneCols +
                     " FROM gestiune WHERE company_id=?1 ORDER BY is_default DESC, cod");
  st.bind(1, company_id);
  std::vector<Gestiune> out;
  db::NamedRow r(st);
  while (st.step()) out.push_back(read_gestiune(r));
  return out;
}

// Both id and company must match, so a location of another company is reported as not found.
std::optional<Gestiune> load_gestiune(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached(std::string("SELECT ") + kGestiuneCols + " FROM gestiune WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  db::NamedRow r(st);
  if (!st.step()) return std::nullopt;
  return read_gestiune(r);
}

// The binds follow the order of kGestiuneCols. is_default is stored as given, and existing
// locations are not changed, so keeping a single default is up to the caller.
void insert_gestiune(db::Connection& c, const Gestiune& g) {
  db::require_transaction(c, "insert_gestiune");
  auto st = c.cached(std::string("INSERT INTO gestiune (") + kGestiuneCols +
                     ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)");
  st.bind(1, g.id).bind(2, g.company_id).bind(3, g.cod).bind(4, g.denumire).bind(5, g.tip);
  st.bind(6, g.metoda_evaluare).bind(7, g.cont_stoc).bind(8, g.adresa).bind(9, g.dispersata_teritorial);
  st.bind(10, g.is_default).bind(11, g.activ).bind(12, g.created_at);
  st.run();
}

// Saves the descriptive fields only. is_default, activ and created_at are not in the statement, so
// changes to them in g are not stored. The id and company select the row, and if none matches
// nothing is written.
void update_gestiune(db::Connection& c, const Gestiune& g) {
  db::require_transaction(c, "update_gestiune");
  auto st = c.cached(
      "UPDATE gestiune SET cod=?3, denumire=?4, tip=?5, metoda_evaluare=?6, cont_stoc=?7, adresa=?8, "
      "dispersata_teritorial=?9 WHERE id=?1 AND company_id=?2");
  st.bind(1, g.id).bind(2, g.company_id).bind(3, g.cod).bind(4, g.denumire).bind(5, g.tip);
  st.bind(6, g.metoda_evaluare).bind(7, g.cont_stoc).bind(8, g.adresa).bind(9, g.dispersata_teritorial);
  st.run();
}

// Counts ledger rows only; a transfer record naming the location does not add to it. COUNT(*)
// yields one row even when nothing matches, which is why the result of step() is not tested.
std::int64_t count_gestiune_rows(db::Connection& c, std::string_view company_id, std::string_view id) {
  auto st = c.cached("SELECT COUNT(*) FROM stock_ledger WHERE gestiune_id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  st.step();
  return st.get_int(0);
}

// Does not look at the ledger before deleting. A caller who must not leave rows behind asks
// count_gestiune_rows first, within the same transaction so that the answer still holds.
void delete_gestiune(db::Connection& c, std::string_view company_id, std::string_view id) {
  db::require_transaction(c, "delete_gestiune");
  auto st = c.cached("DELETE FROM gestiune WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  st.run();
}

// ---- stock_transfers -------------------------------------------------------------------

Json transfer_json(const Transfer& t) {
  // Quantity, cost and value go out as text, so their decimals reach the reader exactly as stored
  // and do not pass through a floating-point number.
  Json j = Json::object();
  j["id"] = t.id;
  j["companyId"] = t.company_id;
  j["productId"] = t.product_id;
  j["fromGestiuneId"] = t.from_gestiune_id;
  j["toGestiuneId"] = t.to_gestiune_id;
  j["transferDate"] = t.transfer_date;
  j["qty"] = t.qty;
  j["unitCost"] = t.unit_cost;
  j["value"] = t.value;
  j["transferRef"] = db::json_or_null(t.transfer_ref);
  j["notes"] = db::json_or_null(t.notes);
  j["createdAt"] = t.created_at;
  return j;
}

// Writes the transfer record alone; its ledger rows are inserted separately. Their doc_ref must be
// this id, as orphan_transfer_refs compares the two to find rows whose transfer is gone.
void insert_transfer(db::Connection& c, const Transfer& t) {
  db::require_transaction(c, "insert_transfer");
  auto st = c.cached(std::string("INSERT INTO stock_transfers (") + kTransferCols +
                     ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)");
  st.bind(1, t.id).bind(2, t.company_id).bind(3, t.product_id).bind(4, t.from_gestiune_id);
  st.bind(5, t.to_gestiune_id).bind(6, t.transfer_date).bind(7, t.qty).bind(8, t.unit_cost).bind(9, t.value);
  st.bind(10, t.transfer_ref).bind(11, t.notes).bind(12, t.created_at);
  st.run();
}

// Brings the record in line when the cost of the goods moved is worked out again. It does not
// touch the ledger rows of the transfer, which have to be updated alongside it for the two to
// agree.
void set_transfer_figures(db::Connection& c, std::string_view company_id, std::string_view id,
                          const std::string& unit_cost, const std::string& value) {
  db::require_transaction(c, "set_transfer_figures");
  auto st = c.cached("UPDATE stock_transfers SET unit_cost=?3, value=?4 WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id).bind(3, unit_cost).bind(4, value);
  st.run();
}

// Newest first. created_at and then rowid decide between transfers of the same day, so the list
// does not shuffle from one call to the next.
std::vector<Transfer> list_transfers(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(std::string("SELECT ") + kTransferCols +
                     " FROM stock_transfers WHERE company_id=?1 ORDER BY transfer_date DESC, created_at DESC, "
                     "rowid DESC");
  st.bind(1, company_id);
  std::vector<Transfer> out;
  db::NamedRow r(st);
  while (st.step()) out.push_back(read_transfer(r));
  return out;
}

// A transfer of another company is treated like one that does not exist.
std::optional<Transfer> get_transfer(db::Connection& c, std::string_view company_id, std::string_view id) {
  auto st = c.cached(std::string("SELECT ") + kTransferCols + " FROM stock_transfers WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  db::NamedRow r(st);
  if (!st.step()) return std::nullopt;
  return read_transfer(r);
}

// ---- stock_movements ---------------------------------------------------------------------

Json movement_json(const Movement& m) {
  // Expects a movement whose lines are already loaded. One that comes straight from read_movement
  // would be shown with no lines, even if the table has some.
  Json j = Json::object();
  j["id"] = m.id;
  j["companyId"] = m.company_id;
  j["movementRef"] = m.movement_ref;
  j["movementDate"] = m.movement_date;
  j["postingDate"] = m.posting_date;
  j["movementType"] = m.movement_type;
  j["direction"] = m.direction;
  j["documentType"] = db::json_or_null(m.document_type);
  j["documentNumber"] = db::json_or_null(m.document_number);
  j["sourceType"] = db::json_or_null(m.source_type);
  j["sourceId"] = db::json_or_null(m.source_id);
  j["notes"] = db::json_or_null(m.notes);
  j["createdAt"] = m.created_at;
  j["updatedAt"] = m.updated_at;
  // Created before the loop so that a movement without lines gives an empty array and not null.
  Json lines = Json::array();
  for (const auto& l : m.lines) {
    Json x = Json::object();
    x["id"] = l.id;
    x["movementId"] = l.movement_id;
    x["lineNumber"] = l.line_number;
    x["productId"] = db::json_or_null(l.product_id);
    x["productCode"] = l.product_code;
    x["accountId"] = l.account_id;
    x["customerId"] = l.customer_id;
    x["supplierId"] = l.supplier_id;
    x["quantity"] = l.quantity;
    x["unitOfMeasure"] = l.unit_of_measure;
    x["uomConvFactor"] = l.uom_conv_factor;
    x["bookValue"] = l.book_value;
    x["movementSubtype"] = l.movement_subtype;
    x["comments"] = db::json_or_null(l.comments);
    lines.push_back(std::move(x));
  }
  j["lines"] = std::move(lines);
  return j;
}

// References are kept apart by company, so two companies may both use the same one. Called ahead
// of insert_movement, it lets a caller refuse a duplicate before anything is written.
bool movement_ref_taken(db::Connection& c, std::string_view company_id, std::string_view ref) {
  auto st = c.cached("SELECT id FROM stock_movements WHERE company_id = ?1 AND movement_ref = ?2 LIMIT 1");
  st.bind(1, company_id).bind(2, ref);
  return st.step();
}

// Stores the header and ignores m.lines; the caller follows with insert_movement_line for each of
// them in the same transaction. updated_at receives created_at through the repeated ?13, so the
// value of m.updated_at is not used.
void insert_movement(db::Connection& c, const Movement& m) {
  db::require_transaction(c, "insert_movement");
  auto st = c.cached(std::string("INSERT INTO stock_movements (") + kMovementCols +
                     ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?13)");
  st.bind(1, m.id).bind(2, m.company_id).bind(3, m.movement_ref).bind(4, m.movement_date).bind(5, m.posting_date);
  st.bind(6, m.movement_type).bind(7, m.direction).bind(8, m.document_type).bind(9, m.document_number);
  st.bind(10, m.source_type).bind(11, m.source_id).bind(12, m.notes).bind(13, m.created_at);
  st.run();
}

// The line is tied to its header only by l.movement_id, which the caller must set. line_number is
// stored as given and decides the order in which movement_lines returns the lines.
void insert_movement_line(db::Connection& c, const MovementLine& l) {
  db::require_transaction(c, "insert_movement_line");
  auto st = c.cached(
      "INSERT INTO stock_movement_lines (id, movement_id, line_number, product_id, product_code, account_id, "
      "customer_id, supplier_id, quantity, unit_of_measure, uom_conv_factor, book_value, movement_subtype, "
      "comments) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14)");
  st.bind(1, l.id).bind(2, l.movement_id).bind(3, l.line_number).bind(4, l.product_id).bind(5, l.product_code);
  st.bind(6, l.account_id).bind(7, l.customer_id).bind(8, l.supplier_id).bind(9, l.quantity);
  st.bind(10, l.unit_of_measure).bind(11, l.uom_conv_factor).bind(12, l.book_value).bind(13, l.movement_subtype);
  st.bind(14, l.comments);
  st.run();
}

// The id alone selects the movement. Its company_id comes back with it, and a caller working for
// one company can compare the two.
std::optional<Movement> load_movement(db::Connection& c, std::string_view id) {
  std::optional<Movement> m;
  {
    // The inner block ends the header statement before the lines are read, and a missing movement
    // returns from within it without a second query.
    auto st = c.cached(std::string("SELECT ") + kMovementCols + " FROM stock_movements WHERE id = ?1");
    st.bind(1, id);
    db::NamedRow r(st);
    if (!st.step()) return std::nullopt;
    m = read_movement(r);
  }
  m->lines = movement_lines(c, m->id);
  return m;
}

// Both ends of the period are included: from 2026-03-01 to 2026-03-31 covers the whole of March.
// The dates compare as text and must be in the form the column uses. A from later than to gives an
// empty list.
std::vector<Movement> list_movements(db::Connection& c, std::string_view company_id, std::string_view from,
                                     std::string_view to) {
  std::vector<Movement> out;
  {
    auto st = c.cached(std::string("SELECT ") + kMovementCols +
                       " FROM stock_movements WHERE company_id = ?1 AND movement_date >= ?2 AND movement_date <= "
                       "?3 ORDER BY movement_date ASC, movement_ref ASC");
    st.bind(1, company_id).bind(2, from).bind(3, to);
    db::NamedRow r(st);
    while (st.step()) out.push_back(read_movement(r));
  }
  // Runs after the header statement is finished, with one query for each movement: a period with
  // 40 movements takes 41 queries.
  for (auto& m : out) m.lines = movement_lines(c, m.id);
  return out;
}

// Returns what run() reports, so that the caller can tell whether a movement matched. The company
// condition keeps an id of another company from being deleted.
int delete_movement(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_movement");
  auto st = c.cached("DELETE FROM stock_movements WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  return st.run();
}

}  // namespace tavorin::stock::store
