#pragma once
// The ledger postings of Z reports: the sales journal by the Z-minus-invoiced
// method (source FISCAL_RECEIPT), its removal at a storno, and the card
// settlement with the bank (source FISCAL_RECEIPT_SETTLE). The connection
// forms run on the caller's open transaction; the pool form of the posting,
// for the regeneration of a period, opens its own.
#include <string_view>

#include "db/pool.h"
#include "support/decimal.h"

namespace tavorin::ledger {

// Replaces the report's FISCAL_RECEIPT journal from its current VAT lines and
// links; does not look at the status and leaves the settlement alone.
void post_fiscal_receipt(db::Connection& conn, std::string_view company_id, std::string_view receipt_id);
void post_fiscal_receipt(db::Pool& pool, std::string_view company_id, std::string_view receipt_id);

// Removes both journals of the report after the lock check of its month.
void storno_fiscal_receipt(db::Connection& conn, std::string_view company_id, std::string_view receipt_id);

// Replaces the settlement journal: 5121/5125 for the card amount, 627/5121
// for the commission when not zero. Nothing when the card amount is zero.
void post_fiscal_receipt_settlement(db::Connection& conn, std::string_view company_id, std::string_view receipt_id,
                                    const support::Decimal& commission);

}  // namespace tavorin::ledger
