#pragma once
// The statements of the general ledger: journals and entries, period locks,
// the chart of accounts. The posting services of posting.h that touch the
// database are defined here as well.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"
#include "ledger/posting.h"

namespace tavorin::ledger {

// ---- period locks --------------------------------------------------------------

struct PeriodLock {
  std::string id, company_id, period;
  std::int64_t locked_at = 0;
  std::string source;
  std::optional<std::string> locked_by, note;
  Json to_json() const;
};
// The company's locks, newest month first.
std::vector<PeriodLock> list_period_locks(db::Pool& pool, std::string_view company_id);
// Removes the lock of the month, if any.
void delete_period_lock(db::Pool& pool, std::string_view company_id, std::string_view period);
void delete_period_lock(db::Connection& c, std::string_view company_id, std::string_view period);

// ---- manual journals -----------------------------------------------------------

struct ManualJournalLine {
  std::string account_code;
  std::optional<std::string> account_name;  // none when the chart lacks the code
  std::string debit, credit;                // as stored
};
struct ManualJournal {
  std::string source_id, journal_id, date, description;
  std::vector<ManualJournalLine> lines;
};
// The manual journals dated from `from` to `to` (both included), newest date
// first, one date's notes by source id.
std::vector<ManualJournal> list_manual_journals(db::Pool& pool, std::string_view company_id, std::string_view from,
                                                std::string_view to);
// Deletes the manual journal in one transaction with the lock check of its
// month ("... — nota contabilă nu poate fi ștearsă. ..."); false when the
// company has no manual journal with this source id.
bool delete_manual_journal(db::Pool& pool, std::string_view company_id, std::string_view source_id);

}  // namespace tavorin::ledger
