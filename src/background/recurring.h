#pragma once
// The daily run of recurring invoice templates: each due template becomes a
// numbered DRAFT invoice, sent to e-Factura at once when the template asks.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "contracts/recurring_templates.h"
#include "state/app.h"

namespace tavorin::background {

struct GeneratedInvoice {
  std::string invoice_id;
  std::string full_number;
};

// The series, "-" and the number with at least four digits: FV-0007, FV-10000, -0007.
std::string recurring_full_number(std::string_view series, std::int64_t number);

// The template's next issue date after a run on `today`: the schedule
// stepped from its stored date until it passes today (at most 120 steps, then
// once from today). None when the frequency is unknown or no step gets past
// today: such a template must not be generated, or it would give an invoice
// at every run.
std::optional<std::string> next_issue_date_after(const db::RecurringInvoice& t, std::string_view today);

// Turns one template into one DRAFT invoice dated `today` ("YYYY-MM-DD"), due
// 30 days later: the company's next number, the lines of lines_json, the
// history row, and the template's next date, in one transaction. Nothing
// when the template cannot give an invoice; what the user can mend in the
// template is told once by a `recurring_skipped` notification. Never throws.
std::optional<GeneratedInvoice> generate_recurring_invoice(db::Pool& pool, const db::RecurringInvoice& t,
                                                           std::string_view today);

// The in-app notice of a template that gave no invoice, unless the template
// already has one (read or not). Never throws.
void notify_recurring_skipped(db::Pool& pool, const std::string& template_id, const std::string& template_name,
                              const std::string& reason);

// How a generated invoice of an auto-submit template goes to e-Factura.
struct AutoSubmit {
  // Whether the company has ANAF tokens stored.
  std::function<bool(const std::string& company_id)> has_tokens;
  // Sends the invoice; answers the upload index or throws AppError.
  std::function<std::string(App& app, db::Pool& pool, std::mutex& token_lock, const std::string& company_id,
                            const std::string& invoice_id, bool test_env)>
      submit;
};
// The process-wide sender; the program's own unless a test replaced it.
void set_auto_submit(AutoSubmit s);
AutoSubmit auto_submit();

// One pass: every due template of every company (local today), earliest
// next date first, one after the other; `recurring_invoice_generated` for
// each invoice, then the automatic submission where asked. Answers the
// invoices generated. AppError Other "AppState not available" without the
// state; a failed template query is passed on.
std::int64_t process_recurring_invoices(App& app);

}  // namespace tavorin::background
