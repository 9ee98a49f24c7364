#pragma once
// What a sales invoice sells out of the stock. A validated invoice whose lines
// were picked from the catalogue as stocked articles (goods, finished
// products, …) takes them out of a location in one step: one issue row per
// line, on the invoice's day, valued by the product's method, with one
// journal for the invoice (expense account = stock account per pair, 607/371,
// 711/345, … as a delivery note books its goods) under its number. Once: a
// second discharge is refused. A credit note brings the goods back on its own
// day at the value they left with (its journal the discharge's in red); a
// devalidation removes the discharge with its journal; an invoice made from a
// delivery note discharges nothing (the note took the goods out).
//
// Rows: doc_type and source_type kInvoiceDocType, doc_ref and source_id the
// invoice's id; the stock card names them by the invoice's number. Journal:
// source type kInvoiceCogsSource, source id the invoice's id.
//
// Every write form runs on the caller's transaction (db::require_transaction).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "stock/stock_reads.h"
#include "support/decimal.h"

namespace tavorin::stock {

inline constexpr const char* kInvoiceDocType = "INVOICE";
inline constexpr const char* kInvoiceCogsSource = "INVOICE_COGS";

// One stocked-article line of an invoice, with what the location holds now.
struct InvoiceStockLine {
  std::int64_t position = 0;
  std::string product_id, name, unit;
  Decimal quantity;
  std::string gestiune_id;  // the location the discharge takes it from
  Decimal on_hand;          // what that location holds now
};

// The invoice's goods as its page shows them.
//   state: "none"        – no line sells a stocked article;
//          "aviz"        – made from (or linked to) a delivery note, which discharged them;
//          "credit_note" – a credit note (its return is shown in rows);
//          "not_validated" – not validated yet, nothing leaves;
//          "by_hand"     – validated, its goods issued by hand on the stock card
//                          under the invoice's number (the discharge would take them twice);
//          "pending"     – validated, its goods still in stock;
//          "discharged"  – its goods left the stock (rows).
struct InvoiceStock {
  std::string state;
  std::string gestiune_id;  // the location asked for (empty: each line's own, see discharge_invoice)
  std::vector<InvoiceStockLine> lines;
  std::vector<DocStockRow> rows;
};
InvoiceStock invoice_stock(db::Connection& c, std::string_view company_id, std::string_view invoice_id,
                           const std::optional<std::string>& gestiune_id = std::nullopt);

// The discharge of a validated invoice (see above), every line from
// `gestiune_id`; without one, each line from the location that holds its
// product (of several, the default location when it holds some, else the one
// holding most; of none, the default location). Refusals (Validation): not validated, a credit
// note, made from a delivery note, no stocked-article line, already
// discharged (by this road, or by hand under the invoice's number), a foreign
// location, a locked month. Answers the stock's warning
// when some quantity went below zero (the movement is kept).
std::optional<std::string> discharge_invoice(db::Connection& c, std::string_view company_id,
                                             std::string_view invoice_id,
                                             const std::optional<std::string>& gestiune_id);
std::optional<std::string> discharge_invoice(db::Pool& pool, std::string_view company_id,
                                             std::string_view invoice_id,
                                             const std::optional<std::string>& gestiune_id);

// The invoice's discharge (or a credit note's return) removed with its journal;
// nothing when it has none.
void take_back_invoice_discharge(db::Connection& c, std::string_view company_id, std::string_view invoice_id);

// The credit note's return of what the invoice it credits discharged: receipts
// on the note's day, into the locations they left, at the value they left with.
// Nothing when the invoice discharged nothing.
void return_credited_goods(db::Connection& c, std::string_view company_id, std::string_view credit_note_id,
                           std::string_view credited_invoice_id, std::string_view note_date);

// Called as an invoice becomes validated: discharges it when the company chose
// so and it has goods to discharge. A refusal (a locked month, say) leaves the
// invoice validated with its goods pending, as its page then shows.
void discharge_at_validation(db::Connection& c, std::string_view company_id, std::string_view invoice_id);

// The company's choice (default: no).
bool discharges_at_validation(db::Connection& c, std::string_view company_id);
void set_discharge_at_validation(db::Pool& pool, std::string_view company_id, bool on);

// The draft check: for each product of the lines whose stock would go below
// zero once the invoice is discharged, a warning naming it.
struct StockNeed {
  std::string product_id, name;
  Decimal quantity;
};
std::vector<std::string> stock_shortfall_warnings(db::Connection& c, std::string_view company_id,
                                                  std::string_view invoice_id, const std::vector<StockNeed>& lines);

// Validated invoices dated up to `up_to` whose stocked-article lines never
// left the stock: one entry per line.
struct UndischargedLine {
  std::string invoice_id, full_number, issue_date, product_id;
  Decimal quantity;
};
std::vector<UndischargedLine> undischarged_invoice_lines(db::Connection& c, std::string_view company_id,
                                                         std::string_view up_to);

}  // namespace tavorin::stock
