#pragma once
// The ledger postings of Z reports: the sales journal by the Z-minus-invoiced
// method (source FISCAL_RECEIPT), its removal at a storno, and the card
// settlement with the bank (source FISCAL_RECEIPT_SETTLE). The connection
// forms run on the caller's open transaction. The ledger generation posts the
// POSTED reports of its range as a journal source of its own, in its one
// transaction.
#include <string_view>

#include "db/pool.h"
#include "ledger/gl_journals.h"
#include "support/decimal.h"

namespace tavorin::fiscal {

// The report's FISCAL_RECEIPT journal from its current VAT lines and links,
// read on `conn`; the status is not looked at. AppError NotFound for an
// unknown report, Validation when the links exceed the report at a rate or
// the parts do not add up to its total.
ledger::BuiltJournal build_fiscal_receipt_journal(db::Connection& conn, std::string_view company_id,
                                                  std::string_view receipt_id);

// Replaces the report's FISCAL_RECEIPT journal after the lock check of its
// month; leaves the settlement alone.
void post_fiscal_receipt(db::Connection& conn, std::string_view company_id, std::string_view receipt_id);
void post_fiscal_receipt(db::Pool& pool, std::string_view company_id, std::string_view receipt_id);

// Removes both journals of the report after the lock check of its month.
void storno_fiscal_receipt(db::Connection& conn, std::string_view company_id, std::string_view receipt_id);

// Replaces the settlement journal: 5121/5125 for the card amount, 627/5121
// for the commission when not zero. Nothing when the card amount is zero.
void post_fiscal_receipt_settlement(db::Connection& conn, std::string_view company_id, std::string_view receipt_id,
                                    const support::Decimal& commission);

}  // namespace tavorin::fiscal
