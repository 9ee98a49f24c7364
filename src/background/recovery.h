#pragma once
// At each start: invoices a crash left QUEUED before their upload began go
// back to DRAFT at once — without the "upload started" mark no request can
// have left, and the process that claimed them is gone. One whose upload had
// begun (marked) is never reverted here: whether ANAF has it is asked, by the
// reconciliation.
#include <cstdint>
#include <string>

#include "db/pool.h"
#include "state/app.h"

namespace tavorin::background {

// The unmarked QUEUED invoices of the company without an upload index that no
// submission of this process holds: each back to DRAFT with its history row
// RECOVERED_FROM_QUEUED and the event invoice_status_changed {invoiceId,
// newStatus "DRAFT", reason "recovery"}. Answers how many moved.
std::int64_t recover_stuck_queued_invoices(App* app, db::Pool& pool, const std::string& company_id);

}  // namespace tavorin::background
