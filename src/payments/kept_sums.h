#pragma once
// The sums the payments keep beside their rows, made again from them.
#include <cstdint>

#include "db/sqlite.h"

namespace tavorin::payments {

// Every company's kept total of its plain lei payments made again from the
// payments, inside the caller's write transaction: for books whose kept sums
// cannot be trusted (a restored backup). Answers the companies written; a
// database older than that total is left as it is.
std::int64_t remake_payment_totals(db::Connection& c);

}  // namespace tavorin::payments
