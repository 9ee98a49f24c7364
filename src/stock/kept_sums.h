#pragma once
// The sums the stock keeps beside its rows, made again from them.
#include <cstdint>

#include "db/sqlite.h"

namespace tavorin::stock {

// Every stock card's stored sums (stock_card_sums) replaced by those of the
// stock ledger's rows, inside the caller's write transaction: for books whose
// sums cannot be trusted (a restored backup). Answers the cards written; a
// database older than the stored sums is left as it is (its migration makes them).
std::int64_t remake_card_sums(db::Connection& c);

}  // namespace tavorin::stock
