#pragma once
// The status poll: ANAF's verdict on each SUBMITTED invoice of a company, and
// the settling of the company's unconfirmed uploads on the way.
#include <cstdint>
#include <mutex>
#include <string>

#include "db/pool.h"
#include "state/app.h"

namespace tavorin::background {

inline constexpr std::int64_t kPollPauseSecs = 900;

// One pass for one company. First the marked QUEUED invoices are reconciled
// (after 72 hours without a match and without a complete listing, one notice
// "Trimitere neconfirmată: <number>"); then each SUBMITTED invoice with an
// upload id is asked for: "ok" → VALIDATED, "nok" or a state containing
// "erori" → REJECTED with the explained reason, anything else waits. With
// `notify`, each verdict shows an OS notification and emits
// invoice_status_changed. Answers the invoices queried; 0 for a company
// without tokens. Throws AppError Other when the token cannot be refreshed,
// Database when the invoices cannot be listed.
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
