#pragma once
// The stored lines of one source's journal, for a domain that checks what it
// posted against what its figures give now.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "support/decimal.h"

namespace tavorin::ledger {

using support::Decimal;

// The lines of the source's journal as stored, by record number; none when
// the source has no journal. What a declaration compares its figures with.
struct StoredGlLine {
  std::int64_t record_id = 0;
  std::string account_code;
  Decimal debit;
  Decimal credit;
};
std::optional<std::vector<StoredGlLine>> source_journal_lines(db::Connection& conn, std::string_view company_id,
                                                              std::string_view source_type,
                                                              std::string_view source_id);

}  // namespace tavorin::ledger
