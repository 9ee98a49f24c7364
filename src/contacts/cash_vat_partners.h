#pragma once
// The partners of a company that apply cash VAT, as the journals of received
// invoices and their payments read them.
#include <set>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::contacts {

// The fiscal codes of the company's contacts flagged for cash VAT, trimmed,
// upper-cased and without "RO" (the key ledger::is_cash_vat_supplier compares).
std::set<std::string> cash_vat_partner_codes(db::Connection& conn, std::string_view company_id);
// The same codes with an empty one kept (a flagged contact whose code is
// blank or only "RO"): the key set a received invoice's issuer is matched
// against in the VAT figures of a period.
std::set<std::string> cash_vat_partner_keys(db::Connection& conn, std::string_view company_id);

// Whether any contact of the company is flagged for cash VAT, with a fiscal
// code or without.
bool has_cash_vat_partner(db::Connection& conn, std::string_view company_id);

}  // namespace tavorin::contacts
