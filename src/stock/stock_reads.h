#pragma once
// Stock figures for the other domains, read on the caller's connection (inside
// its transaction when it is about to write through a StockWrite). Nothing here
// writes; the figures are those the last finish() left.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "support/decimal.h"

namespace tavorin::stock {

using support::Decimal;

// The running quantity after the latest row of the product in the location,
// latest in the ledger order whatever its date; 0 when it has no row there (or
// the stored text is not a decimal).
Decimal qty_on_hand(db::Connection& c, std::string_view company_id, std::string_view product_id,
                    std::string_view gestiune_id);

// A stock row as the document that wrote it reads it back.
struct DocStockRow {
  std::string id, product_id, gestiune_id, entry_date;
  std::optional<std::string> doc_type;
  bool receipt = true;
  std::string qty, unit_cost, value;  // as stored (six and two decimals)
};
// The company's rows carrying that doc_ref, in the order they were written.
std::vector<DocStockRow> doc_rows(db::Connection& c, std::string_view company_id, std::string_view doc_ref);

// The product's cached average cost (kept by the stock valuation over all its
// locations); 0 when there is no such product, no value or no decimal.
Decimal product_avg_cost(db::Connection& c, std::string_view company_id, std::string_view product_id);

// What a stock row's document is called by its type ("NIR", "Bon de consum",
// "Stoc inițial"), as the stock card and the registers name it; "" for a row
// recorded without a type, any other type as it was typed.
std::string document_kind(std::string_view doc_type);

// Whether the location is one of the company's.
bool gestiune_of_company(db::Connection& c, std::string_view company_id, std::string_view gestiune_id);

}  // namespace tavorin::stock
