#pragma once
// The company's cash-VAT regime as the journals of its documents read it.
#include <string_view>

#include "db/sqlite.h"
#include "ledger/cash_vat.h"

namespace tavorin::companies {

// The flag and its window; the regime off for an unknown company. Read
// leniently: a flag that is not an integer is off, a bound that is not text open.
ledger::CashVatSettings cash_vat_regime(db::Connection& conn, std::string_view company_id);

// Whether the company is registered for VAT (and so deducts it); true for an
// unknown company or a flag that is not an integer, as the company's default.
bool vat_payer(db::Connection& conn, std::string_view company_id);

}  // namespace tavorin::companies
