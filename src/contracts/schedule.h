#pragma once
// The calendar of a recurring invoice template: when its next invoice falls
// due. Pure: values in, values out.
#include <cstdint>
#include <string>
#include <string_view>

namespace tavorin::contracts {

// The frequencies a template may have, compared byte for byte: "monthly",
// "quarterly", "annual".
bool is_known_frequency(std::string_view frequency);

// The issue date after `date` ("YYYY-MM-DD"; month and day may have one
// digit): the following month, three months on or the same month of the next
// year, on the preferred day limited to 1..28 (0 gives 1). A date that does
// not read as a real day is replaced by today's local date; an unknown
// frequency returns that date unchanged, and so does a step past year 9999.
// Always answers "YYYY-MM-DD".
std::string compute_next_issue_date(std::string_view date, std::string_view frequency, std::uint32_t day_of_month);

}  // namespace tavorin::contracts
