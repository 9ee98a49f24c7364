#pragma once
// The statements of the two revaluation registers: fx_revaluation (one row
// per revalued invoice and month) and fx_treasury_revaluation (one per
// revalued bank or cash balance and month).
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "fx/fx_revaluation.h"

namespace tavorin::fx::store {

// Replaces the month's rows of both registers with these, on the caller's transaction.
void replace_registers(db::Connection& conn, std::string_view company_id, std::string_view period,
                       const std::vector<FxInvoiceRevaluation>& invoices,
                       const std::vector<FxTreasuryRevaluation>& treasury);

// The months after `period` that have register rows, ascending.
std::vector<std::string> later_revalued_periods(db::Connection& conn, std::string_view company_id,
                                                std::string_view period);

// The rows as stored, texts unchanged, in the lists' order.
Json invoice_rows_json(db::Connection& conn, std::string_view company_id, std::string_view period);
Json treasury_rows_json(db::Connection& conn, std::string_view company_id, std::string_view period);

}  // namespace tavorin::fx::store
