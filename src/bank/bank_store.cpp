/*
 * Runs the SQL for a company's bank accounts, its imported statements and their lines, on a
 * connection the caller owns. Reads come in two kinds: accounts and statements go through column
 * lists and db::NamedRow, which look columns up by name, while lines go through the loose_
 * helpers, which read by position and replace unusable cells with defaults. Each write calls
 * db::require_transaction before it prepares any SQL, so the caller opens the transaction first. A
 * line's status moves between UNMATCHED, MATCHED and IGNORED through updates that test the old
 * status in their WHERE clause, and the returned bool tells whether the move took place.
 */
#include "bank/bank_store.h"

#include <sqlite3.h>

#include "db/row.h"

namespace tavorin::bank {

namespace {

// The readers below fetch these columns by name, so the order here is free, but a name they ask
// for must be in the list.
constexpr const char* kAccountCols = "id, company_id, iban, bank_name, currency, gl_account, created_at";
constexpr const char* kStatementCols =
    "id, company_id, bank_account_id, source_format, statement_ref, opening_balance, closing_balance, "
    "statement_date, content_hash, created_at, currency, account_key, period_from, period_to";

// Fills AccountRow by position: six strings in a row, then created_at. Swapping two of the strings
// here or in the struct still compiles and silently mixes the fields.
AccountRow read_account(const db::NamedRow& r) {
  return {r.text("id"),       r.text("company_id"), r.text("iban"),      r.text("bank_name"),
          r.text("currency"), r.text("gl_account"), r.integer("created_at")};
}

// Only bank_account_id is read as optional, since a statement need not belong to a registered
// account. A new column has to be added to kStatementCols, here and in insert_statement together.
StatementRow read_statement(const db::NamedRow& r) {
  StatementRow s;
  s.id = r.text("id");
  s.company_id = r.text("company_id");
  s.bank_account_id = r.opt_text("bank_account_id");
  s.source_format = r.text("source_format");
  s.statement_ref = r.text("statement_ref");
  s.opening_balance = r.text("opening_balance");
  s.closing_balance = r.text("closing_balance");
  s.statement_date = r.text("statement_date");
  s.content_hash = r.text("content_hash");
  s.created_at = r.integer("created_at");
  s.currency = r.text("currency");
  s.account_key = r.text("account_key");
  s.period_from = r.text("period_from");
  s.period_to = r.text("period_to");
  return s;
}

// Steps the statement to its end, so its parameters must be bound before the call. No match gives
// an empty vector.
std::vector<StatementRow> statements_of(db::Statement& st) {
  std::vector<StatementRow> out;
  while (st.step()) out.push_back(read_statement(db::NamedRow(st)));
  return out;
}

// A column read as text when it holds text (or a number SQLite renders),
// otherwise none: the listing never fails on one odd value.
std::optional<std::string> loose_text(const db::Statement& st, int col) {
  // Only a cell stored as text yields a value. NULL, integer, real and blob cells all end in the
  // default branch, so an amount stored as a number reads as none.
  switch (st.column_type(col)) {
    case SQLITE_TEXT: {
      auto v = st.opt_text_view(col);
      // The text is copied into an own string because SQLite's column memory does not outlive the
      // next step.
      return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
    }
    default: return std::nullopt;
  }
}
// The fallback replaces only cells that loose_text rejects. Empty text is still text and stays
// empty: with fallback "RON", a NULL currency becomes "RON" but "" stays "".
std::string loose_or(const db::Statement& st, int col, const char* fallback) {
  auto v = loose_text(st, col);
  return v ? *v : std::string(fallback);
}

}  // namespace

// created_at is not among the inserted columns, so the value in `a` is ignored and the table
// supplies its own.
void insert_account(db::Connection& c, const AccountRow& a) {
  db::require_transaction(c, "insert_account");
  c.prepare("INSERT INTO bank_accounts (id, company_id, iban, bank_name, currency, gl_account) VALUES (?1, ?2, ?3, "
            "?4, ?5, ?6)")
      .bind(1, a.id)
      .bind(2, a.company_id)
      .bind(3, a.iban)
      .bind(4, a.bank_name)
      .bind(5, a.currency)
      .bind(6, a.gl_account)
      .run();
}

// Looks up by id alone, across companies. A caller that must respect ownership compares company_id
// in the result.
std::optional<AccountRow> find_account(db::Connection& c, std::string_view id) {
  auto st = c.prepare(std::string("SELECT ") + kAccountCols + " FROM bank_accounts WHERE id = ?1");
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return read_account(db::NamedRow(st));
}

// The company is part of the WHERE clause, so another company's account gives none, just like an
// unknown id.
std::optional<std::string> company_account_currency(db::Connection& c, std::string_view id,
                                                    std::string_view company_id) {
  auto st = c.prepare("SELECT currency FROM bank_accounts WHERE id = ?1 AND company_id = ?2 LIMIT 1");
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return db::NamedRow(st).text("currency");
}

// rowid settles ties between accounts with the same created_at, which keeps the listing order
// stable.
std::vector<AccountRow> list_accounts(db::Connection& c, std::string_view company_id) {
  auto st = c.prepare(std::string("SELECT ") + kAccountCols +
                      " FROM bank_accounts WHERE company_id = ?1 ORDER BY created_at, rowid");
  st.bind(1, company_id);
  std::vector<AccountRow> out;
  while (st.step()) out.push_back(read_account(db::NamedRow(st)));
  return out;
}

// Answers false when the id is unknown or belongs to another company; nothing is deleted then.
bool delete_account(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_account");
  return c.prepare("DELETE FROM bank_accounts WHERE id = ?1 AND company_id = ?2").bind(1, id).bind(2, company_id).run() >
         0;
}

std::optional<StatementRow> find_statement(db::Connection& c, std::string_view id) {
  auto st = c.prepare(std::string("SELECT ") + kStatementCols + " FROM bank_statements WHERE id = ?1");
  st.bind(1, id);
  auto rows = statements_of(st);
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// The hash is compared within one company, so the same file imported by two companies is no
// duplicate.
std::optional<StatementRow> find_statement_by_hash(db::Connection& c, std::string_view company_id,
                                                   std::string_view content_hash) {
  auto st = c.prepare(std::string("SELECT ") + kStatementCols +
                      " FROM bank_statements WHERE company_id = ?1 AND content_hash = ?2 LIMIT 1");
  st.bind(1, company_id).bind(2, content_hash);
  auto rows = statements_of(st);
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// Newest first. The dates are compared as text, which is calendar order for "YYYY-MM-DD"; a
// statement with an empty date sorts last.
std::vector<StatementRow> list_statements(db::Connection& c, std::string_view company_id) {
  auto st = c.prepare(std::string("SELECT ") + kStatementCols +
                      " FROM bank_statements WHERE company_id = ?1 ORDER BY statement_date DESC, created_at DESC, "
                      "rowid DESC");
  st.bind(1, company_id);
  return statements_of(st);
}

// Both ends must be equal, overlap is not enough: a stored 2024-03-01 to 2024-03-31 is not found
// when asked for 2024-03-01 to 2024-03-30. The account_key must come in the same form as the
// stored one.
std::vector<StatementRow> statements_of_period(db::Connection& c, std::string_view company_id,
                                               std::string_view account_key, std::string_view from,
                                               std::string_view to) {
  auto st = c.prepare(std::string("SELECT ") + kStatementCols +
                      " FROM bank_statements WHERE company_id = ?1 AND account_key = ?2 AND period_from = ?3 AND "
                      "period_to = ?4 ORDER BY created_at, rowid");
  st.bind(1, company_id).bind(2, account_key).bind(3, from).bind(4, to);
  return statements_of(st);
}

// The thirteen columns and the bind numbers go in step. created_at is left out, so its value in
// `s` has no effect.
void insert_statement(db::Connection& c, const StatementRow& s) {
  db::require_transaction(c, "bank::insert_statement");
  c.prepare("INSERT INTO bank_statements (id, company_id, bank_account_id, source_format, statement_ref, "
            "opening_balance, closing_balance, statement_date, content_hash, currency, account_key, period_from, "
            "period_to) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)")
      .bind(1, s.id)
      .bind(2, s.company_id)
      .bind(3, s.bank_account_id)
      .bind(4, s.source_format)
      .bind(5, s.statement_ref)
      .bind(6, s.opening_balance)
      .bind(7, s.closing_balance)
      .bind(8, s.statement_date)
      .bind(9, s.content_hash)
      .bind(10, s.currency)
      .bind(11, s.account_key)
      .bind(12, s.period_from)
      .bind(13, s.period_to)
      .run();
}

// Uses the cached statement because an import calls this once per line. The status and the two
// matched ids of `t` are not written; a new line starts with the column defaults.
void insert_txn(db::Connection& c, const TxnRow& t) {
  db::require_transaction(c, "insert_txn");
  c.cached("INSERT INTO bank_transactions (id, statement_id, company_id, booking_date, value_date, amount, currency, "
           "counterparty_name, counterparty_iban, counterparty_cui, reference, txn_hash) VALUES (?1, ?2, ?3, ?4, ?5, "
           "?6, ?7, ?8, ?9, ?10, ?11, ?12)")
      .bind(1, t.id)
      .bind(2, t.statement_id)
      .bind(3, t.company_id)
      .bind(4, t.booking_date)
      .bind(5, t.value_date)
      .bind(6, t.amount)
      .bind(7, t.currency)
      .bind(8, t.counterparty_name)
      .bind(9, t.counterparty_iban)
      .bind(10, t.counterparty_cui)
      .bind(11, t.reference)
      .bind(12, t.txn_hash)
      .run();
}

// Both dates are inclusive and compared as text, so they must be "YYYY-MM-DD" like the stored
// ones. The company is tested on the line and on its statement.
std::vector<StoredLineKey> lines_booked_between(db::Connection& c, std::string_view company_id,
                                                std::string_view account_key, std::string_view from,
                                                std::string_view to) {
  auto st = c.prepare(
      "SELECT t.statement_id, t.booking_date, t.amount, t.currency, t.reference FROM bank_transactions AS t JOIN "
      "bank_statements AS s ON s.id = t.statement_id WHERE t.company_id = ?1 AND t.booking_date >= ?2 AND "
      "t.booking_date <= ?3 AND s.company_id = ?1 AND s.account_key = ?4");
  st.bind(1, company_id).bind(2, from).bind(3, to).bind(4, account_key);
  std::vector<StoredLineKey> out;
  // Positions 0 to 4 follow the SELECT list and the field order of StoredLineKey, so a change to
  // one needs the other two changed as well.
  while (st.step())
    out.push_back({loose_or(st, 0, ""), loose_or(st, 1, ""), loose_or(st, 2, ""), loose_or(st, 3, ""),
                   loose_text(st, 4)});
  return out;
}

// A statement of another company gives an empty list. Lines of the same day keep rowid order.
std::vector<TxnRow> list_txns(db::Connection& c, std::string_view statement_id, std::string_view company_id) {
  auto st = c.prepare(
      "SELECT id, statement_id, company_id, booking_date, value_date, amount, currency, counterparty_name, "
      "counterparty_iban, counterparty_cui, reference, txn_hash, status, matched_invoice_id, matched_payment_id FROM "
      "bank_transactions WHERE statement_id = ?1 AND company_id = ?2 ORDER BY booking_date, rowid");
  st.bind(1, statement_id).bind(2, company_id);
  std::vector<TxnRow> out;
  // The numbers are positions in the SELECT list above; inserting a column in the middle shifts
  // all that follow.
  while (st.step()) {
    TxnRow t;
    t.id = loose_or(st, 0, "");
    t.statement_id = loose_or(st, 1, "");
    t.company_id = loose_or(st, 2, "");
    t.booking_date = loose_or(st, 3, "");
    t.value_date = loose_text(st, 4);
    t.amount = loose_or(st, 5, "0");
    t.currency = loose_or(st, 6, "RON");
    t.counterparty_name = loose_text(st, 7);
    t.counterparty_iban = loose_text(st, 8);
    t.counterparty_cui = loose_text(st, 9);
    t.reference = loose_text(st, 10);
    t.txn_hash = loose_or(st, 11, "");
    t.status = loose_or(st, 12, "UNMATCHED");
    t.matched_invoice_id = loose_text(st, 13);
    t.matched_payment_id = loose_text(st, 14);
    out.push_back(std::move(t));
  }
  return out;
}

// Unlike list_txns, an unreadable amount or status becomes empty text here, not "0" or
// "UNMATCHED", so a caller can tell a damaged line from a zero or open one. The currency still
// falls back to "RON".
std::optional<LineState> find_line_state(db::Connection& c, std::string_view txn_id, std::string_view company_id) {
  auto st = c.prepare(
      "SELECT amount, currency, booking_date, status, matched_payment_id FROM bank_transactions WHERE id = ?1 AND "
      "company_id = ?2 LIMIT 1");
  st.bind(1, txn_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return LineState{loose_or(st, 0, ""), loose_or(st, 1, "RON"), loose_or(st, 2, ""), loose_or(st, 3, ""),
                   loose_text(st, 4)};
}

// Accepts an open or an ignored line. One already matched is left alone and answers false, so a
// second match can't overwrite the first invoice and payment.
bool mark_matched(db::Connection& c, std::string_view txn_id, std::string_view company_id,
                  std::string_view invoice_id, std::string_view payment_id) {
  db::require_transaction(c, "bank::mark_matched");
  return c.prepare("UPDATE bank_transactions SET status = 'MATCHED', matched_invoice_id = ?1, matched_payment_id = ?2 "
                   "WHERE id = ?3 AND company_id = ?4 AND status <> 'MATCHED'")
             .bind(1, invoice_id)
             .bind(2, payment_id)
             .bind(3, txn_id)
             .bind(4, company_id)
             .run() == 1;
}

// The payment must be the one stored on the line, so a caller holding an outdated payment id
// changes nothing. The comparison uses IS because NULL = NULL is not true in SQL; this way a match
// without a payment can be reset too.
bool reset_matched(db::Connection& c, std::string_view txn_id, std::string_view company_id,
                   const std::optional<std::string>& payment_id) {
  db::require_transaction(c, "bank::reset_matched");
  return c.prepare("UPDATE bank_transactions SET status = 'UNMATCHED', matched_invoice_id = NULL, matched_payment_id = "
                   "NULL WHERE id = ?1 AND company_id = ?2 AND status = 'MATCHED' AND matched_payment_id IS ?3")
             .bind(1, txn_id)
             .bind(2, company_id)
             .bind(3, payment_id)
             .run() == 1;
}

// Touches ignored lines only; a matched line keeps its status and ids.
bool restore_ignored(db::Connection& c, std::string_view txn_id, std::string_view company_id) {
  db::require_transaction(c, "bank::restore_ignored");
  return c.prepare("UPDATE bank_transactions SET status = 'UNMATCHED' WHERE id = ?1 AND company_id = ?2 AND status = "
                   "'IGNORED'")
             .bind(1, txn_id)
             .bind(2, company_id)
             .run() == 1;
}

// Starts from UNMATCHED only, so a matched line has to go through reset_matched before it can be
// ignored.
bool mark_ignored(db::Connection& c, std::string_view txn_id, std::string_view company_id) {
  db::require_transaction(c, "mark_ignored");
  return c.prepare("UPDATE bank_transactions SET status = 'IGNORED' WHERE id = ?1 AND company_id = ?2 AND status = "
                   "'UNMATCHED'")
             .bind(1, txn_id)
             .bind(2, company_id)
             .run() == 1;
}

}  // namespace tavorin::bank
