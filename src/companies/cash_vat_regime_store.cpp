/*
 * Each function reads one company's row through a cached statement and falls back to its own
 * default when no row is found: default-built settings for the regime, true for the payer flag.
 */
#include "companies/cash_vat_regime.h"

#include "db/row.h"

namespace tavorin::companies {

ledger::CashVatSettings cash_vat_regime(db::Connection& conn, std::string_view company_id) {
  auto st = conn.cached("SELECT cash_vat, cash_vat_start, cash_vat_end FROM companies WHERE id = ?1 LIMIT 1");
  st.bind(1, company_id);
  ledger::CashVatSettings s;
  if (!st.step()) return s;
  s.cash_vat = db::int_or_zero(st, 0) != 0;
  s.cash_vat_start = db::text_or_none(st, 1);
  s.cash_vat_end = db::text_or_none(st, 2);
  return s;
}

bool vat_payer(db::Connection& conn, std::string_view company_id) {
  auto st = conn.cached("SELECT vat_payer FROM companies WHERE id = ?1 LIMIT 1");
  st.bind(1, company_id);
  // The type is tested first because int_or_zero alone would read a non-integer flag as false.
  if (!st.step() || st.column_type(0) != SQLITE_INTEGER) return true;
  return db::int_or_zero(st, 0) != 0;
}

}  // namespace tavorin::companies
