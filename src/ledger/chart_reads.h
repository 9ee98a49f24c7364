#pragma once
// What the other domains may ask of a company's chart of accounts.
#include <string_view>

#include "db/pool.h"

namespace tavorin::ledger {

// Whether the account code is in the company's chart. A chart that was never
// seeded (no account at all) answers for the accounts seeding would write:
// the standard chart and the accounts the program itself posts to.
bool account_in_chart(db::Connection& conn, std::string_view company_id, std::string_view code);

}  // namespace tavorin::ledger
