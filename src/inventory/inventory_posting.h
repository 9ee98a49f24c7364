#pragma once
// The posting of a finalised session's differences: one ledger note per
// session against 607, and one stock row per counted product whose quantity
// differs, written through the stock engine and owned by that note.
#include <string_view>

#include "db/pool.h"

namespace tavorin::inventory {

// In one transaction: the status check, the stock rows (once per product:
// a second run adds none), the engine's pass over them and the note built
// from the values the engine gave them. A locked month refuses and writes
// nothing.
void post_inventory_diffs(db::Pool& pool, std::string_view session_id, std::string_view company_id);

// Rebuilds the session's note from its lines and the current values of its
// stock rows, on the caller's transaction: the stock engine calls it when it
// re-values a row the session owns.
void rebuild_inventory_note(db::Connection& c, std::string_view company_id, std::string_view session_id);

}  // namespace tavorin::inventory
