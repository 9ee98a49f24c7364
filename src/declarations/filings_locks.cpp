/*
 * Ties month locks to the id of a filing not yet recorded. take() locks on the caller's
 * transaction and remembers that it did; release(), which the destructor also runs, gives the
 * locks back by that id unless keep() came first. The start-up pass sorts the holders left over by
 * whether their filing exists.
 */
#include "declarations/filings_locks.h"

#include <exception>

#include "declarations/filings_store.h"
#include "ledger/posting.h"
#include "support/log.h"

namespace tavorin::decl {

HeldFilingLocks::HeldFilingLocks(db::Pool& pool, std::string company_id, std::string_view kind,
                                 std::string filing_id)
    : pool_(pool),
      company_id_(std::move(company_id)),
      source_("declaration:" + std::string(kind)),
      filing_id_(std::move(filing_id)) {}

HeldFilingLocks::~HeldFilingLocks() { release(); }

void HeldFilingLocks::take(db::Connection& tx, const std::string& month) {
  // The flag is only raised here: a month that was locked already must not erase the mark of one
  // taken before it.
  if (ledger::take_period_lock(tx, company_id_, month, source_, filing_id_)) taken_ = true;
}

void HeldFilingLocks::release() noexcept {
  // Clearing the flag first makes a second call, such as the destructor's, do nothing.
  if (kept_ || !taken_.exchange(false)) return;
  try {
    db::with_transaction(pool_, [&](db::Connection& c) { ledger::release_held_period_locks(c, filing_id_); });
  } catch (const std::exception& e) {
    log::error("tavorin::declarations", "The months locked for a declaration that was not filed stay locked",
               {{"company", company_id_}, {"error", e.what()}});
  }
}

void release_locks_of_unrecorded_filings(db::Pool& pool) noexcept {
  try {
    db::with_transaction(pool, [&](db::Connection& c) {
      for (const auto& id : ledger::period_lock_holders(c)) {
        // A recorded filing keeps its months, so its held locks are settled, not released.
        if (store::filing_exists(c, id)) {
          ledger::settle_held_period_locks(c, id);
          continue;
        }
        log::warn("tavorin::declarations", "Months locked by an export stopped before its filing released",
                  {{"filing", id}});
        ledger::release_held_period_locks(c, id);
      }
    });
  } catch (const std::exception& e) {
    log::error("tavorin::declarations", "The months locked by an interrupted export could not be released",
               {{"error", e.what()}});
  }
}

}  // namespace tavorin::decl
