#pragma once
#include <string>
#include <string_view>

namespace tavorin::csv {

// A cell that a spreadsheet would take as a formula (it begins with =, +, -,
// @, a tab or a carriage return) gets an apostrophe first.
std::string formula_guard(std::string_view s);

// The cell in double quotes, inner quotes doubled.
std::string quoted(std::string_view s);

// Quoted only when it holds a comma, a quote or a line break.
std::string quoted_if_needed(std::string_view s);

// The two cells every export writes: an amount or code as it is (quoted only
// when needed), and a text that may come from a user or a partner, guarded
// against formulas first.
std::string csv_quote_field(std::string_view s);
std::string csv_safe_field(std::string_view s);

}  // namespace tavorin::csv
