/*
 * Reads one company's cash VAT partners from its contacts; SQL shapes the codes, the set merges
 * duplicates, and the codes are the keys without the empty one.
 */
#include "contacts/cash_vat_partners.h"

#include "db/row.h"

namespace tavorin::contacts {

std::set<std::string> cash_vat_partner_keys(db::Connection& conn, std::string_view company_id) {
  auto st = conn.cached(
      "SELECT REPLACE(UPPER(TRIM(cui)),'RO','') AS ncui FROM contacts WHERE company_id = ?1 AND cash_vat = 1 "
      "AND cui IS NOT NULL");
  st.bind(1, company_id);
  std::set<std::string> out;
  while (st.step())
    if (auto t = db::text_or_none(st, 0)) out.insert(std::move(*t));
  return out;
}

std::set<std::string> cash_vat_partner_codes(db::Connection& conn, std::string_view company_id) {
  auto out = cash_vat_partner_keys(conn, company_id);
  out.erase(std::string());
  return out;
}

// Contacts with a null code count here though the key query skips them, so this can be true while
// the key set is empty.
bool has_cash_vat_partner(db::Connection& conn, std::string_view company_id) {
  auto st = conn.prepare("SELECT EXISTS(SELECT 1 FROM contacts WHERE company_id = ?1 AND cash_vat = 1)");
  st.bind(1, company_id);
  return st.step() && st.get_int(0) != 0;
}

}  // namespace tavorin::contacts
