/*
 * Moves treasury advances, expense reports and their lines between the structs and their SQLite
 * tables. The life cycle is kept in the SQL itself: an insert fixes the first status, 'granted' or
 * 'draft', and later updates and deletes name that status in their WHERE, so a change that comes
 * too late touches no row. Callers learn this from the change count, answered as a bool or a
 * number. Each write first asks for an open transaction, since an approval or a deletion is
 * several statements that must stand or fall together; the reads make no such demand. The last
 * query serves VAT instead, joining the lines of approved reports to their approval day.
 */
#include "expenses/expenses_store.h"

#include "db/row.h"
#include "expenses/expense_vat_reads.h"
#include "support/text.h"

namespace tavorin::expenses::store {

namespace {

// Columns are found by name, so SELECT * may bring them in whatever order the table has; a renamed
// column must be renamed here too. Columns that may be NULL go through the opt_ readers and end as
// an empty optional.
TreasuryAdvance read_advance(const db::Statement& st) {
  db::NamedRow r(st);
  TreasuryAdvance a;
  a.id = r.text("id");
  a.company_id = r.text("company_id");
  a.employee_id = r.opt_text("employee_id");
  a.amount = r.text("amount");
  a.currency = r.text("currency");
  a.granted_date = r.text("granted_date");
  a.method = r.text("method");
  a.status = r.text("status");
  a.notes = r.opt_text("notes");
  a.created_at = r.integer("created_at");
  a.updated_at = r.integer("updated_at");
  return a;
}

// Does not carry approved_on, which approve_report writes: a loaded report tells that it is
// approved, not on which day.
ExpenseReport read_report(const db::Statement& st) {
  db::NamedRow r(st);
  ExpenseReport e;
  e.id = r.text("id");
  e.company_id = r.text("company_id");
  e.advance_id = r.opt_text("advance_id");
  e.employee_id = r.opt_text("employee_id");
  e.delegation_from = r.opt_text("delegation_from");
  e.delegation_to = r.opt_text("delegation_to");
  e.destination = r.opt_text("destination");
  e.days = r.opt_integer("days");
  e.diurna_acordata = r.opt_text("diurna_acordata");
  e.diurna_neimpozabila = r.opt_text("diurna_neimpozabila");
  e.diurna_impozabila = r.opt_text("diurna_impozabila");
  e.salariu_baza = r.opt_text("salariu_baza");
  e.diurna_interna = r.opt_text("diurna_interna");
  e.diurna_breakdown_json = r.opt_text("diurna_breakdown_json");
  e.report_date = r.text("report_date");
  e.status = r.text("status");
  e.notes = r.opt_text("notes");
  e.created_at = r.integer("created_at");
  e.updated_at = r.integer("updated_at");
  return e;
}

ExpenseLine read_line(const db::Statement& st) {
  db::NamedRow r(st);
  ExpenseLine l;
  l.id = r.text("id");
  l.report_id = r.text("report_id");
  l.category = r.text("category");
  l.description = r.opt_text("description");
  l.amount = r.text("amount");
  l.vat_amount = r.opt_text("vat_amount");
  l.account_code = r.text("account_code");
  return l;
}

}  // namespace

// The status and updated_at of the struct are ignored: the row starts as 'granted', and ?9 fills
// both time columns with created_at. A caller that hands the struct on must set the two fields to
// the same values itself.
void insert_advance(db::Connection& c, const TreasuryAdvance& a) {
  db::require_transaction(c, "insert_treasury_advance");
  auto st = c.cached(
      "INSERT INTO treasury_advances (id, company_id, employee_id, amount, currency, granted_date, method, status, "
      "notes, created_at, updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,'granted',?8,?9,?9)");
  st.bind(1, a.id).bind(2, a.company_id).bind(3, a.employee_id).bind(4, a.amount).bind(5, a.currency);
  st.bind(6, a.granted_date).bind(7, a.method).bind(8, a.notes).bind(9, a.created_at);
  st.run();
}

// The company is part of the key, so the id of another company's advance gives an empty optional,
// just as an unknown id does.
std::optional<TreasuryAdvance> load_advance(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached("SELECT * FROM treasury_advances WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  return db::first_row(st, read_advance);
}

// The rowid decides between advances with the same grant date and the same created_at: the one
// inserted later comes first.
std::vector<TreasuryAdvance> list_advances(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(
      "SELECT * FROM treasury_advances WHERE company_id=?1 ORDER BY granted_date DESC, created_at DESC, rowid DESC");
  st.bind(1, company_id);
  return db::all_rows(st, read_advance);
}

// The guard on 'granted' makes closing a one-time step: an advance already returned cannot be
// settled, nor the other way round. The new status is written as given, without a check of its
// value. The parameters are numbered out of reading order, ?4 being the status and ?3 the time, so
// the binds go by number.
bool close_advance(db::Connection& c, std::string_view id, std::string_view company_id, std::string_view status,
                   std::int64_t now) {
  db::require_transaction(c, "close_treasury_advance");
  auto st = c.cached(
      "UPDATE treasury_advances SET status=?4, updated_at=?3 WHERE id=?1 AND company_id=?2 AND status='granted'");
  st.bind(1, id).bind(2, company_id).bind(3, now).bind(4, status);
  st.run();
  // The count belongs to the connection's latest write, so it must be read before another
  // statement runs.
  return c.changes() > 0;
}

// Answers 0 alike for an unknown id, another company's advance and one already closed. Reports
// that name the advance are not looked at here; advance_has_reports answers that.
int delete_advance(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_treasury_advance");
  auto st = c.cached("DELETE FROM treasury_advances WHERE id=?1 AND company_id=?2 AND status='granted'");
  st.bind(1, id).bind(2, company_id);
  st.run();
  return static_cast<int>(c.changes());
}

// Drafts count as well as approved reports, and one row is enough, so the search stops at the
// first.
bool advance_has_reports(db::Connection& c, std::string_view advance_id) {
  auto st = c.cached("SELECT 1 FROM expense_reports WHERE advance_id=?1 LIMIT 1");
  st.bind(1, advance_id);
  return st.step();
}

// The row is written as 'draft' whatever r.status says, with updated_at equal to created_at.
// approved_on is not among the columns, as only approve_report sets it.
void insert_report(db::Connection& c, const ExpenseReport& r) {
  db::require_transaction(c, "insert_expense_report");
  auto st = c.cached(
      "INSERT INTO expense_reports (id, company_id, advance_id, employee_id, delegation_from, delegation_to, "
      "destination, days, diurna_acordata, diurna_neimpozabila, diurna_impozabila, salariu_baza, diurna_interna, "
      "diurna_breakdown_json, report_date, status, notes, created_at, updated_at) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,'draft',?16,?17,?17)");
  st.bind(1, r.id).bind(2, r.company_id).bind(3, r.advance_id).bind(4, r.employee_id);
  st.bind(5, r.delegation_from).bind(6, r.delegation_to).bind(7, r.destination).bind(8, r.days);
  st.bind(9, r.diurna_acordata).bind(10, r.diurna_neimpozabila).bind(11, r.diurna_impozabila);
  st.bind(12, r.salariu_baza).bind(13, r.diurna_interna).bind(14, r.diurna_breakdown_json);
  st.bind(15, r.report_date).bind(16, r.notes).bind(17, r.created_at);
  st.run();
}

// A line holds no company, only its report's id. The order of these inserts is the order
// load_lines gives back, as it sorts by rowid.
void insert_line(db::Connection& c, const ExpenseLine& l) {
  db::require_transaction(c, "insert_expense_line");
  auto st = c.cached(
      "INSERT INTO expense_lines (id, report_id, category, description, amount, vat_amount, account_code) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7)");
  st.bind(1, l.id).bind(2, l.report_id).bind(3, l.category).bind(4, l.description).bind(5, l.amount);
  st.bind(6, l.vat_amount).bind(7, l.account_code);
  st.run();
}

std::optional<ExpenseReport> load_report(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached("SELECT * FROM expense_reports WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  return db::first_row(st, read_report);
}

// The report id alone selects the lines, so the caller must have matched the report to its company
// first, as load_report does.
std::vector<ExpenseLine> load_lines(db::Connection& c, std::string_view report_id) {
  auto st = c.cached("SELECT * FROM expense_lines WHERE report_id=?1 ORDER BY rowid");
  st.bind(1, report_id);
  return db::all_rows(st, read_line);
}

std::vector<ExpenseReport> list_reports(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(
      "SELECT * FROM expense_reports WHERE company_id=?1 ORDER BY report_date DESC, created_at DESC, rowid DESC");
  st.bind(1, company_id);
  return db::all_rows(st, read_report);
}

// Keeps two different times: `now` is the moment of the change and goes to updated_at, while
// approved_on is the accounting day, by which approved_receipt_vat later picks the report. A
// second approval finds no draft and answers false, leaving the first day in place.
bool approve_report(db::Connection& c, std::string_view id, std::string_view company_id, std::int64_t now,
                    std::string_view approved_on) {
  db::require_transaction(c, "approve_expense_report");
  auto st = c.cached(
      "UPDATE expense_reports SET status='approved', updated_at=?3, approved_on=?4 WHERE id=?1 AND company_id=?2 AND "
      "status='draft'");
  st.bind(1, id).bind(2, company_id).bind(3, now).bind(4, approved_on);
  st.run();
  return c.changes() > 0;
}

int delete_draft_report(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_expense_report");
  {
    // The lines go first because the subquery finds them through the draft report. With the report
    // deleted before them it would match nothing and the lines would stay behind. The same status
    // test keeps the lines of an approved report.
    auto st = c.cached(
        "DELETE FROM expense_lines WHERE report_id IN (SELECT id FROM expense_reports WHERE id=?1 AND company_id=?2 "
        "AND status='draft')");
    st.bind(1, id).bind(2, company_id);
    st.run();
  }
  auto st = c.cached("DELETE FROM expense_reports WHERE id=?1 AND company_id=?2 AND status='draft'");
  st.bind(1, id).bind(2, company_id);
  st.run();
  // Counts the second DELETE only, so the removed lines are not in the number.
  return static_cast<int>(c.changes());
}

}  // namespace tavorin::expenses::store

namespace tavorin::expenses {

// Both ends of the period are included and are compared as text, so they must be written in the
// same date form as approved_on. There is one entry per line: a report with three receipts bearing
// VAT gives three entries with the same id.
std::vector<ReceiptVat> approved_receipt_vat(db::Connection& conn, std::string_view company_id, std::string_view from,
                                             std::string_view to) {
  auto st = conn.cached(
      "SELECT r.id, r.approved_on, l.amount, l.vat_amount FROM expense_lines l JOIN expense_reports r ON r.id = "
      "l.report_id WHERE r.company_id = ?1 AND r.status = 'approved' AND r.approved_on >= ?2 AND r.approved_on <= ?3 "
      "AND l.category != 'diurna' AND l.vat_amount IS NOT NULL ORDER BY r.approved_on, r.id, l.rowid");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<ReceiptVat> out;
  while (st.step()) {
    // A column that does not hold text is read as an empty string instead of being converted.
    auto text = [&](int col) { return st.column_type(col) == SQLITE_TEXT ? st.get_text(col) : std::string(); };
    ReceiptVat v{text(0), text(1), support::Decimal::parse_or_zero(text::trim(text(2))),
                 support::Decimal::parse_or_zero(text::trim(text(3)))};
    // NULL VAT is already left out by the query; this drops the lines whose VAT is zero or
    // negative once parsed.
    if (v.vat > support::Decimal{}) out.push_back(std::move(v));
  }
  return out;
}

}  // namespace tavorin::expenses
