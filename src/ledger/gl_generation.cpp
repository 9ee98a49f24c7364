#include "ledger/gl_generation.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "companies/companies.h"
#include "error/app_error.h"
#include "ledger/gl_generation_store.h"
#include "ledger/journal_sources.h"
#include "ledger/posting.h"
#include "support/test_hooks.h"

namespace tavorin::ledger {

const char* const kGenerationBusyText =
    "O altă generare a notelor contabile este în curs — reîncercați peste câteva secunde.";

namespace {

std::string month_of_text(const std::string& date) { return date.substr(0, 7); }

// Asks every source on `read` (a snapshot) and answers the planned run.
std::unique_ptr<JournalRun> plan_run(db::Connection& read, std::string_view company_id, const std::string& from,
                                     const std::string& to, const std::vector<JournalSource>& sources) {
  const auto locked_in_range = locked_periods_between(read, company_id, from, to);
  if (!locked_in_range.empty()) throw AppError::validation(generation_locked_text(locked_in_range.front()));
  std::vector<std::string> types;
  for (const auto& source : sources) types.insert(types.end(), source.covers.begin(), source.covers.end());
  auto run = std::make_unique<JournalRun>(read, std::string(company_id), from, to,
                                          glstore::locked_months(read, company_id), std::move(types));
  for (const auto& source : sources) {
    source.build(*run);
    // A crash test stops a run here, this source's journals planned, nothing written.
    test_hooks::pause_point("ledger.generate.after_" + source.name);
  }
  // Journals of the range whose document is gone, no longer selected, or
  // skipped and reported.
  for (const auto& source : sources)
    for (const auto& type : source.covers) run->remove_stale(type);
  run->seal();
  return run;
}

}  // namespace

GlGenerationSummary generate_gl_journals(db::Pool& pool, std::string_view company_id, std::string_view from_text,
                                         std::string_view to_text) {
  const std::string from = validate_iso_date("Data de început", from_text);
  const std::string to = validate_iso_date("Data de sfârșit", to_text);
  const auto sources = journal_sources();

  // Both connections first: once the write lock is held the run asks the
  // pool for nothing more, so writers waiting on the lock cannot starve it.
  auto tx_conn = pool.acquire();
  auto read_conn = pool.acquire();

  // The reading and building on a snapshot, without the write lock: other
  // writers go on meanwhile. With the plan, the count of writes to the
  // journals it rests on (the range's months, the months of the journals it
  // removes, and the removals that found none).
  std::unique_ptr<JournalRun> run;
  std::string changes;
  {
    db::Transaction snapshot(*read_conn, db::Transaction::Mode::Deferred);
    run = plan_run(*read_conn, company_id, from, to, sources);
    changes = journal_changes(*read_conn, company_id, month_of_text(from), month_of_text(to), run->months_outside());
    snapshot.commit();
  }

  // Nothing to write (every journal built as it is stored, none to remove):
  // the books stay as they are, and the write lock is not taken at all. The
  // answer is that of the snapshot, which is one moment of the books.
  if (run->writes_nothing()) return std::move(run->summary());

  glstore::ForeignKeysAside keys(*tx_conn);
  std::optional<db::Transaction> tx;
  try {
    tx.emplace(*tx_conn);
  } catch (const db::Error& e) {
    if ((e.code() & 0xff) == SQLITE_BUSY || (e.code() & 0xff) == SQLITE_LOCKED)
      throw AppError::conflict(kGenerationBusyText);
    throw;
  }
  // On the write transaction: a company removed meanwhile, or a lock
  // committed meanwhile, stops the run.
  db::load_company(*tx_conn, company_id);
  const auto locked_in_range = locked_periods_between(*tx_conn, company_id, from, to);
  if (!locked_in_range.empty()) throw AppError::validation(generation_locked_text(locked_in_range.front()));
  if (journal_changes(*tx_conn, company_id, month_of_text(from), month_of_text(to), run->months_outside()) != changes) {
    // A writer posted or removed journals the plan rests on (a document of the
    // range changed, or another run): the plan is made again with the write
    // lock held, on the books as they now are.
    db::Transaction snapshot(*read_conn, db::Transaction::Mode::Deferred);
    run = plan_run(*read_conn, company_id, from, to, sources);
    snapshot.commit();
  }
  run->apply(*tx_conn);
  // The batch's row is made never to commit by a deferred foreign key, which
  // the write has set aside: its end is checked here instead.
  if (glstore::balance_batch_open(*tx_conn))
    throw std::logic_error("the generation's stored sums were left unwritten");
  tx->commit();
  return std::move(run->summary());
}

}  // namespace tavorin::ledger
