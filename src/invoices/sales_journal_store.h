#pragma once
// The reads of the sales journals of a range of days, on the generation's
// snapshot. Columns are read leniently: a value of another storage class than
// the one expected counts as its default (empty text, absent rate, 0), never
// as an error, so one odd row does not stop the books of a whole month.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "ledger/gl_journals.h"

namespace tavorin::invoices::sales_journal_store {

struct SalesInvoiceRow {
  ledger::SalesInvoiceValues values;
  std::string currency;
  std::optional<double> exchange_rate;
};
// The issued invoices (QUEUED, SUBMITTED, VALIDATED, STORNED) issued in the range, delivery-note invoices left out.
std::vector<SalesInvoiceRow> select_sales_invoices(db::Connection& read, std::string_view company_id,
                                                   std::string_view from, std::string_view to);
std::vector<ledger::SalesLineValues> sales_lines(db::Connection& read, std::string_view invoice_id);

}  // namespace tavorin::invoices::sales_journal_store
