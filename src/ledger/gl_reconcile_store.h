#pragma once
// The ledger side of the VAT reconciliation: exact sums of the stored amount
// texts of a period (never SQL's floating-point SUM, which loses bani over a
// year of lines).
#include <string_view>

#include "db/pool.h"
#include "ledger/reports.h"

namespace tavorin::ledger::gl_reconcile_store {

struct LedgerSums {
  AmountSum debit, credit;          // every entry of the period
  AmountSum vat_collected_credit;   // account exactly 4427, VAT_CLOSE journals left out
  AmountSum vat_collected_debit;
  AmountSum vat_deductible_debit;   // account exactly 4426, VAT_CLOSE journals left out
  AmountSum vat_deductible_credit;
};

// The sums of the company's journals dated from `from` to `to` (text
// comparison, both included), whatever their source type. db::Error on a
// failed read.
LedgerSums period_sums(db::Connection& conn, std::string_view company_id, std::string_view from, std::string_view to);

}  // namespace tavorin::ledger::gl_reconcile_store
