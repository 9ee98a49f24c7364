#pragma once
// The six-digit SAF-T tax codes that VAT lines of the ledger carry: one pure
// table shared by every posting and by the SAF-T export.
#include <cstdint>
#include <optional>
#include <string_view>

#include "support/decimal.h"

namespace tavorin::ledger {

// The rate as a whole number of percent (19, 19.0 and 19.00 give 19); none
// for a rate with a fraction or one that does not fit.
std::optional<std::int64_t> vat_rate_as_whole_percent(const support::Decimal& rate);

// The code of a VAT line by its category (compared exactly), its rate and its
// side: codes beginning "31" for sales, "30" for purchases. Never fails.
const char* saft_tax_code(std::string_view category, const support::Decimal& rate, bool purchase);

}  // namespace tavorin::ledger
