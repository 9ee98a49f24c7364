#include "ledger/gl_generation.h"

#include <optional>

#include "error/app_error.h"
#include "ledger/gl_generation_store.h"
#include "ledger/journal_sources.h"
#include "ledger/posting.h"
#include "support/test_hooks.h"

namespace tavorin::ledger {

const char* const kGenerationBusyText =
    "O altă generare a notelor contabile este în curs — reîncercați peste câteva secunde.";

GlGenerationSummary generate_gl_journals(db::Pool& pool, std::string_view company_id, std::string_view from_text,
                                         std::string_view to_text) {
  const std::string from = validate_iso_date("Data de început", from_text);
  const std::string to = validate_iso_date("Data de sfârșit", to_text);
  const auto sources = journal_sources();

  // Both connections first: once the write lock is held the run asks the
  // pool for nothing more, so writers waiting on the lock cannot starve it.
  auto tx_conn = pool.acquire();
  auto read_conn = pool.acquire();
  std::optional<db::Transaction> tx;
  try {
    tx.emplace(*tx_conn);
  } catch (const db::Error& e) {
    if ((e.code() & 0xff) == SQLITE_BUSY || (e.code() & 0xff) == SQLITE_LOCKED)
      throw AppError::conflict(kGenerationBusyText);
    throw;
  }
  // On the write transaction: a lock committed before it stops the run.
  const auto locked_in_range = locked_periods_between(*tx_conn, company_id, from, to);
  if (!locked_in_range.empty()) throw AppError::validation(generation_locked_text(locked_in_range.front()));

  // One snapshot for every read of the run: with the write lock held, the
  // books as committed before it.
  db::Transaction snapshot(*read_conn, db::Transaction::Mode::Deferred);

  JournalRun run(*tx_conn, *read_conn, std::string(company_id), from, to,
                 glstore::locked_months(*tx_conn, company_id));
  for (const auto& source : sources) {
    source.build(run);
    // A crash test stops a run here, this source's journals written, nothing committed.
    test_hooks::pause_point("ledger.generate.after_" + source.name);
  }
  // Journals of the range whose document is gone, no longer selected, or
  // skipped and reported.
  for (const auto& source : sources)
    for (const auto& type : source.covers) run.remove_stale(type);

  run.finish();
  snapshot.commit();
  tx->commit();
  return std::move(run.summary());
}

}  // namespace tavorin::ledger
