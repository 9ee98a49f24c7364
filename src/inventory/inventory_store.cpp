/*
 * Reads and writes stock-taking sessions, their lines and the inventory register in SQLite, and
 * reads the stock ledger for book quantities and posted values. The write functions first require
 * an open transaction, so that a caller can combine several of them into one unit; the reads make
 * no such demand. Rows are turned into structs by column position. Quantities and money stay
 * stored text in those structs and are parsed to Decimal only where this code has to add, compare
 * or sign them.
 */
#include "inventory/inventory_store.h"

#include <algorithm>

#include <map>

#include <sqlite3.h>

#include "db/row.h"

#include "inventory/inventory_figures.h"

namespace tavorin::inventory::store {

namespace {

// Lenient column reads: a value of another storage class reads as empty/0.
constexpr auto text_at = db::text_or_empty;
constexpr auto opt_text_at = db::text_or_none;
constexpr auto int_at = db::int_or_zero;

// read_session picks these up by position, so a column added or moved here needs the same change
// in its indexes.
constexpr const char* kSessionColumns =
    "id, company_id, reference_date, fiscal_year, type, gestiune, status, comisie_members, notes, created_at, "
    "updated_at, series, number";

InventorySession read_session(const db::Statement& st) {
  InventorySession s;
  s.id = text_at(st, 0);
  s.company_id = text_at(st, 1);
  s.reference_date = text_at(st, 2);
  s.fiscal_year = int_at(st, 3);
  s.type = text_at(st, 4);
  s.gestiune = opt_text_at(st, 5);
  s.status = text_at(st, 6);
  s.comisie_members = text_at(st, 7);
  s.notes = opt_text_at(st, 8);
  s.created_at = int_at(st, 9);
  s.updated_at = int_at(st, 10);
  s.series = opt_text_at(st, 11);
  // A session without a number reads as 0, which is what the posting tests for (number <= 0)
  // before it takes one.
  s.number = int_at(st, 12);
  return s;
}

// The order is tied to the indexes in read_line, and the three line queries share both.
constexpr const char* kLineColumns =
    "id, session_id, account_code, item_name, um, qty_scriptic, qty_faptic, unit_price, value_contabila, "
    "value_inventar, diff_value, diff_cause, imputable, product_id, created_at, updated_at";

InventoryLine read_line(const db::Statement& st) {
  InventoryLine l;
  l.id = text_at(st, 0);
  l.session_id = text_at(st, 1);
  l.account_code = text_at(st, 2);
  l.item_name = text_at(st, 3);
  l.um = text_at(st, 4);
  l.qty_scriptic = text_at(st, 5);
  l.qty_faptic = text_at(st, 6);
  l.unit_price = text_at(st, 7);
  l.value_contabila = text_at(st, 8);
  l.value_inventar = text_at(st, 9);
  l.diff_value = text_at(st, 10);
  l.diff_cause = opt_text_at(st, 11);
  l.imputable = int_at(st, 12);
  l.product_id = opt_text_at(st, 13);
  l.created_at = int_at(st, 14);
  l.updated_at = int_at(st, 15);
  return l;
}

}  // namespace

// The company is part of the key: a session of another company gives the same empty result as an
// id that does not exist.
std::optional<InventorySession> find_session(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached(std::string("SELECT ") + kSessionColumns +
                     " FROM inventory_sessions WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  return db::first_row(st, read_session);
}

std::vector<InventorySession> list_sessions(db::Connection& c, std::string_view company_id,
                                            std::optional<std::int64_t> fiscal_year) {
  auto st = c.cached(std::string("SELECT ") + kSessionColumns +
                     " FROM inventory_sessions WHERE company_id=?1 AND (?2 IS NULL OR fiscal_year=?2) "
                     "ORDER BY reference_date DESC, created_at DESC");
  // Without a fiscal year, ?2 is NULL and the year condition is true for every row, so one cached
  // statement serves both the filtered and the full list.
  st.bind(1, company_id).bind(2, fiscal_year);
  return db::all_rows(st, read_session);
}

// The status is always written as DRAFT, whatever s.status holds, and updated_at starts equal to
// created_at because both use ?9. Series and number are not written here; set_session_number fills
// them in when the count first moves stock.
void insert_session(db::Connection& c, const InventorySession& s) {
  db::require_transaction(c, "insert_session");
  c.prepare(
       "INSERT INTO inventory_sessions (id, company_id, reference_date, fiscal_year, type, gestiune, status, "
       "comisie_members, notes, created_at, updated_at) VALUES (?1,?2,?3,?4,?5,?6,'DRAFT',?7,?8,?9,?9)")
      .bind(1, s.id)
      .bind(2, s.company_id)
      .bind(3, s.reference_date)
      .bind(4, s.fiscal_year)
      .bind(5, s.type)
      .bind(6, s.gestiune)
      .bind(7, s.comisie_members)
      .bind(8, s.notes)
      .bind(9, s.created_at)
      .run();
}

void delete_session(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_session");
  c.prepare("DELETE FROM inventory_sessions WHERE id=?1 AND company_id=?2").bind(1, id).bind(2, company_id).run();
}

// The posting calls this in the same transaction in which it took the number from the counter, so
// a rollback undoes both and leaves no gap. Neither the status nor updated_at changes.
void set_session_number(db::Connection& c, std::string_view id, std::string_view company_id, std::string_view series,
                        std::int64_t number) {
  db::require_transaction(c, "set_session_number");
  c.cached("UPDATE inventory_sessions SET series=?3, number=?4 WHERE id=?1 AND company_id=?2")
      .bind(1, id)
      .bind(2, company_id)
      .bind(3, series)
      .bind(4, number)
      .run();
}

// The condition on the status makes a repeated call match no row, so updated_at keeps the time of
// the first finalisation. What run() reports is handed on to the caller.
int finalize_session(db::Connection& c, std::string_view id, std::string_view company_id, std::int64_t now) {
  db::require_transaction(c, "finalize_session");
  return c
      .prepare(
          "UPDATE inventory_sessions SET status='FINALIZED', updated_at=?3 "
          "WHERE id=?1 AND company_id=?2 AND status<>'FINALIZED'")
      .bind(1, id)
      .bind(2, company_id)
      .bind(3, now)
      .run();
}

std::optional<std::string> find_gestiune(db::Connection& c, std::string_view company_id,
                                         std::string_view id_or_code) {
  // The comparison id=?2 is 1 for a match by id and 0 for one by code, so descending order puts
  // the id first. If "A" is the id of one location and the code of another, the one with the id
  // wins.
  auto st = c.cached("SELECT id FROM gestiune WHERE company_id=?1 AND (id=?2 OR cod=?2) ORDER BY id=?2 DESC LIMIT 1");
  st.bind(1, company_id).bind(2, id_or_code);
  if (!st.step()) return std::nullopt;
  return text_at(st, 0);
}

// Gives the book quantity and value of each active product that is not a service, as they stood at
// the end of the given date. The first statement finds the last ledger row of each product and
// location, the second reads the running totals from that row. Without a location, the totals of
// all the company's locations are added up, so a product still gives one position. A product with
// no ledger row up to the date is left out, while one whose running quantity is zero stays in.
std::vector<BookPosition> book_positions(db::Connection& c, std::string_view company_id,
                                         const std::optional<std::string>& gestiune_id, std::string_view date) {
  // Per (product, location) the last row on or before the date in the stock
  // ledger's own order: one backward seek along the index on (company,
  // product, location, entry_date, seq, created_at), then the row by rowid.
  auto st = c.prepare(
      "SELECT p.id, p.name, p.unit, COALESCE(p.stock_account, '371'), "
      "  (SELECT x.rowid FROM stock_ledger x WHERE x.company_id = p.company_id AND x.product_id = p.id "
      "   AND x.gestiune_id = g.id AND x.entry_date <= ?2 "
      "   ORDER BY x.entry_date DESC, x.seq DESC, x.created_at DESC, x.rowid DESC LIMIT 1) "
      "FROM products p JOIN gestiune g ON g.company_id = p.company_id AND (?3 IS NULL OR g.id = ?3) "
      "WHERE p.company_id = ?1 AND p.is_service = 0 AND p.active = 1 ORDER BY p.name, p.id");
  st.bind(1, company_id).bind(2, date).bind(3, gestiune_id);
  auto row = c.cached("SELECT run_qty, run_value FROM stock_ledger WHERE rowid = ?1");
  std::vector<BookPosition> out;
  // Maps a product to its index in out. An index stays valid when the vector grows, where a
  // pointer or reference would not.
  std::map<std::string, std::size_t> at;
  while (st.step()) {
    // The subquery gives NULL for a location where the product has no row on or before the date;
    // there is nothing to add for that pair.
    if (st.column_type(4) != SQLITE_INTEGER) continue;
    row.bind(1, st.get_int(4));
    if (!row.step()) {
      row.reset();
      continue;
    }
    const Decimal qty = stored_decimal(text_at(row, 0));
    const Decimal value = stored_decimal(text_at(row, 1));
    // Both totals are parsed before this, since a reset ends access to the row. SQLite also
    // refuses a new bind on a stepped statement until it is reset, which is why the path without a
    // row resets too.
    row.reset();
    const std::string product = text_at(st, 0);
    // out.size() is the index the product will get if it is new, so the push must follow directly.
    // With 4 pieces worth 40 in one location and 6 worth 66 in another, the first pair creates the
    // position and the second raises it to 10 and 106.
    auto [it, fresh] = at.try_emplace(product, out.size());
    if (fresh) {
      out.push_back({product, text_at(st, 1), text_at(st, 2), text_at(st, 3), qty.to_string(), value.to_string()});
    } else {
      auto& b = out[it->second];
      b.qty = (stored_decimal(b.qty) + qty).to_string();
      b.value = (stored_decimal(b.value) + value).to_string();
    }
  }
  return out;
}

// Lists the locations with stock of the product on the date, largest quantity first. The posting
// takes a shortage from the front of this list when the count covers all locations: 7 missing with
// 5 in A, 5 in B and 1 in C takes 5 from A and 2 from B.
std::vector<std::pair<std::string, Decimal>> locations_holding(db::Connection& c, std::string_view company_id,
                                                              std::string_view product_id, std::string_view date) {
  auto st = c.prepare(
      "SELECT g.id, (SELECT x.run_qty FROM stock_ledger x WHERE x.company_id = g.company_id AND x.product_id = ?2 "
      "  AND x.gestiune_id = g.id AND x.entry_date <= ?3 "
      "  ORDER BY x.entry_date DESC, x.seq DESC, x.created_at DESC, x.rowid DESC LIMIT 1) "
      "FROM gestiune g WHERE g.company_id = ?1");
  st.bind(1, company_id).bind(2, product_id).bind(3, date);
  std::vector<std::pair<std::string, Decimal>> out;
  while (st.step()) {
    const Decimal q = stored_decimal(text_at(st, 1));
    // A location where the product has no row reads as 0 and is dropped with the empty and
    // negative ones, so the caller never takes from a location that holds nothing.
    if (!q.is_zero() && !q.is_negative()) out.emplace_back(text_at(st, 0), q);
  }
  // Sorted here as decimals because the quantities are stored as text, where "9" would come after
  // "10". Equal quantities go by id, so that the same stock gives the same split each time.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first < b.first;
  });
  return out;
}

