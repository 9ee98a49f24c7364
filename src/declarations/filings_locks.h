#pragma once
// The months of a filing locked before its file is read: a month it declares
// takes its lock on the write transaction that posts its ledger last, so that
// from then on a save into it is refused with the filing's reason, and the
// file, read after, is that of the month as it is locked. The locks name the
// filing they are taken for until it is recorded (record_declaration_filing
// makes them its own); an export that ends without its filing releases those
// it took, and only those (a month locked before stays as it was), and a
// start after the program stopped mid-export releases what it left
// (release_locks_of_unrecorded_filings).
#include <atomic>
#include <string>

#include "db/pool.h"

namespace tavorin::decl {

class HeldFilingLocks {
 public:
  // `kind` one of kFilingKinds (the locks' source is "declaration:<kind>"),
  // `filing_id` the id the filing will be recorded with.
  HeldFilingLocks(db::Pool& pool, std::string company_id, std::string_view kind, std::string filing_id);
  // Releases the locks taken, unless kept.
  ~HeldFilingLocks();
  HeldFilingLocks(const HeldFilingLocks&) = delete;
  HeldFilingLocks& operator=(const HeldFilingLocks&) = delete;

  // On the caller's write transaction: the month ("YYYY-MM") locked unless it
  // is locked already. Safe from several threads at once.
  void take(db::Connection& tx, const std::string& month);
  // The filing was recorded: its locks stay.
  void keep() noexcept { kept_ = true; }
  const std::string& filing_id() const { return filing_id_; }
  // Removes the locks taken (on a write transaction of its own), unless kept;
  // a failure is logged, never thrown (the next start releases them).
  void release() noexcept;

 private:
  db::Pool& pool_;
  std::string company_id_, source_, filing_id_;
  std::atomic<bool> taken_{false}, kept_{false};
};

// At start, before anything writes: the locks taken for a filing that was
// never recorded are released. Failures are logged.
void release_locks_of_unrecorded_filings(db::Pool& pool) noexcept;

}  // namespace tavorin::decl
