#pragma once
// The ledger's own reads of the cash-VAT computations: the month-end rates of
// its revaluations. The documents and their payments are
// read through their owners (invoices/vat_reads.h, payments/payment_reads.h).
// A failing statement throws db::Error.
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::ledger::cash_vat_store {

// The stored month-end rate text of the latest revaluation before `period`.
std::optional<std::string> month_end_rate_text(db::Connection& conn, std::string_view company_id,
                                               std::string_view invoice_id, std::string_view kind,
                                               std::string_view period);

}  // namespace tavorin::ledger::cash_vat_store
