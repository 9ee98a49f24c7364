#pragma once
// What other domains may ask of a company's chart of accounts without
// reaching into the ledger's store.
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::ledger {

// Whether a posting may name the account: the company's chart holds it, or
// it is one of the accounts the program's own postings add to a chart that
// lacks them (program_accounts()). A company whose chart was never seeded
// accepts the standard chart as well, the one it will be seeded with.
bool account_in_chart(db::Connection& conn, std::string_view company_id, std::string_view code);

}  // namespace tavorin::ledger
