#pragma once
// The statements of Z reports, their VAT lines and their invoice links. The
// writes run on the caller's open transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "receipts_fiscal/fiscal_receipts.h"

namespace tavorin::fiscal::store {

std::optional<FiscalReceipt> find_receipt(db::Connection& c, std::string_view id, std::string_view company_id);
std::vector<FiscalReceiptVatLine> vat_lines(db::Connection& c, std::string_view receipt_id);
std::vector<FiscalReceiptInvoiceLink> invoice_links(db::Connection& c, std::string_view receipt_id);
std::optional<FiscalReceiptInvoiceLink> find_link(db::Connection& c, std::string_view link_id);

// The id of another report of the company on that register and day.
std::optional<std::string> same_register_day(db::Connection& c, std::string_view company_id,
                                             std::string_view serie_casa, std::string_view report_date,
                                             std::string_view except_id);

void insert_receipt(db::Connection& c, const FiscalReceipt& r);
void update_receipt(db::Connection& c, const FiscalReceipt& r);
// Deletes a report that is not POSTED; answers the rows deleted.
std::int64_t delete_unposted(db::Connection& c, std::string_view id, std::string_view company_id);
void set_status(db::Connection& c, std::string_view id, std::string_view company_id, std::string_view status);

void replace_vat_lines(db::Connection& c, std::string_view receipt_id, const std::vector<FiscalReceiptVatLine>& lines);
void insert_link(db::Connection& c, const FiscalReceiptInvoiceLink& l);
void delete_link(db::Connection& c, std::string_view link_id, std::string_view receipt_id);
// The amounts, as stored, of the invoice's links on the company's other
// reports that collect it: every report but `except_receipt_id` and those
// reversed (STORNAT), whose journal no longer holds the collection.
std::vector<std::string> collecting_link_amounts(db::Connection& c, std::string_view company_id,
                                                 std::string_view invoice_id, std::string_view except_receipt_id);

// What the posting reads of one linked invoice: its lines by key.
struct InvoiceLineAmounts {
  std::string vat_category, vat_rate, subtotal, vat;
};
std::vector<InvoiceLineAmounts> invoice_line_amounts(db::Connection& c, std::string_view invoice_id);

// The company's reports by day (newest first), register and number, each with
// the VAT of its lines at 21, 11 and 9 percent.
// As the JSON text of the reply.
std::string list_json(db::Connection& c, std::string_view company_id, const std::optional<std::string>& from,
                      const std::optional<std::string>& to);

}  // namespace tavorin::fiscal::store
