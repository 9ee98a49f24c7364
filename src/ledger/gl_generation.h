#pragma once
// The ledger generation: for a company and a range of days, every document of
// the range gets its journal written again from its current content, in one
// BEGIN IMMEDIATE transaction. The documents come from the journal sources
// their domains register (ledger/journal_sources.h), asked in their order:
// issued invoices, settlements of issued advances, received invoices,
// settlements of received advances, payments of both sides, Z reports.
//
// The run reads and builds everything on one snapshot without the write
// lock, so other writers go on meanwhile, and then writes its plan in one
// short BEGIN IMMEDIATE transaction. On that transaction it checks the locked
// months again (a lock committed before the write always stops the run) and
// whether any writer touched the journals the plan rests on since the
// snapshot; if one did, the plan is made again with the write lock held. A
// plan that writes nothing (every journal built as it is stored, none to
// remove) takes no write lock at all. Its
// reads go through another pooled connection, taken with the first: with the
// write lock held the run asks the pool for nothing more, so writers waiting
// on the lock cannot starve it.
//
// A document in a currency other than RON without a usable rate is never
// booked: it is skipped with its payments and settlements and reported. The
// journals of the sources' types dated in the range whose document is gone,
// no longer selected, or skipped and reported are removed by the run.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"

namespace tavorin::ledger {

struct GlGenerationSummary {
  std::uint64_t journals_inserted = 0;
  std::uint64_t entries_inserted = 0;
  std::uint64_t journals_replaced = 0;
  std::vector<std::string> skipped_received_refs;
  std::vector<std::string> skipped_no_rate_refs;
  std::uint64_t journals_removed = 0;
};

// The refusal of a run that cannot take the write lock within the busy timeout.
extern const char* const kGenerationBusyText;

// `from` and `to` are checked as real calendar dates ("Data de început",
// "Data de sfârșit") and trimmed. Refuses a locked month of the range with
// its earliest month, and the replacement of a journal dated in a locked month
// with that month; AppError Conflict kGenerationBusyText when the write lock
// stays taken; Other for an unbalanced journal. Nothing is stored unless
// every source succeeds.
GlGenerationSummary generate_gl_journals(db::Pool& pool, std::string_view company_id, std::string_view from,
                                         std::string_view to);

}  // namespace tavorin::ledger
