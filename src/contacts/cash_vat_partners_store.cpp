#include "contacts/cash_vat_partners.h"

#include "db/row.h"

namespace tavorin::contacts {

std::set<std::string> cash_vat_partner_codes(db::Connection& conn, std::string_view company_id) {
  auto st = conn.cached(
      "SELECT REPLACE(UPPER(TRIM(cui)),'RO','') AS ncui FROM contacts WHERE company_id = ?1 AND cash_vat = 1 "
      "AND cui IS NOT NULL");
  st.bind(1, company_id);
  std::set<std::string> out;
  while (st.step())
    if (auto t = db::text_or_none(st, 0); t && !t->empty()) out.insert(std::move(*t));
  return out;
}

}  // namespace tavorin::contacts
