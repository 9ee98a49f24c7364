#pragma once
// What the other domains read of the period-end postings: the months whose
// VAT accounts were left open, for the checks made before the financial
// statements are filed.
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"

namespace tavorin::ledger {

// The months ("YYYY-MM", ascending) of journals dated from `from` to `to`
// whose VAT is not closed: 4426 or 4427 still holds a balance over the month,
// or over the range of the VAT closing that covers the month (a quarter
// settled at once). A month closed and then changed again is open. 4428 (VAT
// on hold until payment) is not looked at: it stays open by its nature.
std::vector<std::string> open_vat_months(db::Connection& conn, std::string_view company_id, std::string_view from,
                                         std::string_view to);

// "TVA neînchisă pe noiembrie 2026, decembrie 2026: …", the check's text; "" for none.
std::string open_vat_months_text(const std::vector<std::string>& months);

}  // namespace tavorin::ledger
