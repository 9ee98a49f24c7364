#pragma once
// What the VAT return reads of the expense reports: the deductible VAT of the
// receipts (with the buyer's code, as the law lets a receipt stand for an
// invoice) of the reports approved in a period, the same lines and the same
// day the report's ledger note books on 4426.
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::expenses {

struct ReceiptVat {
  std::string report_id;
  std::string approved_on;  // the day of the report's ledger note
  support::Decimal total;   // the receipt's total, its VAT included
  support::Decimal vat;     // its deductible VAT, above 0
};

// The receipt lines with VAT (the per diem left out) of the company's reports
// approved from `from` to `to` (days compared as text), in the order written.
std::vector<ReceiptVat> approved_receipt_vat(db::Connection& conn, std::string_view company_id, std::string_view from,
                                             std::string_view to);

}  // namespace tavorin::expenses
