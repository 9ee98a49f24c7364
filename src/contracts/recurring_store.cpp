/*
 * Stores, lists and removes recurring invoice templates, and turns them into JSON. Whole templates
 * are read with the shared column list and pass through one row reader, so a new field has to be
 * added to both. The writes for a company's commands come in pairs: the Connection form needs an
 * open transaction, the Pool form wraps it in one. The daily run works across companies instead:
 * it lists what is due, then moves each template's next date.
 */
#include "contracts/recurring_store.h"

#include "error/app_error.h"

namespace tavorin::db {

// Fields are fetched by column name, so the query must select all of kRecurringInvoiceColumns but
// their order is free. The contract id is not among them, so the record can't tell whether a
// template belongs to a contract.
RecurringInvoice read_recurring_invoice_row(const NamedRow& row) {
  RecurringInvoice r;
  r.id = row.text("id");
  r.company_id = row.text("company_id");
  r.template_name = row.text("template_name");
  r.client_id = row.text("client_id");
  r.frequency = row.text("frequency");
  r.next_issue_date = row.text("next_issue_date");
  r.day_of_month = row.integer("day_of_month");
  r.auto_submit_anaf = row.flag("auto_submit_anaf");
  r.active = row.flag("active");
  r.series = row.text("series");
  r.lines_json = row.text("lines_json");
  r.notes = row.opt_text("notes");
  r.created_at = row.integer("created_at");
  r.updated_at = row.integer("updated_at");
  return r;
}

// With today as "2025-03-10", a template dated "2025-03-01" is due; if its contract ends on
// "2025-03-10" it still counts, and with an end of "2025-03-09" it does not. The text comparison
// follows the calendar only while every date is stored with two-digit months and days.
std::vector<RecurringInvoice> list_due_recurring_invoices(Pool& pool, std::string_view today) {
  auto c = pool.acquire();
  // The LEFT JOIN keeps templates without a contract. A template whose contract_id finds no row
  // gets a NULL status, which fails the test, so it is not due.
  auto st = c->prepare("SELECT " + std::string(kRecurringInvoiceColumns) +
                       " FROM recurring_invoices r LEFT JOIN contracts k ON k.id = r.contract_id"
                       " WHERE r.active = 1 AND r.next_issue_date <= ?1"
                       " AND (r.contract_id IS NULL OR (k.status = 'active' AND (k.end_date IS NULL OR k.end_date >= ?1)))"
                       " ORDER BY r.next_issue_date, r.id");
  st.bind(1, today);
  // All rows are copied out before returning, so no read is left open while the caller goes on to
  // advance the dates it was given.
  std::vector<RecurringInvoice> out;
  while (st.step()) out.push_back(read_recurring_invoice_row(NamedRow(st)));
  return out;
}

// Keyed on the template alone, without a company, so the id should come from a row already read,
// such as one of the due list. The date is stored unchecked. The bind numbers follow the ?n marks
// and not their order in the text: ?3 is the time and ?2 the id.
int advance_recurring_next_date(Connection& c, std::string_view template_id, std::string_view next_issue_date,
                                std::int64_t at) {
  require_transaction(c, "advance_recurring_next_date");
  return c.prepare("UPDATE recurring_invoices SET next_issue_date = ?1, updated_at = ?3 WHERE id = ?2")
      .bind(1, next_issue_date)
      .bind(2, template_id)
      .bind(3, at)
      .run();
}

}  // namespace tavorin::db

