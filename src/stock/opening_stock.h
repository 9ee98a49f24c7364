#pragma once
// The opening stock of products that hold none yet (the articles an import
// makes), received at cost 0 into one location on one day, written at once.
// For each product it writes what a StockWrite's add_row and finish write for
// that one receipt, column for column: the row with the figures the valuation
// gives the first receipt of a card (under the product's method), no journal
// (a value of 0.00 books nothing, and the new row has none to take back), and
// the product's stock cache. Two statements a product instead of a dozen, and
// no pass over a card that has no other row.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::stock {

// A product's opening quantity is a receipt of this document type on its
// stock card. Its ledger side is the opening balance, never an expense or an
// income of its month: stock account = 891 "Bilanț de deschidere".
inline constexpr const char* kOpeningDocType = "STOC_INITIAL";
inline constexpr const char* kOpeningBalanceAccount = "891";

// The counter account of a plain stock row's journal: the opening balance for
// an opening receipt, the product type's expense account for any other.
inline std::string plain_counter_account(const std::optional<std::string>& doc_type,
                                         const std::string& expense_account) {
  return doc_type && *doc_type == kOpeningDocType ? std::string(kOpeningBalanceAccount) : expense_account;
}

// The day a product's opening stock is dated when none is given: the first
// day of the company's books, that is of the month of its earliest journal or
// stock row, so the opening quantity stands before every movement of the
// card; the first day of the current month (Romania's) for books that hold
// nothing yet.
std::string opening_stock_first_day(db::Connection& c, std::string_view company_id);

struct OpeningReceipt {
  std::string product_id;
  support::Decimal qty;  // above zero
};

// On the caller's write transaction. Refused as a whole, before anything is
// written, as StockWrite refuses the same receipts: the movement-date text
// for a date that is no real day, kForeignGestiune, "Cantitatea trebuie sa
// fie > 0.", NotFound for a product that is not the company's, the lock text
// for a locked month; AppError::other for a product that already holds stock
// rows (its receipt is to be valued with them, through a StockWrite).
void write_opening_receipts(db::Connection& c, std::string_view company_id, std::string_view gestiune_id,
                            std::string_view entry_date, const std::optional<std::string>& doc_ref,
                            const std::optional<std::string>& notes, const std::vector<OpeningReceipt>& receipts);

}  // namespace tavorin::stock
