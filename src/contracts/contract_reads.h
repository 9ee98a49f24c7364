#pragma once
// The contracts' read functions for the other domains: how many of a
// company's contracts and recurring invoices name a partner (its delete
// check). Implemented in contracts_store.cpp.
#include <cstdint>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::contracts {

std::int64_t partner_contract_count(db::Connection& c, std::string_view contact_id, std::string_view company_id);
std::int64_t partner_recurring_invoice_count(db::Connection& c, std::string_view contact_id,
                                             std::string_view company_id);

}  // namespace tavorin::contracts
