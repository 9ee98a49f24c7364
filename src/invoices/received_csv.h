#pragma once
// The CSV text of a selection of received invoices, for a spreadsheet.
#include <string>
#include <vector>

#include "invoices/received_invoices.h"

namespace tavorin::invoicing {

// The byte order mark, the header line and one line per row, each ended by
// CR LF. Texts pass the formula guard; amounts are only quoted, so a negative
// amount keeps its minus sign.
std::string build_received_csv(const std::vector<db::ReceivedCsvRow>& rows);

}  // namespace tavorin::invoicing
