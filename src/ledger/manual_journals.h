#pragma once
// Manual journals (note contabile): a dated note with at least two lines, each
// debiting or crediting one account of the company's chart. Stored as an
// ordinary journal, source type MANUAL, journal "NC", with a source id of its own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "support/decimal.h"
#include "support/json_args.h"

namespace tavorin::ledger {

struct ManualLineInput {
  std::string account_code, debit, credit;
  static ManualLineInput decode(const tavorin::args::Json& v);
};

// A typed amount of a line: trimmed, a decimal comma read as a point, the
// empty text 0; none for anything that is not a plain decimal with at most
// two decimals (the ledger keeps bani, so more would be cut off unseen) or
// of 10^15 lei and more.
std::optional<support::Decimal> parse_manual_amount(std::string_view text);

// Checks and posts the note; answers its source id. Validation with the
// Romanian text of the first fault; nothing is written on any refusal.
std::string create_manual_journal(db::Pool& pool, std::string_view company_id, std::string_view date,
                                  std::string_view description, const std::vector<ManualLineInput>& lines);

}  // namespace tavorin::ledger
