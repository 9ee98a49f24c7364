/*
 * Turns due recurring templates into numbered invoices and, where the template asks for it, sends
 * them on to ANAF. process_recurring_invoices walks the due templates; for each, the lines, the
 * next date and the totals are settled before one transaction takes the number, writes the invoice
 * and moves the template's date forward. Submission starts only after that commit, so a failed
 * upload leaves an invoice behind and a notice, never a half-written one. The sender is a
 * replaceable slot behind a mutex, shared by the whole process. A registered daily task drives the
 * pass.
 */
#include "background/recurring.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "anaf/submit.h"
#include "anaf/token_keychain.h"
#include "support/log.h"
#include "background/supervisor.h"
#include "contracts/schedule.h"
#include "contracts/template_lines.h"
#include "db/settings.h"
#include "error/app_error.h"
#include "invoices/issued.h"
#include "invoices/invoices_store.h"
#include "invoices/lines.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/fiscal_constants.h"
#include "support/ids.h"
#include "support/test_hooks.h"
#include "system/notifications.h"

namespace tavorin::background {

namespace {

using support::Decimal;
constexpr const char* kTarget = "rovendra_desktop_lib::background::recurring";
// Counts steps of the schedule, not days: 120 steps reach much further back for a template with
// long intervals than for one with short ones.
constexpr int kMaxCatchup = 120;
// Reasons like this one are dropped into the middle of the skip notice, after a colon and before
// another sentence, so they start in lower case and end with a period.
constexpr const char* kNoValidLines = "nu are linii valide.";

using contracts::TemplateLine;

// What ended a generation before anything was written.
struct Skip {
  std::string reason;  // for the notice; empty: log only
};

// The lines of the template, dropped ones left out; a Skip when the
// template as a whole cannot give an invoice on `today`.
std::vector<TemplateLine> read_lines(const db::RecurringInvoice& t, std::string_view today, std::optional<Skip>& skip) {
  // The result separates the shape of the JSON as a whole, which can end the generation, from
  // single dropped lines, which cost only themselves.
  contracts::TemplateLines read = contracts::read_template_lines(t.lines_json);
  using Shape = contracts::TemplateLines::Shape;
  if (read.shape == Shape::NotJson || read.shape == Shape::NotArray) {
    log::error(kTarget, "Failed to parse lines_json for recurring template — skipping",
               {{"error", read.shape == Shape::NotJson ? "lines_json is not JSON" : "lines_json is not a JSON array"},
                {"template_id", t.id}});
    // From here on a set `skip` is the only sign of refusal. The returned vector is empty in that
    // case, and the caller has to look at `skip` before using it.
    skip = Skip{kNoValidLines};
    return {};
  }
  if (read.shape == Shape::Empty) {
    log::warn(kTarget, "Recurring template has no lines — skipping", {{"template_id", t.id}});
    skip = Skip{kNoValidLines};
    return {};
  }
  // A dropped line is logged and the invoice is still made from the rest: with three lines and one
  // missing its rate, two are invoiced. Only the log tells of the loss, as no notice is written
  // for it.
  for (const auto& d : read.dropped) {
    using Why = contracts::DroppedLine::Why;
    if (d.why == Why::MissingRate)
      log::warn(kTarget, "Recurring invoice: missing vatRate in template line, skipping", {{"template_id", t.id}});
    else if (d.why == Why::UnreadableRate)
      log::warn(kTarget, "Recurring invoice: unparseable VAT rate in template, skipping line",
                {{"template_id", t.id}});
    else
      log::warn(kTarget, "Recurring invoice: invalid VAT rate in template, skipping line",
                {{"template_id", t.id}, {"vat_rate", d.rate_text}});
  }
  // One blocked rate refuses the whole template, even if the other lines are fine. Dropping just
  // that line would issue an invoice for less than the template asks.
  for (const auto& l : read.kept) {
    // The rate as written decides, not the effective one: a reverse-charge
    // line at 19 % is refused like any other once 19 % is withdrawn.
    if (invoicing::is_vat_rate_blocked(today, l.rate.to_double())) {
      log::warn(kTarget,
                "Recurring template uses a VAT rate blocked at the issue date (Legea 141/2025) — skipping invoice "
                "generation and NOT advancing next_issue_date",
                {{"template_id", t.id},
                 {"template_name", t.template_name},
                 {"vat_rate", l.rate.to_string()},
                 {"issue_date", std::string(today)}});
      skip = Skip{"cota TVA " + l.rate.to_string() + "% nu mai este validă pentru facturi emise la " +
                  std::string(today) + " (Legea 141/2025) — folosiți 21% sau 11%."};
      return {};
    }
  }
  // Reached with an empty list when the template had lines but each was dropped above; a template
  // without lines has already returned.
  if (read.kept.empty()) {
    log::warn(kTarget,
              "Recurring template: all lines failed validation — skipping invoice generation and NOT advancing "
              "next_issue_date",
              {{"template_id", t.id}, {"template_name", t.template_name}});
    skip = Skip{kNoValidLines};
  }
  return std::move(read.kept);
}

// Adds 30 calendar days rather than a month: 2025-01-31 gives 2025-03-02. Text that does not parse
// as a date falls back to the local current day, so a due date always comes out.
std::string due_date_of(std::string_view today) {
  const dates::Date base = dates::parse_date(today).value_or(dates::local_today());
  return dates::to_text(dates::Date(std::chrono::sys_days(base) + std::chrono::days(30)));
}

std::string frequency_reason(const std::string& frequency) {
  return "frecvența «" + frequency + "» nu este validă.";
}

// Strips the whole trailing run of periods and spaces, so that the caller can add its own ". "
// without doubling it: "Token expirat. ." becomes "Token expirat".
std::string without_final_period(std::string s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
  return s;
}

// Guards the slot below. Both accessors take it before calling submit_slot(), which does no
// locking itself.
std::mutex g_submit_mu;
AutoSubmit& submit_slot() {
  // Built on first use with the real token check and upload, so a sender set earlier or later
  // simply replaces these defaults.
  static AutoSubmit s{.has_tokens = [](const std::string& company_id) { return anaf::has_token_bundle(company_id); },
                      .submit = anaf::submit_invoice_to_anaf};
  return s;
}

}  // namespace

void set_auto_submit(AutoSubmit s) {
  std::lock_guard lk(g_submit_mu);
  submit_slot() = std::move(s);
}

// Hands out a copy, so the lock is released before the caller starts an upload and a slow
// submission never blocks set_auto_submit.
AutoSubmit auto_submit() {
  std::lock_guard lk(g_submit_mu);
  return submit_slot();
}

// Four digits are a minimum, not a limit: series "AB" gives "AB-0007" for 7 and "AB-12345" for
// 12345. The buffer holds any 64-bit value with its sign.
std::string recurring_full_number(std::string_view series, std::int64_t number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld", static_cast<long long>(number));
  return std::string(series) + "-" + buf;
}

// Steps from the stored date to the first one strictly after `today`, so missed periods are passed
// over instead of each getting an invoice. With monthly steps, a stored 2025-01-15 and today
// 2025-03-20, it tries 02-15 and 03-15 and returns 04-15. Empty for an unknown frequency or when
// no later date can be reached.
std::optional<std::string> next_issue_date_after(const db::RecurringInvoice& t, std::string_view today) {
  if (!contracts::is_known_frequency(t.frequency)) return std::nullopt;
  // The template's own day goes into every step, not the day of the date just computed.
  const auto day = static_cast<std::uint32_t>(t.day_of_month);
  std::string current = t.next_issue_date;
  for (int i = 0; i < kMaxCatchup; ++i) {
    std::string next = contracts::compute_next_issue_date(current, t.frequency, day);
    // Dates are compared as text, which orders them correctly only while they are written year
    // first with zero-padded parts. A date equal to today is not enough, since the template would
    // still be due.
    if (next > today) return next;
    current = std::move(next);
  }
  log::warn(kTarget,
            "Recurring template catch-up hit MAX_CATCHUP (" + std::to_string(kMaxCatchup) +
                ") — advancing next_issue_date from today to avoid infinite loop",
            {{"template_id", t.id}, {"next_issue_date", t.next_issue_date}, {"iterations", std::to_string(kMaxCatchup)}});
  // The last try starts from today, leaving the old rhythm behind. It is checked as well, because
  // a date that does not pass today must not be stored.
  std::string next = contracts::compute_next_issue_date(today, t.frequency, day);
  if (next > today) return next;
  return std::nullopt;
}

// Leaves at most one notice per template as long as the earlier one is found under its id, so a
// template that fails at every run does not fill the list. It lets no exception out: a failed
// notice must not stop the pass over the other templates.
void notify_recurring_skipped(db::Pool& pool, const std::string& template_id, const std::string& template_name,
                              const std::string& reason) {
  try {
    std::int64_t existing = 0;
    try {
      existing = notifications::count_notifications_with_data(pool, "recurring_skipped", template_id);
    } catch (...) {
      // When the count cannot be read, a possible repeat is preferred to saying nothing.
      existing = 0;
    }
    if (existing > 0) return;
    notifications::insert_notification(
        pool, "recurring_skipped", "Factură recurentă negenerată",
        "Șablonul recurent „" + template_name + "” nu a putut genera factura: " + reason +
            " Editați șablonul pentru a relua generarea automată.",
        template_id);
  } catch (...) {
  }
}

// Gives the committed invoice, or nothing when the template was skipped. Refusals the user can act
// on go through `skipped`, which leaves a notice; most database failures are only logged. In both
// cases next_issue_date stays as it was, so the template is tried again at the next run.
std::optional<GeneratedInvoice> generate_recurring_invoice(db::Pool& pool, const db::RecurringInvoice& t,
                                                           std::string_view today) {
  auto skipped = [&](const std::string& reason) -> std::optional<GeneratedInvoice> {
    notify_recurring_skipped(pool, t.id, t.template_name, reason);
    return std::nullopt;
  };
  std::optional<Skip> skip;
  const std::vector<TemplateLine> lines = read_lines(t, today, skip);
  if (skip) return skipped(skip->reason);

  // An unknown frequency, or a schedule that never gets past today, would
  // leave the template due and give a new numbered draft at every run.
  const auto next = next_issue_date_after(t, today);
  if (!next) {
    log::warn(kTarget, "Recurring template has no valid next issue date — skipping",
              {{"template_id", t.id}, {"frequency", t.frequency}, {"next_issue_date", t.next_issue_date}});
    return skipped(frequency_reason(t.frequency));
  }

  // The amounts follow the rules of every issued document: each (category,
  // rate) group's VAT rounded once and spread over its lines.
  const std::vector<invoicing::CreateLineInput> inputs = contracts::template_line_inputs(lines);
  // Computed before the transaction, so a refusal here uses up no number. The line results are
  // later read by index, which requires the inputs to keep the order and count of `lines`.
  invoicing::DocumentTotals totals;
  try {
    totals = invoicing::compute_document_totals(inputs, today);
  } catch (const AppError& e) {
    log::warn(kTarget, "Recurring template lines refused by the document rules — skipping",
              {{"template_id", t.id}, {"error", e.display()}});
    return skipped(e.text());
  }

  const std::string invoice_id = new_id();
  // One timestamp serves the invoice row, its history event and the template's update.
  const std::int64_t now = now_unix();
  std::string full_number;
  try {
    // Number, header, lines and the template's new date belong to one transaction. Each failure
    // below returns before the commit, so that neither a gap in the numbering nor an invoice
    // without its lines is stored.
    auto c = pool.acquire_for_write();
    db::Transaction tx(*c);
    std::optional<std::int64_t> number;
    try {
      number = db::take_invoice_number(*c, t.company_id);
    } catch (const std::exception& e) {
      log::error(kTarget, "Failed to read allocated number — skipping", {{"error", e.what()}, {"template_id", t.id}});
      return std::nullopt;
    }
    if (!number) {
      log::error(kTarget, "Failed to allocate invoice number — skipping",
                 {{"error", "the invoice counter is exhausted"}, {"template_id", t.id}});
      return std::nullopt;
    }
    // Crash tests stop here: the counter is raised and no row holds the number yet.
    test_hooks::pause_point("recurring.generate.after_number");
    full_number = recurring_full_number(t.series, *number);
    try {
      invoicing::check_series_date_order(*c, t.company_id, t.series, *number, full_number, today);
    } catch (const AppError& e) {
      // Rolled back before `skipped` runs, because the notice goes through the pool, apart from
      // this transaction: it must outlive the rollback and not wait on an open write.
      tx.rollback();
      return skipped(e.text());
    }

    db::NewInvoiceRow row;
    row.id = invoice_id;
    row.company_id = t.company_id;
    row.contact_id = t.client_id;
    row.series = t.series;
    row.number = *number;
    row.full_number = full_number;
    // The issue date is the day of the run, not the date the template was due; a template due on
    // the 1st and processed on the 3rd gives an invoice dated the 3rd.
    row.issue_date = std::string(today);
    row.due_date = due_date_of(today);
    row.currency = "RON";
    row.subtotal_amount = totals.subtotal;
    row.vat_amount = totals.vat;
    row.total_amount = totals.total;
    row.notes = t.notes.value_or("");
    row.payment_means_code = "30";
    row.created_at = now;
    try {
      db::insert_invoice_row(*c, row);
    } catch (const std::exception& e) {
      log::error(kTarget, "Failed to insert recurring invoice header — skipping",
                 {{"error", e.what()}, {"template_id", t.id}});
      tx.rollback();
      // The two causes are told apart by the error text alone: a message containing "UNIQUE" is
      // reported as a number already in use, anything else as a failed save.
      const bool clash = std::string_view(e.what()).find("UNIQUE") != std::string_view::npos;
      return skipped(clash ? "numărul " + full_number + " este deja folosit de o altă factură."
                           : std::string("factura nu a putut fi salvată (clientul șablonului lipsește?)."));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto& l = lines[i];
      db::InvoiceLineItem li;
      li.id = totals.lines[i].id;
      li.invoice_id = invoice_id;
      // Positions count from 1, the loop from 0.
      li.position = static_cast<std::int64_t>(i + 1);
      li.name = l.name;
      li.description = l.description;
      li.quantity = l.quantity.round_dp(2).to_string();
      li.unit = l.unit;
      li.unit_price = l.unit_price.round_dp(2).to_string();
      // Only category "S" keeps its written rate. A line of another category written at 21 is
      // stored with a zero rate.
      li.vat_rate = (l.category == "S" ? l.rate : Decimal{}).round_dp(2).to_string();
      li.vat_category = l.category;
      li.subtotal_amount = totals.lines[i].subtotal;
      li.vat_amount = totals.lines[i].vat;
      li.total_amount = totals.lines[i].total;
      li.revenue_kind = "goods";
      try {
        db::insert_invoice_line(*c, li);
      } catch (const std::exception& e) {
        log::error(kTarget, "Failed to insert line item — aborting template",
                   {{"error", e.what()}, {"template_id", t.id}});
        return std::nullopt;
      }
    }
    try {
      // The savepoint confines a failed history insert to itself. Without it, the swallowed error
      // could leave partial work in the transaction that the commit below would keep.
      db::Savepoint sp(*c, "recurring_event");
      db::insert_invoice_event(*c, invoice_id, "CREATED", "Factură creată automat din șablon recurent", now);
      sp.release();
    } catch (...) {
    }
    try {
      // Must share the transaction with the invoice. Committed apart, a failure between the two
      // would either invoice the same period again or skip it with nothing issued.
      db::advance_recurring_next_date(*c, t.id, *next, now);
    } catch (const std::exception& e) {
      log::error(kTarget, "Failed to advance next_issue_date — aborting template",
                 {{"error", e.what()}, {"template_id", t.id}});
      return std::nullopt;
    }
    try {
      tx.commit();
    } catch (const std::exception& e) {
      log::error(kTarget, "Failed to commit recurring invoice transaction",
                 {{"error", e.what()}, {"template_id", t.id}});
      return std::nullopt;
    }
  } catch (const std::exception& e) {
    log::error(kTarget, "Failed to begin transaction — skipping", {{"error", e.what()}, {"template_id", t.id}});
    return std::nullopt;
  }
  log::info(kTarget, "Generated recurring invoice",
            {{"invoice_id", invoice_id},
             {"full_number", full_number},
             {"template_id", t.id},
             {"template_name", t.template_name}});
  return GeneratedInvoice{invoice_id, full_number};
}

namespace {

// The notice and the event of an automatic submission that failed. The
// pipeline has put the invoice back to DRAFT when nothing was filed; one it
// left QUEUED may have reached ANAF, and sending it again could file it twice.
void report_failed_submit(App& app, db::Pool& pool, const db::RecurringInvoice& t, const GeneratedInvoice& g,
                          const AppError& err) {
  log::warn(kTarget, "Auto-submit ANAF failed",
            {{"invoice_id", g.invoice_id}, {"full_number", g.full_number}, {"error", err.debug()}});
  std::string status = "DRAFT";
  try {
    auto c = pool.acquire();
    // The status is read back rather than inferred from the error, since it decides whether the
    // user is told to send again or warned not to. The event carries the same value.
    status = db::invoice_status(*c, g.invoice_id, t.company_id).value_or("DRAFT");
  } catch (...) {
  }
  const std::string ending = status == "DRAFT"
                                 ? "A rămas ciornă — trimiteți-o manual."
                                 : "Trimiterea nu a fost confirmată — verificați în SPV; nu retrimiteți.";
  const std::string body = "Factura " + g.full_number + " nu a putut fi trimisă automat la ANAF: " +
                           without_final_period(err.display()) + ". " + ending;
  Json data = Json::object();
  data["invoiceId"] = g.invoice_id;
  data["fullNumber"] = g.full_number;
  // The notice and the event are independent: if the notice cannot be stored, the failure is
  // logged and the event is still sent.
  try {
    notifications::insert_notification(pool, "auto_submit_failed", "Trimitere automată eșuată: " + g.full_number,
                                       body, compact(data));
  } catch (const std::exception& e) {
    log::error(kTarget, "Failed to persist auto_submit_failed notification",
               {{"invoice_id", g.invoice_id}, {"error", e.what()}});
  }
  try {
    app.emit("invoice_status_changed",
             Json{{"invoiceId", g.invoice_id}, {"newStatus", status}, {"reason", "auto_submit_failed"}});
  } catch (...) {
  }
}

}  // namespace

// Answers how many invoices were created, including those whose submission then failed. Throws
// when the application state is missing, and lets an error from listing the due templates through.
std::int64_t process_recurring_invoices(App& app) {
  auto state = app.state();
  if (!state) throw AppError::other("AppState not available");
  db::Pool& pool = *state->pool;
  // Taken once, so a pass that runs over midnight gives all its invoices the same date.
  const std::string today = dates::local_today_text();
  const auto due = db::list_due_recurring_invoices(pool, today);
  std::int64_t generated = 0;
  for (const auto& t : due) {
    const auto g = generate_recurring_invoice(pool, t, today);
    // A template that gave nothing does not hold up the ones after it.
    if (!g) continue;
    ++generated;
    // The invoice is already committed here, so a failed event is ignored and the submission still
    // goes ahead.
    try {
      app.emit("recurring_invoice_generated", Json{{"invoiceId", g->invoice_id},
                                                   {"templateId", t.id},
                                                   {"templateName", t.template_name},
                                                   {"fullNumber", g->full_number}});
    } catch (...) {
    }
    if (!t.auto_submit_anaf) continue;
    const AutoSubmit sender = auto_submit();
    if (!sender.has_tokens(t.company_id)) {
      log::warn(kTarget, "auto_submit_anaf=true but no ANAF token found — invoice left as DRAFT",
                {{"template_id", t.id}});
      continue;
    }
    bool test_env = false;
    try {
      test_env = db::get_bool_setting(pool, "use_anaf_test_env", false);
    } catch (...) {
      test_env = false;
    }
    try {
      // Runs with no transaction of this pass open. The refresh lock is the one held in the shared
      // state, so token refreshes here and in the status poll exclude each other.
      const std::string upload = sender.submit(app, pool, *state->token_refresh_lock, t.company_id, g->invoice_id,
                                               test_env);
      log::info(kTarget, "Recurring invoice auto-submitted to ANAF",
                {{"invoice_id", g->invoice_id}, {"upload_id", upload}});
    } catch (const AppError& e) {
      report_failed_submit(app, pool, t, *g, e);
    } catch (const std::exception& e) {
      // Wrapped as an AppError so that other exceptions end in the same notice and event.
      report_failed_submit(app, pool, t, *g, AppError::other(e.what()));
    }
  }
  return generated;
}

namespace {

// Logs and rethrows, so whoever runs the task still sees the failure.
std::int64_t recurring_pass(App& app) {
  try {
    return process_recurring_invoices(app);
  } catch (const AppError& e) {
    log::warn(kTarget, "Recurring invoice processing error: " + e.debug());
    throw;
  } catch (const std::exception& e) {
    log::warn(kTarget, std::string("Recurring invoice processing error: ") + e.what());
    throw;
  }
}

// Registers itself when the program's static objects are built. The same function serves as the
// single pass and as the work of the daily run, so both behave alike.
const hooks::TaskRegistrar kTask({.name = "generate_recurring",
                                  .order = kOrderRecurring,
                                  .pass = recurring_pass,
                                  .run = daily("generate_recurring", 8, 0, recurring_pass)});

}  // namespace

}  // namespace tavorin::background