// The order matters to callers: register_groups keeps the last non-empty cause of an account, and
// the write-back after posting puts the remainder on a product's first line. There is no company
// condition, so the session has to be looked up with its company first, as the posting does.
std::vector<InventoryLine> session_lines(db::Connection& c, std::string_view session_id) {
  auto st = c.cached(std::string("SELECT ") + kLineColumns +
                     " FROM inventory_lines WHERE session_id=?1 ORDER BY account_code, item_name");
  st.bind(1, session_id);
  return db::all_rows(st, read_line);
}

std::optional<InventoryLine> find_line(db::Connection& c, std::string_view line_id) {
  auto st = c.cached(std::string("SELECT ") + kLineColumns + " FROM inventory_lines WHERE id=?1");
  st.bind(1, line_id);
  return db::first_row(st, read_line);
}

// Unlike find_line, this gives nothing when the line exists but belongs to another session.
std::optional<InventoryLine> find_session_line(db::Connection& c, std::string_view line_id,
                                               std::string_view session_id) {
  auto st = c.cached(std::string("SELECT ") + kLineColumns + " FROM inventory_lines WHERE id=?1 AND session_id=?2");
  st.bind(1, line_id).bind(2, session_id);
  return db::first_row(st, read_line);
}

void delete_session_lines(db::Connection& c, std::string_view session_id) {
  db::require_transaction(c, "delete_session_lines");
  c.prepare("DELETE FROM inventory_lines WHERE session_id=?1").bind(1, session_id).run();
}

