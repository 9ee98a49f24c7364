#pragma once
// The SQL of recurring invoice templates: the row record and its reader (for
// the daily run and the template commands), the due templates and the move
// of a template's next date. The write runs on the caller's open transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "db/row.h"

namespace tavorin::db {

// One recurring invoice template.
struct RecurringInvoice {
  std::string id;
  std::string company_id;
  std::string template_name;
  std::string client_id;  // a contact of the company
  std::string frequency;  // "monthly", "quarterly", "annual"
  std::string next_issue_date;
  std::int64_t day_of_month = 1;
  bool auto_submit_anaf = false;
  bool active = true;
  std::string series;
  std::string lines_json;  // a JSON array of line objects
  std::optional<std::string> notes;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

// Every query that reads whole templates selects these columns.
inline constexpr std::string_view kRecurringInvoiceColumns =
    "r.id, r.company_id, r.template_name, r.client_id, r.frequency, r.next_issue_date, r.day_of_month, "
    "r.auto_submit_anaf, r.active, r.series, r.lines_json, r.notes, r.created_at, r.updated_at";

RecurringInvoice read_recurring_invoice_row(const NamedRow& row);

// The active templates of every company whose next date is `today` or
// earlier ("YYYY-MM-DD", compared as text) and whose contract, when they have
// one, is active and not ended before `today`; earliest next date first.
std::vector<RecurringInvoice> list_due_recurring_invoices(Pool& pool, std::string_view today);

// Moves the template's next date; answers the rows changed.
int advance_recurring_next_date(Connection& c, std::string_view template_id, std::string_view next_issue_date,
                                std::int64_t at);

}  // namespace tavorin::db

namespace tavorin::db {

// camelCase keys in field order (no contract id).
Json recurring_invoice_json(RecurringInvoice r);

struct RecurringWrite {
  std::string template_name, frequency, next_issue_date, series, lines_json;
  std::int64_t day_of_month = 1;
  bool auto_submit_anaf = false;
  bool active = true;  // updates only: a new template starts active
  std::optional<std::string> notes;
};

// A new active template without a contract; answers it as stored.
RecurringInvoice insert_recurring_invoice(Pool& pool, std::string_view id, std::string_view company_id,
                                          std::string_view client_id, const RecurringWrite& w);
RecurringInvoice insert_recurring_invoice(Connection& c, std::string_view id, std::string_view company_id,
                                          std::string_view client_id, const RecurringWrite& w);
// Rewrites the editable columns; answers the rows changed (0: not the company's).
int update_recurring_invoice(Pool& pool, std::string_view id, std::string_view company_id, const RecurringWrite& w);
int update_recurring_invoice(Connection& c, std::string_view id, std::string_view company_id, const RecurringWrite& w);
int set_recurring_active(Pool& pool, std::string_view id, std::string_view company_id, bool active);
int set_recurring_active(Connection& c, std::string_view id, std::string_view company_id, bool active);
int delete_recurring_invoice(Pool& pool, std::string_view id, std::string_view company_id);
int delete_recurring_invoice(Connection& c, std::string_view id, std::string_view company_id);

// Every template of the company, earliest next date first.
std::vector<RecurringInvoice> list_recurring_invoices(Pool& pool, std::string_view company_id);
// The company's templates that belong to the contract, earliest next date first.
std::vector<RecurringInvoice> list_contract_recurring(Pool& pool, std::string_view contract_id,
                                                      std::string_view company_id);

}  // namespace tavorin::db
