#pragma once
// The opening receipts of a company's stock cards, for the ledger generation.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::stock::opening_store {

struct OpeningRow {
  std::string id, product_id, entry_date, value;
};

// The receipts of the opening document type dated from `from` to `to`, both included.
std::vector<OpeningRow> opening_receipts(db::Connection& c, std::string_view company_id, std::string_view doc_type,
                                         std::string_view from, std::string_view to);

// The day of the company's earliest stock row, as stored; none for no row.
std::optional<std::string> earliest_stock_day(db::Connection& c, std::string_view company_id);

}  // namespace tavorin::stock::opening_store