// Stores the line exactly as given: the counted value and the difference are not worked out or
// checked against the quantities here, so the caller must have computed them already.
void insert_line(db::Connection& c, const InventoryLine& l) {
  db::require_transaction(c, "insert_line");
  c.cached(
       "INSERT INTO inventory_lines (id, session_id, account_code, item_name, um, qty_scriptic, qty_faptic, "
       "unit_price, value_contabila, value_inventar, diff_value, diff_cause, imputable, product_id, created_at, "
       "updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16)")
      .bind(1, l.id)
      .bind(2, l.session_id)
      .bind(3, l.account_code)
      .bind(4, l.item_name)
      .bind(5, l.um)
      .bind(6, l.qty_scriptic)
      .bind(7, l.qty_faptic)
      .bind(8, l.unit_price)
      .bind(9, l.value_contabila)
      .bind(10, l.value_inventar)
      .bind(11, l.diff_value)
      .bind(12, l.diff_cause)
      .bind(13, l.imputable)
      .bind(14, l.product_id)
      .bind(15, l.created_at)
      .bind(16, l.updated_at)
      .run();
}

// Changes only what a count can change; the book quantity, book value and unit price keep what was
// recorded when the line was made. The session id in the condition keeps a line of another session
// untouched.
void update_line_counted(db::Connection& c, std::string_view line_id, std::string_view session_id,
                         const CountedUpdate& u, std::int64_t now) {
  db::require_transaction(c, "update_line_counted");
  c.prepare(
       "UPDATE inventory_lines SET qty_faptic=?2, value_inventar=?3, diff_value=?4, diff_cause=?5, imputable=?6, "
       "updated_at=?7 WHERE id=?1 AND session_id=?8")
      .bind(1, line_id)
      .bind(2, u.qty_faptic)
      .bind(3, u.value_inventar)
      .bind(4, u.diff_value)
      .bind(5, u.diff_cause)
      .bind(6, u.imputable ? 1 : 0)
      .bind(7, now)
      .bind(8, session_id)
      .run();
}

