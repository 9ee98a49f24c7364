#include "ledger/gl_generation.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "companies/companies.h"
#include "error/app_error.h"
#include "ledger/gl_generation_store.h"
#include "ledger/journal_sources.h"
#include "ledger/posting.h"
#include "support/dates.h"
#include "support/log.h"
#include "support/test_hooks.h"

namespace tavorin::ledger {

const char* const kGenerationBusyText =
    "O altă generare a notelor contabile este în curs — reîncercați peste câteva secunde.";

namespace {

std::string month_of_text(const std::string& date) { return date.substr(0, 7); }

// Asks every source on `read` (a snapshot) and answers the planned run.
// What a month's run of a range of several months does with the journals
// no source kept: the earlier months leave them to the last, which removes
// those still standing as they were.
struct StaleJournals {
  bool leave = false;
  const std::vector<JournalRun::Left>* remove = nullptr;
};

std::unique_ptr<JournalRun> plan_run(db::Connection& read, std::string_view company_id, const std::string& from,
                                     const std::string& to, const std::vector<JournalSource>& sources,
                                     const StaleJournals& stale) {
  const auto locked_in_range = locked_periods_between(read, company_id, from, to);
  if (!locked_in_range.empty()) throw AppError::validation(generation_locked_text(read, company_id, locked_in_range.front()));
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
  if (stale.leave) run->leave_stale();
  for (const auto& source : sources)
    for (const auto& type : source.covers) run->remove_stale(type);
  if (stale.remove) run->remove_left(*stale.remove);
  run->seal();
  return run;
}

// One run over days of one month (or over a range that selects nothing): read
// and built on a snapshot, written in one short write transaction.
// The journals the run left are added to `left`.
GlGenerationSummary generate_range(db::Pool& pool, std::string_view company_id, const std::string& from,
                                   const std::string& to, const std::vector<JournalSource>& sources,
                                   const StaleJournals& stale, std::vector<JournalRun::Left>& left,
                                   const MonthWrite& on_write) {

  // One connection for the whole run: its snapshot, then its write. Once
  // the write lock is held the run asks the pool for nothing more, so
  // writers waiting on the lock cannot starve it, and a run never holds one
  // connection while it waits for another.
  auto conn = pool.acquire();

  // The reading and building on a snapshot, without the write lock: other
  // writers go on meanwhile. With the plan, the count of writes to the
  // journals it rests on (the range's months, the months of the journals it
  // removes, and the removals that found none).
  std::unique_ptr<JournalRun> run;
  std::string changes;
  {
    db::Transaction snapshot(*conn, db::Transaction::Mode::Deferred);
    run = plan_run(*conn, company_id, from, to, sources, stale);
    changes = journal_changes(*conn, company_id, month_of_text(from), month_of_text(to), run->months_outside());
    snapshot.commit();
  }

  // Nothing to write (every journal built as it is stored, none to remove):
  // the books stay as they are, and the write lock is not taken at all. The
  // answer is that of the snapshot, which is one moment of the books.
  if (run->writes_nothing() && !on_write) {
    left.insert(left.end(), run->left().begin(), run->left().end());
    return std::move(run->summary());
  }

  // Each line names the journal inserted just before it and each journal the
  // run's company: checked, that is some 175,000 look-ups under the write
  // lock for a month of 23,000 documents, of references the run makes itself.
  // The run keeps them instead: the company is read once on the write
  // transaction, and a removed journal's lines are deleted with it explicitly.
  // A smaller run keeps the keys (JournalRun::large_write).
  std::optional<db::ForeignKeysAside> keys;
  if (run->large_write()) keys.emplace(*conn);
  // The journals to insert are copied before the write lock is taken, so
  // that the write binds no value of them.
  glstore::StagedJournals staged(*conn);
  run->stage(staged);
  std::optional<db::Transaction> tx;
  try {
    tx.emplace(*conn);
  } catch (const db::Error& e) {
    if ((e.code() & 0xff) == SQLITE_BUSY || (e.code() & 0xff) == SQLITE_LOCKED)
      throw AppError::conflict(kGenerationBusyText);
    throw;
  }
  // On the write transaction: a company removed meanwhile, or a lock
  // committed meanwhile, stops the run.
  db::load_company(*conn, company_id);
  const auto locked_in_range = locked_periods_between(*conn, company_id, from, to);
  if (!locked_in_range.empty()) throw AppError::validation(generation_locked_text(*conn, company_id, locked_in_range.front()));
  if (journal_changes(*conn, company_id, month_of_text(from), month_of_text(to), run->months_outside()) != changes) {
    // A writer posted or removed journals the plan rests on (a document of the
    // range changed, or another run): the plan is made again on the write
    // transaction, which sees the books as they now are.
    run = plan_run(*conn, company_id, from, to, sources, stale);
  }
  run->apply(*conn);
  // The batch's row (a large write's) is made never to commit by a deferred
  // foreign key, which that write has set aside: its end is checked here.
  if (glstore::balance_batch_open(*conn))
    throw std::logic_error("the generation's stored sums were left unwritten");
  if (on_write) on_write(*conn, month_of_text(from));
  tx->commit();
  left.insert(left.end(), run->left().begin(), run->left().end());
  return std::move(run->summary());
}

// The days of each month of the range, the earliest first: the range's own
// first and last day at its two ends. A range that ends before it begins
// selects nothing and stays one run.
std::vector<std::pair<std::string, std::string>> months_of(const std::string& from, const std::string& to) {
  if (from > to) return {{from, to}};
  std::vector<std::pair<std::string, std::string>> out;
  auto month = dates::Month(dates::parse_date(from)->year(), dates::parse_date(from)->month());
  const auto last = dates::Month(dates::parse_date(to)->year(), dates::parse_date(to)->month());
  for (; month <= last; month += std::chrono::months(1)) {
    const auto bounds = dates::month_bounds(month);
    out.emplace_back(std::max(from, dates::to_text(bounds.first)), std::min(to, dates::to_text(bounds.last)));
  }
  return out;
}

void add_month(GlGenerationSummary& total, GlGenerationSummary&& month, std::set<std::string>& no_rate_seen) {
  total.journals_inserted += month.journals_inserted;
  total.entries_inserted += month.entries_inserted;
  total.journals_replaced += month.journals_replaced;
  total.journals_removed += month.journals_removed;
  for (auto& ref : month.skipped_received_refs) total.skipped_received_refs.push_back(std::move(ref));
  // A document without a rate is reported once, whichever months name it.
  for (auto& ref : month.skipped_no_rate_refs)
    if (no_rate_seen.insert(ref).second) total.skipped_no_rate_refs.push_back(std::move(ref));
}

// What the page is told of a month's failure whose detail it may not see.
constexpr const char* kInternalText = "eroare internă (detaliile sunt în jurnalul aplicației).";

}  // namespace

std::string generation_months_written_text(const std::vector<std::string>& written, std::string_view failed,
                                           std::string_view why) {
  std::string months;
  for (const auto& m : written) months += (months.empty() ? "" : ", ") + dates::month_in_words(m);
  return "Notele contabile " + std::string(written.size() == 1 ? "ale lunii " : "ale lunilor ") + months +
         " au fost generate și rămân înregistrate; luna " + dates::month_in_words(failed) + " nu a fost generată: " +
         std::string(why);
}

GlGenerationSummary generate_gl_journals(db::Pool& pool, std::string_view company_id, std::string_view from_text,
                                         std::string_view to_text, const GenerationProgress& progress,
                                         const MonthWrite& on_write) {
  const std::string from = validate_iso_date("Data de început", from_text);
  const std::string to = validate_iso_date("Data de sfârșit", to_text);
  const auto sources = journal_sources();
  const auto months = months_of(from, to);
  if (months.size() > 1) {
    // A locked month anywhere in the range refuses the run before any month
    // is written.
    const auto locked = locked_periods_between(pool, company_id, from, to);
    if (!locked.empty()) {
      auto c = pool.acquire();
      throw AppError::validation(generation_locked_text(*c, company_id, locked.front()));
    }
  }
  GlGenerationSummary total;
  std::set<std::string> no_rate_seen;
  std::vector<std::string> written;
  std::vector<JournalRun::Left> left;
  for (const auto& [first, last] : months) {
    const std::string month = month_of_text(first);
    const bool last_month = written.size() + 1 == months.size();
    try {
      const StaleJournals stale{.leave = !last_month, .remove = last_month ? &left : nullptr};
      add_month(total, generate_range(pool, company_id, first, last, sources, stale, left, on_write), no_rate_seen);
    } catch (const AppError& e) {
      if (written.empty()) throw;
      if (e.masked()) {
        log::error("tavorin::ledger::generation", "generarea lunii a eșuat după lunile scrise",
                   {{"month", month}, {"error", e.debug()}});
        throw AppError::other(generation_months_written_text(written, month, kInternalText));
      }
      throw AppError(e.kind(), generation_months_written_text(written, month, e.text()));
    } catch (const std::exception& e) {
      if (written.empty()) throw;
      log::error("tavorin::ledger::generation", "generarea lunii a eșuat după lunile scrise",
                 {{"month", month}, {"error", e.what()}});
      throw AppError::other(generation_months_written_text(written, month, kInternalText));
    }
    written.push_back(month);
    // A test stops a run here, this month committed and the next not begun.
    test_hooks::pause_point("ledger.generate.month_written");
    if (progress) progress(month, written.size(), months.size());
  }
  return total;
}

}  // namespace tavorin::ledger
