#pragma once
// The ledger's lines of pending cash VAT (account 4428), as the VAT return's
// memo of VAT not yet due or deductible reads them. Implemented in
// pending_vat_store.cpp.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::ledger {

struct PendingVatEntry {
  std::string journal_type;  // SALES, PURCHASE, PAYMENT, ...
  std::optional<std::string> customer_id;
  std::optional<std::string> supplier_id;
  std::string source_type;  // INVOICE, PAYMENT, RECEIVED_INVOICE, RECEIVED_PAYMENT, ...
  std::string source_id;
  std::string transaction_date;
  std::string debit;
  std::string credit;
  std::optional<std::string> tax_percentage;
};

// Every 4428 line of the company's journals dated up to `through` (no lower
// bound: the balance since the first posting), in journal then line order.
// db::Error on a failure of the read.
std::vector<PendingVatEntry> pending_vat_entries(db::Connection& conn, std::string_view company_id,
                                                 std::string_view through);

}  // namespace tavorin::ledger
