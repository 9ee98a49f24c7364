/*
 * Reads and writes the rows of payment_instruments and finds the months in which an instrument has
 * journals. Reads take any connection, while each write first demands an open transaction and
 * leaves the commit to its caller. The updates carry the state the caller checked in their WHERE
 * clause and answer false when no row matched, so the caller must test the result and throw to
 * undo what it did before. Every statement also filters on, or inserts, the company id, so one
 * company's call does not touch another's rows.
 */
#include "payments/instruments_store.h"

#include "db/row.h"

namespace tavorin::payments {

namespace {

// Shared by both SELECTs. read_row picks values by name, so the order is free here, but each name
// it asks for must be in the list.
constexpr const char* kColumns =
    "id, company_id, kind, direction, partner_id, partner_cui, number, amount, currency, issue_date, scadenta, "
    "status, discount_amount, commission_amount, notes, created_at, updated_at";

// Columns read with opt_text may be NULL and become empty optionals; the others are taken as
// present.
InstrumentRow read_row(const db::NamedRow& r) {
  InstrumentRow i;
  i.id = r.text("id");
  i.company_id = r.text("company_id");
  i.kind = r.text("kind");
  i.direction = r.text("direction");
  i.partner_id = r.opt_text("partner_id");
  i.partner_cui = r.opt_text("partner_cui");
  i.number = r.opt_text("number");
  i.amount = r.text("amount");
  i.currency = r.text("currency");
  i.issue_date = r.text("issue_date");
  i.scadenta = r.opt_text("scadenta");
  i.status = r.text("status");
  i.discount_amount = r.opt_text("discount_amount");
  i.commission_amount = r.opt_text("commission_amount");
  i.notes = r.opt_text("notes");
  i.created_at = r.integer("created_at");
  i.updated_at = r.integer("updated_at");
  return i;
}

}  // namespace

// Values are bound by position, so the column list, the placeholders and the binds must change
// together. The row is written as given: id, state and times are the caller's to set.
void insert_instrument(db::Connection& conn, const InstrumentRow& r) {
  db::require_transaction(conn, "insert_instrument");
  auto st = conn.cached(
      "INSERT INTO payment_instruments (id, company_id, kind, direction, partner_id, partner_cui, number, amount, "
      "currency, issue_date, scadenta, status, discount_amount, commission_amount, notes, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
  st.bind(1, r.id).bind(2, r.company_id).bind(3, r.kind).bind(4, r.direction).bind(5, r.partner_id);
  st.bind(6, r.partner_cui).bind(7, r.number).bind(8, r.amount).bind(9, r.currency).bind(10, r.issue_date);
  st.bind(11, r.scadenta).bind(12, r.status).bind(13, r.discount_amount).bind(14, r.commission_amount);
  st.bind(15, r.notes).bind(16, r.created_at).bind(17, r.updated_at);
  st.run();
}

// An id that belongs to another company gives an empty optional, the same as one that does not
// exist.
std::optional<InstrumentRow> find_instrument(db::Connection& conn, std::string_view id, std::string_view company_id) {
  auto st = conn.cached(std::string("SELECT ") + kColumns +
                        " FROM payment_instruments WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return read_row(db::NamedRow(st));
}

// Newest issue date first; among equal dates the later created comes first, and rowid settles rows
// created at the same time, so the order is stable between calls.
std::vector<InstrumentRow> list_instruments(db::Connection& conn, std::string_view company_id) {
  auto st = conn.cached(std::string("SELECT ") + kColumns +
                        " FROM payment_instruments WHERE company_id = ?1 ORDER BY issue_date DESC, created_at DESC, "
                        "rowid DESC");
  st.bind(1, company_id);
  std::vector<InstrumentRow> out;
  if (!st.step()) return out;
  db::NamedRow r(st);
  // The first row was already fetched by the step above, so it is read before stepping again; a
  // plain while loop would skip it.
  do out.push_back(read_row(r));
  while (st.step());
  return out;
}

// Kind, direction and state are not in the SET list. False covers both a row that is gone and one
// whose state differs from the expected one.
bool update_instrument_fields(db::Connection& conn, const InstrumentRow& r, std::string_view expected) {
  db::require_transaction(conn, "update_instrument_fields");
  auto st = conn.cached(
      "UPDATE payment_instruments SET partner_id = ?1, partner_cui = ?2, number = ?3, amount = ?4, currency = ?5, "
      "issue_date = ?6, scadenta = ?7, notes = ?8, updated_at = ?9 WHERE id = ?10 AND company_id = ?11 AND "
      "status = ?12");
  st.bind(1, r.partner_id).bind(2, r.partner_cui).bind(3, r.number).bind(4, r.amount).bind(5, r.currency);
  st.bind(6, r.issue_date).bind(7, r.scadenta).bind(8, r.notes).bind(9, r.updated_at).bind(10, r.id);
  st.bind(11, r.company_id).bind(12, expected);
  return st.run() > 0;
}

// With expected "registered" and status "deposited", a second identical call matches no row and
// answers false, which is what stops a step from being taken twice.
bool move_instrument_status(db::Connection& conn, std::string_view id, std::string_view company_id,
                            std::string_view expected, std::string_view status, std::int64_t now) {
  db::require_transaction(conn, "move_instrument_status");
  auto st = conn.cached(
      "UPDATE payment_instruments SET status = ?1, updated_at = ?2 WHERE id = ?3 AND company_id = ?4 AND "
      "status = ?5");
  st.bind(1, status).bind(2, now).bind(3, id).bind(4, company_id).bind(5, expected);
  return st.run() > 0;
}

// Sets both amounts and the state in one statement, so no discounted row lacks its discount. An
// absent commission is stored as NULL, not as zero.
bool mark_instrument_discounted(db::Connection& conn, std::string_view id, std::string_view company_id,
                                std::string_view expected, std::string_view discount,
                                const std::optional<std::string>& commission, std::int64_t now) {
  db::require_transaction(conn, "mark_instrument_discounted");
  auto st = conn.cached(
      "UPDATE payment_instruments SET discount_amount = ?1, commission_amount = ?2, status = 'discounted', "
      "updated_at = ?3 WHERE id = ?4 AND company_id = ?5 AND status = ?6");
  st.bind(1, discount).bind(2, commission).bind(3, now).bind(4, id).bind(5, company_id).bind(6, expected);
  return st.run() > 0;
}

// Removes only the row, whatever its state. The journals must be deleted by the caller in the same
// transaction, and a missing row is not reported.
void delete_instrument_row(db::Connection& conn, std::string_view id, std::string_view company_id) {
  db::require_transaction(conn, "delete_instrument_row");
  auto st = conn.cached("DELETE FROM payment_instruments WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  st.run();
}

// Gives each month once, as "YYYY-MM": a journal dated 2024-05-17 counts as "2024-05". For the id
// "ab" the first three characters must equal "ab_", so "ab_collect" matches and "abc_collect" does
// not. An instrument without journals gives an empty list.
std::vector<std::string> instrument_journal_months(db::Connection& conn, std::string_view company_id,
                                                   std::string_view instrument_id) {
  // The source ids are the instrument id, an underscore and the step. The
  // prefix is compared as text: under LIKE an "_" or "%" of the id would
  // match other instruments too.
  auto st = conn.cached(
      "SELECT DISTINCT substr(transaction_date, 1, 7) AS month FROM gl_journal WHERE company_id = ?1 AND "
      "source_type = 'PAYMENT_INSTRUMENT' AND substr(source_id, 1, length(?2) + 1) = ?2 || '_' ORDER BY month");
  st.bind(1, company_id).bind(2, instrument_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

}  // namespace tavorin::payments
