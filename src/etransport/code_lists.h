#pragma once
// The code lists of the authority's e-Transport schema and business rules
// that a declaration's values must come from.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::etransport {

bool known_country(std::string_view code);  // exact: "EL", never "GR"
bool eu_country(std::string_view code);
bool known_customs_office(std::string_view code);
bool known_county(std::int64_t code);        // 1-40, 51, 52
bool known_border_point(std::int64_t code);  // 1-38

// "10", "12", "14", "20", "22", "24", "30", "40", "50", "60", "70".
const std::vector<std::string>& operation_codes();
// The purpose codes an operation allows, and the rule that says so.
std::vector<std::string> purposes_for(std::string_view op);
const char* purpose_rule(std::string_view op);
// "10", "20", "30", "9999".
const std::vector<std::string>& document_types();

}  // namespace tavorin::etransport
