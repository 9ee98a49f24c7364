#pragma once
// The cell-level helpers of the CSV statement readers (the generic reader and
// the bank profiles share them).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/decimal.h"

namespace tavorin::bank {

// ";" when the line holds more semicolons than commas, else ",".
char detect_csv_delimiter(std::string_view line);
// Cells split at the delimiter outside double quotes, quotes dropped, each
// trimmed; at least one cell.
std::vector<std::string> split_csv_line(std::string_view line, char delimiter);
// Cells joined by blanks, lower-cased: holds "dat" and one of debit, credit,
// suma, sumă, amount, valoare.
bool looks_like_header_row(const std::vector<std::string>& cells);
// A date cell as "YYYY-MM-DD" by its shape (ISO, "15 martie 2024", day.month.
// year with ".", "/" or "-"); the day and month are not range-tested, so the
// text may name no calendar day (see read_csv_date).
std::optional<std::string> parse_statement_date(std::string_view cell);
// An amount cell with either decimal separator and optional thousands
// separators; none for anything else.
std::optional<support::Decimal> parse_statement_amount(std::string_view cell);

// parse_statement_date, refusing the file (row `row`) when the shape gives a
// day that is not on the calendar ("45.03.2024", "2024-02-30").
std::optional<std::string> read_csv_date(std::string_view cell, std::size_t row);
// A debit or credit cell: zero when empty; refuses the file when it holds
// text that is no amount.
support::Decimal read_csv_side(std::string_view cell, std::size_t row);

// The cell at `i`, empty when the row is shorter or the column absent.
std::string_view cell_at(const std::vector<std::string>& row, std::optional<std::size_t> i);

}  // namespace tavorin::bank