namespace tavorin::db {

namespace {

// Expects a statement that is bound but not yet stepped; a row already stepped to would be missing
// from the result. One NamedRow serves the whole loop, because it reads whatever row the statement
// stands on.
std::vector<RecurringInvoice> collect_recurring(Statement& st) {
  const NamedRow row(st);
  std::vector<RecurringInvoice> out;
  while (st.step()) out.push_back(read_recurring_invoice_row(row));
  return out;
}

}  // namespace

// The record is taken by value so that its strings can be moved out. A caller that still needs it
// passes a copy, one that is done with it can move it in.
Json recurring_invoice_json(RecurringInvoice r) {
  Json j = Json::object();
  j["id"] = std::move(r.id);
  j["companyId"] = std::move(r.company_id);
  j["templateName"] = std::move(r.template_name);
  j["clientId"] = std::move(r.client_id);
  j["frequency"] = std::move(r.frequency);
  j["nextIssueDate"] = std::move(r.next_issue_date);
  j["dayOfMonth"] = r.day_of_month;
  j["autoSubmitAnaf"] = r.auto_submit_anaf;
  j["active"] = r.active;
  j["series"] = std::move(r.series);
  j["linesJson"] = std::move(r.lines_json);
  j["notes"] = json_or_null(r.notes);
  j["createdAt"] = r.created_at;
  j["updatedAt"] = r.updated_at;
  return j;
}

// Neither active, contract_id nor the two times are in the INSERT, so the table's defaults fill
// them and `w.active` has no effect here. That is why the answer is read back and not built from
// `w`.
RecurringInvoice insert_recurring_invoice(Connection& c, std::string_view id, std::string_view company_id,
                                          std::string_view client_id, const RecurringWrite& w) {
  require_transaction(c, "insert_recurring_invoice");
  c.prepare(
       "INSERT INTO recurring_invoices (id, company_id, template_name, client_id, frequency, next_issue_date, "
       "day_of_month, auto_submit_anaf, series, lines_json, notes) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)")
      .bind(1, id)
      .bind(2, company_id)
      .bind(3, w.template_name)
      .bind(4, client_id)
      .bind(5, w.frequency)
      .bind(6, w.next_issue_date)
      .bind(7, w.day_of_month)
      .bind(8, w.auto_submit_anaf ? 1 : 0)
      .bind(9, w.series)
      .bind(10, w.lines_json)
      .bind(11, w.notes)
      .run();
  // Runs on the same connection, which sees its own row before the commit. The alias r is required
  // because the shared column list is written with that prefix.
  auto st = c.prepare("SELECT " + std::string(kRecurringInvoiceColumns) +
                       " FROM recurring_invoices r WHERE r.id = ?1 AND r.company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) throw AppError::database("the new recurring template did not read back");
  return read_recurring_invoice_row(NamedRow(st));
}

RecurringInvoice insert_recurring_invoice(Pool& pool, std::string_view id, std::string_view company_id,
                                          std::string_view client_id, const RecurringWrite& w) {
  return with_transaction(pool, [&](Connection& c) { return insert_recurring_invoice(c, id, company_id, client_id, w); });
}

// The client and the contract of a template are not rewritten here. The active flag is, and
// RecurringWrite defaults it to true, so a caller must fill it from the stored template or a
// paused one is switched on.
int update_recurring_invoice(Connection& c, std::string_view id, std::string_view company_id, const RecurringWrite& w) {
  require_transaction(c, "update_recurring_invoice");
  return c
      .prepare(
          "UPDATE recurring_invoices SET template_name = ?1, frequency = ?2, next_issue_date = ?3, day_of_month = ?4, "
          "auto_submit_anaf = ?5, active = ?6, series = ?7, lines_json = ?8, notes = ?9, updated_at = unixepoch() "
          "WHERE id = ?10 AND company_id = ?11")
      .bind(1, w.template_name)
      .bind(2, w.frequency)
      .bind(3, w.next_issue_date)
      .bind(4, w.day_of_month)
      .bind(5, w.auto_submit_anaf ? 1 : 0)
      .bind(6, w.active ? 1 : 0)
      .bind(7, w.series)
      .bind(8, w.lines_json)
      .bind(9, w.notes)
      .bind(10, id)
      .bind(11, company_id)
      .run();
}

int update_recurring_invoice(Pool& pool, std::string_view id, std::string_view company_id, const RecurringWrite& w) {
  return with_transaction(pool, [&](Connection& c) { return update_recurring_invoice(c, id, company_id, w); });
}

// Leaves the other editable columns alone, so pausing needs no full RecurringWrite. A template
// that already has the wanted flag still counts as changed, so 0 means that the company has no
// such template.
int set_recurring_active(Connection& c, std::string_view id, std::string_view company_id, bool active) {
  require_transaction(c, "set_recurring_active");
  return c.prepare("UPDATE recurring_invoices SET active = ?1, updated_at = unixepoch() WHERE id = ?2 AND company_id = ?3")
      .bind(1, active ? 1 : 0)
      .bind(2, id)
      .bind(3, company_id)
      .run();
}

int set_recurring_active(Pool& pool, std::string_view id, std::string_view company_id, bool active) {
  return with_transaction(pool, [&](Connection& c) { return set_recurring_active(c, id, company_id, active); });
}

// Answers the rows deleted: 1, or 0 when the id is unknown or belongs to another company. No
// exception is thrown for 0, so the caller has to look at the result.
int delete_recurring_invoice(Connection& c, std::string_view id, std::string_view company_id) {
  require_transaction(c, "delete_recurring_invoice");
  return c.prepare("DELETE FROM recurring_invoices WHERE id = ?1 AND company_id = ?2").bind(1, id).bind(2, company_id).run();
}

int delete_recurring_invoice(Pool& pool, std::string_view id, std::string_view company_id) {
  return with_transaction(pool, [&](Connection& c) { return delete_recurring_invoice(c, id, company_id); });
}

// Paused templates are listed as well. The id settles the order of templates with the same date,
// so the list comes out alike on each call.
std::vector<RecurringInvoice> list_recurring_invoices(Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT " + std::string(kRecurringInvoiceColumns) +
                       " FROM recurring_invoices r WHERE r.company_id = ?1 ORDER BY r.next_issue_date ASC, r.id");
  st.bind(1, company_id);
  return collect_recurring(st);
}

// A contract id from another company gives an empty list and no error.
std::vector<RecurringInvoice> list_contract_recurring(Pool& pool, std::string_view contract_id,
                                                      std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT " + std::string(kRecurringInvoiceColumns) +
                       " FROM recurring_invoices r WHERE r.contract_id = ?1 AND r.company_id = ?2"
                       " ORDER BY r.next_issue_date ASC, r.id");
  st.bind(1, contract_id).bind(2, company_id);
  return collect_recurring(st);
}

}  // namespace tavorin::db
