#pragma once
// What other domains may ask of a company's chart of accounts without
// reaching into the ledger's store.
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::ledger {

// Whether a posting may name the account: the company's chart holds it, or
// it is one of the accounts the program's own postings add to a chart that
// lacks them (program_accounts()). A company whose chart was never seeded
// accepts the standard chart as well, the one it will be seeded with.
bool account_in_chart(db::Connection& conn, std::string_view company_id, std::string_view code);

// An account a purchase may be booked on, as typed for `field`: trimmed; none
// for an empty text; otherwise an account of the company's chart of class 6
// (expenses), 3 (stocks) or 2 (fixed assets), or AppError Validation naming
// the field.
std::optional<std::string> checked_purchase_account(db::Connection& conn, std::string_view company_id,
                                                    const std::optional<std::string>& typed, std::string_view field);

}  // namespace tavorin::ledger
