#pragma once
// The CSV text of a selection of received invoices, for a spreadsheet.
#include <string>
#include <string_view>
#include <vector>

#include "invoices/received_invoices.h"

namespace tavorin::invoicing {

// Quoted (inner quotes doubled) when the text holds a comma, a double quote, a
// line feed or a carriage return; otherwise unchanged.
std::string received_csv_quote(std::string_view s);
// An apostrophe first when a spreadsheet would start a formula (tab, carriage
// return, "+", "-", "=", "@"), then quoted as above.
std::string received_csv_safe(std::string_view s);

// The byte order mark, the header line and one line per row, each ended by
// CR LF. Texts pass the formula guard; amounts are only quoted, so a negative
// amount keeps its minus sign.
std::string build_received_csv(const std::vector<db::ReceivedCsvRow>& rows);

}  // namespace tavorin::invoicing
