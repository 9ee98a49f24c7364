#pragma once
// The recurring invoice templates as the daily run uses them: the record, the
// due templates and the move of a template's next date. The write runs on the
// caller's open transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"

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

// The active templates of every company whose next date is `today` or
// earlier ("YYYY-MM-DD", compared as text) and whose contract, when they have
// one, is active and not ended before `today`; earliest next date first.
std::vector<RecurringInvoice> list_due_recurring_invoices(Pool& pool, std::string_view today);

// Moves the template's next date; answers the rows changed.
int advance_recurring_next_date(Connection& c, std::string_view template_id, std::string_view next_issue_date,
                                std::int64_t at);

}  // namespace tavorin::db
