#pragma once
// The ledger generation: for a company and a range of days, every document of
// the range gets its journal written again from its current content, each
// month of the range in its own BEGIN IMMEDIATE transaction (a journal is dated
// on one day, so a month's journals are whole on their own). The documents come from the journal sources
// their domains register (ledger/journal_sources.h), asked in their order:
// issued invoices, settlements of issued advances, received invoices,
// settlements of received advances, payments of both sides, Z reports.
//
// Each month's run reads and builds everything on one snapshot without the
// write lock, so other writers go on meanwhile, copies the journals it will
// insert into its connection's temporary tables, and then writes its plan in
// one short BEGIN IMMEDIATE transaction (the copies with one statement a
// table). On that transaction it checks the locked
// months again (a lock committed before the write always stops the run) and
// whether any writer touched the journals the plan rests on since the
// snapshot; if one did, the plan is made again with the write lock held. A
// plan that writes nothing (every journal built as it is stored, none to
// remove) takes no write lock at all. A
// month's run reads and writes on one pooled connection: with the write lock
// held it asks the pool for nothing more, so writers waiting on the lock
// cannot starve it, and it never holds one connection while waiting for
// another.
//
// A document in a currency other than RON without a usable rate is never
// booked: it is skipped with its payments and settlements and reported. The
// journals of the sources' types dated in the range whose document is gone,
// no longer selected, or skipped and reported are removed by the run; over
// several months, by the last month's write, so that a document now dated in
// a later month of the range keeps its journal until that month's write
// replaces it.
#include <cstddef>
#include <cstdint>
#include <functional>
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

// Told after each month of a run is done (written and committed, or found
// with nothing to write): the month "YYYY-MM", how many months are done and
// how many the range holds.
using GenerationProgress = std::function<void(const std::string& month, std::size_t done, std::size_t total)>;

// `from` and `to` are checked as real calendar dates ("Data de început",
// "Data de sfârșit") and trimmed. Refuses a locked month of the range with
// its earliest month before anything is written, and the replacement of a
// journal dated in a locked month with that month; AppError Conflict
// kGenerationBusyText when the write lock stays taken; Other for an unbalanced
// journal. The months are written one after the other, the earliest first,
// each only if every source succeeds for it. When a month fails after earlier
// ones were written, those stay written and the error says which they are
// (generation_months_written_text); its kind is the month's own error's (Other
// for one whose text the page may not see). The summary adds up the months'.
//
// `on_write`, when given, runs on each month's write transaction just before
// its commit, with the month "YYYY-MM": what it writes commits with the
// month's journals, or not at all (a filing locking the month it has just
// posted, so that nothing is saved into it between the two). With it, a month
// whose journals are all as stored still takes its write transaction.
using MonthWrite = std::function<void(db::Connection& tx, const std::string& month)>;
GlGenerationSummary generate_gl_journals(db::Pool& pool, std::string_view company_id, std::string_view from,
                                         std::string_view to, const GenerationProgress& progress = {},
                                         const MonthWrite& on_write = {});

// The refusal of a run whose `failed` month did not go through after the
// `written` months (at least one) were: their journals stay.
std::string generation_months_written_text(const std::vector<std::string>& written, std::string_view failed,
                                           std::string_view why);

}  // namespace tavorin::ledger
