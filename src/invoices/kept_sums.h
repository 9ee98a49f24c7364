#pragma once
// What an invoice keeps of its payments, made again from them.
#include <cstdint>

#include "db/sqlite.h"

namespace tavorin::invoicing {

// Every issued and received invoice's kept reading of its payments (what is
// paid in bani, the day it was settled, the last payment's day) made again
// from the payments, inside the caller's write transaction: for books whose
// kept figures cannot be trusted (a restored backup). Answers the invoices
// written; a database older than those figures is left as it is.
std::int64_t remake_paid_state(db::Connection& c);

}  // namespace tavorin::invoicing