// Used after the stock engine has valued the session's rows, to bring a line in step with the
// posted value. The counted quantity, the cause and updated_at stay as they are.
void set_line_difference(db::Connection& c, std::string_view line_id, std::string_view session_id,
                         const std::string& value_inventar, const std::string& diff_value) {
  db::require_transaction(c, "inventory::set_line_difference");
  c.prepare("UPDATE inventory_lines SET value_inventar=?3, diff_value=?4 WHERE id=?1 AND session_id=?2")
      .bind(1, line_id)
      .bind(2, session_id)
      .bind(3, value_inventar)
      .bind(4, diff_value)
      .run();
}

// The register row is found by its exact recap text, which carries the account code and the
// reference date. The caller must therefore build it with the same wording as the stored entry; a
// text that differs in one character updates nothing. The book value and the cause are left alone.
void set_register_difference(db::Connection& c, std::string_view company_id, std::string_view session_id,
                             std::string_view recap_text, const std::string& value_inventar,
                             const std::string& diff_value) {
  db::require_transaction(c, "inventory::set_register_difference");
  c.prepare("UPDATE registru_inventar_entries SET value_inventar=?4, diff_value=?5 WHERE company_id=?1 AND "
            "source_session_id=?2 AND recap_text=?3")
      .bind(1, company_id)
      .bind(2, session_id)
      .bind(3, recap_text)
      .bind(4, value_inventar)
      .bind(5, diff_value)
      .run();
}

