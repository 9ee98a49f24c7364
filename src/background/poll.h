#pragma once
// The status poll: ANAF's verdict on each SUBMITTED invoice of a company, and
// the settling of the company's unconfirmed uploads on the way.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "db/pool.h"
#include "state/app.h"

namespace tavorin::background {

inline constexpr std::int64_t kPollPauseSecs = 900;

// One pass for one company. First the marked QUEUED invoices are reconciled
// (after 72 hours without a match and without a complete listing, one notice
// "Trimitere neconfirmată: <number>"); then each SUBMITTED invoice with an
// upload id whose query is due (status_query_due) is asked for, in the
// environment it went to: "ok" → VALIDATED, "nok" or a state containing
// "erori" → REJECTED with the explained reason (the state itself when there
// is none), unless the rejection names an earlier filing of this invoice,
// whose index and state it then takes; anything else waits. With
// `notify`, each verdict shows an OS notification and emits
// invoice_status_changed. Answers the invoices queried; 0 for a company
// without tokens. Throws AppError Other when the token cannot be refreshed,
// Database when the invoices cannot be listed.
// Whether an upload submitted at `submitted_at` is asked about again now:
// every 15 minutes in its first hour, hourly in its first day, then every 6
// hours (at most 31 queries in any day), always when never asked.
bool status_query_due(std::int64_t submitted_at, std::optional<std::int64_t> checked_at, std::int64_t now);

std::int64_t poll_submitted_for_company(App& app, db::Pool& pool, const std::string& company_id,
                                        std::mutex& token_lock, bool notify);

// The company's unconfirmed uploads settled through the reconciliation (it
// never uploads); one notice per invoice still unknown past 72 hours. Answers
// how many were settled (matched or released).
std::int64_t reconcile_unconfirmed_uploads(App& app, db::Pool& pool, std::mutex& token_lock,
                                           const std::string& company_id, bool test_mode);

// Every active company with tokens, one after the other; a failed company is
// logged. Writes the audit row background_task_run / poll_status. Answers the
// invoices queried.
std::int64_t poll_all_companies(App& app);

}  // namespace tavorin::background
