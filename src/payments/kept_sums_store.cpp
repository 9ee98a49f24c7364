/*
 * Rebuilds each company's row in payment_plain_lei_totals inside the caller's transaction,
 * returning 0 early when that table does not exist.
 */
#include "payments/kept_sums.h"

namespace tavorin::payments {

std::int64_t remake_payment_totals(db::Connection& c) {
  db::require_transaction(c, "remake_payment_totals");
  {
    auto st = c.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'payment_plain_lei_totals'");
    if (!st.step()) return 0;
  }
  // Emptied first, so a company with no counted payment left keeps no stale row. The refill sums
  // whole bani from the text: "-12.5" is padded to "-12.50", giving -1 * (12 * 100 + 50) = -1250.
  c.exec("DELETE FROM payment_plain_lei_totals");
  // The payments the triggers count (plain lei amounts of an invoice), summed per company.
  c.exec(
      "INSERT INTO payment_plain_lei_totals (company_id, bani) "
      "SELECT company_id, SUM((CASE WHEN amount GLOB '-*' THEN -1 ELSE 1 END) * (CAST(ltrim(amount, '-') AS INTEGER) * 100 + CASE WHEN instr(amount, '.') = 0 THEN 0 ELSE CAST(substr(amount || '0', instr(amount, '.') + 1, 2) AS INTEGER) END)) FROM payments "
      "WHERE typeof(invoice_id) = 'text' AND typeof(company_id) = 'text' AND currency = 'RON' AND typeof(amount) = 'text' AND (amount GLOB '[0-9]*' OR amount GLOB '-[0-9]*') AND substr(amount, 2) NOT GLOB '*[^0-9.]*' AND amount NOT GLOB '*.*.*' AND amount NOT GLOB '*.' AND (instr(amount, '.') = 0 OR length(amount) - instr(amount, '.') <= 2) AND length(amount) <= 13 "
      "GROUP BY company_id");
  // Counts the rows of the INSERT, one per company.
  return c.changes();
}

}  // namespace tavorin::payments
