#pragma once
// The SQL of recurring invoice templates: the row reader of the template
// commands (the record and what the daily run uses are in recurring_templates.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/recurring_templates.h"
#include "db/pool.h"
#include "db/row.h"

namespace tavorin::db {

// Every query that reads whole templates selects these columns.
inline constexpr std::string_view kRecurringInvoiceColumns =
    "r.id, r.company_id, r.template_name, r.client_id, r.frequency, r.next_issue_date, r.day_of_month, "
    "r.auto_submit_anaf, r.active, r.series, r.lines_json, r.notes, r.created_at, r.updated_at";

RecurringInvoice read_recurring_invoice_row(const NamedRow& row);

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
