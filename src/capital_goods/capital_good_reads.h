#pragma once
// What the VAT return reads of the capital-goods adjustments.
#include <cstdint>
#include <string_view>

#include "db/pool.h"

namespace tavorin::capital_goods {

// The adjustments recorded for the months `first` to `last` ("YYYY-MM", both
// included, compared as text), summed exactly and rounded to whole lei half
// away from zero: positive is an extra deduction, negative a clawback. A
// stored amount that is not a decimal is left out; a sum outside 64 bits is 0.
std::int64_t sum_capital_good_adjustments(db::Connection& conn, std::string_view company_id, std::string_view first,
                                          std::string_view last);

}  // namespace tavorin::capital_goods
