#pragma once
// The reads of the purchase journals of a range of days (received invoices),
// on the generation's snapshot, read leniently like the sales ones.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "ledger/gl_journals.h"

namespace tavorin::invoices::purchase_journal_store {

struct ReceivedInvoiceRow {
  // values.issue_date is the day the invoice is booked on (its issue date,
  // unless that month was declared before it came); issue_date is its own.
  ledger::ReceivedInvoiceValues values;
  std::string issue_date;
  std::string currency;
  std::optional<double> exchange_rate;
};
// The received invoices of the range, not rejected, with their net amount recorded.
std::vector<ReceivedInvoiceRow> select_received_invoices(db::Connection& read, std::string_view company_id,
                                                         std::string_view from, std::string_view to);
// The received invoice `id` of the company as the range's selection reads it;
// none when it is not booked (another company's, REJECTED, no net amount).
std::optional<ReceivedInvoiceRow> select_received_invoice(db::Connection& read, std::string_view company_id,
                                                          std::string_view id);
// The references of the received invoices of the range whose net amount is not recorded.
std::vector<std::string> unrecorded_received_refs(db::Connection& read, std::string_view company_id,
                                                  std::string_view from, std::string_view to);
std::vector<ledger::PurchaseLineValues> purchase_lines(db::Connection& read, std::string_view received_invoice_id);

}  // namespace tavorin::invoices::purchase_journal_store