// Lets the posting run again without doubling stock: a product that already has a row from this
// session gets no new one, whatever that row's quantity or direction.
bool session_has_stock_row(db::Connection& c, std::string_view company_id, std::string_view session_id,
                           std::string_view product_id) {
  auto st = c.cached(
      "SELECT 1 FROM stock_ledger WHERE company_id=?1 AND source_type='INVENTORY' AND source_id=?2 AND "
      "product_id=?3 LIMIT 1");
  st.bind(1, company_id).bind(2, session_id).bind(3, product_id);
  return st.step();
}

// Adds up, per product, the values of the stock rows the session owns, with the sign the note
// needs. A product without such a row is missing from the map instead of being 0, and the note
// skips its lines on that ground.
std::map<std::string, Decimal> session_stock_values(db::Connection& c, std::string_view company_id,
                                                    std::string_view session_id) {
  auto st = c.cached(
      "SELECT product_id, direction, value FROM stock_ledger WHERE company_id=?1 AND source_type='INVENTORY' "
      "AND source_id=?2");
  st.bind(1, company_id).bind(2, session_id);
  std::map<std::string, Decimal> out;
  while (st.step()) {
    const Decimal v = stored_decimal(text_at(st, 2));
    // Issues count as negative and anything else as positive. A shortage split over two locations
    // as OUT 40 and OUT 20 comes to -60.
    out[text_at(st, 0)] += text_at(st, 1) == "OUT" ? -v : v;
  }
  return out;
}

// Gives 0 for a year without entries. An aggregate without grouping returns one row even then, so
// the result of step() needs no test.
std::int64_t max_register_seq(db::Connection& c, std::string_view company_id, std::int64_t fiscal_year) {
  auto st = c.cached("SELECT COALESCE(MAX(seq_no), 0) FROM registru_inventar_entries WHERE company_id=?1 AND "
                     "fiscal_year=?2");
  st.bind(1, company_id).bind(2, fiscal_year);
  st.step();
  return int_at(st, 0);
}

// The sequence number is written as the caller gives it. max_register_seq reads the highest one so
// far, and the two belong in one transaction so that the number is still current when the entry
// goes in.
void insert_register_entry(db::Connection& c, const RegistruInventarEntry& e) {
  db::require_transaction(c, "insert_register_entry");
  c.cached(
       "INSERT INTO registru_inventar_entries (id, company_id, fiscal_year, seq_no, recap_text, value_contabila, "
       "value_inventar, diff_value, diff_cause, source_session_id, created_at) VALUES "
       "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)")
      .bind(1, e.id)
      .bind(2, e.company_id)
      .bind(3, e.fiscal_year)
      .bind(4, e.seq_no)
      .bind(5, e.recap_text)
      .bind(6, e.value_contabila)
      .bind(7, e.value_inventar)
      .bind(8, e.diff_value)
      .bind(9, e.diff_cause)
      .bind(10, e.source_session_id)
      .bind(11, e.created_at)
      .run();
}

std::vector<RegistruInventarEntry> list_register(db::Connection& c, std::string_view company_id,
                                                 std::int64_t fiscal_year) {
  auto st = c.cached(
      "SELECT id, company_id, fiscal_year, seq_no, recap_text, value_contabila, value_inventar, diff_value, "
      "diff_cause, source_session_id, created_at FROM registru_inventar_entries WHERE company_id=?1 AND "
      "fiscal_year=?2 ORDER BY seq_no");
  st.bind(1, company_id).bind(2, fiscal_year);
  std::vector<RegistruInventarEntry> out;
  while (st.step()) {
    RegistruInventarEntry e;
    e.id = text_at(st, 0);
    e.company_id = text_at(st, 1);
    e.fiscal_year = int_at(st, 2);
    e.seq_no = int_at(st, 3);
    e.recap_text = text_at(st, 4);
    e.value_contabila = text_at(st, 5);
    e.value_inventar = text_at(st, 6);
    e.diff_value = text_at(st, 7);
    // A missing cause becomes empty text here, while the source session below stays optional, so
    // an entry without a session can be told apart.
    e.diff_cause = text_at(st, 8);
    e.source_session_id = opt_text_at(st, 9);
    e.created_at = int_at(st, 10);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace tavorin::inventory::store
