#pragma once
// The movement of goods as the D406 audit file reads it, streamed in the
// file's order on the caller's connection: the manual movement documents with
// their lines, and the stock card rows that the stock documents wrote
// (reception notes, delivery notes, disassemblies, productions, transfers,
// stock-taking differences, receipts and issues by hand), one document after
// the other. Lenient reads; db::Error on
// a failing statement or a movement whose id, reference or date is not text.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::stock {

// A manual movement and one of its lines (none without lines).
struct SaftMovementRow {
  std::string_view id, ref, date, movement_type, direction;
  std::optional<std::string_view> posting_date, document_type, document_number;
  bool has_line = false;
  std::int64_t line_number = 1;
  std::string_view product_code, account, customer, supplier, unit, conv_factor, subtype;
  std::optional<std::string_view> comments;
  support::Decimal quantity, book_value;
};
// Movements dated in [from, to] by date, reference and id, lines by number.
void for_each_saft_movement_row(db::Connection& c, std::string_view company_id, std::string_view from,
                                std::string_view to, const std::function<void(const SaftMovementRow&)>& f);

// A stock card row of a stock document. Each document the program writes
// rows for is one kind, told by its document type (what the writer stamps as
// the source type is a mark of its own and may be "MANUAL" for any of them):
// NIR, AVIZ, DEZMEMBRARE, PRODUCTION (its issues and its receipt), TRANSFER,
// INVENTORY (the stock-taking differences); the receipts and issues recorded
// by hand, and the imported opening stock, are MANUAL.
struct SaftStockDocRow {
  std::string_view kind;    // NIR, AVIZ, DEZMEMBRARE, PRODUCTION, TRANSFER, INVENTORY, MANUAL
  std::string_view doc_id;  // the document's id (what its rows carry); a lone manual row's own id
  std::string_view date, product_code, unit, stock_account;
  // A manual movement's own document type and reference, as typed.
  std::optional<std::string_view> doc_type, doc_ref;
  // The document's number where it has one: a reception note's series and
  // number, a transfer's reference.
  std::optional<std::string_view> doc_number;
  // A reception note's received invoice, whose issuer is the note's supplier.
  std::optional<std::string_view> received_invoice_id;
  bool receipt = true;
  support::Decimal qty, value;
};
// The rows dated in [from, to] of every stock document, by date, kind,
// document and the card's own order; a product's code (its id without one),
// unit and stock account.
void for_each_saft_stock_doc_row(db::Connection& c, std::string_view company_id, std::string_view from,
                                 std::string_view to, const std::function<void(const SaftStockDocRow&)>& f);

// The accounts the period's stock movements name: the stock accounts of the
// products on the stock documents' rows and the accounts of the manual
// movement documents' lines, distinct, ascending.
std::vector<std::string> saft_stock_accounts(db::Connection& c, std::string_view company_id, std::string_view from,
                                             std::string_view to);

}  // namespace tavorin::stock
