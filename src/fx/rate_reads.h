#pragma once
// What others read of the revaluation register: the month-end rate a
// document was last revalued at (the cash-VAT split of the ledger reads it).
// A failing statement throws db::Error.
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::fx {

// The stored month-end rate text of the latest revaluation before `period`.
std::optional<std::string> month_end_rate_text(db::Connection& conn, std::string_view company_id,
                                               std::string_view invoice_id, std::string_view kind,
                                               std::string_view period);

}  // namespace tavorin::fx
