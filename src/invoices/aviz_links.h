#pragma once
// The invoices' write function for the delivery notes: the link of an issued
// invoice to the note whose issue booked its revenue (418 / 4428). While the
// link is set, the month's sales generation posts no sales journal for the
// invoice. Implemented in invoices_store.cpp.
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::db {

// Sets the invoice's aviz_id, keyed by the invoice and its company, on the
// caller's transaction; answers whether a row changed.
bool set_invoice_aviz(Connection& conn, std::string_view invoice_id, std::string_view company_id,
                      std::string_view aviz_id);

// Clears the invoice's aviz_id (the caller's transaction).
void clear_invoice_aviz(Connection& conn, std::string_view invoice_id, std::string_view company_id);

// The full number of an invoice of the company that names the note, if any
// (the invoice made from it, or one linked to it).
std::optional<std::string> invoice_of_aviz(Connection& conn, std::string_view company_id, std::string_view aviz_id);

// The note the invoice is linked to (its aviz_id), if any.
std::optional<std::string> aviz_of_invoice(Connection& conn, std::string_view company_id, std::string_view invoice_id);

}  // namespace tavorin::db
