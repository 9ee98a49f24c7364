#pragma once
// The rules of contracts and templates that need no database: the statuses and
// their moves, the dates of a contract, and what a template must carry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::contracts {

// draft, active, expired, terminated, byte for byte; AppError Validation otherwise.
void validate_contract_status(std::string_view status);

// Whether a contract in `from` may be set to `to` (the same status always may).
bool contract_status_allows(std::string_view from, std::string_view to);

// The start date, and the end date when not blank, trimmed, must be real days.
void check_contract_dates(const std::string& start_date, const std::optional<std::string>& end_date);

// The frequency, then the day of the month, then every line's VAT rate as the
// daily run reads them. A text that is no array, and an empty array, pass:
// the run reports those itself.
void check_recurring_template(std::string_view frequency, std::int64_t day_of_month, std::string_view lines_json);

}  // namespace tavorin::contracts
