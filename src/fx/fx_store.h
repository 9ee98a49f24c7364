#pragma once
// The statements of the two revaluation registers: fx_revaluation (one row
// per revalued invoice and month) and fx_treasury_revaluation (one per
// revalued bank or cash balance and month).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// The distinct month-end rates of a currency (compared trimmed, in any
// letter case) that either register holds for the months `from` to `to`
// ("YYYY-MM", both included), of any company: (period, rate text).
std::vector<std::pair<std::string, std::string>> stored_month_end_rates(db::Connection& conn, std::string_view currency,
                                                                        std::string_view from, std::string_view to);

// The rate the user confirmed on an invoice draft, with the currency and day
// it was confirmed for; written on the caller's transaction, replacing any
// earlier one of the draft.
struct RateConfirmation {
  std::string currency, day, rate;
};
void keep_invoice_rate_confirmation(db::Connection& conn, std::string_view invoice_id, const RateConfirmation& c,
                                    std::int64_t at);
std::optional<RateConfirmation> invoice_rate_confirmation(db::Connection& conn, std::string_view invoice_id);

// The rows as stored, texts unchanged, in the lists' order.
Json invoice_rows_json(db::Connection& conn, std::string_view company_id, std::string_view period);
Json treasury_rows_json(db::Connection& conn, std::string_view company_id, std::string_view period);

}  // namespace tavorin::fx::store
