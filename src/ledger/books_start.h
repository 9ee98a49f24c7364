#pragma once
// Where a company's books begin in the general ledger.
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::ledger {

// The day of the company's earliest journal, as stored; none for books that
// hold no journal yet.
std::optional<std::string> earliest_journal_day(db::Connection& c, std::string_view company_id);

}  // namespace tavorin::ledger
