#pragma once
// The journal of one received invoice, written again at once when a change
// to the invoice changes its books (its exchange rate, the rate of its own
// VAT on a reverse-charge line), the same journal the ledger generation
// builds for it.
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::invoices {

// On the caller's write transaction: the invoice's purchase journal replaced
// by one built from its current content. A received invoice that books
// nothing (REJECTED, no VAT breakdown, a foreign currency without a usable
// rate) only loses the journal it had. Refuses (Validation, the ledger's
// lock text) when the journal's month, or that of the journal it replaces,
// is locked.
void repost_received_invoice(db::Connection& tx, std::string_view company_id, std::string_view received_invoice_id);

}  // namespace tavorin::invoices
